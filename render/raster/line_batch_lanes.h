// The batch of lines behind RasterLines, as the files that list its pixels share it: the batch
// with its lists of pixels and of long lines, and the code that both widths run on a group of
// lines (the padding of the last group, the lines the batch does not take, the long list). The
// lines are listed four lanes wide with SSE2 (line_batch_sse2.cpp) and, where the processor has
// AVX2, the short ones eight lanes wide (line_batch_avx2.cpp); line_batch.cpp runs the batch.
//
// A batch takes the lines with both ends on the bitmap, at most kBatchMaxLength long and not runs
// along a row or a column longer than kRunLength (set as runs by ShortcutLine): first the
// bit address of every pixel of the batch is listed, then the pixels are set from the list in one
// loop, so that no branch depends on a line's length or direction. A line's pixels come from the
// table of short lines when it reaches at most kShortReach in both directions (nearly every
// stroke of a glyph at screen sizes), from the table of minor offsets when it is at most
// kMediumLength long, and are worked out otherwise (line_tables.h).
//
// The batch runs in chunks of lines; the lines of a chunk that are longer than the short table's
// reach wait in a list of their own and are listed after it, four at a time, so that the short
// lines (nearly all) never branch on a neighbour's length.
#pragma once

#include "render/simd.h"

#ifdef GLYPHORAMA_SSE2

#include <cstddef>
#include <cstdint>

#include "render/raster/bitmap.h"
#include "render/raster/exact_line.h"
#include "render/raster/line_tables.h"

// The longest line the batch lists; its worked-out offsets stay exact up to here (line_batch_sse2.cpp).
constexpr int32_t kBatchMaxLength = 512;
// Lines along a row or a column longer than this are not listed: ShortcutLine sets them as runs.
constexpr int32_t kRunLength = kShortReach;
// The list holds a batch's pixels; a group of short lines adds at most 8 * kShortReach, a group
// of long ones at most 4 * kBatchMaxLength (the list is drawn first when they would not fit), and
// a line's stores reach at most kMediumLength entries past its last pixel.
constexpr size_t kListSize = 4096;
static_assert(4 * kBatchMaxLength <= int32_t(kListSize), "a group of long lines fits the list");
constexpr size_t kListSlack = kMediumLength;
constexpr size_t kChunk = 1024;

// For each set of lanes (a 4-bit mask), the lanes in order, and how many there are.
struct LaneList {
  alignas(16) int32_t lanes[4];
  int32_t count;
};
inline constexpr LaneList kLaneLists[16] = {
    {{0, 0, 0, 0}, 0}, {{0, 0, 0, 0}, 1}, {{1, 0, 0, 0}, 1}, {{0, 1, 0, 0}, 2},
    {{2, 0, 0, 0}, 1}, {{0, 2, 0, 0}, 2}, {{1, 2, 0, 0}, 2}, {{0, 1, 2, 0}, 3},
    {{3, 0, 0, 0}, 1}, {{0, 3, 0, 0}, 2}, {{1, 3, 0, 0}, 2}, {{0, 1, 3, 0}, 3},
    {{2, 3, 0, 0}, 2}, {{0, 2, 3, 0}, 3}, {{1, 2, 3, 0}, 3}, {{0, 1, 2, 3}, 4}};

// Lanes lines from from[0] and to[0] on, as one group. Where fewer are left (`available`), the
// group is padded with lines of length zero at its first line's start, which list no pixel.
template <size_t Lanes>
class GroupLines {
 public:
  GroupLines(const PixelPoint* lineFrom, const PixelPoint* lineTo, size_t available) : from(lineFrom), to(lineTo) {
    if (available < Lanes) {
      for (size_t j = 0; j < Lanes; ++j) {
        padFrom_[j] = lineFrom[j < available ? j : 0];
        padTo_[j] = j < available ? lineTo[j] : padFrom_[j];
      }
      from = padFrom_;
      to = padTo_;
    }
  }
  GroupLines(const GroupLines&) = delete;
  GroupLines& operator=(const GroupLines&) = delete;

  const PixelPoint* from;
  const PixelPoint* to;

 private:
  PixelPoint padFrom_[Lanes], padTo_[Lanes];
};

// What the batch makes of a group of lines, one in each lane (all ones or zero in each mask).
template <class I>
struct LineClasses {
  I inBatch;    // the batch takes the line
  I shortLine;  // and lists it from the table of short lines
  I entry;      // its entry in that table (ShortLineEntry), the line of length zero's where it is not short
  I start;      // the bit address of its first pixel
};

