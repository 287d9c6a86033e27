// The piece of key '5'. (Being written.)
#pragma once

#include "pieces/piece.h"

class LinesPiece : public Piece {
 public:
  static constexpr int8_t kId = 5;
  LinesPiece() : Piece(kId) {}
  void Draw() override;
  void Key(int32_t code) override;
};
