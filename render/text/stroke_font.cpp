#include "render/text/stroke_font.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "render/export_sink.h"
#include "render/text/glyph_run.h"
#include "render/text/glyph_twins.h"
#include "render/primitives.h"
#include "render/render_state.h"
#include "render/shortcuts.h"
#include "render/simd.h"
#include "render/geometry/projection.h"
#include "render/geometry/transform.h"

namespace {

struct GlyphSource {
  char code;
  const char* strokes;  // "x1 y1 x2 y2; ..." in hundredths, y upward
};

#define GLYPH(code, strokes) GlyphSource{code, strokes},
constexpr GlyphSource kGlyphSources[] = {
#include "render/text/font_glyphs.inc"
};
#undef GLYPH

constexpr uint8_t kGlyphEnd = 13;
constexpr uint8_t kFontEnd = 15;

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Calls take(n) for every integer of a stroke list; false on anything but numbers, blanks and ';'.
template <typename Take>
constexpr bool ForEachNumber(const char* s, Take take) {
  for (size_t i = 0; s[i];) {
    char c = s[i];
    if (c == ' ' || c == ';') {
      ++i;
      continue;
    }
    bool negative = c == '-';
    if (negative) ++i;
    if (!IsDigit(s[i])) return false;
    int value = 0;
    for (; IsDigit(s[i]); ++i) value = value * 10 + (s[i] - '0');
    take(negative ? -value : value);
  }
  return true;
}

constexpr size_t CountNumbers(const char* s) {
  size_t n = 0;
  ForEachNumber(s, [&n](int) { ++n; });
  return n;
}

// The checks that keep the packed form readable by BuildStrokeFont.
constexpr bool FontIsWellFormed() {
  bool seen[256] = {};
  for (const GlyphSource& g : kGlyphSources) {
    auto code = uint8_t(g.code);
    if (code < 33 || code > 126 || seen[code]) return false;
    seen[code] = true;
    size_t index = 0;
    bool ok = true;
    if (!ForEachNumber(g.strokes, [&](int v) {
          if (v < -128 || v > 127) ok = false;
          if (index % 4 == 0 && v == kGlyphEnd) ok = false;  // would read as the glyph's end
          ++index;
        }))
      return false;
    if (!ok || index == 0 || index % 4 != 0) return false;
  }
  for (int c = 33; c <= 126; ++c)
    if (!seen[c]) return false;
  return true;
}
static_assert(FontIsWellFormed(), "font_glyphs.inc: every code 33..126 once, strokes of four signed bytes, none starting at x 13");

constexpr size_t PackedSize() {
  size_t n = 1;
  for (const GlyphSource& g : kGlyphSources) n += 2 + CountNumbers(g.strokes);
  return n;
}

constexpr size_t SegmentFloats() {
  size_t n = 0;
  for (const GlyphSource& g : kGlyphSources) n += CountNumbers(g.strokes) / 4 * 6;
  return n;
}

constexpr std::array<uint8_t, PackedSize()> Pack() {
  std::array<uint8_t, PackedSize()> out{};
  size_t at = 0;
  for (const GlyphSource& g : kGlyphSources) {
    out[at++] = uint8_t(g.code);
    ForEachNumber(g.strokes, [&](int v) { out[at++] = uint8_t(v); });
    out[at++] = kGlyphEnd;
  }
  out[at] = kFontEnd;
  return out;
}

constexpr auto kPackedFont = Pack();

float glyphSegments[SegmentFloats()];
// The glyph table, built by BuildStrokeFont; read-only outside this file (glyphTable).
GlyphEntry glyphEntries[256];

// Each glyph as its distinct stroke ends and the strokes between them, for the shortcut of
// DrawGlyph: strokes share their ends, and a shared end is transformed once. Ends are the same
// when their three floats have the same bits. Built with the glyph table, from the pool.
struct GlyphShape {
  bool shared;                      // drawn from its shared points; false: from its entry
  uint16_t firstPoint, pointCount;  // in shapeX/Y/Z; each glyph's points start at a multiple of 4
  uint16_t firstEnd, segmentCount;  // in shapeEnds
  float reach;                      // at least the distance of every point from the glyph's origin
};

constexpr size_t kShapePoints = SegmentFloats() / 3 + 4 * 256;  // every end, and padding
GlyphShape glyphShapes[256];
alignas(16) float shapeX[kShapePoints], shapeY[kShapePoints], shapeZ[kShapePoints];
size_t shapePointTotal = 0;  // the points of every shape, padding included
constexpr size_t kShapeStrokes = SegmentFloats() / 6;
uint8_t shapeEnds[kShapeStrokes][2];
// The same as 16-bit pairs for DrawString's shortcut, which copies a glyph's strokes sixteen at a
// time: sixteen are readable from any glyph's first.
constexpr size_t kCopiedStrokes = 16;
alignas(16) uint16_t shapeEndPairs[kShapeStrokes + kCopiedStrokes][2];

void ForgetRotatedShapes();

bool SameBits(const float* a, const float* b) { return std::memcmp(a, b, 3 * sizeof(float)) == 0; }

void BuildGlyphShapes() {
  size_t points = 0, ends = 0;
  for (int code = 0; code < 256; ++code) {
    const GlyphEntry& entry = glyphEntries[code];
    GlyphShape& shape = glyphShapes[code];
    shape = {true, uint16_t(points), 0, uint16_t(ends), 0, 0};
    const int32_t segmentCount = entry.floatCount > 0 ? entry.floatCount / 6 : 0;
    const size_t paddedMost = (2 * size_t(segmentCount) + 3) & ~size_t(3);
    if (segmentCount * 6 != (entry.floatCount > 0 ? entry.floatCount : 0) ||
        2 * size_t(segmentCount) > kMaxSharedPoints || ends + size_t(segmentCount) > kShapeStrokes ||
        points + paddedMost > kShapePoints) {
      // Not whole strokes, too many, or past the room (a test's font): drawn the straightforward way.
      shape.shared = false;
      continue;
    }
    for (int32_t i = 0; i < segmentCount; ++i) {
      for (int end = 0; end < 2; ++end) {
        const float* p = entry.segments + 6 * i + 3 * end;
        size_t index = 0;
        for (; index < shape.pointCount; ++index) {
          const size_t at = shape.firstPoint + index;
          const float q[3] = {shapeX[at], shapeY[at], shapeZ[at]};
          if (SameBits(p, q)) break;
        }
        if (index == shape.pointCount) {
          const size_t at = shape.firstPoint + index;
          shapeX[at] = p[0];
          shapeY[at] = p[1];
          shapeZ[at] = p[2];
          ++shape.pointCount;
        }
        shapeEnds[ends + size_t(i)][end] = uint8_t(index);
        shapeEndPairs[ends + size_t(i)][end] = uint16_t(index);
      }
    }
    shape.segmentCount = uint16_t(segmentCount);
    ends += size_t(segmentCount);
    double reach = 0;
    for (size_t i = shape.firstPoint; i < size_t(shape.firstPoint) + shape.pointCount; ++i)
      reach = std::max(reach, std::sqrt(double(shapeX[i]) * shapeX[i] + double(shapeY[i]) * shapeY[i] +
                                        double(shapeZ[i]) * shapeZ[i]));
    shape.reach = std::nextafter(float(reach), INFINITY);  // rounded up; the font's points are hundredths
    // Zeros up to a multiple of four: transformed with the rest, never drawn.
    const size_t padded = (size_t(shape.pointCount) + 3) & ~size_t(3);
    for (size_t i = shape.pointCount; i < padded; ++i)
      shapeX[points + i] = shapeY[points + i] = shapeZ[points + i] = 0;
    points += padded;
  }
  shapePointTotal = points;
  ForgetRotatedShapes();
}

// ---- DrawString's shortcut: the glyphs of a string drawn together.
//
// Within a string only the translation changes from glyph to glyph, each glyph's the last one's
// plus the turned advance (Translate's arithmetic), so a glyph's point is its turned shape point
// (RotatePoints, the same for every glyph of that code while the turn and scale stay) plus the
// glyph's translation: exactly TransformPoint's value. The glyphs of a run are laid out first
// (their translations and strokes), then all their points projected and truncated at once
// (ProjectGlyphs), then their strokes written into the surface's queue in order.

// Turned shape points, for the turn and scale they were turned by (rotatedKey): a code's points
// are current when its stamp is rotatedGeneration.
alignas(32) float rotatedX[kShapePoints + kRunSlack], rotatedY[kShapePoints + kRunSlack],
    rotatedZ[kShapePoints + kRunSlack];
float rotatedKey[9];
uint32_t rotatedStamp[256];
uint32_t rotatedGeneration = 0;  // never a current stamp until the first string

void ForgetRotatedShapes() {
  if (++rotatedGeneration == 0) {  // after 2^32 turns and scales: every stamp made old again
    for (uint32_t& stamp : rotatedStamp) stamp = 0;
    rotatedGeneration = 1;
  }
}

// Makes the turned points follow the current turn and scale.
void FollowRotationAndScale() {
  const TransformState& s = renderer.transformState;
  const RotationCache& c = renderer.rotationCache;
  const float key[9] = {s.scaleX, s.scaleY, s.scaleZ, c.cosX, c.sinX, c.cosY, c.sinY, c.cosZ, c.sinZ};
  if (rotatedGeneration == 0 || std::memcmp(key, rotatedKey, sizeof key) != 0) {
    std::memcpy(rotatedKey, key, sizeof key);
    ForgetRotatedShapes();
  }
}

constexpr size_t kRunPoints = 512;   // a glyph has at most kMaxSharedPoints
constexpr size_t kRunStrokes = 256;  // and half as many strokes
static_assert(kMaxSharedPoints <= kRunPoints && kMaxSharedPoints / 2 <= kRunStrokes, "any glyph fits a run");
static_assert(kRunStrokes <= LineQueue::kCapacity, "a run's strokes fit the queue's room");

// A run: its glyphs, their points' pixels and flags one glyph after another, and every stroke's
// ends as indices into those.
struct Run {
  size_t points = 0, strokes = 0, glyphs = 0;
  RunGlyph glyph[kRunPoints / 4];
  alignas(32) PixelPoint pixels[kRunPoints + kRunSlack];
  alignas(32) int32_t flags[kRunPoints + kRunSlack];
  alignas(16) uint16_t ends[kRunStrokes + kCopiedStrokes][2];
};
Run currentRun;

// Makes the code's turned points current.
void RotateShape(uint8_t code) {
  if (rotatedStamp[code] == rotatedGeneration) return;
  const GlyphShape& shape = glyphShapes[code];
  const size_t first = shape.firstPoint, count = (size_t(shape.pointCount) + 3) & ~size_t(3);
  RotatePoints(shapeX + first, shapeY + first, shapeZ + first, count, rotatedX + first, rotatedY + first,
             rotatedZ + first);
  rotatedStamp[code] = rotatedGeneration;
}

// The box of every code's turned points at once, for the turn and scale of allRotatedStamp.
struct RotatedBox {
  float lowX, highX, lowY, highY, lowZ, highZ;
  bool finite;  // every coordinate is
};
RotatedBox allRotated;
uint32_t allRotatedStamp = 0;

const RotatedBox& RotateAllShapes() {
  if (allRotatedStamp == rotatedGeneration) return allRotated;
  RotatePoints(shapeX, shapeY, shapeZ, shapePointTotal, rotatedX, rotatedY, rotatedZ);
  for (uint32_t& stamp : rotatedStamp) stamp = rotatedGeneration;
  RotatedBox box = {rotatedX[0], rotatedX[0], rotatedY[0], rotatedY[0], rotatedZ[0], rotatedZ[0], true};
  for (size_t i = 0; i < shapePointTotal; ++i) {
    const float x = rotatedX[i], y = rotatedY[i], z = rotatedZ[i];
    box.finite = box.finite && std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
    box.lowX = std::min(box.lowX, x), box.highX = std::max(box.highX, x);
    box.lowY = std::min(box.lowY, y), box.highY = std::max(box.highY, y);
    box.lowZ = std::min(box.lowZ, z), box.highZ = std::max(box.highZ, z);
  }
  allRotated = box;
  allRotatedStamp = rotatedGeneration;
  return allRotated;
}

// Adds a glyph (with strokes, its shape current) at translation (x, y, z) to the run.
void AddToRun(uint8_t code, float x, float y, float z) {
  const GlyphShape& shape = glyphShapes[code];
  const auto count = uint16_t((shape.pointCount + 3) & ~3);
  RotateShape(code);
  currentRun.glyph[currentRun.glyphs++] = {x, y, z, shape.firstPoint, count};
  // The strokes' ends, moved to the glyph's place in the run.
  const auto base = uint16_t(currentRun.points);
  const uint16_t(*from)[2] = shapeEndPairs + shape.firstEnd;
  uint16_t(*to)[2] = currentRun.ends + currentRun.strokes;
#ifdef GLYPHORAMA_SSE2
  if (shape.segmentCount <= kCopiedStrokes) {
    const __m128i move = _mm_set1_epi16(short(base));
    for (size_t i = 0; i < kCopiedStrokes; i += 4)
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
  currentRun.points += count;
  currentRun.strokes += shape.segmentCount;
}

// Projects the run's points and writes its strokes with both ends on pixels into the surface's
// queue, in order; strokes whose ends lie beyond one edge are left out, as they set no pixel.
// The surface's version steps once for each stroke with both ends on pixels, as DrawLine's does.
void DrawRun() {
  if (currentRun.glyphs == 0) return;
  RenderState& r = renderer;
  ProjectGlyphs(currentRun.glyph, currentRun.glyphs, rotatedX, rotatedY, rotatedZ, r.surfaceBitmap.width, r.surfaceBitmap.height,
                currentRun.pixels, currentRun.flags);
  const LineQueue::Room room = r.surfaceLines.Reserve(r.surfaceBitmap, r.lineWhite, currentRun.strokes);
  size_t queued = 0;
  uint64_t drawn = 0;
  for (size_t i = 0; i < currentRun.strokes; ++i) {
    const uint16_t a = currentRun.ends[i][0], b = currentRun.ends[i][1];
    const int32_t both = currentRun.flags[a] & currentRun.flags[b];
    room.from[queued] = currentRun.pixels[a];
    room.to[queued] = currentRun.pixels[b];
    queued += size_t(both == kOnPixel);
    drawn += uint32_t(both) >> 4;
  }
  r.surfaceLines.Commit(queued);
  r.surfaceVersion += drawn;
  currentRun.points = currentRun.strokes = currentRun.glyphs = 0;
}

// Projected coordinates as ProjectPoint gives them: x of (xs[0], zs[0]) and (xs[1], zs[1]), y of
// (xs[2], zs[2]) and (xs[3], zs[3]), four lanes at once where SSE2 is there. The lanes are built
// from registers: loaded from four floats just stored, they would wait for the stores.
void ProjectCorners(const std::array<float, 4>& xs, const std::array<float, 4>& zs, float* out) {
#ifdef GLYPHORAMA_SSE2
  const RenderState& r = renderer;
  const __m128 mid = _mm_setr_ps(r.centreX, r.centreX, r.centreY, r.centreY);
  const __m128 p = _mm_sub_ps(_mm_setr_ps(xs[0], xs[1], xs[2], xs[3]), mid);
  const __m128 depth = _mm_setr_ps(zs[0], zs[1], zs[2], zs[3]);
  PixelFromOffset(Floats4(p), PullAtDepth(Floats4(depth)), Floats4(mid), Floats4(r.unitScale)).StoreUnaligned(out);
#else
  for (int i = 0; i < 4; ++i) {
    Point3 p = {xs[i], xs[i], zs[i]};
    ProjectPoint(p);
    out[i] = i < 2 ? p.x : p.y;
  }
#endif
}

bool HasPixel(float v) { return v >= -2147483648.0f && v < 2147483648.0f; }

// The bounds of the pixels of every world point within a box.
struct PixelBox {
  float left, right, top, bottom;
  // Whether every point of the box lies beyond one edge of the surface: then lines between them
  // set no pixel.
  bool BeyondAnEdge() const {
    const Bitmap& bitmap = renderer.surfaceBitmap;
    return right <= -1.0f || bottom <= -1.0f || double(left) >= double(bitmap.width) ||
           double(top) >= double(bitmap.height);
  }
  // Whether every point of the box truncates to one and the same pixel.
  bool OnePixel() const { return int32_t(left) == int32_t(right) && int32_t(top) == int32_t(bottom); }
};

// The pixel bounds of every world point (x, y, z) with lowX <= x <= highX, and so on, as
// ProjectPoint gives them; false where they cannot be shown: a bound not finite, a pull not
// positive and finite, or a corner without a pixel. Each step from a world point to its pixel
// rounds monotonically: growing in the point's x (or y), and in the pull 1 / (z / 900 + 1) where
// the point lies right of (below) the centre, shrinking where left (above); so the extremes of
// the pixels are those of the box's corners, worked out by the same operations.
bool ProjectWorldBox(float lowX, float highX, float lowY, float highY, float lowZ, float highZ, PixelBox& pixels) {
  // All finite: v - v is 0 for each (NaN for a NaN or an infinity).
  if ((lowX - lowX) + (highX - highX) + (lowY - lowY) + (highY - highY) + (lowZ - lowZ) + (highZ - highZ) != 0)
    return false;
  // Every pull positive and finite: the nearest point's (the greatest) is, 1 / 2^-100 at most.
  const float nearest = lowZ * kDepthPull + 1.0f;
  if (!(nearest >= 0x1p-100f)) return false;
  const RenderState& r = renderer;
  const std::array<float, 4> corners = {lowX, highX, lowY, highY};
  const std::array<float, 4> depths = {lowX - r.centreX >= 0 ? highZ : lowZ, highX - r.centreX >= 0 ? lowZ : highZ,
                           lowY - r.centreY >= 0 ? highZ : lowZ, highY - r.centreY >= 0 ? lowZ : highZ};
  float projected[4];
  ProjectCorners(corners, depths, projected);
  for (const float v : projected)
    if (!HasPixel(v)) return false;
  pixels = {projected[0], projected[1], projected[2], projected[3]};
  return true;
}

// Whether every point of the string (starting at translation x, y, z, moved by advance and
// lineStep) has a pixel, all of them beyond one edge of the surface: then it draws nothing, and
// every stroke counts as drawn, which this steps the surface's version by.
bool StringBeyondAnEdge(const char* text, float x, float y, float z, const float* turnX, const float* turnY,
                        const float* turnZ) {
  for (int i = 0; i < 2; ++i)
    if (!std::isfinite(turnX[i]) || !std::isfinite(turnY[i]) || !std::isfinite(turnZ[i])) return false;
  // The translations of a line's glyphs step by the same advance, each rounded addition moving the
  // same way, so each lies between the line's start and its end: the box of the translations is
  // that of the lines' ends.
  RotatedBox moves = {x, x, y, y, z, z, true};
  auto take = [&moves](float tx, float ty, float tz) {
    moves = {std::min(moves.lowX, tx), std::max(moves.highX, tx), std::min(moves.lowY, ty),
             std::max(moves.highY, ty), std::min(moves.lowZ, tz), std::max(moves.highZ, tz), true};
  };
  float lineX = x, lineY = y, lineZ = z;
  uint64_t strokes = 0;
  for (size_t i = 0;; ++i) {
    const auto code = uint8_t(text[i]);
    if (code == 13) {
      take(x, y, z);
      lineX = lineX + turnX[1];
      lineY = lineY + turnY[1];
      lineZ = lineZ + turnZ[1];
      x = lineX, y = lineY, z = lineZ;
      take(x, y, z);
      continue;
    }
    const GlyphEntry& entry = glyphTable[code];
    const GlyphShape& shape = glyphShapes[code];
    const bool shaped = shape.shared;
    if (!shaped && entry.floatCount > 0) return false;  // drawn from its entry
    strokes += shaped ? shape.segmentCount : 0;
    x = x + turnX[0];
    y = y + turnY[0];
    z = z + turnZ[0];
    if (code == 0) break;
  }
  take(x, y, z);
  if (strokes == 0 || !(renderer.unitScale > 0)) return false;
  for (const float v : {moves.lowX, moves.highX, moves.lowY, moves.highY, moves.lowZ, moves.highZ})
    if (!std::isfinite(v)) return false;
  const RotatedBox& box = RotateAllShapes();
  if (!box.finite) return false;
  // The box of the world points: TransformPoint's last addition on the extremes.
  PixelBox pixels;
  if (!ProjectWorldBox(box.lowX + moves.lowX, box.highX + moves.highX, box.lowY + moves.lowY,
                       box.highY + moves.highY, box.lowZ + moves.lowZ, box.highZ + moves.highZ, pixels) ||
      !pixels.BeyondAnEdge())
    return false;
  renderer.surfaceVersion += strokes;
  return true;
}

#ifdef GLYPHORAMA_SSE2
// ProjectWorldBox on the box of half-width `reach` about (x, y, z) on every axis, then PixelBox's
// questions (beyond one edge, or on one pixel), in four lanes with a single branch: every glyph
// drawn may ask it. Lanes: left, right, top, bottom. The surface's sizes are below 2^24, so that
// they are exact in floats.
bool CubeSettles(float x, float y, float z, float reach) {
  const RenderState& r = renderer;
  const float lowZ = z - reach, highZ = z + reach;
  // Everything finite, and every pull positive and finite, as ProjectWorldBox asks.
  const float nearest = lowZ * kDepthPull + 1.0f;
  const float unfinite = (x - x) + (y - y) + (lowZ - lowZ) + (highZ - highZ) + (reach - reach);
  if (!(nearest >= 0x1p-100f) || unfinite != 0) return false;
  const __m128 mid = _mm_setr_ps(r.centreX, r.centreX, r.centreY, r.centreY);
  const __m128 corners = _mm_add_ps(_mm_setr_ps(x, x, y, y), _mm_setr_ps(-reach, reach, -reach, reach));
  const __m128 p = _mm_sub_ps(corners, mid);
  // Each corner's depth as ProjectWorldBox chooses it.
  const __m128 rightOfCentre = _mm_cmpge_ps(p, _mm_setzero_ps());
  const __m128 depth = _mm_or_ps(_mm_and_ps(rightOfCentre, _mm_setr_ps(highZ, lowZ, highZ, lowZ)),
                                 _mm_andnot_ps(rightOfCentre, _mm_setr_ps(lowZ, highZ, lowZ, highZ)));
  const __m128 v = PixelFromOffset(Floats4(p), PullAtDepth(Floats4(depth)), Floats4(mid), Floats4(r.unitScale)).v;
  const int hasPixels = _mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(v, _mm_set1_ps(-2147483648.0f)),
                                                   _mm_cmplt_ps(v, _mm_set1_ps(2147483648.0f))));
  const float width = float(r.surfaceBitmap.width), height = float(r.surfaceBitmap.height);
  const float infinity = std::numeric_limits<float>::infinity();
  const int beyond = _mm_movemask_ps(_mm_or_ps(_mm_cmple_ps(v, _mm_setr_ps(-infinity, -1.0f, -infinity, -1.0f)),
                                               _mm_cmpge_ps(v, _mm_setr_ps(width, infinity, height, infinity))));
  const __m128i pixels = TruncateInRange(v);
  const int onePixel = _mm_movemask_ps(_mm_castsi128_ps(
      _mm_cmpeq_epi32(pixels, _mm_shuffle_epi32(pixels, _MM_SHUFFLE(2, 3, 0, 1)))));
  return hasPixels == 15 && (beyond != 0 || onePixel == 15);
}
#endif

