/*
 * Builds pieces by number on the heap and hands ownership to the caller, who must test for null
 * before use.
 */
#include "pieces/piece_factory.h"

#include <new>

#include "pieces/annotate_piece.h"
#include "pieces/ball_piece.h"
#include "pieces/chain_piece.h"
#include "pieces/char_map_piece.h"
#include "pieces/drum_piece.h"
#include "pieces/grid_recorder_piece.h"
#include "pieces/launch_piece.h"
#include "pieces/lines_piece.h"
#include "pieces/ring_piece.h"
#include "pieces/title_piece.h"
#include "pieces/tree_piece.h"

namespace {

// Pieces keep their state in fixed tables inside the object, some of them megabytes; a piece
// that cannot be allocated is simply not created.
template <typename P>
std::unique_ptr<Piece> Make() {
  // Plain new would throw when memory runs out; the nothrow form gives null, which the unique_ptr
  // simply carries. Deleting through Piece is sound because its destructor is virtual.
  return std::unique_ptr<Piece>(new (std::nothrow) P());
}

}  // namespace

std::unique_ptr<Piece> CreateTitlePiece() { return Make<TitlePiece>(); }

std::unique_ptr<Piece> CreatePiece(int8_t id) {
  switch (id) {
    // Labels come from each class's own kId, so two classes sharing a number fail to compile.
    case LaunchPiece::kId: return Make<LaunchPiece>();
    case AnnotatePiece::kId: return Make<AnnotatePiece>();
    case BallPiece::kId: return Make<BallPiece>();
    case RingPiece::kId: return Make<RingPiece>();
    case LinesPiece::kId: return Make<LinesPiece>();
    case DrumPiece::kId: return Make<DrumPiece>();
    case GridRecorderPiece::kId: return Make<GridRecorderPiece>();
    case CharMapPiece::kId: return Make<CharMapPiece>();
    case TreePiece::kId: return Make<TreePiece>();
    case ChainPiece::kId: return Make<ChainPiece>();
    default:
      // The title piece has no case, so its number, 105, ends here too.
      return nullptr;
  }
}
