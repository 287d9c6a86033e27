#include "pieces/chain_piece.h"

void ChainPiece::Draw() {}

void ChainPiece::Key(int32_t) {}
