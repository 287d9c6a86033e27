// ProjectGlyphs written once over the lane types of render/simd.h: glyph_run.cpp instantiates it
// four lanes wide (SSE2, or WebAssembly SIMD), glyph_run_avx2.cpp eight lanes wide (AVX2).
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/geometry/projection.h"
#include "render/render_state.h"
#include "render/simd.h"
#include "render/text/glyph_run.h"

// The constants of a run's projection, F::kLanes points at a time.
template <class F>
class GlyphRunLanes {
  using I = typename F::Ints;

 public:
  GLYPHORAMA_LANES_INLINE GlyphRunLanes(int32_t width, int32_t height)
      : midX_(renderer.centreX),
        midY_(renderer.centreY),
        unit_(renderer.unitScale),
        low_(-2147483648.0f),
        high_(2147483648.0f),
        lastColumn_(width - 1),
        lastRow_(height - 1),
        zero_(0) {}

  // F::kLanes points: TransformPoint's last step (the translation), the projection, then
  // TruncToPixel's steps. The points are read from addresses aligned to 16 bytes, the pixels and
  // flags written to such.
  GLYPHORAMA_LANES_INLINE void Project(const float* xs, const float* ys, const float* zs, F moveX, F moveY, F moveZ,
                                       PixelPoint* pixels, int32_t* flags) const {
    const F worldX = F::Load(xs) + moveX, worldY = F::Load(ys) + moveY, worldZ = F::Load(zs) + moveZ;
    const F pull = PullAtDepth(worldZ);
    const F x = ProjectCoordinate(worldX, pull, midX_, unit_), y = ProjectCoordinate(worldY, pull, midY_, unit_);
    // v >= -2^31 and v < 2^31 on both, false for NaN: TruncToPixel's pixel.
    const F inRange = ((x >= low_) & (x < high_)) & ((y >= low_) & (y < high_));
    const I ix = TruncateInRange(x), iy = TruncateInRange(y);  // lanes out of range are marked
    StoreInterleaved(ix, iy, reinterpret_cast<int32_t*>(pixels));
    const I edges = (((ix < zero_) & I(1)) | ((ix > lastColumn_) & I(2))) |
                    (((iy < zero_) & I(4)) | ((iy > lastRow_) & I(8)));
    (edges | (BitsOf(inRange) & I(kOnPixel))).Store(flags);
  }

 private:
  F midX_, midY_, unit_, low_, high_;
  I lastColumn_, lastRow_, zero_;
};

// ProjectGlyphs, F::kLanes points at a time.
template <class F>
GLYPHORAMA_LANES_INLINE void ProjectGlyphRun(const RunGlyph* glyphs, size_t count, const float* rotatedX,
                                             const float* rotatedY, const float* rotatedZ, int32_t width,
                                             int32_t height, PixelPoint* pixels, int32_t* flags) {
  const GlyphRunLanes<F> lanes(width, height);
  size_t out = 0;
  for (size_t g = 0; g < count; ++g) {
    const RunGlyph& glyph = glyphs[g];
    const F moveX(glyph.x), moveY(glyph.y), moveZ(glyph.z);
    const float* xs = rotatedX + glyph.firstPoint;
    const float* ys = rotatedY + glyph.firstPoint;
    const float* zs = rotatedZ + glyph.firstPoint;
    // Sixteen points every time, whatever the glyph (most have at most sixteen): no branch on its
    // size for those; then any more.
    for (size_t i = 0; i < 16; i += F::kLanes)
      lanes.Project(xs + i, ys + i, zs + i, moveX, moveY, moveZ, pixels + out + i, flags + out + i);
    for (size_t i = 16; i < glyph.pointCount; i += F::kLanes)
      lanes.Project(xs + i, ys + i, zs + i, moveX, moveY, moveZ, pixels + out + i, flags + out + i);
    out += glyph.pointCount;
  }
}