// Looking at a glyph's box costs about a fifth of drawing it: after eight glyphs in a row that
// it did not settle, only the 16th, 32nd, 64th and so on are looked at, then every 1024th, until
// one is settled again. So a drawing of glyphs of ordinary size on the screen pays next to
// nothing, and one far away or off the screen is settled nearly throughout. Only speed depends
// on it.
uint32_t unsettledGlyphs = 0;

bool GlyphWorthSettling() {
  const uint32_t n = unsettledGlyphs;
  if (n < 8 || (n & (n - 1)) == 0 || (n & 1023) == 0) return true;  // a look that fails counts it
  ++unsettledGlyphs;
  return false;
}

// Whether a glyph drawn with its shape can be settled from its box alone: every point lies beyond
// one edge, or truncates to one pixel, so that every stroke is a line of length zero, which sets
// none (a glyph far away or at a tiny scale). Then each stroke counts as drawn, both of its ends
// having pixels, which this steps the surface's version by.
bool GlyphSettledByItsBox(const GlyphShape& shape) {
  const RenderState& r = renderer;
  const TransformState& s = r.transformState;
  const RotationCache& c = r.rotationCache;
  // A turn keeps a point's distance from the origin, times the length of its cosine and sine,
  // at most (1 + its square) / 2; the scale and turns, rounded in floats, and the arithmetic here
  // add a few parts in 2^24, which a margin of 2^-10 covers many times over: no turned point
  // lies further than `reach` on any axis.
  const float scale = std::max(std::max(std::fabs(s.scaleX), std::fabs(s.scaleY)), std::fabs(s.scaleZ));
  const float turns = (c.cosX * c.cosX + c.sinX * c.sinX) * (c.cosY * c.cosY + c.sinY * c.sinY) *
                      (c.cosZ * c.cosZ + c.sinZ * c.sinZ);
  // A scale that is NaN or infinite makes the reach NaN (std::max would pass over a NaN).
  const float unscaled = (s.scaleX - s.scaleX) + (s.scaleY - s.scaleY) + (s.scaleZ - s.scaleZ);
  const float reach = shape.reach * scale * ((1.0f + turns) * (0.5f + 1.0f / 2048)) + unscaled;
  // A turned point plus the translation rounds monotonically: it lies within these.
  bool settles;
#ifdef GLYPHORAMA_SSE2
  if (r.surfaceBitmap.width < (1 << 24) && r.surfaceBitmap.height < (1 << 24)) {
    settles = r.unitScale > 0 && CubeSettles(s.translateX, s.translateY, s.translateZ, reach);
  } else
#endif
  {
    PixelBox pixels;
    settles = r.unitScale > 0 &&
              ProjectWorldBox(s.translateX - reach, s.translateX + reach, s.translateY - reach,
                              s.translateY + reach, s.translateZ - reach, s.translateZ + reach, pixels) &&
              (pixels.BeyondAnEdge() || pixels.OnePixel());
  }
  if (!settles) {
    ++unsettledGlyphs;
    return false;
  }
  unsettledGlyphs = 0;
  renderer.surfaceVersion += shape.segmentCount;
  return true;
}

