#include "pieces/lines_piece.h"

void LinesPiece::Draw() {}

void LinesPiece::Key(int32_t) {}
