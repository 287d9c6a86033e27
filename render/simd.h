// Which vector instructions the renderer may use: the one place that asks the compiler and the
// processor. Every vector path computes exactly what its scalar code computes; they only save time.
//   GLYPHORAMA_SSE2         defined where SSE2 is there at compile time (every x86-64 processor);
//                           <emmintrin.h> is included then.
//   GLYPHORAMA_AVX2         defined where the compiler can build AVX2 functions beside the others
//                           (GCC and Clang on x86-64); whether the processor runs them is asked
//                           when the program starts: ProcessorHasAvx2(). <immintrin.h> is
//                           included then.
//   GLYPHORAMA_AVX2_TARGET  the attribute that marks such a function. A function without it may be
//                           inlined into one with it, never the other way round.
//   GLYPHORAMA_WASM_SIMD    defined where the SSE2 paths are compiled to WebAssembly SIMD (Emscripten
//                           maps the SSE2 intrinsics onto it; GLYPHORAMA_SSE2 is defined too);
//                           <wasm_simd128.h> is included then. Where an intrinsic's x86 result costs
//                           a scalar emulation, a helper below takes WebAssembly's own instruction.
//
// The lane types: Floats4 and Ints4 (SSE2, or WebAssembly SIMD through it), Floats8 and Ints8
// (AVX2), each a thin wrapper of one register with the few operations the kernels use. A kernel
// is written once as a template over them (GLYPHORAMA_LANES_INLINE, so that it is inlined into
// its caller) and instantiated in the file that builds each instruction set. Ints8's and Floats8's
// operations carry GLYPHORAMA_AVX2_TARGET, so they cannot be forced inline into a template that
// lacks it: the AVX2 function that instantiates a kernel is marked GLYPHORAMA_AVX2_KERNEL, which
// inlines every call in it.
#pragma once

#include <cstddef>
#include <cstdint>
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
#include <immintrin.h>
#define GLYPHORAMA_AVX2 1
#define GLYPHORAMA_AVX2_TARGET __attribute__((target("avx2")))
#define GLYPHORAMA_AVX2_KERNEL __attribute__((target("avx2"), flatten))
#endif

#if defined(__GNUC__)
#define GLYPHORAMA_LANES_INLINE inline __attribute__((always_inline))
#else
#define GLYPHORAMA_LANES_INLINE __forceinline
#endif

#ifdef GLYPHORAMA_SSE2
struct Ints4;

// Four floats. Load and Store take addresses aligned to 16 bytes, the Unaligned forms any.
struct Floats4 {
  using Ints = Ints4;
  static constexpr size_t kLanes = 4;
  __m128 v;
  GLYPHORAMA_LANES_INLINE explicit Floats4(__m128 lanes) : v(lanes) {}
  GLYPHORAMA_LANES_INLINE explicit Floats4(float each) : v(_mm_set1_ps(each)) {}
  static GLYPHORAMA_LANES_INLINE Floats4 Load(const float* from) { return Floats4(_mm_load_ps(from)); }
  static GLYPHORAMA_LANES_INLINE Floats4 LoadUnaligned(const float* from) { return Floats4(_mm_loadu_ps(from)); }
  GLYPHORAMA_LANES_INLINE void StoreUnaligned(float* to) const { _mm_storeu_ps(to, v); }
};
GLYPHORAMA_LANES_INLINE Floats4 operator+(Floats4 a, Floats4 b) { return Floats4(_mm_add_ps(a.v, b.v)); }
GLYPHORAMA_LANES_INLINE Floats4 operator-(Floats4 a, Floats4 b) { return Floats4(_mm_sub_ps(a.v, b.v)); }
GLYPHORAMA_LANES_INLINE Floats4 operator*(Floats4 a, Floats4 b) { return Floats4(_mm_mul_ps(a.v, b.v)); }
GLYPHORAMA_LANES_INLINE Floats4 operator/(Floats4 a, Floats4 b) { return Floats4(_mm_div_ps(a.v, b.v)); }
// Comparisons give all ones in a lane where they hold (false for NaN), zero elsewhere.
GLYPHORAMA_LANES_INLINE Floats4 operator>=(Floats4 a, Floats4 b) { return Floats4(_mm_cmpge_ps(a.v, b.v)); }
GLYPHORAMA_LANES_INLINE Floats4 operator<(Floats4 a, Floats4 b) { return Floats4(_mm_cmplt_ps(a.v, b.v)); }
GLYPHORAMA_LANES_INLINE Floats4 operator&(Floats4 a, Floats4 b) { return Floats4(_mm_and_ps(a.v, b.v)); }