// DrawString when not exporting and with room on the stack for its two pushes (whose pops then
// give back the caller's state and turns, so the state is never changed).
void DrawStringTogether(const char* text) {
  RenderState& r = renderer;
  FollowRotationAndScale();
  // Translate(0.7, 0, 0) and Translate(0, 1.5, 0) move the translation by these.
  alignas(16) const float localX[4] = {0.7f, 0, 0, 0}, localY[4] = {0, 1.5f, 0, 0}, localZ[4] = {};
  alignas(16) float turnX[4], turnY[4], turnZ[4];
  RotatePoints(localX, localY, localZ, 4, turnX, turnY, turnZ);
  const TransformState start = r.transformState;
  float lineX = start.translateX, lineY = start.translateY, lineZ = start.translateZ;
  float x = lineX, y = lineY, z = lineZ;
  if (StringBeyondAnEdge(text, x, y, z, turnX, turnY, turnZ)) return;
  for (size_t i = 0;; ++i) {
    const auto code = uint8_t(text[i]);
    if (code == 13) {
      lineX = lineX + turnX[1];
      lineY = lineY + turnY[1];
      lineZ = lineZ + turnZ[1];
      x = lineX, y = lineY, z = lineZ;
      continue;
    }
    const GlyphEntry& entry = glyphTable[code];
    const GlyphShape& shape = glyphShapes[code];
    if (shape.shared) {
      if (shape.segmentCount > 0) {
        if (currentRun.points + shape.pointCount + 3 > kRunPoints || currentRun.strokes + shape.segmentCount > kRunStrokes)
          DrawRun();
        AddToRun(code, x, y, z);
      }
    } else if (entry.floatCount > 0) {
      // A glyph without a shape: its lines one by one, after the run before it.
      DrawRun();
      r.transformState.translateX = x;
      r.transformState.translateY = y;
      r.transformState.translateZ = z;
      DrawSegments(entry.segments, entry.floatCount);
      r.transformState = start;
    }
    x = x + turnX[0];
    y = y + turnY[0];
    z = z + turnZ[0];
    if (code == 0) break;
  }
  DrawRun();
}

}  // namespace

