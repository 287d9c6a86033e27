// RenderThread; see render_thread.h.
#include "render/raster/render_thread.h"

#include "render/raster/line_batch.h"
#include "render/simd.h"

#ifdef GLYPHORAMA_RENDER_THREAD

namespace {

// A wait this long for a batch being drawn is the render thread without a core: a batch takes
// tens of microseconds. Shorter waits only mean that it draws slower than this thread works out
// lines, and drawing is what it is there for.
constexpr auto kLongWait = std::chrono::milliseconds(1);

}  // namespace

RenderThread::RenderThread() : reviewedAt_(std::chrono::steady_clock::now()), thread_([this] { Run(); }) {}

RenderThread::~RenderThread() {
  Wait();
  stop_.store(true);
  worker_.Wake();
  thread_.join();
}

bool RenderThread::DrawOldest() {
  // claimed_ equal to drawn_: no batch is being drawn, and the oldest is free to claim.
  size_t oldest = drawn_.load();
  if (oldest == handed_.load() || !claimed_.compare_exchange_strong(oldest, oldest + 1)) return false;
  Batch& batch = ring_[oldest % kRing];
  uint8_t ahead = kMayListAhead;
  if (!batch.ahead.compare_exchange_strong(ahead, kDrawing))
    while (ahead == kListingAhead) {  // a few microseconds
      Relax();
      ahead = batch.ahead.load();
    }
  if (ahead == kListedAhead)
    RasterListed(*batch.bitmap, batch.white, batch.listed);
  else
    RasterLines(*batch.bitmap, batch.white, batch.from, batch.to, batch.count);
  drawn_.store(oldest + 1);
  return true;
}

bool RenderThread::ListOneAhead() {
  // Newest first: the thread that draws reaches it last.
  for (size_t k = handed_.load(std::memory_order_relaxed); k > claimed_.load();) {
    Batch& batch = ring_[--k % kRing];
    uint8_t may = kMayListAhead;
    if (!batch.ahead.compare_exchange_strong(may, kListingAhead)) continue;
    // Listed here, in this thread's cache, then copied past the caches into the batch, whose
    // lists the drawing thread read a ring ago.
    ListAhead(*batch.bitmap, batch.from, batch.to, batch.count, listedHere_);
    StreamListed(batch.listed, listedHere_);
    StreamFence();
    batch.ahead.store(kListedAhead);
    return true;
  }
  return false;
}

template <typename Done>
void RenderThread::MainAwait(Done done) {
  while (!done()) {
    if (DrawOldest()) {
      ++drewHere_;
      continue;
    }
    if (ListOneAhead()) continue;
    // The render thread draws the oldest batch: wait until it is drawn.
    const auto start = std::chrono::steady_clock::now();
    const size_t drawing = drawn_.load();
    main_.Await([&] { return drawn_.load() != drawing || claimed_.load() == drawing; });
    const auto waited = std::chrono::steady_clock::now() - start;
    if (waited > kLongWait) waited_ += waited;
  }
}

void RenderThread::ReviewWaits() {
  const size_t handed = handed_.load(std::memory_order_relaxed);
  if (handed - handedAtReview_ < kReviewEvery) return;
  const auto now = std::chrono::steady_clock::now();
  if (waited_ * 10 > now - reviewedAt_ || drewHere_ * 2 > handed - handedAtReview_)
    backOff_.Missed();
  else
    backOff_.Helped();
  reviewedAt_ = now;
  handedAtReview_ = handed;
  waited_ = {};
  drewHere_ = 0;
}

RenderThread::Batch& RenderThread::Next() {
  const size_t next = handed_.load(std::memory_order_relaxed);
  MainAwait([&] { return next - drawn_.load() < kRing; });
  return ring_[next % kRing];
}

void RenderThread::HandOver() {
  Batch& batch = ring_[handed_.load(std::memory_order_relaxed) % kRing];
  const bool takes = BatchTakes(*batch.bitmap);
  if (takes && !BatchTablesBuilt(*batch.bitmap)) {
    Wait();
    BuildBatchTables(*batch.bitmap);
  }
  batch.ahead.store(takes && CanListAhead() ? kMayListAhead : kNotAhead, std::memory_order_relaxed);
  rest_.store(false, std::memory_order_relaxed);
  handed_.fetch_add(1);
  worker_.Wake();
}

void RenderThread::Wait() {
  rest_.store(true, std::memory_order_relaxed);
  const size_t handed = handed_.load(std::memory_order_relaxed);
  MainAwait([&] { return drawn_.load() == handed; });
  ReviewWaits();
}

void RenderThread::Run() {
  for (;;) {
    worker_.Await([&] { return claimed_.load() != handed_.load() || stop_.load(); },
                  [&] { return !rest_.load(std::memory_order_relaxed); });
    // Only when stopped: the main thread may have taken the batch that woke this one.
    if (stop_.load() && claimed_.load() == handed_.load()) return;
    if (DrawOldest())
      main_.Wake();
    else
      std::this_thread::yield();  // the main thread draws the oldest batch
  }
}

#endif
