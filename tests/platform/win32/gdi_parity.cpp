// GDI against our rasterizer: each line and polygon is drawn both by GDI (MoveToEx/LineTo, and
// Polygon in alternate fill mode with a solid brush and a one-pixel pen, into a one-bit DIB
// section selected into a memory device context) and by RasterLine / RasterPolygon into a Bitmap
// of the same size, and every pixel of the two pictures must agree.
//
// The primitives come from a seeded generator, in families: all eight octants, short and long
// lines, horizontal, vertical and diagonal ones, lines whose exact minor coordinate falls on a half
// (ties), lines from far outside the surface, and polygons that are convex, self-intersecting,
// degenerate (one or two points, collinear, repeated points) or larger than the surface. Each
// draws on a surface of its own size, most of them partly off it; half are drawn white on black.
//
// Prints, per family, how many primitives were compared, how many of them drew on the surface at
// all and how many differ, with the case and its pixels for each that differs. Exit code 0 when
// every pixel agreed. Usage: gdi_parity [SEED]
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "render/raster/raster.h"

namespace {

struct Case {
  const char* family;
  bool polygon;
  bool white;  // white drawing on black; else black on white
  int32_t width, height;
  std::vector<PixelPoint> points;
};

// Deterministic on every platform: mt19937's output is fixed by the standard, and ranges are
// taken from it directly (the standard distributions may differ between libraries).
class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  int32_t Between(int32_t lo, int32_t hi) {  // inclusive
    return lo + int32_t(engine_() % uint32_t(int64_t(hi) - lo + 1));
  }
  bool Chance() { return engine_() & 1; }

 private:
  std::mt19937 engine_;
};

