// The primitives' pixels and their export words, byte for byte, and the export's number format.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "render/primitives.h"
#include "tests/support/test_support.h"

namespace {

class PrimitivesTest : public testing::Test {
 protected:
  // At this size the centre is (512, 384) and a unit is 768 pixels, so a coordinate of 0.25 lies
  // 192 pixels from the centre, at column 704 or row 576.
  void SetUp() override { StartRenderer(1024, 768); }
};

TEST_F(PrimitivesTest, LineDrawsFromTheCentreAndWritesItsPath) {
  EXPECT_EQ(ExportWords([] { DrawLine(0, 0, 0, 0.25f, 0, 0); }), "-117 -160 m 75 -160 l B ");
  EXPECT_FALSE(SurfacePixels().Pixel(512, 384));
  EXPECT_FALSE(SurfacePixels().Pixel(703, 384));
  EXPECT_TRUE(SurfacePixels().Pixel(704, 384));  // the end is left out
  EXPECT_TRUE(SurfacePixels().Pixel(600, 383));
  // A stored line's ends are left holding their projected positions.
  Point3 lineStart = {0, 0, 0}, lineEnd = {0.25f, 0, 0};
  DrawStoredLine(lineStart, lineEnd);
  EXPECT_EQ(lineStart.x, 512.0f);
  EXPECT_EQ(lineEnd.x, 704.0f);
}

TEST_F(PrimitivesTest, FilledQuadIsTwoTrianglesWithIntegerVertices) {
  // The right edge is 512 + 0.7 * 768 = 1049.6, cut to 1049 and written as 420. The triangles
  // share the diagonal from (512, 384) to (1049, -384). The export keeps corners that lie off the
  // surface; only the pixels are clipped.
  EXPECT_EQ(ExportWords([] { DrawQuadFilled(0, -1, 0, 0.7f, 0, 0); }),
            "-117 -160 m 420 -160 l 420 608 l B 420 608 m -117 608 l -117 -160 l B ");
  // Pixels (512, 384) to (1049, -384), clipped to the surface: the upper right quarter, and
  // its left column.
  EXPECT_FALSE(SurfacePixels().Pixel(512, 0));
  EXPECT_FALSE(SurfacePixels().Pixel(1023, 383));
  EXPECT_FALSE(SurfacePixels().Pixel(512, 384));
  EXPECT_TRUE(SurfacePixels().Pixel(511, 200));
  EXPECT_TRUE(SurfacePixels().Pixel(700, 385));
}

TEST_F(PrimitivesTest, OutlineQuadWritesFourPathsFromADCAndB) {
  // Each side is a path of its own, starting where the one before it ended. Row 384 is written as
  // -160 and row 576 as -352: exported rows grow upward, pixel rows downward.
  EXPECT_EQ(ExportWords([] { DrawQuadOutline(0, 0, 0, 0.25f, 0.25f, 0); }),
            "-117 -160 m -117 -352 l B -117 -352 m 75 -352 l B 75 -352 m 75 -160 l B 75 -160 m -117 -160 l B ");
}

TEST_F(PrimitivesTest, SegmentListsCountUpToWholeSegmentsAndGroupWhileExporting) {
  // Six floats make a segment. A count of 43 begins an eighth one, which takes floats 42 to 47, so
  // the array has to hold 48.
  float floats[48] = {};
  for (int i = 0; i < 48; ++i) floats[i] = float(i % 6) * 0.01f;
  auto lines = [](const std::string& words) {
    size_t n = 0;
    for (size_t at = words.find(" l B "); at != std::string::npos; at = words.find(" l B ", at + 1)) ++n;
    return n;
  };
  struct Case {
    int32_t count;
    size_t lines;
  } cases[] = {{43, 8}, {42, 7}, {6, 1}, {1, 1}, {0, 0}, {-7, 0}};
  // Zero and negative counts draw no line but still write both group words, so the group is closed
  // whatever the count.
  for (const Case& c : cases) {
    std::string words = ExportWords([&] { DrawSegments(floats, c.count); });
    EXPECT_EQ(lines(words), c.lines) << c.count;
    EXPECT_EQ(words.substr(0, 3), " u ");
    EXPECT_EQ(words.substr(words.size() - 3), " U ");
  }
  EXPECT_EQ(ExportWords([&] { DrawSegments(floats, 0); }), " u  U ");
  EXPECT_EQ(renderer.transformDepth, 0);
}

TEST_F(PrimitivesTest, PolygonLeavesProjectedPointsInTheCallersArray) {
  Point3 points[3] = {{0, 0, 0}, {0.25f, 0, 0}, {0, 0.25f, 0}};
  // The array is overwritten with surface positions, so a caller that wants to draw the same shape
  // again must fill it anew; a second call would project pixels as if they were units.
  DrawPolygon(points, 3);
  EXPECT_EQ(points[1].x, 704.0f);
  EXPECT_EQ(points[2].y, 576.0f);
  EXPECT_FALSE(SurfacePixels().Pixel(520, 390));
}

TEST_F(PrimitivesTest, PushAndPopWriteGroupWordsOnlyWhileExporting) {
  // The two spaces before U are the one that ends the line's path and the one that begins the
  // group word.
  EXPECT_EQ(ExportWords([] {
              PushTransform();
              DrawLine(0, 0, 0, 0.25f, 0, 0);
              PopTransform();
            }),
            " u -117 -160 m 75 -160 l B  U ");
  // With no export being written there is no sink to write to.
  EXPECT_FALSE(Exporting());
  PushTransform();
  PopTransform();
}

TEST_F(PrimitivesTest, ColoursBecomeTheNearerOfBlackAndWhite) {
  // The three channels are added up and compared with half of 3 * 255, which is 382.5; no sum can
  // fall on the boundary.
  SetLineColor(255, 255, 255);
  EXPECT_TRUE(renderer.lineWhite);
  SetLineColor(127, 128, 127);  // 382: nearer black
  EXPECT_FALSE(renderer.lineWhite);
  SetLineColor(128, 128, 127);  // 383: nearer white
  EXPECT_TRUE(renderer.lineWhite);
  SetLineColor(0x1FF, 0x2FF, 0x3FF);  // only the low byte of each channel counts
  EXPECT_TRUE(renderer.lineWhite);
  SetFillColor(0, 0, 0);
  // Clearing paints with the fill colour, now black, while the line colour is still white from
  // above, so the line shows as white pixels.
  ClearSurface();
  EXPECT_FALSE(SurfacePixels().Pixel(0, 0));
  DrawLine(0, 0, 0, 0.25f, 0, 0);
  EXPECT_TRUE(SurfacePixels().Pixel(512, 384));
}

// Plain or exponent form is chosen after rounding: 999999.5 rounds up to seven digits and so
// becomes 1e+006, while 123456 stays plain. At the small end 0.0001 is the last power of ten
// written plainly.
TEST(FormatFloat, SixSignificantDigitsWithThreeDigitExponents) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-0.0, "-0"},
      {1, "1"},
      {-117, "-117"},
      {-629.015625, "-629.016"},
      {394.9921875, "394.992"},
      {0.5, "0.5"},
      {0.0001, "0.0001"},
      {0.00001234567, "1.23457e-005"},
      {1e-6, "1e-006"},
      {1.5e6, "1.5e+006"},
      {123456, "123456"},
      {999999.5, "1e+006"},
      {1234567, "1.23457e+006"},
      {-2.5e300, "-2.5e+300"},
      {1e-310, "1e-310"},
      {3.0 / 0.0, "inf"},
      {-3.0 / 0.0, "-inf"},
  };
  for (const Case& c : cases) {
    char text[32];
    // The string is built from the returned length, so the test does not depend on a terminating
    // NUL.
    EXPECT_EQ(std::string(text, size_t(FormatFloat(c.value, text))), c.text) << c.value;
  }
}

