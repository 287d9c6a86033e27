// The rasterizer, as the rest of the program uses it: one-bit bitmaps and the renderer's two
// primitives with their pixel rules. Each piece lives in a file of its own:
//   bitmap.h      Bitmap and PixelPoint: the pixels and their layout
//   exact_line.h  RasterLine: the line rule, clipped to the bitmap before it steps
//   line_batch.h  RasterLines: many lines in one colour at once, exactly as RasterLine draws them
//   line_queue.h  LineQueue: lines held back and drawn together, on a render thread where there
//                 is a second core (render_thread.h; its spin, sleep and back-off in
//                 second_core.h, which the present's helper shares)
//   polygon.h     RasterPolygon: the even-odd fill and its outline
// Every primitive is clipped to the bitmap before it steps: the pixels set are exactly those the
// unclipped primitive would set inside the bitmap, for any 32-bit coordinates.
#pragma once

#include "render/raster/bitmap.h"
#include "render/raster/exact_line.h"
#include "render/raster/line_batch.h"
#include "render/raster/line_queue.h"
#include "render/raster/polygon.h"
