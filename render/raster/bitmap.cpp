// Bitmap's storage; see bitmap.h.
#include "render/raster/bitmap.h"

#include <cstring>
#include <new>

namespace {

// Larger than any bitmap a display can show; beyond it the surface is treated as unallocatable.
constexpr size_t kMaxBitmapBytes = size_t(1) << 30;

}  // namespace

int32_t BitmapStride(int32_t width) { return int32_t(((int64_t(width) + 31) / 32) * 4); }

bool Bitmap::Allocate(int32_t w, int32_t h) {
  Release();
  if (w <= 0 || h <= 0) return true;  // nothing to hold, nothing failed
  int32_t s = BitmapStride(w);
  // In 64 bits: a 32-bit size_t (WebAssembly) would wrap for the largest windows.
  const uint64_t bytes = uint64_t(s) * uint64_t(h);
  if (bytes > kMaxBitmapBytes) return false;
  try {
    bits.assign(size_t(bytes), 0);
  } catch (const std::bad_alloc&) {
    Release();
    return false;
  }
  width = w;
  height = h;
  stride = s;
  return true;
}

void Bitmap::Release() {
  std::vector<uint8_t>().swap(bits);
  width = height = stride = 0;
}

void Bitmap::Fill(bool white) {
  if (!bits.empty()) std::memset(bits.data(), white ? 0xFF : 0x00, bits.size());
}
