// RenderThread; see render_thread.h.
#include "render/render_thread.h"

#include "render/line_batch.h"
#include "render/simd.h"

#ifndef GLYPHORAMA_RENDER_THREAD

bool RenderThreadUseful() { return false; }

#else

#include <chrono>

bool RenderThreadUseful() {
  static const bool useful = std::thread::hardware_concurrency() > 1;
  return useful;
}

namespace {

// How long a waiting thread spins before it sleeps: longer than the main thread usually takes
// to fill a batch, so that the render thread is rarely woken by a system call.
constexpr auto kSpin = std::chrono::microseconds(50);

void Relax() {
#ifdef GLYPHORAMA_SSE2
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

}  // namespace

RenderThread::RenderThread() : thread_([this] { Run(); }) {}

RenderThread::~RenderThread() {
  Wait();
  stop_.store(true);
  Wake(workerAsleep_);
  thread_.join();
}

template <typename Ready>
void RenderThread::Await(std::atomic<bool>& asleep, Ready ready) {
  if (ready()) return;
  const auto until = std::chrono::steady_clock::now() + kSpin;
  for (;;) {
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
  asleep.store(true);
  while (!ready()) wake_.wait(lock);
  asleep.store(false);
}

void RenderThread::Wake(std::atomic<bool>& asleep) {
  if (!asleep.load()) return;
  // Taken and let go: the sleeper is then inside wait() or has seen ready().
  { std::lock_guard<std::mutex> lock(mutex_); }
  wake_.notify_all();
}

RenderThread::Batch& RenderThread::Next() {
  const size_t next = handed_.load(std::memory_order_relaxed);
  Await(mainAsleep_, [&] { return next - drawn_.load() < kRing; });
  return ring_[next % kRing];
}

void RenderThread::Hand() {
  handed_.fetch_add(1);
  Wake(workerAsleep_);
}

void RenderThread::Wait() {
  const size_t handed = handed_.load(std::memory_order_relaxed);
  Await(mainAsleep_, [&] { return drawn_.load() == handed; });
}

void RenderThread::Run() {
  for (size_t drawn = 0;; ++drawn) {
    Await(workerAsleep_, [&] { return handed_.load() != drawn || stop_.load(); });
    if (handed_.load() == drawn) return;  // stopped, nothing left
    Batch& batch = ring_[drawn % kRing];
    RasterLines(*batch.bitmap, batch.white, batch.from, batch.to, batch.count);
    drawn_.store(drawn + 1);
    Wake(mainAsleep_);
  }
}

#endif