// A one-bit DIB section in a memory device context: palette entry 0 black, 1 white, rows from the
// top down, so its bits are laid out exactly as a Bitmap's.
class GdiSurface {
 public:
  GdiSurface(int32_t width, int32_t height) : width_(width), height_(height) {
    struct {
      BITMAPINFOHEADER header;
      RGBQUAD colors[2];
    } info = {};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = -height;
    info.header.biPlanes = 1;
    info.header.biBitCount = 1;
    info.header.biCompression = BI_RGB;
    info.colors[1] = {255, 255, 255, 0};
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits_, nullptr, 0);
    if (!dc_ || !bitmap_ || !bits_) {
      std::fprintf(stderr, "gdi_parity: no %dx%d DIB section\n", int(width), int(height));
      std::exit(2);
    }
    oldBitmap_ = SelectObject(dc_, bitmap_);
    SetPolyFillMode(dc_, ALTERNATE);
  }
  ~GdiSurface() {
    SelectObject(dc_, oldBitmap_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  GdiSurface(const GdiSurface&) = delete;
  GdiSurface& operator=(const GdiSurface&) = delete;

  void Draw(const Case& c) {
    std::memset(bits_, c.white ? 0x00 : 0xFF, size_t(BitmapStride(width_)) * size_t(height_));
    const COLORREF colour = c.white ? RGB(255, 255, 255) : RGB(0, 0, 0);
    HPEN pen = CreatePen(PS_SOLID, 0, colour);
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ oldPen = SelectObject(dc_, pen), oldBrush = SelectObject(dc_, brush);
    std::vector<POINT> points;
    for (const PixelPoint& p : c.points) points.push_back({LONG(p.x), LONG(p.y)});
    if (c.polygon) {
      Polygon(dc_, points.data(), int(points.size()));
    } else {
      MoveToEx(dc_, points[0].x, points[0].y, nullptr);
      LineTo(dc_, points[1].x, points[1].y);
    }
    SelectObject(dc_, oldPen);
    SelectObject(dc_, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
    GdiFlush();
  }

  bool Pixel(int32_t x, int32_t y) const {
    const auto* row = static_cast<const uint8_t*>(bits_) + size_t(y) * size_t(BitmapStride(width_));
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
  }

 private:
  int32_t width_, height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  void* bits_ = nullptr;
};

Bitmap DrawOurs(const Case& c) {
  Bitmap bitmap;
  bitmap.Allocate(c.width, c.height);
  bitmap.Fill(!c.white);
  if (c.polygon)
    RasterPolygon(bitmap, c.white, c.points.data(), c.points.size());
  else
    RasterLine(bitmap, c.white, c.points[0], c.points[1]);
  return bitmap;
}

// ---- The families of primitives ------------------------------------------------------------

struct Generator {
  Random random;
  std::vector<Case> cases;
  int32_t width = 1, height = 1;  // the surface of the next case

  // Each case draws on a surface of its own size, chosen before its points.
  void NextSurface() {
    width = random.Between(1, 72);
    height = random.Between(1, 56);
  }
  void Add(const char* family, bool polygon, std::vector<PixelPoint> points) {
    cases.push_back({family, polygon, random.Chance(), width, height, std::move(points)});
  }
  // A point on the surface or up to `margin` pixels outside it.
  PixelPoint Near(int32_t margin) {
    return {random.Between(-margin, width - 1 + margin), random.Between(-margin, height - 1 + margin)};
  }

  void Line(const char* family, PixelPoint from, int32_t dx, int32_t dy) {
    Add(family, false, {from, {from.x + dx, from.y + dy}});
  }

  void Octants(int count) {
    // Octant o: the major axis, and the signs of dx and dy.
    for (int i = 0; i < count; ++i) {
      NextSurface();
      const int octant = i % 8;
      int32_t major = random.Between(1, 90), minor = random.Between(0, major);
      if (octant & 4) std::swap(major, minor);  // y-major (a diagonal either way)
      const int32_t dx = (octant & 1) ? -major : major, dy = (octant & 2) ? -minor : minor;
      const PixelPoint from = Near(4);
      Line("octant", from, dx, dy);
    }
  }
  void Short(int count) {
    for (int i = 0; i < count; ++i) {
      NextSurface();
      const PixelPoint from = Near(2);
      const int32_t dx = random.Between(-3, 3), dy = random.Between(-3, 3);
      Line("short", from, dx, dy);
    }
  }
  void AxisAndDiagonal(int count) {
    for (int i = 0; i < count; ++i) {
      NextSurface();
      // Off the surface by at most one pixel across the line, by up to 40 along it.
      const PixelPoint along = Near(40), across = Near(1);
      const int32_t length = random.Between(-100, 100);
      const PixelPoint from = i % 4 == 0 ? PixelPoint{along.x, across.y} : i % 4 == 1 ? PixelPoint{across.x, along.y} : across;
      switch (i % 4) {
        case 0: Line("horizontal", from, length, 0); break;
        case 1: Line("vertical", from, 0, length); break;
        case 2: Line("diagonal", from, length, length); break;
        default: Line("diagonal", from, length, -length); break;
      }
    }
  }
  void Ties(int count) {
    // dx = 2m and dy odd (or the other way round): the exact minor coordinate of the pixel at
    // step k is a half whenever k * dy = m (mod 2m).
    for (int i = 0; i < count; ++i) {
      NextSurface();
      const int32_t m = random.Between(1, 40);
      int32_t odd = 2 * random.Between(0, m - 1) + 1;  // below 2m: the even axis is the major one
      int32_t dx = 2 * m, dy = odd;
      if (i & 1) std::swap(dx, dy);
      if (i & 2) dx = -dx;
      if (i & 4) dy = -dy;
      const PixelPoint from = Near(4);
      Line("tie", from, dx, dy);
    }
  }
  void Long(int count) {
    // Through the surface from far away; some never touch it. GDI's own arithmetic holds to
    // coordinates of about 2^27 (Windows documents that limit), so the ends stay below it.
    for (int i = 0; i < count; ++i) {
      NextSurface();
      const PixelPoint through = Near(30);
      const int32_t reach = i % 3 == 0 ? 3000 : i % 3 == 1 ? 100000 : 1 << 26;
      const int32_t dx = random.Between(-reach, reach), dy = random.Between(-reach, reach);
      const int32_t t = random.Between(1, 9);
      const PixelPoint from = {through.x - int32_t(int64_t(dx) * t / 10), through.y - int32_t(int64_t(dy) * t / 10)};
      Line("long", from, dx, dy);
    }
  }

  std::vector<PixelPoint> Points(int count, int32_t margin) {
    std::vector<PixelPoint> points;
    for (int i = 0; i < count; ++i) points.push_back(Near(margin));
    return points;
  }
  void Polygons(int count) {
    for (int i = 0; i < count; ++i) {
      NextSurface();
      switch (i % 8) {
        case 0: Add("triangle", true, Points(3, 16)); break;
        case 1: Add("quadrilateral", true, Points(4, 16)); break;
        case 2: Add("polygon", true, Points(random.Between(5, 12), 24)); break;  // self-intersecting, mostly
        case 3: Add("one- or two-point polygon", true, Points(random.Between(1, 2), 16)); break;
        case 4: {
          // Collinear: points on one line through a start point, in any order.
          const PixelPoint start = Near(10);
          const int32_t dx = random.Between(-6, 6), dy = random.Between(-6, 6);
          std::vector<PixelPoint> points;
          for (int n = random.Between(3, 6); n > 0; --n) {
            const int32_t k = random.Between(-8, 8);
            points.push_back({start.x + k * dx, start.y + k * dy});
          }
          Add("collinear polygon", true, std::move(points));
          break;
        }
        case 5: {
          // Repeated points and zero-length edges.
          std::vector<PixelPoint> points = Points(random.Between(3, 5), 10);
          points.insert(points.begin() + random.Between(0, int32_t(points.size()) - 1), points[0]);
          points.push_back(points[random.Between(0, int32_t(points.size()) - 1)]);
          Add("repeated-point polygon", true, std::move(points));
          break;
        }
        case 6: {
          // Within a few pixels of one point: edges of zero, one and two steps.
          const PixelPoint a = Near(2);
          std::vector<PixelPoint> points = {a};
          for (int n = random.Between(2, 4); n > 0; --n)
            points.push_back({a.x + random.Between(-3, 3), a.y + random.Between(-3, 3)});
          Add("small polygon", true, std::move(points));
          break;
        }
        default: Add("large polygon", true, Points(random.Between(3, 7), 2000)); break;
      }
    }
  }
};

std::string Describe(const Case& c) {
  std::string text = std::string(c.family) + (c.polygon ? " Polygon" : " line") + " on " + std::to_string(c.width) +
                     "x" + std::to_string(c.height) + (c.white ? ", white on black:" : ", black on white:");
  for (const PixelPoint& p : c.points) text += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);  // the same bytes as on Linux, no carriage returns
  const uint32_t seed = argc > 1 ? uint32_t(std::strtoul(argv[1], nullptr, 10)) : 20240611u;
  Generator generator{Random(seed), {}};
  generator.Octants(8000);
  generator.Short(2000);
  generator.AxisAndDiagonal(2000);
  generator.Ties(4000);
  generator.Long(2000);
  generator.Polygons(8000);

  // Per family: primitives compared, those that drew on the surface at all, those that differ.
  struct Tally {
    const char* family;
    int compared = 0, drew = 0, differ = 0;
  };
  std::vector<Tally> tallies;
  int differing = 0;
  for (const Case& c : generator.cases) {
    GdiSurface gdi(c.width, c.height);
    gdi.Draw(c);
    const Bitmap ours = DrawOurs(c);
    std::string pixels;
    int count = 0;
    bool drew = false;
    for (int32_t y = 0; y < c.height; ++y)
      for (int32_t x = 0; x < c.width; ++x) {
        drew = drew || gdi.Pixel(x, y) == c.white;
        if (gdi.Pixel(x, y) != ours.Pixel(x, y) && ++count <= 12)
          pixels += " (" + std::to_string(x) + "," + std::to_string(y) + ") GDI " + (gdi.Pixel(x, y) ? "white" : "black");
      }
    auto tally = std::find_if(tallies.begin(), tallies.end(), [&](const Tally& t) { return t.family == c.family; });
    if (tally == tallies.end()) tally = tallies.insert(tallies.end(), Tally{c.family});
    ++tally->compared;
    tally->drew += drew;
    if (count == 0) continue;
    ++tally->differ;
    if (++differing <= 40)
      std::printf("DIFFERS %s\n  %d pixels:%s%s\n", Describe(c).c_str(), count, pixels.c_str(), count > 12 ? " ..." : "");
  }
  for (const Tally& t : tallies)
    std::printf("  %-26s %6d compared, %6d drew on the surface, %d differ\n", t.family, t.compared, t.drew, t.differ);
  std::printf("gdi_parity: seed %u, %zu primitives compared, %d differ\n", unsigned(seed), generator.cases.size(),
              differing);
  return differing == 0 ? 0 : 1;
}
