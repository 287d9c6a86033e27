// The annotate piece, read from what it draws: the labels beside the column (their texts, their
// places beside their characters, one size whatever the zoom, upright while the column spins),
// the column's characters and its cursor easing to fit the screen, the turn of every character
// over time, the keys, and the full text.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "drawn_paths.h"
#include "pieces/annotate_piece.h"
#include "piece_test_support.h"
#include "render/text/stroke_font.h"

namespace {

class AnnotatePieceTest : public PieceFixture {};

constexpr double kPixelsPerUnit = 768;  // one world unit on the 1024 x 768 surface
constexpr double kCentreX = 512, kCentreY = 384;
// A label's font unit in pixels, at every zoom: 0.8 * zoom * (0.02 / zoom) world units.
constexpr double kLabelUnit = 0.016 * kPixelsPerUnit;
// Pixels: what float steps and the export's six digits leave at (x, y), more far off the screen.
double Tolerance(double x = kCentreX, double y = kCentreY) {
  return 0.1 + 1e-5 * std::fmax(std::fabs(x - kCentreX), std::fabs(y - kCentreY));
}

// The column's size factor after `frames` frames of a piece holding `length` characters: each
// frame a quarter of the way from 0.4 toward 1.5 / (length + 1). The pans likewise, from 0.
struct Layout {
  double zoom = 0.4, panX = 0, panY = 0;
};
Layout LayoutAfter(size_t length, int frames) {
  const double n = double(length + 1);
  Layout l;
  for (int i = 0; i < frames; ++i) {
    l.zoom += (1.5 / n - l.zoom) * 0.25;
    l.panX += (-n / 3 - l.panX) * 0.25;
    l.panY += (0.5 / n - l.panY) * 0.25;
  }
  return l;
}
// Pixels per unit of the column: 0.8 * zoom world units.
double ColumnUnit(const Layout& l) { return 0.8 * l.zoom * kPixelsPerUnit; }

bool HasStrokes(char c) { return glyphTable[uint8_t(c)].floatCount > 0; }

// One character of the column as drawn: its upright copy and its copy turned half a turn in the
// screen's plane, and, for a glyph with a point on its baseline, its origin on the column's
// axis, halfway between that point's two copies (the spin about the axis leaves baseline points
// where they are).
struct ColumnCharacter {
  size_t index;  // in the text
  std::vector<Path> upright, turned;
  std::optional<PathPoint> origin;
};

// A frame read back: the labels' glyphs in drawing order, every line drawn, and the column's
// characters, which come last: two glyphs for every character with strokes.
struct Annotation {
  std::vector<std::vector<Path>> labelGlyphs;
  std::vector<Path> strokes;
  std::vector<ColumnCharacter> column;
};

Annotation ReadFrame(const std::string& words, const std::string& text) {
  const Drawing drawing = ReadDrawing(words);
  Annotation frame;
  frame.strokes = drawing.strokes;
  size_t visible = 0;
  for (char c : text) visible += HasStrokes(c);
  if (drawing.glyphs.size() < 2 * visible) {
    ADD_FAILURE() << drawing.glyphs.size() << " glyphs drawn, fewer than the column's " << 2 * visible;
    return frame;
  }
  const size_t labels = drawing.glyphs.size() - 2 * visible;
  frame.labelGlyphs.assign(drawing.glyphs.begin(), drawing.glyphs.begin() + std::ptrdiff_t(labels));
  size_t g = labels;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!HasStrokes(text[i])) continue;
    ColumnCharacter character{i, drawing.glyphs[g], drawing.glyphs[g + 1], std::nullopt};
    g += 2;
    const GlyphEntry& entry = glyphTable[uint8_t(text[i])];
    for (size_t s = 0; s < size_t(entry.floatCount / 6) && !character.origin; ++s) {
      for (size_t end = 0; end < 2 && !character.origin; ++end) {
        if (entry.segments[6 * s + 3 * end + 1] != 0 || s >= character.upright.size() || s >= character.turned.size())
          continue;
        const PathPoint a = character.upright[s][end], b = character.turned[s][end];
        character.origin = PathPoint{(a.x + b.x) / 2, (a.y + b.y) / 2};
      }
    }
    frame.column.push_back(character);
  }
  return frame;
}

