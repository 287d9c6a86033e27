// The export as a sink: the primitives always draw, and while an export is being written they
// also hand what they drew to the renderer's sink, in drawing order. The vector-file writer
// (illustrator_export.h) is one; a test's sink keeps the words in memory.
#pragma once

#include <cstddef>

#include "render/raster/raster.h"
#include "render/geometry/transform.h"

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
};

// Whether an export is being written: the primitives' words go to the sink.
bool Exporting();
// Sends the words of what is drawn from now on to `sink`; null stops it.
void SetExportSink(ExportSink* sink);
