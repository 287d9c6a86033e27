// The filled polygon: the renderer's pixel rule for polygons.
//
// Polygons are filled even-odd, sampled at integer pixel positions: an edge counts on the rows
// ymin <= y < ymax, and a span between crossings xa and xb takes the pixels xa <= x < xb. The
// closed outline is then drawn by the line rule (exact_line.h). Fewer than two points draw
// nothing. The fill is clipped to the bitmap row by row and span by span: the pixels set are
// exactly those the unclipped polygon would set inside the bitmap, for any 32-bit coordinates.
#pragma once

#include <cstddef>

#include "render/raster/bitmap.h"

// A filled even-odd polygon with its one-pixel outline, in white or black.
void RasterPolygon(Bitmap& bitmap, bool white, const PixelPoint* points, size_t count);
