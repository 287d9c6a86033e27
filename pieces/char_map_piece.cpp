#include "pieces/char_map_piece.h"

#include "pieces/clock.h"
#include "pieces/cursor.h"
#include "render/text/stroke_font.h"
#include "render/geometry/transform.h"

CharMapPiece::CharMapPiece() : Piece(kId) {
  for (int32_t c = 0; c < 256; ++c) state.letters[c].code = uint8_t(c);
}

void CharMapPiece::Draw() {
  // One cell is one unit here, 0.05 world units on the screen; a letter's baseline is its row.
  PushTransform();
  Scale(0.5f, 0.5f, 0.5f);
  PushTransform();
  Scale(0.1f, 0.1f, 1);
  DrawCursor(ElapsedMs(), state.drawnCursorX, state.drawnCursorY, 0, state.drawnCursorX + StrokeFont::kAdvance,
             state.drawnCursorY - 1, 0);
  for (CharMapLetter& letter : state.letters) {
    if (!letter.placed) continue;
    TransformScope place;
    letter.x += (letter.targetX - letter.x) * 0.33333334f;
    letter.y += (letter.targetY - letter.y) * 0.33333334f;
    letter.angle += (letter.targetAngle - letter.angle) * 0.33333334f;
    Translate(letter.x, letter.y, 0);
    Rotate(letter.angle, 0, 0, 1);
    DrawGlyph(letter.code);
  }
  PopTransform();
  PopTransform();
  // The drawn cursor follows much faster than the letters.
  state.drawnCursorX += (state.cursorX - state.drawnCursorX) * 0.7692308f;
  state.drawnCursorY += (state.cursorY - state.drawnCursorY) * 0.7692308f;
}

void CharMapPiece::TypeCharacter(uint8_t c) {
  CharMapLetter& letter = state.letters[c];
  letter.targetX = state.cursorX;
  letter.targetY = state.cursorY;
  if (!letter.placed) {
    // First typing: the letter stands at the cursor at once; later typing lets it glide there.
    letter.placed = 1;
    letter.x = state.cursorX;
    letter.y = state.cursorY;
  }
  letter.angle = 0;
  letter.targetAngle = 360;
  if (state.cursorX < kLastColumn) {
    state.cursorX += 1;
    return;
  }
  // The end of a row: the drawn cursor jumps back to the first column instead of gliding.
  state.cursorX = state.drawnCursorX = kFirstColumn;
  if (state.cursorY < kLastRow)
    state.cursorY += 1;
  else
    state.cursorY = state.drawnCursorY = kFirstRow;
}

void CharMapPiece::Key(int32_t code) {
  switch (code) {
    case KEY_BACKSPACE:
    case KEY_LEFT:
      if (state.cursorX > kFirstColumn) state.cursorX -= 1;
      return;
    case KEY_RIGHT:
      if (state.cursorX < kLastColumn) state.cursorX += 1;
      return;
    case KEY_UP:
      if (state.cursorY > kFirstRow) state.cursorY -= 1;
      return;
    case KEY_ENTER:
    case KEY_DOWN:
      if (state.cursorY < kLastRow) state.cursorY += 1;
      return;
    default:
      TypeCharacter(uint8_t(code));  // a pasted byte above 127 selects the record of its value
  }
}
