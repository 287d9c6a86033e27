// The frames of a video made from a replay's presents, shared by the desktop's recorder
// (record_video.h) and the page's (the video worker, tools/replay/web_video.cpp):
//   - every distinct picture is one frame, stamped with the milliseconds since the first present
//     and lasting until the next different picture: a variable frame rate, exact to the tick;
//   - a picture replaced within the tick it came in (the flash of an export) never stood and is
//     left out; a picture equal to the frame before it lengthens that frame;
//   - the last frame lasts until the end of the run (at least 1 ms); a run that presented nothing
//     is one white frame;
//   - a key frame at least every 2 s of the run, so that players seek;
//   - a surface of another size than the video's (after a resize) is shown from the top-left
//     corner, clipped, white where it does not reach.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "render/raster/raster.h"

class VideoTimeline {
 public:
  // A frame: `picture` (the video's size) from startMs for durationMs, a key frame or not.
  using Sink = std::function<void(const Bitmap& picture, int64_t startMs, int64_t durationMs, bool key)>;

  // For a video of width x height; false when its pictures cannot be allocated.
  bool Open(int32_t width, int32_t height, Sink sink);
  // A present of `surface` at virtual tick `tick`; `unchanged` says it is the picture presented
  // last, which spares the comparison.
  void Present(const Bitmap& surface, uint32_t tick, bool unchanged);
  // Hands over what is still held, the last picture ending at `tick`.
  void Finish(uint32_t tick);

 private:
  // A picture shown from `startMs` on (since the first present).
  struct Held {
    Bitmap picture;
    int64_t startMs = 0;
    bool present = false;
  };
  void Advance(uint32_t tick);
  void Emit(const Bitmap& picture, int64_t startMs, int64_t durationMs);

  Sink sink_;
  Bitmap fitted_;
  // The picture on the screen now, and the one before it, whose frame goes out once the one now
  // has stood for a tick (until then it may be replaced, and the two may merge).
  Held current_, previous_;
  bool started_ = false;
  uint32_t lastTick_ = 0;
  int64_t elapsedMs_ = 0;  // since the first present, summed so that the clock may wrap
  int64_t lastKeyMs_ = 0;
  bool keyed_ = false;
};

// Black and white in a video's luma, in the usual limited range.
constexpr uint8_t kVideoBlack = 16, kVideoWhite = 235;

// The luma plane of a one-bit `picture`: planeWidth x planeHeight bytes, rows `planeStride`
// apart; what lies beyond the picture (an even side's extra column or row) is white.
void ExpandLuma(const Bitmap& picture, uint8_t* plane, size_t planeStride, int32_t planeWidth, int32_t planeHeight);
