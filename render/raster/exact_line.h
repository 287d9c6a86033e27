// The exact line: the renderer's pixel rule for lines, stepped in integers and clipped to the
// bitmap before it steps.
//
// Lines follow the one-pixel pen of the platform's 2-D calls:
//   - one pixel per step along the major axis (x when |dx| >= |dy|);
//   - the first point is drawn and the last is not; a zero-length line draws nothing;
//   - the minor coordinate is the exact one rounded half down (a tie goes to the smaller x or y)
//     whatever the direction, so A to B and B to A light the same pixels but for the end.
// The pixels set are exactly those the unclipped line would set inside the bitmap, for any
// 32-bit coordinates.
#pragma once

#include "render/raster/bitmap.h"

// A line from (x0, y0) toward (x1, y1), end pixel excluded, in white or black.
void RasterLine(Bitmap& bitmap, bool white, PixelPoint from, PixelPoint to);

// RasterLine as the shortcuts draw it: nothing for a line beyond an edge, a line along a row or a
// column set as a run, the clipping in 64 bits when the numbers allow it. The batched lines hand it the lines they do not take.
void ShortcutLine(Bitmap& bitmap, bool white, PixelPoint from, PixelPoint to);
