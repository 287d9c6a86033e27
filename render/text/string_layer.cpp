#include "render/text/string_layer.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "render/render_state.h"

namespace {

// A string drawn in the last epoch: its text in `texts` (zero-terminated), where it was drawn
// from, and what it stepped the surface's version by.
struct Logged {
  size_t textAt, textLength;
  TransformState start;
  float pull;
  uint64_t drawn;
};

// Beyond these a drawing's strings are not kept: the log stops (its epoch keeps nothing next).
constexpr size_t kMostStrings = size_t(1) << 17;
constexpr size_t kMostText = size_t(1) << 22;

struct Layer {
  uint64_t epoch = 0;  // the epoch `kept` counts in (never a paint epoch: those start at 1)
  bool matching = false;  // every string of this epoch so far is the next logged one, kept
  size_t kept = 0;
  bool overflowed = false;  // the log stopped: nothing of it is kept
  size_t strings = 0;     // the strings this epoch drew or kept
  bool compared = false;  // this epoch's strings were compared with a log
  int32_t resting = 0;  // epochs left that keep nothing
  std::vector<Logged> logged;
  std::string texts;
  // The pixels of every logged string in the colour of lines, the rest in the other colour.
  Bitmap pixels;
  bool pixelsHeld = false, pixelsWhite = false;
};
Layer layer;

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Whether a string drawn from `now` with `pull` sets the pixels of the logged one: the
// translation's x and y, the angles and the scales bit for bit, and the depth too or one pull.
bool Same(const Logged& l, const char* text, size_t length, const TransformState& now, float pull) {
  const TransformState& s = l.start;
  static_assert(offsetof(TransformState, translateZ) == 8 && sizeof(TransformState) == 36, "nine floats");
  const auto* a = reinterpret_cast<const unsigned char*>(&s);
  const auto* b = reinterpret_cast<const unsigned char*>(&now);
  if (length != l.textLength || std::memcmp(text, layer.texts.data() + l.textAt, length) != 0 ||
      std::memcmp(a, b, 8) != 0 || std::memcmp(a + 12, b + 12, 24) != 0)
    return false;
  return SameBits(s.translateZ, now.translateZ) || (!std::isnan(pull) && SameBits(l.pull, pull));
}

// The logged strings first..end drawn now, without stepping the surface's version again (they
// were counted when kept), the transform state as it was.
void DrawLogged(size_t first, size_t end) {
  RenderState& r = renderer;
  const TransformState state = r.transformState;
  const RotationCache turns = r.rotationCache;
  const uint64_t version = r.surfaceVersion;
  for (size_t i = first; i < end; ++i) {
    SetTransform(layer.logged[i].start);
    DrawStringNow(layer.texts.data() + layer.logged[i].textAt);
  }
  r.transformState = state;
  r.rotationCache = turns;
  r.surfaceVersion = version;
}

// Puts every logged string's pixels into the surface, from the layer (made first where it does
// not hold them in the colour of lines).
void PutInLayer() {
  RenderState& r = renderer;
  Bitmap& surface = r.surfaceBitmap;
  r.surfaceLines.Draw();
  if (!layer.pixelsHeld || layer.pixelsWhite != r.lineWhite || layer.pixels.width != surface.width ||
      layer.pixels.height != surface.height) {
    if (!layer.pixels.Allocate(surface.width, surface.height)) {
      layer.pixelsHeld = false;
      DrawLogged(0, layer.logged.size());
      return;
    }
    layer.pixels.Fill(!r.lineWhite);
    std::swap(surface, layer.pixels);
    DrawLogged(0, layer.logged.size());
    r.surfaceLines.Draw();
    std::swap(surface, layer.pixels);
    layer.pixelsHeld = true;
    layer.pixelsWhite = r.lineWhite;
  }
  // A set bit is white: white lines add their bits, black ones take theirs away.
  uint8_t* to = surface.bits.data();
  const uint8_t* from = layer.pixels.bits.data();
  const size_t bytes = surface.bits.size();
  if (r.lineWhite)
    for (size_t i = 0; i < bytes; ++i) to[i] |= from[i];
  else
    for (size_t i = 0; i < bytes; ++i) to[i] &= from[i];
}

// The log from here on holds this epoch's strings: those kept so far and those drawn after them.
void StopMatching() {
  if (layer.kept < layer.logged.size()) {
    layer.texts.resize(layer.kept ? layer.logged[layer.kept - 1].textAt + layer.logged[layer.kept - 1].textLength + 1 : 0);
    layer.logged.resize(layer.kept);
    layer.pixelsHeld = false;
  }
  layer.matching = false;
}

// Starts keeping in a new epoch, the last one's log complete.
void FollowEpoch() {
  if (layer.epoch == renderer.paintEpoch) return;
  if (layer.matching) StopMatching();  // the last epoch's log: what it drew
  // Where fewer than half of an epoch's strings were kept in the places of the last epoch's
  // (strings that move with every frame), keeping costs more than it saves: it rests for the next
  // 15 epochs.
  if (layer.resting > 0)
    --layer.resting;
  else if (layer.compared && layer.strings >= 64 && layer.kept * 2 < layer.strings)
    layer.resting = 15;
  const bool rests = layer.resting > 0;
  layer.epoch = renderer.paintEpoch;
  layer.matching = !layer.overflowed && !rests;
  layer.compared = layer.matching && !layer.logged.empty();
  layer.kept = layer.strings = 0;
  if (layer.overflowed || rests) {
    layer.logged.clear();
    layer.texts.clear();
    layer.overflowed = false;
    layer.pixelsHeld = false;
  }
}

}  // namespace

bool KeepingStrings() {
  FollowEpoch();
  return layer.resting == 0;
}

bool StringKept(const char* text, float pull) {
  FollowEpoch();
  ++layer.strings;
  if (!layer.matching) return false;
  const size_t length = std::strlen(text);
  if (layer.kept < layer.logged.size() &&
      Same(layer.logged[layer.kept], text, length, renderer.transformState, pull)) {
    renderer.surfaceVersion += layer.logged[layer.kept].drawn;
    ++layer.kept;
    return true;
  }
  DrawLogged(0, layer.kept);
  StopMatching();
  return false;
}

void StringDrawn(const char* text, float pull, uint64_t drawn) {
  if (layer.epoch != renderer.paintEpoch || layer.matching || layer.overflowed || layer.resting > 0) return;
  const size_t length = std::strlen(text);
  if (pull < 0 || layer.logged.size() >= kMostStrings || layer.texts.size() + length + 1 > kMostText) {
    layer.overflowed = true;
    return;
  }
  layer.logged.push_back({layer.texts.size(), length, renderer.transformState, pull, drawn});
  layer.texts.append(text, length + 1);  // with its terminating zero
  layer.pixelsHeld = false;
}

void SettleKeptStrings() {
  if (!layer.matching || layer.epoch != renderer.paintEpoch) return;
  if (layer.kept > 0) {
    if (layer.kept == layer.logged.size())
      PutInLayer();
    else
      DrawLogged(0, layer.kept);
  }
  StopMatching();
}

void EndStringEpoch() {
  if (layer.matching && layer.epoch == renderer.paintEpoch) StopMatching();
}

void ForgetKeptStrings() {
  layer = Layer();
}
