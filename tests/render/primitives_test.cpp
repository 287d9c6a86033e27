// The primitives' pixels and their export words, byte for byte, and the export's number format.
#include <gtest/gtest.h>

#include "render/primitives.h"
#include "tests/support/test_support.h"

namespace {

class PrimitivesTest : public testing::Test {
 protected:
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
  EXPECT_EQ(ExportWords([] { DrawQuadOutline(0, 0, 0, 0.25f, 0.25f, 0); }),
            "-117 -160 m -117 -352 l B -117 -352 m 75 -352 l B 75 -352 m 75 -160 l B 75 -160 m -117 -160 l B ");
}

TEST_F(PrimitivesTest, SegmentListsCountUpToWholeSegmentsAndGroupWhileExporting) {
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
  DrawPolygon(points, 3);
  EXPECT_EQ(points[1].x, 704.0f);
  EXPECT_EQ(points[2].y, 576.0f);
  EXPECT_FALSE(SurfacePixels().Pixel(520, 390));
}

TEST_F(PrimitivesTest, PushAndPopWriteGroupWordsOnlyWhileExporting) {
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
  SetLineColor(255, 255, 255);
  EXPECT_TRUE(renderer.lineWhite);
  SetLineColor(127, 128, 127);  // 382: nearer black
  EXPECT_FALSE(renderer.lineWhite);
  SetLineColor(128, 128, 127);  // 383: nearer white
  EXPECT_TRUE(renderer.lineWhite);
  SetLineColor(0x1FF, 0x2FF, 0x3FF);  // only the low byte of each channel counts
  EXPECT_TRUE(renderer.lineWhite);
  SetFillColor(0, 0, 0);
  ClearSurface();
  EXPECT_FALSE(SurfacePixels().Pixel(0, 0));
  DrawLine(0, 0, 0, 0.25f, 0, 0);
  EXPECT_TRUE(SurfacePixels().Pixel(512, 384));
}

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
    EXPECT_EQ(std::string(text, size_t(FormatFloat(c.value, text))), c.text) << c.value;
  }
}

TEST(ExportStream, WritesLineFeedsAsCarriageReturnLineFeed) {
  ExportStream stream;
  stream.Write("ignored while closed");
  stream.OpenMemory();
  stream.Write("a\nb\n");
  stream.WriteInt(-2147483647 - 1);
  stream.Write(" ");
  stream.WriteFloat(-1.5);
  EXPECT_EQ(stream.Text(), "a\r\nb\r\n-2147483648 -1.5");
  EXPECT_TRUE(stream.Close());
}

}  // namespace
