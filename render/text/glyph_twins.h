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
// A glyph drawn with the very transform of one of the same shape queued in this paint epoch: the
// same translation, scale and turns, bit for bit, give the same points, pixels and strokes, so it
// sets nothing new (a full drum pasted in one go stands 65,535 letters at 35 places). Looked up
// before its points are worked out, at any size.
struct GlyphPlace {
  uint64_t epoch;
  const void* shape;
  uint32_t drawn;  // the strokes the glyph drew: what it stepped the surface's version by
  float transform[12];
};
// The place of a glyph of `shape` drawn now: one that holds it (Holds) when such a glyph was
// queued in this epoch, otherwise one to Keep it in once drawn; null when places are not looked
// up (they are not in epochs where few glyphs found theirs).
GlyphPlace* GlyphPlaceNow(const void* shape);
// The glyphs of an epoch looked up and found; looks rest for a while after an epoch where few
// were found (they would cost more than they save).
struct GlyphLooks {
  uint64_t epoch = 0;
  uint32_t glyphs = 0, found = 0;
  int32_t resting = 0;
};
extern GlyphLooks glyphPlaceLooks;  // the places'
// Whether places rest in this epoch, known without a call once GlyphPlaceNow has been asked in it.
inline bool GlyphPlacesRest(uint64_t paintEpoch) {
  return glyphPlaceLooks.epoch == paintEpoch && glyphPlaceLooks.resting > 0;
}
bool GlyphPlaceHolds(const GlyphPlace& place, const void* shape);
void KeepGlyphPlace(GlyphPlace& place, const void* shape, uint32_t drawn);

// Whether looking pays is judged afresh: a new surface holds a new drawing, whose glyphs may
// find their twins where the last drawing's did not.
void LookForGlyphTwinsAfresh();
