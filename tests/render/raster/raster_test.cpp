// The pixel rules of lines and polygons, checked on tiny bitmaps pixel by pixel, against
// pictures drawn by hand and against a brute-force reference of the rules.
#include <gtest/gtest.h>

#include <random>

#include "render/raster/raster.h"
#include "tests/support/test_support.h"

namespace {

__extension__ typedef __int128 Int128;

// The line rule, pixel by pixel: k steps along the major axis from the start, the end left out,
// the minor coordinate the exact one rounded to the nearest integer, a tie to the smaller.
void ReferenceLine(Bitmap& bitmap, PixelPoint a, PixelPoint b, int64_t kFirst, int64_t kLast) {
  const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const int64_t dm = xMajor ? dx : dy, dn = xMajor ? dy : dx, d = std::llabs(dm);
  for (int64_t k = kFirst; k <= kLast && k < d; ++k) {
    Int128 num = Int128(k) * dn;  // exact minor offset num / d
    Int128 q = num / d;
    if (num % d != 0 && num < 0) --q;  // floor
    Int128 rem = num - q * d;          // [0, d)
    if (2 * rem > d) ++q;              // nearest, a tie to the smaller
    int64_t major = (xMajor ? a.x : a.y) + (dm < 0 ? -k : k);
    int64_t minor = (xMajor ? a.y : a.x) + int64_t(q);
    int64_t x = xMajor ? major : minor, y = xMajor ? minor : major;
    if (x >= 0 && y >= 0 && x < bitmap.width && y < bitmap.height)
      bitmap.SetPixel(int32_t(x), int32_t(y), false);
  }
}

// Only the steps whose major coordinate falls on the bitmap: enough for lines of any length.
void ReferenceLineVisible(Bitmap& bitmap, PixelPoint a, PixelPoint b) {
  const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const int64_t m0 = xMajor ? a.x : a.y, dm = xMajor ? dx : dy;
  const int64_t size = xMajor ? bitmap.width : bitmap.height;
  for (int64_t m = 0; m < size; ++m) {
    int64_t k = dm < 0 ? m0 - m : m - m0;
    if (k >= 0) ReferenceLine(bitmap, a, b, k, k);
  }
}

// Even-odd at integer sample points: the edges active on row y (ymin <= y < ymax) whose exact
// crossing lies at or left of x.
void ReferencePolygon(Bitmap& bitmap, const std::vector<PixelPoint>& p) {
  const size_t n = p.size();
  for (int32_t y = 0; y < bitmap.height; ++y)
    for (int32_t x = 0; x < bitmap.width; ++x) {
      int crossings = 0;
      for (size_t i = 0; i < n; ++i) {
        PixelPoint a = p[i], b = p[(i + 1) % n];
        if (a.y == b.y) continue;
        if (a.y > b.y) std::swap(a, b);
        if (y < a.y || y >= b.y) continue;
        // crossing a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y) <= x
        if (Int128(y - a.y) * (int64_t(b.x) - a.x) <= Int128(int64_t(x) - a.x) * (int64_t(b.y) - a.y)) ++crossings;
      }
      if (crossings % 2) bitmap.SetPixel(x, y, false);
    }
  for (size_t i = 0; i < n; ++i) ReferenceLineVisible(bitmap, p[i], p[(i + 1) % n]);
}

std::string DrawnLine(int32_t w, int32_t h, PixelPoint a, PixelPoint b) {
  Bitmap bitmap = WhiteBitmap(w, h);
  RasterLine(bitmap, false, a, b);
  return Picture(bitmap);
}

TEST(RasterLine, HalfwayTiesGoToTheSmallerCoordinateInBothDirections) {
  // Exact rows at x = 0..3 are 0, 0.5, 1, 1.5: the halves round down; the end pixel is left out.
  EXPECT_EQ(DrawnLine(5, 3, {0, 0}, {4, 2}),
            "##...\n"
            "..##.\n"
            ".....\n");
  EXPECT_EQ(DrawnLine(5, 3, {4, 2}, {0, 0}),
            ".#...\n"
            "..##.\n"
            "....#\n");
  // Steep: the same rule with the axes swapped.
  EXPECT_EQ(DrawnLine(3, 5, {0, 0}, {2, 4}),
            "#..\n"
            "#..\n"
            ".#.\n"
            ".#.\n"
            "...\n");
}

TEST(RasterLine, AllEightOctantsMatchTheRuleAndLeaveOutTheEnd) {
  const PixelPoint centre = {10, 10};
  const PixelPoint ends[] = {{19, 13}, {13, 19}, {7, 19}, {1, 13}, {1, 7}, {7, 1}, {13, 1}, {19, 7},
                             {19, 10}, {10, 19}, {1, 10}, {10, 1}, {19, 19}, {1, 1}, {19, 1}, {1, 19}};
  for (PixelPoint end : ends) {
    SCOPED_TRACE(testing::Message() << "to " << end.x << "," << end.y);
    Bitmap drawn = WhiteBitmap(21, 21), expected = WhiteBitmap(21, 21);
    RasterLine(drawn, false, centre, end);
    ReferenceLine(expected, centre, end, 0, 100);
    EXPECT_EQ(Picture(drawn), Picture(expected));
    EXPECT_FALSE(drawn.Pixel(centre.x, centre.y));
    EXPECT_TRUE(drawn.Pixel(end.x, end.y));
    // Back again: the same pixels but for the two ends.
    Bitmap back = WhiteBitmap(21, 21);
    RasterLine(back, false, end, centre);
    back.SetPixel(centre.x, centre.y, false);
    drawn.SetPixel(end.x, end.y, false);
    EXPECT_EQ(Picture(back), Picture(drawn));
  }
}

TEST(RasterLine, ZeroLengthDrawsNothingAndWhiteSetsBits) {
  Bitmap bitmap = WhiteBitmap(4, 4);
  RasterLine(bitmap, false, {1, 1}, {1, 1});
  EXPECT_EQ(Picture(bitmap), "....\n....\n....\n....\n");
  bitmap.Fill(false);
  RasterLine(bitmap, true, {0, 3}, {4, 3});
  EXPECT_EQ(Picture(bitmap), "####\n####\n####\n....\n");
}

TEST(RasterLine, ClippedLinesSetExactlyTheUnclippedPixels) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> near(-300, 340);
  for (int i = 0; i < 4000; ++i) {
    PixelPoint a = {near(random), near(random)}, b = {near(random), near(random)};
    Bitmap drawn = WhiteBitmap(37, 29), expected = WhiteBitmap(37, 29);
    RasterLine(drawn, false, a, b);
    ReferenceLine(expected, a, b, 0, 1000);
    ASSERT_EQ(Picture(drawn), Picture(expected)) << a.x << "," << a.y << " to " << b.x << "," << b.y;
  }
}

