#include "pieces/chain_piece.h"

#include "pieces/clock.h"
#include "pieces/cursor.h"
#include "render/stroke_font.h"
#include "render/transform.h"

void ChainPiece::Draw() {
  TransformScope chain;
  Rotate(float(ElapsedMs()) * 0.02f, 2.2f, 1.1f, 1.3f);  // the tumble
  Scale(0.04f, 0.04f, 0.04f);
  TransformScope links;
  DrawCursor(ElapsedMs(), 0, -1, 0, 0.7f, 0, 0);
  // The most recent character first: every earlier one is turned by all the codes after it.
  for (int32_t i = state.textLength - 1; i >= 0; --i) {
    const char c = state.text[i];
    if (c == KEY_ENTER) {
      Rotate(180, 1, 0, 1);
      Translate(0, 0, 1);
    } else {
      Rotate(float(int8_t(c)), 0.1f, 0, 0.1f);  // codes above 127 turn the other way
    }
    Translate(-0.7f, 0, 0);
    DrawGlyph(c);
  }
}

void ChainPiece::Key(int32_t code) {
  if (code == KEY_BACKSPACE) {
    if (state.textLength > 0) state.text[--state.textLength] = 0;
    return;
  }
  if (code >= KEY_LEFT && code <= KEY_DOWN) return;
  if (state.textLength >= kTextCapacity - 1) return;  // full: the character is dropped
  state.text[state.textLength] = char(code);
  state.text[state.textLength + 1] = 0;
  ++state.textLength;
}
