// The points of many glyphs projected and truncated to pixels in one pass, for DrawString's
// shortcut: the glyphs of a string share their turn and scale, so their points come turned once
// (TurnPoints) and moved to each glyph's place, and only the projection is left for every point.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/bitmap.h"

// A point's flags: kOnPixel when both of its coordinates have a pixel (TruncToPixel), and one bit
// for each edge of the bitmap that its pixel lies beyond (left, right, top, bottom). A segment
// between points a and b counts as drawn (it steps surfaceVersion) when flags[a] & flags[b] holds
// kOnPixel, and can set a pixel only when that is all it holds: ends beyond the same edge leave
// every pixel of the segment beyond it.
constexpr int32_t kOnPixel = 16;

// World points in three arrays, `count` of them (a multiple of four): each projected as
// ProjectPoint does it, float operation for float operation, and truncated as TruncToPixel does
// it, into pixels[i], with its flags for a width x height bitmap in flags[i]. Eight at a time
// where renderWideVectors is set.
void ProjectToPixels(const float* xs, const float* ys, const float* zs, size_t count, int32_t width, int32_t height,
                     PixelPoint* pixels, int32_t* flags);
