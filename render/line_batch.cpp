// RasterLines, the batched line rasterizer; see line_batch.h. Every pixel of a batch is first
// listed by its bit address, then the pixels are set from the list in one loop.
#include "render/line_batch.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "render/exact_line.h"
#include "render/line_tables.h"
#include "render/shortcuts.h"
#include "render/simd.h"

#ifdef GLYPHORAMA_AVX2
#include <immintrin.h>
#endif

namespace {

// Sets or clears the pixels at the listed bit addresses (row * stride * 8 + column); the masks
// come from a table, which takes fewer instructions than shifting by the bit's place.
template <bool White>
void TouchPixels(uint8_t* bits, const uint32_t* list, size_t count) {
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

#ifdef GLYPHORAMA_SSE2

// The batch of lines with both ends on the bitmap, at most kBatchMaxLength long: first the bit
// address of every pixel of the batch is listed, then the pixels are set from the list in one
// loop, so that no branch depends on a line's length or direction. Lines are set up four at a
// time, one in each lane. A line's pixels come from a table of whole lines when it reaches at most
// kShortReach in both directions (nearly every stroke of a glyph at screen sizes), from a table of
// minor offsets when it is at most kMediumLength long, and are worked out otherwise.
//
// Pixel k (0 <= k < d) of a line with major length d and minor length e lies at major k and
// minor off(k) = floor((c + 2e*k) / 2d), c = d - 1 for a rising minor coordinate and d for a
// falling one: the count of minor steps the exact stepping (StepLine) has taken by then. The
// tables (line_tables.h) are built by that stepping. Worked out, off(k) is the truncation of
// q(k) = (c + 0.5 + 2e*k) / 2d, computed in floats as (c + 0.5) * r + k * (2e * r) with r the
// float nearest 1 / 2d. The exact q(k) lies at least 0.5 / 2d = 1 / 4d from every integer; for
// d <= kBatchMaxLength the float's error is below 2^-14 (five roundings of values under 2^7), far
// inside 1 / 4d >= 2^-8, so the truncation is exact.
constexpr int32_t kBatchMaxLength = 64;
// The list holds a batch's pixels; a group of four lines adds at most 4 * kBatchMaxLength, and a
// line's stores reach at most kMediumLength entries past its last pixel.
constexpr size_t kListSize = 4096;
constexpr size_t kListSlack = kMediumLength;
alignas(16) uint32_t pixelList[kListSize + kListSlack];

// Whether the batch can address this bitmap: 16-bit rows and columns for the multiply-adds of
// the address, and every bit address under 2^31.
bool BatchFits(const Bitmap& bitmap) {
  return int64_t(bitmap.stride) * 8 < 32768 && bitmap.height < 32768 &&
         int64_t(bitmap.stride) * 8 * int64_t(bitmap.height) < (int64_t(1) << 31);
}

// Lists the pixels of the line in lane Lane: pixel k at start + k * majorStep + off(k) * minorStep,
// off(k) the truncation of q0 + k * dq, eight a round. The stores past the line's last pixel are
// overwritten by the lines after it or lie past the end of the batch.
template <int Lane>
inline void ListLine(__m128 q0, __m128 dq, __m128i start, __m128i steps, int32_t length, size_t& n) {
  constexpr int kLane = _MM_SHUFFLE(Lane, Lane, Lane, Lane);
  const __m128 lineQ0 = _mm_shuffle_ps(q0, q0, kLane), lineDq = _mm_shuffle_ps(dq, dq, kLane);
  const __m128i lineStart = _mm_shuffle_epi32(start, kLane), lineSteps = _mm_shuffle_epi32(steps, kLane);
  const __m128i four = _mm_set1_epi32(4);
  __m128i k = _mm_setr_epi32(0, 1, 2, 3);
  uint32_t* out = pixelList + n;
  int32_t left = length;
  do {
    const __m128i kb = _mm_add_epi32(k, four);
    const __m128i offA = _mm_cvttps_epi32(_mm_add_ps(lineQ0, _mm_mul_ps(_mm_cvtepi32_ps(k), lineDq)));
    const __m128i offB = _mm_cvttps_epi32(_mm_add_ps(lineQ0, _mm_mul_ps(_mm_cvtepi32_ps(kb), lineDq)));
    const __m128i pixelA = _mm_add_epi32(lineStart, _mm_madd_epi16(_mm_or_si128(k, _mm_slli_epi32(offA, 16)), lineSteps));
    const __m128i pixelB = _mm_add_epi32(lineStart, _mm_madd_epi16(_mm_or_si128(kb, _mm_slli_epi32(offB, 16)), lineSteps));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), pixelA);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), pixelB);
    k = _mm_add_epi32(kb, four);
    out += 8;
    left -= 8;
  } while (left > 0);
  n += size_t(length);
}

