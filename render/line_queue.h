// LineQueue: lines held back and drawn together through the batch (line_batch.h).
#pragma once

#include <cstddef>

#include "render/bitmap.h"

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
