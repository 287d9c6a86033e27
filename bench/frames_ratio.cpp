// Whole frames of every piece's heaviest state, timed alike in the native build and as
// WebAssembly under Node, so that bench/frames_ratio.sh can set the two side by side. A frame is
// what frames_bench times: clear, the piece's Draw, and the present's expansion of the one-bit
// surface into a 32-bit screen-sized buffer. No Google Benchmark: it has no WebAssembly build.
//
// Prints one line per state: its name, then the medians over the frames (after as many untimed
// ones) of the frame, the draw and the present in milliseconds, then a hash of the last frame's pixels (the two builds must
// draw the same pictures), tab-separated.
// Usage: frames_ratio [--frames N] [--size WxH] [--only NAME]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/heavy_states.h"
#include "platform/expand_surface.h"
#include "platform/headless/headless_platform.h"
#include "render/surface.h"
#include "shell/shell.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// FNV-1a over the surface's bytes.
uint64_t Hash(const Bitmap& bitmap) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : bitmap.bits) h = (h ^ b) * 1099511628211ull;
  return h;
}

int Usage(const char* why) {
  std::fprintf(stderr, "frames_ratio: %s\nusage: frames_ratio [--frames N] [--size WxH] [--only NAME]\n", why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 15;
  int32_t width = 1920, height = 1080;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (arg == "--frames" && value) {
      frames = std::atoi(value), ++i;
      if (frames < 1) return Usage("--frames needs a number of at least 1");
    } else if (arg == "--size" && value) {
      if (std::sscanf(value, "%dx%d", &width, &height) != 2 || width < 1 || height < 1 || width > 8192 || height > 8192)
        return Usage("--size needs WxH, each from 1 to 8192");
      ++i;
    } else if (arg == "--only" && value) {
      only = value, ++i;
    } else {
      return Usage(("unknown argument " + arg).c_str());
    }
  }

  std::vector<uint32_t> screen(size_t(width) * size_t(height));
  const ExpandTarget target = {screen.data(), size_t(width) * 4, width, height, 0xFF000000u, 0xFFFFFFFFu};
  for (const HeavyState& heavy : HeavyStates()) {
    if (!only.empty() && only != heavy.name) continue;
    ShutdownRenderer();
    HeadlessReset({width, height, 0});
    ResizeSurface(width, height);
    InitRenderer();
    std::unique_ptr<Piece> piece = heavy.build();
    std::vector<double> frameMs, drawMs, presentMs;
    // As many frames untimed first: WebAssembly starts on a quick compiler's code and moves to the
    // optimizing one's only once a function has run hot, as it has in a page that runs on.
    for (int f = -frames; f < frames; ++f) {
      HeadlessAdvanceClock(kFrameMs);
      const auto t0 = Clock::now();
      ClearSurface();
      piece->Draw();
      const Bitmap& drawn = SurfacePixels();  // the lines still queued
      const auto t1 = Clock::now();
      ExpandSurface(drawn, target);
      const auto t2 = Clock::now();
      if (f < 0) continue;
      frameMs.push_back(Ms(t0, t2));
      drawMs.push_back(Ms(t0, t1));
      presentMs.push_back(Ms(t1, t2));
    }
    std::printf("%s\t%.3f\t%.3f\t%.3f\t%016llx\n", heavy.name, Median(frameMs), Median(drawMs), Median(presentMs),
                (unsigned long long)(Hash(SurfacePixels()) ^ screen[screen.size() / 2]));
    std::fflush(stdout);
    piece.reset();
  }
  ShutdownRenderer();
  return 0;
}
