// Recording a replay: every picture the program presents, with the virtual tick it came at,
// becomes part of an animation (record_gif.h) or a video (record_video.h).
#pragma once

#include <cstdint>
#include <string>

#include "render/raster/raster.h"

// The widest and tallest picture a video holds: the limit of both encoders (libx264, libvpx).
constexpr int32_t kMostVideoSide = 16384;

class Recorder {
 public:
  virtual ~Recorder() = default;
  // Starts writing path for a screen of width x height; false when the file cannot be created
  // or the format cannot hold that size.
  virtual bool Open(const std::string& path, int32_t width, int32_t height) = 0;
  // A present of `surface` at virtual tick `tick`. `unchanged` says the caller knows the picture
  // is the one presented last, which spares the comparison.
  virtual void Present(const Bitmap& surface, uint32_t tick, bool unchanged) = 0;
  // Writes what is still held, ending the last picture at `tick`, and puts the file in place;
  // false (and no file) when anything could not be written.
  virtual bool Finish(uint32_t tick) = 0;
  // Frames written so far, for the progress line.
  virtual uint32_t FramesWritten() const = 0;
  // Why Open or Finish failed, in one phrase.
  virtual const std::string& Error() const = 0;
};

// `surface` at the size of `fitted` (allocated already): a surface of another size (after a
// resize) is shown from the top-left corner, clipped, with white where it does not reach; the
// padding at the end of each row is white, so that equal pictures have equal bits.
void FitPicture(const Bitmap& surface, Bitmap* fitted);
