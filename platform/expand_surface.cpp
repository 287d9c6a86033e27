#include "platform/expand_surface.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "render/raster/bitmap.h"
#include "render/raster/second_core.h"
#include "render/simd.h"

// Large expansions are shared with a second thread where threads are built in.
#ifdef GLYPHORAMA_THREADS
#include <atomic>
#include <system_error>
#include <thread>
#endif

// The frames of 7680 x 4320 (132 MB) and above: far larger than the caches, where one core's
// stores do not fill the memory's bandwidth. At 3840 x 2160 (33 MB) the present takes 1 to 2 ms
// alone, and a helper that finds no idle core could only add its wait to that.
size_t expandShareBytes = size_t(64) << 20;

namespace {

// One byte of the surface as eight 32-bit pixels, for the colours it was last built for, and a
// row of white pixels to copy from. A frame is mostly white: the rows are made white with long
// copies (or a memset), which go at the speed of the widest stores the processor has, and only
// the bytes holding black pixels are copied from the table, 32 bytes at a time.
struct Expansion {
  alignas(64) uint32_t pixels[256][8];
  std::vector<uint32_t> whiteRow;
  uint32_t black = 0, white = 0;
  bool built = false;
} expansion;

void BuildExpansion(uint32_t black, uint32_t white) {
  for (int byte = 0; byte < 256; ++byte)
    for (int bit = 0; bit < 8; ++bit) expansion.pixels[byte][bit] = (byte & (0x80 >> bit)) ? white : black;
  std::fill(expansion.whiteRow.begin(), expansion.whiteRow.end(), white);
  expansion.black = black;
  expansion.white = white;
  expansion.built = true;
}

// Target bytes made white before their black pixels are written: the band is still in the
// second-level cache when they are.
constexpr size_t kBandBytes = 64 * 1024;

// Writes the pixels of the row's bytes that hold a black pixel over a row already white: sixteen
// bytes are compared with white at once, and only the others are expanded.
void ExpandBlackPixels(const uint8_t* in, uint32_t* row, int32_t width) {
  const int32_t wholeBytes = width / 8;
  int32_t b = 0;
#ifdef GLYPHORAMA_SSE2
  const __m128i white = _mm_set1_epi8(-1);
  for (; b + 16 <= wholeBytes; b += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + b));
    for (uint32_t black = ~uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, white))) & 0xFFFF; black != 0;
         black &= black - 1) {
      const int32_t i = b + __builtin_ctz(black);
      std::memcpy(row + 8 * i, expansion.pixels[in[i]], sizeof expansion.pixels[0]);
    }
  }
#endif
  for (; b < wholeBytes; ++b)
    if (in[b] != 0xFF) std::memcpy(row + 8 * b, expansion.pixels[in[b]], sizeof expansion.pixels[0]);
  for (int32_t x = wholeBytes * 8; x < width; ++x) row[x] = expansion.pixels[in[x >> 3]][x & 7];
}

// Rows of one expansion: the surface and target, the width expanded, the rows, and the picture
// shown (a surface of the same size and stride) when only the rows that differ from it are.
struct Rows {
  const Bitmap* surface;
  const ExpandTarget* target;
  int32_t width, firstRow, endRow;
  const Bitmap* shown;
};

