// ProjectGlyphs; see glyph_run.h. Four lanes wide here (glyph_run_lanes.h), eight in glyph_run_avx2.cpp.
#include "render/text/glyph_run.h"

#include "render/primitives.h"
#include "render/render_state.h"
#include "render/shortcuts.h"
#include "render/simd.h"
#include "render/text/glyph_run_lanes.h"

// Runs the widest projection that the build and the run-time switch allow, down to a plain loop,
// one point at a time, where there are no vector lanes. Each way packs the glyphs' results end to
// end, stepping by pointCount, so an index into pixels and flags means the same point whichever
// way ran.
void ProjectGlyphs(const RunGlyph* glyphs, size_t count, const float* rotatedX, const float* rotatedY,
                   const float* rotatedZ, int32_t width, int32_t height, PixelPoint* pixels, int32_t* flags) {
#ifdef GLYPHORAMA_AVX2
  if (WideVectorsOn()) {
    ProjectGlyphsWide(glyphs, count, rotatedX, rotatedY, rotatedZ, width, height, pixels, flags);
    return;
  }
#endif
#ifdef GLYPHORAMA_SSE2
  ProjectGlyphRun<Floats4>(glyphs, count, rotatedX, rotatedY, rotatedZ, width, height, pixels, flags);
#else
  size_t out = 0;
  for (size_t g = 0; g < count; ++g) {
    const RunGlyph& glyph = glyphs[g];
    for (size_t i = 0; i < glyph.pointCount; ++i) {
      const size_t at = glyph.firstPoint + i;
      Point3 p = {rotatedX[at] + glyph.x, rotatedY[at] + glyph.y, rotatedZ[at] + glyph.z};
      ProjectPoint(p);
      bool valid = true;
      const PixelPoint pixel = {TruncToPixel(p.x, valid), TruncToPixel(p.y, valid)};
      pixels[out + i] = pixel;
      // On a 100 x 50 bitmap the pixel (-3, 20) gets 16 | 1 = 17.
      flags[out + i] = (valid ? kOnPixel : 0) | (pixel.x < 0 ? 1 : 0) | (pixel.x > width - 1 ? 2 : 0) |
                       (pixel.y < 0 ? 4 : 0) | (pixel.y > height - 1 ? 8 : 0);
    }
    out += glyph.pointCount;
  }
#endif
}