const uint8_t* const packedFont = kPackedFont.data();
const size_t packedFontSize = kPackedFont.size();
const GlyphEntry* const glyphTable = glyphEntries;

void ForgetTextCaches() {
  for (uint32_t& stamp : rotatedStamp) stamp = 0;
  rotatedGeneration = 0;
  allRotatedStamp = 0;
  unsettledGlyphs = 0;
  currentRun.points = currentRun.strokes = currentRun.glyphs = 0;
}

void BuildStrokeFont() {
  for (GlyphEntry& entry : glyphEntries) entry = {nullptr, 0};
  float* pool = glyphSegments;
  const uint8_t* p = packedFont;
  for (;;) {
    uint8_t code = *p++;
    glyphEntries[code].segments = pool;
    if (code == kFontEnd) break;
    while (*p != kGlyphEnd) {
      const auto x1 = int8_t(p[0]), y1 = int8_t(p[1]), x2 = int8_t(p[2]), y2 = int8_t(p[3]);
      p += 4;
      *pool++ = float(x1) * 0.01f;
      *pool++ = float(y1) * -0.01f;
      *pool++ = 0;
      *pool++ = float(x2) * 0.01f;
      *pool++ = float(y2) * -0.01f;
      *pool++ = 0;
      glyphEntries[code].floatCount += 6;
    }
    ++p;
  }
  BuildGlyphShapes();
}

