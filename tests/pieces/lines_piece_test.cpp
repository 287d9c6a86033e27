// The lines piece: editing thirteen lines of fixed capacities, backspace across lines, and the
// drawing: columns rising from their starts, the cursor behind the text, the integer easing of
// the curl and its direction on even and odd lines.
#include "pieces/lines_piece.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "drawn_paths.h"
#include "piece_test_support.h"
#include "tests/support/piece_probe.h"

namespace {

std::string Line(const LinesPiece& piece, int i) { return reinterpret_cast<const char*>(StateOf(piece).lines[i]); }

constexpr int32_t BS = KEY_BACKSPACE, ENTER = KEY_ENTER;

class LinesPieceTest : public PieceFixture {
 protected:
  std::unique_ptr<LinesPiece> piece = std::make_unique<LinesPiece>();
  auto& State() { return StateOf(*piece); }

  static void Press(LinesPiece& piece, int32_t code, int times = 1) {
    for (int i = 0; i < times; ++i) piece.Key(code);
  }
};

TEST_F(LinesPieceTest, KeysEditTheLines) {
  struct Case {
    const char* name;
    std::function<void(LinesPiece&)> keys;
    std::vector<std::string> lines;  // from line 0; the others empty
    int32_t cursorLine, cursorColumn;
  } cases[] = {
      {"typing", [](LinesPiece& p) { Type(p, "ab"); }, {"ab"}, 0, 2},
      {"the 51st character of line 0 moves on",
       [](LinesPiece& p) { Type(p, std::string(51, 'a')); }, {std::string(50, 'a')}, 1, 0},
      {"the 21st character of line 1 moves on",
       [](LinesPiece& p) { Type(p, std::string(51, 'a') + std::string(21, 'b')); },
       {std::string(50, 'a'), std::string(20, 'b')}, 2, 0},
      {"enter, and typing on the next line", [](LinesPiece& p) { Type(p, "a\rb"); }, {"a", "b"}, 1, 1},
      {"enter on line 12 does nothing", [](LinesPiece& p) { Press(p, ENTER, 14); }, {}, 12, 0},
      {"enter goes behind the next line's text",
       [](LinesPiece& p) {
         // Set up directly: typing never leaves text below the cursor's line.
         Press(p, ENTER, 5);
         std::strcpy(reinterpret_cast<char*>(StateOf(p).lines[6]), "xyz");
         StateOf(p).lineLength[6] = 3;
         Press(p, ENTER);
         Type(p, "w");
       },
       {"", "", "", "", "", "", "xyzw"}, 6, 4},
      {"backspace deletes", [](LinesPiece& p) { Type(p, "abc\b"); }, {"ab"}, 0, 2},
      {"backspace on an empty line moves up and erases",
       [](LinesPiece& p) { Type(p, "\r\rab\r\b"); }, {"", "", "a"}, 2, 1},
      {"backspace over two empty lines only moves up", [](LinesPiece& p) { Type(p, "\r\r\r\b"); }, {}, 2, 0},
      {"backspace stops at the start of line 0", [](LinesPiece& p) { Type(p, "ab\r\b\b\b\b\b"); }, {}, 0, 0},
      {"arrows are ignored",
       [](LinesPiece& p) {
         Type(p, "ab");
         for (int32_t code = KEY_LEFT; code <= KEY_DOWN; ++code) p.Key(code);
       },
       {"ab"}, 0, 2},
      {"a pasted line end: the line feed is a character",
       [](LinesPiece& p) { Paste(p, "ab\r\ncd"); }, {"ab", "\ncd"}, 1, 3},
      {"pasted bytes above 127 and tabs are stored as bytes",
       [](LinesPiece& p) { Paste(p, "\xe9\t\xff"); }, {"\xe9\t\xff"}, 0, 3},
  };
  for (const Case& c : cases) {
    LinesPiece lines;
    c.keys(lines);
    for (int i = 0; i < LinesPiece::kLineCount; ++i) {
      const std::string expected = size_t(i) < c.lines.size() ? c.lines[size_t(i)] : "";
      EXPECT_EQ(Line(lines, i), expected) << c.name << ", line " << i;
      EXPECT_EQ(StateOf(lines).lineLength[i], int32_t(expected.size())) << c.name << ", line " << i;
    }
    EXPECT_EQ(StateOf(lines).cursorLine, c.cursorLine) << c.name;
    EXPECT_EQ(StateOf(lines).cursorColumn, c.cursorColumn) << c.name;
  }
}

TEST_F(LinesPieceTest, APasteFillsEveryLineAndTheRestIsDropped) {
  std::string text;
  while (text.size() < 70000) text += "lines \xe9\n";
  text.resize(70000);
  Paste(*piece, text);
  for (int i = 0; i < LinesPiece::kLineCount; ++i)
    EXPECT_EQ(State().lineLength[i], i % 2 == 0 ? 50 : 20) << i;
  EXPECT_EQ(State().cursorLine, 12);
  EXPECT_EQ(State().cursorColumn, 50);
  Type(*piece, "more");
  EXPECT_EQ(State().lineLength[12], 50);
  EXPECT_EQ(State().cursorColumn, 50);
  for (int frame = 0; frame < 3; ++frame) Frame(*piece);
  EXPECT_EQ(renderer.transformDepth, 0);
  Press(*piece, BS, 51);  // empties line 12 and takes one character from line 11
  EXPECT_EQ(State().cursorLine, 11);
  EXPECT_EQ(State().cursorColumn, 19);
}

TEST_F(LinesPieceTest, EmptyPieceDrawsOnlyTheCursorAtTheStartOfLineZero) {
  Drawing drawing = ReadDrawing(Frame(*piece));
  EXPECT_TRUE(drawing.strokes.empty());
  ASSERT_EQ(drawing.polygons.size(), 2u);
  // The box (0, 0.3)-(0.7, -1) at scale 0.04, turned a quarter turn counterclockwise, its origin
  // 0.35 left of and 0.05 above the centre.
  Box box = BoxOf(drawing.polygons);
  EXPECT_NEAR(box.left, 512 - 0.39 * 768, 1);
  EXPECT_NEAR(box.right, 512 - 0.338 * 768, 1);
  EXPECT_NEAR(box.top, 384 - 0.078 * 768, 1);
  EXPECT_NEAR(box.bottom, 384 - 0.05 * 768, 1);
  At(500);
  EXPECT_EQ(ReadDrawing(Frame(*piece)).strokes.size(), 4u);  // the outline
  EXPECT_EQ(renderer.transformDepth, 0);
}

TEST_F(LinesPieceTest, LinesRiseAsColumnsSideBySideWithTheCursorBehindTheText) {
  // A dash on each of lines 0 to 3; the cursor behind the last one.
  Type(*piece, "-\r-\r-\r-");
  Drawing drawing = ReadDrawing(Frame(*piece));
  ASSERT_EQ(drawing.glyphs.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    // The dash's strokes (x 0 to 0.5 at heights 0.24 to 0.28) stand upright: the line starts
    // 0.06 i right of -0.35 and runs upward from 0.05 above the centre.
    for (const Path& stroke : drawing.glyphs[i]) {
      EXPECT_NEAR(stroke[0].x, stroke[1].x, 0.01) << i;
      EXPECT_NEAR(stroke[0].x, 512 + (-0.35 + 0.06 * double(i) - 0.26 * 0.04) * 768, 1) << i;
    }
    Box box = BoxOf(drawing.glyphs[i]);
    EXPECT_NEAR(box.bottom, 384 - 0.05 * 768, 1) << i;
    EXPECT_NEAR(box.top, 384 - (0.05 + 0.5 * 0.04) * 768, 1) << i;
  }
  // The cursor stands one character step above the dash of line 3, in a frame that the odd
  // line has grown by 1.15 across the line.
  Box cursor = BoxOf(drawing.polygons);
  EXPECT_NEAR(cursor.bottom, 384 - (0.05 + 0.7 * 0.04) * 768, 1);
  EXPECT_NEAR(cursor.left, 512 + (-0.35 + 0.18 - 1.15 * 0.04) * 768, 1);
}

TEST_F(LinesPieceTest, TheCurlStartsAtTheTenthCharacter) {
  Type(*piece, std::string(9, 'x'));
  const std::string nine = Frame(*piece);
  EXPECT_EQ(Frame(*piece), nine);  // (9 - 0) / 10 is 0: the line stays straight
  Type(*piece, "x");
  const std::string first = Frame(*piece);
  const std::string curled = Frame(*piece);
  EXPECT_NE(curled, first);  // eased to 1 after the first frame
  EXPECT_EQ(Frame(*piece), curled);  // and resting there, 9 short
  At(100);
  EXPECT_NE(Frame(*piece), curled);  // the tumble follows the clock
}

TEST_F(LinesPieceTest, EvenLinesCurlLeftAndShrinkOddLinesCurlRightAndGrow) {
  // Line 0 full of dashes, then line 1 full: at rest they curl about 0.46 and 1.1 degrees per
  // character, the even line counterclockwise (toward the left as it rises), the odd line
  // clockwise.
  Type(*piece, std::string(50, '-') + "\r" + std::string(20, '-'));
  for (int frame = 0; frame < 40; ++frame) Frame(*piece);
  Drawing drawing = ReadDrawing(Frame(*piece));
  ASSERT_EQ(drawing.glyphs.size(), 70u);
  const Box firstEven = BoxOf(drawing.glyphs[0]), lastEven = BoxOf(drawing.glyphs[49]);
  const Box firstOdd = BoxOf(drawing.glyphs[50]), lastOdd = BoxOf(drawing.glyphs[69]);
  EXPECT_LT(lastEven.CentreY(), firstEven.CentreY());
  EXPECT_LT(lastEven.CentreX(), firstEven.CentreX() - 10);
  EXPECT_LT(lastEven.bottom - lastEven.top, firstEven.bottom - firstEven.top);
  EXPECT_GT(lastOdd.CentreX(), firstOdd.CentreX() + 10);
  EXPECT_GT(lastOdd.bottom - lastOdd.top, firstOdd.bottom - firstOdd.top);
}

}  // namespace
