// ProjectGlyphs; see glyph_run.h. The eight-lane version is in glyph_run_avx2.cpp.
#include "render/text/glyph_run.h"

#include "render/primitives.h"
#include "render/render_state.h"
#include "render/shortcuts.h"
#include "render/simd.h"

namespace {

#ifdef GLYPHORAMA_SSE2

struct FourLanes {
  __m128 midX, midY, unit, depth, one, low, high;
  __m128i lastColumn, lastRow, zero;

  FourLanes(int32_t width, int32_t height)
      : midX(_mm_set1_ps(renderer.centreX)),
        midY(_mm_set1_ps(renderer.centreY)),
        unit(_mm_set1_ps(renderer.unitScale)),
        depth(_mm_set1_ps(0.0011111111f)),
        one(_mm_set1_ps(1.0f)),
        low(_mm_set1_ps(-2147483648.0f)),
        high(_mm_set1_ps(2147483648.0f)),
        lastColumn(_mm_set1_epi32(width - 1)),
        lastRow(_mm_set1_epi32(height - 1)),
        zero(_mm_setzero_si128()) {}

  // Four points: TransformPoint's last step (the translation), then ProjectPoint's steps in its
  // order, then TruncToPixel's.
  void Project(const float* xs, const float* ys, const float* zs, __m128 moveX, __m128 moveY, __m128 moveZ,
               PixelPoint* pixels, int32_t* flags) const {
    const __m128 worldX = _mm_add_ps(_mm_load_ps(xs), moveX);
    const __m128 worldY = _mm_add_ps(_mm_load_ps(ys), moveY);
    const __m128 worldZ = _mm_add_ps(_mm_load_ps(zs), moveZ);
    const __m128 px = _mm_sub_ps(worldX, midX), py = _mm_sub_ps(worldY, midY);
    const __m128 pull = _mm_div_ps(one, _mm_add_ps(_mm_mul_ps(worldZ, depth), one));
    const __m128 qx = _mm_add_ps(_mm_mul_ps(pull, px), midX), qy = _mm_add_ps(_mm_mul_ps(pull, py), midY);
    const __m128 x = _mm_add_ps(_mm_mul_ps(unit, qx), midX), y = _mm_add_ps(_mm_mul_ps(unit, qy), midY);
    // v >= -2^31 and v < 2^31 on both, false for NaN: TruncToPixel's pixel.
    const __m128 inRange = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(x, low), _mm_cmplt_ps(x, high)),
                                      _mm_and_ps(_mm_cmpge_ps(y, low), _mm_cmplt_ps(y, high)));
    const __m128i ix = TruncateInRange(x), iy = TruncateInRange(y);  // lanes out of range are marked
    _mm_store_si128(reinterpret_cast<__m128i*>(pixels), _mm_unpacklo_epi32(ix, iy));
    _mm_store_si128(reinterpret_cast<__m128i*>(pixels + 2), _mm_unpackhi_epi32(ix, iy));
    const __m128i edges = _mm_or_si128(
        _mm_or_si128(_mm_and_si128(_mm_cmplt_epi32(ix, zero), _mm_set1_epi32(1)),
                     _mm_and_si128(_mm_cmpgt_epi32(ix, lastColumn), _mm_set1_epi32(2))),
        _mm_or_si128(_mm_and_si128(_mm_cmplt_epi32(iy, zero), _mm_set1_epi32(4)),
                     _mm_and_si128(_mm_cmpgt_epi32(iy, lastRow), _mm_set1_epi32(8))));
    const __m128i onPixel = _mm_and_si128(_mm_castps_si128(inRange), _mm_set1_epi32(kOnPixel));
    _mm_store_si128(reinterpret_cast<__m128i*>(flags), _mm_or_si128(edges, onPixel));
  }
};

#endif

}  // namespace

void ProjectGlyphs(const RunGlyph* glyphs, size_t count, const float* rotatedX, const float* rotatedY,
                   const float* rotatedZ, int32_t width, int32_t height, PixelPoint* pixels, int32_t* flags) {
#ifdef GLYPHORAMA_AVX2
  if (WideVectorsOn()) {
    ProjectGlyphsWide(glyphs, count, rotatedX, rotatedY, rotatedZ, width, height, pixels, flags);
    return;
  }
#endif
  size_t out = 0;
#ifdef GLYPHORAMA_SSE2
  const FourLanes lanes(width, height);
  for (size_t g = 0; g < count; ++g) {
    const RunGlyph& glyph = glyphs[g];
    const __m128 moveX = _mm_set1_ps(glyph.x), moveY = _mm_set1_ps(glyph.y), moveZ = _mm_set1_ps(glyph.z);
    const float* xs = rotatedX + glyph.firstPoint;
    const float* ys = rotatedY + glyph.firstPoint;
    const float* zs = rotatedZ + glyph.firstPoint;
    // Most glyphs have at most sixteen points: sixteen every time, whatever the glyph, keeps the
    // branch on the glyph's size out of the way.
    const size_t points = glyph.pointCount > 16 ? glyph.pointCount : 16;
    for (size_t i = 0; i < points; i += 4)
      lanes.Project(xs + i, ys + i, zs + i, moveX, moveY, moveZ, pixels + out + i, flags + out + i);
    out += glyph.pointCount;
  }
#else
  for (size_t g = 0; g < count; ++g) {
    const RunGlyph& glyph = glyphs[g];
    for (size_t i = 0; i < glyph.pointCount; ++i) {
      const size_t at = glyph.firstPoint + i;
      Point3 p = {rotatedX[at] + glyph.x, rotatedY[at] + glyph.y, rotatedZ[at] + glyph.z};
      ProjectPoint(p);
      bool valid = true;
      const PixelPoint pixel = {TruncToPixel(p.x, valid), TruncToPixel(p.y, valid)};
      pixels[out + i] = pixel;
      flags[out + i] = (valid ? kOnPixel : 0) | (pixel.x < 0 ? 1 : 0) | (pixel.x > width - 1 ? 2 : 0) |
                       (pixel.y < 0 ? 4 : 0) | (pixel.y > height - 1 ? 8 : 0);
    }
    out += glyph.pointCount;
  }
#endif
}
