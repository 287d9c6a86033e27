// Whole frames of every piece's heaviest state, as the shell draws them: clear the surface, the
// piece's Draw, and the present as the SDL platform does it (the one-bit surface expanded into a
// 32-bit buffer the size of the screen, every row). One frame per iteration, at 1920 x 1080,
// 3840 x 2160 and 7680 x 4320, or at the sizes of --sizes=WxH[,WxH...]. Counters are medians over
// the frames:
//   frame_ms    clear + draw + present; the frame clock allows 60, the goal is 16 (33 above 1080 rows)
//   main_cpu_ms the main thread's processor time in the frame (the render thread draws lines
//               beside it where there is a second core and it is switched on)
//   cpu_ms      the processor time of every thread in the frame
//   draw_ms     the piece's Draw alone, the lines it queued drawn
//   present_ms  the expansion alone
//   of_budget   frame_ms over the goal
//   piece_MB    the heap the piece holds in this state (its object and, for the tree, its nodes)
// Also: the present beside a memset of the same 32-bit frame, and a paste of 70,000 full stops
// into the launch piece. Run: scripts/bench; FRAMES_RENDER_THREAD=0 in the environment draws the
// lines on the main thread alone, FRAMES_RENDER_THREAD=1 on the render thread (as the program does
// where it has a second core); FRAMES_WIDE_VECTORS=0 takes the four-lane paths where the processor
// has the eight-lane ones.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pieces/launch_piece.h"
#include "platform/expand_surface.h"
#include "platform/headless/headless_platform.h"
#include "render/shortcuts.h"
#include "render/surface.h"
#include "shell/shell.h"
#include "tests/support/heavy_states.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Processor time of the calling thread or of the whole process, in milliseconds.
double CpuMs(clockid_t clock) {
  timespec t;
  clock_gettime(clock, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

struct Screen {
  int32_t width, height;
  std::vector<uint32_t> pixels;
  ExpandTarget Target() { return {pixels.data(), size_t(width) * 4, width, height, 0xFF000000u, 0xFFFFFFFFu}; }
};

void StartRenderer(int32_t width, int32_t height) {
  ShutdownRenderer();
  if (const char* thread = std::getenv("FRAMES_RENDER_THREAD")) renderSwitches.secondThread = thread[0] != '0';
  if (const char* wide = std::getenv("FRAMES_WIDE_VECTORS"); wide && wide[0] == '0') renderSwitches.wideVectors = false;
  HeadlessReset({width, height, 0});
  ResizeSurface(width, height);
  InitRenderer();
}

void BM_Frame(benchmark::State& state) {
  const HeavyState& heavy = HeavyStates()[size_t(state.range(0))];
  const int32_t width = int32_t(state.range(1)), height = int32_t(state.range(2));
  state.SetLabel(heavy.name);
  StartRenderer(width, height);
  const size_t heapBefore = HeapInUse();
  std::unique_ptr<Piece> piece = heavy.build();
  const size_t heap = HeapInUse() - heapBefore;
  Screen screen{width, height, std::vector<uint32_t>(size_t(width) * size_t(height))};

  std::vector<double> frames, draws, presents, mainCpu, cpu;
  for (auto _ : state) {
    HeadlessAdvanceClock(kFrameMs);
    const double main0 = CpuMs(CLOCK_THREAD_CPUTIME_ID), all0 = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
    const auto t0 = Clock::now();
    ClearSurface();
    piece->Draw();
    const Bitmap& drawn = SurfacePixels();  // the lines still queued
    const auto t1 = Clock::now();
    ExpandSurface(drawn, screen.Target());
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    mainCpu.push_back(CpuMs(CLOCK_THREAD_CPUTIME_ID) - main0);
    cpu.push_back(CpuMs(CLOCK_PROCESS_CPUTIME_ID) - all0);
    frames.push_back(Ms(t0, t2));
    draws.push_back(Ms(t0, t1));
    presents.push_back(Ms(t1, t2));
    state.SetIterationTime(frames.back() / 1000);
  }
  const double goal = height > 1080 ? 33 : 16;
  state.counters["frame_ms"] = Median(frames);
  state.counters["main_cpu_ms"] = Median(mainCpu);
  state.counters["cpu_ms"] = Median(cpu);
  state.counters["draw_ms"] = Median(draws);
  state.counters["present_ms"] = Median(presents);
  state.counters["of_budget"] = Median(frames) / goal;
  state.counters["piece_MB"] = double(heap) / (1 << 20);
  piece.reset();
  ShutdownRenderer();
}

// The expansion of a drawn frame beside a memset of the same 32-bit frame, in interleaved rounds:
// the title (a typical picture, mostly white) and the full drum of '@' (dense black).
void BM_PresentVsMemset(benchmark::State& state) {
  const int32_t width = int32_t(state.range(0)), height = int32_t(state.range(1));
  const HeavyState& heavy = HeavyStates()[size_t(state.range(2))];
  state.SetLabel(heavy.name);
  StartRenderer(width, height);
  std::unique_ptr<Piece> piece = heavy.build();
  NextFrame(*piece);
  const Bitmap& drawn = SurfacePixels();
  Screen screen{width, height, std::vector<uint32_t>(size_t(width) * size_t(height))};
  std::vector<double> expands, memsets;
  int fill = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    ExpandSurface(drawn, screen.Target());
    benchmark::ClobberMemory();
    auto t1 = Clock::now();
    std::memset(screen.pixels.data(), ++fill & 0xFF, screen.pixels.size() * 4);
    benchmark::ClobberMemory();
    auto t2 = Clock::now();
    expands.push_back(Ms(t0, t1));
    memsets.push_back(Ms(t1, t2));
    state.SetIterationTime(expands.back() / 1000);
  }
  state.counters["present_ms"] = Median(expands);
  state.counters["memset_ms"] = Median(memsets);
  state.counters["present_vs_memset"] = Median(expands) / Median(memsets);
  piece.reset();
  ShutdownRenderer();
}
// A paste of 70,000 full stops into the launch piece: every one is a sentence end that asks
// whether the line holds more than two other characters.
void BM_LaunchPasteFullStops(benchmark::State& state) {
  StartRenderer(1920, 1080);
  for (auto _ : state) {
    auto piece = std::make_unique<LaunchPiece>();
    for (int i = 0; i < 70000; ++i) piece->Key('.');
    benchmark::DoNotOptimize(piece.get());
  }
  ShutdownRenderer();
}
struct Size {
  int64_t width, height;
};

// "WxH,WxH,...": false when any part is not two positive numbers.
bool ParseSizes(const char* text, std::vector<Size>& sizes) {
  sizes.clear();
  for (const char* at = text; *at;) {
    long long w = 0, h = 0;
    int used = 0;
    if (std::sscanf(at, "%lldx%lld%n", &w, &h, &used) != 2 || w <= 0 || h <= 0 || w > 32767 || h > 32767) return false;
    sizes.push_back({w, h});
    at += used;
    if (*at == ',') ++at;
    else if (*at) return false;
  }
  return !sizes.empty();
}

// The frames and the present at each size, then the paste, in the names and order they had as
// static registrations: BM_Frame/state/width/height, BM_PresentVsMemset/width/height/state.
void RegisterSizes(const std::vector<Size>& sizes) {
  for (int64_t i = 0; i < int64_t(HeavyStates().size()); ++i)
    for (const Size& size : sizes)
      benchmark::RegisterBenchmark("BM_Frame", BM_Frame)
          ->Args({i, size.width, size.height})
          ->Iterations(15)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
  for (const int64_t state : {0, 9})
    for (const Size& size : sizes)
      benchmark::RegisterBenchmark("BM_PresentVsMemset", BM_PresentVsMemset)
          ->Args({size.width, size.height, state})
          ->Iterations(200)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_LaunchPasteFullStops", BM_LaunchPasteFullStops)
      ->Iterations(3)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Size> sizes = {{1920, 1080}, {3840, 2160}, {7680, 4320}};
  // --sizes is ours: taken out before Google Benchmark reads the rest.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--sizes=", 0) == 0) {
      if (!ParseSizes(argv[i] + 8, sizes)) {
        std::fprintf(stderr, "frames_bench: --sizes wants WxH[,WxH...], got '%s'\n", argv[i] + 8);
        return 2;
      }
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  RegisterSizes(sizes);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