// Expands rows first <= y < end of `rows`, a band of rows at a time, small enough to stay in the
// cache between its two passes: first every pixel white, with one memset over the band when its
// rows lie end to end and white's four bytes are the same (0xFFFFFFFF), else a copy of the white
// row per row; then every byte with a black pixel, eight pixels from the table in one 32-byte copy.
void ExpandBands(const Rows& rows, int32_t first, int32_t end) {
  const ExpandTarget& target = *rows.target;
  auto rowPixels = [&](int32_t y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target.pixels) + size_t(y) * target.pitch);
  };
  const size_t rowBytes = size_t(rows.width) * 4;
  const bool whiteIsOneByte = target.white == (target.white & 0xFF) * 0x01010101u;
  const int32_t bandRows = std::max<int32_t>(1, int32_t(kBandBytes / rowBytes));
  for (int32_t band = first; band < end; band += bandRows) {
    const int32_t bandEnd = std::min(end, band + bandRows);
    if (whiteIsOneByte && target.pitch == rowBytes) {
      std::memset(rowPixels(band), int(target.white & 0xFF), rowBytes * size_t(bandEnd - band));
    } else {
      for (int32_t y = band; y < bandEnd; ++y) std::memcpy(rowPixels(y), expansion.whiteRow.data(), rowBytes);
    }
    for (int32_t y = band; y < bandEnd; ++y)
      ExpandBlackPixels(rows.surface->bits.data() + size_t(y) * size_t(rows.surface->stride), rowPixels(y), rows.width);
  }
}

// Expands rows first <= y < end of `rows`: every one, or those that differ from the picture shown.
void ExpandRows(const Rows& rows, int32_t first, int32_t end) {
  if (!rows.shown) {
    ExpandBands(rows, first, end);
    return;
  }
  const size_t stride = size_t(rows.surface->stride);
  for (int32_t y = first; y < end; ++y) {
    const size_t at = size_t(y) * stride;
    if (std::memcmp(rows.surface->bits.data() + at, rows.shown->bits.data() + at, stride) != 0) ExpandBands(rows, y, y + 1);
  }
}

#ifdef GLYPHORAMA_THREADS
// The rows are handed out in parts of at most this many bytes (and at least 16 parts), taken in
// turn by whichever thread is free: a helper that gets no core leaves its parts to the caller,
// who then waits only for the part the helper has begun.
constexpr size_t kPartBytes = size_t(1) << 20;

// One shared expansion: its rows, cut into parts handed out by a counter.
struct SharedRows {
  Rows rows;
  int32_t partRows, parts;
  std::atomic<int32_t> next{0};

  // Expands parts until none is left; returns how many it expanded.
  int32_t Run() {
    int32_t done = 0;
    for (int32_t part; (part = next.fetch_add(1)) < parts; ++done) {
      const int32_t first = rows.firstRow + part * partRows;
      ExpandRows(rows, first, std::min(rows.endRow, first + partRows));
    }
    return done;
  }
};

// The helper thread, started at the first large expansion where this thread may run on a second
// core. It takes part in the one expansion open when it wakes; the caller closes the expansion
// when every part is taken and waits until the helper has finished the ones it took. Where the
// helper found no core (it took no part, or the caller waited for it), the next expansions are
// not shared for a while: on a machine whose cores are all busy it could only add its waits.
class Helper {
 public:
  ~Helper() {
    if (!thread_.joinable()) return;
    quit_.store(true);
    helperWaits_.Wake();
    thread_.join();
  }

  void Share(SharedRows& shared) {
    if (!backOff_.Ready() || !Started()) {
      backOff_.DidOneAlone();
      shared.Run();
      return;
    }
    helped_.store(0, std::memory_order_relaxed);
    open_.store(&shared);
    helperWaits_.Wake();
    shared.Run();
    // Closed: the helper takes no part from here on. Had it taken the expansion, it said so
    // before, and is waited for.
    open_.store(nullptr);
    // A running helper finishes its part in well under a millisecond: wait for it awake, and
    // asleep only past that.
    const bool slept = callerWaits_.Await([&] { return !busy_.load(); }, [] { return true; }, kPatience);
    if (helped_.load(std::memory_order_relaxed) == 0 || slept)
      backOff_.Missed();
    else
      backOff_.Helped();
  }

 private:
  static constexpr std::chrono::microseconds kPatience{500};
  static constexpr size_t kAloneAfterMiss = 30;  // about two seconds of frames

  bool Started() {
    if (!tried_) {
      tried_ = true;
      if (SecondThreadUseful()) {
        try {
          thread_ = std::thread([this] { Loop(); });
        } catch (const std::system_error&) {
        }
      }
    }
    return thread_.joinable();
  }