TEST(RasterLine, ExtremeCoordinatesAreClippedExactly) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
  std::uniform_int_distribution<int32_t> on(0, 40);
  const PixelPoint fixedEnds[] = {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX},
                                  {INT32_MAX, 20}, {-3, INT32_MIN}, {20, 20}};
  for (int i = 0; i < 3000; ++i) {
    PixelPoint a = i < 36 ? fixedEnds[i % 6] : PixelPoint{any(random), any(random)};
    PixelPoint b = i < 36 ? fixedEnds[i / 6] : i % 2 ? PixelPoint{on(random), on(random)} : PixelPoint{any(random), any(random)};
    Bitmap drawn = WhiteBitmap(41, 41), expected = WhiteBitmap(41, 41);
    RasterLine(drawn, false, a, b);
    ReferenceLineVisible(expected, a, b);
    ASSERT_EQ(Picture(drawn), Picture(expected)) << a.x << "," << a.y << " to " << b.x << "," << b.y;
  }
}

TEST(RasterPolygon, FillsEvenOddThenDrawsTheOutline) {
  // A bow tie of two crossing diagonals and two uprights: two triangles meeting at the middle.
  Bitmap bitmap = WhiteBitmap(10, 9);
  const PixelPoint bow[] = {{1, 1}, {8, 7}, {8, 1}, {1, 7}};
  RasterPolygon(bitmap, false, bow, 4);
  EXPECT_EQ(Picture(bitmap),
            "..........\n"
            ".#......#.\n"
            ".##....##.\n"
            ".###..###.\n"
            ".########.\n"
            ".###..###.\n"
            ".##....##.\n"
            ".#......#.\n"
            "..........\n");
}

