// The piece of key '6'. (Being written.)
#pragma once

#include "pieces/piece.h"

class DrumPiece : public Piece {
 public:
  static constexpr int8_t kId = 6;
  DrumPiece() : Piece(kId) {}
  void Draw() override;
  void Key(int32_t code) override;
};
