#include "shell/saving.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "shell/platform.h"
#include "render/primitives.h"
#include "render/surface.h"
#include "render/geometry/transform.h"
#include "export/svg_export.h"
#include "shell/shell.h"

namespace {

SaveSettings settings;
int failedSaves = 0;
// A step of a save written in steps: records, a few hundred at a time, for this long. The step
// is timed by the system's clock: the tick count holds still within a turn.
constexpr auto kStep = std::chrono::milliseconds(40);
constexpr size_t kRecordsPerCheck = 256;

// The picture of a 4:3 screen around the centre: the border's and the flash's half width.
constexpr float kHalfWidth = 0.666665f;

// The border that closes a vector file, over the frame on the surface, in a group of its own.
void DrawExportBorder() {
  PushTransform();
  DrawQuadOutline(-kHalfWidth, -0.5f, 0, kHalfWidth, 0.499f, 0);
  PopTransform();
}

void Saved(const std::string& path) {
  std::printf("%s\n", path.c_str());
  std::fflush(stdout);
}

void NotSaved(const std::string& path, const std::string& reason) {
  std::fprintf(stderr, "%s: cannot save %s: %s\n", settings.programName.c_str(), path.c_str(), reason.c_str());
  ++failedSaves;
}

}  // namespace

ExportOutcome ExportIllustrator(uint32_t tickCount, const std::string& directory) {
  IllustratorExport file;
  file.Open((std::filesystem::path(directory) / ExportFileName(tickCount)).string());
  // A thick frame flashes on the last frame; then one ordinary frame is drawn and written, and
  // the border closes the file.
  DrawExportFlash();
  PresentSurface();
  if (settings.inSteps) {
    ExportRecording recording(settings.recordingStore);
    SetExportSink(&recording);
    FrameTick();
    SetExportSink(nullptr);
    // The platform spins after the frame and after every step but the last.
    for (bool more = true; more;) {
      PlatformSpin();
      const auto start = std::chrono::steady_clock::now();
      while ((more = recording.WriteTo(file, kRecordsPerCheck)) && std::chrono::steady_clock::now() - start < kStep) {}
    }
    file.Begin();  // for the border
  } else {
    file.Begin();
    FrameTick();
  }
  file.Border();
  DrawExportBorder();
  file.End();
  PresentSurface();
  return file.Finish();
}

std::string ExportFileName(uint32_t tickCount) {
  char name[32];
  std::snprintf(name, sizeof name, "glphrm%010i.ai", int(int32_t(tickCount)));
  return name;
}

void DrawExportFlash() {
  for (float b = 0.001f; b < 0.02f; b += 0.001f)
    DrawQuadOutline(b - kHalfWidth, b - 0.5f, 0, kHalfWidth - b, 0.499f - b, 0);
}

void SetSaveSettings(const SaveSettings& newSettings) {
  settings = newSettings;
  failedSaves = 0;
}

void SaveFrame() {
  const ExportOutcome outcome = ExportIllustrator(PlatformTickCount(), settings.directory);
  if (!outcome.error.empty()) return NotSaved(outcome.path, outcome.error);
  Saved(outcome.path);
  if (!settings.svg) return;
  // The SVG shows the surface the frame was drawn on.
  std::string error;
  const Bitmap& surface = SurfacePixels();
  const std::string svg = WriteSvgBesideExport(outcome.path, surface.width, surface.height, &error);
  if (svg.empty()) return NotSaved(outcome.path.substr(0, outcome.path.size() - 3) + ".svg", error);
  Saved(svg);
}

int FailedSaves() { return failedSaves; }
