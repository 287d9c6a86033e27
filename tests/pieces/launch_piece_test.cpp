// The launch piece: the typed arc, the launch rule, sentences in flight and the limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "pieces/cursor.h"
#include "pieces/launch_piece.h"
#include "piece_test_support.h"
#include "render/text/stroke_font.h"
#include "tests/support/piece_probe.h"

namespace {

class LaunchPieceTest : public PieceFixture {
 protected:
  static const auto& SentenceAt(const LaunchPiece& piece, int i) { return StateOf(piece).sentences[i]; }
  static std::string Line(const LaunchPiece& piece) {
    return std::string(StateOf(piece).typedLine, size_t(StateOf(piece).typedLength));
  }
  static int32_t ActiveCount(const LaunchPiece& piece) {
    int32_t n = 0;
    for (const auto& sentence : StateOf(piece).sentences) n += sentence.active;
    return n;
  }
  static void RunFrames(LaunchPiece& piece, int frames) {
    for (int i = 0; i < frames; ++i) piece.Draw();
  }
};

// A line of text drawn as the typed line and as a sentence in its first frame: its first
// character at (-0.6, 0.25), pointing along `degrees`, size 0.3 / length, bend 3.
void DrawArc(const char* text, float degrees, float length) {
  PushTransform();
  Translate(-0.6f, 0.25f, 0);
  Rotate(degrees, 0, 0, 1);
  const float s = 0.3f / length;
  Scale(s, s, s);
  DrawCurvedString(text, 3);
  PopTransform();
}

TEST_F(LaunchPieceTest, TheTypedLineIsAnArcBesideTheCursor) {
  auto piece = std::make_unique<LaunchPiece>();
  Type(*piece, "hello");
  At(700);
  EXPECT_EQ(Frame(*piece), ExportWords([] {
              DrawArc("hello", 82.5f, 5);  // 90 - 1.5 per character
              DrawQuadOutline(-0.6f, 0.47f, 0, -0.62f, 0.24f, 0);
            }));
  // An empty line draws only the cursor.
  auto empty = std::make_unique<LaunchPiece>();
  EXPECT_EQ(Frame(*empty), ExportWords([] { DrawQuadOutline(-0.6f, 0.47f, 0, -0.62f, 0.24f, 0); }));
}

TEST_F(LaunchPieceTest, ASentenceStartsExactlyWhereTheLineWasDrawn) {
  auto piece = std::make_unique<LaunchPiece>();
  Type(*piece, "hello world.");
  const auto& sentence = SentenceAt(*piece, 0);
  ASSERT_TRUE(sentence.active);
  EXPECT_STREQ(sentence.text, "hello world. ");
  EXPECT_EQ(sentence.length, 13);
  EXPECT_EQ(sentence.angle, 70.5f);
  EXPECT_EQ(sentence.scale, 0.3f / 13);
  EXPECT_EQ(Line(*piece), "");
  EXPECT_EQ(Frame(*piece), ExportWords([] {
              DrawArc("hello world. ", 70.5f, 13);
              DrawQuadFilled(-0.6f, 0.47f, 0, -0.62f, 0.24f, 0);
            }));
  // Then it rises, drifts right, turns and curls toward a full ring.
  EXPECT_EQ(sentence.y, 0.25f - 0.004f);
  EXPECT_EQ(sentence.x, -0.6f + 0.2f / 13);
  EXPECT_EQ(sentence.angle, 67.5f);
  EXPECT_EQ(sentence.bend, 3 + (360.0f / 13 - 3) * 0.2f);
}

TEST_F(LaunchPieceTest, WhenALineIsLaunched) {
  struct Case {
    std::string typed;
    const char* launched;  // null: still on the line
  } cases[] = {
      {"abc.", "abc."},  // no space in the line: nothing added
      {"a b.", "a b. "},
      {"ok.", nullptr},  // only two characters are not punctuation
      {"ok?!x", nullptr},
      {"no stop", nullptr},
      {std::string(44, 'a'), nullptr},
      {std::string(45, 'a'), "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
      {"ab cd ef gh ij kl mn op qr st uv wx yz ab cde", "ab cd ef gh ij kl mn op qr st uv wx yz ab cde "},
      {"x\r", "x"},
      {"a b \r", "a b "},  // already ends in a space
  };
  for (const Case& c : cases) {
    auto piece = std::make_unique<LaunchPiece>();
    Type(*piece, c.typed);
    const auto& sentence = SentenceAt(*piece, 0);
    if (c.launched) {
      ASSERT_TRUE(sentence.active) << c.typed;
      EXPECT_STREQ(sentence.text, c.launched);
      EXPECT_EQ(sentence.length, int32_t(std::strlen(c.launched)));
      EXPECT_EQ(Line(*piece), "");
    } else {
      EXPECT_FALSE(sentence.active) << c.typed;
      EXPECT_EQ(Line(*piece), c.typed);
    }
  }
  // The full-stop path has no length test: only Enter launches this line.
  auto piece = std::make_unique<LaunchPiece>();
  Type(*piece, "ok" + std::string(98, '.'));
  EXPECT_EQ(ActiveCount(*piece), 0);
  piece->Key(KEY_ENTER);
  EXPECT_EQ(SentenceAt(*piece, 0).length, 100);
}

TEST_F(LaunchPieceTest, BackspaceAndArrowsEditOnlyTheLine) {
  auto piece = std::make_unique<LaunchPiece>();
  const std::vector<int32_t> keys = {KEY_BACKSPACE, 'a', 'b', KEY_LEFT, KEY_UP, KEY_RIGHT, KEY_DOWN, KEY_BACKSPACE, 'c'};
  for (int32_t key : keys) piece->Key(key);
  EXPECT_EQ(Line(*piece), "ac");
  EXPECT_EQ(ActiveCount(*piece), 0);
}

TEST_F(LaunchPieceTest, APastedLineBreakLaunchesAnEmptySentenceThatLeavesAtOnce) {
  auto piece = std::make_unique<LaunchPiece>();
  Paste(*piece, "Hi there.\r\n");
  EXPECT_STREQ(SentenceAt(*piece, 0).text, "Hi there. ");
  const auto& empty = SentenceAt(*piece, 1);
  ASSERT_TRUE(empty.active);
  EXPECT_EQ(empty.length, 0);
  EXPECT_EQ(Line(*piece), "\n");

  // Its scale is infinite and it draws no line; its drift takes it past the right edge.
  const std::string words = Frame(*piece);
  EXPECT_NE(words.find(" u  u  U  U "), std::string::npos);
  EXPECT_FALSE(empty.active);
  EXPECT_TRUE(SentenceAt(*piece, 0).active);
  EXPECT_EQ(renderer.transformDepth, 0);
  // The freed record is the lowest free one: the next launch takes it.
  piece->Key(KEY_ENTER);
  EXPECT_STREQ(SentenceAt(*piece, 1).text, "\n");
}

TEST_F(LaunchPieceTest, SentencesLeaveThroughTheRightOrTheTopAndFreeTheirRecords) {
  auto piece = std::make_unique<LaunchPiece>();
  Type(*piece, "abcdefghi.");                  // 10 characters: 0.02 to the right a frame
  Type(*piece, "ok" + std::string(98, '.') + "\r");  // 100 characters: 0.002 a frame
  const auto& shortOne = SentenceAt(*piece, 0);
  const auto& longOne = SentenceAt(*piece, 1);
  RunFrames(*piece, 69);
  EXPECT_TRUE(shortOne.active);
  RunFrames(*piece, 2);
  EXPECT_FALSE(shortOne.active);  // through x = 0.8 after about 70 frames
  RunFrames(*piece, 262 - 71);
  EXPECT_TRUE(longOne.active);
  RunFrames(*piece, 1);
  EXPECT_FALSE(longOne.active);  // through y = -0.8 after 263 frames
  EXPECT_LT(longOne.x, 0.8f);
}

TEST_F(LaunchPieceTest, WithAllSentencesInFlightTheLineStaysAndFillsUp) {
  auto piece = std::make_unique<LaunchPiece>();
  for (int i = 0; i < 100; ++i) Type(*piece, "abc.");
  EXPECT_EQ(ActiveCount(*piece), 100);
  Type(*piece, "a b\r");
  EXPECT_EQ(Line(*piece), "a b ");  // the space is added at the failed launch
  piece->Key(KEY_ENTER);
  EXPECT_EQ(Line(*piece), "a b ");  // but only behind a character other than a space

  // From the 45th character on, every failed launch adds a space behind the x, until the line
  // is full: then neither the space nor any further character is stored.
  Paste(*piece, std::string(70000, 'x'));
  std::string full = "a b " + std::string(41, 'x') + " ";
  while (full.size() < 65535) full += full.size() % 2 ? " " : "x";
  EXPECT_EQ(Line(*piece), full);
  ClearSurface();
  piece->Draw();
  EXPECT_EQ(renderer.transformDepth, 0);

  // Once records are free, the next character (dropped) still launches the full line.
  RunFrames(*piece, 30);
  EXPECT_EQ(ActiveCount(*piece), 0);
  piece->Key('y');
  EXPECT_EQ(SentenceAt(*piece, 0).length, 65535);
  EXPECT_EQ(Line(*piece), "");
  ClearSurface();
  piece->Draw();
}

// The launch rule counted from the whole line on every sentence end, as a reference for the
// count the piece keeps as the line changes: random typing, full stops and backspaces, and the
// 70,000 full stops of a paste.
TEST_F(LaunchPieceTest, TheCountOfOtherCharactersFollowsEveryEdit) {
  auto isEnd = [](char c) { return c == '.' || c == '!' || c == '?'; };
  std::mt19937 random(3);
  const char keys[] = {'a', ' ', '.', '!', '?', KEY_BACKSPACE, KEY_BACKSPACE, 'b'};
  auto piece = std::make_unique<LaunchPiece>();
  std::string line;
  int32_t launched = 0;
  for (int i = 0; i < 20000; ++i) {
    const char key = keys[random() % sizeof keys];
    piece->Key(key);
    if (key == KEY_BACKSPACE) {
      if (!line.empty()) line.pop_back();
    } else {
      line += key;
      const bool launches = isEnd(key) ? std::count_if(line.begin(), line.end(), [&](char c) { return !isEnd(c); }) > 2
                                       : line.size() >= 45;
      if (launches) {
        // A line of words gets a space behind it, also when every record is in flight.
        if (line.find(' ') != std::string::npos && line.back() != ' ') line += ' ';
        if (launched < 100) {
          ++launched;
          line.clear();
        }
      }
    }
    ASSERT_EQ(Line(*piece), line) << i;
  }
  piece = std::make_unique<LaunchPiece>();
  Paste(*piece, "ab" + std::string(70000, '.'));
  EXPECT_EQ(ActiveCount(*piece), 0);
  EXPECT_EQ(Line(*piece).size(), 65535u);
  piece->Key('.');  // dropped: the line is full, and still only two characters are not stops
  piece->Key(KEY_BACKSPACE);
  piece->Key('!');
  EXPECT_EQ(ActiveCount(*piece), 0);
  EXPECT_EQ(Line(*piece), "ab" + std::string(65532, '.') + "!");
}

}  // namespace
