// The rasterizer on a heavy frame, side by side with its limits and with the libraries a user
// might pick instead. One frame is 450,000 glyph-like segments: strokes of the program's own
// font, glyphs scattered and turned over the surface at a size that grows with the screen.
// Each round draws the frame once per case, in turn, so the cases share the machine's noise;
// the counters are medians over the rounds, and ratios:
//   limit_ms     setting the same pixels from a precomputed list (the physical limit)
//   ours_ms      a LineQueue on the one-bit surface, given one glyph's strokes at a time as
//                DrawGlyph writes them into the surface's queue, and drawn at the end
//   four_ms      ours with the batch four lines wide (SSE2 alone: processors without AVX2)
//   glyph_ms     RasterLines once per glyph, each glyph drawn at once
//   single_ms    RasterLine on the one-bit surface, one call per segment
//   xform_ms     TransformPoint + ProjectPoint of every endpoint (the arithmetic alone)
//   sdl_ms       SDL2's software renderer, SDL_RenderDrawLine into an 8-bit surface
//   cairo_ms     cairo on an A1 surface, no antialiasing, one path per glyph
//   ours_vs_limit, four_vs_limit, glyph_vs_limit, single_vs_limit, cairo_vs_ours, sdl_vs_ours
#include <benchmark/benchmark.h>
#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "render/raster/raster.h"
#include "render/shortcuts.h"
#include "render/text/stroke_font.h"
#include "render/surface.h"
#include "render/geometry/transform.h"

