#include "pieces/ball_piece.h"

void BallPiece::Draw() {}

void BallPiece::Key(int32_t) {}
