// The piece of key '2'. (Being written.)
#pragma once

#include "pieces/piece.h"

class AnnotatePiece : public Piece {
 public:
  static constexpr int8_t kId = 2;
  AnnotatePiece() : Piece(kId) {}
  void Draw() override;
  void Key(int32_t code) override;
};
