// ProjectToPixels; see glyph_run.h. The eight-lane version is in glyph_run_avx2.cpp.
#include "render/glyph_run.h"

#include "render/primitives.h"
#include "render/render_state.h"
#include "render/shortcuts.h"
#include "render/simd.h"

#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

// Returns how many points, from the first, it has finished; the loops in ProjectToPixels carry on
// from that index.
size_t ProjectToPixelsWide(const float* xs, const float* ys, const float* zs, size_t count, int32_t width,
                           int32_t height, PixelPoint* pixels, int32_t* flags);

namespace {

#ifdef GLYPHORAMA_SSE2
// Truncation toward zero; lanes out of the 32-bit range are marked by the caller, whatever they
// hold. WebAssembly's own conversion saturates where x86's gives INT32_MIN; Emscripten's SSE2
// header reproduces x86's a lane at a time.
inline __m128i Truncate(__m128 v) {
#ifdef __wasm_simd128__
  // Out-of-range lanes differ between the two branches, and so may their edge bits, but such a
  // point lacks kOnPixel, which a segment needs from both ends.
  return wasm_i32x4_trunc_sat_f32x4((v128_t)v);
#else
  return _mm_cvttps_epi32(v);
#endif
}
#endif

}  // namespace

void ProjectToPixels(const float* xs, const float* ys, const float* zs, size_t count, int32_t width, int32_t height,
                     PixelPoint* pixels, int32_t* flags) {
  // Stays 0 unless the eight-lane version runs, so the loop below then covers every point.
  size_t done = 0;
#ifdef GLYPHORAMA_AVX2
  if (renderWideVectors) done = ProjectToPixelsWide(xs, ys, zs, count, width, height, pixels, flags);
#endif
#ifdef GLYPHORAMA_SSE2
  // ProjectPoint's steps in its order, four lanes at a time.
  const __m128 midX = _mm_set1_ps(renderer.centreX), midY = _mm_set1_ps(renderer.centreY);
  const __m128 unit = _mm_set1_ps(renderer.unitScale);
  // The same constant as kDepthPull; the two must stay equal or these pixels stop matching
  // ProjectPoint's.
  const __m128 depth = _mm_set1_ps(0.0011111111f), one = _mm_set1_ps(1.0f);
  // 2^31 is exact as a float while 2^31 - 1 is not, hence a strict comparison against the upper
  // bound.
  const __m128 low = _mm_set1_ps(-2147483648.0f), high = _mm_set1_ps(2147483648.0f);
  const __m128i lastColumn = _mm_set1_epi32(width - 1), lastRow = _mm_set1_epi32(height - 1);
  const __m128i zero = _mm_setzero_si128();
  // Whole groups of four are read and written: a count of 6 would touch 8 elements of every array.
  for (size_t i = done; i < count; i += 4) {
    const __m128 worldX = _mm_loadu_ps(xs + i), worldY = _mm_loadu_ps(ys + i), worldZ = _mm_loadu_ps(zs + i);
    const __m128 px = _mm_sub_ps(worldX, midX), py = _mm_sub_ps(worldY, midY);
    const __m128 pull = _mm_div_ps(one, _mm_add_ps(_mm_mul_ps(worldZ, depth), one));
    const __m128 qx = _mm_add_ps(_mm_mul_ps(pull, px), midX), qy = _mm_add_ps(_mm_mul_ps(pull, py), midY);
    // The centre is added a second time after scaling: with midX 100, unit 1, worldX 110 and
    // worldZ 0, qx is 110 and x is 210.
    const __m128 x = _mm_add_ps(_mm_mul_ps(unit, qx), midX), y = _mm_add_ps(_mm_mul_ps(unit, qy), midY);
    // v >= -2^31 and v < 2^31 on both, false for NaN: TruncToPixel's pixel.
    const __m128 inRange = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(x, low), _mm_cmplt_ps(x, high)),
                                      _mm_and_ps(_mm_cmpge_ps(y, low), _mm_cmplt_ps(y, high)));
    const __m128i ix = Truncate(x), iy = Truncate(y);
    // Interleaves the lanes to x0 y0 x1 y1, relying on PixelPoint being two adjacent 32-bit
    // integers, x first.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), _mm_unpacklo_epi32(ix, iy));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i + 2), _mm_unpackhi_epi32(ix, iy));
    // Each comparison gives all ones or zero, masked down to its edge's bit. With width 100,
    // column 100 exceeds 99 and gets 2; x = -0.5 truncates to column 0 and gets no left bit.
    const __m128i edges = _mm_or_si128(
        _mm_or_si128(_mm_and_si128(_mm_cmplt_epi32(ix, zero), _mm_set1_epi32(1)),
                     _mm_and_si128(_mm_cmpgt_epi32(ix, lastColumn), _mm_set1_epi32(2))),
        _mm_or_si128(_mm_and_si128(_mm_cmplt_epi32(iy, zero), _mm_set1_epi32(4)),
                     _mm_and_si128(_mm_cmpgt_epi32(iy, lastRow), _mm_set1_epi32(8))));
    const __m128i onPixel = _mm_and_si128(_mm_castps_si128(inRange), _mm_set1_epi32(kOnPixel));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(flags + i), _mm_or_si128(edges, onPixel));
  }
#else
  // One point at a time, so count need not be a multiple of four here.
  for (size_t i = done; i < count; ++i) {
    Point3 p = {xs[i], ys[i], zs[i]};
    ProjectPoint(p);
    // Shared by both coordinates, so that one flag answers for the whole point.
    bool valid = true;
    pixels[i] = {TruncToPixel(p.x, valid), TruncToPixel(p.y, valid)};
    flags[i] = (valid ? kOnPixel : 0) | (pixels[i].x < 0 ? 1 : 0) | (pixels[i].x > width - 1 ? 2 : 0) |
               (pixels[i].y < 0 ? 4 : 0) | (pixels[i].y > height - 1 ? 8 : 0);
  }
#endif
}
