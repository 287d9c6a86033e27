// What a helper thread needs to use a second core without costing the first one: whether a
// second thread can be had and would help, a wait that spins briefly and then sleeps, and a
// back-off that works alone for a while after the helper was found without a core. Shared by the
// render thread (render_thread.h) and the present's helper (platform/expand_surface.cpp).
//
//   GLYPHORAMA_THREADS  defined where the program may start threads: everywhere but the
//                       WebAssembly build, which is built without them.
#pragma once

#include <cstddef>

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#define GLYPHORAMA_THREADS 1
#endif

#ifdef GLYPHORAMA_THREADS
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#endif

// Whether a second thread can be had and would help: threads built in, and more than one core
// that this thread may run on. The environment's GLYPHORAMA_SECOND_THREAD, 1 or 0, overrides it
// (the thread tests set 1).
bool SecondThreadUseful();

// Batches of work done alone after the helper was found without a core: first `first` of them,
// twice as many each time it is found so again, at most `last`; back to `first` once it helped.
class BackOff {
 public:
  constexpr BackOff(size_t first, size_t last) : first_(first), last_(last), next_(first) {}
  // Whether the helper may be asked now.
  bool Ready() const { return alone_ == 0; }
  // One batch done alone instead.
  void DidOneAlone() {
    if (alone_ > 0) --alone_;
  }
  // What the last try showed.
  void Missed() {
    alone_ = next_;
    next_ = next_ * 2 < last_ ? next_ * 2 : last_;
  }
  void Helped() { next_ = first_; }

 private:
  size_t first_, last_, next_, alone_ = 0;
};

#ifdef GLYPHORAMA_THREADS

// A pause inside a spin: the processor's hint that this is one, where it has the instruction.
void Relax();

// Where one thread waits for another: a short spin first (the other thread is usually
// microseconds away), then asleep until the other wakes it. One thread waits on a Waiter at a time.
class Waiter {
 public:
  // How long a wait spins before it sleeps by default: longer than the render thread's batch
  // takes to fill, so that a thread is rarely woken by a system call.
  static constexpr std::chrono::microseconds kSpin{500};

  // Returns when ready() holds: first spinning while spin() holds, for at most `spinFor`, then
  // asleep until Wake. Whether it slept.
  template <typename Ready, typename Spin>
  bool Await(Ready ready, Spin spin, std::chrono::microseconds spinFor = kSpin) {
    if (ready()) return false;
    const auto until = std::chrono::steady_clock::now() + spinFor;
    while (spin()) {
      for (int i = 0; i < 64; ++i) {
        if (ready()) return false;
        Relax();
      }
      if (std::chrono::steady_clock::now() >= until) break;
    }
    // The sleeper says so before it looks again, and the waker looks after it made ready() hold,
    // every access sequentially consistent: either the sleeper sees ready() or the waker sees it
    // asleep.
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      asleep_.store(true);
      if (ready()) break;
      wake_.wait(lock);
    }
    asleep_.store(false);
    return true;
  }
  template <typename Ready>
  bool Await(Ready ready) {
    return Await(ready, [] { return true; });
  }

  // Wakes the thread asleep in Await, if one is; call after making its ready() hold.
  void Wake() {
    // One waker calls: the others find the sleeper awake.
    if (!asleep_.exchange(false)) return;
    // Taken and let go: the sleeper is then inside wait() or has seen ready().
    { std::lock_guard<std::mutex> lock(mutex_); }
    wake_.notify_all();
  }

 private:
  std::atomic<bool> asleep_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
};

#endif
