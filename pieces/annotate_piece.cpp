#include "pieces/annotate_piece.h"

#include <cstddef>
#include <cstdint>

#include "pieces/clock.h"
#include "pieces/cursor.h"
#include "render/primitives.h"
#include "render/text/stroke_font.h"
#include "render/geometry/transform.h"

namespace {

constexpr int kLabelSize = 256;

// A label formatted as snprintf into kLabelSize bytes would do it, without its parsing of the
// format: text past kLabelSize - 1 bytes is cut off, and the label is zero-terminated.
class Label {
 public:
  const char* Text() {
    text_[size_] = 0;
    return text_;
  }
  Label& Clear() {
    size_ = 0;
    return *this;
  }
  // The first n bytes of s, stopping at a zero byte as "%.*s" does.
  Label& Append(const char* s, size_t n) {
    for (size_t i = 0; i < n && s[i] != 0 && size_ < kLabelSize - 1; ++i) text_[size_++] = s[i];
    return *this;
  }
  Label& Append(const char* s) { return Append(s, SIZE_MAX); }
  // n as "%02i": at least two digits, zeros before; a minus sign before a negative number.
  Label& AppendNumber(int32_t n) {
    char digits[12];
    size_t count = 0;
    uint32_t magnitude = n < 0 ? 0u - uint32_t(n) : uint32_t(n);
    do {
      digits[sizeof digits - 1 - count++] = char('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (n < 0)
      digits[sizeof digits - 1 - count++] = '-';
    else if (count < 2)
      digits[sizeof digits - 1 - count++] = '0';
    return Append(digits + sizeof digits - count, count);
  }

 private:
  char text_[kLabelSize];
  size_t size_ = 0;
};

}  // namespace

void AnnotatePiece::Draw() {
  PushTransform();
  Rotate(90, 0, 0, 1);  // the column runs down the screen
  Scale(0.8f, 0.8f, 1);
  Rotate(float(ElapsedMs()) * 0.1f, 1, 0, 0);  // the spin about the column's axis

  // Each value closes a quarter of the way toward the layout that fits the text.
  const float n = float(state.textLength + 1);
  state.zoom += (1.5f / n - state.zoom) * 0.25f;
  state.panX += (-0.33333334f * n - state.panX) * 0.25f;
  state.panY += (0.5f / n - state.panY) * 0.25f;
  Scale(state.zoom, state.zoom, state.zoom);
  Translate(state.panX, state.panY, 0);

  // The labels: the turns undo the column's, so they stand upright and do not spin, and g keeps
  // them one size on the screen whatever the zoom.
  PushTransform();
  Rotate(float(ElapsedMs()) * -0.1f, 1, 0, 0);
  const float g = 0.02f / state.zoom;
  Scale(g, g, g);
  Rotate(-90, 0, 0, 1);
  Translate(5, 0, 0);
  int32_t wordNumber = 0;
  int32_t characterNumber = 1;
  bool afterSpace = false;
  bool exclamationShown = false, periodShown = false, questionShown = false;
  Label label;
  for (int32_t i = 0; i < state.textLength; ++i) {
    const char c = state.text[i];
    // Only the first of each mark in the text is named.
    bool marked = false;
    if (c == '!' && !exclamationShown) {
      DrawString("\"exclamation mark\"");
      exclamationShown = marked = true;
    } else if (c == '.' && !periodShown) {
      DrawString("\"period\"");
      periodShown = marked = true;
    } else if (c == '?' && !questionShown) {
      DrawString("\"question  mark\"");
      questionShown = marked = true;
    }

    const bool wordStarts = c != ' ' && (i == 0 || (afterSpace && !marked));
    if (wordStarts) {
      ++wordNumber;
      int32_t end = i;
      while (end < state.textLength && state.text[end] != ' ') ++end;
      // A label longer than the buffer is cut to its first 255 characters.
      label.Clear().Append("word ").AppendNumber(wordNumber).Append(" \"");
      DrawString(label.Append(state.text + i, size_t(end - i)).Append("\"").Text());
      afterSpace = false;
    }

    if (wordStarts || marked) {
      PushTransform();
      DrawLine(-1, 0, 0, -10, 0, 0);  // the leader
      Translate(-19, 0, 0);
      DrawString(label.Clear().Append("character ").AppendNumber(characterNumber).Text());
      PopTransform();
    }

    // Spaces are not numbered.
    if (c == ' ')
      afterSpace = true;
    else
      ++characterNumber;
    Translate(0, state.zoom * 35, 0);  // the next row, beside the next character of the column
  }
  PopTransform();

  for (int32_t i = 0; i < state.textLength; ++i) {
    if (i % int32_t(kMaxPreparedAngles) == 0) {  // the turns of the characters ahead, together
      PlannedRotation rotations[kMaxPreparedAngles];
      size_t count = 0;
      for (int32_t j = i; j < state.textLength && j < i + int32_t(kMaxPreparedAngles); ++j)
        rotations[count++] = {float(20 * j), 1, 0, 0};
      PrepareRotations(rotations, count, RotationsFrom::kHere);
    }
    PushTransform();
    Rotate(float(20 * i), 1, 0, 0);
    DrawGlyph(state.text[i]);
    Rotate(-180, 0, 0, 1);
    DrawGlyph(state.text[i]);
    PopTransform();
    Translate(StrokeFont::kAdvance, 0, 0);
  }

  Rotate(float(20 * state.textLength), 1, 0, 0);
  DrawCursor(ElapsedMs(), 0, 0, 0, StrokeFont::kAdvance, -1, 0);
  PopTransform();
}

void AnnotatePiece::Key(int32_t code) {
  if (code == KEY_BACKSPACE) {
    if (state.textLength > 0) --state.textLength;
    return;
  }
  if (state.textLength >= kTextCapacity) return;  // full: the character is dropped
  state.text[state.textLength++] = code == KEY_ENTER || code == KEY_LINE_FEED ? ' ' : char(code);
}
