// RasterLines: many lines in one colour drawn together, in far less time than one at a time,
// with exactly the pixels of RasterLine (exact_line.h).
#pragma once

#include <cstddef>

#include "render/raster/bitmap.h"

// The lines from[i] toward to[i], all in one colour: the same pixels as RasterLine on each. With
// the renderer's shortcuts set, the lines that the batch can take (both ends on the bitmap, at
// most 512 pixels long, not a long run along a row or a column, the bitmap's bit addresses under
// 2^31) are listed pixel by pixel and the pixels set from the list in one loop; the others are
// drawn one at a time.
void RasterLines(Bitmap& bitmap, bool white, const PixelPoint* from, const PixelPoint* to, size_t count);

// ---- Lines listed ahead: the listing of a batch's lines done on one thread while another sets
// the pixels of earlier lines (the render thread's main thread, when it would wait). The listing
// reads the lines and the batch's tables only, never the bitmap.

// A batch of up to kLines lines listed ahead: the bit addresses of its short lines' pixels, its
// long lines on the bitmap, and the lines the batch does not take.
struct ListedAhead {
  static constexpr size_t kLines = 2048;
  static constexpr size_t kPerLine = 16;  // the list's stores for each short line
  size_t pixels, longs, others;
  alignas(64) uint32_t list[(kLines + 1) * kPerLine];
  alignas(64) PixelPoint longFrom[kLines];
  alignas(64) PixelPoint longTo[kLines];
  alignas(64) PixelPoint otherFrom[kLines];
  alignas(64) PixelPoint otherTo[kLines];
};

// Whether the batch takes lines on `bitmap`: the shortcuts on, the bitmap within its addresses.
bool BatchTakes(const Bitmap& bitmap);
// Whether the batch's tables are built for lines on `bitmap`; the batch builds them when it first
// draws such lines, BuildBatchTables at once. Listing ahead only reads them: a caller that lists
// ahead builds them before any thread draws or lists such lines, at a time when none draws.
bool BatchTablesBuilt(const Bitmap& bitmap);
void BuildBatchTables(const Bitmap& bitmap);
// Whether this processor lists lines ahead: where it takes the batch's eight-lane listing.
bool CanListAhead();

// Lists from[0, count) (count at most ListedAhead::kLines) into `into`. The batch must take the
// bitmap, its tables be built, and CanListAhead hold.
void ListAhead(const Bitmap& bitmap, const PixelPoint* from, const PixelPoint* to, size_t count, ListedAhead& into);
// Copies what ListAhead put in `from` into `to` past the caches (StreamCopy); the caller fences
// before handing it over.
void StreamListed(ListedAhead& to, const ListedAhead& from);
// Sets the pixels of a batch listed ahead: the same pixels as RasterLines on the whole batch.
void RasterListed(Bitmap& bitmap, bool white, const ListedAhead& listed);
