// Which vector instructions the renderer may use: the one place that asks the compiler and the
// processor. Every vector path computes exactly what its scalar code computes; they only save time.
//   GLYPHORAMA_SSE2         defined where SSE2 is there at compile time (every x86-64 processor);
//                           <emmintrin.h> is included then.
//   GLYPHORAMA_AVX2         defined where the compiler can build AVX2 functions beside the others
//                           (GCC and Clang on x86-64); whether the processor runs them is asked
//                           when the program starts: ProcessorHasAvx2().
//   GLYPHORAMA_AVX2_TARGET  the attribute that marks such a function. A function without it may be
//                           inlined into one with it, never the other way round.
//   GLYPHORAMA_WASM_SIMD    defined where the SSE2 paths are compiled to WebAssembly SIMD (Emscripten
//                           maps the SSE2 intrinsics onto it; GLYPHORAMA_SSE2 is defined too);
//                           <wasm_simd128.h> is included then. Where an intrinsic's x86 result costs
//                           a scalar emulation, a helper below takes WebAssembly's own instruction.
#pragma once

#include <cstddef>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define GLYPHORAMA_SSE2 1
#endif

#if defined(GLYPHORAMA_SSE2) && defined(__wasm_simd128__)
#include <wasm_simd128.h>
#define GLYPHORAMA_WASM_SIMD 1
#endif

#ifdef GLYPHORAMA_SSE2
// Each lane truncated toward zero, as _mm_cvttps_epi32 gives it for a lane in [-2^31, 2^31). A
// lane outside that range or NaN gives INT32_MIN on x86 and a saturated value in WebAssembly: a
// caller must not use it. (Emscripten emulates the x86 result lane by lane in scalar code.)
inline __m128i TruncateInRange(__m128 v) {
#ifdef GLYPHORAMA_WASM_SIMD
  return wasm_i32x4_trunc_sat_f32x4(v128_t(v));
#else
  return _mm_cvttps_epi32(v);
#endif
}

// The lesser and the greater of each pair of lanes, neither NaN; of two equal lanes (0 and -0,
// say) either may come back. _mm_min_ps and _mm_max_ps cost a comparison and a select each in
// WebAssembly, whose own minimum and maximum answer NaN and zeros otherwise than x86's.
inline __m128 LesserLanes(__m128 a, __m128 b) {
#ifdef GLYPHORAMA_WASM_SIMD
  return __m128(wasm_f32x4_pmin(v128_t(a), v128_t(b)));
#else
  return _mm_min_ps(a, b);
#endif
}
inline __m128 GreaterLanes(__m128 a, __m128 b) {
#ifdef GLYPHORAMA_WASM_SIMD
  return __m128(wasm_f32x4_pmax(v128_t(a), v128_t(b)));
#else
  return _mm_max_ps(a, b);
#endif
}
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

// Copies `bytes` from `from` to `to`, both 16-byte aligned, with stores that bypass the caches,
// in whole vectors: up to 15 bytes past the count are copied too. For data that another core
// reads next, written where that core read a while ago: a plain store would first have to take
// each cache line back from it. StreamFence orders the copies before a later store (the one
// that hands the data over).
inline void StreamCopy(void* to, const void* from, size_t bytes) {
#ifdef GLYPHORAMA_SSE2
  for (size_t i = 0; i < (bytes + 15) / 16; ++i)
    _mm_stream_si128(static_cast<__m128i*>(to) + i, _mm_load_si128(static_cast<const __m128i*>(from) + i));
#else
  std::memcpy(to, from, bytes);
#endif
}
inline void StreamFence() {
#ifdef GLYPHORAMA_SSE2
  _mm_sfence();
#endif
}
