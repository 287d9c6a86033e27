// The SVG made from a vector file that is not one the program wrote: hostile, or cut short.
#include <gtest/gtest.h>

#include <string>

#include "export/svg_export.h"

namespace {

// The paths of an SVG, as their d="..." texts.
std::vector<std::string> PathData(const std::string& svg) {
  std::vector<std::string> paths;
  for (size_t at = svg.find("<path d=\""); at != std::string::npos; at = svg.find("<path d=\"", at + 1))
    paths.push_back(svg.substr(at + 9, svg.find('"', at + 9) - at - 9));
  return paths;
}

TEST(SvgExport, HostileOrCutFilesGiveWellFormedSvg) {
  using namespace std::string_literals;
  const struct {
    std::string file;
    std::vector<std::string> paths;
  } rows[] = {
      {" u 1 2 m 3 4 l B U ", {"M1 2L3 4"}},
      {" u 1 2 m 3 4 l B ", {"M1 2L3 4"}},               // cut before its group closes
      {" u 1 2 m 3 4", {}},                               // cut inside a path
      {"1 2 m 3 4\0<x l B "s, {}},                        // a word that only starts with a number
      {"1 2 m 3\0\0 4 l B "s, {}},
      {"1 2 m 3 4\"/><script> l B ", {}},
      {"0x1p3 2 m 3 4 l B ", {}},                         // C's numbers that SVG's are not
      {"1 2 m 1e999 4 l B ", {}},
      {"1 2 m nan 4 l B ", {}},
      {"-1.5 +2 m .5 6e-3 l 7. 8E+2 l B ", {"M-1.5 +2L.5 6e-3L7. 8E+2Z"}},
  };
  for (const auto& row : rows) {
    const std::string svg = SvgFromExport(row.file, 64, 48, "t.ai");
    EXPECT_EQ(PathData(svg), row.paths) << row.file;
    EXPECT_EQ(svg.find('\0'), std::string::npos) << row.file;
    EXPECT_EQ(svg.substr(svg.size() - 12), "</g>\n</svg>\n");
  }
}

}  // namespace
