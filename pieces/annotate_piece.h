// The piece of key '2': the typed text runs down the screen as one spinning column that eases to
// fit the screen, every character drawn twice (upright and half a turn over), each turned 20
// degrees further than the one before. Upright labels beside the column annotate it like a
// diagram: a numbered label with the whole word at the first character of every word, a leader
// line and a character number there, and a label at the first exclamation mark, full stop and
// question mark of the text.
//
// Limits: the text holds at most 65,536 characters; a character arriving when it is full is
// dropped. A word label is formatted into 256 characters: a longer one is cut to its first 255.
#pragma once

#include <cstdint>

#include "pieces/piece.h"

class AnnotatePiece : public Piece {
 public:
  static constexpr int8_t kId = 2;
  static constexpr int32_t kTextCapacity = 65536;

  AnnotatePiece() : Piece(kId) {}
  void Draw() override;
  void Key(int32_t code) override;

 private:
  friend struct PieceProbe<AnnotatePiece>;

  struct State {
    char text[kTextCapacity] = {};  // in typing order; not zero-terminated
    int32_t textLength = 0;
    float zoom = 0.4f;  // eased size of the column
    float panX = 0;     // eased offset of the column along its local axes
    float panY = 0;
  };

  State state;
};
