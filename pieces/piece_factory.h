// Creating pieces: the title piece at start-up, and the piece that each digit key selects.
#pragma once

#include <memory>

#include "pieces/piece.h"

std::unique_ptr<Piece> CreateTitlePiece();
// The piece with the given id (1 to 10, '0' giving 10); null when it cannot be allocated or no
// piece has that id.
std::unique_ptr<Piece> CreatePiece(int8_t id);
