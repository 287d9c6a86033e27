// The piece of key '5': thirteen lines of text that curl into spirals. Every character drawn
// turns, moves and scales the frame of the next one: even lines curl gently one way and shrink,
// odd lines curl more strongly the other way and grow, and all of them tumble more and more as
// the piece's clock runs. Enter goes to the next line; backspace deletes, also across lines.
#pragma once

#include "pieces/piece.h"

class LinesPiece : public Piece {
 public:
  static constexpr int8_t kId = 5;
  static constexpr int32_t kLineCount = 13;
  static constexpr int32_t kLineBytes = 256;
  static constexpr int32_t kEvenLineCapacity = 50;  // lines 0, 2, ..., 12
  static constexpr int32_t kOddLineCapacity = 20;   // lines 1, 3, ..., 11

  LinesPiece() : Piece(kId) {}
  void Draw() override;
  void Key(int32_t code) override;

 private:
  friend struct PieceProbe<LinesPiece>;

  struct State {
    uint8_t lines[kLineCount][kLineBytes] = {};  // zero-terminated text of each line
    int32_t lineLength[kLineCount] = {};
    int32_t shownLength[kLineCount] = {};  // eased copy of lineLength: how strongly a line curls
    int32_t cursorColumn = 0;              // always lineLength[cursorLine]
    int32_t cursorLine = 0;                // 0 to 12
  };

  void DeleteLastCharacter();

  State state;
};
