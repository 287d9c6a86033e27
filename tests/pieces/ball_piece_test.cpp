// The ball piece: the cell under the ball, bounces off letters and walls, knocked letters, the
// typewriter cursor and the ball's outline.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "pieces/ball_piece.h"
#include "piece_test_support.h"
#include "tests/support/piece_probe.h"

namespace {

// Tests the ball piece by setting up its grid, cursor or ball, running frames, and checking either
// the state or the exported drawing words. The helpers read and write the piece's internal state
// directly, so a test can place the ball one step before the cell it should meet. Keys fill the
// grid at the cursor, and each Draw then moves the ball one step and may knock the letter it lands
// on. Order therefore matters: place the cursor, type, place the ball, then draw.
class BallPieceTest : public PieceFixture {
 protected:
  // The grid is indexed column first. The result is a reference into the piece, so a test can hold
  // it and see what later frames do to the cell.
  static const auto& Cell(const BallPiece& piece, int32_t column, int32_t row) {
    return StateOf(piece).cells[column][row];
  }
  static void PutCursor(BallPiece& piece, int32_t column, int32_t row) {
    StateOf(piece).cursorColumn = column;
    StateOf(piece).cursorRow = row;
  }
  static std::pair<int32_t, int32_t> Cursor(const BallPiece& piece) {
    return {StateOf(piece).cursorColumn, StateOf(piece).cursorRow};
  }
  static void PutBall(BallPiece& piece, float x, float y, float vx, float vy) {
    auto& state = StateOf(piece);
    state.ballX = x;
    state.ballY = y;
    state.ballVelocityX = vx;
    state.ballVelocityY = vy;
  }
  static float X(const BallPiece& piece) { return StateOf(piece).ballX; }
  static float Y(const BallPiece& piece) { return StateOf(piece).ballY; }
  static float Vx(const BallPiece& piece) { return StateOf(piece).ballVelocityX; }
  static float Vy(const BallPiece& piece) { return StateOf(piece).ballVelocityY; }