// The column's axis (the x of every origin) and the pixel row of character i, from the origins
// that can be read and the step between characters: checks that the origins stand on one
// vertical line, `step` apart.
struct ColumnPlaces {
  double axis = 0;
  double Row(size_t i) const { return firstRow + (double(i) - double(first)) * step; }
  size_t first = 0;
  double firstRow = 0, step = 0;
};

testing::AssertionResult PlaceColumn(const Annotation& frame, double step, ColumnPlaces& places) {
  bool found = false;
  for (const ColumnCharacter& c : frame.column) {
    if (!c.origin) continue;
    if (!found) {
      places = {c.origin->x, c.index, c.origin->y, step};
      found = true;
    }
    if (std::fabs(c.origin->x - places.axis) > Tolerance())
      return testing::AssertionFailure() << "character " << c.index << " stands at x " << c.origin->x
                                         << ", off the axis at " << places.axis;
    if (std::fabs(c.origin->y - places.Row(c.index)) > Tolerance(c.origin->x, c.origin->y))
      return testing::AssertionFailure() << "character " << c.index << " stands at y " << c.origin->y << ", not "
                                         << places.Row(c.index) << ": " << step << " pixels a character";
  }
  if (!found) return testing::AssertionFailure() << "no character of the column has a baseline point";
  return testing::AssertionSuccess();
}

// Reads the label `text` from the label glyphs at `next` on: each of its characters with strokes
// is the next glyph, stroke for stroke as the font has it, upright, kLabelUnit pixels a unit and
// 0.7 units after the one before. Sets `origin` to where the label starts.
testing::AssertionResult ReadLabel(const Annotation& frame, size_t& next, const std::string& text, PathPoint& origin) {
  bool placed = false;
  for (size_t k = 0; k < text.size(); ++k) {
    const GlyphEntry& entry = glyphTable[uint8_t(text[k])];
    if (entry.floatCount <= 0) continue;
    if (next >= frame.labelGlyphs.size())
      return testing::AssertionFailure() << "label \"" << text << "\": the labels end before character " << k;
    const std::vector<Path>& glyph = frame.labelGlyphs[next++];
    if (glyph.size() != size_t(entry.floatCount / 6))
      return testing::AssertionFailure() << "label \"" << text << "\", character " << k << ": " << glyph.size()
                                         << " strokes drawn for the font's " << entry.floatCount / 6;
    for (size_t s = 0; s < glyph.size(); ++s) {
      for (size_t end = 0; end < 2; ++end) {
        const float* f = entry.segments + 6 * s + 3 * end;
        const PathPoint font = {kLabelUnit * (f[0] + 0.7 * double(k)), kLabelUnit * f[1]};
        const PathPoint drawn = glyph[s][end];
        if (!placed) {
          origin = {drawn.x - font.x, drawn.y - font.y};
          placed = true;
        }
        const double within = Tolerance(drawn.x, drawn.y);
        if (std::fabs(drawn.x - origin.x - font.x) > within || std::fabs(drawn.y - origin.y - font.y) > within)
          return testing::AssertionFailure() << "label \"" << text << "\", character " << k << " ('" << text[k]
                                             << "'), stroke " << s << " is not the font's";
      }
    }
  }
  return testing::AssertionSuccess();
}

bool IsNear(const PathPoint& p, double x, double y) {
  const double within = Tolerance(x, y);
  return std::fabs(p.x - x) <= within && std::fabs(p.y - y) <= within;
}