// Four 32-bit integers. Store takes an address aligned to 16 bytes.
struct Ints4 {
  static constexpr size_t kLanes = 4;
  __m128i v;
  GLYPHORAMA_LANES_INLINE explicit Ints4(__m128i lanes) : v(lanes) {}
  GLYPHORAMA_LANES_INLINE explicit Ints4(int32_t each) : v(_mm_set1_epi32(each)) {}
  GLYPHORAMA_LANES_INLINE void Store(int32_t* to) const { _mm_store_si128(reinterpret_cast<__m128i*>(to), v); }
};
GLYPHORAMA_LANES_INLINE Ints4 operator|(Ints4 a, Ints4 b) { return Ints4(_mm_or_si128(a.v, b.v)); }
GLYPHORAMA_LANES_INLINE Ints4 operator&(Ints4 a, Ints4 b) { return Ints4(_mm_and_si128(a.v, b.v)); }
GLYPHORAMA_LANES_INLINE Ints4 operator<(Ints4 a, Ints4 b) { return Ints4(_mm_cmplt_epi32(a.v, b.v)); }
GLYPHORAMA_LANES_INLINE Ints4 operator>(Ints4 a, Ints4 b) { return Ints4(_mm_cmpgt_epi32(a.v, b.v)); }
GLYPHORAMA_LANES_INLINE Ints4 operator+(Ints4 a, Ints4 b) { return Ints4(_mm_add_epi32(a.v, b.v)); }
GLYPHORAMA_LANES_INLINE Ints4 operator-(Ints4 a, Ints4 b) { return Ints4(_mm_sub_epi32(a.v, b.v)); }
GLYPHORAMA_LANES_INLINE Ints4 operator<<(Ints4 a, int bits) { return Ints4(_mm_slli_epi32(a.v, bits)); }
GLYPHORAMA_LANES_INLINE Ints4 operator==(Ints4 a, Ints4 b) { return Ints4(_mm_cmpeq_epi32(a.v, b.v)); }
// ~a & b.
GLYPHORAMA_LANES_INLINE Ints4 AndNot(Ints4 a, Ints4 b) { return Ints4(_mm_andnot_si128(a.v, b.v)); }
// a where mask's lanes are all ones, b where they are zero.
GLYPHORAMA_LANES_INLINE Ints4 Select(Ints4 mask, Ints4 a, Ints4 b) {
#ifdef GLYPHORAMA_WASM_SIMD
  return Ints4(__m128i(wasm_v128_bitselect(v128_t(a.v), v128_t(b.v), v128_t(mask.v))));
#else
  return Ints4(_mm_or_si128(_mm_and_si128(mask.v, a.v), _mm_andnot_si128(mask.v, b.v)));
#endif
}
// Each lane's absolute value (INT32_MIN stays itself).
GLYPHORAMA_LANES_INLINE Ints4 Abs(Ints4 a) {
#ifdef GLYPHORAMA_WASM_SIMD
  return Ints4(__m128i(wasm_i32x4_abs(v128_t(a.v))));
#else
  const __m128i negative = _mm_srai_epi32(a.v, 31);
  return Ints4(_mm_sub_epi32(_mm_xor_si128(a.v, negative), negative));
#endif
}
// The greater of each pair of lanes, for lanes in [0, 2^15): others give what they give.
GLYPHORAMA_LANES_INLINE Ints4 MaxOfShort(Ints4 a, Ints4 b) { return Ints4(_mm_max_epi16(a.v, b.v)); }
// All ones where 0 <= v <= last, comparing as unsigned; 0 <= last < INT32_MAX.
GLYPHORAMA_LANES_INLINE Ints4 AtMostUnsigned(Ints4 v, Ints4 last) {
  const __m128i flip = _mm_set1_epi32(INT32_MIN);
  return Ints4(_mm_cmplt_epi32(_mm_xor_si128(v.v, flip), _mm_xor_si128(_mm_add_epi32(last.v, _mm_set1_epi32(1)), flip)));
}
// The 16-bit halves of each lane multiplied pairwise, the two products added.
GLYPHORAMA_LANES_INLINE Ints4 MultiplyAddHalves(Ints4 a, Ints4 b) { return Ints4(_mm_madd_epi16(a.v, b.v)); }
// One bit for each lane, its top bit: lane 0 the lowest.
GLYPHORAMA_LANES_INLINE int TopBits(Ints4 a) { return _mm_movemask_ps(_mm_castsi128_ps(a.v)); }
// The bits of a comparison's lanes.
GLYPHORAMA_LANES_INLINE Ints4 BitsOf(Floats4 mask) { return Ints4(_mm_castps_si128(mask.v)); }
GLYPHORAMA_LANES_INLINE Ints4 TruncateInRange(Floats4 v) { return Ints4(TruncateInRange(v.v)); }
// a0 b0 a1 b1 a2 b2 a3 b3 at `to`, aligned to 16 bytes.
GLYPHORAMA_LANES_INLINE void StoreInterleaved(Ints4 a, Ints4 b, int32_t* to) {
  _mm_store_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi32(a.v, b.v));
  _mm_store_si128(reinterpret_cast<__m128i*>(to + 4), _mm_unpackhi_epi32(a.v, b.v));
}
#endif

