#include "pieces/ring_piece.h"

#include "pieces/clock.h"
#include "pieces/cursor.h"
#include "render/primitives.h"
#include "render/text/stroke_font.h"
#include "render/geometry/transform.h"

void RingPiece::Draw() {
  PushTransform();
  Translate(-0.2f, 0.05f, 0);
  Scale(0.04f, 0.04f, 0.04f);
  Rotate(float(ElapsedMs()) * 0.011111111f, 0, 0, 1);  // 1/90 degree per millisecond
  Translate(0, 10, 0);  // position 0 stands 10 units below the centre of the turn
  for (int32_t i = 0; i < kRingSize; ++i) {
    // The place passing the ring's right-hand side: one place further every 360 ms.
    const int32_t p = int32_t(float(ElapsedMs()) * 0.0027777778f) % kRingSize;
    const int32_t s = p <= 66 ? p + 23 : p - 67;
    if (i == s && state.lastReleasePosition != s) {
      ReleaseLetter(state.ring[i]);
      state.lastReleasePosition = s;  // once per passing, also when nothing was released
    }
    DrawGlyph(state.ring[i]);
    if (i == state.cursorPosition) DrawCursor(ElapsedMs(), 0, 0.3f, 0, StrokeFont::kAdvance, -1, 0);
    // Ninety turns of -4 degrees close the ring: a 90-sided figure of side 0.7.
    Rotate(-4, 0, 0, 1);
    Translate(StrokeFont::kAdvance, 0, 0);
  }
  PopTransform();

  DrawQuadFilled(0.15f, 0, 0, 0.25f, 0.025f, 0);  // the ledge

  for (FloatingLetter& letter : state.floatingLetters) {
    if (!letter.active) continue;
    {
      TransformScope place;
      Translate(letter.x, letter.y, 0);
      Scale(letter.scale, letter.scale, letter.scale);
      Rotate(letter.angle, 0, 0, 1);
      DrawGlyph(letter.character);
    }
    letter.angle -= 3;
    letter.scale -= 0.01f;
    letter.x += 0.001f;
    letter.y -= 0.01f;
    if (letter.y < -1) letter.active = false;  // risen out of view
  }
}

void RingPiece::ReleaseLetter(char character) {
  if (character == KEY_SPACE || character == 0 || character == KEY_TAB) return;
  for (FloatingLetter& letter : state.floatingLetters) {
    if (letter.active) continue;
    letter.character = character;
    letter.angle = 0;
    letter.scale = -0.035f;
    letter.x = 0.25f;
    letter.y = 0;
    letter.active = true;
    return;
  }
}

void RingPiece::Key(int32_t code) {
  switch (code) {
    case KEY_BACKSPACE:
      state.cursorPosition = state.cursorPosition == 0 ? kRingSize - 1 : state.cursorPosition - 1;
      state.ring[state.cursorPosition] = ' ';
      return;
    case KEY_LEFT:
      state.cursorPosition = state.cursorPosition == 0 ? kRingSize - 1 : state.cursorPosition - 1;
      return;
    case KEY_RIGHT:
      state.cursorPosition = state.cursorPosition == kRingSize - 1 ? 0 : state.cursorPosition + 1;
      return;
    default:
      // Enter and line feed write a space; every other code its low byte.
      state.ring[state.cursorPosition] = code == KEY_ENTER || code == KEY_LINE_FEED ? ' ' : char(code);
      state.cursorPosition = state.cursorPosition == kRingSize - 1 ? 0 : state.cursorPosition + 1;
      return;
  }
}