TEST(RasterPolygon, SelfIntersectingStarLeavesItsCentreEmpty) {
  // A five-pointed star drawn in one stroke: even-odd leaves the pentagon in the middle white.
  const std::vector<PixelPoint> star = {{20, 2}, {31, 36}, {2, 15}, {38, 15}, {9, 36}};
  Bitmap drawn = WhiteBitmap(41, 40), expected = WhiteBitmap(41, 40);
  RasterPolygon(drawn, false, star.data(), star.size());
  ReferencePolygon(expected, star);
  EXPECT_EQ(Picture(drawn), Picture(expected));
  EXPECT_TRUE(drawn.Pixel(20, 20));   // centre of the star
  EXPECT_FALSE(drawn.Pixel(20, 10));  // inside the top point
}

TEST(RasterPolygon, RandomPolygonsPartlyOffTheBitmapMatchTheRule) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int32_t> near(-30, 70);
  std::uniform_int_distribution<int> sides(2, 9);
  for (int i = 0; i < 1500; ++i) {
    std::vector<PixelPoint> polygon(size_t(sides(random)));
    for (PixelPoint& p : polygon) p = {near(random), near(random)};
    Bitmap drawn = WhiteBitmap(43, 37), expected = WhiteBitmap(43, 37);
    RasterPolygon(drawn, false, polygon.data(), polygon.size());
    ReferencePolygon(expected, polygon);
    ASSERT_EQ(Picture(drawn), Picture(expected)) << "polygon " << i;
  }
}

TEST(RasterPolygon, DegenerateShapes) {
  Bitmap bitmap = WhiteBitmap(6, 3);
  const PixelPoint one[] = {{1, 1}};
  RasterPolygon(bitmap, false, one, 1);
  EXPECT_EQ(Picture(bitmap), "......\n......\n......\n");
  // No area: nothing filled, the outline there and back.
  const PixelPoint flat[] = {{1, 1}, {4, 1}, {2, 1}};
  RasterPolygon(bitmap, false, flat, 3);
  EXPECT_EQ(Picture(bitmap), "......\n.####.\n......\n");
  // Far outside in every direction: the surface covered, no overflow.
  const PixelPoint huge[] = {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}};
  Bitmap all = WhiteBitmap(6, 3);
  RasterPolygon(all, false, huge, 4);
  EXPECT_EQ(Picture(all), "######\n######\n######\n");
}

TEST(Bitmap, RowsArePaddedToWordsAndEmptySizesHoldNothing) {
  EXPECT_EQ(BitmapStride(1), 4);
  EXPECT_EQ(BitmapStride(32), 4);
  EXPECT_EQ(BitmapStride(33), 8);
  Bitmap bitmap;
  EXPECT_TRUE(bitmap.Allocate(0, 10));
  EXPECT_TRUE(bitmap.Empty());
  RasterLine(bitmap, false, {0, 0}, {5, 5});  // no pixels to set, no crash
  EXPECT_FALSE(bitmap.Allocate(INT32_MAX, INT32_MAX));
  EXPECT_TRUE(bitmap.Empty());
}

#ifdef __EMSCRIPTEN__
// WebAssembly's memory ends at 4 GiB: bitmaps of the largest size taken one after another run
// out of it, and the one that cannot be had is refused (its std::bad_alloc caught), not aborted.
TEST(Bitmap, ASurfaceBeyondTheMemoryIsRefused) {
  std::vector<Bitmap> held(4);
  bool refused = false;
  for (Bitmap& bitmap : held) {
    if (!bitmap.Allocate(262144, 32768)) {  // 1 GiB, the most one bitmap may take
      EXPECT_TRUE(bitmap.Empty());
      refused = true;
      break;
    }
  }
  EXPECT_TRUE(refused);
}
#endif

TEST(Bitmap, SetPixelChangesOneBitMostSignificantFirst) {
  Bitmap bitmap = WhiteBitmap(40, 3);
  ASSERT_EQ(bitmap.stride, 8);
  bitmap.SetPixel(9, 1, false);  // row 1, byte 1, second bit from the top
  for (size_t i = 0; i < bitmap.bits.size(); ++i) EXPECT_EQ(bitmap.bits[i], i == 9 ? 0xBF : 0xFF) << "byte " << i;
  EXPECT_FALSE(bitmap.Pixel(9, 1));
  bitmap.SetPixel(39, 2, false);  // the last pixel of the last row, before the row's padding
  EXPECT_EQ(bitmap.bits[16 + 4], 0xFE);
  bitmap.SetPixel(9, 1, true);
  bitmap.SetPixel(39, 2, true);
  EXPECT_TRUE(bitmap.bits == WhiteBitmap(40, 3).bits);
}

}  // namespace