// The integer rounding that stands in for a long double printf: C's "%.5e" digits for every value
// it takes, at ties, at powers of ten and their neighbours, and over random floats and doubles.
TEST(FormatFloat, SixDigitsAsCsScientificFormat) {
  std::vector<double> values = {0.5, 1, 999999.5, 9999995, 1234565, 1234575, 100000.5, 0.000125, 1e-16, 3e-17,
                                9007199254740991.0, 9007199254740992.0, 123456.5, 654321.5};
  for (int x = -17; x <= 16; ++x) {
    const double p = std::pow(10.0, x);
    // The last three factors put a value at or next to a tie in the sixth digit; 9.999995 may also
    // carry into the next power of ten, which changes the exponent.
    for (double v : {p, std::nextafter(p, 0.0), std::nextafter(p, 1e300), 9.999995 * p, 9.999985 * p, 1.000005 * p})
      values.push_back(v);
  }
  uint64_t seed = 0x9E3779B97F4A7C15u;
  // A xorshift generator: the fixed seed repeats the same values on every run, and it must not be
  // zero, or every result would be zero.
  auto next = [&seed] { return seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17; };
  for (int i = 0; i < 200000; ++i) {
    const uint64_t bits = next();
    float f;
    const auto fbits = uint32_t(0x20000000u + bits % 0x3A000000u);  // floats of 1e-19 to 1e17
    std::memcpy(&f, &fbits, sizeof f);
    values.push_back(f);
    double d;
    const uint64_t dbits = 0x3C00000000000000u + (bits >> 8) % 0x0780000000000000u;  // doubles of 1e-19 to 1e17
    std::memcpy(&d, &dbits, sizeof d);
    values.push_back(d);
  }
  int taken = 0;
  for (double v : values) {
    char digits[6];
    int exponent = 0;
    if (!SixDigits(v, digits, &exponent)) {
      // Refusing a value is allowed only below 1e-16 or from 2^53 up; a refusal in between fails
      // the test.
      EXPECT_TRUE(v < 1e-16 || v >= 9007199254740992.0) << v;
      continue;
    }
    ++taken;
    char expected[32], got[32];
    std::snprintf(expected, sizeof expected, "%.5e", v);
    // The six digits carry no terminator, so %.5s limits the read to the five after the point.
    // %+03d writes the sign and at least two exponent digits, as %.5e does.
    std::snprintf(got, sizeof got, "%c.%.5se%+03d", digits[0], digits + 1, exponent);
    ASSERT_STREQ(got, expected) << v;
  }
  EXPECT_GT(taken, 250000);
}

TEST(ExportStream, WritesLineFeedsAsCarriageReturnLineFeed) {
  ExportStream stream;
  stream.Write("ignored while closed");
  stream.OpenMemory();
  stream.Write("a\nb\n");
  // The smallest int is written as a subtraction because 2147483648 does not fit in an int.
  stream.WriteInt(-2147483647 - 1);
  stream.Write(" ");
  stream.WriteFloat(-1.5);
  EXPECT_EQ(stream.Text(), "a\r\nb\r\n-2147483648 -1.5");
  EXPECT_TRUE(stream.Close());
}

}  // namespace
