// The one-bit surface as 32-bit pixels: what a present hands to a window whose pixels are
// 32 bits wide. A set bit (white) becomes `white`, a clear bit `black`, in the window's own
// pixel format. Shared by the SDL platform and the benchmarks, which time it as the platform
// does it.
#pragma once

#include <cstddef>
#include <cstdint>

struct Bitmap;

struct ExpandTarget {
  void* pixels;     // the first pixel of the first row
  size_t pitch;     // bytes from one row to the next
  int32_t width;    // pixels of the target; the surface is cut to the smaller of the two sizes
  int32_t height;
  uint32_t black, white;
};

// Expansions of at least this many bytes of the target are shared with a helper thread, where
// the processor has a second core and the build has threads (not the browser's): the same
// pixels, in about half the time when a core is idle. A test may lower it.
extern size_t expandShareBytes;

// Expands the rows firstRow <= y < endRow of the surface (cut to both sizes) into the target.
void ExpandSurfaceRows(const Bitmap& surface, const ExpandTarget& target, int32_t firstRow, int32_t endRow);
// Every row.
void ExpandSurface(const Bitmap& surface, const ExpandTarget& target);
// The rows firstRow <= y < endRow that differ from the same rows of `shown` (a surface of the
// same size and stride).
void ExpandChangedRows(const Bitmap& surface, const Bitmap& shown, const ExpandTarget& target, int32_t firstRow,
                       int32_t endRow);

// The rows firstRow <= y < endRow in which `surface` differs from `shown`, a surface of the same
// size and stride: false when none does. Used to copy only what changed since the last present.
bool ChangedRows(const Bitmap& surface, const Bitmap& shown, int32_t& firstRow, int32_t& endRow);
