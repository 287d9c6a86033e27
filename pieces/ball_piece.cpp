#include "pieces/ball_piece.h"

#include "pieces/clock.h"
#include "pieces/cursor.h"
#include "render/primitives.h"
#include "render/text/stroke_font.h"
#include "render/geometry/transform.h"

int32_t BallCellIndex(float position, float& offset) {
  // Shift by half a cell toward the sign, take the shifted position's whole thousandths inside
  // its 40-thousandth cell (C's remainder: the dividend's sign), and step back to the cell's
  // edge. The walls keep the ball within -0.4193..0.3793 (x) and -0.4052..0.3652 (y), which
  // gives indices 0 to 19.
  const float s = position < 0 ? -0.02f : 0.02f;
  const int32_t m = int32_t((position + s) * 1000.0f) % 40;
  offset = s + float(m) * 0.001f;
  return int32_t((position - offset) * 25.0f + 10.0f) + (position > 0 ? 1 : 0);
}

void BallPiece::Draw() {
  PushTransform();
  Rotate(-5, 3, 0, 0.5f);  // the tilt: -15 degrees about x, -2.5 about z
  DrawQuadOutline(-0.4f, -0.4f, 0, 0.4f, 0.4f, 0);

  // The grid, 0.04 world units a cell.
  PushTransform();
  Scale(0.04f, 0.04f, 0.04f);
  Translate(-9.7f, -9.2f, 0);
  for (int32_t r = 0; r < kGridSize; ++r) {
    for (int32_t c = 0; c < kGridSize; ++c) {
      LetterCell& cell = state.cells[c][r];
      cell.scale += (cell.targetScale - cell.scale) * 0.33333334f;
      cell.depth += (cell.targetDepth - cell.depth) * 0.1f;
      Translate(0, 0, cell.depth);
      if (!cell.settled) {
        PushTransform();
        Rotate(cell.spin, 1, 0, -1);
        Scale(cell.scale, cell.scale, cell.scale);
      }
      DrawGlyph(cell.character);
      if (!cell.settled) PopTransform();
      Translate(1, 0, -cell.depth);  // the next column, back at depth 0
      if (!cell.settled) {
        cell.spin += 20;
        if (cell.depth > 49) cell.character = ' ';  // receded out of sight
      }
    }
    Translate(-20, 0, 0);
    Translate(0, 1, 0);
  }
  PopTransform();

  state.shownColumn += (float(state.cursorColumn) - state.shownColumn) * 0.7f;
  state.shownRow += (float(state.cursorRow) - state.shownRow) * 0.7f;
  DrawCursor(ElapsedMs(), (state.shownColumn + 1) * 0.04f - 0.4f, (state.shownRow + 1) * 0.04f - 0.4f, 0,
             state.shownColumn * 0.04f - 0.4f, state.shownRow * 0.04f - 0.4f, 0);

  state.ballX += state.ballVelocityX;
  state.ballY += state.ballVelocityY;

  // A visible letter under the ball is knocked loose and turns the ball back.
  float qx, qy;
  const int32_t column = BallCellIndex(state.ballX, qx);
  const int32_t row = BallCellIndex(state.ballY, qy);
  LetterCell& hit = state.cells[column][row];
  const char h = hit.character;
  if (h != 0 && h != KEY_TAB && h != KEY_LINE_FEED && h != KEY_ENTER && h != KEY_SPACE) {
    hit.targetDepth = 50;
    hit.targetScale = 5;
    hit.settled = false;
    if (qx > 0.02f && state.ballX > 0) state.ballVelocityX = -state.ballVelocityX;
    if (qy > 0.02f && state.ballY > 0) state.ballVelocityY = -state.ballVelocityY;
    if (qx < 0.03f && state.ballX < 0) state.ballVelocityX = -state.ballVelocityX;
    if (qy < 0.03f && state.ballY < 0) state.ballVelocityY = -state.ballVelocityY;
  }

  // The walls: the limits differ because (ballX, ballY) is the ball's top-left corner.
  if (state.ballX < -0.39f && state.ballVelocityX < 0) state.ballVelocityX = -state.ballVelocityX;
  if (state.ballY < -0.39f && state.ballVelocityY < 0) state.ballVelocityY = -state.ballVelocityY;
  if (state.ballX > 0.35f && state.ballVelocityX > 0) state.ballVelocityX = -state.ballVelocityX;
  if (state.ballY > 0.35f && state.ballVelocityY > 0) state.ballVelocityY = -state.ballVelocityY;

  DrawBall(state.ballX, state.ballY, 0);
  PopTransform();
}

void BallPiece::DrawBall(float x, float y, float z) {
  static constexpr float kOutline[16][2] = {
      {0, 0.0144f},       {0, 0.0232f},       {0.0028f, 0.0288f}, {0.0088f, 0.0344f},
      {0.0144f, 0.0376f}, {0.0232f, 0.0376f}, {0.0288f, 0.0348f}, {0.0348f, 0.0288f},
      {0.0376f, 0.0232f}, {0.0376f, 0.0144f}, {0.0344f, 0.0088f}, {0.0288f, 0.0028f},
      {0.0232f, 0},       {0.0144f, 0},       {0.0088f, 0.0028f}, {0.0028f, 0.0088f},
  };
  Point3 points[16];
  for (int32_t i = 0; i < 16; ++i) points[i] = {x + kOutline[i][0], y + kOutline[i][1], z};
  DrawPolygon(points, 16);
}

void BallPiece::Key(int32_t code) {
  switch (code) {
    case KEY_BACKSPACE:  // back one cell, wrapping to the row above and from the first cell to the last
      if (--state.cursorColumn < 0) {
        state.cursorColumn = kGridSize - 1;
        if (--state.cursorRow < 0) state.cursorRow = kGridSize - 1;
      }
      state.cells[state.cursorColumn][state.cursorRow].character = 0;
      return;
    case KEY_ENTER:
      state.cursorColumn = 0;
      if (++state.cursorRow >= kGridSize) state.cursorRow = 0;
      return;
    case KEY_LEFT:
      if (state.cursorColumn > 0) --state.cursorColumn;
      return;
    case KEY_UP:
      if (state.cursorRow > 0) --state.cursorRow;
      return;
    case KEY_RIGHT:
      if (state.cursorColumn < kGridSize - 1) ++state.cursorColumn;
      return;
    case KEY_DOWN:
      if (state.cursorRow < kGridSize - 1) ++state.cursorRow;
      return;
    default:
      break;
  }
  // A typed letter rests at once and settles from depth 1.
  LetterCell& cell = state.cells[state.cursorColumn][state.cursorRow];
  cell.character = char(code);
  cell.scale = state.shownColumn;
  cell.depth = 1;
  cell.targetScale = 0;
  cell.targetDepth = 0;
  cell.spin = 0;
  cell.settled = true;
  if (++state.cursorColumn >= kGridSize) {
    state.cursorColumn = 0;
    if (++state.cursorRow >= kGridSize) state.cursorRow = 0;
  }
}