  void Loop() {
    for (;;) {
      // Asleep between frames: an expansion is opened at most once a frame.
      helperWaits_.Await([&] { return quit_.load() || open_.load() != nullptr; }, [] { return false; });
      if (quit_.load()) return;
      // Busy before it takes the expansion, so that a caller that closes it after sees it busy.
      busy_.store(true);
      if (SharedRows* shared = open_.exchange(nullptr)) helped_.store(shared->Run(), std::memory_order_relaxed);
      busy_.store(false);
      callerWaits_.Wake();
    }
  }

  std::thread thread_;
  std::atomic<SharedRows*> open_{nullptr};  // the expansion open to the helper, taken once
  std::atomic<bool> busy_{false}, quit_{false};
  std::atomic<int32_t> helped_{0};  // parts the helper expanded of the last expansion it took
  Waiter helperWaits_, callerWaits_;
  BackOff backOff_{kAloneAfterMiss, kAloneAfterMiss};  // expansions done alone after a miss
  bool tried_ = false;
} helper;

void ShareRows(const Rows& rows) {
  const int32_t partRows = std::max<int32_t>(
      1, std::min<int32_t>(int32_t(kPartBytes / (size_t(rows.width) * 4)), (rows.endRow - rows.firstRow) / 16));
  SharedRows shared{rows, partRows, (rows.endRow - rows.firstRow + partRows - 1) / partRows};
  helper.Share(shared);
}
#endif

// Expands the rows of the surface, or those that differ from `shown`, cut to both sizes; shared
// with the helper when they are many.
void Expand(const Bitmap& surface, const Bitmap* shown, const ExpandTarget& target, int32_t firstRow, int32_t endRow) {
  if (!expansion.built || expansion.black != target.black || expansion.white != target.white)
    BuildExpansion(target.black, target.white);
  const int32_t width = std::min(surface.width, target.width);
  if (width <= 0) return;
  if (expansion.whiteRow.size() < size_t(width)) expansion.whiteRow.assign(size_t(width), target.white);
  firstRow = std::max(firstRow, 0);
  endRow = std::min({endRow, surface.height, target.height});
  if (firstRow >= endRow) return;
  const Rows rows = {&surface, &target, width, firstRow, endRow, shown};
#ifdef GLYPHORAMA_THREADS
  if (size_t(width) * 4 * size_t(endRow - firstRow) >= expandShareBytes) {
    ShareRows(rows);
    return;
  }
#endif
  ExpandRows(rows, firstRow, endRow);
}

}  // namespace

void ExpandSurfaceRows(const Bitmap& surface, const ExpandTarget& target, int32_t firstRow, int32_t endRow) {
  Expand(surface, nullptr, target, firstRow, endRow);
}

void ExpandSurface(const Bitmap& surface, const ExpandTarget& target) {
  ExpandSurfaceRows(surface, target, 0, surface.height);
}

void ExpandChangedRows(const Bitmap& surface, const Bitmap& shown, const ExpandTarget& target, int32_t firstRow,
                       int32_t endRow) {
  Expand(surface, &shown, target, firstRow, endRow);
}

bool ChangedRows(const Bitmap& surface, const Bitmap& shown, int32_t& firstRow, int32_t& endRow) {
  const size_t stride = size_t(surface.stride);
  const int32_t height = surface.height;
  if (shown.height != height || size_t(shown.stride) != stride || shown.bits.size() != surface.bits.size()) {
    firstRow = 0;
    endRow = height;
    return height > 0;
  }
  const uint8_t* a = surface.bits.data();
  const uint8_t* b = shown.bits.data();
  int32_t first = 0;
  while (first < height && std::memcmp(a + size_t(first) * stride, b + size_t(first) * stride, stride) == 0) ++first;
  if (first == height) return false;
  int32_t end = height;
  while (end > first && std::memcmp(a + size_t(end - 1) * stride, b + size_t(end - 1) * stride, stride) == 0) --end;
  firstRow = first;
  endRow = end;
  return true;
}
