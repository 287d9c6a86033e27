#include "pieces/tree_piece.h"

void TreePiece::Draw() {}

void TreePiece::Key(int32_t) {}
