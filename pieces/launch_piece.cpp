#include "pieces/launch_piece.h"

void LaunchPiece::Draw() {}

void LaunchPiece::Key(int32_t) {}
