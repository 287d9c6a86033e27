// How the stroke font lays out a string, written once for every path that draws, culls or exports
// one: every character but a carriage return, the terminating zero included (as an empty glyph),
// is a glyph followed by one advance (StrokeFont::kAdvance along x); a carriage return goes back to
// the start of its line and one line step (StrokeFont::kLineStep) down y, without an advance.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/geometry/transform.h"
#include "render/text/stroke_font.h"

constexpr uint8_t kCarriageReturn = 13;

// Walks `text` through the layout with `pen`: glyph(code) with the pen at the glyph's place, then
// pen.Advance(), for every character but a carriage return; pen.NextLine() for a carriage
// return. When glyph returns false the walk ends there, and so does LayOutString with false.
template <typename Pen, typename Glyph>
bool LayOutString(const char* text, Pen& pen, Glyph&& glyph) {
  for (size_t i = 0;; ++i) {
    const auto code = uint8_t(text[i]);
    if (code == kCarriageReturn) {
      pen.NextLine();
      continue;
    }
    if (!glyph(code)) return false;
    pen.Advance();
    if (code == 0) return true;
  }
}

// A pen that moves a translation as Translate would move the transform state's: the advance and
// the line step come turned and scaled (RotatePoints of (kAdvance, 0, 0) and (0, kLineStep, 0)),
// and each move is one float addition per coordinate.
struct TranslationPen {
  float x, y, z;              // the glyph's place
  float lineX, lineY, lineZ;  // the start of its line
  const float *turnX, *turnY, *turnZ;  // [0] the turned advance, [1] the turned line step

  TranslationPen(float startX, float startY, float startZ, const float* advanceAndLineX,
                 const float* advanceAndLineY, const float* advanceAndLineZ)
      : x(startX), y(startY), z(startZ), lineX(startX), lineY(startY), lineZ(startZ),
        turnX(advanceAndLineX), turnY(advanceAndLineY), turnZ(advanceAndLineZ) {}
  void Advance() {
    x = x + turnX[0];
    y = y + turnY[0];
    z = z + turnZ[0];
  }
  void NextLine() {
    lineX = lineX + turnX[1];
    lineY = lineY + turnY[1];
    lineZ = lineZ + turnZ[1];
    x = lineX, y = lineY, z = lineZ;
  }
};

// The pens of the straightforward paths and the export, which move the transform state itself:
// the stack holds the start of the current line, which a carriage return goes back to.
struct StackPen {
  void Advance() { Translate(StrokeFont::kAdvance, 0, 0); }
  void NextLine() {
    PopTransform();
    Translate(0, StrokeFont::kLineStep, 0);
    PushTransform();
  }
};
// DrawCurvedString's: the frame turns by bendDegrees about z before every move.
struct BendingStackPen {
  float bendDegrees;
  void Advance() {
    Rotate(bendDegrees, 0, 0, 1);
    Translate(StrokeFont::kAdvance, 0, 0);
  }
  void NextLine() {
    PopTransform();
    Rotate(bendDegrees, 0, 0, 1);
    Translate(0, StrokeFont::kLineStep, 0);
    PushTransform();
  }
};
