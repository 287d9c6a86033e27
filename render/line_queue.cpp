// LineQueue; see line_queue.h.
#include "render/line_queue.h"

#include <algorithm>

#include "render/line_batch.h"
#include "render/render_thread.h"
#include "render/shortcuts.h"
#include "render/simd.h"

LineQueue::LineQueue() = default;

LineQueue::~LineQueue() { UseRenderThread(false); }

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
  if (count_ > 0 && (bitmap_ != &bitmap || white_ != white || count_ + count > kCapacity)) Send();
  bitmap_ = &bitmap;
  white_ = white;
  return {from_ + count_, to_ + count_};
}

#ifdef GLYPHORAMA_RENDER_THREAD

static_assert(RenderThread::kLines >= LineQueue::kCapacity, "a render thread's batch holds a queue");

namespace {

// Copies `count` points into a batch of the ring past the caches. Written in place, each line of
// the ring would first be taken back from the render thread's cache, which read it a ring ago:
// the main thread's stores would wait on the other core a line at a time.
void StreamPoints(PixelPoint* to, const PixelPoint* from, size_t count) {
#ifdef GLYPHORAMA_SSE2
  static_assert(sizeof(PixelPoint) == 8, "two points a vector");
  const size_t vectors = (count + 1) / 2;  // the last one may carry a point past the count
  for (size_t i = 0; i < vectors; ++i)
    _mm_stream_si128(reinterpret_cast<__m128i*>(to) + i, _mm_load_si128(reinterpret_cast<const __m128i*>(from) + i));
#else
  std::copy(from, from + count, to);
#endif
}

}  // namespace

void LineQueue::Send() {
  if (count_ == 0) return;
  if (thread_ && renderShortcuts && thread_->Helps()) {
    RenderThread::Batch& batch = thread_->Next();
    StreamPoints(batch.from, from_, count_);
    StreamPoints(batch.to, to_, count_);
#ifdef GLYPHORAMA_SSE2
    _mm_sfence();  // the streamed points reach memory before the batch is handed over
#endif
    batch.bitmap = bitmap_;
    batch.white = white_;
    batch.count = count_;
    thread_->Hand();
  } else {
    if (thread_) {
      thread_->Wait();
      if (!thread_->Helps()) thread_->DrewOne();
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
  use = use && RenderThreadUseful();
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
