#include "export/svg_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "export/export_reader.h"
#include "export/output_file.h"

namespace {

// Page x = pixel x - 629, page y = 224 - pixel y: the top-left corner of the surface.
constexpr int kPageLeft = -629;
constexpr int kPageTop = 224;

// A finite decimal number, the whole word: [+-] digits [. digits] [e [+-] digits], as the file
// writes numbers and SVG reads them. The C library's strtod takes more (hexadecimal, "inf", a
// number that a zero byte ends inside the word), which would put what SVG cannot read, or bytes
// that XML forbids, into the path.
bool IsFiniteNumber(std::string_view word) {
  size_t at = 0;
  const auto sign = [&] { at += at < word.size() && (word[at] == '+' || word[at] == '-'); };
  const auto digits = [&] {
    const size_t from = at;
    while (at < word.size() && word[at] >= '0' && word[at] <= '9') ++at;
    return at - from;
  };
  sign();
  size_t mantissa = digits();
  if (at < word.size() && word[at] == '.') ++at, mantissa += digits();
  if (mantissa == 0) return false;
  if (at < word.size() && (word[at] == 'e' || word[at] == 'E')) {
    ++at;
    sign();
    if (digits() == 0) return false;
  }
  if (at != word.size()) return false;
  // strtod wants a terminated string: a short word is copied on the stack, not the heap.
  char text[64];
  if (word.size() >= sizeof text) return std::isfinite(std::strtod(std::string(word).c_str(), nullptr));
  word.copy(text, word.size());
  text[word.size()] = '\0';
  return std::isfinite(std::strtod(text, nullptr));
}

// CMYK as the RGB a screen shows for it, "#rrggbb".
std::string RgbFromCmyk(const std::string_view (&cmyk)[4]) {
  double c[4];
  for (int i = 0; i < 4; ++i) c[i] = std::clamp(std::strtod(std::string(cmyk[i]).c_str(), nullptr), 0.0, 1.0);
  char rgb[8];
  std::snprintf(rgb, sizeof rgb, "#%02x%02x%02x", int(std::lround(255 * (1 - c[0]) * (1 - c[3]))),
                int(std::lround(255 * (1 - c[1]) * (1 - c[3]))), int(std::lround(255 * (1 - c[2]) * (1 - c[3]))));
  return rgb;
}

std::string EscapeXml(std::string_view text) {
  std::string out;
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += ch;
    }
  }
  return out;
}

}  // namespace

std::string SvgFromExport(std::string_view exportText, int32_t width, int32_t height, std::string_view title) {
  // Built by appending to one string: no stream, whose machinery would be most of a small
  // program (the page in a browser).
  const std::string w = std::to_string(width), h = std::to_string(height);
  const std::string left = std::to_string(kPageLeft), top = std::to_string(-kPageTop);
  std::string svg;
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + w + "\" height=\"" + h +
         "\" viewBox=\"" + left + ' ' + top + ' ' + w + ' ' + h + "\">\n";
  svg += "<title>" + EscapeXml(title) + "</title>\n";
  // Hairlines: one pixel wide however far the picture is scaled (not inherited from a group).
  svg += "<style>path { vector-effect: non-scaling-stroke; }</style>\n";
  svg += "<rect x=\"" + left + "\" y=\"" + top + "\" width=\"" + w + "\" height=\"" + h + "\" fill=\"white\"/>\n";
  // The page's y grows upward, the SVG's downward.
  svg += "<g transform=\"scale(1 -1)\" fill=\"none\" stroke=\"black\" stroke-width=\"1\">\n";

  // The groups become nested <g>; each path a <path>, in the colour last set.
  struct Converter : ExportReader {
    std::string& svg;
    std::string stroke;  // empty: black
    int depth = 0;
    explicit Converter(std::string& out) : svg(out) {}
    void OpenGroup() override {
      svg += "<g>\n";
      ++depth;
    }
    void CloseGroup() override {
      if (depth > 0) svg += "</g>\n", --depth;
    }
    void Path(const std::vector<ExportPoint>& points) override {
      if (points.size() < 2) return;
      for (const ExportPoint& p : points)
        if (!IsFiniteNumber(p.x) || !IsFiniteNumber(p.y)) return;  // a point the surface could not draw
      svg += "<path d=\"";
      for (size_t i = 0; i < points.size(); ++i) {
        svg += i == 0 ? 'M' : 'L';
        svg += points[i].x;
        svg += ' ';
        svg += points[i].y;
      }
      svg += points.size() >= 3 ? "Z\" fill=\"black\" fill-rule=\"evenodd\"" : "\"";
      if (!stroke.empty()) svg += " stroke=\"" + stroke + '"';
      svg += "/>\n";
    }
    void Colour(const std::string_view (&cmyk)[4]) override { stroke = RgbFromCmyk(cmyk); }
  } converter(svg);
  ReadExport(exportText, converter);
  for (int depth = converter.depth; depth > 0; --depth) svg += "</g>\n";
  svg += "</g>\n</svg>\n";
  return svg;
}

std::string WriteSvgBesideExport(const std::string& exportPath, int32_t width, int32_t height, std::string* error) {
  namespace fs = std::filesystem;
  fs::path path = exportPath;
  path.replace_extension(".svg");
  std::string text;
  std::FILE* in = std::fopen(exportPath.c_str(), "rb");
  bool read = in != nullptr;
  if (in) {
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
    read = !std::ferror(in);
    std::fclose(in);
  }
  if (!read) {
    if (error) *error = "its vector file cannot be read";
    return "";
  }
  const std::string svg = SvgFromExport(text, width, height, fs::path(exportPath).filename().string());
  if (!WriteOutputFile(path.string(), svg, error)) return "";
  return path.string();
}
