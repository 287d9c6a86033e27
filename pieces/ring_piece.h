// The piece of key '4': ninety character places stand on a ring that turns slowly clockwise,
// one place every 360 ms. Typing overwrites the place at the cursor. The place passing the
// ring's right-hand side releases an upside-down copy of its character from a small ledge; the
// copy floats up the screen, turning, growing and drifting right, until it has risen out of view.
//
// Limits: at most 90 copies are in flight; a release with none free does nothing. Spaces, tabs
// and zeros are never released.
#pragma once

#include <cstdint>

#include "pieces/piece.h"

class RingPiece : public Piece {
 public:
  static constexpr int8_t kId = 4;
  static constexpr int32_t kRingSize = 90;

  RingPiece() : Piece(kId) {}
  void Draw() override;
  void Key(int32_t code) override;
  // Sends a copy of the character up from the ledge, in the first free record.
  virtual void ReleaseLetter(char character);

 private:
  friend struct PieceProbe<RingPiece>;

  struct FloatingLetter {
    float angle = 0;  // turn about z, degrees
    float x = 0.25f;  // position, world units
    float y = 0;
    char character = ' ';
    float scale = -0.035f;  // negative: the glyph is drawn turned half a turn in its plane
    bool active = false;
  };

  struct State {
    FloatingLetter floatingLetters[kRingSize];
    char ring[kRingSize] = {};         // position 0 first; 0 draws nothing
    int32_t lastReleasePosition = -1;  // no ring position: the place passing at first releases
    int32_t cursorPosition = 0;
  };

  State state;
};
