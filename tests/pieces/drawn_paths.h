// A frame's export words read back as pixels: the strokes (paths of two points, the lines), the
// polygons (three or more integer vertices) and the glyphs (innermost groups holding strokes
// and no polygon; glyphs without strokes leave no trace among them; read at a time when the
// cursor is filled, so that a cursor never counts as a glyph). Coordinates are surface pixels: x = page x + 629,
// y = 224 - page y.
#pragma once

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "export/export_reader.h"

struct PathPoint {
  double x, y;
};
using Path = std::vector<PathPoint>;

struct Box {
  double left = std::numeric_limits<double>::infinity(), top = left;
  double right = -left, bottom = -left;
  void Add(const PathPoint& p) {
    left = std::min(left, p.x), right = std::max(right, p.x);
    top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  }
  void Add(const Path& path) {
    for (const PathPoint& p : path) Add(p);
  }
  void Add(const std::vector<Path>& paths) {
    for (const Path& path : paths) Add(path);
  }
  double CentreX() const { return (left + right) / 2; }
  double CentreY() const { return (top + bottom) / 2; }
};

template <typename T>
Box BoxOf(const T& paths) {
  Box box;
  box.Add(paths);
  return box;
}

struct Drawing {
  std::vector<Path> strokes;
  std::vector<Path> polygons;
  std::vector<std::vector<Path>> glyphs;  // the strokes of each glyph, in drawing order
};

inline Drawing ReadDrawing(const std::string& words) {
  struct Reader : ExportReader {
    struct Group {
      bool hasGroup = false, hasPolygon = false;
      std::vector<::Path> strokes;
    };
    Drawing drawing;
    std::vector<Group> groups;
    void OpenGroup() override {
      if (!groups.empty()) groups.back().hasGroup = true;
      groups.emplace_back();
    }
    void CloseGroup() override {
      if (!groups.back().hasGroup && !groups.back().hasPolygon && !groups.back().strokes.empty())
        drawing.glyphs.push_back(groups.back().strokes);
      groups.pop_back();
    }
    void Path(const std::vector<ExportPoint>& points) override {
      ::Path path;
      for (const ExportPoint& p : points) path.push_back({std::stod(std::string(p.x)) + 629, 224 - std::stod(std::string(p.y))});
      const bool stroke = path.size() == 2;
      (stroke ? drawing.strokes : drawing.polygons).push_back(path);
      if (groups.empty()) return;
      if (stroke)
        groups.back().strokes.push_back(path);
      else
        groups.back().hasPolygon = true;
    }
  } reader;
  ReadExport(words, reader);
  return reader.drawing;
}
