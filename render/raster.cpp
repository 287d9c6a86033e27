// Pixel rules for lines and polygons on one-bit bitmaps; see raster.h.
#include "render/raster.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "render/line_batch.h"
#include "render/shortcuts.h"

bool renderShortcuts = true;

namespace {

// Setup arithmetic for lines and edges that span the whole 32-bit range needs more than 64 bits
// (k * dy reaches 2^64); the per-pixel stepping stays in 64 bits.
__extension__ typedef __int128 Int128;

template <typename Wide>
Wide FloorDiv(Wide a, Wide b) {  // b > 0
  Wide q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

template <typename Wide>
Wide CeilDiv(Wide a, Wide b) {  // b > 0
  Wide q = a / b;
  return (a % b != 0 && a > 0) ? q + 1 : q;
}

// Larger than any bitmap a display can show; beyond it the surface is treated as unallocatable.
constexpr size_t kMaxBitmapBytes = size_t(1) << 30;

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

// Sets or clears the pixels [x0, x1) of one row; 0 <= x0 < x1 <= width.
void FillSpan(uint8_t* row, int64_t x0, int64_t x1, bool white) {
  int64_t b0 = x0 >> 3, b1 = (x1 - 1) >> 3;
  uint8_t lead = uint8_t(0xFFu >> (x0 & 7));
  uint8_t trail = uint8_t(0xFFu << (7 - ((x1 - 1) & 7)));
  auto apply = [&](int64_t b, uint8_t mask) {
    if (white)
      row[b] |= mask;
    else
      row[b] &= uint8_t(~mask);
  };
  if (b0 == b1) {
    apply(b0, uint8_t(lead & trail));
    return;
  }
  apply(b0, lead);
  if (b1 - b0 > 1) std::memset(row + b0 + 1, white ? 0xFF : 0x00, size_t(b1 - b0 - 1));
  apply(b1, trail);
}

// One polygon edge between rows top (included) and end (excluded), with its crossing
// x = xTop + ceil((y - yTop) * dx / dy) kept incrementally as quotient and remainder.
struct Edge {
  int64_t yTop, yEnd;
  int64_t xTop, dx, dy;
  int64_t crossing;  // ceil part, relative to xTop
  int64_t rem;       // in (-dy, 0]
  int64_t quotStep, remStep;

  void StartAt(int64_t y) {
    Int128 n = Int128(y - yTop) * dx;
    Int128 c = CeilDiv<Int128>(n, dy);
    crossing = int64_t(c);
    rem = int64_t(n - c * dy);
    quotStep = int64_t(FloorDiv<Int128>(dx, dy));
    remStep = dx - quotStep * dy;
  }
  void Step() {
    crossing += quotStep;
    rem += remStep;
    if (rem > 0) {
      ++crossing;
      rem -= dy;
    }
  }
};

void FillPolygon(Bitmap& bitmap, bool white, const PixelPoint* points, size_t count) {
  std::vector<Edge> edges;
  edges.reserve(count);
  int64_t yMin = INT64_MAX, yMax = INT64_MIN;
  for (size_t i = 0; i < count; ++i) {
    PixelPoint a = points[i], b = points[(i + 1) % count];
    if (a.y == b.y) continue;  // horizontal edges cross no row
    if (a.y > b.y) std::swap(a, b);
    Edge e{};
    e.yTop = a.y;
    e.yEnd = b.y;
    e.xTop = a.x;
    e.dx = int64_t(b.x) - a.x;
    e.dy = int64_t(b.y) - a.y;
    edges.push_back(e);
    yMin = std::min(yMin, e.yTop);
    yMax = std::max(yMax, e.yEnd);
  }
  if (edges.empty()) return;
  int64_t yFirst = std::max<int64_t>(yMin, 0);
  int64_t yLast = std::min<int64_t>(yMax, bitmap.height);  // exclusive
  if (yFirst >= yLast) return;

  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.yTop < b.yTop; });
  std::vector<Edge> active;
  std::vector<int64_t> crossings;
  size_t next = 0;
  const int64_t width = bitmap.width;
  for (int64_t y = yFirst; y < yLast; ++y) {
    active.erase(std::remove_if(active.begin(), active.end(), [y](const Edge& e) { return e.yEnd <= y; }),
                 active.end());
    for (; next < edges.size() && edges[next].yTop <= y; ++next) {
      if (edges[next].yEnd <= y) continue;
      active.push_back(edges[next]);
      active.back().StartAt(y);
    }
    crossings.clear();
    for (const Edge& e : active) crossings.push_back(e.xTop + e.crossing);
    std::sort(crossings.begin(), crossings.end());
    uint8_t* row = bitmap.bits.data() + y * int64_t(bitmap.stride);
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
      int64_t x0 = std::max<int64_t>(crossings[i], 0);
      int64_t x1 = std::min<int64_t>(crossings[i + 1], width);
      if (x0 < x1) FillSpan(row, x0, x1, white);
    }
    for (Edge& e : active) e.Step();
  }
}

}  // namespace

