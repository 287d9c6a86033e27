// The render thread: batches of lines drawn onto their bitmaps by a second thread, one batch
// after another in the order they were handed over, while the main thread goes on working out
// the next ones. When the main thread has to wait for them (every batch of the ring taken, or
// the lines wanted), it draws those the render thread has not started itself, so that a thread
// slow to wake or without a core of its own costs no more than drawing on one thread, and lists
// ahead the lines of those waiting behind the one being drawn (ListAhead). The pixels are those
// of one thread: one batch at a time, in order, with RasterLines or, listed ahead, RasterListed.
//
// There is one where threads are built in (GLYPHORAMA_THREADS, second_core.h) and
// SecondThreadUseful(): a second thread only pays where a second core is.
#pragma once

#include <cstddef>

#include "render/raster/bitmap.h"
#include "render/raster/line_batch.h"
#include "render/raster/second_core.h"

#ifdef GLYPHORAMA_THREADS
#define GLYPHORAMA_RENDER_THREAD 1
#include <atomic>
#include <chrono>
#include <thread>
#endif

#ifdef GLYPHORAMA_RENDER_THREAD

class RenderThread {
 public:
  // Lines a batch holds, and batches handed over but not yet drawn, the one being drawn included:
  // the main thread fills one batch while up to kRing - 1 wait or are drawn.
  static constexpr size_t kLines = 2048;
  static constexpr size_t kRing = 4;
  static_assert(kLines <= ListedAhead::kLines, "a batch can be listed ahead");

  // Where a batch's listing stands: done by the thread that draws it, or ahead by the main thread
  // while it would wait (the thread that draws it then sets the listed pixels and draws only the
  // rest: ListAhead in line_batch.h).
  enum Ahead : uint8_t { kNotAhead, kMayListAhead, kListingAhead, kListedAhead, kDrawing };

  struct Batch {
    Bitmap* bitmap;
    bool white;
    size_t count;
    std::atomic<uint8_t> ahead;
    alignas(64) PixelPoint from[kLines];
    alignas(64) PixelPoint to[kLines];
    ListedAhead listed;
  };

  // Starts the thread.
  RenderThread();
  // Draws what was handed over, then ends the thread.
  ~RenderThread();
  RenderThread(const RenderThread&) = delete;
  RenderThread& operator=(const RenderThread&) = delete;

  // The batch to fill next; it stays the same until HandOver. Waits while every other batch of the
  // ring is still to be drawn.
  Batch& Next();
  // Hands Next() over, with its bitmap, colour and count set. The batch's tables are built here
  // first (once every batch handed over is drawn) where they are not, so that the other threads
  // only ever read them.
  void HandOver();
  // Waits until every batch handed over is drawn: then the bitmaps may be read, written,
  // reallocated or freed.
  void Wait();

  // Whether batches are worth handing over now. On a machine whose cores are all busy the render
  // thread gets little time, and the main thread would spend its own waiting for it or drawing
  // the batches after all: when since the last review the main thread spent a tenth of the time in
  // waits of over a millisecond, or drew half the batches handed over, batches are drawn on the
  // main thread for a while (256 of them, twice as many each time it fails again, at most
  // 65,536), then handed over again to see. The caller draws a batch itself when not, and says so
  // with DrewOneItself.
  bool WorthHandingOver() const { return backOff_.Ready(); }
  void DrewOneItself() { backOff_.DidOneAlone(); }

 private:
  void Run();
  // Draws the oldest batch not yet drawn, on the calling thread, unless there is none or the
  // other thread is drawing one (batches are drawn one at a time, in order): whether it drew.
  bool DrawOldest();
  // Lists ahead the lines of the newest batch that no thread has taken: whether it did.
  bool ListOneAhead();
  // Returns when done() holds; meanwhile the main thread draws the batches that the render
  // thread has not started (it may be slow to wake, or have no core to itself), and lists ahead
  // those behind the one it draws.
  template <typename Done>
  void MainAwait(Done done);

  // Reviews the waiting since the last review, at most once every kReviewEvery batches handed over.
  void ReviewWaits();

  Batch ring_[kRing];
  // The main thread's own: a batch listed ahead, before it is copied into the batch.
  ListedAhead listedHere_;
  // The main thread's own: batches to draw before handing over again, and since the last review
  // its time, the batches handed over then, the time spent waiting and the batches handed over
  // that it drew itself.
  BackOff backOff_{kFirstPause, kLastPause};
  size_t drewHere_ = 0;
  std::chrono::steady_clock::time_point reviewedAt_;
  size_t handedAtReview_ = 0;
  std::chrono::steady_clock::duration waited_{};
  static constexpr size_t kFirstPause = 256, kLastPause = 65536, kReviewEvery = 64;
  // Batches handed over, claimed by a thread to be drawn, and drawn, ever; claimed_ is drawn_,
  // or drawn_ + 1 while a batch is being drawn.
  std::atomic<size_t> handed_{0}, claimed_{0}, drawn_{0};
  std::atomic<bool> stop_{false};
  // Set while the main thread waits for every batch (the frame is drawn, or the surface is to be
  // touched): no batch follows soon, and the render thread sleeps at once rather than spin on a
  // core that the present's helper or another program could use.
  std::atomic<bool> rest_{false};
  Waiter main_, worker_;
  std::thread thread_;
};

#else

class RenderThread {};  // never made

#endif
