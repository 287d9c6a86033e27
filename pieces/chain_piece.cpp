#include "pieces/chain_piece.h"

#include <algorithm>

#include "pieces/clock.h"
#include "pieces/cursor.h"
#include "render/text/stroke_font.h"
#include "render/geometry/transform.h"

namespace {

// Says which rotations the links from text[last] down to text[last - count + 1] make, each from
// where the one before left the chain, in the order Draw makes them.
void PrepareLinkRotations(const char* text, int32_t last, int32_t count) {
  PlannedRotation rotations[kMaxPreparedAngles];
  size_t n = 0;
  for (int32_t i = last; i > last - count && n < kMaxPreparedAngles; --i)
    rotations[n++] = text[i] == KEY_ENTER ? PlannedRotation{180, 1, 0, 1}
                                          : PlannedRotation{float(int8_t(text[i])), 0.1f, 0, 0.1f};  // as Draw
  PrepareRotations(rotations, n, RotationsFrom::kTheOneBefore);
}

}  // namespace

void ChainPiece::Draw() {
  TransformScope chain;
  Rotate(float(ElapsedMs()) * 0.02f, 2.2f, 1.1f, 1.3f);  // the tumble
  Scale(0.04f, 0.04f, 0.04f);
  TransformScope links;
  DrawCursor(ElapsedMs(), 0, -1, 0, StrokeFont::kAdvance, 0, 0);
  // The most recent character first: every earlier one is turned by all the codes after it.
  constexpr int32_t kAhead = int32_t(kMaxPreparedAngles / 2);
  for (int32_t i = state.textLength - 1; i >= 0; --i) {
    if ((state.textLength - 1 - i) % kAhead == 0) PrepareLinkRotations(state.text, i, std::min(kAhead, i + 1));
    const char c = state.text[i];
    if (c == KEY_ENTER) {
      Rotate(180, 1, 0, 1);
      Translate(0, 0, 1);
    } else {
      Rotate(float(int8_t(c)), 0.1f, 0, 0.1f);  // codes above 127 turn the other way
    }
    Translate(-StrokeFont::kAdvance, 0, 0);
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
