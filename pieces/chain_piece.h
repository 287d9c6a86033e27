// The piece of key '0'. (Being written.)
#pragma once

#include "pieces/piece.h"

class ChainPiece : public Piece {
 public:
  static constexpr int8_t kId = 10;
  ChainPiece() : Piece(kId) {}
  void Draw() override;
  void Key(int32_t code) override;
};
