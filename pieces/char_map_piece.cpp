#include "pieces/char_map_piece.h"

void CharMapPiece::Draw() {}

void CharMapPiece::Key(int32_t) {}
