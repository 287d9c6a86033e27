// The export as a sink: the primitives always draw, and while an export is being written they
// also hand what they drew to the renderer's sink, in drawing order. The vector-file writer
// (illustrator_export.h) is one; a test's sink keeps the words in memory.
#pragma once

#include <cstddef>

#include "render/raster/raster.h"
#include "render/geometry/transform.h"

// Segments between shared local points, as a glyph's strokes are kept: pointCount points (at
// most kMaxSharedPoints) in three arrays, each padded with any floats to a multiple of four, and
// segment i from point ends[i][0] to ends[i][1].
struct StrokeShape {
  const float *xs, *ys, *zs;
  size_t pointCount;
  const uint8_t (*ends)[2];
  size_t segmentCount;
};

class ExportSink {
 public:
  virtual ~ExportSink() = default;
  // A push and a pop of the transform stack: a group opens and closes.
  virtual void BeginGroup() = 0;
  virtual void EndGroup() = 0;
  // A line between two projected points, as unrounded floats (a point with no pixel too).
  virtual void Line(const Point3& start, const Point3& end) = 0;
  // A polygon's vertices as truncated pixels (INT32_MIN where a coordinate has none).
  virtual void Polygon(const PixelPoint* vertices, size_t count) = 0;
  // The segments of `shape`, its points placed by `at`: by default each handed on as a Line
  // between its projected points, in order, as DrawLine on each would hand it on. A sink may know
  // a shape again by its arrays' address: the arrays do not change while a frame is drawn.
  virtual void Strokes(const StrokeShape& shape, const Placement& at);
};

// Whether an export is being written: the primitives' words go to the sink.
bool Exporting();
// Sends the words of what is drawn from now on to `sink`; null stops it.
void SetExportSink(ExportSink* sink);
