// The title piece: a blinking cursor for three seconds, then the product name, the credit and
// the acknowledgements growing out of the cursor's place, each on a curve and turning; after six
// seconds the instructions. It ignores every key.
#pragma once

#include "pieces/piece.h"

class TitlePiece : public Piece {
 public:
  static constexpr int8_t kId = 105;
  TitlePiece() : Piece(kId) {}
  void Draw() override;
};
