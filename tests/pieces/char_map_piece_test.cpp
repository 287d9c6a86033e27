// The character map piece: one letter per character code, placed at once when first typed and
// gliding when typed again, spinning a full turn; the typewriter cursor with its row wraps (the
// drawn cursor jumping back) and the edges where the arrows and backspace stop.
#include "pieces/char_map_piece.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "drawn_paths.h"
#include "piece_test_support.h"
#include "tests/support/piece_probe.h"

namespace {

constexpr int32_t L = KEY_LEFT, U = KEY_UP, R = KEY_RIGHT, D = KEY_DOWN, BS = KEY_BACKSPACE;
constexpr double kCell = 0.05 * 768;  // pixels

class CharMapPieceTest : public PieceFixture {
 protected:
  std::unique_ptr<CharMapPiece> piece = std::make_unique<CharMapPiece>();
  auto& State() { return StateOf(*piece); }

  static void Press(CharMapPiece& piece, int32_t code, int times = 1) {
    for (int i = 0; i < times; ++i) piece.Key(code);
  }
  // The cursor box of cell (x, y): 0.7 wide, from the row's baseline one cell up.
  static void ExpectCursorAt(const Drawing& drawing, double x, double y) {
    ASSERT_EQ(drawing.polygons.size(), 2u);
    Box box = BoxOf(drawing.polygons);
    EXPECT_NEAR(box.left, 512 + x * kCell, 1);
    EXPECT_NEAR(box.right, 512 + (x + 0.7) * kCell, 1);
    EXPECT_NEAR(box.top, 384 + (y - 1) * kCell, 1);
    EXPECT_NEAR(box.bottom, 384 + y * kCell, 1);
  }
};

TEST_F(CharMapPieceTest, EmptyPieceDrawsOnlyTheCursorAtTheCentre) {
  Drawing drawing = ReadDrawing(Frame(*piece));
  EXPECT_TRUE(drawing.strokes.empty());
  ExpectCursorAt(drawing, 0, 0);
  EXPECT_EQ(renderer.transformDepth, 0);
}

TEST_F(CharMapPieceTest, FirstTypingStandsInPlaceLaterTypingGlides) {
  Type(*piece, "l");
  const CharMapLetter& l = State().letters[size_t('l')];
  EXPECT_EQ(l.placed, 1);
  EXPECT_EQ(State().cursorX, 1);
  Drawing drawing = ReadDrawing(Frame(*piece));
  ASSERT_EQ(drawing.glyphs.size(), 1u);
  // In the cursor's cell at once, turned a third of the way toward 360 degrees.
  EXPECT_EQ(l.x, 0);
  EXPECT_EQ(l.angle, 120);
  for (const Path& stroke : drawing.glyphs[0])
    for (const PathPoint& p : stroke) EXPECT_LT(std::hypot(p.x - 512, p.y - 384), 0.85 * kCell + 1);
  EXPECT_EQ(State().drawnCursorX, 0.7692308f);  // the drawn cursor follows fast

  Type(*piece, "l");
  EXPECT_EQ(l.targetX, 1);
  EXPECT_EQ(l.x, 0);  // it glides from where it stood, spinning anew
  EXPECT_EQ(l.angle, 0);
  drawing = ReadDrawing(Frame(*piece));
  EXPECT_EQ(drawing.glyphs.size(), 1u);  // the first place is left empty
  EXPECT_EQ(l.x, 0.33333334f);
  EXPECT_EQ(l.angle, 120);
  for (int frame = 0; frame < 60; ++frame) Frame(*piece);
  EXPECT_NEAR(l.x, 1, 1e-6);
  EXPECT_NEAR(l.angle, 360, 1e-4);
}

TEST_F(CharMapPieceTest, TheCursorStepsWrapsAndStopsAtTheEdges) {
  auto keys = [](std::vector<std::pair<int32_t, int>> runs) {
    std::vector<int32_t> out;
    for (auto [code, times] : runs) out.insert(out.end(), size_t(times), code);
    return out;
  };
  struct Case {
    const char* name;
    std::vector<int32_t> keys;
    float x, y, drawnX, drawnY;  // the drawn cursor moves in Draw, except when typing wraps
  } cases[] = {
      {"typing steps right", keys({{'a', 3}}), 3, 0, 0, 0},
      {"typing at column 12 goes to the next row", keys({{R, 12}, {D, 3}, {'q', 1}}), -13, 4, -13, 0},
      {"typing at column 12 of row 9 goes to the top", keys({{R, 12}, {D, 9}, {'q', 1}}), -13, -8, -13, -8},
      {"26 characters fill a row from the middle", keys({{'a', 26}}), 0, 1, -13, 0},
      {"left stops at -13", keys({{L, 20}}), -13, 0, 0, 0},
      {"backspace stops at -13 and deletes nothing", keys({{'a', 1}, {BS, 20}}), -13, 0, 0, 0},
      {"right stops at 12", keys({{R, 20}}), 12, 0, 0, 0},
      {"up stops at -8", keys({{U, 20}}), 0, -8, 0, 0},
      {"down stops at 9", keys({{D, 20}}), 0, 9, 0, 0},
      {"enter stops at 9", keys({{KEY_ENTER, 20}}), 0, 9, 0, 0},
  };
  for (const Case& c : cases) {
    CharMapPiece map;
    for (int32_t code : c.keys) map.Key(code);
    EXPECT_EQ(StateOf(map).cursorX, c.x) << c.name;
    EXPECT_EQ(StateOf(map).cursorY, c.y) << c.name;
    EXPECT_EQ(StateOf(map).drawnCursorX, c.drawnX) << c.name;
    EXPECT_EQ(StateOf(map).drawnCursorY, c.drawnY) << c.name;
  }
  CharMapPiece map;
  Type(map, "a\b\b");
  EXPECT_EQ(StateOf(map).letters[size_t('a')].placed, 1);
}

TEST_F(CharMapPieceTest, TheDrawnCursorJumpsWhenTypingWraps) {
  Press(*piece, R, 12);
  Press(*piece, D, 9);
  for (int frame = 0; frame < 30; ++frame) Frame(*piece);
  ExpectCursorAt(ReadDrawing(Frame(*piece)), 12, 9);
  Type(*piece, "q");
  Drawing drawing = ReadDrawing(Frame(*piece));
  ExpectCursorAt(drawing, -13, -8);  // at once, no glide
  // The q stands in the cell it was typed in, at the lower right.
  ASSERT_EQ(drawing.glyphs.size(), 1u);
  EXPECT_NEAR(BoxOf(drawing.glyphs[0]).CentreX(), 512 + 12 * kCell, kCell);
  EXPECT_NEAR(BoxOf(drawing.glyphs[0]).CentreY(), 384 + 9 * kCell, kCell);
}

TEST_F(CharMapPieceTest, CodesWithoutStrokesTakeTheirRecordAndAdvance) {
  Paste(*piece, "\xe9 \t");
  for (int code : {0xe9, KEY_SPACE, KEY_TAB}) EXPECT_EQ(State().letters[code].placed, 1) << code;
  EXPECT_EQ(State().letters[0xe9].targetX, 0);
  EXPECT_EQ(State().cursorX, 3);
  EXPECT_TRUE(ReadDrawing(Frame(*piece)).strokes.empty());
}

TEST_F(CharMapPieceTest, ALongPasteKeepsEveryCharacterOnce) {
  std::string text;
  while (text.size() < 70000) text += "char map\r\n\xe9\xff\t";
  text.resize(70000);
  Paste(*piece, text);
  for (int c = 0; c < 256; ++c) {
    const bool typed = text.find(char(c)) != std::string::npos && c != KEY_ENTER;
    EXPECT_EQ(State().letters[c].placed, typed ? 1 : 0) << c;
  }
  EXPECT_GE(State().cursorX, -13);
  EXPECT_LE(State().cursorX, 12);
  EXPECT_GE(State().cursorY, -8);
  EXPECT_LE(State().cursorY, 9);
  Drawing drawing = ReadDrawing(Frame(*piece));
  EXPECT_EQ(drawing.glyphs.size(), 6u);  // c, h, a, r, m and p; the others have no strokes
  EXPECT_EQ(renderer.transformDepth, 0);
}

}  // namespace
