// RenderThread; see render_thread.h.
#include "render/raster/render_thread.h"

#include <algorithm>
#include <cstdlib>

#ifdef __linux__
#include <sched.h>
#endif

#include "render/raster/line_batch.h"
#include "render/simd.h"

#ifndef GLYPHORAMA_RENDER_THREAD

bool SecondThreadUseful() { return false; }

#else

bool SecondThreadUseful() {
  // GLYPHORAMA_SECOND_THREAD=1 or 0 overrides the processor's answer: the thread tests run the
  // second thread on a machine of one core too.
  if (const char* force = std::getenv("GLYPHORAMA_SECOND_THREAD"); force && (*force == '0' || *force == '1'))
    return *force == '1';
#ifdef __linux__
  // The cores this thread may run on, which a launcher or a container may hold to fewer than the
  // machine has; asked whenever a surface is made.
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) == 0) return CPU_COUNT(&cores) > 1;
#endif
  return std::thread::hardware_concurrency() > 1;
}

namespace {

// How long a waiting thread spins before it sleeps: longer than the main thread usually takes
// to fill a batch, so that the render thread is rarely woken by a system call.
constexpr auto kSpin = std::chrono::microseconds(500);
// A wait this long for a batch being drawn is the render thread without a core: a batch takes
// tens of microseconds. Shorter waits only mean that it draws slower than this thread works out
// lines, and drawing is what it is there for.
constexpr auto kLongWait = std::chrono::milliseconds(1);

void Relax() {
#ifdef GLYPHORAMA_SSE2
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

}  // namespace

RenderThread::RenderThread() : reviewedAt_(std::chrono::steady_clock::now()), thread_([this] { Run(); }) {}

RenderThread::~RenderThread() {
  Wait();
  stop_.store(true);
  Wake(workerAsleep_);
  thread_.join();
}

template <typename Ready, typename Spin>
void RenderThread::Await(std::atomic<bool>& asleep, Ready ready, Spin spin) {
  if (ready()) return;
  const auto until = std::chrono::steady_clock::now() + kSpin;
  while (spin()) {
    for (int i = 0; i < 64; ++i) {
      if (ready()) return;
      Relax();
    }
    if (std::chrono::steady_clock::now() >= until) break;
  }
  // The sleeper says so before it looks again, and the waker looks after it made ready() hold,
  // every access sequentially consistent: either the sleeper sees ready() or the waker sees it
  // asleep.
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    asleep.store(true);
    if (ready()) break;
    wake_.wait(lock);
  }
  asleep.store(false);
}

void RenderThread::Wake(std::atomic<bool>& asleep) {
  // One waker calls: the others find the sleeper awake.
  if (!asleep.exchange(false)) return;
  // Taken and let go: the sleeper is then inside wait() or has seen ready().
  { std::lock_guard<std::mutex> lock(mutex_); }
  wake_.notify_all();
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
    Await(mainAsleep_, [&] { return drawn_.load() != drawing || claimed_.load() == drawing; }, [] { return true; });
    const auto waited = std::chrono::steady_clock::now() - start;
    if (waited > kLongWait) waited_ += waited;
  }
}

void RenderThread::ReviewWaits() {
  const size_t handed = handed_.load(std::memory_order_relaxed);
  if (handed - handedAtReview_ < kReviewEvery) return;
  const auto now = std::chrono::steady_clock::now();
  if (waited_ * 10 > now - reviewedAt_ || drewHere_ * 2 > handed - handedAtReview_) {
    pause_ = nextPause_;
    nextPause_ = std::min(nextPause_ * 2, kLastPause);
  } else {
    nextPause_ = kFirstPause;
  }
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
  Wake(workerAsleep_);
}

void RenderThread::Wait() {
  rest_.store(true, std::memory_order_relaxed);
  const size_t handed = handed_.load(std::memory_order_relaxed);
  MainAwait([&] { return drawn_.load() == handed; });
  ReviewWaits();
}

void RenderThread::Run() {
  for (;;) {
    Await(workerAsleep_, [&] { return claimed_.load() != handed_.load() || stop_.load(); },
          [&] { return !rest_.load(std::memory_order_relaxed); });
    // Only when stopped: the main thread may have taken the batch that woke this one.
    if (stop_.load() && claimed_.load() == handed_.load()) return;
    if (DrawOldest())
      Wake(mainAsleep_);
    else
      std::this_thread::yield();  // the main thread draws the oldest batch
  }
}

#endif