// Lists the pixels of a line up to kMediumLength long in lane Lane: pixel k at
// start + k * majorStep + off(k) * minorStep, off(k) from the table; 32 stores whatever its length.
template <int Lane>
inline void ListMediumLine(const uint8_t* offsets, __m128i start, __m128i steps, int32_t length, size_t& n) {
  constexpr int kLane = _MM_SHUFFLE(Lane, Lane, Lane, Lane);
  const __m128i lineStart = _mm_shuffle_epi32(start, kLane), lineSteps = _mm_shuffle_epi32(steps, kLane);
  const __m128i zero = _mm_setzero_si128(), eight = _mm_set1_epi16(8);
  __m128i k = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
  uint32_t* out = pixelList + n;
  for (int half = 0; half < 2; ++half) {
    const __m128i bytes = _mm_load_si128(reinterpret_cast<const __m128i*>(offsets + 16 * half));
    for (int quarter = 0; quarter < 2; ++quarter) {
      const __m128i off = quarter == 0 ? _mm_unpacklo_epi8(bytes, zero) : _mm_unpackhi_epi8(bytes, zero);
      // (k, off(k)) pairs times (majorStep, minorStep).
      const __m128i low = _mm_madd_epi16(_mm_unpacklo_epi16(k, off), lineSteps);
      const __m128i high = _mm_madd_epi16(_mm_unpackhi_epi16(k, off), lineSteps);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi32(lineStart, low));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_add_epi32(lineStart, high));
      out += 8;
      k = _mm_add_epi16(k, eight);
    }
  }
  n += size_t(length);
}

// Lists the pixels of the short line in lane Lane, from the table; sixteen stores, those past
// the line's last pixel overwritten by the lines after it or past the end of the batch.
template <int Lane>
inline void ListShortLine(__m128i start, int32_t shape, size_t& n) {
  const __m128i lineStart = _mm_shuffle_epi32(start, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
  const __m128i* offsets = reinterpret_cast<const __m128i*>(shortLines.offsets[shape]);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pixelList + n), _mm_add_epi32(lineStart, _mm_load_si128(offsets)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pixelList + n + 4), _mm_add_epi32(lineStart, _mm_load_si128(offsets + 1)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pixelList + n + 8), _mm_add_epi32(lineStart, _mm_load_si128(offsets + 2)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pixelList + n + 12), _mm_add_epi32(lineStart, _mm_load_si128(offsets + 3)));
  n += size_t(shortLines.counts[shape]);
}

// Four lines across the lanes, from[0..3] and to[0..3]; a group cut short at the end of the
// lines repeats its first line's start as lines of length zero.
struct Group {
  __m128i x0, y0, x1, y1;
};

