// The batch's short lines eight lanes wide, with AVX2, for processors that have it (chosen when
// the program starts: the switch `wideVectors`): the same pixels and long list as LineBatch::ListShort,
// and a batch's lines listed ahead (ListAhead). See line_batch_lanes.h. The Windows build
// assembles this file with the aligned vector moves made unaligned ones, since Windows aligns the
// stack to 16 bytes only.
#include "render/raster/line_batch.h"
#include "render/raster/line_batch_lanes.h"

#ifdef GLYPHORAMA_AVX2

namespace {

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

// The lines of a group of eight: which the batch takes and which of those are short, and for
// each lane the entry of its short line (that of length zero where it is not one) and the bit
// address of its first pixel.
struct WideGroup {
  int inBatchLanes, shortLanes;
  int32_t entries[8], starts[8];
};

class WideGroups {
 public:
  GLYPHORAMA_AVX2_KERNEL WideGroups(const Bitmap& bitmap, int32_t rowBits)
      : lastColumn_(bitmap.width - 1), lastRow_(bitmap.height - 1), rowAndColumn_(1 | (rowBits << 16)) {}

  GLYPHORAMA_AVX2_KERNEL void Classify(const PixelPoint* from, const PixelPoint* to, WideGroup& group) const {
    const __m256i a0 = LoadFour(from), a1 = LoadFour(from + 4);
    const __m256i b0 = LoadFour(to), b1 = LoadFour(to + 4);
    const LineClasses<Ints8> lines = ClassifyLines(Ints8(Xs(a0, a1)), Ints8(Ys(a0, a1)), Ints8(Xs(b0, b1)),
                                                   Ints8(Ys(b0, b1)), lastColumn_, lastRow_, rowAndColumn_);
    group.inBatchLanes = TopBits(lines.inBatch);
    group.shortLanes = TopBits(lines.shortLine);
    lines.entry.Store(group.entries);
    lines.start.Store(group.starts);
  }

 private:
  Ints8 lastColumn_, lastRow_, rowAndColumn_;
};

// Lists the short lines of a group at list[n] on; returns the new count.
GLYPHORAMA_AVX2_TARGET inline size_t ListGroup(const WideGroup& group, uint32_t* list, size_t n) {
  for (int j = 0; j < 8; ++j) {  // unrolled: sixteen stores a line, as the four lanes store them
    const __m256i lineStart = _mm256_set1_epi32(group.starts[j]);
    const int32_t* offsets = shortLines.offsets[group.entries[j]];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(list + n),
                        _mm256_add_epi32(lineStart, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offsets))));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(list + n + 8),
                        _mm256_add_epi32(lineStart, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offsets + 8))));
    n += size_t(shortLines.counts[group.entries[j]]);
  }
  return n;
}

}  // namespace

static_assert(ListedAhead::kPerLine == kShortReach, "a short line stores kShortReach entries");

size_t LineBatch::ListShortWide(const PixelPoint* from, const PixelPoint* to, size_t count) {
  const WideGroups groups(bitmap_, rowBits_);
  uint32_t* const list = list_;
  size_t longCount = 0, n = n_;
  for (size_t i = 0; i < count; i += 8) {
    const GroupLines<8> lines(from + i, to + i, count - i);
    WideGroup group;
    groups.Classify(lines.from, lines.to, group);
    DrawOthers<8>(group.inBatchLanes, from + i, to + i, count - i);
    n = ListGroup(group, list, n);
    AddLong<8>(group.inBatchLanes & ~group.shortLanes, i, longCount);
    PaintIfFull(n);
  }
  n_ = n;
  return longCount;
}

namespace {

GLYPHORAMA_AVX2_TARGET void ListAheadWide(const Bitmap& bitmap, const PixelPoint* from, const PixelPoint* to,
                                          size_t count, ListedAhead& into) {
  const WideGroups groups(bitmap, int32_t(bitmap.stride * 8));
  size_t n = 0, longs = 0, others = 0;
  for (size_t i = 0; i < count; i += 8) {
    const GroupLines<8> lines(from + i, to + i, count - i);
    WideGroup group;
    groups.Classify(lines.from, lines.to, group);
    n = ListGroup(group, into.list, n);
    // The lines that are not short wait for the thread that sets the pixels.
    const int lanes = count - i < 8 ? (1 << int(count - i)) - 1 : 0xFF;
    for (int rest = lanes & ~group.shortLanes; rest != 0; rest &= rest - 1) {
      const int lane = __builtin_ctz(unsigned(rest));
      const size_t j = i + size_t(lane);
      if (group.inBatchLanes >> lane & 1) {
        into.longFrom[longs] = from[j];
        into.longTo[longs++] = to[j];
      } else {
        into.otherFrom[others] = from[j];
        into.otherTo[others++] = to[j];
      }
    }
  }
  into.pixels = n;
  into.longs = longs;
  into.others = others;
}

}  // namespace

void ListAhead(const Bitmap& bitmap, const PixelPoint* from, const PixelPoint* to, size_t count, ListedAhead& into) {
  ListAheadWide(bitmap, from, to, count, into);
}

#endif
