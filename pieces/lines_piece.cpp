#include "pieces/lines_piece.h"

#include "pieces/clock.h"
#include "pieces/cursor.h"
#include "render/text/stroke_font.h"
#include "render/geometry/transform.h"

void LinesPiece::Draw() {
  // The lines stand as columns: line 0 begins 0.35 left of the centre and 0.05 above it, each
  // line runs upward and the next begins 0.06 further right.
  TransformScope columns;
  Rotate(-90, 0, 0, 1);
  Translate(0.05f, -0.35f, 0);
  Scale(0.04f, 0.04f, 0.04f);
  for (int32_t i = 0; i < kLineCount; ++i) {
    const bool even = i % 2 == 0;
    PushTransform();
    for (int32_t j = 0; j < kLineBytes; ++j) {
      // The cursor comes before the end of the text, so it shows behind the last character.
      if (j == state.cursorColumn && i == state.cursorLine) DrawCursor(ElapsedMs(), 0, 0.3f, 0, StrokeFont::kAdvance, -1, 0);
      const uint8_t c = state.lines[i][j];
      if (c == 0) break;
      DrawGlyph(c);
      if (even)
        Rotate(float(state.shownLength[i]) * 0.011111111f, 0, 0, -1);  // the float nearest 1/90
      else
        Rotate(float(state.shownLength[i]) * 0.1f, 0, 0, 1);
      Rotate(float(ElapsedMs()) * 0.001f, 1, 1, 0);  // the tumble grows with the clock
      Translate(StrokeFont::kAdvance, 0, 0);
      if (even)
        Scale(0.99f, 0.95f, 1);
      else
        Scale(1.1f, 1.15f, 1);
    }
    PopTransform();
    // Integer easing: the curl moves only while it is 10 or more off the length.
    state.shownLength[i] += (state.lineLength[i] - state.shownLength[i]) / 10;
    Translate(0, StrokeFont::kLineStep, 0);
  }
}

void LinesPiece::DeleteLastCharacter() {
  int32_t& length = state.lineLength[state.cursorLine];
  --length;
  state.lines[state.cursorLine][length] = 0;
  --state.cursorColumn;
}

void LinesPiece::Key(int32_t code) {
  switch (code) {
    case KEY_BACKSPACE:
      if (state.lineLength[state.cursorLine] > 0) {
        DeleteLastCharacter();
      } else if (state.cursorLine > 0) {
        // An empty line: move up and erase the last character there, if any.
        --state.cursorLine;
        state.cursorColumn = state.lineLength[state.cursorLine];
        if (state.lineLength[state.cursorLine] > 0) DeleteLastCharacter();
      }
      return;
    case KEY_ENTER:
      if (state.cursorLine < kLineCount - 1) {
        ++state.cursorLine;
        state.cursorColumn = state.lineLength[state.cursorLine];
      }
      return;
    case KEY_LEFT:
    case KEY_UP:
    case KEY_RIGHT:
    case KEY_DOWN:
      return;
    default:
      break;
  }
  const int32_t capacity = state.cursorLine % 2 == 0 ? kEvenLineCapacity : kOddLineCapacity;
  int32_t& length = state.lineLength[state.cursorLine];
  if (length < capacity) {
    state.lines[state.cursorLine][length] = uint8_t(code);
    state.lines[state.cursorLine][length + 1] = 0;
    ++length;
    ++state.cursorColumn;
  } else if (state.cursorLine < kLineCount - 1) {
    // A full line drops the character and moves the cursor on to the next line.
    ++state.cursorLine;
    state.cursorColumn = state.lineLength[state.cursorLine];
  }
}
