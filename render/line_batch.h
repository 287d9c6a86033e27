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

// ---- Short lines listed ahead: the listing of a batch's short lines done on one thread while
// another sets the pixels of earlier lines (the render thread's main thread, when it would wait).
// The listing reads the lines and the tables only, never the bitmap.

// The list's room for `lines` lines: every short line stores kListAheadPerLine entries.
constexpr size_t kListAheadPerLine = 16;
constexpr size_t ListAheadRoom(size_t lines) { return (lines + 1) * kListAheadPerLine; }

// Whether the batch takes lines on `bitmap`: the shortcuts on, the bitmap within its addresses.
bool BatchTakes(const Bitmap& bitmap);
// Whether the batch's tables are built for lines on `bitmap`; the batch builds them when it first
// draws such lines, BuildBatchTables at once. Listing ahead only reads them: a caller that lists
// ahead builds them before any thread draws or lists such lines, at a time when none draws.
bool BatchTablesBuilt(const Bitmap& bitmap);
void BuildBatchTables(const Bitmap& bitmap);
// Whether this processor lists lines ahead: where it takes the batch's eight-lane listing.
bool CanListAhead();

// The bit addresses of the pixels of from[0, count)'s short lines, listed into `list` (room
// ListAheadRoom(count)); the other lines are copied to restFrom and restTo. Returns the pixels
// listed, and sets `rest`. The batch must take the bitmap, its tables be built, and CanListAhead
// hold.
size_t ListAhead(const Bitmap& bitmap, const PixelPoint* from, const PixelPoint* to, size_t count, uint32_t* list,
                 PixelPoint* restFrom, PixelPoint* restTo, size_t& rest);
// Sets the pixels of a batch listed ahead: those listed, then the rest of its lines. The same
// pixels as RasterLines on the whole batch.
void RasterListed(Bitmap& bitmap, bool white, const uint32_t* list, size_t pixels, const PixelPoint* restFrom,
                  const PixelPoint* restTo, size_t rest);
