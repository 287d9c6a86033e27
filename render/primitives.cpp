#include "render/primitives.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/export_sink.h"
#include "render/text/glyph_twins.h"
#include "render/raster/raster.h"
#include "render/render_state.h"
#include "render/simd.h"

namespace {

std::vector<PixelPoint> polygonPixels;  // reused between calls

// TruncToPixel on both coordinates of `count` points (the arrays padded to a multiple of four):
// the pixel, and all ones in `valid` when both coordinates have one. Returns whether every
// point with a pixel lies beyond one and the same edge of a width x height bitmap, so that no
// line between them can set a pixel (every pixel of a line lies within the box of its ends).
// `extent` is the larger side of the box of the points with pixels (0 without SSE2).
bool TruncToPixels(const float* xs, const float* ys, size_t count, PixelPoint* pixels, int32_t* valid, int32_t width,
                   int32_t height, float& extent) {
#ifdef GLYPHORAMA_SSE2
  const __m128 low = _mm_set1_ps(-2147483648.0f), high = _mm_set1_ps(2147483648.0f);
  // The box of the points with pixels, in floats: a coordinate truncates below 0 when it is at
  // most -1, and to width or more when it is at least width.
  __m128 minX = high, maxX = low, minY = high, maxY = low;
  for (size_t i = 0; i < count; i += 4) {
    const __m128 x = _mm_load_ps(xs + i), y = _mm_load_ps(ys + i);
    // v >= -2^31 and v < 2^31, false for NaN; a point out of range has no pixel, and its lanes'
    // conversions are never used.
    const __m128 inRange = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(x, low), _mm_cmplt_ps(x, high)),
                                      _mm_and_ps(_mm_cmpge_ps(y, low), _mm_cmplt_ps(y, high)));
    const __m128i ix = TruncateInRange(x), iy = TruncateInRange(y);
    _mm_store_si128(reinterpret_cast<__m128i*>(pixels + i), _mm_unpacklo_epi32(ix, iy));
    _mm_store_si128(reinterpret_cast<__m128i*>(pixels + i + 2), _mm_unpackhi_epi32(ix, iy));
    _mm_store_si128(reinterpret_cast<__m128i*>(valid + i), _mm_castps_si128(inRange));
    minX = LesserLanes(minX, _mm_or_ps(_mm_and_ps(inRange, x), _mm_andnot_ps(inRange, high)));
    maxX = GreaterLanes(maxX, _mm_or_ps(_mm_and_ps(inRange, x), _mm_andnot_ps(inRange, low)));
    minY = LesserLanes(minY, _mm_or_ps(_mm_and_ps(inRange, y), _mm_andnot_ps(inRange, high)));
    maxY = GreaterLanes(maxY, _mm_or_ps(_mm_and_ps(inRange, y), _mm_andnot_ps(inRange, low)));
  }
  // Across the lanes, in vectors: no branch on which lane holds the least.
  const auto least = [](__m128 v) {
    v = LesserLanes(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm_cvtss_f32(LesserLanes(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1))));
  };
  const auto greatest = [](__m128 v) {
    v = GreaterLanes(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm_cvtss_f32(GreaterLanes(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1))));
  };
  const float left = least(minX), right = greatest(maxX), top = least(minY), bottom = greatest(maxY);
  extent = std::max(right - left, bottom - top);
  return right <= -1.0f || bottom <= -1.0f || double(left) >= double(width) || double(top) >= double(height);
#else
  for (size_t i = 0; i < count; ++i) {
    bool ok = true;
    pixels[i] = {TruncToPixel(xs[i], ok), TruncToPixel(ys[i], ok)};
    valid[i] = ok ? -1 : 0;
  }
  (void)width, (void)height;
  extent = 0;
  return false;
#endif
}

}  // namespace

void ExportSink::Strokes(const StrokeShape& shape, const Placement& at) {
  alignas(16) float px[kMaxSharedPoints], py[kMaxSharedPoints], pz[kMaxSharedPoints];
  PlacePoints(at, shape.xs, shape.ys, shape.zs, shape.pointCount, px, py, pz);
  for (size_t i = 0; i < shape.segmentCount; ++i) {
    const uint8_t a = shape.ends[i][0], b = shape.ends[i][1];
    Line({px[a], py[a], pz[a]}, {px[b], py[b], pz[b]});
  }
}

bool Exporting() { return renderer.exportSink != nullptr; }

void SetExportSink(ExportSink* sink) { renderer.exportSink = sink; }

int32_t TruncToPixel(float v, bool& valid) {
  if (v >= -2147483648.0f && v < 2147483648.0f) return int32_t(v);
  valid = false;
  return INT32_MIN;
}

void DrawLine(float x1, float y1, float z1, float x2, float y2, float z2) {
  Point3 lineStart = {x1, y1, z1}, lineEnd = {x2, y2, z2};
  DrawStoredLine(lineStart, lineEnd);
}

