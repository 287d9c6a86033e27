#include "pieces/launch_piece.h"

#include <cstring>

#include "pieces/clock.h"
#include "pieces/cursor.h"
#include "render/text/stroke_font.h"
#include "render/geometry/transform.h"

namespace {

bool IsSentenceEnd(int32_t code) { return code == '.' || code == '!' || code == '?'; }

}  // namespace

void LaunchPiece::Draw() {
  // The typed line: its z angle is 90 - 1.5 per character and its size 0.3 / length, so the
  // arc's advances always add up to 0.21 world units. An empty line draws nothing.
  if (state.typedLength > 0) {
    TransformScope line;
    Translate(-0.6f, 0.25f, 0);
    Rotate(90, 0, 0, 1);
    const float s = 0.3f / float(state.typedLength);
    Scale(s, s, s);
    Rotate(float(state.typedLength), 0, 0, -1.5f);
    DrawCurvedString(state.typedLine, 3);
  }

  for (Sentence& sentence : state.sentences) {
    if (!sentence.active) continue;
    {
      TransformScope place;
      Translate(sentence.x, sentence.y, 0);
      Rotate(sentence.angle, 0, 0, 1);
      Scale(sentence.scale, sentence.scale, sentence.scale);
      DrawCurvedString(sentence.text, sentence.bend);
    }

    // Rise, drift right, close the bend toward a full ring, grow, turn. An empty sentence's
    // drift and bend are infinite: it leaves through the right edge at once.
    sentence.y -= 0.004f;
    sentence.x += 0.2f / float(sentence.length);
    sentence.bend += (360.0f / float(sentence.length) - sentence.bend) * 0.2f;
    sentence.scale += 0.0001f;
    sentence.angle -= 3;
    if (sentence.y < -0.8f || sentence.x > 0.8f) sentence.active = false;
  }

  DrawCursor(ElapsedMs(), -0.6f, 0.47f, 0, -0.62f, 0.24f, 0);
}

void LaunchPiece::Append(char c) {
  if (state.typedLength >= kTextCapacity - 1) return;
  state.typedLine[state.typedLength] = c;
  state.typedLine[state.typedLength + 1] = 0;
  ++state.typedLength;
  if (!IsSentenceEnd(c)) ++state.otherCount;
}

void LaunchPiece::Key(int32_t code) {
  if (code == KEY_BACKSPACE) {
    if (state.typedLength > 0) {
      if (!IsSentenceEnd(state.typedLine[state.typedLength - 1])) --state.otherCount;
      state.typedLine[--state.typedLength] = 0;
    }
    return;
  }
  if (code >= KEY_LEFT && code <= KEY_DOWN) return;
  if (code == KEY_ENTER) {
    Launch();
    return;
  }
  // A character arriving on a full line is dropped; the launch test below still runs.
  Append(char(code));
  if (IsSentenceEnd(code)) {
    // A finished sentence launches once more than two characters are not punctuation.
    if (state.otherCount > 2) Launch();
  } else if (state.typedLength >= 45) {
    Launch();
  }
}

void LaunchPiece::Launch() {
  // A line of words gets a space behind it, so its ring closes with a gap. The space is left
  // out when the line is full.
  if (state.typedLength > 0 && std::memchr(state.typedLine, ' ', size_t(state.typedLength)) != nullptr &&
      state.typedLine[state.typedLength - 1] != ' ')
    Append(' ');

  Sentence* sentence = nullptr;
  for (Sentence& candidate : state.sentences) {
    if (!candidate.active) {
      sentence = &candidate;
      break;
    }
  }
  if (sentence == nullptr) return;  // all in flight: the line stays

  // Where the line was drawn, so its first frame shows it in the same place. An empty
  // sentence's scale is infinite; it draws nothing.
  std::memcpy(sentence->text, state.typedLine, size_t(state.typedLength) + 1);
  sentence->angle = 90.0f - float(state.typedLength) * 1.5f;
  sentence->bend = 3;
  sentence->x = -0.6f;
  sentence->y = 0.25f;
  sentence->scale = 0.3f / float(state.typedLength);
  sentence->length = state.typedLength;
  sentence->active = true;

  state.typedLine[0] = 0;
  state.typedLength = 0;
  state.otherCount = 0;
}
