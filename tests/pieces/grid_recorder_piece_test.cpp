// The grid recorder piece: placing letters with their keystroke times, words formed by the
// separators (ten letters at most, the rest waiting), the replay in the rhythm of the typing,
// backspace inside the word being typed, the cursor's wraps, and the capacities.
#include "pieces/grid_recorder_piece.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "drawn_paths.h"
#include "piece_test_support.h"
#include "tests/support/piece_probe.h"

namespace {

int32_t UsedLetters(const GridRecorderPiece& grid) {
  int32_t n = 0;
  for (const GridLetter& letter : StateOf(grid).letters) n += letter.used;
  return n;
}

int32_t ActiveWords(const GridRecorderPiece& grid) {
  int32_t n = 0;
  for (const GridWord& word : StateOf(grid).words) n += word.active;
  return n;
}

constexpr int32_t L = KEY_LEFT, U = KEY_UP, R = KEY_RIGHT, D = KEY_DOWN, BS = KEY_BACKSPACE;

// Pixels of cell (c, r): 0.03 by 0.0225 world units each, cell (20, 20) at the centre.
double CellLeft(double c) { return 512 + (-0.6 + c * 0.03) * 768; }
double CellTop(double r) { return 384 + (-0.45 + r * 0.0225) * 768; }

class GridRecorderPieceTest : public PieceFixture {
 protected:
  std::unique_ptr<GridRecorderPiece> piece = std::make_unique<GridRecorderPiece>();
  auto& State() { return StateOf(*piece); }

  static void Press(GridRecorderPiece& piece, int32_t code, int times = 1) {
    for (int i = 0; i < times; ++i) piece.Key(code);
  }
};

TEST_F(GridRecorderPieceTest, EmptyPieceDrawsOnlyTheCursorInCell2020) {
  Drawing drawing = ReadDrawing(Frame(*piece));
  EXPECT_TRUE(drawing.strokes.empty());
  ASSERT_EQ(drawing.polygons.size(), 2u);
  Box box = BoxOf(drawing.polygons);
  EXPECT_NEAR(box.left, CellLeft(20), 1);
  EXPECT_NEAR(box.right, CellLeft(21), 1);
  EXPECT_NEAR(box.top, CellTop(20), 1);
  EXPECT_NEAR(box.bottom, CellTop(21), 1);
  EXPECT_EQ(renderer.transformDepth, 0);
}

TEST_F(GridRecorderPieceTest, AWordReplaysInTheRhythmOfItsTyping) {
  const uint32_t stamps[] = {1000, 1300, 1700, 2000};
  for (int i = 0; i < 4; ++i) {
    At(stamps[i]);
    Type(*piece, std::string(1, "abc "[i]));
  }
  EXPECT_EQ(State().cursorX, 24);
  EXPECT_EQ(State().cursorY, 20);
  EXPECT_EQ(State().lastLetter, -1);
  const GridWord& word = State().words[99];  // taken from the highest index down
  ASSERT_EQ(ActiveWords(*piece), 1);
  ASSERT_EQ(word.count, 4);
  const int32_t delays[] = {300, 400, 300, 2000};  // the last keeps its own time stamp
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(word.wordLetters[i], &State().letters[i]) << i;
    EXPECT_EQ(State().letters[i].character, uint8_t("abc "[i])) << i;
    EXPECT_EQ(State().letters[i].targetX, 20 + i) << i;
    EXPECT_EQ(State().letters[i].targetY, 20) << i;
    EXPECT_EQ(State().letters[i].time, delays[i]) << i;
  }
  EXPECT_EQ(word.replayX, 23);
  EXPECT_EQ(word.replayY, 20);

  // Each step waits strictly longer than the delay of the letter about to move.
  struct Step {
    uint32_t t;
    int moved;  // index of the letter that jumps, -1 for none
    int32_t cell;
  } steps[] = {{2000, 0, 23}, {2400, -1, 0}, {2401, 1, 24}, {2701, -1, 0}, {2702, 2, 25},
               {4702, -1, 0}, {4703, 3, 26}, {5003, -1, 0}, {5004, 0, 27}};
  int32_t replayIndex = 0;
  for (const Step& step : steps) {
    At(step.t);
    int32_t before[4];
    for (int i = 0; i < 4; ++i) before[i] = State().letters[i].targetX;
    Frame(*piece);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(State().letters[i].targetX, i == step.moved ? step.cell : before[i]) << step.t << " letter " << i;
    if (step.moved >= 0) {
      replayIndex = (replayIndex + 1) % 4;
      EXPECT_EQ(word.replayX, step.cell + 1) << step.t;
      EXPECT_EQ(word.lastStepTime, int32_t(step.t)) << step.t;
    }
    EXPECT_EQ(word.replayIndex, replayIndex) << step.t;
  }
  EXPECT_EQ(State().letters[0].targetY, 20);
}