void DrawStoredLine(Point3& lineStart, Point3& lineEnd) {
  TransformPoint(lineEnd);
  ProjectPoint(lineEnd);
  TransformPoint(lineStart);
  ProjectPoint(lineStart);
  bool valid = true;
  PixelPoint from = {TruncToPixel(lineStart.x, valid), TruncToPixel(lineStart.y, valid)};
  PixelPoint to = {TruncToPixel(lineEnd.x, valid), TruncToPixel(lineEnd.y, valid)};
  RenderState& r = renderer;
  if (valid) {
    r.surfaceLines.Add(r.surfaceBitmap, r.lineWhite, &from, &to, 1);
    ++r.surfaceVersion;
  }
  if (r.exportSink) r.exportSink->Line(lineStart, lineEnd);
}

void DrawPolygon(Point3* points, int32_t count) {
  if (count < 0) count = 0;
  polygonPixels.resize(size_t(count));
  bool valid = true;
  for (int32_t i = 0; i < count; ++i) {
    TransformPoint(points[i]);
    ProjectPoint(points[i]);
    polygonPixels[size_t(i)] = {TruncToPixel(points[i].x, valid), TruncToPixel(points[i].y, valid)};
  }
  RenderState& r = renderer;
  if (valid) {
    r.surfaceLines.Draw();  // the fill goes over the lines before it
    RasterPolygon(r.surfaceBitmap, r.lineWhite, polygonPixels.data(), polygonPixels.size());
    ++r.surfaceVersion;
  }
  if (r.exportSink) r.exportSink->Polygon(polygonPixels.data(), polygonPixels.size());
}

void DrawQuadFilled(float x1, float y1, float z1, float x2, float y2, float z2) {
  Point3 dcb[3] = {{x1, y2, z1}, {x2, y2, z2}, {x2, y1, z2}};
  DrawPolygon(dcb, 3);
  Point3 bad[3] = {{x2, y1, z2}, {x1, y1, z1}, {x1, y2, z1}};
  DrawPolygon(bad, 3);
}

void DrawQuadOutline(float x1, float y1, float z1, float x2, float y2, float z2) {
  const Point3 a = {x1, y1, z1}, b = {x2, y1, z2}, c = {x2, y2, z2}, d = {x1, y2, z1};
  const Point3 sides[4][2] = {{a, d}, {d, c}, {c, b}, {b, a}};
  for (const auto& side : sides) {
    Point3 lineStart = side[0], lineEnd = side[1];
    DrawStoredLine(lineStart, lineEnd);
  }
}

void DrawSegments(const float* floats, int32_t floatCount) {
  const bool grouped = Exporting();
  if (grouped) PushTransform();
  const int64_t segments = (int64_t(floatCount) + 5) / 6;
  for (int64_t i = 0; i < segments; ++i) {
    const float* s = floats + 6 * i;
    DrawLine(s[0], s[1], s[2], s[3], s[4], s[5]);
  }
  if (grouped) PopTransform();
}

void ExportSharedPointSegments(const float* xs, const float* ys, const float* zs, size_t pointCount,
                               const uint8_t (*ends)[2], size_t segmentCount) {
  if (segmentCount == 0 || !renderer.exportSink) return;
  renderer.exportSink->Strokes({xs, ys, zs, pointCount, ends, segmentCount}, CurrentPlacement());
}

void DrawSharedPointSegments(const float* xs, const float* ys, const float* zs, size_t pointCount,
                             const uint8_t (*ends)[2], size_t segmentCount) {
  if (segmentCount == 0) return;
  alignas(16) float px[kMaxSharedPoints], py[kMaxSharedPoints], pz[kMaxSharedPoints];
  TransformProjectPoints(xs, ys, zs, pointCount, px, py, pz);
  RenderState& r = renderer;
  if (r.exportSink) r.exportSink->Strokes({xs, ys, zs, pointCount, ends, segmentCount}, CurrentPlacement());
  // Each point's pixel, and whether it has one (TruncToPixel on both coordinates).
  alignas(16) PixelPoint pixel[kMaxSharedPoints];
  alignas(16) int32_t hasPixel[kMaxSharedPoints];
  float extent;
  const bool beyondAnEdge =
      TruncToPixels(px, py, pointCount, pixel, hasPixel, r.surfaceBitmap.width, r.surfaceBitmap.height, extent);
  if (!beyondAnEdge && extent >= kTwinMinExtent && GlyphQueuedAlready(ends, pixel, hasPixel, pointCount)) {
    r.surfaceVersion += segmentCount;  // every point has a pixel
    return;
  }
  // The segments with both ends on pixels, in order, written straight into the surface's queue;
  // the others draw nothing.
  static_assert(kMaxSharedPoints <= LineQueue::kCapacity, "a glyph's strokes fit the queue's room");
  const LineQueue::Room room = r.surfaceLines.Reserve(r.surfaceBitmap, r.lineWhite, segmentCount);
  size_t drawn = 0;
  for (size_t i = 0; i < segmentCount; ++i) {
    const uint8_t a = ends[i][0], b = ends[i][1];
    room.from[drawn] = pixel[a];
    room.to[drawn] = pixel[b];
    drawn += size_t(hasPixel[a] & hasPixel[b] & 1);
  }
  if (!beyondAnEdge) r.surfaceLines.Commit(drawn);
  r.surfaceVersion += drawn;
}
