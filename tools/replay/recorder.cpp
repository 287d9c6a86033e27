/*
 * Brings a presented surface of one bit a pixel to the fixed size a recorder holds, so that two
 * pictures can be compared by their bytes.
 */
#include "tools/replay/recorder.h"

#include <algorithm>

void FitPicture(const Bitmap& surface, Bitmap* fitted) {
  const int32_t width = fitted->width, height = fitted->height;
  const size_t stride = size_t(fitted->stride);
  if (!surface.Empty() && surface.width == width && surface.height == height && surface.stride == fitted->stride) {
    fitted->bits = surface.bits;
  } else {
    fitted->Fill(true);
    const int32_t rows = std::min(height, surface.height), bytes = (std::min(width, surface.width) + 7) / 8;
    for (int32_t y = 0; y < rows && !surface.Empty(); ++y)
      std::copy_n(surface.bits.data() + size_t(y) * size_t(surface.stride), bytes, fitted->bits.data() + size_t(y) * stride);
    // The last byte copied from a narrower surface also holds bits past its width: at width 13,
    // rest is 5 and 0xFF >> 5 = 0x07 whitens the three after column 12.
    if (int32_t rest = surface.width % 8; surface.width < width && rest)
      for (int32_t y = 0; y < rows; ++y) fitted->bits[size_t(y) * stride + size_t(surface.width / 8)] |= uint8_t(0xFF >> rest);
  }
  if (int32_t rest = width % 8)
    for (int32_t y = 0; y < height; ++y) fitted->bits[size_t(y) * stride + size_t(width / 8)] |= uint8_t(0xFF >> rest);
}