int32_t BitmapStride(int32_t width) { return int32_t(((int64_t(width) + 31) / 32) * 4); }

bool Bitmap::Allocate(int32_t w, int32_t h) {
  Release();
  if (w <= 0 || h <= 0) return true;  // nothing to hold, nothing failed
  int32_t s = BitmapStride(w);
  // In 64 bits: a 32-bit size_t (WebAssembly) would wrap for the largest windows.
  const uint64_t bytes = uint64_t(s) * uint64_t(h);
  if (bytes > kMaxBitmapBytes) return false;
  try {
    bits.assign(size_t(bytes), 0);
  } catch (const std::bad_alloc&) {
    Release();
    return false;
  }
  width = w;
  height = h;
  stride = s;
  return true;
}

void Bitmap::Release() {
  std::vector<uint8_t>().swap(bits);
  width = height = stride = 0;
}

void Bitmap::Fill(bool white) {
  if (!bits.empty()) std::memset(bits.data(), white ? 0xFF : 0x00, bits.size());
}

namespace {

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

}  // namespace

void ShortcutLine(Bitmap& bitmap, bool white, PixelPoint from, PixelPoint to) {
  if (OutsideOneEdge(bitmap, from, to)) return;
  if (Narrow(bitmap, from, to))
    ExactLine<int64_t>(bitmap, white, from, to);
  else
    ExactLine<Int128>(bitmap, white, from, to);
}

void RasterLine(Bitmap& bitmap, bool white, PixelPoint from, PixelPoint to) {
  if (bitmap.Empty()) return;
  if (renderShortcuts)
    ShortcutLine(bitmap, white, from, to);
  else
    ExactLine<Int128>(bitmap, white, from, to);
}

void RasterLines(Bitmap& bitmap, bool white, const PixelPoint* from, const PixelPoint* to, size_t count) {
  if (bitmap.Empty()) return;
  if (renderShortcuts && DrawLineBatch(bitmap, white, from, to, count)) return;
  for (size_t i = 0; i < count; ++i) RasterLine(bitmap, white, from[i], to[i]);
}

void LineQueue::Add(Bitmap& bitmap, bool white, const PixelPoint* from, const PixelPoint* to, size_t count) {
  if (!renderShortcuts) {
    Draw();
    RasterLines(bitmap, white, from, to, count);
    return;
  }
  while (count > 0) {
    const size_t taken = std::min(count, kCapacity);
    const Room room = Reserve(bitmap, white, taken);
    for (size_t i = 0; i < taken; ++i) {
      room.from[i] = from[i];
      room.to[i] = to[i];
    }
    Commit(taken);
    from += taken;
    to += taken;
    count -= taken;
  }
}

LineQueue::Room LineQueue::Reserve(Bitmap& bitmap, bool white, size_t count) {
  if (count_ > 0 && (bitmap_ != &bitmap || white_ != white || count_ + count > kCapacity)) Draw();
  bitmap_ = &bitmap;
  white_ = white;
  return {from_ + count_, to_ + count_};
}

void LineQueue::Draw() {
  if (count_ > 0) RasterLines(*bitmap_, white_, from_, to_, count_);
  count_ = 0;
}

void RasterPolygon(Bitmap& bitmap, bool white, const PixelPoint* points, size_t count) {
  if (bitmap.Empty() || count < 2) return;
  FillPolygon(bitmap, white, points, count);
  for (size_t i = 0; i < count; ++i) RasterLine(bitmap, white, points[i], points[(i + 1) % count]);
}
