// The drum piece: the cursor moving along the axis with its wraps, characters fixed to the drum
// where the cursor is and carried round with it, Enter reversing the turn, and a full drum of
// 65535 characters that drops the next one and still draws.
#include "pieces/drum_piece.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "drawn_paths.h"
#include "piece_test_support.h"
#include "render/text/stroke_font.h"
#include "tests/support/piece_probe.h"

namespace {

int32_t Used(const DrumPiece& drum) {
  int32_t n = 0;
  for (const DrumLetter& letter : StateOf(drum).letters) n += letter.used;
  return n;
}

// Pixel rows of the drum's top and bottom, 9 font units (0.18 world units) above and below the
// centre, and the left end of column 0.
constexpr double kTopRow = 384 - 0.18 * 768, kBottomRow = 384 + 0.18 * 768, kColumn0 = 512 - 0.3 * 768;

class DrumPieceTest : public PieceFixture {
 protected:
  std::unique_ptr<DrumPiece> piece = std::make_unique<DrumPiece>();
  auto& State() { return StateOf(*piece); }
};

TEST_F(DrumPieceTest, KeysPlaceCharactersAndMoveTheCursor) {
  auto repeat = [](int32_t code, int times) { return std::vector<int32_t>(size_t(times), code); };
  auto join = [](std::vector<int32_t> a, const std::vector<int32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    const char* name;
    std::vector<int32_t> keys;
    float cursor;
    int32_t used;
    uint8_t forward;
  } cases[] = {
      {"35 characters fill columns 0 to 34 and go round", repeat('x', 35), 0, 35, 1},
      {"right from 34 goes to 0", join(repeat('x', 34), {KEY_RIGHT}), 0, 34, 1},
      {"right moves on", {KEY_RIGHT, KEY_RIGHT}, 2, 0, 1},
      {"left from 0 goes to 33", {KEY_LEFT}, 33, 0, 1},
      {"left moves back", {'a', 'b', KEY_LEFT}, 1, 2, 1},
      {"up and down are ignored", {KEY_UP, KEY_DOWN}, 0, 0, 1},
      {"backspace is placed like any character", {'a', KEY_BACKSPACE}, 2, 2, 1},
      {"enter reverses the turning", {KEY_ENTER}, 0, 0, 0},
      {"enter twice keeps it", {KEY_ENTER, KEY_ENTER}, 0, 0, 1},
      {"a pasted line end: the line feed is placed", {'a', KEY_ENTER, KEY_LINE_FEED, int32_t(int8_t('\xe9'))}, 3, 3, 0},
  };
  for (const Case& c : cases) {
    auto drum = std::make_unique<DrumPiece>();
    for (int32_t code : c.keys) drum->Key(code);
    EXPECT_EQ(StateOf(*drum).cursorColumn, c.cursor) << c.name;
    EXPECT_EQ(Used(*drum), c.used) << c.name;
    EXPECT_EQ(StateOf(*drum).turningForward, c.forward) << c.name;
  }
}

TEST_F(DrumPieceTest, CharactersRecordTheirColumnAndTheNegatedDrumAngle) {
  for (int frame = 0; frame < 90; ++frame) piece->Draw();
  piece->Key(KEY_RIGHT);
  Paste(*piece, "a\xe9");
  EXPECT_EQ(State().letters[0].used, 1);
  EXPECT_EQ(State().letters[0].column, 1);
  EXPECT_EQ(State().letters[0].angle, -90);
  EXPECT_EQ(State().letters[0].character, 'a');
  EXPECT_EQ(State().letters[1].column, 2);
  EXPECT_EQ(State().letters[1].character, 0xe9);
  EXPECT_EQ(State().letters[2].used, 0);
}

TEST_F(DrumPieceTest, EmptyDrumDrawsOnlyTheCursorStillAtTheTop) {
  const std::string first = Frame(*piece);
  Drawing drawing = ReadDrawing(first);
  EXPECT_TRUE(drawing.strokes.empty());
  ASSERT_EQ(drawing.polygons.size(), 2u);
  // The box reaches from the column 0.7 units to the left, from 0.3 below the drum's top to 1 above.
  Box box = BoxOf(drawing.polygons);
  EXPECT_NEAR(box.right, kColumn0, 1);
  EXPECT_NEAR(box.left, kColumn0 - 0.7 * 0.02 * 768, 1);
  EXPECT_NEAR(box.bottom, kTopRow + 0.3 * 0.02 * 768, 1);
  EXPECT_NEAR(box.top, kTopRow - 0.02 * 768, 1);
  for (int frame = 0; frame < 100; ++frame) Frame(*piece);
  EXPECT_EQ(State().drumAngle, 101);
  EXPECT_EQ(Frame(*piece), first);  // the drum has turned, the cursor has not
  EXPECT_EQ(renderer.transformDepth, 0);
}

TEST_F(DrumPieceTest, ACharacterTravelsRoundWithTheDrum) {
  for (int frame = 0; frame < 90; ++frame) Frame(*piece);
  Type(*piece, "-");
  // The next frame shows the dash where the cursor was: upright at the top, right of column 0.
  Drawing drawing = ReadDrawing(Frame(*piece));
  ASSERT_EQ(drawing.glyphs.size(), 1u);
  Box box = BoxOf(drawing.glyphs[0]);
  EXPECT_NEAR(box.left, kColumn0, 1);
  EXPECT_NEAR(box.right, kColumn0 + 0.5 * 0.02 * 768, 1);
  EXPECT_NEAR(box.CentreY(), kTopRow - 0.26 * 0.02 * 768, 1);
  // Half a turn later it is at the bottom, straight below the axis, upside down.
  for (int frame = 0; frame < 179; ++frame) Frame(*piece);
  box = BoxOf(ReadDrawing(Frame(*piece)).glyphs.at(0));
  EXPECT_NEAR(box.left, kColumn0, 1);
  EXPECT_NEAR(box.CentreY(), kBottomRow + 0.26 * 0.02 * 768, 1);
}

TEST_F(DrumPieceTest, EnterReversesTheTurnFromTheNextFrame) {
  Frame(*piece);
  piece->Key(KEY_ENTER);
  for (int frame = 0; frame < 3; ++frame) Frame(*piece);
  EXPECT_EQ(State().drumAngle, -2);
  piece->Key(KEY_ENTER);
  Frame(*piece);
  EXPECT_EQ(State().drumAngle, -1);
}

TEST_F(DrumPieceTest, AFullDrumDropsTheNextCharacterAndStillWorks) {
  // 70,000 pasted characters: the first 65535 fill the drum, 65535 = 35 * 1872 + 15.
  Paste(*piece, std::string(70000, 'x'));
  EXPECT_EQ(Used(*piece), DrumPiece::kLetterCount);
  EXPECT_EQ(State().cursorColumn, 15);
  piece->Key('y');
  EXPECT_EQ(State().cursorColumn, 15);
  EXPECT_EQ(State().letters[DrumPiece::kLetterCount - 1].character, 'x');
  piece->Key(KEY_RIGHT);
  piece->Key(KEY_ENTER);
  EXPECT_EQ(State().cursorColumn, 16);
  EXPECT_EQ(State().turningForward, 0);
  // Every record is drawn, each its own group.
  const std::string words = Frame(*piece);
  const size_t strokesPerX = size_t(glyphTable[size_t('x')].floatCount / 6);
  EXPECT_EQ(ReadDrawing(words).strokes.size(), size_t(DrumPiece::kLetterCount) * strokesPerX);
  EXPECT_EQ(renderer.transformDepth, 0);
}

}  // namespace
