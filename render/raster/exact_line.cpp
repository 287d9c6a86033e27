// The exact line and its clipping; see exact_line.h.
#include "render/raster/exact_line.h"

#include <algorithm>
#include <cstring>

#include "render/shortcuts.h"
#include "render/raster/wide_division.h"

namespace {

template <bool White>
inline void Plot(uint8_t* row, int64_t x) {
  uint8_t mask = uint8_t(0x80u >> (x & 7));
  if (White)
    row[x >> 3] |= mask;
  else
    row[x >> 3] &= uint8_t(~mask);
}

// Steps a clipped line: `count` pixels from (major, minor), one major step each, the minor
// coordinate moving by minorStep whenever the error reaches den. Branch-free: the minor steps
// of a short slanted line follow no pattern a predictor could learn.
template <bool White, bool XMajor>
void StepLine(Bitmap& bitmap, int64_t major, int64_t majorStep, int64_t minor, int64_t minorStep,
              int64_t err, int64_t errStep, int64_t den, int64_t count) {
  const int64_t stride = bitmap.stride;
  uint8_t* bits = bitmap.bits.data();
  if (XMajor) {
    uint8_t* row = bits + minor * stride;
    const int64_t rowStep = minorStep * stride;
    for (; count > 0; --count) {
      Plot<White>(row, major);
      major += majorStep;
      err += errStep;
      const int64_t move = -int64_t(err >= den);  // all ones when the minor coordinate steps
      err -= den & move;
      row += rowStep & move;
    }
  } else {
    uint8_t* row = bits + major * stride;
    const int64_t rowStep = majorStep * stride;
    for (; count > 0; --count) {
      Plot<White>(row, minor);
      row += rowStep;
      err += errStep;
      const int64_t move = -int64_t(err >= den);
      err -= den & move;
      minor += minorStep & move;
    }
  }
}

// The exact line: stepped at once when both ends are on the bitmap, clipped otherwise. The
// clipping arithmetic runs in Wide, which must hold products of two coordinate differences.
template <typename Wide>
void ExactLine(Bitmap& bitmap, bool white, PixelPoint from, PixelPoint to) {
  const int64_t dx = int64_t(to.x) - from.x, dy = int64_t(to.y) - from.y;
  if (dx == 0 && dy == 0) return;
  const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  const int64_t m0 = xMajor ? from.x : from.y, n0 = xMajor ? from.y : from.x;
  const int64_t dm = xMajor ? dx : dy, dn = xMajor ? dy : dx;
  const int64_t mSize = xMajor ? bitmap.width : bitmap.height;
  const int64_t nSize = xMajor ? bitmap.height : bitmap.width;
  const int64_t d = dm < 0 ? -dm : dm, sm = dm < 0 ? -1 : 1;
  const int64_t e = dn < 0 ? -dn : dn;

  const int64_t den = 2 * d, minorStep = dn < 0 ? -1 : 1;
  auto step = [&](int64_t major, int64_t minor, int64_t err, int64_t count) {
    if (white) {
      if (xMajor)
        StepLine<true, true>(bitmap, major, sm, minor, minorStep, err, 2 * e, den, count);
      else
        StepLine<true, false>(bitmap, major, sm, minor, minorStep, err, 2 * e, den, count);
    } else {
      if (xMajor)
        StepLine<false, true>(bitmap, major, sm, minor, minorStep, err, 2 * e, den, count);
      else
        StepLine<false, false>(bitmap, major, sm, minor, minorStep, err, 2 * e, den, count);
    }
  };
  // Both ends on the bitmap (the usual case): every pixel is, and stepping starts at k = 0.
  if (from.x >= 0 && from.y >= 0 && from.x < bitmap.width && from.y < bitmap.height && to.x >= 0 && to.y >= 0 &&
      to.x < bitmap.width && to.y < bitmap.height) {
    step(m0, n0, dn >= 0 ? d - 1 : d, d);
    return;
  }

  // Pixel k (0 <= k < d) lies at major m0 + sm*k and minor n0 + off(k), where
  // off(k) = ceil((2k*dn - d) / 2d): the exact minor offset rounded half down.
  Wide kLo = 0, kHi = d - 1;
  if (sm > 0) {
    kLo = std::max<Wide>(kLo, -m0);
    kHi = std::min<Wide>(kHi, mSize - 1 - m0);
  } else {
    kLo = std::max<Wide>(kLo, m0 - (mSize - 1));
    kHi = std::min<Wide>(kHi, m0);
  }
  // The minor offset must stay within [lo, hi]; off(k) is monotonic, so this is a range of k.
  const Wide lo = -n0, hi = nSize - 1 - n0;
  if (dn > 0) {
    kLo = std::max<Wide>(kLo, FloorDiv(Wide(d) * (2 * lo - 1), 2 * Wide(dn)) + 1);
    kHi = std::min<Wide>(kHi, FloorDiv(Wide(d) * (2 * hi + 1), 2 * Wide(dn)));
  } else if (dn < 0) {
    kHi = std::min<Wide>(kHi, CeilDiv(Wide(d) * (1 - 2 * lo), 2 * Wide(e)) - 1);
    kLo = std::max<Wide>(kLo, CeilDiv(-Wide(d) * (2 * hi + 1), 2 * Wide(e)));
  } else if (lo > 0 || hi < 0) {
    return;
  }
  if (kLo > kHi) return;

  // Error term at the first visible pixel, in [0, 2d): the minor coordinate moves when it
  // reaches 2d. For a rising minor it counts toward a half rounded down, for a falling one
  // toward a half rounded up, which keeps ties on the smaller coordinate both ways.
  const int64_t k = int64_t(kLo);
  int64_t off, err;
  if (dn >= 0) {
    Wide num = Wide(2) * k * dn - d;
    Wide q = CeilDiv(num, Wide(den));
    off = int64_t(q);
    err = int64_t(num - q * den) + den - 1;
  } else {
    Wide num = Wide(2) * k * e + d;
    Wide g = FloorDiv(num, Wide(den));
    off = -int64_t(g);
    err = int64_t(num - g * den);
  }
  step(m0 + sm * k, n0 + off, err, int64_t(kHi - kLo) + 1);
}

// Below this magnitude every product of the clipping arithmetic fits in 64 bits: coordinate
// differences stay under 2^30 and the products under 2^62.
constexpr int64_t kNarrowLimit = int64_t(1) << 29;

bool Narrow(const Bitmap& bitmap, PixelPoint from, PixelPoint to) {
  auto small = [](int64_t v) { return v > -kNarrowLimit && v < kNarrowLimit; };
  return small(from.x) && small(from.y) && small(to.x) && small(to.y) && bitmap.width < kNarrowLimit &&
         bitmap.height < kNarrowLimit;
}

// A line whose ends both lie beyond the same edge of the bitmap sets no pixel: every pixel of a
// line lies within the box of its ends.
bool OutsideOneEdge(const Bitmap& bitmap, PixelPoint from, PixelPoint to) {
  return (from.x < 0 && to.x < 0) || (from.y < 0 && to.y < 0) || (from.x >= bitmap.width && to.x >= bitmap.width) ||
         (from.y >= bitmap.height && to.y >= bitmap.height);
}

// The pixels first <= v <= last of a run along a row or a column, cut to [0, size): false when
// none is left.
bool ClipRun(int64_t& first, int64_t& last, int64_t size) {
  first = std::max<int64_t>(first, 0);
  last = std::min<int64_t>(last, size - 1);
  return first <= last;
}

// A line along a row (dy = 0) or a column (dx = 0): its pixels are the run from its first pixel
// up to the one before its end, whichever way it points, so it is set as a run. A row's run is
// set a byte at a time with a mask at each end and a memset between; a column's one row stride
// at a time.
void AxisLine(Bitmap& bitmap, bool white, PixelPoint from, PixelPoint to) {
  uint8_t* bits = bitmap.bits.data();
  const int64_t stride = bitmap.stride;
  if (from.y == to.y) {
    if (from.y < 0 || from.y >= bitmap.height) return;
    int64_t first = from.x < to.x ? from.x : int64_t(to.x) + 1;
    int64_t last = from.x < to.x ? int64_t(to.x) - 1 : from.x;
    if (!ClipRun(first, last, bitmap.width)) return;
    uint8_t* row = bits + from.y * stride;
    const int64_t firstByte = first >> 3, lastByte = last >> 3;
    const uint8_t head = uint8_t(0xFFu >> (first & 7)), tail = uint8_t(0xFF00u >> ((last & 7) + 1));
    auto apply = [&](int64_t at, uint8_t mask) { row[at] = white ? uint8_t(row[at] | mask) : uint8_t(row[at] & ~mask); };
    if (firstByte == lastByte) {
      apply(firstByte, uint8_t(head & tail));
      return;
    }
    apply(firstByte, head);
    std::memset(row + firstByte + 1, white ? 0xFF : 0x00, size_t(lastByte - firstByte - 1));
    apply(lastByte, tail);
  } else {
    if (from.x < 0 || from.x >= bitmap.width) return;
    int64_t first = from.y < to.y ? from.y : int64_t(to.y) + 1;
    int64_t last = from.y < to.y ? int64_t(to.y) - 1 : from.y;
    if (!ClipRun(first, last, bitmap.height)) return;
    uint8_t* at = bits + first * stride + (from.x >> 3);
    const uint8_t mask = uint8_t(0x80u >> (from.x & 7));
    if (white)
      for (int64_t y = first; y <= last; ++y, at += stride) *at |= mask;
    else
      for (int64_t y = first; y <= last; ++y, at += stride) *at &= uint8_t(~mask);
  }
}

}  // namespace

void ShortcutLine(Bitmap& bitmap, bool white, PixelPoint from, PixelPoint to) {
  if (OutsideOneEdge(bitmap, from, to)) return;
  if (from.x == to.x || from.y == to.y) {
    AxisLine(bitmap, white, from, to);
    return;
  }
  if (Narrow(bitmap, from, to))
    ExactLine<int64_t>(bitmap, white, from, to);
  else
    ExactLine<Int128>(bitmap, white, from, to);
}

void RasterLine(Bitmap& bitmap, bool white, PixelPoint from, PixelPoint to) {
  if (bitmap.Empty()) return;
  if (ShortcutsOn())
    ShortcutLine(bitmap, white, from, to);
  else
    ExactLine<Int128>(bitmap, white, from, to);
}

