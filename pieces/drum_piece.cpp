#include "pieces/drum_piece.h"

void DrumPiece::Draw() {}

void DrumPiece::Key(int32_t) {}
