// The piece of key '9'. (Being written.)
#pragma once

#include "pieces/piece.h"

class TreePiece : public Piece {
 public:
  static constexpr int8_t kId = 9;
  TreePiece() : Piece(kId) {}
  void Draw() override;
  void Key(int32_t code) override;
};