inline Group GroupFromPairs(__m128i a01, __m128i a23, __m128i b01, __m128i b23) {
  const __m128 fa01 = _mm_castsi128_ps(a01), fa23 = _mm_castsi128_ps(a23);
  const __m128 fb01 = _mm_castsi128_ps(b01), fb23 = _mm_castsi128_ps(b23);
  return {_mm_castps_si128(_mm_shuffle_ps(fa01, fa23, _MM_SHUFFLE(2, 0, 2, 0))),
          _mm_castps_si128(_mm_shuffle_ps(fa01, fa23, _MM_SHUFFLE(3, 1, 3, 1))),
          _mm_castps_si128(_mm_shuffle_ps(fb01, fb23, _MM_SHUFFLE(2, 0, 2, 0))),
          _mm_castps_si128(_mm_shuffle_ps(fb01, fb23, _MM_SHUFFLE(3, 1, 3, 1)))};
}

inline Group LoadGroup(const PixelPoint* from, const PixelPoint* to, size_t available) {
  PixelPoint padFrom[4], padTo[4];
  if (available < 4) {
    for (size_t j = 0; j < 4; ++j) {
      padFrom[j] = from[j < available ? j : 0];
      padTo[j] = j < available ? to[j] : padFrom[j];
    }
    from = padFrom;
    to = padTo;
  }
  auto load = [](const PixelPoint* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  return GroupFromPairs(load(from), load(from + 2), load(to), load(to + 2));  // x y x y each
}

// The four lines at index[0..3] (the first again where fewer are available), from and to.
inline Group LoadGroupAt(const PixelPoint* from, const PixelPoint* to, const uint32_t* index, size_t available) {
  uint32_t at[4];
  for (size_t j = 0; j < 4; ++j) at[j] = index[j < available ? j : 0];
  auto load = [](const PixelPoint* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
  const __m128i a01 = _mm_unpacklo_epi64(load(from + at[0]), load(from + at[1]));
  const __m128i a23 = _mm_unpacklo_epi64(load(from + at[2]), load(from + at[3]));
  if (available >= 4)
    return GroupFromPairs(a01, a23, _mm_unpacklo_epi64(load(to + at[0]), load(to + at[1])),
                          _mm_unpacklo_epi64(load(to + at[2]), load(to + at[3])));
  // Lines past the end have length zero.
  PixelPoint padTo[4];
  for (size_t j = 0; j < 4; ++j) padTo[j] = j < available ? to[at[j]] : from[at[j]];
  return GroupFromPairs(a01, a23, _mm_loadu_si128(reinterpret_cast<const __m128i*>(padTo)),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(padTo + 2)));
}

// The absolute value of each lane, and all ones in `negative` where it was below zero.
inline __m128i Magnitude(__m128i v, __m128i& negative) {
  negative = _mm_srai_epi32(v, 31);
  return _mm_sub_epi32(_mm_xor_si128(v, negative), negative);
}

// The batch runs in chunks of lines; the lines of a chunk that are longer than the table's
// reach wait in a list of their own and are worked out after it, four at a time, so that the
// short lines (nearly all) never branch on a neighbour's length.
constexpr size_t kChunk = 1024;
uint32_t longLines[kChunk + 4];  // indices into the chunk

// For each set of lanes (a 4-bit mask), the lanes in order, and how many there are.
struct LaneList {
  alignas(16) int32_t lanes[4];
  int32_t count;
};
constexpr LaneList kLaneLists[16] = {
    {{0, 0, 0, 0}, 0}, {{0, 0, 0, 0}, 1}, {{1, 0, 0, 0}, 1}, {{0, 1, 0, 0}, 2},
    {{2, 0, 0, 0}, 1}, {{0, 2, 0, 0}, 2}, {{1, 2, 0, 0}, 2}, {{0, 1, 2, 0}, 3},
    {{3, 0, 0, 0}, 1}, {{0, 3, 0, 0}, 2}, {{1, 3, 0, 0}, 2}, {{0, 1, 3, 0}, 3},
    {{2, 3, 0, 0}, 2}, {{0, 2, 3, 0}, 3}, {{1, 2, 3, 0}, 3}, {{0, 1, 2, 3}, 4}};

#ifdef GLYPHORAMA_AVX2
GLYPHORAMA_AVX2_TARGET inline __m256i LoadFour(const PixelPoint* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// x0 y0 x1 y1 x2 y2 x3 y3 and x4 y4 ... y7 as x0 ... x7, and as y0 ... y7.
GLYPHORAMA_AVX2_TARGET inline __m256i Xs(__m256i a, __m256i b) {
  const __m256 v = _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), _MM_SHUFFLE(2, 0, 2, 0));
  return _mm256_permute4x64_epi64(_mm256_castps_si256(v), _MM_SHUFFLE(3, 1, 2, 0));
}

