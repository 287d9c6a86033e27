// The filled polygon and its outline; see polygon.h.
#include "render/raster/polygon.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "render/raster/exact_line.h"
#include "render/raster/wide_division.h"

namespace {

// Sets or clears the pixels [x0, x1) of one row; 0 <= x0 < x1 <= width.
void FillSpan(uint8_t* row, int64_t x0, int64_t x1, bool white) {
  int64_t b0 = x0 >> 3, b1 = (x1 - 1) >> 3;
  // The leftmost pixel is the top bit of its byte. For [3, 13) lead is 0x1F in byte 0 and trail is
  // 0xF8 in byte 1.
  uint8_t lead = uint8_t(0xFFu >> (x0 & 7));
  uint8_t trail = uint8_t(0xFFu << (7 - ((x1 - 1) & 7)));
  auto apply = [&](int64_t b, uint8_t mask) {
    if (white)
      row[b] |= mask;
    else
      row[b] &= uint8_t(~mask);
  };
  // Within a single byte the masks must be intersected, since applying them in turn would touch
  // pixels outside the span.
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

  // Jumps straight to row y, so an edge that begins far above the bitmap costs no stepping. The
  // product needs 128 bits: both factors can approach 2^32 in size.
  void StartAt(int64_t y) {
    Int128 n = Int128(y - yTop) * dx;
    Int128 c = CeilDiv<Int128>(n, dy);
    crossing = int64_t(c);
    rem = int64_t(n - c * dy);
    quotStep = int64_t(FloorDiv<Int128>(dx, dy));
    remStep = dx - quotStep * dy;
  }
  // Moves one row down. As quotStep is a floor, remStep lies in [0, dy), so one correction brings
  // rem back to (-dy, 0]. With dx = 5 and dy = 3 the crossings run 0, 2, 4, 5.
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
    // Pointing every edge down makes dy positive, as the divisions and the range of rem require;
    // even-odd filling ignores direction.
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

  // Sorted by top row, the edges enter the active list through one index that only advances.
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.yTop < b.yTop; });
  std::vector<Edge> active;
  std::vector<int64_t> crossings;
  size_t next = 0;
  const int64_t width = bitmap.width;
  for (int64_t y = yFirst; y < yLast; ++y) {
    // Ended edges leave before this row's crossings are gathered, so a vertex where one edge ends
    // and the next begins counts once.
    active.erase(std::remove_if(active.begin(), active.end(), [y](const Edge& e) { return e.yEnd <= y; }),
                 active.end());
    for (; next < edges.size() && edges[next].yTop <= y; ++next) {
      if (edges[next].yEnd <= y) continue;
      active.push_back(edges[next]);
      active.back().StartAt(y);
    }
    crossings.clear();
    for (const Edge& e : active) crossings.push_back(e.xTop + e.crossing);
    // Sorted afresh on each row, because edges of a self-intersecting polygon change order. A
    // closed outline crosses a row an even number of times, so the crossings pair up.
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

// With two points both edges share their crossings, so the fill is empty and only the outline
// draws.
void RasterPolygon(Bitmap& bitmap, bool white, const PixelPoint* points, size_t count) {
  if (bitmap.Empty() || count < 2) return;
  FillPolygon(bitmap, white, points, count);
  for (size_t i = 0; i < count; ++i) RasterLine(bitmap, white, points[i], points[(i + 1) % count]);
}
