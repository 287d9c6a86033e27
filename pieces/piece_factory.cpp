#include "pieces/piece_factory.h"

#include <new>

#include "pieces/title_piece.h"

namespace {

// Pieces keep their state in fixed tables inside the object, some of them megabytes; a piece
// that cannot be allocated is simply not created.
template <typename P>
std::unique_ptr<Piece> Make() {
  return std::unique_ptr<Piece>(new (std::nothrow) P());
}

}  // namespace

std::unique_ptr<Piece> CreateTitlePiece() { return Make<TitlePiece>(); }

std::unique_ptr<Piece> CreatePiece(int8_t id) {
  switch (id) {
    default:
      return nullptr;
  }
}
