// ProjectGlyphs eight lanes wide, with AVX2, for processors that have it (the switch `wideVectors`): the
// kernel of glyph_run_lanes.h, as glyph_run.cpp runs it four lanes wide. The Windows build
// assembles this file with the aligned vector moves made unaligned ones, since Windows aligns the
// stack to 16 bytes only.
#include "render/text/glyph_run.h"
#include "render/simd.h"
#include "render/text/glyph_run_lanes.h"

#ifdef GLYPHORAMA_AVX2

GLYPHORAMA_AVX2_KERNEL void ProjectGlyphsWide(const RunGlyph* glyphs, size_t count, const float* rotatedX,
                                              const float* rotatedY, const float* rotatedZ, int32_t width,
                                              int32_t height, PixelPoint* pixels, int32_t* flags) {
  ProjectGlyphRun<Floats8>(glyphs, count, rotatedX, rotatedY, rotatedZ, width, height, pixels, flags);
}

#else

void ProjectGlyphsWide(const RunGlyph*, size_t, const float*, const float*, const float*, int32_t, int32_t, PixelPoint*,
                       int32_t*) {}

#endif
