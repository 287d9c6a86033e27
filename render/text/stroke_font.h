// The stroke font and text: every glyph is a short list of straight 3-D segments drawn by the
// line primitive in the current local frame, so text turns, scales and recedes like any drawing.
//
// The glyphs are kept readable in font_glyphs.inc, one a row; the build packs them into
// packedFont, the stored form, which BuildStrokeFont unpacks at start-up:
//   per glyph: its code byte, then four signed bytes per stroke (x1 y1 x2 y2 in hundredths of a
//   unit, y growing upward, baseline 0, left edge 0), then the byte 13; after the last glyph the
//   byte 15. A stroke's first byte is read before the rest, so no stroke starts at x = 13.
// Metrics at scale 1: glyphs span x 0 to 0.5, baseline y 0, capitals -0.70; the advance is 0.7
// and the line step 1.5 (y grows downward once unpacked).
#pragma once

#include <cstddef>
#include <cstdint>

struct GlyphEntry {
  const float* segments;  // the glyph's first float in glyphSegments
  int32_t floatCount;     // six per segment
};

extern const uint8_t* const packedFont;
extern const size_t packedFontSize;
// The glyph of each code (256 entries): read-only, built by BuildStrokeFont.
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
// A zero-terminated byte string on a straight baseline; a carriage return starts a new line 1.5
// below. The caller's transform state is unchanged afterwards.
void DrawString(const char* text);
// Like DrawString, but the frame turns by bendDegrees about z after every character.
void DrawCurvedString(const char* text, float bendDegrees);
