#include "pieces/grid_recorder_piece.h"

#include "pieces/clock.h"
#include "pieces/cursor.h"
#include "render/text/stroke_font.h"
#include "render/geometry/transform.h"

namespace {

// Differences of clock readings in 32-bit wrap-around arithmetic, as the clock itself wraps.
int32_t Since(int32_t later, int32_t earlier) { return int32_t(uint32_t(later) - uint32_t(earlier)); }

bool IsSeparator(int32_t code) {
  return code == KEY_ENTER || code == KEY_SPACE || (code >= KEY_LEFT && code <= KEY_DOWN);
}

}  // namespace

void GridRecorderPiece::Draw() {
  // One cell is 0.025 in this frame: 0.03 by 0.0225 world units, the grid centred on the screen.
  TransformScope grid;
  Translate(-0.6f, -0.45f, 0);
  Scale(1.2f, 0.9f, 0);
  for (GridLetter& letter : state.letters) {
    if (!letter.used) continue;
    {
      TransformScope cell;
      Translate(letter.x * 0.025f, (letter.y + 1) * 0.025f, 0);  // the baseline on the cell's lower edge
      Scale(0.025f, 0.025f, 0);
      DrawGlyph(letter.character);
    }
    letter.x += (float(letter.targetX) - letter.x) * 0.2f;
    letter.y += (float(letter.targetY) - letter.y) * 0.2f;
  }
  // Replay: at most one letter of each word moves per frame, once the pause it recorded is over.
  for (GridWord& word : state.words) {
    if (!word.active) continue;
    GridLetter& letter = *word.wordLetters[word.replayIndex];
    if (Since(ElapsedMs(), word.lastStepTime) > letter.time) {
      letter.targetX = word.replayX;
      letter.targetY = word.replayY;
      if (++word.replayX > kCells) word.replayX = 0;  // replay columns run 0 to 40
      word.lastStepTime = ElapsedMs();
      if (++word.replayIndex == word.count) word.replayIndex = 0;
    }
  }
  DrawCursor(ElapsedMs(), float(state.cursorX) * 0.025f, float(state.cursorY) * 0.025f, 0,
             float(state.cursorX + 1) * 0.025f, float(state.cursorY + 1) * 0.025f, 0);
}

void GridRecorderPiece::PlaceLetter(int32_t code) {
  int32_t n = 0;
  while (n < kLetterCount && state.letters[n].used) ++n;
  if (n == kLetterCount) return;  // all letters used: nothing is placed
  if (state.lastLetter != -1) {
    // The previous letter's stamp becomes the pause between the two keystrokes.
    GridLetter& previous = state.letters[state.lastLetter];
    previous.time = Since(ElapsedMs(), previous.time);
  }
  GridLetter& letter = state.letters[n];
  letter.x = float(state.cursorX);
  letter.targetX = state.cursorX;
  letter.y = float(state.cursorY);
  letter.targetY = state.cursorY;
  letter.inWord = 0;
  letter.used = 1;
  letter.character = uint8_t(code);
  letter.time = ElapsedMs();
  letter.prev = state.lastLetter;
  state.lastLetter = n;
}

void GridRecorderPiece::FormWord() {
  int32_t w = kWordCount - 1;
  while (w >= 0 && state.words[w].active) --w;
  if (w < 0) return;  // all words live: the word being typed goes on
  GridWord& word = state.words[w];
  word.lastStepTime = 0;
  word.active = 1;
  word.replayIndex = 0;
  word.count = 0;
  // The waiting letters in index order, ten at most; the rest wait for the next word.
  for (GridLetter& letter : state.letters) {
    if (letter.inWord != 0 || word.count >= GridWord::kCapacity) continue;
    word.wordLetters[word.count++] = &letter;
    word.replayX = letter.targetX;
    word.replayY = letter.targetY;
    letter.inWord = 1;
  }
  state.lastLetter = -1;
}

void GridRecorderPiece::Key(int32_t code) {
  if (code == KEY_BACKSPACE) {
    if (state.lastLetter == -1) return;
    GridLetter& removed = state.letters[state.lastLetter];
    state.cursorX = removed.targetX;
    state.cursorY = removed.targetY;
    removed.inWord = 1;
    removed.used = 0;
    state.lastLetter = removed.prev;
    if (state.lastLetter != -1) {
      // The earlier letter gets its time stamp back, so the next letter's pause is measured
      // from the earlier keystroke.
      GridLetter& previous = state.letters[state.lastLetter];
      previous.time = Since(removed.time, previous.time);
    }
    return;
  }

  if (!(state.lastLetter == -1 && IsSeparator(code))) PlaceLetter(code);

  switch (code) {
    case KEY_LEFT:
      state.cursorX = state.cursorX == 0 ? kCells - 1 : state.cursorX - 1;
      break;
    case KEY_UP:
      state.cursorY = state.cursorY == 0 ? kCells - 1 : state.cursorY - 1;
      break;
    case KEY_ENTER:
    case KEY_DOWN:
      state.cursorY = state.cursorY == kCells - 1 ? 0 : state.cursorY + 1;
      break;
    default:
      state.cursorX = state.cursorX == kCells - 1 ? 0 : state.cursorX + 1;
      break;
  }

  if ((code == KEY_LINE_FEED || IsSeparator(code)) && state.lastLetter != -1) FormWord();
}