GLYPHORAMA_AVX2_TARGET inline __m256i Ys(__m256i a, __m256i b) {
  const __m256 v = _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), _MM_SHUFFLE(3, 1, 3, 1));
  return _mm256_permute4x64_epi64(_mm256_castps_si256(v), _MM_SHUFFLE(3, 1, 2, 0));
}

// All ones where 0 <= v <= last, comparing as unsigned.
GLYPHORAMA_AVX2_TARGET inline __m256i Within(__m256i v, __m256i last) {
  return _mm256_cmpeq_epi32(_mm256_min_epu32(v, last), v);
}
#endif

template <bool White>
class Batch {
 public:
  explicit Batch(Bitmap& bitmap)
      : bitmap_(bitmap), bits_(bitmap.bits.data()), rowBits_(bitmap.stride * 8) {
    PrepareShortLines(rowBits_);
    PrepareMediumLines();
  }

  // The short lines of from[0, count) are listed; the long ones on the bitmap go to the long
  // list, and the others are drawn at once (off the bitmap or too long for the batch).
  size_t ListShort(const PixelPoint* from, const PixelPoint* to, size_t count) {
    const __m128i flip = _mm_set1_epi32(INT32_MIN);
    const __m128i widthFlipped = _mm_set1_epi32(int32_t(uint32_t(bitmap_.width) ^ 0x80000000u));
    const __m128i heightFlipped = _mm_set1_epi32(int32_t(uint32_t(bitmap_.height) ^ 0x80000000u));
    const __m128i longest = _mm_set1_epi32(kBatchMaxLength + 1), reach = _mm_set1_epi32(kShortReach + 1);
    const __m128i rowAndColumn = _mm_set1_epi32(1 | (rowBits_ << 16));  // column * 1 + row * rowBits
    const __m128i centre = _mm_set1_epi32(kShortReach);
    const __m128i zeroShape = _mm_set1_epi32(kShortReach * kShortSide + kShortReach);  // length zero
    size_t longCount = 0;
    for (size_t i = 0; i < count; i += 4) {
      const Group g = LoadGroup(from + i, to + i, count - i);
      // Unsigned comparisons through a flipped sign bit: 0 <= v < size.
      const __m128i onBitmap =
          _mm_and_si128(_mm_and_si128(_mm_cmplt_epi32(_mm_xor_si128(g.x0, flip), widthFlipped),
                                      _mm_cmplt_epi32(_mm_xor_si128(g.y0, flip), heightFlipped)),
                        _mm_and_si128(_mm_cmplt_epi32(_mm_xor_si128(g.x1, flip), widthFlipped),
                                      _mm_cmplt_epi32(_mm_xor_si128(g.y1, flip), heightFlipped)));
      const __m128i dx = _mm_sub_epi32(g.x1, g.x0), dy = _mm_sub_epi32(g.y1, g.y0);
      __m128i gx, gy;
      const __m128i ax = Magnitude(dx, gx), ay = Magnitude(dy, gy);
      const __m128i d = _mm_max_epi16(ax, ay);  // both below 2^15 where it counts (on the bitmap)
      const __m128i inBatch = _mm_and_si128(onBitmap, _mm_cmplt_epi32(d, longest));
      const int inBatchLanes = _mm_movemask_ps(_mm_castsi128_ps(inBatch));
      if (inBatchLanes != 15) {
        for (size_t j = 0; j < 4 && i + j < count; ++j)
          if (!(inBatchLanes >> j & 1)) ShortcutLine(bitmap_, White, from[i + j], to[i + j]);
      }
      const __m128i shortLine =
          _mm_and_si128(inBatch, _mm_and_si128(_mm_cmplt_epi32(ax, reach), _mm_cmplt_epi32(ay, reach)));
      const int longLanes = _mm_movemask_ps(_mm_castsi128_ps(_mm_andnot_si128(shortLine, inBatch)));
      // Every lane lists a shape; a lane that is not short lists the line of length zero.
      const __m128i row = _mm_add_epi32(dy, centre);
      const __m128i shape = _mm_add_epi32(_mm_add_epi32(_mm_slli_epi32(row, 5), row), _mm_add_epi32(dx, centre));
      const __m128i chosen = _mm_or_si128(_mm_and_si128(shortLine, shape), _mm_andnot_si128(shortLine, zeroShape));
      const __m128i start = _mm_madd_epi16(_mm_or_si128(g.x0, _mm_slli_epi32(g.y0, 16)), rowAndColumn);
      alignas(16) int32_t shapes[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(shapes), chosen);
      ListShortLine<0>(start, shapes[0], n_);
      ListShortLine<1>(start, shapes[1], n_);
      ListShortLine<2>(start, shapes[2], n_);
      ListShortLine<3>(start, shapes[3], n_);
      // The long lanes join the long list, without a branch.
      const LaneList& lanes = kLaneLists[longLanes];
      _mm_storeu_si128(reinterpret_cast<__m128i*>(longLines + longCount),
                       _mm_add_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(lanes.lanes)),
                                     _mm_set1_epi32(int32_t(i))));
      longCount += size_t(lanes.count);
      TouchIfFull();
    }
    return longCount;
  }

