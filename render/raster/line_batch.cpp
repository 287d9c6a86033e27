// RasterLines: the batch run chunk by chunk, four or eight lanes wide, and its pixels set from
// the list; see line_batch.h and line_batch_lanes.h.
#include "render/raster/line_batch.h"

#include <algorithm>

#include "render/raster/exact_line.h"
#include "render/raster/line_batch_lanes.h"
#include "render/shortcuts.h"
#include "render/simd.h"

#ifdef GLYPHORAMA_SSE2

namespace {

// Sets or clears the pixels at the listed bit addresses; the masks come from a table, which takes
// fewer instructions than shifting by the bit's place.
template <bool White>
void PaintPixels(uint8_t* bits, const uint32_t* list, size_t count) {
  static constexpr uint8_t kSet[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
  static constexpr uint8_t kClear[8] = {0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD, 0xFE};
#pragma GCC unroll 4
  for (size_t i = 0; i < count; ++i) {
    const uint32_t p = list[i];
    if (White)
      bits[p >> 3] |= kSet[p & 7];
    else
      bits[p >> 3] &= kClear[p & 7];
  }
}

// Whether the batch can address this bitmap: 16-bit rows and columns for the multiply-adds of
// the address, and every bit address under 2^31.
bool BatchFits(const Bitmap& bitmap) {
  return int64_t(bitmap.stride) * 8 < 32768 && bitmap.height < 32768 &&
         int64_t(bitmap.stride) * 8 * int64_t(bitmap.height) < (int64_t(1) << 31);
}

void BatchLines(Bitmap& bitmap, bool white, const PixelPoint* from, const PixelPoint* to, size_t count) {
  LineBatch batch(bitmap, white);
  for (size_t at = 0; at < count; at += kChunk) {
    const size_t chunk = std::min(kChunk, count - at);
#ifdef GLYPHORAMA_AVX2
    const size_t longCount = WideVectorsOn() ? batch.ListShortWide(from + at, to + at, chunk)
                                               : batch.ListShort(from + at, to + at, chunk);
#else
    const size_t longCount = batch.ListShort(from + at, to + at, chunk);
#endif
    batch.ListLong(from + at, to + at, longCount);
  }
  batch.PaintListed();
}

}  // namespace

void LineBatch::PaintListed() {
  if (white_)
    PaintPixels<true>(bits_, list_, n_);
  else
    PaintPixels<false>(bits_, list_, n_);
  n_ = 0;
}

#endif

bool BatchTakes(const Bitmap& bitmap) {
#ifdef GLYPHORAMA_SSE2
  return ShortcutsOn() && !bitmap.Empty() && BatchFits(bitmap);
#else
  (void)bitmap;
  return false;
#endif
}

#ifdef GLYPHORAMA_SSE2
bool BatchTablesBuilt(const Bitmap& bitmap) {
  return shortLines.rowBits == int32_t(bitmap.stride * 8) && mediumLines.built;
}

void BuildBatchTables(const Bitmap& bitmap) {
  PrepareShortLines(int32_t(bitmap.stride * 8));
  PrepareMediumLines();
}
#else
bool BatchTablesBuilt(const Bitmap&) { return true; }
void BuildBatchTables(const Bitmap&) {}
#endif

bool CanListAhead() {
#ifdef GLYPHORAMA_AVX2
  return WideVectorsOn();
#else
  return false;
#endif
}

#ifndef GLYPHORAMA_AVX2
void ListAhead(const Bitmap&, const PixelPoint* from, const PixelPoint* to, size_t count, ListedAhead& into) {
  std::copy(from, from + count, into.otherFrom);
  std::copy(to, to + count, into.otherTo);
  into.pixels = into.longs = 0;
  into.others = count;
}
#endif

void StreamListed(ListedAhead& to, const ListedAhead& from) {
  to.pixels = from.pixels;
  to.longs = from.longs;
  to.others = from.others;
  StreamCopy(to.list, from.list, from.pixels * sizeof(uint32_t));
  StreamCopy(to.longFrom, from.longFrom, from.longs * sizeof(PixelPoint));
  StreamCopy(to.longTo, from.longTo, from.longs * sizeof(PixelPoint));
  StreamCopy(to.otherFrom, from.otherFrom, from.others * sizeof(PixelPoint));
  StreamCopy(to.otherTo, from.otherTo, from.others * sizeof(PixelPoint));
}

void RasterListed(Bitmap& bitmap, bool white, const ListedAhead& listed) {
#ifdef GLYPHORAMA_SSE2
  if (listed.pixels > 0 || listed.longs > 0) {
    LineBatch batch(bitmap, white);
    if (white)
      PaintPixels<true>(bitmap.bits.data(), listed.list, listed.pixels);
    else
      PaintPixels<false>(bitmap.bits.data(), listed.list, listed.pixels);
    // The long lines, a chunk at a time, as the batch lists those it found in a chunk.
    for (size_t at = 0; at < listed.longs; at += kChunk) {
      const size_t chunk = std::min(kChunk, listed.longs - at);
      for (size_t i = 0; i < chunk; ++i) batch.LongLines()[i] = uint32_t(i);
      batch.ListLong(listed.longFrom + at, listed.longTo + at, chunk);
    }
    batch.PaintListed();
  }
#endif
  for (size_t i = 0; i < listed.others; ++i) RasterLine(bitmap, white, listed.otherFrom[i], listed.otherTo[i]);
}

void RasterLines(Bitmap& bitmap, bool white, const PixelPoint* from, const PixelPoint* to, size_t count) {
  if (bitmap.Empty()) return;
#ifdef GLYPHORAMA_SSE2
  // The batch needs SSE2 and a bitmap whose bit addresses fit its arithmetic.
  if (BatchTakes(bitmap)) {
    BatchLines(bitmap, white, from, to, count);
    return;
  }
#endif
  for (size_t i = 0; i < count; ++i) RasterLine(bitmap, white, from[i], to[i]);
}
