#include "pieces/grid_recorder_piece.h"

void GridRecorderPiece::Draw() {}

void GridRecorderPiece::Key(int32_t) {}
