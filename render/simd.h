// Which vector instructions the renderer may use: the one place that asks the compiler and the
// processor. Every vector path computes exactly what its scalar code computes; they only save time.
//   GLYPHORAMA_SSE2         defined where SSE2 is there at compile time (every x86-64 processor);
//                           <emmintrin.h> is included then.
//   GLYPHORAMA_AVX2         defined where the compiler can build AVX2 functions beside the others
//                           (GCC and Clang on x86-64); whether the processor runs them is asked
//                           when the program starts: ProcessorHasAvx2().
//   GLYPHORAMA_AVX2_TARGET  the attribute that marks such a function. A function without it may be
//                           inlined into one with it, never the other way round.
// Another instruction set (WebAssembly SIMD, say) gets its macro here.
#pragma once

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define GLYPHORAMA_SSE2 1
#endif

#if defined(GLYPHORAMA_SSE2) && defined(__GNUC__) && defined(__x86_64__)
#define GLYPHORAMA_AVX2 1
#define GLYPHORAMA_AVX2_TARGET __attribute__((target("avx2")))
#endif

// Whether this processor runs AVX2 instructions; false where none are built.
inline bool ProcessorHasAvx2() {
#ifdef GLYPHORAMA_AVX2
  __builtin_cpu_init();  // this may run before the run-time library's own start-up
  return __builtin_cpu_supports("avx2") != 0;
#else
  return false;
#endif
}
