// DrawString's shortcut: the glyphs of a string drawn together.
//
// Within a string only the translation changes from glyph to glyph, each glyph's the last one's
// plus the turned advance (Translate's arithmetic), so a glyph's point is its turned shape point
// (RotatePoints, the same for every glyph of that code while the turn and scale stay) plus the
// glyph's translation: exactly TransformPoint's value. The glyphs of a run are laid out first
// (their translations and strokes), then all their points projected and truncated at once
// (ProjectGlyphs), then their strokes written into the surface's queue in order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/primitives.h"
#include "render/raster/line_queue.h"
#include "render/simd.h"
#include "render/text/glyph_run.h"
#include "render/text/stroke_font.h"

// The box of many points.
struct RotatedBox {
  float lowX, highX, lowY, highY, lowZ, highZ;
  bool finite;  // every coordinate is
};

// The font's shape points turned and scaled by the current turn and scale (RotatePoints), kept
// while they stay: a code's points are current when its stamp is the generation's.
class RotatedShapes {
 public:
  // Makes the turned points follow the current turn and scale.
  void FollowRotationAndScale();
  // Makes the code's turned points current.
  void Rotate(uint8_t code) {
    if (stamp_[code] != generation_) RotateShape(code);
  }
  // The box of every code's turned points, all of them made current.
  const RotatedBox& RotateAll();
  // Forgets every turned point.
  void Forget();
  const float* X() const { return x_; }
  const float* Y() const { return y_; }
  const float* Z() const { return z_; }

 private:
  void NewGeneration();
  void RotateShape(uint8_t code);
  alignas(32) float x_[StrokeFont::kShapePoints + kRunSlack];
  alignas(32) float y_[StrokeFont::kShapePoints + kRunSlack];
  alignas(32) float z_[StrokeFont::kShapePoints + kRunSlack];
  float key_[9];  // the scale and turn they were turned by
  uint32_t stamp_[256];
  uint32_t generation_ = 0;  // never a current stamp until the first string
  RotatedBox all_;           // the box of them all, for the generation of allStamp_
  uint32_t allStamp_ = 0;
};

// A run: its glyphs, their points' pixels and flags one glyph after another, and every stroke's
// ends as indices into those.
class GlyphRun {
 public:
  static constexpr size_t kPoints = 512;   // a glyph has at most kMaxSharedPoints
  static constexpr size_t kStrokes = 256;  // and half as many strokes

  bool HasRoomFor(const GlyphShape& shape) const {
    return !(points_ + shape.pointCount + 3 > kPoints || strokes_ + shape.segmentCount > kStrokes);
  }
  // Adds a glyph with strokes at translation (x, y, z), its turned points made current.
  void Add(uint8_t code, float x, float y, float z, RotatedShapes& rotated);
  // Projects the run's points and writes its strokes with both ends on pixels into the surface's
  // queue, in order; strokes whose ends lie beyond one edge are left out, as they set no pixel.
  // The surface's version steps once for each stroke with both ends on pixels, as DrawLine's
  // does. The run is empty afterwards.
  void Draw(const RotatedShapes& rotated);
  void Clear() { points_ = strokes_ = glyphs_ = 0; }

 private:
  size_t points_ = 0, strokes_ = 0, glyphs_ = 0;
  RunGlyph glyph_[kPoints / 4];
  alignas(32) PixelPoint pixels_[kPoints + kRunSlack];
  alignas(32) int32_t flags_[kPoints + kRunSlack];
  alignas(16) uint16_t ends_[kStrokes + StrokeFont::kCopiedStrokes][2];
};
static_assert(kMaxSharedPoints <= GlyphRun::kPoints && kMaxSharedPoints / 2 <= GlyphRun::kStrokes,
              "any glyph fits a run");
static_assert(GlyphRun::kStrokes <= LineQueue::kCapacity, "a run's strokes fit the queue's room");

inline void GlyphRun::Add(uint8_t code, float x, float y, float z, RotatedShapes& rotated) {
  const GlyphShape& shape = strokeFont.Shape(code);
  const auto count = uint16_t((shape.pointCount + 3) & ~3);
  rotated.Rotate(code);
  glyph_[glyphs_++] = {x, y, z, shape.firstPoint, count};
  // The strokes' ends, moved to the glyph's place in the run.
  const auto base = uint16_t(points_);
  const uint16_t(*from)[2] = strokeFont.ShapeEndPairs() + shape.firstEnd;
  uint16_t(*to)[2] = ends_ + strokes_;
#ifdef GLYPHORAMA_SSE2
  if (shape.segmentCount <= StrokeFont::kCopiedStrokes) {
    const __m128i move = _mm_set1_epi16(short(base));
    for (size_t i = 0; i < StrokeFont::kCopiedStrokes; i += 4)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                       _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)), move));
  } else
#endif
  {
    for (size_t i = 0; i < shape.segmentCount; ++i) {
      to[i][0] = uint16_t(from[i][0] + base);
      to[i][1] = uint16_t(from[i][1] + base);
    }
  }
  points_ += count;
  strokes_ += shape.segmentCount;
}
