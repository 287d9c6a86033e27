// The chain piece: the chain's shape from the typed codes, the keys, and the full text.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "pieces/chain_piece.h"
#include "piece_test_support.h"
#include "render/primitives.h"
#include "render/text/stroke_font.h"

namespace {

class ChainPieceTest : public PieceFixture {};

size_t Count(const std::string& words, const std::string& word) {
  size_t n = 0;
  for (size_t at = words.find(word); at != std::string::npos; at = words.find(word, at + 1)) ++n;
  return n;
}

// One link of the chain as it should look: the turn about x and z in degrees (or the flip of a
// carriage return), then the character.
struct Link {
  float degrees;
  bool flip;
  int32_t code;
};

// The chain at t = 0 (no tumble, filled cursor), most recent character first.
std::string ExpectedChain(const std::vector<Link>& links) {
  return ExportWords([&] {
    PushTransform();
    Scale(0.04f, 0.04f, 0.04f);
    PushTransform();
    DrawQuadFilled(0, -1, 0, 0.7f, 0, 0);
    for (const Link& link : links) {
      if (link.flip) {
        Rotate(180, 1, 0, 1);
        Translate(0, 0, 1);
      } else {
        Rotate(link.degrees, 1, 0, 1);
      }
      Translate(-0.7f, 0, 0);
      DrawGlyph(link.code);
    }
    PopTransform();
    PopTransform();
  });
}

TEST_F(ChainPieceTest, EachCharacterTurnsTheChainByATenthOfItsCode) {
  struct Case {
    std::string pasted;
    std::vector<Link> links;
  } cases[] = {
      {"a", {{9.7f, false, 'a'}}},
      {"ab", {{9.8f, false, 'b'}, {9.7f, false, 'a'}}},  // the a is turned by 9.8 + 9.7
      // Characters without strokes still turn and move what was typed before them.
      {"a ", {{3.2f, false, ' '}, {9.7f, false, 'a'}}},
      {"a\n", {{1.0f, false, '\n'}, {9.7f, false, 'a'}}},      // no line break
      {"a\xE9", {{-2.3f, false, 0xE9}, {9.7f, false, 'a'}}},    // above 127: the other way
      {"a\r", {{0, true, 13}, {9.7f, false, 'a'}}},  // a carriage return flips the chain
  };
  for (const Case& c : cases) {
    auto piece = std::make_unique<ChainPiece>();
    Paste(*piece, c.pasted);
    EXPECT_EQ(Frame(*piece), ExpectedChain(c.links)) << c.pasted;
  }
  EXPECT_EQ(renderer.transformDepth, 0);
}

TEST_F(ChainPieceTest, TheChainTumblesAndTheCursorBlinksWithTheClock) {
  auto piece = std::make_unique<ChainPiece>();
  piece->Key('a');
  At(1500);
  const std::string expected = ExportWords([] {
    PushTransform();
    Rotate(30, 2.2f, 1.1f, 1.3f);  // 0.02 degrees per millisecond
    Scale(0.04f, 0.04f, 0.04f);
    PushTransform();
    DrawQuadOutline(0, -1, 0, 0.7f, 0, 0);
    Rotate(9.7f, 1, 0, 1);
    Translate(-0.7f, 0, 0);
    DrawGlyph('a');
    PopTransform();
    PopTransform();
  });
  EXPECT_EQ(Frame(*piece), expected);
}

TEST_F(ChainPieceTest, BackspaceDeletesTheLastCharacterAndArrowsDoNothing) {
  struct Case {
    std::vector<int32_t> keys;
    std::string same;  // typed into a fresh piece, gives the same picture
  } cases[] = {
      {{'a', 'b', KEY_BACKSPACE}, "a"},
      {{KEY_BACKSPACE}, ""},
      {{'a', KEY_BACKSPACE, KEY_BACKSPACE, 'c'}, "c"},
      {{'a', KEY_LEFT, KEY_UP, KEY_RIGHT, KEY_DOWN}, "a"},
  };
  for (const Case& c : cases) {
    auto piece = std::make_unique<ChainPiece>(), same = std::make_unique<ChainPiece>();
    for (int32_t key : c.keys) piece->Key(key);
    Type(*same, c.same);
    EXPECT_EQ(Frame(*piece), Frame(*same)) << c.same;
  }
}

TEST_F(ChainPieceTest, AFullTextDropsTheNextCharacterAndStillDraws) {
  auto piece = std::make_unique<ChainPiece>();
  Paste(*piece, std::string(70000, '\xE9'));  // no strokes: each link is an empty glyph group
  const std::string full = Frame(*piece);
  EXPECT_EQ(Count(full, " u "), 2u + 65535u);
  piece->Key('a');
  EXPECT_EQ(Frame(*piece), full);

  // Room again: the newest character hangs next to the cursor.
  piece->Key(KEY_BACKSPACE);
  piece->Key('a');
  const std::string words = Frame(*piece);
  EXPECT_EQ(Count(words, " u "), 2u + 65535u);
  EXPECT_GT(Count(words, " l B "), 0u);
  EXPECT_EQ(renderer.transformDepth, 0);
}

}  // namespace
