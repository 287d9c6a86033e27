// The present's expansion of the one-bit surface into 32-bit pixels, against a pixel-by-pixel
// expansion: sparse and dense pictures, widths that are no multiple of eight, targets wider,
// narrower and with padded rows, white with four equal bytes and without, bands of rows, and the
// changed rows between two pictures; by one thread and shared with the helper thread.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/expand_surface.h"
#include "render/raster/raster.h"

namespace {

struct Target {
  int32_t width, height;
  size_t pitchPixels;
  std::vector<uint32_t> pixels;
  ExpandTarget Of(uint32_t black, uint32_t white) {
    return {pixels.data(), pitchPixels * 4, width, height, black, white};
  }
};

Bitmap RandomPicture(std::mt19937& random, int32_t width, int32_t height, int blackInThousand) {
  Bitmap b;
  b.Allocate(width, height);
  b.Fill(true);
  std::uniform_int_distribution<int> chance(0, 999);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      if (chance(random) < blackInThousand) b.SetPixel(x, y, false);
  return b;
}

// What the expansion of rows [first, end) must leave: the pixels of those rows within both
// sizes; everything else as it was.
std::vector<uint32_t> Expected(const Bitmap& b, const Target& t, std::vector<uint32_t> before, int32_t first,
                               int32_t end, uint32_t black, uint32_t white) {
  for (int32_t y = std::max(first, 0); y < std::min({end, b.height, t.height}); ++y)
    for (int32_t x = 0; x < std::min(b.width, t.width); ++x) before[size_t(y) * t.pitchPixels + size_t(x)] = b.Pixel(x, y) ? white : black;
  return before;
}

// Every case expanded by one thread, then shared with the helper thread at every size.
TEST(ExpandSurface, EveryPixelAsThePixelByPixelExpansion) {
  const size_t shareBytes = expandShareBytes;
  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared with the helper" : "one thread");
    expandShareBytes = shared ? 0 : shareBytes;
    std::mt19937 random(5);
    struct Case {
      int32_t width, height, targetWidth, targetHeight, padding;
    } cases[] = {{1920, 40, 1920, 40, 0}, {37, 9, 37, 9, 0}, {37, 9, 64, 12, 3}, {200, 7, 130, 5, 0}, {64, 64, 64, 64, 5}, {1, 1, 1, 1, 0}};
    const uint32_t colours[][2] = {{0xFF000000u, 0xFFFFFFFFu}, {0x00000000u, 0x00FFFFFFu}, {0x12345678u, 0x9ABCDEF0u}};
    for (const Case& c : cases) {
      for (const int density : {0, 2, 100, 500, 1000}) {
        const Bitmap picture = RandomPicture(random, c.width, c.height, density);
        for (const auto& colour : colours) {
          for (const auto& band : {std::pair<int32_t, int32_t>{0, c.height}, {2, c.height - 1}, {-5, 3}, {4, 4}}) {
            Target t{c.targetWidth, c.targetHeight, size_t(c.targetWidth + c.padding),
                     std::vector<uint32_t>(size_t(c.targetWidth + c.padding) * size_t(c.targetHeight), 0x55AA55AAu)};
            const std::vector<uint32_t> expected = Expected(picture, t, t.pixels, band.first, band.second, colour[0], colour[1]);
            ExpandSurfaceRows(picture, t.Of(colour[0], colour[1]), band.first, band.second);
            EXPECT_TRUE(t.pixels == expected) << c.width << "x" << c.height << " into " << c.targetWidth << "x"
                                              << c.targetHeight << " density " << density << " rows " << band.first
                                              << ".." << band.second;
          }
        }
      }
    }
  }
  expandShareBytes = shareBytes;
}

TEST(ExpandSurface, ChangedRowsFindTheBandAndOnlyChangedRowsAreExpanded) {
  std::mt19937 random(9);
  Bitmap shown = RandomPicture(random, 100, 30, 50);
  Bitmap now = shown;
  int32_t first = -1, end = -1;
  EXPECT_FALSE(ChangedRows(now, shown, first, end));
  now.SetPixel(27, 7, !now.Pixel(27, 7));
  now.SetPixel(7, 19, !now.Pixel(7, 19));
  ASSERT_TRUE(ChangedRows(now, shown, first, end));
  EXPECT_EQ(first, 7);
  EXPECT_EQ(end, 20);
  // Rows of the band that did not change keep what the target held, by one thread and shared.
  const size_t shareBytes = expandShareBytes;
  for (const size_t share : {shareBytes, size_t(0)}) {
    expandShareBytes = share;
    Target t{100, 30, 100, std::vector<uint32_t>(3000, 7)};
    ExpandChangedRows(now, shown, t.Of(0, 0xFFFFFFFFu), first, end);
    std::vector<uint32_t> expected(3000, 7);
    expected = Expected(now, t, expected, 7, 8, 0, 0xFFFFFFFFu);
    expected = Expected(now, t, expected, 19, 20, 0, 0xFFFFFFFFu);
    EXPECT_TRUE(t.pixels == expected) << "shared: " << (share == 0);
  }
  expandShareBytes = shareBytes;
  // A picture of another size counts as changed everywhere.
  Bitmap other = RandomPicture(random, 100, 31, 50);
  ASSERT_TRUE(ChangedRows(other, shown, first, end));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(end, 31);
}

}  // namespace
