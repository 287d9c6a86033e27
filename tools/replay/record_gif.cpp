#include "tools/replay/record_gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <vector>

#include "export/output_file.h"

namespace {

// A picture that has been presented but not yet written: its delay is known only when the next
// different picture has stood for a centisecond.
struct HeldFrame {
  Bitmap picture;
  uint64_t startCs;  // centiseconds since the first present, rounded
};

struct Box {
  int32_t x0, y0, x1, y1;  // x1 and y1 excluded
  bool Empty() const { return x0 >= x1; }
};

constexpr uint64_t kLongestDelayCs = 65535;  // a GIF delay is 16 bits
// Browsers show a frame of less than 2 cs for 10 cs, which would slow the slide between pieces
// (a picture every 10 ms) fivefold: a picture must stand 2 cs to get a frame of its own.
constexpr uint64_t kShortestDelayCs = 2;

// Columns x and up of a row whose bits differ, or -1; rows are MSB first.
int32_t FirstDifference(const uint8_t* a, const uint8_t* b, int32_t bytes) {
  for (int32_t i = 0; i < bytes; ++i)
    if (uint8_t d = a[i] ^ b[i]) return i * 8 + std::countl_zero(d);
  return -1;
}

int32_t LastDifference(const uint8_t* a, const uint8_t* b, int32_t bytes) {
  for (int32_t i = bytes - 1; i >= 0; --i)
    if (uint8_t d = a[i] ^ b[i]) return i * 8 + 7 - std::countr_zero(d);
  return -1;
}

}  // namespace

struct GifRecorder::State {
  OutputFile file;
  GifFileType* gif = nullptr;
  bool failed = false;
  int32_t width = 0, height = 0;
  Bitmap shown;     // what a viewer shows after the frames written so far
  std::vector<HeldFrame> held;  // at most two
  Bitmap fitted;    // the present being looked at, at the screen's size
  bool started = false;
  uint32_t lastTick = 0;
  uint64_t elapsedMs = 0;  // since the first present, summed so that the clock may wrap
  uint32_t framesWritten = 0;
  std::vector<GifPixelType> row;
  std::string error;

  void Advance(uint32_t tick) {
    if (!started) started = true, lastTick = tick;
    elapsedMs += uint32_t(tick - lastTick);
    lastTick = tick;
  }
  uint64_t NowCs() const { return (elapsedMs + 5) / 10; }

  Box Changed(const Bitmap& picture) const {
    Box box = {width, height, 0, 0};
    const int32_t bytes = (width + 7) / 8;
    for (int32_t y = 0; y < height; ++y) {
      const size_t at = size_t(y) * size_t(shown.stride);
      const int32_t first = FirstDifference(picture.bits.data() + at, shown.bits.data() + at, bytes);
      if (first < 0) continue;
      box.x0 = std::min(box.x0, first);
      box.x1 = std::max(box.x1, LastDifference(picture.bits.data() + at, shown.bits.data() + at, bytes) + 1);
      box.y0 = std::min(box.y0, y);
      box.y1 = y + 1;
    }
    return box;
  }

  // One frame of the file: the changed rectangle of `picture`, shown for delayCs.
  void WriteImage(const Bitmap& picture, Box box, uint64_t delayCs) {
    if (box.Empty()) box = {0, 0, 1, 1};  // a frame must hold a pixel
    GraphicsControlBlock control = {DISPOSE_DO_NOT, false, int(delayCs), NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_ERROR ||
        EGifPutImageDesc(gif, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0, false, nullptr) == GIF_ERROR) {
      failed = true;
      return;
    }
    row.resize(size_t(box.x1 - box.x0));
    for (int32_t y = box.y0; y < box.y1 && !failed; ++y) {
      for (int32_t x = box.x0; x < box.x1; ++x) row[size_t(x - box.x0)] = picture.Pixel(x, y);  // 0 black, 1 white
      failed = EGifPutLine(gif, row.data(), int(row.size())) == GIF_ERROR;
    }
    ++framesWritten;
  }

  // A held picture with its whole delay; delays above the GIF's limit continue in further frames
  // that change nothing.
  void Write(const Bitmap& picture, uint64_t delayCs) {
    if (failed) return;
    WriteImage(picture, Changed(picture), std::min(delayCs, kLongestDelayCs));
    shown.bits = picture.bits;
    for (delayCs -= std::min(delayCs, kLongestDelayCs); delayCs > 0 && !failed; delayCs -= std::min(delayCs, kLongestDelayCs))
      WriteImage(picture, {0, 0, 0, 0}, std::min(delayCs, kLongestDelayCs));
  }

