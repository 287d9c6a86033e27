#include "platform/expand_surface.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "render/bitmap.h"
#include "render/simd.h"

namespace {

// One byte of the surface as eight 32-bit pixels, for the colours it was last built for, and a
// row of white pixels to copy from. A frame is mostly white: the rows are made white with long
// copies (or a memset), which go at the speed of the widest stores the processor has, and only
// the bytes holding black pixels are copied from the table, 32 bytes at a time.
struct Expansion {
  alignas(64) uint32_t pixels[256][8];
  std::vector<uint32_t> whiteRow;
  uint32_t black = 0, white = 0;
  bool built = false;
} expansion;

void BuildExpansion(uint32_t black, uint32_t white) {
  for (int byte = 0; byte < 256; ++byte)
    for (int bit = 0; bit < 8; ++bit) expansion.pixels[byte][bit] = (byte & (0x80 >> bit)) ? white : black;
  std::fill(expansion.whiteRow.begin(), expansion.whiteRow.end(), white);
  expansion.black = black;
  expansion.white = white;
  expansion.built = true;
}

// Target bytes made white before their black pixels are written: the band is still in the
// second-level cache when they are.
constexpr size_t kBandBytes = 64 * 1024;

// Writes the pixels of the row's bytes that hold a black pixel over a row already white: sixteen
// bytes are compared with white at once, and only the others are expanded.
void ExpandBlackPixels(const uint8_t* in, uint32_t* row, int32_t width) {
  const int32_t wholeBytes = width / 8;
  int32_t b = 0;
#ifdef GLYPHORAMA_SSE2
  const __m128i white = _mm_set1_epi8(-1);
  for (; b + 16 <= wholeBytes; b += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + b));
    for (uint32_t black = ~uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, white))) & 0xFFFF; black != 0;
         black &= black - 1) {
      const int32_t i = b + __builtin_ctz(black);
      std::memcpy(row + 8 * i, expansion.pixels[in[i]], sizeof expansion.pixels[0]);
    }
  }
#endif
  for (; b < wholeBytes; ++b)
    if (in[b] != 0xFF) std::memcpy(row + 8 * b, expansion.pixels[in[b]], sizeof expansion.pixels[0]);
  for (int32_t x = wholeBytes * 8; x < width; ++x) row[x] = expansion.pixels[in[x >> 3]][x & 7];
}

}  // namespace

void ExpandSurfaceRows(const Bitmap& surface, const ExpandTarget& target, int32_t firstRow, int32_t endRow) {
  if (!expansion.built || expansion.black != target.black || expansion.white != target.white)
    BuildExpansion(target.black, target.white);
  const int32_t width = std::min(surface.width, target.width);
  if (width <= 0) return;
  if (expansion.whiteRow.size() < size_t(width)) expansion.whiteRow.assign(size_t(width), target.white);
  firstRow = std::max(firstRow, 0);
  endRow = std::min({endRow, surface.height, target.height});
  if (firstRow >= endRow) return;
  auto rowPixels = [&](int32_t y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target.pixels) + size_t(y) * target.pitch);
  };
  // A band of rows at a time, small enough to stay in the cache between its two passes: first
  // every pixel white, with one memset over the band when its rows lie end to end and white's four
  // bytes are the same (0xFFFFFFFF), else a copy of the white row per row; then every byte with a
  // black pixel, eight pixels from the table in one 32-byte copy.
  const size_t rowBytes = size_t(width) * 4;
  const bool whiteIsOneByte = target.white == (target.white & 0xFF) * 0x01010101u;
  const int32_t bandRows = std::max<int32_t>(1, int32_t(kBandBytes / rowBytes));
  for (int32_t band = firstRow; band < endRow; band += bandRows) {
    const int32_t bandEnd = std::min(endRow, band + bandRows);
    if (whiteIsOneByte && target.pitch == rowBytes) {
      std::memset(rowPixels(band), int(target.white & 0xFF), rowBytes * size_t(bandEnd - band));
    } else {
      for (int32_t y = band; y < bandEnd; ++y) std::memcpy(rowPixels(y), expansion.whiteRow.data(), rowBytes);
    }
    for (int32_t y = band; y < bandEnd; ++y)
      ExpandBlackPixels(surface.bits.data() + size_t(y) * size_t(surface.stride), rowPixels(y), width);
  }
}

void ExpandSurface(const Bitmap& surface, const ExpandTarget& target) {
  ExpandSurfaceRows(surface, target, 0, surface.height);
}

void ExpandChangedRows(const Bitmap& surface, const Bitmap& shown, const ExpandTarget& target, int32_t firstRow,
                       int32_t endRow) {
  const size_t stride = size_t(surface.stride);
  for (int32_t y = firstRow; y < endRow; ++y) {
    const size_t at = size_t(y) * stride;
    if (std::memcmp(surface.bits.data() + at, shown.bits.data() + at, stride) != 0) ExpandSurfaceRows(surface, target, y, y + 1);
  }
}

bool ChangedRows(const Bitmap& surface, const Bitmap& shown, int32_t& firstRow, int32_t& endRow) {
  const size_t stride = size_t(surface.stride);
  const int32_t height = surface.height;
  if (shown.height != height || size_t(shown.stride) != stride || shown.bits.size() != surface.bits.size()) {
    firstRow = 0;
    endRow = height;
    return height > 0;
  }
  const uint8_t* a = surface.bits.data();
  const uint8_t* b = shown.bits.data();
  int32_t first = 0;
  while (first < height && std::memcmp(a + size_t(first) * stride, b + size_t(first) * stride, stride) == 0) ++first;
  if (first == height) return false;
  int32_t end = height;
  while (end > first && std::memcmp(a + size_t(end - 1) * stride, b + size_t(end - 1) * stride, stride) == 0) --end;
  firstRow = first;
  endRow = end;
  return true;
}