TEST_F(GridRecorderPieceTest, LettersStandOnTheLowerEdgeOfTheirCellsAndGlide) {
  Type(*piece, "a ");  // at time 0: both delays are 0
  // At time 1 the word's first step sends a onto the space's cell, (21, 20); the frame still
  // draws it where it was typed.
  At(1);
  Box box = BoxOf(ReadDrawing(Frame(*piece)).glyphs.at(0));
  EXPECT_NEAR(box.left, CellLeft(20), 1);
  EXPECT_NEAR(box.right, CellLeft(20.5), 1);
  EXPECT_NEAR(box.bottom, CellTop(21), 1);
  EXPECT_NEAR(box.top, CellTop(20.5), 1);
  // The replay comes after the letters are drawn and eased: the next frame still draws a in
  // place, the one after a fifth of the way on.
  box = BoxOf(ReadDrawing(Frame(*piece)).glyphs.at(0));
  EXPECT_NEAR(box.left, CellLeft(20), 1);
  box = BoxOf(ReadDrawing(Frame(*piece)).glyphs.at(0));
  EXPECT_NEAR(box.left, CellLeft(20.2), 1);
  for (int frame = 0; frame < 60; ++frame) Frame(*piece);
  box = BoxOf(ReadDrawing(Frame(*piece)).glyphs.at(0));
  EXPECT_NEAR(box.left, CellLeft(21), 1);
  EXPECT_NEAR(box.bottom, CellTop(21), 1);
}

TEST_F(GridRecorderPieceTest, SeparatorsCloseWordsAndMoveTheCursor) {
  struct Case {
    const char* name;
    std::vector<int32_t> keys;
    int32_t cursorX, cursorY, letters, words;
  } cases[] = {
      {"space with no word", {' '}, 21, 20, 0, 0},
      {"enter with no word", {KEY_ENTER}, 20, 21, 0, 0},
      {"left with no word", {L}, 19, 20, 0, 0},
      {"up with no word", {U}, 20, 19, 0, 0},
      {"down with no word", {D}, 20, 21, 0, 0},
      {"right with no word", {R}, 21, 20, 0, 0},
      {"a line feed is placed and forms a word", {KEY_LINE_FEED}, 21, 20, 1, 1},
      {"an arrow closes a word as its last letter", {'a', 'b', L}, 21, 20, 3, 1},
      {"enter closes a word as its last letter", {'a', KEY_ENTER}, 21, 21, 2, 1},
      {"a pasted byte above 127 is a letter", {int32_t(int8_t('\xe9'))}, 21, 20, 1, 0},
      {"right wraps from 39 to 0", std::vector<int32_t>(20, R), 0, 20, 0, 0},
      {"left wraps from 0 to 39", std::vector<int32_t>(21, L), 39, 20, 0, 0},
      {"up wraps from 0 to 39", std::vector<int32_t>(21, U), 20, 39, 0, 0},
      {"down wraps from 39 to 0", std::vector<int32_t>(20, D), 20, 0, 0, 0},
  };
  for (const Case& c : cases) {
    GridRecorderPiece grid;
    for (int32_t code : c.keys) grid.Key(code);
    EXPECT_EQ(StateOf(grid).cursorX, c.cursorX) << c.name;
    EXPECT_EQ(StateOf(grid).cursorY, c.cursorY) << c.name;
    EXPECT_EQ(UsedLetters(grid), c.letters) << c.name;
    EXPECT_EQ(ActiveWords(grid), c.words) << c.name;
  }
}

TEST_F(GridRecorderPieceTest, BackspaceTakesApartOnlyTheWordBeingTyped) {
  Type(*piece, "ab");
  piece->Key(BS);
  EXPECT_EQ(UsedLetters(*piece), 1);
  EXPECT_EQ(State().cursorX, 21);  // on b's cell
  piece->Key(BS);
  EXPECT_EQ(UsedLetters(*piece), 0);
  EXPECT_EQ(State().cursorX, 20);
  piece->Key(BS);
  EXPECT_EQ(State().cursorX, 20);
  EXPECT_EQ(State().lastLetter, -1);

  Type(*piece, "cd ");
  piece->Key(BS);  // the word is formed: nothing to take back
  EXPECT_EQ(UsedLetters(*piece), 3);
  EXPECT_EQ(State().cursorX, 23);
}

