// RasterLines: many lines in one colour drawn together, in far less time than one at a time,
// with exactly the pixels of RasterLine (exact_line.h).
#pragma once

#include <cstddef>

#include "render/bitmap.h"

// The lines from[i] toward to[i], all in one colour: the same pixels as RasterLine on each. With
// the renderer's shortcuts set, the lines that the batch can take (both ends on the bitmap, at
// most 512 pixels long, not a long run along a row or a column, the bitmap's bit addresses under
// 2^31) are listed pixel by pixel and the pixels set from the list in one loop; the others are
// drawn one at a time.
void RasterLines(Bitmap& bitmap, bool white, const PixelPoint* from, const PixelPoint* to, size_t count);
