/*
 * Turns the text of a vector export into an SVG document and saves it next to the export. The
 * export is read as a postfix language: words pile up as operands until an operator uses the last
 * few and clears the rest. Paths are gathered from m and l and written out at B, in the stroke
 * colour last set by K. Coordinates go through as the words they were, so no digits are lost; a
 * flipping group in the SVG turns the page's upward y round.
 */
#include "render/svg_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "render/output_file.h"

namespace {

// Page x = pixel x - 629, page y = 224 - pixel y: the top-left corner of the surface.
constexpr int kPageLeft = -629;
// Pixel (0, 0) is page (-629, 224); the group's scale(1 -1) takes it to (-629, -224), the
// viewBox's corner.
constexpr int kPageTop = 224;

// The whole word must parse, so "1.5x" fails, as do "nan" and "inf", which strtod itself accepts.
bool IsFiniteNumber(const std::string& word) {
  char* end = nullptr;
  const double v = std::strtod(word.c_str(), &end);
  return end != word.c_str() && *end == '\0' && std::isfinite(v);
}

// CMYK as the RGB a screen shows for it, "#rrggbb".
std::string RgbFromCmyk(const std::vector<std::string>& cmyk) {
  // Reads the last four operands, so the caller must have at least four. For 0.5 0 0 0.5, red is
  // 255 * 0.5 * 0.5 = 63.75, rounded to 64, and green and blue are 127.5, rounded to 128:
  // "#408080".
  double c[4];
  for (int i = 0; i < 4; ++i) c[i] = std::clamp(std::strtod(cmyk[cmyk.size() - 4 + size_t(i)].c_str(), nullptr), 0.0, 1.0);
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
  std::ostringstream svg;
  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << width << "\" height=\"" << height
      << "\" viewBox=\"" << kPageLeft << ' ' << -kPageTop << ' ' << width << ' ' << height << "\">\n"
      << "<title>" << EscapeXml(title) << "</title>\n"
      // Hairlines: one pixel wide however far the picture is scaled (not inherited from a group).
      << "<style>path { vector-effect: non-scaling-stroke; }</style>\n"
      << "<rect x=\"" << kPageLeft << "\" y=\"" << -kPageTop << "\" width=\"" << width << "\" height=\"" << height
      << "\" fill=\"white\"/>\n"
      // The page's y grows upward, the SVG's downward.
      << "<g transform=\"scale(1 -1)\" fill=\"none\" stroke=\"black\" stroke-width=\"1\">\n";

  std::string stroke;                 // empty: black
  std::vector<std::string> operands;  // numbers since the last operator
  std::string path;                   // the d attribute being built
  int points = 0;
  // One bad coordinate drops the whole path; only the next m makes it true again.
  bool drawable = true;
  int depth = 0;
  std::istringstream lines{std::string(exportText)};
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line[0] == '%') continue;  // header and trailer comments
    std::istringstream words(line);
    for (std::string word; words >> word;) {
      if (word == "u") {
        svg << "<g>\n";
        ++depth;
      } else if (word == "U") {
        // A U without its u is ignored, and groups left open are closed at the end, so the tags
        // stay balanced.
        if (depth > 0) svg << "</g>\n", --depth;
      } else if ((word == "m" || word == "l") && operands.size() >= 2) {
        const std::string& x = operands[operands.size() - 2];
        const std::string& y = operands.back();
        if (word == "m") path.clear(), points = 0, drawable = true;
        drawable = drawable && IsFiniteNumber(x) && IsFiniteNumber(y);
        path += (word == "m" ? "M" : "L") + x + ' ' + y;
        ++points;
      } else if (word == "B") {
        if (drawable && points >= 2) {
          // Two points make an open line; three or more are closed and filled.
          svg << "<path d=\"" << path << (points >= 3 ? "Z\" fill=\"black\" fill-rule=\"evenodd\"" : "\"");
          if (!stroke.empty()) svg << " stroke=\"" << stroke << '"';
          svg << "/>\n";
        }
        path.clear(), points = 0;
      } else if (word == "K" && operands.size() >= 4) {
        stroke = RgbFromCmyk(operands);
      } else {
        operands.push_back(word);
        // Keeps the operands, which every operator clears below.
        continue;
      }
      operands.clear();
    }
  }
  for (; depth > 0; --depth) svg << "</g>\n";
  svg << "</g>\n</svg>\n";
  return svg.str();
}

std::string WriteSvgBesideExport(const std::string& exportPath, int32_t width, int32_t height, std::string* error) {
  namespace fs = std::filesystem;
  fs::path path = exportPath;
  path.replace_extension(".svg");
  std::ifstream in(exportPath, std::ios::binary);
  std::ostringstream text;
  // Inserting a buffer that yields no characters sets the stream's failbit, so an empty export is
  // reported as unreadable too.
  if (!(in && text << in.rdbuf())) {
    if (error) *error = "its vector file cannot be read";
    return "";
  }
  const std::string svg = SvgFromExport(text.str(), width, height, fs::path(exportPath).filename().string());
  if (!WriteOutputFile(path.string(), svg, error)) return "";
  return path.string();
}
