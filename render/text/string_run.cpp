/*
 * Turned points are cached under a generation number: a new scale or turn raises it, which makes
 * every code's stamp stale at once. FollowRotationAndScale therefore comes before Rotate or
 * RotateAll, and a run is drawn before the turned points change, since Draw is what reads them.
 */
#include "render/text/string_run.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/geometry/transform.h"
#include "render/render_state.h"

void RotatedShapes::NewGeneration() {
  if (++generation_ == 0) {  // after 2^32 turns and scales: every stamp made old again
    for (uint32_t& stamp : stamp_) stamp = 0;
    generation_ = 1;
  }
}

void RotatedShapes::FollowRotationAndScale() {
  const TransformState& s = renderer.transformState;
  const RotationCache& c = renderer.rotationCache;
  const float key[9] = {s.scaleX, s.scaleY, s.scaleZ, c.cosX, c.sinX, c.cosY, c.sinY, c.cosZ, c.sinZ};
  // Bytes are compared, so 0 and -0 are different keys and an unchanged NaN is the same one.
  if (generation_ == 0 || std::memcmp(key, key_, sizeof key) != 0) {
    std::memcpy(key_, key, sizeof key);
    NewGeneration();
  }
}

void RotatedShapes::Forget() {
  for (uint32_t& stamp : stamp_) stamp = 0;
  generation_ = 0;
  allStamp_ = 0;
}

void RotatedShapes::RotateShape(uint8_t code) {
  const GlyphShape& shape = strokeFont.Shape(code);
  // Rounded up to whole fours, as Add does: 5 points become (5 + 3) & ~3 = 8.
  const size_t first = shape.firstPoint, count = (size_t(shape.pointCount) + 3) & ~size_t(3);
  RotatePoints(strokeFont.ShapeX() + first, strokeFont.ShapeY() + first, strokeFont.ShapeZ() + first, count,
               x_ + first, y_ + first, z_ + first);
  stamp_[code] = generation_;
}

const RotatedBox& RotatedShapes::RotateAll() {
  if (allStamp_ == generation_) return all_;
  const size_t total = strokeFont.ShapePointTotal();
  RotatePoints(strokeFont.ShapeX(), strokeFont.ShapeY(), strokeFont.ShapeZ(), total, x_, y_, z_);
  for (uint32_t& stamp : stamp_) stamp = generation_;
  // A NaN after the first point fails the comparisons in std::min and std::max and leaves the
  // bounds alone, so they hold every point only when finite is true.
  RotatedBox box = {x_[0], x_[0], y_[0], y_[0], z_[0], z_[0], true};
  for (size_t i = 0; i < total; ++i) {
    const float x = x_[i], y = y_[i], z = z_[i];
    box.finite = box.finite && std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
    box.lowX = std::min(box.lowX, x), box.highX = std::max(box.highX, x);
    box.lowY = std::min(box.lowY, y), box.highY = std::max(box.highY, y);
    box.lowZ = std::min(box.lowZ, z), box.highZ = std::max(box.highZ, z);
  }
  all_ = box;
  allStamp_ = generation_;
  return all_;
}

void GlyphRun::Draw(const RotatedShapes& rotated) {
  if (glyphs_ == 0) return;
  RenderState& r = renderer;
  ProjectGlyphs(glyph_, glyphs_, rotated.X(), rotated.Y(), rotated.Z(), r.surfaceBitmap.width,
                r.surfaceBitmap.height, pixels_, flags_);
  const LineQueue::Room room = r.surfaceLines.Reserve(r.surfaceBitmap, r.lineWhite, strokes_);
  size_t queued = 0;
  uint64_t drawn = 0;
  for (size_t i = 0; i < strokes_; ++i) {
    const uint16_t a = ends_[i][0], b = ends_[i][1];
    const int32_t both = flags_[a] & flags_[b];
    room.from[queued] = pixels_[a];
    room.to[queued] = pixels_[b];
    // The entry is already written and stays only if queued moves on: 17 & 18 = 16 is queued and
    // counted, 17 & 17 = 17 is counted but overwritten by the next stroke.
    queued += size_t(both == kOnPixel);
    drawn += uint32_t(both) >> 4;
  }
  r.surfaceLines.Commit(queued);
  r.surfaceVersion += drawn;
  Clear();
}
