#include "render/stroke_font.h"

#include <array>
#include <cstring>

#include "render/export_sink.h"
#include "render/primitives.h"
#include "render/shortcuts.h"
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