#ifdef GLYPHORAMA_AVX2
  // ListShort eight lines at a time, for processors with AVX2: the same pixels and long list.
  GLYPHORAMA_AVX2_TARGET size_t ListShortWide(const PixelPoint* from, const PixelPoint* to, size_t count) {
    const __m256i lastColumn = _mm256_set1_epi32(bitmap_.width - 1), lastRow = _mm256_set1_epi32(bitmap_.height - 1);
    const __m256i longest = _mm256_set1_epi32(kBatchMaxLength + 1), reach = _mm256_set1_epi32(kShortReach + 1);
    const __m256i rowAndColumn = _mm256_set1_epi32(1 | (rowBits_ << 16));  // column * 1 + row * rowBits
    const __m256i centre = _mm256_set1_epi32(kShortReach * kShortSide + kShortReach);  // the shape of length zero
    size_t longCount = 0;
    for (size_t i = 0; i < count; i += 8) {
      const PixelPoint* groupFrom = from + i;
      const PixelPoint* groupTo = to + i;
      PixelPoint padFrom[8], padTo[8];
      if (count - i < 8) {  // lines of length zero after the last
        for (size_t j = 0; j < 8; ++j) {
          padFrom[j] = groupFrom[i + j < count ? j : 0];
          padTo[j] = i + j < count ? groupTo[j] : padFrom[j];
        }
        groupFrom = padFrom;
        groupTo = padTo;
      }
      const __m256i a0 = LoadFour(groupFrom), a1 = LoadFour(groupFrom + 4);
      const __m256i b0 = LoadFour(groupTo), b1 = LoadFour(groupTo + 4);
      const __m256i x0 = Xs(a0, a1), y0 = Ys(a0, a1), x1 = Xs(b0, b1), y1 = Ys(b0, b1);
      const __m256i onBitmap = _mm256_and_si256(_mm256_and_si256(Within(x0, lastColumn), Within(y0, lastRow)),
                                                _mm256_and_si256(Within(x1, lastColumn), Within(y1, lastRow)));
      const __m256i dx = _mm256_sub_epi32(x1, x0), dy = _mm256_sub_epi32(y1, y0);
      const __m256i d = _mm256_max_epi32(_mm256_abs_epi32(dx), _mm256_abs_epi32(dy));
      const __m256i inBatch = _mm256_and_si256(onBitmap, _mm256_cmpgt_epi32(longest, d));
      const int inBatchLanes = _mm256_movemask_ps(_mm256_castsi256_ps(inBatch));
      if (inBatchLanes != 255) {
        for (size_t j = 0; j < 8 && i + j < count; ++j)
          if (!(inBatchLanes >> j & 1)) ShortcutLine(bitmap_, White, from[i + j], to[i + j]);
      }
      const __m256i shortLine = _mm256_and_si256(inBatch, _mm256_cmpgt_epi32(reach, d));
      const int longLanes = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_andnot_si256(shortLine, inBatch)));
      const __m256i shape = _mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(dy, 5), dy), _mm256_add_epi32(dx, centre));
      const __m256i chosen = _mm256_blendv_epi8(centre, shape, shortLine);
      const __m256i start = _mm256_madd_epi16(_mm256_or_si256(x0, _mm256_slli_epi32(y0, 16)), rowAndColumn);
      int32_t shapes[8], starts[8];
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(shapes), chosen);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(starts), start);
      for (int j = 0; j < 8; ++j) {  // unrolled: sixteen stores a line, as ListShortLine
        const __m256i lineStart = _mm256_set1_epi32(starts[j]);
        const int32_t* offsets = shortLines.offsets[shapes[j]];
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixelList + n_),
                            _mm256_add_epi32(lineStart, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offsets))));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixelList + n_ + 8),
                            _mm256_add_epi32(lineStart, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offsets + 8))));
        n_ += size_t(shortLines.counts[shapes[j]]);
      }
      for (int half = 0; half < 2; ++half) {
        const LaneList& lanes = kLaneLists[(longLanes >> (4 * half)) & 15];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(longLines + longCount),
                         _mm_add_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(lanes.lanes)),
                                       _mm_set1_epi32(int32_t(i) + 4 * half)));
        longCount += size_t(lanes.count);
      }
      TouchIfFull();
    }
    return longCount;
  }
