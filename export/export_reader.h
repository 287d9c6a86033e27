// Reading an export's words back, in the order they were written: the groups, the paths and
// the stroke colours, every number as it was written. The SVG converter and the tests read
// exports through it.
//   " u " / " U "            a group opens / closes
//   "x y m x y l ... B "     a path: a line (two points) or a polygon (three or more)
//   "c m y k K"              the stroke colour of what follows, in CMYK
// Lines that start with '%' (the header and the trailer) are passed over.
#pragma once

#include <string_view>
#include <vector>

struct ExportPoint {
  std::string_view x, y;  // as written: a number, "nan", "-inf", ...
};

class ExportReader {
 public:
  virtual ~ExportReader() = default;
  virtual void OpenGroup() {}
  virtual void CloseGroup() {}
  // A path that "B" ended, its points in order.
  virtual void Path(const std::vector<ExportPoint>& points) { (void)points; }
  // The four numbers before "K".
  virtual void Colour(const std::string_view (&cmyk)[4]) { (void)cmyk; }
};

// Reads the words of `text` into `reader`. The views it hands over point into `text`.
void ReadExport(std::string_view text, ExportReader& reader);
