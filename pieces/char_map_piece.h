// The piece of key '8'. (Being written.)
#pragma once

#include "pieces/piece.h"

class CharMapPiece : public Piece {
 public:
  static constexpr int8_t kId = 8;
  CharMapPiece() : Piece(kId) {}
  void Draw() override;
  void Key(int32_t code) override;
};
