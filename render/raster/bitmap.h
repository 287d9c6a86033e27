// Bitmap: the one-bit pixels the renderer draws into, and PixelPoint, a pixel's position.
//
// A Bitmap is W x H pixels, one bit each, rows packed most significant bit first and padded to
// four bytes (the layout of a top-down one-bit device-independent bitmap). A set bit is white.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct PixelPoint {
  int32_t x, y;
};

struct Bitmap {
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;  // bytes per row, a multiple of 4
  std::vector<uint8_t> bits;

  // Sizes the bitmap; false (and an empty bitmap) when the pixels cannot be allocated.
  bool Allocate(int32_t w, int32_t h);
  void Release();
  bool Empty() const { return bits.empty(); }
  void Fill(bool white);
  // The pixel at (x, y), true for white; 0 <= x < width and 0 <= y < height.
  bool Pixel(int32_t x, int32_t y) const {
    return (bits[size_t(y) * size_t(stride) + size_t(x >> 3)] >> (7 - (x & 7))) & 1;
  }
  // Makes the pixel at (x, y) white or black; 0 <= x < width and 0 <= y < height.
  void SetPixel(int32_t x, int32_t y, bool white) {
    uint8_t& byte = bits[size_t(y) * size_t(stride) + size_t(x >> 3)];
    const uint8_t mask = uint8_t(0x80u >> (x & 7));
    byte = white ? uint8_t(byte | mask) : uint8_t(byte & ~mask);
  }
};

// Row stride in bytes for a width: one bit a pixel, rounded up to whole 32-bit words.
int32_t BitmapStride(int32_t width);
