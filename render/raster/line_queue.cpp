// LineQueue; see line_queue.h.
#include "render/raster/line_queue.h"

#include <algorithm>

#include "render/raster/line_batch.h"
#include "render/raster/render_thread.h"
#include "render/shortcuts.h"
#include "render/simd.h"

LineQueue::LineQueue() = default;

LineQueue::~LineQueue() { UseRenderThread(false); }

void LineQueue::Add(Bitmap& bitmap, bool white, const PixelPoint* from, const PixelPoint* to, size_t count) {
  if (!ShortcutsOn()) {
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
  if (count_ > 0 && (bitmap_ != &bitmap || white_ != white || count_ + count > kCapacity)) Send();
  bitmap_ = &bitmap;
  white_ = white;
  return {from_ + count_, to_ + count_};
}

#ifdef GLYPHORAMA_RENDER_THREAD

static_assert(RenderThread::kLines >= LineQueue::kCapacity, "a render thread's batch holds a queue");

void LineQueue::Send() {
  if (count_ == 0) return;
  if (thread_ && ShortcutsOn() && thread_->WorthHandingOver()) {
    RenderThread::Batch& batch = thread_->Next();
    // Past the caches: the render thread read this batch of the ring a ring ago, and stores in
    // place would wait on its core a cache line at a time.
    StreamCopy(batch.from, from_, count_ * sizeof(PixelPoint));
    StreamCopy(batch.to, to_, count_ * sizeof(PixelPoint));
    StreamFence();  // the points reach memory before the batch is handed over
    batch.bitmap = bitmap_;
    batch.white = white_;
    batch.count = count_;
    thread_->HandOver();
  } else {
    if (thread_) {
      thread_->Wait();
      if (!thread_->WorthHandingOver()) thread_->DrewOneItself();
    }
    RasterLines(*bitmap_, white_, from_, to_, count_);
  }
  count_ = 0;
}

void LineQueue::Draw() {
  // The caller waits for the lines anyway: the last batch is drawn here once the thread is done,
  // so that a frame of a few lines never wakes it.
  if (thread_) thread_->Wait();
  if (count_ > 0) RasterLines(*bitmap_, white_, from_, to_, count_);
  count_ = 0;
}

void LineQueue::Drop() {
  count_ = 0;
  if (thread_) thread_->Wait();
}

void LineQueue::UseRenderThread(bool use) {
  use = use && SecondThreadUseful();
  if (use == (thread_ != nullptr)) return;
  Draw();
  if (use)
    thread_ = std::make_unique<RenderThread>();
  else
    thread_.reset();
}

#else

void LineQueue::Send() {
  if (count_ > 0) RasterLines(*bitmap_, white_, from_, to_, count_);
  count_ = 0;
}

void LineQueue::Draw() { Send(); }

void LineQueue::Drop() { count_ = 0; }

void LineQueue::UseRenderThread(bool) {}

#endif
