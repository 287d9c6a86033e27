// The stroke font and text: every glyph is a short list of straight 3-D segments drawn by the
// line primitive in the current local frame, so text turns, scales and recedes like any drawing.
//
// The glyphs are kept readable in font_glyphs.inc, one a row; the build packs them into
// packedFont, the stored form, which BuildStrokeFont unpacks at start-up (font_build.cpp):
//   per glyph: its code byte, then four signed bytes per stroke (x1 y1 x2 y2 in hundredths of a
//   unit, y growing upward, baseline 0, left edge 0), then the byte 13; after the last glyph the
//   byte 15. A stroke's first byte is read before the rest, so no stroke starts at x = 13.
// Metrics at scale 1: glyphs span x 0 to 0.5, baseline y 0, capitals -0.70; the advance and the
// line step are StrokeFont's (y grows downward once unpacked). How a string is laid out is
// text_layout.h; the drawing calls below are stroke_font.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

struct GlyphEntry {
  const float* segments;  // the glyph's first float in the font's pool
  int32_t floatCount;     // six per segment
};

// A glyph as its distinct stroke ends and the strokes between them, for the shortcuts: strokes
// share their ends, and a shared end is transformed once. Ends are the same when their three
// floats have the same bits. Sixteen bytes on a boundary of sixteen: read on every glyph, a shape
// never straddles two cache lines.
struct alignas(16) GlyphShape {
  bool shared;                      // drawn from its shared points; false: from its entry
  uint16_t firstPoint, pointCount;  // in the shape points; each glyph's start at a multiple of 4
  uint16_t firstEnd, segmentCount;  // in the shape ends
  float reach;                      // at least the distance of every point from the glyph's origin
};

// The stroke font: each code's glyph as its strokes (its entry) and as its shape, read-only once
// built, and the metrics every layout of text follows.
class StrokeFont {
 public:
  static constexpr float kAdvance = 0.7f;   // from one character's origin to the next's, along x
  static constexpr float kLineStep = 1.5f;  // from a line's start to the next line's, down y
  static constexpr size_t kSegments = 621;  // the strokes of font_glyphs.inc (checked as it is packed)
  static constexpr size_t kShapePoints = 2 * kSegments + 4 * 256;  // every end, and padding
  // A glyph's strokes are copied sixteen at a time from its first 16-bit end pair.
  static constexpr size_t kCopiedStrokes = 16;

  const GlyphEntry& Glyph(uint8_t code) const { return entries_[code]; }
  const GlyphShape& Shape(uint8_t code) const { return shapes_[code]; }
  // Every shape's points, each shape's padded with zeros to a multiple of four.
  const float* ShapeX() const { return shapeX_; }
  const float* ShapeY() const { return shapeY_; }
  const float* ShapeZ() const { return shapeZ_; }
  size_t ShapePointTotal() const { return shapePointTotal_; }
  // Each stroke's ends as indices into its shape's points: as bytes, and as 16-bit pairs, which
  // are readable kCopiedStrokes on from any shape's first.
  const uint8_t (*ShapeEnds() const)[2] { return shapeEnds_; }
  const uint16_t (*ShapeEndPairs() const)[2] { return shapeEndPairs_; }

 private:
  friend struct StrokeFontBuilder;
  GlyphShape shapes_[256];
  GlyphEntry entries_[256];
  float segments_[6 * kSegments];
  alignas(16) float shapeX_[kShapePoints];
  alignas(16) float shapeY_[kShapePoints];
  alignas(16) float shapeZ_[kShapePoints];
  size_t shapePointTotal_;
  uint8_t shapeEnds_[kSegments][2];
  alignas(16) uint16_t shapeEndPairs_[kSegments + kCopiedStrokes][2];
};

// The font, built by BuildStrokeFont.
extern const StrokeFont& strokeFont;

extern const uint8_t* const packedFont;
extern const size_t packedFontSize;
// The glyph of each code (256 entries): the font's, read-only.
extern const GlyphEntry* const glyphTable;

void BuildStrokeFont();
// For tests: `code` draws with the strokes of `like` until the font is built again, every shortcut
// following (a test checks that they draw what the table says).
void DrawGlyphLikeForTests(uint8_t code, uint8_t like);
// Forgets what the text shortcuts keep between strings (turned points, the glyphs left unsettled):
// only speed depends on it. The renderer's shutdown calls it.
void ForgetTextCaches();
// Draws one character (only its low byte counts) with its origin at the local origin.
void DrawGlyph(int32_t code);
// A zero-terminated byte string on a straight baseline; a carriage return starts a new line one
// line step below. The caller's transform state is unchanged afterwards.
void DrawString(const char* text);
// Like DrawString, but the frame turns by bendDegrees about z after every character.
void DrawCurvedString(const char* text, float bendDegrees);