void DrawGlyphLikeForTests(uint8_t code, uint8_t like) {
  glyphEntries[code] = glyphEntries[like];
  BuildGlyphShapes();
  ++renderer.paintEpoch;  // no glyph queued before is taken for one drawn from the new shapes
}

void DrawGlyph(int32_t code) {
  const GlyphEntry& entry = glyphTable[uint8_t(code)];
  const GlyphShape& shape = glyphShapes[uint8_t(code)];
  // The shortcut, for a glyph with a shape. An export writes every stroke, in the group
  // DrawSegments gives a glyph, of a glyph settled too.
  if (ShortcutsOn() && shape.shared) {
    const float *xs = shapeX + shape.firstPoint, *ys = shapeY + shape.firstPoint, *zs = shapeZ + shape.firstPoint;
    if (Exporting()) {
      PushTransform();
      if (GlyphWorthSettling() && GlyphSettledByItsBox(shape))
        ExportSharedPointSegments(xs, ys, zs, shape.pointCount, shapeEnds + shape.firstEnd, shape.segmentCount);
      else
        DrawSharedPointSegments(xs, ys, zs, shape.pointCount, shapeEnds + shape.firstEnd, shape.segmentCount);
      PopTransform();
      return;
    }
    if (GlyphWorthSettling() && GlyphSettledByItsBox(shape)) return;
    GlyphPlace* place = GlyphPlacesRest(renderer.paintEpoch) ? nullptr : GlyphPlaceNow(&shape);
    if (place && GlyphPlaceHolds(*place, &shape)) {
      renderer.surfaceVersion += place->drawn;
      return;
    }
    const uint64_t version = renderer.surfaceVersion;
    DrawSharedPointSegments(xs, ys, zs, shape.pointCount, shapeEnds + shape.firstEnd, shape.segmentCount);
    if (place) KeepGlyphPlace(*place, &shape, uint32_t(renderer.surfaceVersion - version));
    return;
  }
  DrawSegments(entry.segments, entry.floatCount);
}

void DrawString(const char* text) {
  if (ShortcutsOn() && !Exporting() && renderer.transformDepth <= kTransformStackSize - 2) {
    DrawStringTogether(text);
    return;
  }
  PushTransform();  // the caller's state
  PushTransform();  // the start of the current line
  for (size_t i = 0;; ++i) {
    if (text[i] == 13) {
      PopTransform();
      Translate(0, 1.5f, 0);
      PushTransform();
    } else {
      DrawGlyph(text[i]);  // the terminating zero too, as an empty glyph
      Translate(0.7f, 0, 0);
    }
    if (text[i] == 0) break;
  }
  PopTransform();
  PopTransform();
}

void DrawCurvedString(const char* text, float bendDegrees) {
  PushTransform();
  for (size_t i = 0;; ++i) {
    if (text[i] == 13) {
      PopTransform();
      Rotate(bendDegrees, 0, 0, 1);
      Translate(0, 1.5f, 0);
      PushTransform();
    } else {
      DrawGlyph(text[i]);
      Rotate(bendDegrees, 0, 0, 1);
      Translate(0.7f, 0, 0);
    }
    if (text[i] == 0) break;
  }
  PopTransform();
}