  // The ball drawn at (x, y) in the scene's tilt, as the end of a frame writes it.
  static std::string TiltedBall(float x, float y) {
    BallPiece ball;
    std::string words = ExportWords([&] {
      PushTransform();
      Rotate(-5, 3, 0, 0.5f);
      ball.DrawBall(x, y, 0);
      PopTransform();
    });
    // Other drawing in a real frame comes between the scene's push and the ball, so only this tail
    // can be matched against it.
    return words.substr(3);  // without the push: the polygon and the scene's pop
  }
  static bool EndsWith(const std::string& words, const std::string& end) {
    // The size test must come first: with a shorter text the unsigned subtraction would wrap round
    // and compare would throw.
    return words.size() >= end.size() && words.compare(words.size() - end.size(), end.size(), end) == 0;
  }
};

TEST_F(BallPieceTest, TheCellUnderTheBallFollowsTheLookupSteps) {
  struct Case {
    float position;
    int32_t index;
    float offset;
  } cases[] = {
      {0.0293f, 11, 0.029f},
      {0.0152f, 10, 0.055f},
      {0, 9, 0.04f},
      {0.02f, 11, 0.02f},  // thousandths a multiple of 40: the offset is the shift alone
      {-0.0293f, 9, -0.029f},
      {-0.0152f, 10, -0.055f},
      {-0.061f, 9, -0.021f},  // an exact thousandth below 0: one above the nearest whole number
      {-0.01f, 11, -0.05f},
      {-0.4193f, 0, -0.059f},  // the walls' extremes
      {0.3793f, 19, 0.059f},
      {-0.4052f, 0, -0.045f},
      {0.3652f, 19, 0.045f},
  };
  for (const Case& c : cases) {
    // No case expects 1, so a lookup that leaves the offset unwritten fails.
    float offset = 1;
    EXPECT_EQ(BallCellIndex(c.position, offset), c.index) << c.position;
    EXPECT_FLOAT_EQ(offset, c.offset) << c.position;
  }
}

TEST_F(BallPieceTest, TheBallIsASixteenGonInItsBox) {
  // The outline's points as given, the seventh and eighth with 0.0348, in page coordinates on a
  // 1024 x 768 surface, drawn ten times the size so that every point has its own pixel.
  const double outline[16][2] = {
      {0, 0.0144},      {0, 0.0232},      {0.0028, 0.0288}, {0.0088, 0.0344}, {0.0144, 0.0376}, {0.0232, 0.0376},
      {0.0288, 0.0348}, {0.0348, 0.0288}, {0.0376, 0.0232}, {0.0376, 0.0144}, {0.0344, 0.0088}, {0.0288, 0.0028},
      {0.0232, 0},      {0.0144, 0},      {0.0088, 0.0028}, {0.0028, 0.0088},
  };
  std::string expected;
  for (int i = 0; i < 16; ++i) {
    // A world unit is 768 pixels, times ten here. The first point gives 512 - 629 = -117 and 224 -
    // int(494.592) = -270. The cut to whole pixels must come before the shift: 0.0088 gives 579 -
    // 629 = -50, while cutting -49.416 afterwards would give -49.
    const int x = int(512 + 7680 * outline[i][0]) - 629;
    const int y = 224 - int(384 + 7680 * outline[i][1]);
    expected += std::to_string(x) + " " + std::to_string(y) + (i == 0 ? " m " : " l ");
  }
  expected += "B ";
  BallPiece piece;
  EXPECT_EQ(ExportWords([&] {
              Scale(10, 10, 10);
              piece.DrawBall(0, 0, 0);
            }),
            expected);
}

TEST_F(BallPieceTest, OnAnEmptyGridTheBallTurnsOnlyAtTheWalls) {
  auto piece = std::make_unique<BallPiece>();
  // The ball starts at (0, 0) and is drawn one full step on, so a frame moves it before drawing
  // it.
  EXPECT_TRUE(EndsWith(Frame(*piece), TiltedBall(0.0293f, 0.0152f)));
  for (int frame = 2; frame <= 12; ++frame) {
    // Checked before each draw: the last pass sees x after 11 steps, 0.3223, still short of the
    // wall. The twelfth step reaches 0.3516.
    EXPECT_GT(Vx(*piece), 0) << frame;
    piece->Draw();
  }
  EXPECT_LT(Vx(*piece), 0);  // past 0.35 after 12 frames
  for (int frame = 13; frame < 2000; ++frame) {
    piece->Draw();
    // The limits lie one step beyond 0.35 and -0.39, as in 0.35 + 0.0293 = 0.3793. The lookup test
    // maps them to cells 0 and 19, so a ball within them stays inside the 20 by 20 array.
    ASSERT_TRUE(X(*piece) >= -0.4193f && X(*piece) <= 0.3793f) << frame;
    ASSERT_TRUE(Y(*piece) >= -0.4052f && Y(*piece) <= 0.3652f) << frame;
    // Exact comparison works because a bounce changes only the sign, so no rounding builds up in
    // the speed.
    ASSERT_EQ(std::fabs(Vx(*piece)), 0.0293f);
    ASSERT_EQ(std::fabs(Vy(*piece)), 0.0152f);
  }
  for (int32_t c = 0; c < 20; ++c) {
    for (int32_t r = 0; r < 20; ++r) {
      EXPECT_EQ(Cell(*piece, c, r).character, ' ');
      EXPECT_TRUE(Cell(*piece, c, r).settled);
    }
  }
}

TEST_F(BallPieceTest, WhatTheBallHitsAndWhichWayItTurns) {
  const float onTheLine = 0.02f - 0.0293f;  // one step before 0.02, whose offset is 0.02
  // The case needs an offset of exactly 0.02, so this confirms that float rounding brings the sum
  // back to it.
  ASSERT_EQ(onTheLine + 0.0293f, 0.02f);
  struct Case {
    const char* name;
    float x, y, vx, vy;
    int32_t column, row;
    // Pasted bytes arrive signed, so 233 is given as 233 - 256 = -23. In the emptied case the y
    // moves the cursor on and backspace steps back to clear the same cell.
    std::vector<int32_t> keys;  // typed at the cell
    bool hit;
    float vxAfter, vyAfter;
  } cases[] = {
      {"letter", 0, 0, 0.0293f, 0.0152f, 11, 10, {'y'}, true, -0.0293f, -0.0152f},
      {"below zero", 0, 0, -0.0293f, -0.0152f, 9, 10, {'y'}, true, 0.0293f, 0.0152f},
      {"offset 0.02", onTheLine, 0, 0.0293f, 0.0152f, 11, 10, {'y'}, true, 0.0293f, -0.0152f},
      {"pasted 233", 0, 0, 0.0293f, 0.0152f, 11, 10, {-23}, true, -0.0293f, -0.0152f},
      {"line feed", 0, 0, 0.0293f, 0.0152f, 11, 10, {KEY_LINE_FEED}, false, 0.0293f, 0.0152f},
      {"tab", 0, 0, 0.0293f, 0.0152f, 11, 10, {KEY_TAB}, false, 0.0293f, 0.0152f},
      {"space", 0, 0, 0.0293f, 0.0152f, 11, 10, {' '}, false, 0.0293f, 0.0152f},
      {"emptied", 0, 0, 0.0293f, 0.0152f, 11, 10, {'y', KEY_BACKSPACE}, false, 0.0293f, 0.0152f},
  };
  for (const Case& c : cases) {
    auto piece = std::make_unique<BallPiece>();
    PutCursor(*piece, c.column, c.row);
    for (int32_t key : c.keys) piece->Key(key);
    // Placed after the keys, so that the single frame below takes exactly one step from here. With
    // x = 0 and y = 0 that step gives offsets 0.029 and 0.055 and turns both directions; a column
    // offset of 0.02 leaves vx alone.
    PutBall(*piece, c.x, c.y, c.vx, c.vy);
    piece->Draw();
    const auto& cell = Cell(*piece, c.column, c.row);
    EXPECT_EQ(!cell.settled, c.hit) << c.name;
    if (c.hit) {
      EXPECT_EQ(cell.targetDepth, 50) << c.name;
      EXPECT_EQ(cell.targetScale, 5) << c.name;
    }
    EXPECT_EQ(Vx(*piece), c.vxAfter) << c.name;
    EXPECT_EQ(Vy(*piece), c.vyAfter) << c.name;
  }
}

TEST_F(BallPieceTest, AKnockedLetterRecedesAndBecomesASpaceUntilRetyped) {
  auto piece = std::make_unique<BallPiece>();
  piece->Key(KEY_RIGHT);
  piece->Key('y');  // at column 11, row 10: the ball's first cell
  piece->Draw();
  const auto& cell = Cell(*piece, 11, 10);
  EXPECT_FALSE(cell.settled);
  // Turned back: the ball is at the centre again in the next frame.
  EXPECT_TRUE(EndsWith(Frame(*piece), TiltedBall(0, 0)));
  // Two frames have already run, the second inside the check above, so the count goes on from 3.
  for (int frame = 3; frame <= 36; ++frame) piece->Draw();
  EXPECT_EQ(cell.character, 'y');
  EXPECT_GT(cell.spin, 0);
  for (int frame = 37; frame <= 39; ++frame) piece->Draw();
  EXPECT_EQ(cell.character, ' ');  // past depth 49 after about 38 frames
  // The character is gone but the cell stays unsettled; only typing into it resets it.
  EXPECT_FALSE(cell.settled);

  // Typing the y left the cursor at column 12, so one step left puts the z into the knocked cell.
  piece->Key(KEY_LEFT);
  piece->Key('z');
  EXPECT_EQ(cell.character, 'z');
  EXPECT_TRUE(cell.settled);
  EXPECT_EQ(cell.depth, 1);
  EXPECT_EQ(cell.targetDepth, 0);
  EXPECT_EQ(cell.spin, 0);
}

TEST_F(BallPieceTest, TheCursorMovesLikeATypewriter) {
  struct Case {
    int32_t column, row;
    std::vector<int32_t> keys;
    int32_t endColumn, endRow;
    // Backspace writes 0 into the cell, not a space. A column and row of -1 match no cell, so the
    // whole grid must then still hold spaces.
    int32_t cellColumn, cellRow;  // the cell written, if any
    char character;
  } cases[] = {
      {10, 10, {'a'}, 11, 10, 10, 10, 'a'},
      {19, 5, {'a'}, 0, 6, 19, 5, 'a'},
      {19, 19, {'a'}, 0, 0, 19, 19, 'a'},
      {5, 5, {KEY_BACKSPACE}, 4, 5, 4, 5, 0},
      {0, 5, {KEY_BACKSPACE}, 19, 4, 19, 4, 0},
      {0, 0, {KEY_BACKSPACE}, 19, 19, 19, 19, 0},
      {7, 3, {KEY_ENTER}, 0, 4, -1, -1, 0},
      {7, 19, {KEY_ENTER}, 0, 0, -1, -1, 0},
      {0, 0, {KEY_LEFT, KEY_UP}, 0, 0, -1, -1, 0},
      {19, 19, {KEY_RIGHT, KEY_DOWN}, 19, 19, -1, -1, 0},
      {5, 5, {KEY_LEFT, KEY_UP, KEY_RIGHT, KEY_RIGHT, KEY_DOWN}, 6, 5, -1, -1, 0},
      {3, 3, {'\t'}, 4, 3, 3, 3, '\t'},
  };
  for (const Case& c : cases) {
    auto piece = std::make_unique<BallPiece>();
    PutCursor(*piece, c.column, c.row);
    for (int32_t key : c.keys) piece->Key(key);
    EXPECT_EQ(Cursor(*piece), std::make_pair(c.endColumn, c.endRow)) << c.column << "," << c.row;
    // Checks all 400 cells, so a key that writes to a second cell fails too.
    for (int32_t col = 0; col < 20; ++col)
      for (int32_t row = 0; row < 20; ++row)
        EXPECT_EQ(Cell(*piece, col, row).character, col == c.cellColumn && row == c.cellRow ? c.character : ' ');
  }
}

TEST_F(BallPieceTest, AFullGridKeepsTheBallInside) {
  auto piece = std::make_unique<BallPiece>();
  std::string text(70000, ' ');
  // Cycling through the alphabet leaves no space in the text, so every cell starts as something
  // the ball can hit.
  for (size_t i = 0; i < text.size(); ++i) text[i] = char('a' + i % 26);
  Paste(*piece, text);
  EXPECT_EQ(Cursor(*piece), std::make_pair(10, 10));  // 70,000 cells: 175 times round
  for (int frame = 0; frame < 800; ++frame) {
    piece->Draw();
    // Letters in the edge cells turn the ball as well as the walls do, and the two together must
    // not carry it past the limits of the empty grid.
    ASSERT_TRUE(X(*piece) >= -0.4193f && X(*piece) <= 0.3793f) << frame;
    ASSERT_TRUE(Y(*piece) >= -0.4052f && Y(*piece) <= 0.3652f) << frame;
  }
  // Each push in those 800 frames must have had its pop, or the depth would have drifted from 0.
  EXPECT_EQ(renderer.transformDepth, 0);
}

}  // namespace