#ifdef GLYPHORAMA_AVX2
struct Ints8;

// Eight floats. Load and Store take addresses aligned to 16 bytes (32 is not asked for).
struct Floats8 {
  using Ints = Ints8;
  static constexpr size_t kLanes = 8;
  __m256 v;
  GLYPHORAMA_AVX2_TARGET inline explicit Floats8(__m256 lanes) : v(lanes) {}
  GLYPHORAMA_AVX2_TARGET inline explicit Floats8(float each) : v(_mm256_set1_ps(each)) {}
  static GLYPHORAMA_AVX2_TARGET inline Floats8 Load(const float* from) { return Floats8(_mm256_loadu_ps(from)); }
  static GLYPHORAMA_AVX2_TARGET inline Floats8 LoadUnaligned(const float* from) { return Floats8(_mm256_loadu_ps(from)); }
  GLYPHORAMA_AVX2_TARGET inline void StoreUnaligned(float* to) const { _mm256_storeu_ps(to, v); }
};
GLYPHORAMA_AVX2_TARGET inline Floats8 operator+(Floats8 a, Floats8 b) { return Floats8(_mm256_add_ps(a.v, b.v)); }
GLYPHORAMA_AVX2_TARGET inline Floats8 operator-(Floats8 a, Floats8 b) { return Floats8(_mm256_sub_ps(a.v, b.v)); }
GLYPHORAMA_AVX2_TARGET inline Floats8 operator*(Floats8 a, Floats8 b) { return Floats8(_mm256_mul_ps(a.v, b.v)); }
GLYPHORAMA_AVX2_TARGET inline Floats8 operator/(Floats8 a, Floats8 b) { return Floats8(_mm256_div_ps(a.v, b.v)); }
GLYPHORAMA_AVX2_TARGET inline Floats8 operator>=(Floats8 a, Floats8 b) {
  return Floats8(_mm256_cmp_ps(a.v, b.v, _CMP_GE_OQ));
}
GLYPHORAMA_AVX2_TARGET inline Floats8 operator<(Floats8 a, Floats8 b) { return Floats8(_mm256_cmp_ps(a.v, b.v, _CMP_LT_OQ)); }
GLYPHORAMA_AVX2_TARGET inline Floats8 operator&(Floats8 a, Floats8 b) { return Floats8(_mm256_and_ps(a.v, b.v)); }

