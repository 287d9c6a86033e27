// The stroke font built: font_glyphs.inc parsed and packed at compile time, the packed form
// unpacked into the glyph table at start-up (BuildStrokeFont), and each glyph's shape found.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "render/primitives.h"
#include "render/render_state.h"
#include "render/text/string_layer.h"
#include "render/text/stroke_font.h"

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
static_assert(SegmentFloats() == 6 * StrokeFont::kSegments, "font_glyphs.inc: StrokeFont::kSegments is its count of strokes");

StrokeFont font;

bool SameBits(const float* a, const float* b) { return std::memcmp(a, b, 3 * sizeof(float)) == 0; }

}  // namespace

// Fills the font: the only code that writes it.
struct StrokeFontBuilder {
  static void Unpack();
  static void BuildShapes();
  static void DrawLike(uint8_t code, uint8_t like) { font.entries_[code] = font.entries_[like]; }
  static constexpr const GlyphEntry* Table() { return font.entries_; }
};

void StrokeFontBuilder::Unpack() {
  for (GlyphEntry& entry : font.entries_) entry = {nullptr, 0};
  float* pool = font.segments_;
  const uint8_t* p = packedFont;
  for (;;) {
    uint8_t code = *p++;
    font.entries_[code].segments = pool;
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
      font.entries_[code].floatCount += 6;
    }
    ++p;
  }
}

// Each glyph's shape, from its entry; then what the text shortcuts kept of the old shapes is
// forgotten.
void StrokeFontBuilder::BuildShapes() {
  constexpr size_t kShapePoints = StrokeFont::kShapePoints, kShapeStrokes = StrokeFont::kSegments;
  float *shapeX = font.shapeX_, *shapeY = font.shapeY_, *shapeZ = font.shapeZ_;
  size_t points = 0, ends = 0;
  for (int code = 0; code < 256; ++code) {
    const GlyphEntry& entry = font.entries_[code];
    GlyphShape& shape = font.shapes_[code];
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
        font.shapeEnds_[ends + size_t(i)][end] = uint8_t(index);
        font.shapeEndPairs_[ends + size_t(i)][end] = uint16_t(index);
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
  font.shapePointTotal_ = points;
  ForgetTextCaches();
}

const uint8_t* const packedFont = kPackedFont.data();
const size_t packedFontSize = kPackedFont.size();
const StrokeFont& strokeFont = font;
const GlyphEntry* const glyphTable = StrokeFontBuilder::Table();

void BuildStrokeFont() {
  StrokeFontBuilder::Unpack();
  StrokeFontBuilder::BuildShapes();
}

void DrawGlyphLikeForTests(uint8_t code, uint8_t like) {
  SettleKeptStrings();  // drawn with the shapes they were kept with
  ForgetKeptStrings();
  StrokeFontBuilder::DrawLike(code, like);
  StrokeFontBuilder::BuildShapes();
  ++renderer.paintEpoch;  // no glyph queued before is taken for one drawn from the new shapes
}
