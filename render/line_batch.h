// The batched line rasterizer behind RasterLines: many lines in one colour drawn in far less
// time than one at a time, with exactly the pixels of RasterLine. Used by raster.cpp alone.
#pragma once

#include <cstddef>

#include "render/raster.h"

// Draws the lines from[i] toward to[i] in one batch; false, having drawn nothing, where the batch
// cannot serve (a processor without SSE2, or a bitmap too large for its addresses).
bool DrawLineBatch(Bitmap& bitmap, bool white, const PixelPoint* from, const PixelPoint* to, size_t count);

// A line as the shortcuts draw it outside a batch: nothing for a line beyond an edge, the
// clipping in 64 bits when the numbers allow it. The batch hands it the lines it does not take.
void ShortcutLine(Bitmap& bitmap, bool white, PixelPoint from, PixelPoint to);