#endif

  // Lists the lines at longLines[0, count) of from and to, all on the bitmap and at most
  // kBatchMaxLength long.
  void ListLong(const PixelPoint* from, const PixelPoint* to, size_t count) {
    const __m128i one = _mm_set1_epi32(1), rowStep = _mm_set1_epi32(rowBits_), low16 = _mm_set1_epi32(0xFFFF);
    const __m128i rowAndColumn = _mm_set1_epi32(1 | (rowBits_ << 16));
    for (size_t i = 0; i < count; i += 4) {
      const Group g = LoadGroupAt(from, to, longLines + i, count - i);
      const __m128i dx = _mm_sub_epi32(g.x1, g.x0), dy = _mm_sub_epi32(g.y1, g.y0);
      __m128i gx, gy;
      const __m128i ax = Magnitude(dx, gx), ay = Magnitude(dy, gy);
      const __m128i yMajor = _mm_cmpgt_epi32(ay, ax);
      const __m128i swap = _mm_and_si128(_mm_xor_si128(ax, ay), yMajor);
      const __m128i d = _mm_xor_si128(ax, swap), e = _mm_xor_si128(ay, swap);
      // Steps along the major and the minor axis in bit addresses: +-1 for a column, +-rowBits
      // for a row, kept as 16-bit factors for the multiply-add.
      const __m128i columnStep = _mm_or_si128(gx, one);
      const __m128i rowStepSigned = _mm_sub_epi32(_mm_xor_si128(rowStep, gy), gy);
      const __m128i swapSteps = _mm_and_si128(_mm_xor_si128(columnStep, rowStepSigned), yMajor);
      const __m128i majorStep = _mm_xor_si128(columnStep, swapSteps);
      const __m128i minorStep = _mm_and_si128(_mm_xor_si128(rowStepSigned, swapSteps), low16);
      const __m128i minorFalls = _mm_xor_si128(gy, _mm_and_si128(_mm_xor_si128(gx, gy), yMajor));
      const __m128i c = _mm_sub_epi32(_mm_sub_epi32(d, one), minorFalls);
      // A lane of length 0 (padding) divides by zero: its quotients are never listed.
      const __m128 reciprocal = _mm_div_ps(_mm_set1_ps(1.0f), _mm_cvtepi32_ps(_mm_add_epi32(d, d)));
      const __m128 q0 = _mm_mul_ps(_mm_add_ps(_mm_cvtepi32_ps(c), _mm_set1_ps(0.5f)), reciprocal);
      const __m128 dq = _mm_mul_ps(_mm_cvtepi32_ps(_mm_add_epi32(e, e)), reciprocal);
      // Both steps as one pair of 16-bit factors: pixel = start + k * majorStep + off * minorStep.
      const __m128i steps = _mm_or_si128(_mm_and_si128(majorStep, low16), _mm_slli_epi32(minorStep, 16));
      const __m128i start = _mm_madd_epi16(_mm_or_si128(g.x0, _mm_slli_epi32(g.y0, 16)), rowAndColumn);
      alignas(16) int32_t lengths[4], minors[4], falls[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(lengths), d);
      _mm_store_si128(reinterpret_cast<__m128i*>(minors), e);
      _mm_store_si128(reinterpret_cast<__m128i*>(falls), minorFalls);
      // Lines up to kMediumLength long (nearly all) take their offsets from the table.
      auto list = [&](auto lane) {
        constexpr int kLane = decltype(lane)::value;
        const int32_t length = lengths[kLane];
        if (length <= kMediumLength)
          ListMediumLine<kLane>(mediumLines.offsets[length][minors[kLane]][falls[kLane] & 1], start, steps, length, n_);
        else
          ListLine<kLane>(q0, dq, start, steps, length, n_);
      };
      list(std::integral_constant<int, 0>());
      list(std::integral_constant<int, 1>());
      list(std::integral_constant<int, 2>());
      list(std::integral_constant<int, 3>());
      TouchIfFull();
    }
  }

  // Sets the pixels listed so far.
  void Touch() {
    TouchPixels<White>(bits_, pixelList, n_);
    n_ = 0;
  }

 private:
  void TouchIfFull() {
    if (n_ > kListSize - 4 * kBatchMaxLength) Touch();
  }

  Bitmap& bitmap_;
  uint8_t* bits_;
  int32_t rowBits_;
  size_t n_ = 0;  // pixels listed
};

