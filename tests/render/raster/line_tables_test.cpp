// The tables of the batched lines, entry by entry, against the exact line (RasterLine): every
// short line within 16 pixels each way, on two row lengths, and every minor offset of the lines
// up to 32 pixels long, both ways along both axes. The batch draws whatever the tables say, so a
// wrong entry here is a wrong pixel on the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "render/raster/line_tables.h"
#include "render/raster/raster.h"
#include "tests/support/test_support.h"

namespace {

// The line from `from` by (dx, dy) as RasterLine draws it, black on white.
Bitmap ExactLinePicture(int32_t width, int32_t height, PixelPoint from, int32_t dx, int32_t dy) {
  Bitmap bitmap = WhiteBitmap(width, height);
  RasterLine(bitmap, false, from, {from.x + dx, from.y + dy});
  return bitmap;
}

TEST(RasterLineTables, EveryShortLineListsTheExactLinesPixelsInStepOrder) {
  // Bitmaps 33 and 100 pixels wide: rows of 64 and 128 bits; the table is built again for each.
  for (const int32_t width : {33, 100}) {
    const int32_t height = 2 * kShortReach + 1;
    const PixelPoint centre = {kShortReach, kShortReach};
    Bitmap probe = WhiteBitmap(width, height);
    const int32_t rowBits = probe.stride * 8;
    PrepareShortLines(rowBits);
    ASSERT_EQ(shortLines.rowBits, rowBits);
    const int32_t centreBit = centre.y * rowBits + centre.x;
    size_t wrong = 0;
    for (int32_t dy = -kShortReach; dy <= kShortReach; ++dy) {
      for (int32_t dx = -kShortReach; dx <= kShortReach; ++dx) {
        const std::string what = "rows of " + std::to_string(rowBits) + " bits, dx " + std::to_string(dx) + " dy " + std::to_string(dy);
        const int32_t entry = ShortLineEntry(dx, dy);
        const int32_t d = std::max(std::abs(dx), std::abs(dy));
        const bool xMajor = std::abs(dx) >= std::abs(dy);
        EXPECT_EQ(shortLines.counts[entry], d) << what;
        // Offset k is pixel k: k steps along the major axis; together they are the exact line.
        Bitmap listed = WhiteBitmap(width, height);
        for (int32_t k = 0; k < kShortReach; ++k) {
          const int32_t offset = shortLines.offsets[entry][k];
          if (k >= d) {
            EXPECT_EQ(offset, 0) << what << " past the end, k " << k;
            continue;
          }
          const int32_t bit = centreBit + offset;
          const int32_t x = bit % rowBits, y = bit / rowBits;
          ASSERT_TRUE(bit >= 0 && x < width && y < height) << what << " k " << k;
          const int32_t major = xMajor ? x - centre.x : y - centre.y;
          EXPECT_EQ(major, (xMajor ? dx : dy) < 0 ? -k : k) << what << " k " << k;
          EXPECT_TRUE(listed.Pixel(x, y)) << what << ": pixel listed twice, k " << k;
          listed.SetPixel(x, y, false);
        }
        if (Picture(listed) != Picture(ExactLinePicture(width, height, centre, dx, dy)) && ++wrong <= 5)
          ADD_FAILURE() << what << ": the listed pixels are not the exact line's";
      }
    }
    EXPECT_EQ(wrong, 0u);
  }
}

TEST(RasterLineTables, EveryMediumLinesMinorOffsetsAreTheExactLinesPixels) {
  PrepareMediumLines();
  ASSERT_TRUE(mediumLines.built);
  constexpr int32_t kSide = 2 * kMediumLength + 1;
  const PixelPoint centre = {kMediumLength, kMediumLength};
  size_t wrong = 0;
  for (int32_t d = 0; d <= kMediumLength; ++d) {
    for (int32_t e = 0; e <= d; ++e) {
      for (const int32_t falling : {0, 1}) {
        const uint8_t* offsets = mediumLines.offsets[d][e][falling];
        for (int32_t k = d; k < kMediumLength; ++k) EXPECT_EQ(offsets[k], 0) << "d " << d << " e " << e << " past the end";
        // The offsets serve lines along x and along y, rightward or leftward, down or up.
        for (const bool xMajor : {true, false}) {
          for (const int32_t majorSign : {1, -1}) {
            const int32_t minorSign = falling ? -1 : 1;
            const int32_t dx = xMajor ? majorSign * d : minorSign * e, dy = xMajor ? minorSign * e : majorSign * d;
            if (!xMajor && e == d) continue;  // a diagonal steps along x
            Bitmap listed = WhiteBitmap(kSide, kSide);
            for (int32_t k = 0; k < d; ++k) {
              const int32_t major = majorSign * k, minor = minorSign * offsets[k];
              listed.SetPixel(centre.x + (xMajor ? major : minor), centre.y + (xMajor ? minor : major), false);
            }
            if (Picture(listed) != Picture(ExactLinePicture(kSide, kSide, centre, dx, dy)) && ++wrong <= 5)
              ADD_FAILURE() << "d " << d << " e " << e << (falling ? " falling" : " rising") << " dx " << dx << " dy " << dy;
          }
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0u);
}

}  // namespace
