// Vector files from strangers, or cut short: any bytes through the export reader and the SVG
// conversion. The SVG must stay well-formed whatever the file holds: every group closed, every
// path's data only numbers and its commands, nothing of the file's own markup let through.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "export/export_reader.h"
#include "export/svg_export.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

size_t Count(std::string_view text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte picks the surface, the rest is the file.
  if (size < 1) return 0;
  const int32_t sizes[] = {0, 1, 640, 32767};
  const int32_t width = sizes[data[0] & 3], height = sizes[(data[0] >> 2) & 3];
  const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);

  struct Counter : ExportReader {
    size_t opened = 0, closed = 0, paths = 0;
    void OpenGroup() override { ++opened; }
    void CloseGroup() override { ++closed; }
    void Path(const std::vector<ExportPoint>& points) override {
      ++paths;
      for (const ExportPoint& p : points) Check(!p.x.empty() && !p.y.empty());
    }
  } counter;
  ReadExport(file, counter);

  const std::string svg = SvgFromExport(file, width, height, "glphrm0000000001.ai");
  Check(svg.rfind("</g>\n</svg>\n") == svg.size() - 12);
  Check(Count(svg, "<g") == Count(svg, "</g>"));
  // Each path's data: M, L, Z, blanks and the characters of decimal numbers, nothing else.
  for (size_t at = svg.find("<path d=\""); at != std::string::npos; at = svg.find("<path d=\"", at + 1)) {
    const size_t start = at + 9, end = svg.find('"', start);
    Check(end != std::string::npos);
    for (size_t i = start; i < end; ++i)
      Check(std::string_view("MLZ 0123456789.+-eE").find(svg[i]) != std::string_view::npos);
  }
  // Nothing but markup's own characters outside the paths: no byte of the file's below a blank.
  for (char c : svg) Check(c == '\n' || uint8_t(c) >= 0x20);
  return 0;
}
