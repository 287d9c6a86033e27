#include "pieces/ring_piece.h"

void RingPiece::Draw() {}

void RingPiece::Key(int32_t) {}
