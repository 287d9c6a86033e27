// SecondThreadUseful and Relax; see second_core.h.
#include "render/raster/second_core.h"

#include <cstdlib>

#ifdef GLYPHORAMA_THREADS
#include <thread>
#ifdef __linux__
#include <sched.h>
#endif
#endif

#include "render/simd.h"

#ifndef GLYPHORAMA_THREADS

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

void Relax() {
#ifdef GLYPHORAMA_SSE2
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

#endif
