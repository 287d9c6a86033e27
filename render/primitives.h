// The drawing primitives: a 3-D line, a filled 3-D polygon, the two rectangle forms of the text
// cursor, and segment lists. Every point is passed through TransformPoint and ProjectPoint,
// truncated toward zero to a pixel, and drawn into the surface in the line colour. While an
// export is being written each primitive also hands what it drew to the export's sink
// (export_sink.h).
//
// A point that is not finite, or whose pixel lies outside the 32-bit range, has no pixel: a
// primitive with such a point draws nothing (it still reaches the export's sink).
#pragma once

#include <cstdint>

#include "render/geometry/transform.h"

void DrawLine(float x1, float y1, float z1, float x2, float y2, float z2);
// Draws from lineStart to lineEnd; both are left holding their projected positions.
void DrawStoredLine(Point3& lineStart, Point3& lineEnd);
// Fills the polygon through `count` points; the caller's array is left holding the projected points.
void DrawPolygon(Point3* points, int32_t count);
// The rectangle with corners A = (x1, y1, z1), B = (x2, y1, z2), C = (x2, y2, z2), D = (x1, y2, z1).
void DrawQuadFilled(float x1, float y1, float z1, float x2, float y2, float z2);
void DrawQuadOutline(float x1, float y1, float z1, float x2, float y2, float z2);
// (floatCount + 5) / 6 segments of six floats each: x1, y1, z1, x2, y2, z2.
void DrawSegments(const float* floats, int32_t floatCount);

// Segments between shared points, for the shortcut of DrawSegments: the local points in three
// arrays (pointCount of them, at most kMaxSharedPoints, each array padded with any floats to a
// multiple of four) and segment i (of at most kMaxSharedPoints) from point ends[i][0] to
// ends[i][1]. The pixels and the surface's version come out as DrawLine on each segment in turn
// would leave them, and the export's sink gets the segments as a shape (ExportSink::Strokes);
// every point is transformed once, however many segments share it. (DrawSegments's group around
// them is the caller's.)
constexpr size_t kMaxSharedPoints = 256;
void DrawSharedPointSegments(const float* xs, const float* ys, const float* zs, size_t pointCount,
                             const uint8_t (*ends)[2], size_t segmentCount);
// The shape of DrawSharedPointSegments handed to the export's sink alone, nothing drawn: for a
// glyph known to set no pixel.
void ExportSharedPointSegments(const float* xs, const float* ys, const float* zs, size_t pointCount,
                               const uint8_t (*ends)[2], size_t segmentCount);

// A projected coordinate as a pixel: truncated toward zero. Like the processor's own
// conversion, a value with no 32-bit integer gives INT32_MIN and `valid` false.
int32_t TruncToPixel(float v, bool& valid);
