// LineQueue: lines held back and drawn together through the batch (line_batch.h), on the render
// thread where the queue has one (render_thread.h).
#pragma once

#include <cstddef>
#include <memory>

#include "render/raster/bitmap.h"

class RenderThread;

// Lines held back and drawn together. A glyph hands over a handful of strokes at a time; drawn
// as they come, every handful pays the batch's start-up and its unpredictable branches, which
// cost as much as its pixels. Held back, two thousand strokes share them. The pixels are exactly
// those RasterLine sets; they reach the bitmap when Draw is called, so a bitmap must not be read,
// written, freed or reallocated while lines for it are held (Drop forgets them).
//
// The lines are gathered here even with a render thread: every full batch (or one ended by a
// change of bitmap or colour) is then copied into the thread's ring, and the thread draws the
// batches in order while the caller goes on; Draw and Drop wait for it. The tables of short lines
// are built for one row length at a time (line_tables.h): no other RasterLines may run while lines
// are handed over and not drawn, and the
// shortcut switches (shortcuts.h) are changed only when nothing is held.
class LineQueue {
 public:
  static constexpr size_t kCapacity = 2048;

  LineQueue();
  ~LineQueue();
  LineQueue(const LineQueue&) = delete;
  LineQueue& operator=(const LineQueue&) = delete;

  // Holds the lines from[i] toward to[i], for `bitmap` in one colour. Lines held for another
  // bitmap or in the other colour are drawn first, so colours keep their order. Without the
  // renderer's shortcuts every line is drawn at once, on the caller's thread.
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
  // Draws every line held onto its bitmap; with a render thread, waits until it has.
  void Draw();
  // Forgets the lines held: their bitmap is about to be filled, reallocated or freed. Lines
  // already handed to the render thread are drawn first.
  void Drop();
  // Starts a render thread for this queue, or ends it (after drawing what it was handed). Without
  // threads in the build, or without a second core, the lines are drawn on the caller's thread.
  void UseRenderThread(bool use);
  bool HasRenderThread() const { return thread_ != nullptr; }

 private:
  // The lines held go to the render thread, or are drawn at once without one; none is held then.
  void Send();

  Bitmap* bitmap_ = nullptr;
  bool white_ = false;
  size_t count_ = 0;
  std::unique_ptr<RenderThread> thread_;
  // The lines held, here even with a render thread: a full batch is copied into its ring.
  alignas(16) PixelPoint from_[kCapacity], to_[kCapacity];
};
