// Recording a replay as a video with FFmpeg's libraries: H.264 in an MP4 file or VP9 in a WebM
// file, chosen by the file's extension.
//
//   - Timing (video_timeline.h, which the page's videos share): every distinct picture is one
//     frame, stamped with the milliseconds since the first present (a time base of 1/1000) and
//     lasting until the next different picture: a variable frame rate, exact to the tick, so
//     that a picture drawn every 60 ms costs one frame, not six repeated ones at 100 frames a
//     second, and the slide between pieces keeps all its pictures. The last frame lasts until
//     the end of the run; the video is as long as the run from its first present. A picture
//     replaced within the tick it came in (the flash of an export) never stood and is left out;
//     a picture equal to the frame before it lengthens that frame.
//   - Pixels: black and white only, so the picture is all luma: 4:2:0 (what every player
//     decodes) loses nothing, its colour planes are flat. Black is 16 and white 235 in the
//     usual limited range, tagged BT.709. H.264's 4:2:0 needs even sides: an odd width or height
//     gets one more white column or row (VP9 takes any size).
//   - Quality: chosen so that a one-pixel line comes back as a one-pixel line (see
//     record_video.cpp); a key frame at least every 2 s of the run, so that players seek.
//   - The screen is the virtual display's size; a surface of another size (after a resize) is
//     shown from the top-left corner, clipped, white where it does not reach.
//   - The file is written as every output is (export/output_file.h): renamed into place at
//     Finish. A regular file gets its index at the end, where the muxer goes back to fill in
//     sizes; a pipe or a device, which cannot go back, gets a fragmented MP4 (a fragment at each
//     key frame) or a WebM without an index, playable as it streams.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tools/replay/recorder.h"

class VideoRecorder : public Recorder {
 public:
  // Open is false when path's extension is neither .mp4 nor .webm, the encoder is missing or
  // refuses the size, or the file cannot be created.
  bool Open(const std::string& path, int32_t width, int32_t height) override;
  void Present(const Bitmap& surface, uint32_t tick, bool unchanged) override;
  bool Finish(uint32_t tick) override;
  uint32_t FramesWritten() const override;  // frames handed to the encoder
  const std::string& Error() const override;

  VideoRecorder();
  ~VideoRecorder() override;
  VideoRecorder(const VideoRecorder&) = delete;
  VideoRecorder& operator=(const VideoRecorder&) = delete;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