template <bool White>
void BatchLines(Bitmap& bitmap, const PixelPoint* from, const PixelPoint* to, size_t count) {
  Batch<White> batch(bitmap);
  for (size_t at = 0; at < count; at += kChunk) {
    const size_t chunk = std::min(kChunk, count - at);
#ifdef GLYPHORAMA_AVX2
    const size_t longCount = renderWideVectors ? batch.ListShortWide(from + at, to + at, chunk)
                                               : batch.ListShort(from + at, to + at, chunk);
#else
    const size_t longCount = batch.ListShort(from + at, to + at, chunk);
#endif
    batch.ListLong(from + at, to + at, longCount);
  }
  batch.Touch();
}

#endif

}  // namespace

void RasterLines(Bitmap& bitmap, bool white, const PixelPoint* from, const PixelPoint* to, size_t count) {
  if (bitmap.Empty()) return;
#ifdef GLYPHORAMA_SSE2
  // The batch needs SSE2 and a bitmap whose bit addresses fit its arithmetic.
  if (renderShortcuts && BatchFits(bitmap)) {
    if (white)
      BatchLines<true>(bitmap, from, to, count);
    else
      BatchLines<false>(bitmap, from, to, count);
    return;
  }
#endif
  for (size_t i = 0; i < count; ++i) RasterLine(bitmap, white, from[i], to[i]);
}
