// The one way from outside a piece to its private state: every piece keeps what it carries from
// frame to frame in one member, `state`, and befriends PieceProbe of its own class
// (pieces/piece.h). Only the tests and the heavy states include this.
#pragma once

#include <type_traits>

#include "pieces/piece.h"

template <typename P>
struct PieceProbe {
  static auto& State(P& piece) { return piece.state; }
  static const auto& State(const P& piece) { return piece.state; }
};

// The state of `piece` (of its own class, not of a class derived from it), writable when the
// piece is.
template <typename P>
auto& StateOf(P& piece) {
  return PieceProbe<std::remove_const_t<P>>::State(piece);
}
