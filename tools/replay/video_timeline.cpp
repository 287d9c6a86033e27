/*
 * Turns a stream of screen pictures into timed frames for a sink, and widens one-bit rows into
 * luma bytes for an encoder. Open comes first, as it sets the sink and the size that each surface
 * is fitted to. Present then keeps up to two pictures back, because a frame's duration is known
 * only once its successor stands, and Finish flushes them.
 */
#include "tools/replay/video_timeline.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "tools/replay/recorder.h"

namespace {

constexpr int64_t kKeyFrameEveryMs = 2000;

// The eight luma bytes of each byte of a one-bit row, MSB first, 1 = white.
const std::array<std::array<uint8_t, 8>, 256>& Expansion() {
  static const auto table = [] {
    std::array<std::array<uint8_t, 8>, 256> t{};
    for (int b = 0; b < 256; ++b)
      for (int i = 0; i < 8; ++i) t[size_t(b)][size_t(i)] = (b >> (7 - i)) & 1 ? kVideoWhite : kVideoBlack;
    return t;
  }();
  return table;
}

}  // namespace

bool VideoTimeline::Open(int32_t width, int32_t height, Sink sink) {
  sink_ = std::move(sink);
  return fitted_.Allocate(width, height);
}

void VideoTimeline::Advance(uint32_t tick) {
  if (!started_) started_ = true, lastTick_ = tick;
  // Unsigned subtraction survives a wrap: from 0xFFFFFFFE to 3 adds 5. A tick that went backwards
  // would add almost 2^32 ms.
  elapsedMs_ += uint32_t(tick - lastTick_);
  lastTick_ = tick;
}

void VideoTimeline::Emit(const Bitmap& picture, int64_t startMs, int64_t durationMs) {
  // Decided only as a frame goes out: starts at 0, 1500, 2100 and 4000 make keys of 0 and 2100.
  const bool key = !keyed_ || startMs - lastKeyMs_ >= kKeyFrameEveryMs;
  if (key) keyed_ = true, lastKeyMs_ = startMs;
  // The sink must be done with the picture when it returns, since its buffer is reused.
  sink_(picture, startMs, durationMs, key);
}

void VideoTimeline::Present(const Bitmap& surface, uint32_t tick, bool unchanged) {
  Advance(tick);
  if (unchanged && current_.present) return;
  FitPicture(surface, &fitted_);
  if (current_.present && fitted_.bits == current_.picture.bits) return;
  const int64_t now = elapsedMs_;
  if (current_.present && current_.startMs == now) {
    // The picture now never stood: this one takes its place, and lengthens the one before when
    // they are the same.
    current_.picture.bits.swap(fitted_.bits);
    // A at 0, then B and A again both at 100: the swap brings back the A that started at 0, so it
    // runs on unbroken.
    if (previous_.present && previous_.picture.bits == current_.picture.bits) {
      std::swap(current_, previous_);
      previous_.present = false;
    }
    return;
  }
  // With A at 0, B at 100 and C at 250, C's arrival emits A for 100 ms and B becomes the previous
  // one.
  if (previous_.present) Emit(previous_.picture, previous_.startMs, current_.startMs - previous_.startMs);
  std::swap(previous_, current_);
  // Copies only until both slots own a buffer; later presents just swap bits.
  if (current_.picture.Empty()) current_.picture = fitted_;
  else current_.picture.bits.swap(fitted_.bits);
  current_.startMs = now;
  current_.present = true;
}

void VideoTimeline::Finish(uint32_t tick) {
  Advance(tick);
  const int64_t end = elapsedMs_;
  if (previous_.present) Emit(previous_.picture, previous_.startMs, current_.startMs - previous_.startMs);
  if (current_.present) {
    // The last picture is kept however briefly it stood.
    Emit(current_.picture, current_.startMs, std::max<int64_t>(end - current_.startMs, 1));
  } else {
    fitted_.Fill(true);  // nothing was presented: one white frame
    Emit(fitted_, 0, std::max<int64_t>(end, 1));
  }
  previous_.present = current_.present = false;
}

void ExpandLuma(const Bitmap& picture, uint8_t* plane, size_t planeStride, int32_t planeWidth, int32_t planeHeight) {
  const auto& expand = Expansion();
  // A 13-pixel picture in a 14-byte row takes one whole byte, 5 pixels of the next and one white
  // byte.
  const int32_t width = std::min(picture.width, planeWidth), fullBytes = width / 8, rest = width % 8;
  for (int32_t y = 0; y < planeHeight; ++y) {
    uint8_t* out = plane + size_t(y) * planeStride;
    if (y >= picture.height) {
      std::memset(out, kVideoWhite, size_t(planeWidth));
      continue;
    }
    const uint8_t* row = picture.bits.data() + size_t(y) * size_t(picture.stride);
    for (int32_t i = 0; i < fullBytes; ++i, out += 8) std::memcpy(out, expand[row[i]].data(), 8);
    if (rest) std::memcpy(out, expand[row[fullBytes]].data(), size_t(rest)), out += rest;
    if (planeWidth > width) std::memset(out, kVideoWhite, size_t(planeWidth - width));
  }
}
