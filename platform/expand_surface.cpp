#include "platform/expand_surface.h"

#include <algorithm>
#include <cstring>

#include "render/raster.h"

namespace {

// One byte of the surface as eight 32-bit pixels, for the colours it was last built for.
struct Expansion {
  alignas(64) uint32_t pixels[256][8];
  uint32_t black = 0, white = 0;
  bool built = false;
} expansion;

void BuildExpansion(uint32_t black, uint32_t white) {
  for (int byte = 0; byte < 256; ++byte)
    for (int bit = 0; bit < 8; ++bit) expansion.pixels[byte][bit] = (byte & (0x80 >> bit)) ? white : black;
  expansion.black = black;
  expansion.white = white;
  expansion.built = true;
}

}  // namespace

void ExpandSurfaceRows(const Bitmap& surface, const ExpandTarget& target, int32_t firstRow, int32_t endRow) {
  if (!expansion.built || expansion.black != target.black || expansion.white != target.white)
    BuildExpansion(target.black, target.white);
  const int32_t width = std::min(surface.width, target.width);
  firstRow = std::max(firstRow, 0);
  endRow = std::min({endRow, surface.height, target.height});
  const int32_t wholeBytes = width / 8;
  for (int32_t y = firstRow; y < endRow; ++y) {
    const uint8_t* in = surface.bits.data() + size_t(y) * size_t(surface.stride);
    auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target.pixels) + size_t(y) * target.pitch);
    // Eight pixels a byte: one 32-byte copy from the table.
    for (int32_t b = 0; b < wholeBytes; ++b, out += 8) std::memcpy(out, expansion.pixels[in[b]], sizeof expansion.pixels[0]);
    for (int32_t x = wholeBytes * 8; x < width; ++x) *out++ = expansion.pixels[in[x >> 3]][x & 7];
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
