// ProjectGlyphs eight lanes wide, with AVX2, for processors that have it (the switch `wideVectors`): the
// same operations in the same order as the four-lane version in glyph_run.cpp. The Windows build
// assembles this file with the aligned vector moves made unaligned ones, since Windows aligns the
// stack to 16 bytes only.
#include "render/text/glyph_run.h"
#include "render/render_state.h"
#include "render/simd.h"

#ifdef GLYPHORAMA_AVX2
#include <immintrin.h>
#endif

#ifdef GLYPHORAMA_AVX2

namespace {

struct EightLanes {
  __m256 midX, midY, unit, depth, one, low, high;
  __m256i lastColumn, lastRow, zero;

  GLYPHORAMA_AVX2_TARGET EightLanes(int32_t width, int32_t height)
      : midX(_mm256_set1_ps(renderer.centreX)),
        midY(_mm256_set1_ps(renderer.centreY)),
        unit(_mm256_set1_ps(renderer.unitScale)),
        depth(_mm256_set1_ps(0.0011111111f)),
        one(_mm256_set1_ps(1.0f)),
        low(_mm256_set1_ps(-2147483648.0f)),
        high(_mm256_set1_ps(2147483648.0f)),
        lastColumn(_mm256_set1_epi32(width - 1)),
        lastRow(_mm256_set1_epi32(height - 1)),
        zero(_mm256_setzero_si256()) {}

  GLYPHORAMA_AVX2_TARGET void Project(const float* xs, const float* ys, const float* zs, __m256 moveX, __m256 moveY,
                                      __m256 moveZ, PixelPoint* pixels, int32_t* flags) const {
    const __m256 worldX = _mm256_add_ps(_mm256_loadu_ps(xs), moveX);
    const __m256 worldY = _mm256_add_ps(_mm256_loadu_ps(ys), moveY);
    const __m256 worldZ = _mm256_add_ps(_mm256_loadu_ps(zs), moveZ);
    const __m256 px = _mm256_sub_ps(worldX, midX), py = _mm256_sub_ps(worldY, midY);
    const __m256 pull = _mm256_div_ps(one, _mm256_add_ps(_mm256_mul_ps(worldZ, depth), one));
    const __m256 qx = _mm256_add_ps(_mm256_mul_ps(pull, px), midX), qy = _mm256_add_ps(_mm256_mul_ps(pull, py), midY);
    const __m256 x = _mm256_add_ps(_mm256_mul_ps(unit, qx), midX), y = _mm256_add_ps(_mm256_mul_ps(unit, qy), midY);
    const __m256 inRange = _mm256_and_ps(
        _mm256_and_ps(_mm256_cmp_ps(x, low, _CMP_GE_OQ), _mm256_cmp_ps(x, high, _CMP_LT_OQ)),
        _mm256_and_ps(_mm256_cmp_ps(y, low, _CMP_GE_OQ), _mm256_cmp_ps(y, high, _CMP_LT_OQ)));
    const __m256i ix = _mm256_cvttps_epi32(x), iy = _mm256_cvttps_epi32(y);
    // x0 y0 x1 y1 | x4 y4 x5 y5 and x2 y2 x3 y3 | x6 y6 x7 y7, put in order.
    const __m256i lowPairs = _mm256_unpacklo_epi32(ix, iy), highPairs = _mm256_unpackhi_epi32(ix, iy);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels), _mm256_permute2x128_si256(lowPairs, highPairs, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + 4), _mm256_permute2x128_si256(lowPairs, highPairs, 0x31));
    const __m256i edges = _mm256_or_si256(
        _mm256_or_si256(_mm256_and_si256(_mm256_cmpgt_epi32(zero, ix), _mm256_set1_epi32(1)),
                        _mm256_and_si256(_mm256_cmpgt_epi32(ix, lastColumn), _mm256_set1_epi32(2))),
        _mm256_or_si256(_mm256_and_si256(_mm256_cmpgt_epi32(zero, iy), _mm256_set1_epi32(4)),
                        _mm256_and_si256(_mm256_cmpgt_epi32(iy, lastRow), _mm256_set1_epi32(8))));
    const __m256i onPixel = _mm256_and_si256(_mm256_castps_si256(inRange), _mm256_set1_epi32(kOnPixel));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(flags), _mm256_or_si256(edges, onPixel));
  }
};

}  // namespace

GLYPHORAMA_AVX2_TARGET void ProjectGlyphsWide(const RunGlyph* glyphs, size_t count, const float* rotatedX,
                                              const float* rotatedY, const float* rotatedZ, int32_t width,
                                              int32_t height, PixelPoint* pixels, int32_t* flags) {
  const EightLanes lanes(width, height);
  size_t out = 0;
  for (size_t g = 0; g < count; ++g) {
    const RunGlyph& glyph = glyphs[g];
    const __m256 moveX = _mm256_set1_ps(glyph.x), moveY = _mm256_set1_ps(glyph.y), moveZ = _mm256_set1_ps(glyph.z);
    const float* xs = rotatedX + glyph.firstPoint;
    const float* ys = rotatedY + glyph.firstPoint;
    const float* zs = rotatedZ + glyph.firstPoint;
    // Sixteen points every time (most glyphs have at most sixteen), then any more.
    lanes.Project(xs, ys, zs, moveX, moveY, moveZ, pixels + out, flags + out);
    lanes.Project(xs + 8, ys + 8, zs + 8, moveX, moveY, moveZ, pixels + out + 8, flags + out + 8);
    for (size_t i = 16; i < glyph.pointCount; i += 8)
      lanes.Project(xs + i, ys + i, zs + i, moveX, moveY, moveZ, pixels + out + i, flags + out + i);
    out += glyph.pointCount;
  }
}

#else

void ProjectGlyphsWide(const RunGlyph*, size_t, const float*, const float*, const float*, int32_t, int32_t, PixelPoint*,
                       int32_t*) {}

#endif
