// One-bit bitmaps and the pixel rules of the renderer's two primitives.
//
// A Bitmap is W x H pixels, one bit each, rows packed most significant bit first and padded to
// four bytes (the layout of a top-down one-bit device-independent bitmap). A set bit is white.
//
// Lines follow the one-pixel pen of the platform's 2-D calls:
//   - one pixel per step along the major axis (x when |dx| >= |dy|);
//   - the first point is drawn and the last is not; a zero-length line draws nothing;
//   - the minor coordinate is the exact one rounded half down (a tie goes to the smaller x or y)
//     whatever the direction, so A to B and B to A light the same pixels but for the end.
// Polygons are filled even-odd, sampled at integer pixel positions: an edge counts on the rows
// ymin <= y < ymax, and a span between crossings xa and xb takes the pixels xa <= x < xb. The
// closed outline is then drawn by the line rule. Fewer than two points draw nothing.
//
// Every primitive is clipped to the bitmap before it steps: the pixels set are exactly those the
// unclipped primitive would set inside the bitmap, for any 32-bit coordinates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct PixelPoint {
  int32_t x, y;
};

struct Bitmap {
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;  // bytes per row, a multiple of 4
  std::vector<uint8_t> bits;

  // Sizes the bitmap; false (and an empty bitmap) when the pixels cannot be allocated.
  bool Allocate(int32_t w, int32_t h);
  void Release();
  bool Empty() const { return bits.empty(); }
  void Fill(bool white);
  // The pixel at (x, y), true for white; 0 <= x < width and 0 <= y < height.
  bool Pixel(int32_t x, int32_t y) const {
    return (bits[size_t(y) * size_t(stride) + size_t(x >> 3)] >> (7 - (x & 7))) & 1;
  }
  // Makes the pixel at (x, y) white or black; 0 <= x < width and 0 <= y < height.
  void SetPixel(int32_t x, int32_t y, bool white) {
    uint8_t& byte = bits[size_t(y) * size_t(stride) + size_t(x >> 3)];
    const uint8_t mask = uint8_t(0x80u >> (x & 7));
    byte = white ? uint8_t(byte | mask) : uint8_t(byte & ~mask);
  }
};

// Row stride in bytes for a width: one bit a pixel, rounded up to whole 32-bit words.
int32_t BitmapStride(int32_t width);

// A line from (x0, y0) toward (x1, y1), end pixel excluded, in white or black.
void RasterLine(Bitmap& bitmap, bool white, PixelPoint from, PixelPoint to);
// The lines from[i] toward to[i], all in one colour: the same pixels as RasterLine on each, in
// far less time for many short lines.
void RasterLines(Bitmap& bitmap, bool white, const PixelPoint* from, const PixelPoint* to, size_t count);

// Lines held back and drawn together. A glyph hands over a handful of strokes at a time; drawn
// as they come, every handful pays the batch's start-up and its unpredictable branches, which
// cost as much as its pixels. Held back, a thousand strokes share them. The pixels are exactly
// those RasterLine sets; they reach the bitmap when Draw is called, so a bitmap must not be freed
// or reallocated while lines for it are held (Drop forgets them).
class LineQueue {
 public:
  static constexpr size_t kCapacity = 1024;

  // Holds the lines from[i] toward to[i], for `bitmap` in one colour. Lines held for another
  // bitmap or in the other colour are drawn first, so colours keep their order. Without the
  // renderer's shortcuts every line is drawn at once.
  void Add(Bitmap& bitmap, bool white, const PixelPoint* from, const PixelPoint* to, size_t count);
  // Room for up to `count` (at most kCapacity) more lines for `bitmap` in one colour, for a
  // caller that works its lines out in place: it writes them at from[i] and to[i], then calls
  // Commit with the number written. Draws what is held first as Add would, or to make room.
  struct Room {
    PixelPoint* from;
    PixelPoint* to;
  };
  Room Reserve(Bitmap& bitmap, bool white, size_t count);
  void Commit(size_t count) { count_ += count; }
  // Draws every line held onto its bitmap.
  void Draw();
  // Forgets the lines held: their bitmap is about to be filled, reallocated or freed.
  void Drop() { count_ = 0; }

 private:
  Bitmap* bitmap_ = nullptr;
  bool white_ = false;
  size_t count_ = 0;
  PixelPoint from_[kCapacity], to_[kCapacity];
};

// A filled even-odd polygon with its one-pixel outline, in white or black.
void RasterPolygon(Bitmap& bitmap, bool white, const PixelPoint* points, size_t count);
