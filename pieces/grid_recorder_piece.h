// The piece of key '7'. (Being written.)
#pragma once

#include "pieces/piece.h"

class GridRecorderPiece : public Piece {
 public:
  static constexpr int8_t kId = 7;
  GridRecorderPiece() : Piece(kId) {}
  void Draw() override;
  void Key(int32_t code) override;
};
