// The piece of key '3': a tilted square frame holds a 20 by 20 grid of character cells and a
// small ball that moves in straight lines and bounces off the frame. Typing fills the grid at a
// typewriter cursor; the arrows move the cursor. A visible letter under the ball bounces it
// back and is knocked loose: it grows, spins and recedes until it vanishes, leaving a space.
#pragma once

#include <cstdint>

#include "pieces/piece.h"

class BallPiece : public Piece {
 public:
  static constexpr int8_t kId = 3;
  static constexpr int32_t kGridSize = 20;

  BallPiece() : Piece(kId) {}
  void Draw() override;
  void Key(int32_t code) override;
  // The ball: a filled 16-gon close to a circle in the box from (x, y) to (x + 0.0376, y + 0.0376).
  virtual void DrawBall(float x, float y, float z);

 private:
  friend struct PieceProbe<BallPiece>;

  struct LetterCell {
    char character = ' ';
    bool settled = true;  // resting in the grid; false once the ball has knocked it loose
    float scale = 0;      // eases toward targetScale
    float depth = 0;      // eases toward targetDepth
    float targetScale = 0;
    float targetDepth = 0;
    float spin = 0;  // degrees
  };

  struct State {
    float shownColumn = 10;  // eased cursor position
    float shownRow = 10;
    int32_t cursorColumn = 10;
    int32_t cursorRow = 10;
    float ballX = 0;  // the corner of the ball's box with the smallest x and y, world units
    float ballY = 0;
    float ballVelocityX = 0.0293f;  // per frame; only the signs ever change
    float ballVelocityY = 0.0152f;
    LetterCell cells[kGridSize][kGridSize];  // by column, then row
  };

  State state;
};

// The column (or row) of the ball piece's cell under a ball corner at `position`, and the ball's
// offset inside that cell in whole thousandths plus the half-cell shift.
int32_t BallCellIndex(float position, float& offset);