namespace {

constexpr size_t kSegments = 450000;

struct Glyph {
  size_t first, count;  // its segments
};

struct Frame {
  int32_t width, height;
  std::vector<std::pair<PixelPoint, PixelPoint>> segments;
  std::vector<PixelPoint> from, to;  // the same segments, split for RasterLines
  std::vector<Glyph> glyphs;
  std::vector<Point3> points;  // the glyph-space endpoints, for the arithmetic case
};

Frame MakeFrame(int32_t width, int32_t height) {
  Frame f{width, height, {}, {}, {}, {}, {}};
  BuildStrokeFont();
  std::mt19937 random(5);
  std::uniform_real_distribution<float> x(0, float(width)), y(0, float(height)), turn(0, 6.2831853f);
  std::uniform_int_distribution<int> code(33, 126);
  const float size = float(std::min(width, height)) * 0.02f;  // pixels per font unit
  while (f.segments.size() < kSegments) {
    const GlyphEntry& g = glyphTable[code(random)];
    const float ox = x(random), oy = y(random), a = turn(random), c = std::cos(a), s = std::sin(a);
    Glyph glyph{f.segments.size(), 0};
    for (int i = 0; i < g.floatCount && f.segments.size() < kSegments; i += 6, ++glyph.count) {
      auto at = [&](float gx, float gy) {
        return PixelPoint{int32_t(ox + size * (c * gx - s * gy)), int32_t(oy + size * (s * gx + c * gy))};
      };
      f.segments.push_back({at(g.segments[i], g.segments[i + 1]), at(g.segments[i + 3], g.segments[i + 4])});
      f.points.push_back({g.segments[i], g.segments[i + 1], 0});
      f.points.push_back({g.segments[i + 3], g.segments[i + 4], 0});
    }
    f.glyphs.push_back(glyph);
  }
  for (const auto& s : f.segments) {
    f.from.push_back(s.first);
    f.to.push_back(s.second);
  }
  f.from.resize(f.from.size() + 3);  // room for the last glyph's copy of four strokes
  f.to.resize(f.to.size() + 3);
  return f;
}

template <typename Draw>
double Milliseconds(Draw draw) {
  const auto start = std::chrono::steady_clock::now();
  draw();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_HeavyFrame(benchmark::State& state) {
  const int32_t width = int32_t(state.range(0)), height = int32_t(state.range(1));
  const Frame frame = MakeFrame(width, height);

  Bitmap ours;
  ours.Allocate(width, height);
  // The pixels the frame sets, recorded once by drawing each segment onto a clean bitmap.
  std::vector<uint32_t> touched;  // byte index * 8 + bit
  {
    Bitmap probe;
    probe.Allocate(width, height);
    probe.Fill(true);
    for (const auto& s : frame.segments) {
      RasterLine(probe, false, s.first, s.second);
      // Collect around the segment's box only, then restore it.
      const int32_t x0 = std::max(0, std::min(s.first.x, s.second.x)), x1 = std::min(width - 1, std::max(s.first.x, s.second.x));
      const int32_t y0 = std::max(0, std::min(s.first.y, s.second.y)), y1 = std::min(height - 1, std::max(s.first.y, s.second.y));
      for (int32_t yy = y0; yy <= y1; ++yy)
        for (int32_t xx = x0; xx <= x1; ++xx)
          if (!probe.Pixel(xx, yy)) {
            touched.push_back(uint32_t((size_t(yy) * size_t(probe.stride) + size_t(xx >> 3)) * 8 + size_t(xx & 7)));
            probe.SetPixel(xx, yy, true);
          }
    }
  }

  HeadlessReset({width, height, 0});
  ResizeSurface(width, height);
  InitRenderer();
  Scale(0.02f, 0.02f, 0.02f);
  Rotate(20, 1, 1, 1);

  SDL_Surface* sdlSurface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 8, SDL_PIXELFORMAT_INDEX8);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(sdlSurface);
  SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
  cairo_surface_t* cairoSurface = cairo_image_surface_create(CAIRO_FORMAT_A1, width, height);
  cairo_t* cr = cairo_create(cairoSurface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 1.0);

  LineQueue queue;
  std::vector<double> limit, mine, four, glyphs, single, xform, sdlTimes, cairoTimes;
  for (auto _ : state) {
    limit.push_back(Milliseconds([&] {
      uint8_t* bits = ours.bits.data();
      for (uint32_t t : touched) bits[t >> 3] &= uint8_t(~(0x80u >> (t & 7)));
      benchmark::ClobberMemory();
    }));
    // The frame through a queue, as the program draws it.
    auto queued = [&] {
      // Four strokes a copy: the room and the frame's arrays have space past their ends.
      for (const Glyph& g : frame.glyphs) {
        const LineQueue::Room room = queue.Reserve(ours, false, (g.count + 3) & ~size_t(3));
        for (size_t i = 0; i < g.count; i += 4) {
          std::memcpy(room.from + i, &frame.from[g.first + i], 4 * sizeof(PixelPoint));
          std::memcpy(room.to + i, &frame.to[g.first + i], 4 * sizeof(PixelPoint));
        }
        queue.Commit(g.count);
      }
      queue.Draw();
      benchmark::ClobberMemory();
    };
    mine.push_back(Milliseconds(queued));
    const bool wide = WideVectorsOn();
    renderSwitches.wideVectors = false;
    four.push_back(Milliseconds(queued));
    renderSwitches.wideVectors = wide;
    glyphs.push_back(Milliseconds([&] {
      for (const Glyph& g : frame.glyphs) RasterLines(ours, false, &frame.from[g.first], &frame.to[g.first], g.count);
      benchmark::ClobberMemory();
    }));
    single.push_back(Milliseconds([&] {
      for (const auto& s : frame.segments) RasterLine(ours, false, s.first, s.second);
      benchmark::ClobberMemory();
    }));
    xform.push_back(Milliseconds([&] {
      for (Point3 p : frame.points) {
        TransformPoint(p);
        ProjectPoint(p);
        benchmark::DoNotOptimize(p);
      }
    }));
    sdlTimes.push_back(Milliseconds([&] {
      for (const auto& s : frame.segments) SDL_RenderDrawLine(sdl, s.first.x, s.first.y, s.second.x, s.second.y);
      SDL_RenderFlush(sdl);
    }));
    cairoTimes.push_back(Milliseconds([&] {
      for (const Glyph& g : frame.glyphs) {
        for (size_t i = g.first; i < g.first + g.count; ++i) {
          const auto& s = frame.segments[i];
          cairo_move_to(cr, s.first.x + 0.5, s.first.y + 0.5);
          cairo_line_to(cr, s.second.x + 0.5, s.second.y + 0.5);
        }
        cairo_stroke(cr);
      }
      cairo_surface_flush(cairoSurface);
    }));
    state.SetIterationTime(mine.back() / 1000);
  }
  const double l = Median(limit), m = Median(mine), m4 = Median(four), g = Median(glyphs), one = Median(single), x = Median(xform), s = Median(sdlTimes), c = Median(cairoTimes);
  state.counters["limit_ms"] = l;
  state.counters["ours_ms"] = m;
  state.counters["four_ms"] = m4;
  state.counters["four_vs_limit"] = m4 / l;
  state.counters["glyph_ms"] = g;
  state.counters["glyph_vs_limit"] = g / l;
  state.counters["single_ms"] = one;
  state.counters["single_vs_limit"] = one / l;
  state.counters["xform_ms"] = x;
  state.counters["sdl_ms"] = s;
  state.counters["cairo_ms"] = c;
  state.counters["ours_vs_limit"] = m / l;
  state.counters["sdl_vs_ours"] = s / m;
  state.counters["cairo_vs_ours"] = c / m;
  state.counters["pixels_M"] = double(touched.size()) / 1e6;

  cairo_destroy(cr);
  cairo_surface_destroy(cairoSurface);
  SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(sdlSurface);
  ShutdownRenderer();
}
BENCHMARK(BM_HeavyFrame)->Args({1920, 1080})->Args({3840, 2160})->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