TEST_F(GridRecorderPieceTest, AfterABackspaceTheNextDelayCountsFromTheEarlierKeystroke) {
  At(1000);
  Type(*piece, "a");
  At(1500);
  Type(*piece, "b");
  EXPECT_EQ(State().letters[0].time, 500);
  At(1600);
  piece->Key(BS);
  At(1800);
  Type(*piece, "c");
  EXPECT_EQ(State().letters[0].time, 800);
  EXPECT_EQ(State().letters[1].character, 'c');  // the freed record is taken again
  EXPECT_EQ(State().letters[1].prev, 0);
  EXPECT_EQ(State().letters[1].time, 1800);
}

TEST_F(GridRecorderPieceTest, AWordTakesTenLettersAndTheRestWaitForTheNext) {
  Type(*piece, "abcdefghijkl ");
  const GridWord& first = State().words[99];
  ASSERT_EQ(first.count, 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(first.wordLetters[i], &State().letters[i]) << i;
  EXPECT_EQ(first.replayX, 29);
  for (int i = 10; i < 13; ++i) EXPECT_EQ(State().letters[i].inWord, 0) << i;
  EXPECT_EQ(State().lastLetter, -1);
  // The waiting k, l and space come first in the next word.
  Type(*piece, "x ");
  const GridWord& second = State().words[98];
  ASSERT_EQ(second.count, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(second.wordLetters[i], &State().letters[10 + i]) << i;
  EXPECT_EQ(second.replayX, 34);
  EXPECT_EQ(second.replayY, 20);
}

TEST_F(GridRecorderPieceTest, FullLetterTableStillMovesTheCursorAndFormsWords) {
  Paste(*piece, std::string(1000, 'a'));
  EXPECT_EQ(UsedLetters(*piece), 1000);
  piece->Key('b');  // not placed, but the cursor steps on
  EXPECT_EQ(State().lastLetter, 999);
  piece->Key(' ');  // forms a word of the first ten waiting letters
  EXPECT_EQ(ActiveWords(*piece), 1);
  EXPECT_EQ(State().words[99].count, 10);
  EXPECT_EQ(State().words[99].replayX, State().letters[9].targetX);
  EXPECT_EQ(State().lastLetter, -1);
  EXPECT_EQ(State().cursorX, (20 + 1002) % 40);
}

TEST_F(GridRecorderPieceTest, WithAllWordsLiveSeparatorsBecomeLetters) {
  for (int i = 0; i < 100; ++i) Type(*piece, "ab ");
  EXPECT_EQ(ActiveWords(*piece), 100);
  Type(*piece, "c d");
  EXPECT_EQ(UsedLetters(*piece), 303);
  EXPECT_EQ(State().lastLetter, 302);
  Press(*piece, BS, 3);
  EXPECT_EQ(UsedLetters(*piece), 300);
  EXPECT_EQ(State().cursorX, (20 + 300) % 40);  // on c's cell
  piece->Key(BS);
  EXPECT_EQ(UsedLetters(*piece), 300);
}

TEST_F(GridRecorderPieceTest, ReplayColumnsRunTo40BeforeGoingRound) {
  Press(*piece, R, 18);
  Type(*piece, "a ");  // at time 0: both delays are 0
  EXPECT_EQ(State().words[99].replayX, 39);
  const int32_t targets[][2] = {{39, 39}, {39, 40}, {0, 40}, {0, 1}};
  for (int frame = 0; frame < 4; ++frame) {
    At(uint32_t(frame + 1));
    Frame(*piece);
    EXPECT_EQ(State().letters[0].targetX, targets[frame][0]) << frame;
    EXPECT_EQ(State().letters[1].targetX, targets[frame][1]) << frame;
  }
}

TEST_F(GridRecorderPieceTest, ALongPasteFillsTheTablesAndKeepsReplaying) {
  std::string text;
  while (text.size() < 70000) text += "word\r\n\xe9 x";
  text.resize(70000);
  Paste(*piece, text);
  EXPECT_EQ(UsedLetters(*piece), 1000);
  EXPECT_EQ(ActiveWords(*piece), 100);
  for (int frame = 0; frame < 50; ++frame) {
    At(uint32_t(frame * 60));
    Frame(*piece);
  }
  EXPECT_EQ(renderer.transformDepth, 0);
  EXPECT_GE(State().cursorX, 0);
  EXPECT_LT(State().cursorX, 40);
  EXPECT_GE(State().cursorY, 0);
  EXPECT_LT(State().cursorY, 40);
}

}  // namespace