  // Ends the GIF's stream; the file itself is committed or abandoned by the caller.
  void CloseGif() {
    int gifError = 0;
    if (gif && EGifCloseFile(gif, &gifError) == GIF_ERROR) failed = true;
    gif = nullptr;
  }

  // Gives up the file after a failure, keeping its reason.
  void Abandon() {
    CloseGif();
    error = file.Flush() ? "the GIF could not be encoded" : file.Error();
    file.Abandon();
  }
};

GifRecorder::GifRecorder() : state_(std::make_unique<State>()) {}

GifRecorder::~GifRecorder() { state_->CloseGif(); }  // an unfinished file is abandoned

bool GifRecorder::Open(const std::string& path, int32_t width, int32_t height) {
  State& s = *state_;
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535) {
    s.error = "a GIF holds 1x1 to 65535x65535 pixels";
    return false;
  }
  s.width = width, s.height = height;
  if (!s.shown.Allocate(width, height) || !s.fitted.Allocate(width, height)) {
    s.error = "not enough memory";
    return false;
  }
  s.shown.Fill(true);
  // Through a stream of our own, so the file is written as every output is.
  if (!s.file.Open(path)) {
    s.error = s.file.Error();
    return false;
  }
  int error = 0;
  s.gif = EGifOpen(&s, [](GifFileType* gif, const GifByteType* bytes, int count) {
      return static_cast<State*>(gif->UserData)->file.Write(bytes, size_t(count)) ? count : 0;
    }, &error);
  if (!s.gif) {
    s.file.Abandon();
    s.error = GifErrorString(error);
    return false;
  }
  // Index 0 black, 1 white: the surface's own bit is the index.
  GifColorType colours[2] = {{0, 0, 0}, {255, 255, 255}};
  ColorMapObject* palette = GifMakeMapObject(2, colours);
  EGifSetGifVersion(s.gif, true);  // GIF89a: delays and looping
  static const GifByteType kLoopName[] = "NETSCAPE2.0";
  static const GifByteType kLoopForever[] = {1, 0, 0};
  s.failed = !palette || EGifPutScreenDesc(s.gif, width, height, 1, 1, palette) == GIF_ERROR ||
             EGifPutExtensionLeader(s.gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
             EGifPutExtensionBlock(s.gif, 11, kLoopName) == GIF_ERROR ||
             EGifPutExtensionBlock(s.gif, sizeof kLoopForever, kLoopForever) == GIF_ERROR ||
             EGifPutExtensionTrailer(s.gif) == GIF_ERROR;
  GifFreeMapObject(palette);
  if (s.failed) {
    s.Abandon();
    return false;
  }
  return true;
}

void GifRecorder::Present(const Bitmap& surface, uint32_t tick, bool unchanged) {
  State& s = *state_;
  if (!s.gif || s.failed) return;
  s.Advance(tick);
  if (unchanged && !s.held.empty()) return;
  FitPicture(surface, &s.fitted);
  if (!s.held.empty() && s.fitted.bits == s.held.back().picture.bits) return;
  const uint64_t now = s.NowCs();
  if (!s.held.empty() && now - s.held.back().startCs < kShortestDelayCs) {
    // The held picture did not stand long enough for a frame: this one takes its place, and
    // merges with the one before when they are the same.
    s.held.back().picture.bits.swap(s.fitted.bits);
    if (s.held.size() == 2 && s.held[0].picture.bits == s.held[1].picture.bits) s.held.pop_back();
    return;
  }
  if (s.held.size() == 2) {
    s.Write(s.held[0].picture, s.held[1].startCs - s.held[0].startCs);
    s.held.erase(s.held.begin());
  }
  s.held.push_back({s.fitted, now});
}

bool GifRecorder::Finish(uint32_t tick) {
  State& s = *state_;
  if (!s.gif) return false;
  s.Advance(tick);
  const uint64_t end = s.NowCs();
  for (size_t i = 0; i < s.held.size(); ++i)
    s.Write(s.held[i].picture, (i + 1 < s.held.size() ? s.held[i + 1].startCs : end) - s.held[i].startCs);
  s.held.clear();
  if (s.framesWritten == 0) s.Write(s.shown, 0);  // nothing was presented: one white frame
  s.CloseGif();
  if (s.failed) {
    s.Abandon();
    return false;
  }
  if (s.file.Commit()) return true;
  s.error = s.file.Error();
  return false;
}

const std::string& GifRecorder::Error() const { return state_->error; }

uint32_t GifRecorder::FramesWritten() const { return state_->framesWritten; }
