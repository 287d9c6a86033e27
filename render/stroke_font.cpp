#include "render/stroke_font.h"

#include <array>
#include <cstring>

#include "render/export_sink.h"
#include "render/glyph_run.h"
#include "render/primitives.h"
#include "render/render_state.h"
#include "render/shortcuts.h"
#include "render/simd.h"
#include "render/transform.h"

namespace {

struct GlyphSource {
  char code;
  const char* strokes;  // "x1 y1 x2 y2; ..." in hundredths, y upward
};

#define GLYPH(code, strokes) GlyphSource{code, strokes},
constexpr GlyphSource kGlyphSources[] = {
#include "render/font_glyphs.inc"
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

// Each glyph as its distinct stroke ends and the strokes between them, for the shortcut of
// DrawGlyph: strokes share their ends, and a shared end is transformed once. Ends are the same
// when their three floats have the same bits. Built with the glyph table, from the pool.
struct GlyphShape {
  const float* segments;  // the glyph entry this shape was built from
  int32_t floatCount;
  uint16_t firstPoint, pointCount;  // in shapeX/Y/Z; each glyph's points start at a multiple of 4
  uint16_t firstEnd, segmentCount;  // in shapeEnds
};

constexpr size_t kShapePoints = SegmentFloats() / 3 + 4 * 256;  // every end, and padding
GlyphShape glyphShapes[256];
alignas(16) float shapeX[kShapePoints], shapeY[kShapePoints], shapeZ[kShapePoints];
uint8_t shapeEnds[SegmentFloats() / 6][2];
// The same as 16-bit pairs for DrawString's shortcut, which copies a glyph's strokes sixteen at a
// time: sixteen are readable from any glyph's first.
constexpr size_t kCopiedStrokes = 16;
alignas(16) uint16_t shapeEndPairs[SegmentFloats() / 6 + kCopiedStrokes][2];

void ForgetTurnedShapes();

bool SameBits(const float* a, const float* b) { return std::memcmp(a, b, 3 * sizeof(float)) == 0; }

void BuildGlyphShapes() {
  size_t points = 0, ends = 0;
  for (int code = 0; code < 256; ++code) {
    const GlyphEntry& entry = glyphTable[code];
    GlyphShape& shape = glyphShapes[code];
    shape = {entry.segments, entry.floatCount, uint16_t(points), 0, uint16_t(ends), 0};
    const int32_t segmentCount = entry.floatCount > 0 ? entry.floatCount / 6 : 0;
    if (segmentCount * 6 != (entry.floatCount > 0 ? entry.floatCount : 0) ||
        2 * size_t(segmentCount) > kMaxSharedPoints) {
      shape.segments = nullptr;  // not whole strokes, or too many: drawn the straightforward way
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
    // Zeros up to a multiple of four: transformed with the rest, never drawn.
    const size_t padded = (size_t(shape.pointCount) + 3) & ~size_t(3);
    for (size_t i = shape.pointCount; i < padded; ++i)
      shapeX[points + i] = shapeY[points + i] = shapeZ[points + i] = 0;
    points += padded;
  }
  ForgetTurnedShapes();
}

// ---- DrawString's shortcut: the glyphs of a string drawn together.
//
// Within a string only the translation changes from glyph to glyph, each glyph's the last one's
// plus the turned advance (Translate's arithmetic), so a glyph's point is its turned shape point
// (TurnPoints, the same for every glyph of that code while the turn and scale stay) plus the
// glyph's translation: exactly TransformPoint's value. The glyphs of a run are laid out first
// (their translations and strokes), then all their points projected and truncated at once
// (ProjectGlyphs), then their strokes written into the surface's queue in order.

// Turned shape points, for the turn and scale they were turned by (turnedKey): a code's points
// are current when its stamp is turnedGeneration.
alignas(32) float turnedX[kShapePoints + kRunSlack], turnedY[kShapePoints + kRunSlack],
    turnedZ[kShapePoints + kRunSlack];
float turnedKey[9];
uint32_t turnedStamp[256];
uint32_t turnedGeneration = 0;  // never a current stamp until the first string

void ForgetTurnedShapes() {
  if (++turnedGeneration == 0) {  // after 2^32 turns and scales: every stamp made old again
    for (uint32_t& stamp : turnedStamp) stamp = 0;
    turnedGeneration = 1;
  }
}

// Makes the turned points follow the current turn and scale.
void FollowTurnAndScale() {
  const TransformState& s = renderer.transformState;
  const RotationCache& c = renderer.rotationCache;
  const float key[9] = {s.scaleX, s.scaleY, s.scaleZ, c.cosX, c.sinX, c.cosY, c.sinY, c.cosZ, c.sinZ};
  if (turnedGeneration == 0 || std::memcmp(key, turnedKey, sizeof key) != 0) {
    std::memcpy(turnedKey, key, sizeof key);
    ForgetTurnedShapes();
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
Run run;

// Adds a glyph (with strokes, its shape current) at translation (x, y, z) to the run.
void AddToRun(uint8_t code, float x, float y, float z) {
  const GlyphShape& shape = glyphShapes[code];
  const auto count = uint16_t((shape.pointCount + 3) & ~3);
  if (turnedStamp[code] != turnedGeneration) {
    const size_t first = shape.firstPoint;
    TurnPoints(shapeX + first, shapeY + first, shapeZ + first, count, turnedX + first, turnedY + first,
               turnedZ + first);
    turnedStamp[code] = turnedGeneration;
  }
  run.glyph[run.glyphs++] = {x, y, z, shape.firstPoint, count};
  // The strokes' ends, moved to the glyph's place in the run.
  const auto base = uint16_t(run.points);
  const uint16_t(*from)[2] = shapeEndPairs + shape.firstEnd;
  uint16_t(*to)[2] = run.ends + run.strokes;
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
  run.points += count;
  run.strokes += shape.segmentCount;
}

// Projects the run's points and writes its strokes with both ends on pixels into the surface's
// queue, in order; strokes whose ends lie beyond one edge are left out, as they set no pixel.
// The surface's version steps once for each stroke with both ends on pixels, as DrawLine's does.
void DrawRun() {
  if (run.glyphs == 0) return;
  RenderState& r = renderer;
  ProjectGlyphs(run.glyph, run.glyphs, turnedX, turnedY, turnedZ, r.surfaceBitmap.width, r.surfaceBitmap.height,
                run.pixels, run.flags);
  const LineQueue::Room room = r.surfaceLines.Reserve(r.surfaceBitmap, r.lineWhite, run.strokes);
  size_t queued = 0;
  uint64_t drawn = 0;
  for (size_t i = 0; i < run.strokes; ++i) {
    const uint16_t a = run.ends[i][0], b = run.ends[i][1];
    const int32_t both = run.flags[a] & run.flags[b];
    room.from[queued] = run.pixels[a];
    room.to[queued] = run.pixels[b];
    queued += size_t(both == kOnPixel);
    drawn += uint32_t(both) >> 4;
  }
  r.surfaceLines.Commit(queued);
  r.surfaceVersion += drawn;
  run.points = run.strokes = run.glyphs = 0;
}

// DrawString when not exporting and with room on the stack for its two pushes (whose pops then
// give back the caller's state and turns, so the state is never changed).
void DrawStringTogether(const char* text) {
  RenderState& r = renderer;
  FollowTurnAndScale();
  // Translate(0.7, 0, 0) and Translate(0, 1.5, 0) move the translation by these.
  alignas(16) const float localX[4] = {0.7f, 0, 0, 0}, localY[4] = {0, 1.5f, 0, 0}, localZ[4] = {};
  alignas(16) float turnX[4], turnY[4], turnZ[4];
  TurnPoints(localX, localY, localZ, 4, turnX, turnY, turnZ);
  const TransformState start = r.transformState;
  float lineX = start.translateX, lineY = start.translateY, lineZ = start.translateZ;
  float x = lineX, y = lineY, z = lineZ;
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
    if (shape.segments == entry.segments && shape.floatCount == entry.floatCount && shape.segments != nullptr) {
      if (shape.segmentCount > 0) {
        if (run.points + shape.pointCount + 3 > kRunPoints || run.strokes + shape.segmentCount > kRunStrokes)
          DrawRun();
        AddToRun(code, x, y, z);
      }
    } else {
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
GlyphEntry glyphTable[256];

void BuildStrokeFont() {
  for (GlyphEntry& entry : glyphTable) entry = {nullptr, 0};
  float* pool = glyphSegments;
  const uint8_t* p = packedFont;
  for (;;) {
    uint8_t code = *p++;
    glyphTable[code].segments = pool;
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
      glyphTable[code].floatCount += 6;
    }
    ++p;
  }
  BuildGlyphShapes();
}

void DrawGlyph(int32_t code) {
  const GlyphEntry& entry = glyphTable[uint8_t(code)];
  const GlyphShape& shape = glyphShapes[uint8_t(code)];
  // The shortcut when not exporting (an export writes every stroke in its own words), for a
  // glyph whose entry is still the one its shape was built from.
  if (renderShortcuts && !Exporting() && shape.segments == entry.segments && shape.floatCount == entry.floatCount &&
      shape.segments != nullptr) {
    DrawSharedPointSegments(shapeX + shape.firstPoint, shapeY + shape.firstPoint, shapeZ + shape.firstPoint,
                            shape.pointCount, shapeEnds + shape.firstEnd, shape.segmentCount);
    return;
  }
  DrawSegments(entry.segments, entry.floatCount);
}

void DrawString(const char* text) {
  if (renderShortcuts && !Exporting() && renderer.transformDepth <= kTransformStackSize - 2) {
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
