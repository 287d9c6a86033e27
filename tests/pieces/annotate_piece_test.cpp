// The annotate piece: the labels beside the column, the keys, and the full text.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "pieces/annotate_piece.h"
#include "piece_test_support.h"
#include "render/primitives.h"
#include "render/stroke_font.h"

namespace {

class AnnotatePieceTest : public PieceFixture {};

// The labels beside one character: word and mark labels at the row's origin, in the order
// drawn, then the character label with its leader.
struct Row {
  int index;
  std::vector<std::string> labels;
  std::string characterLabel;
};

// The first frame of a piece holding `text`, at t = 0: the column's layout has closed a quarter
// of the way from its start toward the text's.
std::string ExpectedFirstFrame(const std::string& text, const std::vector<Row>& rows) {
  const float n = float(text.size() + 1);
  const float zoom = 0.4f + (1.5f / n - 0.4f) * 0.25f;
  const float panX = (-0.33333334f * n - 0) * 0.25f;
  const float panY = (0.5f / n - 0) * 0.25f;
  return ExportWords([&] {
    PushTransform();
    Rotate(90, 0, 0, 1);
    Scale(0.8f, 0.8f, 1);
    Scale(zoom, zoom, zoom);
    Translate(panX, panY, 0);

    PushTransform();
    const float g = 0.02f / zoom;
    Scale(g, g, g);
    Rotate(-90, 0, 0, 1);
    Translate(5, 0, 0);
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (next < rows.size() && rows[next].index == int(i)) {
        for (const std::string& label : rows[next].labels) DrawString(label.c_str());
        PushTransform();
        DrawLine(-1, 0, 0, -10, 0, 0);
        Translate(-19, 0, 0);
        DrawString(rows[next].characterLabel.c_str());
        PopTransform();
        ++next;
      }
      Translate(0, zoom * 35, 0);
    }
    PopTransform();

    for (size_t i = 0; i < text.size(); ++i) {
      PushTransform();
      Rotate(float(20 * i), 1, 0, 0);
      DrawGlyph(text[i]);
      Rotate(-180, 0, 0, 1);
      DrawGlyph(text[i]);
      PopTransform();
      Translate(0.7f, 0, 0);
    }
    Rotate(float(20 * text.size()), 1, 0, 0);
    DrawQuadFilled(0, 0, 0, 0.7f, -1, 0);
    PopTransform();
  });
}

TEST_F(AnnotatePieceTest, TheFirstWordAndCharacterLabelsAndTheFirstOfEachMark) {
  const std::string longWord(300, 'w');
  struct Case {
    std::string typed;  // key codes as unsigned bytes
    std::string text;   // what the piece stores
    std::vector<Row> rows;
  } cases[] = {
      {"", "", {}},
      {"hi there", "hi there",
       {{0, {"word 01 \"hi\""}, "character 01"}, {3, {"word 02 \"there\""}, "character 03"}}},
      // The full stop belongs to its word; only the first one is named.
      {"Hi. Ok.", "Hi. Ok.",
       {{0, {"word 01 \"Hi.\""}, "character 01"},
        {2, {"\"period\""}, "character 03"},
        {4, {"word 02 \"Ok.\""}, "character 04"}}},
      // A mark named right after a space starts no word; the next character does.
      {"a .b", "a .b",
       {{0, {"word 01 \"a\""}, "character 01"},
        {2, {"\"period\""}, "character 02"},
        {3, {"word 02 \"b\""}, "character 03"}}},
      {" x", " x", {{1, {"word 01 \"x\""}, "character 01"}}},
      // At index 0 a named mark still starts a word.
      {"!?", "!?",
       {{0, {"\"exclamation mark\"", "word 01 \"!?\""}, "character 01"},
        {1, {"\"question  mark\""}, "character 02"}}},
      {"?a ?", "?a ?",
       {{0, {"\"question  mark\"", "word 01 \"?a\""}, "character 01"}, {3, {"word 02 \"?\""}, "character 03"}}},
      // Enter types a space; backspace deletes; an arrow is a character without strokes.
      {"a\rb", "a b", {{0, {"word 01 \"a\""}, "character 01"}, {2, {"word 02 \"b\""}, "character 02"}}},
      {"ab\bc\b\b\b", "", {}},
      {"\x80z", "\x80z", {{0, {"word 01 \"\x80z\""}, "character 01"}}},
      // A label longer than its 256-character buffer keeps its first 255.
      {longWord, longWord, {{0, {("word 01 \"" + longWord + "\"").substr(0, 255)}, "character 01"}}},
  };
  for (const Case& c : cases) {
    auto piece = std::make_unique<AnnotatePiece>();
    Type(*piece, c.typed);
    EXPECT_EQ(Frame(*piece), ExpectedFirstFrame(c.text, c.rows)) << c.typed;
  }
  EXPECT_EQ(renderer.transformDepth, 0);
}

TEST_F(AnnotatePieceTest, AnEmptyColumnGrowsItsCursorIntoView) {
  auto piece = std::make_unique<AnnotatePiece>();
  const std::string expected = ExportWords([] {
    PushTransform();
    Rotate(90, 0, 0, 1);
    Scale(0.8f, 0.8f, 1);
    Scale(0.675f, 0.675f, 0.675f);  // from 0.4 a quarter of the way to 1.5
    Translate(-0.083333336f, 0.125f, 0);
    PushTransform();
    PopTransform();
    DrawQuadFilled(0, 0, 0, 0.7f, -1, 0);
    PopTransform();
  });
  EXPECT_EQ(Frame(*piece), expected);
}

TEST_F(AnnotatePieceTest, APastedLineFeedTypesASpace) {
  auto piece = std::make_unique<AnnotatePiece>(), same = std::make_unique<AnnotatePiece>();
  Paste(*piece, "a\r\nb");
  Type(*same, "a  b");
  EXPECT_EQ(Frame(*piece), Frame(*same));
}

TEST_F(AnnotatePieceTest, AFullTextDropsTheNextCharacterAndStillDraws) {
  auto full = std::make_unique<AnnotatePiece>(), exact = std::make_unique<AnnotatePiece>(),
       short_ = std::make_unique<AnnotatePiece>();
  Paste(*full, std::string(70000, '\xE9'));
  full->Key('a');
  Paste(*exact, std::string(65536, '\xE9'));
  Paste(*short_, std::string(65535, '\xE9'));
  const std::string words = Frame(*full);
  EXPECT_EQ(words, Frame(*exact));
  EXPECT_NE(words, Frame(*short_));
  EXPECT_NE(words.find(" B "), std::string::npos);  // the cursor
  EXPECT_EQ(renderer.transformDepth, 0);
}

}  // namespace
