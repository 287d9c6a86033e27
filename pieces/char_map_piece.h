// The piece of key '8': one letter per character code. Typing a character moves that
// character's single letter to the cursor's cell, where it glides in and spins one full turn;
// the cursor steps on like a typewriter over 26 columns (-13 to 12) by 18 rows (-8 to 9). A
// character typed for the first time appears in place at once.
#pragma once

#include "pieces/piece.h"

struct CharMapLetter {
  uint8_t code = 0;    // the character code that owns the record: its own index
  uint8_t placed = 0;  // 1 once the character has been typed; never cleared
  float x = 0, y = 0;  // drawn position in cells, eased toward the target
  float targetX = 0, targetY = 0;
  float angle = 0;        // degrees about z, eased toward targetAngle
  float targetAngle = 0;  // 360 once placed
};

class CharMapPiece : public Piece {
 public:
  static constexpr int8_t kId = 8;
  static constexpr float kFirstColumn = -13, kLastColumn = 12;
  static constexpr float kFirstRow = -8, kLastRow = 9;

  CharMapPiece();
  void Draw() override;
  void Key(int32_t code) override;

 private:
  friend struct PieceProbe<CharMapPiece>;

  struct State {
    CharMapLetter letters[256];
    float drawnCursorX = 0, drawnCursorY = 0;  // eased toward the cursor
    float cursorX = 0;                         // a whole number, -13 to 12
    float cursorY = 0;                         // a whole number, -8 to 9; larger is lower
  };

  void TypeCharacter(uint8_t c);

  State state;
};