testing::AssertionResult Near(const PathPoint& p, double x, double y) {
  if (IsNear(p, x, y)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "at (" << p.x << ", " << p.y << "), not (" << x << ", " << y << ")";
}

bool HasStroke(const Annotation& frame, double x1, double y1, double x2, double y2) {
  for (const Path& s : frame.strokes)
    if (IsNear(s[0], x1, y1) && IsNear(s[1], x2, y2)) return true;
  return false;
}

// The labels beside one character: word and mark labels at the row's origin, in the order
// drawn, then the character label 19 units to its left with its leader.
struct Row {
  size_t index;
  std::vector<std::string> labels;
  std::string characterLabel;
};

// Every row's labels read in order from the frame, each where it belongs beside the column, and
// nothing else among the labels.
void ExpectLabels(const Annotation& frame, const ColumnPlaces& places, const std::vector<Row>& rows,
                  const std::string& name) {
  size_t next = 0;
  for (const Row& row : rows) {
    const double x = places.axis + 5 * kLabelUnit, y = places.Row(row.index);
    PathPoint origin{};
    for (const std::string& label : row.labels) {
      ASSERT_TRUE(ReadLabel(frame, next, label, origin)) << name;
      EXPECT_TRUE(Near(origin, x, y)) << name << ": \"" << label << "\" beside character " << row.index;
    }
    ASSERT_TRUE(ReadLabel(frame, next, row.characterLabel, origin)) << name;
    EXPECT_TRUE(Near(origin, x - 19 * kLabelUnit, y)) << name << ": \"" << row.characterLabel << "\"";
    EXPECT_TRUE(HasStroke(frame, x - kLabelUnit, y, x - 10 * kLabelUnit, y))
        << name << ": the leader beside character " << row.index;
  }
  EXPECT_EQ(next, frame.labelGlyphs.size()) << name << ": glyphs among the labels that are no label";
}

// A text of `words` words "a" and the rows their labels make.
std::pair<std::string, std::vector<Row>> ManyWords(int words) {
  std::string text;
  std::vector<Row> rows;
  for (int w = 1; w <= words; ++w) {
    const std::string number = std::string(w < 10 ? 1 : 0, '0') + std::to_string(w);
    rows.push_back({text.size(), {"word " + number + " \"a\""}, "character " + number});
    text += w < words ? "a " : "a";
  }
  return {text, rows};
}

TEST_F(AnnotatePieceTest, LabelsNameEveryWordItsFirstCharacterAndTheFirstOfEachMark) {
  const std::string longWord(300, 'w');
  const auto [hundredWords, hundredRows] = ManyWords(100);
  struct Case {
    std::string typed;  // key codes as unsigned bytes
    std::string text;   // what the piece stores, and the column shows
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
      // The hundredth word's number has three digits.
      {hundredWords, hundredWords, hundredRows},
  };
  for (const Case& c : cases) {
    auto piece = std::make_unique<AnnotatePiece>();
    Type(*piece, c.typed);
    const Annotation frame = ReadFrame(Frame(*piece), c.text);
    EXPECT_EQ(renderer.transformDepth, 0);
    if (c.rows.empty()) {
      EXPECT_TRUE(frame.labelGlyphs.empty()) << c.typed;
      EXPECT_TRUE(frame.column.empty()) << c.typed;
      continue;
    }
    ColumnPlaces places;
    ASSERT_TRUE(PlaceColumn(frame, 0.7 * ColumnUnit(LayoutAfter(c.text.size(), 1)), places)) << c.typed;
    ExpectLabels(frame, places, c.rows, c.typed);
  }
  EXPECT_EQ(renderer.transformDepth, 0);
}

TEST_F(AnnotatePieceTest, AnEmptyColumnGrowsItsCursorIntoView) {
  // Only the cursor, its size following the zoom from 0.4 toward 1.5: 0.675 in the first frame,
  // then 0.88125 and 1.0359375.
  auto piece = std::make_unique<AnnotatePiece>();
  for (int frames = 1; frames <= 3; ++frames) {
    const Drawing drawing = ReadDrawing(Frame(*piece));
    EXPECT_TRUE(drawing.strokes.empty());
    ASSERT_EQ(drawing.polygons.size(), 2u);  // the filled box, as two triangles
    // The box 0.7 units along the column (down the screen) and 1 unit across it (to the right),
    // from the column's origin: the pans turned with the column, down and to the left.
    const Layout l = LayoutAfter(0, frames);
    const double unit = ColumnUnit(l);
    const double x = kCentreX - l.panY * unit, y = kCentreY + l.panX * unit;
    const Box box = BoxOf(drawing.polygons);
    EXPECT_NEAR(box.left, x, 1) << frames;
    EXPECT_NEAR(box.right, x + unit, 1) << frames;
    EXPECT_NEAR(box.top, y, 1) << frames;
    EXPECT_NEAR(box.bottom, y + 0.7 * unit, 1) << frames;
  }
}

TEST_F(AnnotatePieceTest, TheColumnEasesToFitTheScreen) {
  // At rest the zoom is 1.5 / n and the pan -n / 3 along the column (n characters and the
  // cursor): the column starts a tenth of the screen's height from its top and each character
  // takes 0.84 / n of the height, whatever the length. 9 and 27 characters leave the cursor
  // turned flat (180 and 540 degrees).
  for (size_t length : {9u, 27u}) {
    auto piece = std::make_unique<AnnotatePiece>();
    const std::string text(length, 'l');
    Type(*piece, text);
    for (int frame = 0; frame < 100; ++frame) Frame(*piece);
    const std::string words = Frame(*piece);
    const Annotation frame = ReadFrame(words, text);
    ASSERT_EQ(frame.column.size(), length);
    const double n = double(length + 1), step = 0.84 / n * kPixelsPerUnit;
    ColumnPlaces places;
    ASSERT_TRUE(PlaceColumn(frame, step, places)) << length;
    EXPECT_NEAR(places.Row(0), kCentreY - 0.4 * kPixelsPerUnit, Tolerance()) << length;
    EXPECT_NEAR(places.axis, kCentreX - 0.8 * (1.5 / n) * (0.5 / n) * kPixelsPerUnit, Tolerance()) << length;
    // The labels keep their size at this zoom too.
    ExpectLabels(frame, places, {{0, {"word 01 \"" + text + "\""}, "character 01"}}, text);
    // The cursor stands at the end of the column.
    const Box cursor = BoxOf(ReadDrawing(words).polygons);
    EXPECT_NEAR(cursor.top, places.Row(length), 1) << length;
    EXPECT_NEAR(cursor.bottom, places.Row(length) + step, 1) << length;
  }
}

// The turn of character i of a column of l's, in degrees: from its stem, the font's first
// stroke, which runs from the foot on the axis 0.82 units up the glyph, `stemLength` pixels
// across the screen when unturned. The spin shortens the stem across the screen by the cosine of the turn,
// mirrored between the two copies, and takes its top out of the screen's plane by the sine;
// the projection draws a point of depth z (world units) 384 z / 900 world units lower, the same
// for both copies.
double Turn(const Annotation& frame, size_t i, double stemLength) {
  const ColumnCharacter& c = frame.column.at(i);
  const Path &upright = c.upright.at(0), &turned = c.turned.at(0);
  const double across = ((upright[1].x - upright[0].x) - (turned[1].x - turned[0].x)) / 2;
  const double down = upright[1].y - upright[0].y;
  return std::atan2(down / (stemLength * 384 / 900), across / stemLength) * 180 / std::numbers::pi;
}

TEST_F(AnnotatePieceTest, EveryCharacterTurnsATenthOfADegreeAMillisecondAnd20DegreesAheadOfTheOneBefore) {
  auto piece = std::make_unique<AnnotatePiece>();
  const std::string text = "llll";
  Type(*piece, text);
  for (int frame = 0; frame < 100; ++frame) Frame(*piece);  // at rest
  const Annotation still = ReadFrame(Frame(*piece), text);
  ASSERT_EQ(still.column.size(), 4u);
  // At time 0 character 0 stands unturned: its stem runs straight across the screen.
  const double stemLength = still.column[0].upright[0][1].x - still.column[0].upright[0][0].x;
  EXPECT_NEAR(stemLength, 0.82 * ColumnUnit(LayoutAfter(4, 200)), Tolerance());
  for (uint32_t t : {0u, 100u, 450u, 900u, 1300u, 1800u, 2500u, 3599u}) {
    At(t);
    const Annotation frame = ReadFrame(Frame(*piece), text);
    ASSERT_EQ(frame.column.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      const double expected = std::fmod(0.1 * t + 20.0 * double(i), 360.0);
      const double turn = Turn(frame, i, stemLength);
      EXPECT_NEAR(std::remainder(turn - expected, 360.0), 0, 0.5) << "at " << t << " ms, character " << i;
    }
    // The labels neither turn nor move away from their characters.
    ColumnPlaces places;
    ASSERT_TRUE(PlaceColumn(frame, 0.7 * ColumnUnit(LayoutAfter(4, 200)), places)) << t;
    ExpectLabels(frame, places, {{0, {"word 01 \"llll\""}, "character 01"}}, "at " + std::to_string(t));
  }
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
