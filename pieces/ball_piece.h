// The piece of key '3'. (Being written.)
#pragma once

#include "pieces/piece.h"

class BallPiece : public Piece {
 public:
  static constexpr int8_t kId = 3;
  BallPiece() : Piece(kId) {}
  void Draw() override;
  void Key(int32_t code) override;
};
