#include "pieces/drum_piece.h"

#include "pieces/clock.h"
#include "pieces/cursor.h"
#include "render/text/stroke_font.h"
#include "render/geometry/transform.h"

DrumPiece::DrumPiece() : Piece(kId) {
  for (DrumLetter& letter : state.letters) letter.used = 0;
}

namespace {

// Says which rotations the used letters from letters[first] on make (each from the drum's
// turn), in the order Draw makes them; returns how many used letters they cover.
int32_t PrepareLetterRotations(const DrumLetter* letters, int32_t first, int32_t count) {
  PlannedRotation rotations[kMaxPreparedAngles];
  size_t n = 0;
  for (int32_t i = first; i < count && n < kMaxPreparedAngles; ++i)
    if (letters[i].used) rotations[n++] = {letters[i].angle, 1, 0, 0};
  return int32_t(PrepareRotations(rotations, n, RotationsFrom::kHere));
}

}  // namespace

void DrumPiece::Draw() {
  PushTransform();
  Translate(-0.3f, 0, 0);
  Scale(0.02f, 0.02f, 0.02f);
  Rotate(state.drumAngle, 1, 0, 0);
  // Every record is tested, in index order; a used one stands at a net turn of the drum angle
  // minus the drum angle at its typing.
  int32_t prepared = 0;  // used letters ahead whose turns are prepared
  for (int32_t i = 0; i < kLetterCount; ++i) {
    const DrumLetter& letter = state.letters[i];
    if (!letter.used) continue;
    if (prepared == 0) prepared = PrepareLetterRotations(state.letters, i, kLetterCount);
    --prepared;
    TransformScope place;
    Rotate(letter.angle, 1, 0, 0);
    Translate(letter.column, -9, 0);
    DrawGlyph(letter.character);
  }
  // The cursor cancels the drum's turn, so it stays at the top; its box reaches left of the column.
  {
    TransformScope cursor;
    Rotate(-state.drumAngle, 1, 0, 0);
    Translate(state.cursorColumn, -9, 0);
    DrawCursor(ElapsedMs(), 0, 0.3f, 0, -StrokeFont::kAdvance, -1, 0);
  }
  PopTransform();
  state.drumAngle += state.turningForward ? 1.0f : -1.0f;
}

void DrumPiece::Key(int32_t code) {
  switch (code) {
    case KEY_ENTER:
      state.turningForward = !state.turningForward;
      return;
    case KEY_LEFT:
      state.cursorColumn = state.cursorColumn > 0 ? state.cursorColumn - 1 : 33;  // wraps to 33, not 34
      return;
    case KEY_RIGHT:
      state.cursorColumn = state.cursorColumn < kLastColumn ? state.cursorColumn + 1 : 0;
      return;
    case KEY_UP:
    case KEY_DOWN:
      return;
    default:
      break;
  }
  if (state.usedCount == kLetterCount) return;  // a full drum drops the character; the cursor stays
  DrumLetter& letter = state.letters[state.usedCount++];
  letter.used = 1;
  letter.angle = -state.drumAngle;
  letter.column = state.cursorColumn;
  letter.character = uint8_t(code);
  state.cursorColumn = state.cursorColumn < kLastColumn ? state.cursorColumn + 1 : 0;
}
