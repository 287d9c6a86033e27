#include "pieces/annotate_piece.h"

void AnnotatePiece::Draw() {}

void AnnotatePiece::Key(int32_t) {}
