// Piece: one interactive sketch, the title screen or one of the ten that the digit keys select.
// The shell knows pieces only through this class: it creates them, calls these operations,
// reads `id`, and destroys them. A piece draws only through the renderer and reads time only
// through ElapsedMs.
#pragma once

#include <cstdint>

#include "pieces/key_codes.h"

// The one way from outside a piece to its private state, for the tests and the heavy states they
// share with the benchmarks: every piece keeps what it carries from frame to frame in one
// member, `state`, and befriends PieceProbe of its own class, which only those define
// (tests/support/piece_probe.h).
template <typename P>
struct PieceProbe;

class Piece {
 public:
  // The piece's number: 1 to 10 for the digit pieces ('0' gives 10), 105 for the title piece.
  const int8_t id;

  explicit Piece(int8_t pieceId) : id(pieceId) {}
  Piece(const Piece&) = delete;
  Piece& operator=(const Piece&) = delete;

  // When the piece is replaced after a switch, or at exit.
  virtual ~Piece() = default;
  // Once per frame (every 60 ms), for both pieces on each frame of a switch, and for an export.
  // Leaves the transform state as it found it.
  virtual void Draw() {}
  // Once per loop turn, before the turn's frame.
  virtual void Idle() {}
  // On every mouse move, with the pointer's client coordinates in pixels.
  virtual void MouseMove(int32_t x, int32_t y) { (void)x, (void)y; }
  // On the left button going down and up.
  virtual void MouseDown() {}
  virtual void MouseUp() {}
  // A translated key code (0 to 255), or a byte of pasted text as a signed 8-bit value; see
  // pieces/key_codes.h.
  virtual void Key(int32_t code) { (void)code; }
};