// Eight 32-bit integers. Store takes an address aligned to 16 bytes.
struct Ints8 {
  static constexpr size_t kLanes = 8;
  __m256i v;
  GLYPHORAMA_AVX2_TARGET inline explicit Ints8(__m256i lanes) : v(lanes) {}
  GLYPHORAMA_AVX2_TARGET inline explicit Ints8(int32_t each) : v(_mm256_set1_epi32(each)) {}
  GLYPHORAMA_AVX2_TARGET inline void Store(int32_t* to) const { _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), v); }
};
GLYPHORAMA_AVX2_TARGET inline Ints8 operator|(Ints8 a, Ints8 b) { return Ints8(_mm256_or_si256(a.v, b.v)); }
GLYPHORAMA_AVX2_TARGET inline Ints8 operator&(Ints8 a, Ints8 b) { return Ints8(_mm256_and_si256(a.v, b.v)); }
GLYPHORAMA_AVX2_TARGET inline Ints8 operator<(Ints8 a, Ints8 b) { return Ints8(_mm256_cmpgt_epi32(b.v, a.v)); }
GLYPHORAMA_AVX2_TARGET inline Ints8 operator>(Ints8 a, Ints8 b) { return Ints8(_mm256_cmpgt_epi32(a.v, b.v)); }
GLYPHORAMA_AVX2_TARGET inline Ints8 operator+(Ints8 a, Ints8 b) { return Ints8(_mm256_add_epi32(a.v, b.v)); }
GLYPHORAMA_AVX2_TARGET inline Ints8 operator-(Ints8 a, Ints8 b) { return Ints8(_mm256_sub_epi32(a.v, b.v)); }
GLYPHORAMA_AVX2_TARGET inline Ints8 operator<<(Ints8 a, int bits) { return Ints8(_mm256_slli_epi32(a.v, bits)); }
GLYPHORAMA_AVX2_TARGET inline Ints8 operator==(Ints8 a, Ints8 b) { return Ints8(_mm256_cmpeq_epi32(a.v, b.v)); }
GLYPHORAMA_AVX2_TARGET inline Ints8 AndNot(Ints8 a, Ints8 b) { return Ints8(_mm256_andnot_si256(a.v, b.v)); }
GLYPHORAMA_AVX2_TARGET inline Ints8 Select(Ints8 mask, Ints8 a, Ints8 b) { return Ints8(_mm256_blendv_epi8(b.v, a.v, mask.v)); }
GLYPHORAMA_AVX2_TARGET inline Ints8 Abs(Ints8 a) { return Ints8(_mm256_abs_epi32(a.v)); }
GLYPHORAMA_AVX2_TARGET inline Ints8 MaxOfShort(Ints8 a, Ints8 b) { return Ints8(_mm256_max_epi32(a.v, b.v)); }
GLYPHORAMA_AVX2_TARGET inline Ints8 AtMostUnsigned(Ints8 v, Ints8 last) {
  return Ints8(_mm256_cmpeq_epi32(_mm256_min_epu32(v.v, last.v), v.v));
}
GLYPHORAMA_AVX2_TARGET inline Ints8 MultiplyAddHalves(Ints8 a, Ints8 b) { return Ints8(_mm256_madd_epi16(a.v, b.v)); }
GLYPHORAMA_AVX2_TARGET inline int TopBits(Ints8 a) { return _mm256_movemask_ps(_mm256_castsi256_ps(a.v)); }
GLYPHORAMA_AVX2_TARGET inline Ints8 BitsOf(Floats8 mask) { return Ints8(_mm256_castps_si256(mask.v)); }
// Every lane in [-2^31, 2^31): see TruncateInRange above.
GLYPHORAMA_AVX2_TARGET inline Ints8 TruncateInRange(Floats8 v) { return Ints8(_mm256_cvttps_epi32(v.v)); }
// a0 b0 a1 b1 ... a7 b7 at `to`: the unpacks give a0 b0 a1 b1 | a4 b4 a5 b5 and a2 b2 a3 b3 |
// a6 b6 a7 b7, put in order.
GLYPHORAMA_AVX2_TARGET inline void StoreInterleaved(Ints8 a, Ints8 b, int32_t* to) {
  const __m256i low = _mm256_unpacklo_epi32(a.v, b.v), high = _mm256_unpackhi_epi32(a.v, b.v);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_permute2x128_si256(low, high, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 8), _mm256_permute2x128_si256(low, high, 0x31));
}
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
