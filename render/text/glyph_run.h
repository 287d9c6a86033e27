// The points of many glyphs projected and truncated to pixels in one pass, for DrawString's
// shortcut: the glyphs of a string share their turn and scale, so their points come turned once
// (RotatePoints) and each glyph adds its own translation; only that and the projection are left
// for every point.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/raster/bitmap.h"

// A point's flags: kOnPixel when both of its coordinates have a pixel (TruncToPixel), and one bit
// for each edge of the bitmap that its pixel lies beyond (left, right, top, bottom). A segment
// between points a and b counts as drawn (it steps surfaceVersion) when flags[a] & flags[b] holds
// kOnPixel, and can set a pixel only when that is all it holds: ends beyond the same edge leave
// every pixel of the segment beyond it.
constexpr int32_t kOnPixel = 16;

// A glyph of a run: its turned points, firstPoint to firstPoint + pointCount (a multiple of
// four) in the turned arrays, and its translation.
struct RunGlyph {
  float x, y, z;
  uint16_t firstPoint, pointCount;
};

// The points a glyph's projection may write past its own, and read past its turned points: the
// arrays hold that many more.
constexpr size_t kRunSlack = 16;

// For each glyph in turn, its turned points plus its translation (TransformPoint's value),
// projected as ProjectPoint does it and truncated as TruncToPixel does it, float operation for
// float operation, into the next pointCount entries of pixels, with their flags for a width x
// height bitmap. Eight lanes at a time where the switch `wideVectors` is on, four otherwise.
void ProjectGlyphs(const RunGlyph* glyphs, size_t count, const float* rotatedX, const float* rotatedY,
                   const float* rotatedZ, int32_t width, int32_t height, PixelPoint* pixels, int32_t* flags);
// ProjectGlyphs eight lanes wide (glyph_run_avx2.cpp), for processors with AVX2.
void ProjectGlyphsWide(const RunGlyph* glyphs, size_t count, const float* rotatedX, const float* rotatedY,
                       const float* rotatedZ, int32_t width, int32_t height, PixelPoint* pixels, int32_t* flags);
