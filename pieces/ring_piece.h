// The piece of key '4'. (Being written.)
#pragma once

#include "pieces/piece.h"

class RingPiece : public Piece {
 public:
  static constexpr int8_t kId = 4;
  RingPiece() : Piece(kId) {}
  void Draw() override;
  void Key(int32_t code) override;
};
