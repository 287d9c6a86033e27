// Glyphs drawn again where one already stands. A glyph whose strokes end at the same pixels as
// those of a glyph of the same shape queued earlier, in the same colour and with nothing drawn
// in the other colour since (no clear, no new surface, no change of the lines' colour), sets no
// pixel that is not set already: it is only counted. The full drum stands each letter where many
// others stood (86% of the drum of '@' find their twin), and at 3840 x 2160 and above drawing
// their long strokes costs far more than looking them up. Smaller glyphs are not looked up: they
// cost less to draw than to look up.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/raster/bitmap.h"

// Glyphs less than this many pixels across both ways are not looked up.
constexpr float kTwinMinExtent = 24.0f;

// Whether a glyph of the shape whose stroke list is `shape`, with its `count` points at
// `pixels` (valid[i] & 1 where point i has a pixel), was queued already in this paint epoch
// (RenderState::paintEpoch); if it was not, and it is one that is looked up, it is remembered.
bool GlyphQueuedAlready(const void* shape, const PixelPoint* pixels, const int32_t* valid, size_t count);
// Whether looking pays is judged afresh: a new surface holds a new drawing, whose glyphs may
// find their twins where the last drawing's did not.
void LookForGlyphTwinsAfresh();
