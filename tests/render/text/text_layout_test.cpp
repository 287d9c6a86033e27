// The one layout of a string: the order of its steps, and the shortcut's pen against the
// transform stack's moves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/geometry/transform.h"
#include "render/text/text_layout.h"
#include "tests/support/test_support.h"

namespace {

// Writes the steps of a layout: the code of each glyph, '>' for an advance, '/' for a new line.
struct StepWriter {
  std::string* steps;
  void Advance() { *steps += '>'; }
  void NextLine() { *steps += '/'; }
};

TEST(TextLayoutTest, EveryCharacterButACarriageReturnIsAGlyphAndAnAdvance) {
  struct Case {
    const char* text;
    const char* steps;  // with '0' for the terminating zero
  } cases[] = {
      {"", "0>"},
      {"Ab", "A>b>0>"},
      {"a\rb", "a>/b>0>"},
      {"\r\r", "//0>"},
      {"a\n\tb", "a>\n>\t>b>0>"},  // a line feed and a tab advance as any glyph
  };
  for (const Case& c : cases) {
    std::string steps;
    StepWriter pen{&steps};
    EXPECT_TRUE(LayOutString(c.text, pen, [&steps](uint8_t code) {
      steps += code == 0 ? '0' : char(code);
      return true;
    }));
    EXPECT_EQ(steps, c.steps) << c.text;
  }
  // A glyph that refuses ends the walk before its advance.
  std::string steps;
  StepWriter pen{&steps};
  EXPECT_FALSE(LayOutString("ab\rc", pen, [&steps](uint8_t code) {
    steps += char(code);
    return code != 'c';
  }));
  EXPECT_EQ(steps, "a>b>/c");
}

// The shortcut places a string's glyphs with the advance and line step turned once; each place
// must be, bit for bit, the translation that the straightforward path's StackPen gives.
TEST(TextLayoutTest, TranslationPenPlacesGlyphsAsTranslateDoes) {
  StartRenderer(1024, 768);
  Translate(0.1f, -0.3f, 2.5f);
  Rotate(37, 1, 0.5f, 0.2f);
  Scale(0.031f, 0.07f, 1.1f);
  const float localX[4] = {StrokeFont::kAdvance, 0, 0, 0}, localY[4] = {0, StrokeFont::kLineStep, 0, 0},
              localZ[4] = {};
  float turnX[4], turnY[4], turnZ[4];
  RotatePoints(localX, localY, localZ, 4, turnX, turnY, turnZ);
  const TransformState& s = renderer.transformState;
  for (const char* text : {"Glyphs", "two\rlines\r\rand one empty", "\r\r\rx"}) {
    std::vector<float> byPen, byTranslate;
    TranslationPen pen(s.translateX, s.translateY, s.translateZ, turnX, turnY, turnZ);
    LayOutString(text, pen, [&](uint8_t) {
      byPen.insert(byPen.end(), {pen.x, pen.y, pen.z});
      return true;
    });
    StackPen stack;
    PushTransform();
    PushTransform();
    LayOutString(text, stack, [&](uint8_t) {
      byTranslate.insert(byTranslate.end(), {s.translateX, s.translateY, s.translateZ});
      return true;
    });
    PopTransform();
    PopTransform();
    ASSERT_EQ(byPen.size(), byTranslate.size()) << text;
    EXPECT_EQ(std::memcmp(byPen.data(), byTranslate.data(), byPen.size() * sizeof(float)), 0) << text;
  }
}

}  // namespace
