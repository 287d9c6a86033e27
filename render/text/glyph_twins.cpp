// The glyphs already queued: a table of the last glyph seen at each of 32,768 slots, chosen by a
// hash of its shape and pixels, with the pixels themselves, so that a glyph is only ever taken
// for one with exactly its pixels. A glyph's twin in the drum of '@' comes 2,520 glyphs after
// it, and that many glyphs in between leave its slot as it was 93% of the time in a table this
// size, 74% at 8,192 slots (86% and 70% of the drum's glyphs found their twin).
#include "render/text/glyph_twins.h"

#include <cstring>
#include <memory>
#include <new>

#include "render/render_state.h"

namespace {

// Glyphs with more points are not looked up.
constexpr size_t kMaxPoints = 24;
constexpr int kSlotBits = 15;

// A glyph seen, its pixels as 16-bit pairs: two cache lines.
struct alignas(64) Slot {
  uint64_t epoch = 0;  // never a paint epoch: those start at 1
  const void* shape = nullptr;
  uint32_t count = 0;
  int16_t pixels[kMaxPoints][2] = {};
};
static_assert(sizeof(Slot) == 128, "a slot is two cache lines");

// Where fewer than a quarter of an epoch's glyphs find their twin (the drum typed in prose, whose
// letters seldom stand where the same letter stood: 7%), looking costs more than it saves: the
// looks rest for the next 31 epochs with glyphs to look at, then one epoch is looked at again.
// Only speed depends on it.
GlyphLooks looks;

// Whether glyphs are looked up in this epoch, by `l`'s count; called for each glyph offered.
bool LooksPay(GlyphLooks& l) {
  if (l.epoch != renderer.paintEpoch) {
    if (l.resting > 0)
      --l.resting;
    else if (l.glyphs >= 64 && l.found * 4 < l.glyphs)
      l.resting = 31;
    l = {renderer.paintEpoch, 0, 0, l.resting};
  }
  return l.resting == 0;
}

constexpr int kPlaceBits = 12;

// What TransformProjectPoints reads of the transform: the translation, the scale and the turns.
void TransformNow(float out[12]) {
  const TransformState& s = renderer.transformState;
  const RotationCache& c = renderer.rotationCache;
  const float values[12] = {s.translateX, s.translateY, s.translateZ, s.scaleX, s.scaleY, s.scaleZ,
                            c.cosX,       c.sinX,       c.cosY,       c.sinY,   c.cosZ,   c.sinZ};
  std::memcpy(out, values, sizeof values);
}

GlyphPlace* placeFound = nullptr;  // the place GlyphPlaceNow looked up, with its transform in hand
float placeTransform[12];

}  // namespace

GlyphLooks glyphPlaceLooks;

GlyphPlace* GlyphPlaceNow(const void* shape) {
  if (!LooksPay(glyphPlaceLooks)) return nullptr;
  static const std::unique_ptr<GlyphPlace[]> places(new (std::nothrow) GlyphPlace[size_t(1) << kPlaceBits]());
  if (!places) return nullptr;
  TransformNow(placeTransform);
  uint32_t words[12];
  std::memcpy(words, placeTransform, sizeof words);
  uint64_t hash = uint64_t(reinterpret_cast<uintptr_t>(shape));
  for (uint32_t w : words) hash = (hash ^ w) * 0x9E3779B97F4A7C15ull;
  ++glyphPlaceLooks.glyphs;
  placeFound = &places[size_t(hash >> (64 - kPlaceBits))];
  return placeFound;
}

bool GlyphPlaceHolds(const GlyphPlace& place, const void* shape) {
  const bool holds = &place == placeFound && place.epoch == renderer.paintEpoch && place.shape == shape &&
                     std::memcmp(place.transform, placeTransform, sizeof placeTransform) == 0;
  glyphPlaceLooks.found += holds;
  return holds;
}

void KeepGlyphPlace(GlyphPlace& place, const void* shape, uint32_t drawn) {
  place.epoch = renderer.paintEpoch, place.shape = shape, place.drawn = drawn;
  std::memcpy(place.transform, placeTransform, sizeof placeTransform);
}

void LookForGlyphTwinsAfresh() {
  looks = {};
  glyphPlaceLooks = {};
}

bool GlyphQueuedAlready(const void* shape, const PixelPoint* pixels, const int32_t* valid, size_t count) {
  if (count == 0 || count > kMaxPoints || !LooksPay(looks)) return false;
  // Made at the first look-up (4 MB): never where no glyph is large enough.
  static const std::unique_ptr<Slot[]> slots(new (std::nothrow) Slot[size_t(1) << kSlotBits]);
  if (!slots) return false;
  // Only a glyph whose every point has a pixel within 16 bits.
  int16_t packed[kMaxPoints][2];
  int32_t fits = 1;
  uint64_t hash = uint64_t(reinterpret_cast<uintptr_t>(shape)) ^ count;
  for (size_t i = 0; i < count; ++i) {
    const int32_t x = pixels[i].x, y = pixels[i].y;
    fits &= valid[i] & int32_t(x >= INT16_MIN && x <= INT16_MAX && y >= INT16_MIN && y <= INT16_MAX);
    packed[i][0] = int16_t(x);
    packed[i][1] = int16_t(y);
    hash = (hash ^ (uint64_t(uint32_t(x)) << 32 | uint32_t(y))) * 0x9E3779B97F4A7C15ull;
  }
  if (!fits) return false;
  ++looks.glyphs;
  Slot& slot = slots[size_t(hash >> (64 - kSlotBits))];
  const uint64_t epoch = renderer.paintEpoch;
  const size_t bytes = count * sizeof packed[0];
  if (slot.epoch == epoch && slot.shape == shape && slot.count == count &&
      std::memcmp(slot.pixels, packed, bytes) == 0) {
    ++looks.found;
    return true;
  }
  slot.epoch = epoch, slot.shape = shape, slot.count = uint32_t(count);
  std::memcpy(slot.pixels, packed, bytes);
  return false;
}
