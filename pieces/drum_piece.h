// The piece of key '6': characters on a turning drum. The drum is a cylinder of radius 9 font
// units about the x axis that turns one degree a frame; the cursor stays at the top, and a typed
// character is fixed to the drum where the cursor is and travels round with it. The left and
// right arrows move the cursor along the axis, Enter reverses the turning. Nothing is deleted;
// the drum holds 65535 characters and drops any further ones.
#pragma once

#include "pieces/piece.h"

struct DrumLetter {
  uint8_t used;  // 1 once the record holds a character; never cleared
  float column;  // position along the drum's axis
  float angle;   // the negated drum angle at the time of typing, degrees
  uint8_t character;
};

class DrumPiece : public Piece {
 public:
  static constexpr int8_t kId = 6;
  static constexpr int32_t kLetterCount = 65535;
  static constexpr float kLastColumn = 34;

  DrumPiece();
  void Draw() override;
  void Key(int32_t code) override;

 private:
  friend struct PieceProbe<DrumPiece>;

  struct State {
    uint8_t turningForward = 1;  // 1: the drum angle grows each frame; 0: it shrinks
    float cursorColumn = 0;      // a whole number, 0 to 34
    float drumAngle = 0;         // degrees, never wrapped
    DrumLetter letters[kLetterCount];
    // Records are taken lowest first and never freed, so the used ones are exactly those below
    // this index: the first free record without a search.
    int32_t usedCount = 0;
  };

  State state;
};
