#include "render/illustrator_export.h"

#include <filesystem>

#include "render/export_stream.h"
#include "render/output_file.h"
#include "render/primitives.h"
#include "render/surface.h"
#include "render/transform.h"

namespace {

constexpr char kHeader[] = "%!PS-Adobe-1.0\n%%Creator: Adobe Illustrator\n%%BoundingBox: 0 0 0 0\n%%EndProlog\n";
constexpr char kBorderColour[] = "\n0.8706 0 0.28 0 K\n";
constexpr char kTrailer[] = "\n%%PageTrailer\n%%EOF\n";

// The picture of a 4:3 screen around the centre.
constexpr float kHalfWidth = 0.666665f;

}  // namespace

std::string ExportFileName(uint32_t tickCount) {
  char name[32];
  std::snprintf(name, sizeof name, "glphrm%010i.ai", int(int32_t(tickCount)));
  return name;
}

ExportOutcome ExportIllustrator(uint32_t tickCount, const std::string& directory, void (*drawFrame)()) {
  ExportOutcome outcome;
  outcome.path = (std::filesystem::path(directory) / ExportFileName(tickCount)).string();
  OutputFile file;
  // A file that cannot be opened leaves the stream closed: the frame is drawn all the same.
  if (file.Open(outcome.path)) exportStream.OpenFile(&file);

  exportStream.Write(kHeader);
  // A thick frame flashed on the last frame: drawn, not written.
  for (float b = 0.001f; b < 0.02f; b += 0.001f)
    DrawQuadOutline(b - kHalfWidth, b - 0.5f, 0, kHalfWidth - b, 0.499f - b, 0);
  PresentSurface();

  exportActive = true;
  drawFrame();
  exportStream.Write(kBorderColour);
  PushTransform();
  DrawQuadOutline(-kHalfWidth, -0.5f, 0, kHalfWidth, 0.499f, 0);
  PresentSurface();
  PopTransform();
  exportActive = false;
  exportStream.Write(kTrailer);

  // A write that failed is remembered by the file, which then refuses to commit.
  exportStream.Close();
  if (!file.Commit()) outcome.error = file.Error();
  return outcome;
}
