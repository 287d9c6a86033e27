// The piece of key '1'. (Being written.)
#pragma once

#include "pieces/piece.h"

class LaunchPiece : public Piece {
 public:
  static constexpr int8_t kId = 1;
  LaunchPiece() : Piece(kId) {}
  void Draw() override;
  void Key(int32_t code) override;
};