// Classifies the lines (x0, y0) to (x1, y1), one in each lane, on a bitmap whose last column and
// row are lastColumn and lastRow; rowAndColumn holds 1 and the row's bits as 16-bit factors.
// Written once over the lane types: line_batch_sse2.cpp runs it four lanes wide,
// line_batch_avx2.cpp eight.
template <class I>
GLYPHORAMA_LANES_INLINE LineClasses<I> ClassifyLines(I x0, I y0, I x1, I y1, I lastColumn, I lastRow, I rowAndColumn) {
  const I onBitmap = (AtMostUnsigned(x0, lastColumn) & AtMostUnsigned(y0, lastRow)) &
                     (AtMostUnsigned(x1, lastColumn) & AtMostUnsigned(y1, lastRow));
  const I dx = x1 - x0, dy = y1 - y0;
  const I d = MaxOfShort(Abs(dx), Abs(dy));  // both below 2^15 where it counts (on the bitmap)
  const I zero(0);
  const I alongAxis = (dx == zero) | (dy == zero);
  const I run = alongAxis & (d > I(kRunLength));
  const I inBatch = AndNot(run, onBitmap & (d < I(kBatchMaxLength + 1)));
  const I shortLine = inBatch & (d < I(kShortReach + 1));
  // ShortLineEntry(dx, dy) as dy * 33 + dx + ShortLineEntry(0, 0), every lane listing an entry.
  static_assert(kShortSide == 33, "the entry's multiplication is a shift and an addition");
  const I lengthZero(ShortLineEntry(0, 0));
  const I entry = ((dy << 5) + dy) + (dx + lengthZero);
  return {inBatch, shortLine, Select(shortLine, entry, lengthZero), MultiplyAddHalves(x0 | (y0 << 16), rowAndColumn)};
}

// One batch on one bitmap in one colour, with its lists: a batch lives on the stack of the thread
// that draws it. Whether the bitmap fits the batch's addresses is the caller's to check
// (BatchFits).
class LineBatch {
 public:
  LineBatch(Bitmap& bitmap, bool white)
      : bitmap_(bitmap), bits_(bitmap.bits.data()), rowBits_(bitmap.stride * 8), white_(white) {
    PrepareShortLines(rowBits_);
    PrepareMediumLines();
  }

  // The short lines of from[0, count), count at most kChunk, are listed four at a time; the long
  // ones on the bitmap go to the long list, whose length is returned, and the others are drawn at
  // once (off the bitmap or too long for the batch).
  size_t ListShort(const PixelPoint* from, const PixelPoint* to, size_t count);
#ifdef GLYPHORAMA_AVX2
  // ListShort eight lines at a time, for processors with AVX2: the same pixels and long list.
  GLYPHORAMA_AVX2_TARGET size_t ListShortWide(const PixelPoint* from, const PixelPoint* to, size_t count);
#endif
  // The chunk's long lines, as indices into it, for ListLong.
  uint32_t* LongLines() { return longLines_; }
  // Lists the lines at LongLines()[0, count) of from and to, all on the bitmap and at most
  // kBatchMaxLength long.
  void ListLong(const PixelPoint* from, const PixelPoint* to, size_t count);
  // Sets the pixels listed so far.
  void PaintListed();

 private:
  // The lines of a group, from[0, Lanes) (fewer where `available` is smaller), whose lanes are
  // clear in inBatchLanes: drawn at once, since the batch does not take them.
  template <size_t Lanes>
  void DrawOthers(int inBatchLanes, const PixelPoint* from, const PixelPoint* to, size_t available) {
    if (inBatchLanes == (1 << Lanes) - 1) return;
    for (size_t j = 0; j < Lanes && j < available; ++j)
      if (!(inBatchLanes >> j & 1)) ShortcutLine(bitmap_, white_, from[j], to[j]);
  }

  // The lines of the group at index `first` whose lanes are set in longLanes join the long list,
  // without a branch.
  template <size_t Lanes>
  void AddLong(int longLanes, size_t first, size_t& longCount) {
    for (size_t quarter = 0; quarter < Lanes / 4; ++quarter) {
      const LaneList& lanes = kLaneLists[(longLanes >> (4 * quarter)) & 15];
      _mm_storeu_si128(reinterpret_cast<__m128i*>(longLines_ + longCount),
                       _mm_add_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(lanes.lanes)),
                                     _mm_set1_epi32(int32_t(first + 4 * quarter))));
      longCount += size_t(lanes.count);
    }
  }

  // While listing, the count of pixels listed is kept in the caller's local `n` and handed back
  // to n_ here and at the end: the list's vector stores may alias n_ as far as the compiler
  // knows, and it would store and reload n_ around every line's stores.
  // After every group: room for the next group of short lines.
  void PaintIfFull(size_t& n) {
    if (n > kListSize - 8 * kShortReach) PaintAndRestart(n);
  }
  // Before a group of long lines: room for its `pixels`.
  void PaintUnlessRoom(size_t& n, size_t pixels) {
    if (n + pixels > kListSize) PaintAndRestart(n);
  }
  void PaintAndRestart(size_t& n) {
    n_ = n;
    PaintListed();
    n = 0;
  }

  Bitmap& bitmap_;
  uint8_t* bits_;
  int32_t rowBits_;
  bool white_;
  size_t n_ = 0;  // pixels listed
  // The bit addresses (row * stride * 8 + column) of the pixels listed.
  alignas(16) uint32_t list_[kListSize + kListSlack];
  uint32_t longLines_[kChunk + 4];
};

#endif
