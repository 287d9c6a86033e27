// The piece of key '0': everything typed hangs from the blinking cursor as one chain of
// characters. Each character turns the frame about x and z by a tenth of its own code before it
// is placed, so the chain's shape is a function of the text; a carriage return flips the chain
// over and steps it one unit in depth. The whole chain tumbles slowly with the clock.
//
// Limits: the text holds at most 65,535 characters; a character arriving when it is full is
// dropped.
#pragma once

#include <cstdint>

#include "pieces/piece.h"

class ChainPiece : public Piece {
 public:
  static constexpr int8_t kId = 10;
  static constexpr int32_t kTextCapacity = 65536;  // characters and the terminating zero

  ChainPiece() : Piece(kId) {}
  void Draw() override;
  void Key(int32_t code) override;

 private:
  friend struct PieceProbe<ChainPiece>;

  struct State {
    char text[kTextCapacity] = {};  // in typing order, zero-terminated
    int32_t textLength = 0;
  };

  State state;
};
