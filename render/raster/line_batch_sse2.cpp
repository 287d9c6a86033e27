// The batch of lines four lanes wide, with SSE2: the short lines of a chunk and its long lines,
// one line in each lane. See line_batch_lanes.h.
//
// A line longer than kMediumLength has its minor offsets worked out: off(k) (line_tables.h) is
// the truncation of q(k) = (c + 0.5 + 2e*k) / 2d, computed in floats as (c + 0.5) * r + k * (2e * r)
// with r the float nearest 1 / 2d. The exact q(k) = (2c + 1 + 4e*k) / 4d, an odd number over 4d,
// lies at least 1 / 4d from every integer, and below d. Both terms are positive and carry at most
// four roundings (r, the products, the sum), each of relative size 2^-24, so the float's error is
// within about 4 * 2^-24 * d; for d <= kBatchMaxLength = 2^9 that is about 2^-13, a quarter of
// 1 / 4d >= 2^-11, so the truncation is exact (it would stay so while d * d < 2^20).
#include "render/raster/line_batch_lanes.h"

#ifdef GLYPHORAMA_SSE2

#include <type_traits>

namespace {

// Lists the pixels of the line in lane Lane: pixel k at start + k * majorStep + off(k) * minorStep,
// off(k) the truncation of q0 + k * dq, eight a round. The stores past the line's last pixel are
// overwritten by the lines after it or lie past the end of the batch.
template <int Lane>
inline void ListLine(uint32_t* list, __m128 q0, __m128 dq, __m128i start, __m128i steps, int32_t length, size_t& n) {
  constexpr int kLane = _MM_SHUFFLE(Lane, Lane, Lane, Lane);
  const __m128 lineQ0 = _mm_shuffle_ps(q0, q0, kLane), lineDq = _mm_shuffle_ps(dq, dq, kLane);
  const __m128i lineStart = _mm_shuffle_epi32(start, kLane), lineSteps = _mm_shuffle_epi32(steps, kLane);
  const __m128i four = _mm_set1_epi32(4);
  __m128i k = _mm_setr_epi32(0, 1, 2, 3);
  uint32_t* out = list + n;
  int32_t left = length;
  do {
    const __m128i kb = _mm_add_epi32(k, four);
    // Every quotient lies between 0 and 2^7 (k stays below the length plus 8): within range.
    const __m128i offA = TruncateInRange(_mm_add_ps(lineQ0, _mm_mul_ps(_mm_cvtepi32_ps(k), lineDq)));
    const __m128i offB = TruncateInRange(_mm_add_ps(lineQ0, _mm_mul_ps(_mm_cvtepi32_ps(kb), lineDq)));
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
inline void ListMediumLine(uint32_t* list, const uint8_t* offsets, __m128i start, __m128i steps, int32_t length,
                           size_t& n) {
  constexpr int kLane = _MM_SHUFFLE(Lane, Lane, Lane, Lane);
  const __m128i lineStart = _mm_shuffle_epi32(start, kLane), lineSteps = _mm_shuffle_epi32(steps, kLane);
  const __m128i zero = _mm_setzero_si128(), eight = _mm_set1_epi16(8);
  __m128i k = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
  uint32_t* out = list + n;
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
inline void ListShortLine(uint32_t* list, __m128i start, int32_t entry, size_t& n) {
  const __m128i lineStart = _mm_shuffle_epi32(start, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
  const __m128i* offsets = reinterpret_cast<const __m128i*>(shortLines.offsets[entry]);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(list + n), _mm_add_epi32(lineStart, _mm_load_si128(offsets)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(list + n + 4), _mm_add_epi32(lineStart, _mm_load_si128(offsets + 1)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(list + n + 8), _mm_add_epi32(lineStart, _mm_load_si128(offsets + 2)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(list + n + 12), _mm_add_epi32(lineStart, _mm_load_si128(offsets + 3)));
  n += size_t(shortLines.counts[entry]);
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

inline Group LoadGroup(const GroupLines<4>& lines) {
  auto load = [](const PixelPoint* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  return GroupFromPairs(load(lines.from), load(lines.from + 2), load(lines.to), load(lines.to + 2));  // x y x y each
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

}  // namespace

size_t LineBatch::ListShort(const PixelPoint* from, const PixelPoint* to, size_t count) {
  const Ints4 lastColumn(bitmap_.width - 1), lastRow(bitmap_.height - 1);
  const Ints4 rowAndColumn(1 | (rowBits_ << 16));  // column * 1 + row * rowBits
  uint32_t* const list = list_;
  size_t longCount = 0, n = n_;
  for (size_t i = 0; i < count; i += 4) {
    const Group g = LoadGroup(GroupLines<4>(from + i, to + i, count - i));
    const LineClasses<Ints4> lines =
        ClassifyLines(Ints4(g.x0), Ints4(g.y0), Ints4(g.x1), Ints4(g.y1), lastColumn, lastRow, rowAndColumn);
    DrawOthers<4>(TopBits(lines.inBatch), from + i, to + i, count - i);
    const int longLanes = TopBits(AndNot(lines.shortLine, lines.inBatch));
    alignas(16) int32_t entries[4];
    lines.entry.Store(entries);
    ListShortLine<0>(list, lines.start.v, entries[0], n);
    ListShortLine<1>(list, lines.start.v, entries[1], n);
    ListShortLine<2>(list, lines.start.v, entries[2], n);
    ListShortLine<3>(list, lines.start.v, entries[3], n);
    AddLong<4>(longLanes, i, longCount);
    PaintIfFull(n);
  }
  n_ = n;
  return longCount;
}

void LineBatch::ListLong(const PixelPoint* from, const PixelPoint* to, size_t count) {
  const __m128i one = _mm_set1_epi32(1), rowStep = _mm_set1_epi32(rowBits_), low16 = _mm_set1_epi32(0xFFFF);
  const __m128i rowAndColumn = _mm_set1_epi32(1 | (rowBits_ << 16));
  uint32_t* const list = list_;
  size_t n = n_;
  for (size_t i = 0; i < count; i += 4) {
    const Group g = LoadGroupAt(from, to, longLines_ + i, count - i);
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
    PaintUnlessRoom(n, size_t(lengths[0]) + size_t(lengths[1]) + size_t(lengths[2]) + size_t(lengths[3]));
    // Lines up to kMediumLength long (nearly all) take their offsets from the table.
    auto listLane = [&](auto lane) {
      constexpr int kLane = decltype(lane)::value;
      const int32_t length = lengths[kLane];
      if (length <= kMediumLength)
        ListMediumLine<kLane>(list, mediumLines.offsets[length][minors[kLane]][falls[kLane] & 1], start, steps, length, n);
      else
        ListLine<kLane>(list, q0, dq, start, steps, length, n);
    };
    listLane(std::integral_constant<int, 0>());
    listLane(std::integral_constant<int, 1>());
    listLane(std::integral_constant<int, 2>());
    listLane(std::integral_constant<int, 3>());
    PaintIfFull(n);
  }
  n_ = n;
}

#endif
