// Recording a replay as an animated GIF: every picture the program presents becomes a frame,
// one bit deep (a palette of black and white), shown for as long as the virtual clock kept it on
// the window.
//
//   - A frame's delay is the time from its present to the next different picture, in GIF
//     centiseconds. Frame boundaries are rounded to the nearest centisecond of the time since
//     the first present, so the remainders carry over and the delays add up to the whole run.
//   - Identical consecutive pictures (the paint messages copy the same surface again and again)
//     make one longer frame. A picture that stood for less than 2 cs is left out and the next
//     one starts in its place: the flash of an export, drawn within one tick, and every other
//     picture of the slide between pieces (browsers would show frames under 2 cs for 10 cs).
//     Only the last picture is kept however briefly it stood.
//   - The GIF's screen is the virtual display's size. A surface of another size (after a resize)
//     is shown from the top-left corner, clipped, with white where it does not reach.
//   - Each frame stores only the rectangle that changed since the frame before (frames are not
//     disposed), and the animation loops forever.
//   - The file is written as every output is (export/output_file.h): renamed into place at
//     Finish, so a failed recording leaves no half-written GIF; a device or pipe is written as
//     the frames come.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tools/replay/recorder.h"

class GifRecorder : public Recorder {
 public:
  // Open is false when the file cannot be created or the size is empty or above the GIF's 65535.
  bool Open(const std::string& path, int32_t width, int32_t height) override;
  void Present(const Bitmap& surface, uint32_t tick, bool unchanged) override;
  bool Finish(uint32_t tick) override;
  uint32_t FramesWritten() const override;
  const std::string& Error() const override;

  GifRecorder();
  ~GifRecorder() override;
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
