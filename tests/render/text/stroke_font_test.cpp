// The stroke font's table and the placement of strings, seen through the export words.
#include <gtest/gtest.h>

#include <cstring>

#include "render/text/stroke_font.h"
#include "tests/support/test_support.h"

namespace {

class StrokeFontTest : public testing::Test {
 protected:
  void SetUp() override { StartRenderer(1024, 768); }
};

TEST_F(StrokeFontTest, TableHoldsTheFontsCodesOnly) {
  EXPECT_EQ(glyphTable[uint8_t('-')].floatCount, 18);
  EXPECT_EQ(glyphTable[uint8_t('/')].floatCount, 6);
  EXPECT_EQ(glyphTable[uint8_t('o')].floatCount, 48);
  EXPECT_EQ(glyphTable[uint8_t(' ')].floatCount, 0);
  for (int code = 0; code < 256; ++code) {
    if (code >= 33 && code <= 126)
      EXPECT_GT(glyphTable[code].floatCount, 0) << code;
    else
      EXPECT_EQ(glyphTable[code].floatCount, 0) << code;
  }
  // Stored as hundredths with y upward; unpacked to units with y downward.
  const float* slash = glyphTable[uint8_t('/')].segments;
  const float expected[6] = {0, 0.3f, 0, 0.5f, -0.68f, 0};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(slash[i], expected[i]) << i;
  EXPECT_EQ(packedFont[packedFontSize - 1], 15);
}

TEST_F(StrokeFontTest, GlyphsKeepToTheirBox) {
  for (int code = 33; code <= 126; ++code) {
    const GlyphEntry& g = glyphTable[code];
    for (int i = 0; i < g.floatCount; i += 3) {
      EXPECT_GE(g.segments[i], -0.01f) << char(code);
      EXPECT_LE(g.segments[i], 0.52f) << char(code);
      EXPECT_GE(g.segments[i + 1], -0.84f) << char(code);
      EXPECT_LE(g.segments[i + 1], 0.30f) << char(code);
    }
  }
}

TEST_F(StrokeFontTest, CodesWithoutStrokesStillWriteAGroup) {
  EXPECT_EQ(ExportWords([] { DrawGlyph(' '); }), " u  U ");
  EXPECT_EQ(ExportWords([] { DrawGlyph(-23); }), " u  U ");  // a pasted byte 233
  EXPECT_EQ(ExportWords([] { DrawGlyph(130); }), " u  U ");  // an arrow key's code
}

TEST_F(StrokeFontTest, EmptyStringAdvancesOnceAndRestoresTheState) {
  const TransformState before = renderer.transformState;
  EXPECT_EQ(ExportWords([] { DrawString(""); }), " u  u  u  U  U  U ");
  EXPECT_EQ(renderer.transformDepth, 0);
  EXPECT_EQ(std::memcmp(&before, &renderer.transformState, sizeof before), 0);
}

TEST_F(StrokeFontTest, StringsPlaceCharactersAlongAndDownTheBaseline) {
  auto glyphAt = [](char code, float x, float y) {
    PushTransform();
    Translate(x, y, 0);
    DrawGlyph(code);
    PopTransform();
  };
  auto groupsOf = [](const std::string& words) { return words; };
  // "Ab": A at the origin, b one advance on, then the terminating zero's empty group.
  std::string expected = ExportWords([&] {
    glyphAt('A', 0, 0);
    glyphAt('b', 0.7f, 0);
    glyphAt(0, 1.4f, 0);
  });
  std::string drawn = ExportWords([] { DrawString("Ab"); });
  // The expected words carry one group of their own around each glyph.
  auto strip = [](std::string s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
      if (s.compare(i, 3, " u ") == 0 || s.compare(i, 3, " U ") == 0)
        i += 3;
      else
        out += s[i++];
    }
    return out;
  };
  EXPECT_EQ(strip(groupsOf(drawn)), strip(expected));
  EXPECT_EQ(drawn.substr(0, 9), " u  u  u ");

  // A carriage return goes back to the line's start, 1.5 further down.
  expected = ExportWords([&] {
    glyphAt('a', 0, 0);
    glyphAt('b', 0, 1.5f);
  });
  EXPECT_EQ(strip(ExportWords([] { DrawString("a\rb"); })), strip(expected));
  EXPECT_EQ(renderer.transformDepth, 0);
}

TEST_F(StrokeFontTest, CurvedStringTurnsEachLaterCharacter) {
  // With a bend of 90 the b stands a quarter turn clockwise, 0.7 below the origin.
  std::string expected = ExportWords([] {
    DrawGlyph('a');
    PushTransform();
    Translate(0, 0.7f, 0);
    Rotate(90, 0, 0, 1);
    DrawGlyph('b');
    PopTransform();
  });
  std::string drawn = ExportWords([] { DrawCurvedString("ab", 90); });
  auto lines = [](const std::string& s) {
    std::string out;
    for (size_t at = s.find_first_of("-0123456789"); at != std::string::npos;) {
      size_t end = s.find(" l B ", at);
      if (end == std::string::npos) break;
      out += s.substr(at, end - at) + ";";
      at = s.find_first_of("-0123456789", end);
    }
    return out;
  };
  EXPECT_EQ(lines(drawn), lines(expected));
  EXPECT_EQ(renderer.transformDepth, 0);
  EXPECT_EQ(renderer.transformState.angleZ, 0.0f);
}

}  // namespace
