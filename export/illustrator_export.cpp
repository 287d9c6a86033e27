#include "export/illustrator_export.h"

namespace {

constexpr char kHeader[] = "%!PS-Adobe-1.0\n%%Creator: Adobe Illustrator\n%%BoundingBox: 0 0 0 0\n%%EndProlog\n";
constexpr char kBorderColour[] = "\n0.8706 0 0.28 0 K\n";
constexpr char kTrailer[] = "\n%%PageTrailer\n%%EOF\n";

// The page's origin on the surface.
constexpr int32_t kPageLeft = 629;
constexpr int32_t kPageTop = 224;

// 32-bit wrap-around arithmetic for the export's integers, which may come from INT32_MIN.
int32_t WrapSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

void WriteFloatPoint(ExportStream& stream, const Point3& p) {
  stream.WriteFloat(double(p.x) - kPageLeft);
  stream.Write(" ");
  stream.WriteFloat(kPageTop - double(p.y));
}

}  // namespace

void IllustratorWords::BeginGroup() { stream_.Write(" u "); }

void IllustratorWords::EndGroup() { stream_.Write(" U "); }

void IllustratorWords::Line(const Point3& start, const Point3& end) {
  WriteFloatPoint(stream_, start);
  stream_.Write(" m ");
  WriteFloatPoint(stream_, end);
  stream_.Write(" l B ");
}

void IllustratorWords::Polygon(const PixelPoint* vertices, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    stream_.WriteInt(WrapSub(vertices[i].x, kPageLeft));
    stream_.Write(" ");
    stream_.WriteInt(WrapSub(kPageTop, vertices[i].y));
    stream_.Write(i == 0 ? " m " : " l ");
  }
  stream_.Write("B ");
}

void IllustratorExport::Open(const std::string& path) {
  path_ = path;
  // A file that cannot be opened leaves the stream closed: its words vanish.
  if (file_.Open(path)) stream_.OpenFile(&file_);
  stream_.Write(kHeader);
}

void IllustratorExport::Begin() { SetExportSink(this); }

void IllustratorExport::Border() { stream_.Write(kBorderColour); }

void IllustratorExport::End() { SetExportSink(nullptr); }

ExportOutcome IllustratorExport::Finish() {
  stream_.Write(kTrailer);
  // A write that failed is remembered by the file, which then refuses to commit.
  stream_.Close();
  ExportOutcome outcome = {path_, ""};
  if (!file_.Commit()) outcome.error = file_.Error();
  return outcome;
}
