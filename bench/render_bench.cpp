// The renderer's inner loops: short glyph-like lines on full-screen surfaces, and the transform
// and projection of one point. Run: build/default/bench/render_bench
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "render/primitives.h"
#include "render/raster/raster.h"
#include "render/surface.h"
#include "render/geometry/transform.h"

namespace {

// Segments the size of glyph strokes at a typical text size: up to 24 pixels, any direction,
// spread over the surface.
std::vector<std::pair<PixelPoint, PixelPoint>> GlyphLikeSegments(int32_t w, int32_t h, size_t count) {
  // The fixed seed gives both line benchmarks the same segments at a given surface size, so their
  // times can be compared.
  std::mt19937 random(1);
  std::uniform_int_distribution<int32_t> x(0, w - 1), y(0, h - 1), d(-24, 24);
  std::vector<std::pair<PixelPoint, PixelPoint>> segments(count);
  for (auto& s : segments) {
    s.first = {x(random), y(random)};
    // Only the start is sure to lie on the surface: a start at x = 0 with an offset of -24 ends at
    // x = -24, so the timing includes lines that leave the bitmap.
    s.second = {s.first.x + d(random), s.first.y + d(random)};
  }
  return segments;
}

// Times one RasterLine call per segment. The bitmap is not cleared between iterations, so later
// ones draw over the same pixels again.
void BM_RasterGlyphLines(benchmark::State& state) {
  const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
  Bitmap bitmap;
  bitmap.Allocate(w, h);
  auto segments = GlyphLikeSegments(w, h, 1 << 16);
  for (auto _ : state) {
    for (const auto& s : segments) RasterLine(bitmap, false, s.first, s.second);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(segments.size()));
  // The rate divides the segments by the elapsed seconds and the inversion turns that into seconds
  // per segment: 65,536 segments in 1 ms give about 15.3e-9.
  state.counters["ns_per_segment"] = benchmark::Counter(
      double(state.iterations()) * double(segments.size()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RasterGlyphLines)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

// The same segments through RasterLines, eight at a time, as a glyph hands them over.
void BM_RasterGlyphLinesBatched(benchmark::State& state) {
  const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
  Bitmap bitmap;
  bitmap.Allocate(w, h);
  auto segments = GlyphLikeSegments(w, h, 1 << 16);
  std::vector<PixelPoint> from, to;
  for (const auto& s : segments) {
    from.push_back(s.first);
    to.push_back(s.second);
  }
  for (auto _ : state) {
    // The step has no tail handling, so the count must be a multiple of eight: 65,536 segments
    // make 8,192 full calls, and any other count would read past both arrays.
    for (size_t i = 0; i < from.size(); i += 8) RasterLines(bitmap, false, &from[i], &to[i], 8);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(segments.size()));
  state.counters["ns_per_segment"] = benchmark::Counter(
      double(state.iterations()) * double(segments.size()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RasterGlyphLinesBatched)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

void BM_TransformAndProject(benchmark::State& state) {
  HeadlessReset({1920, 1080, 0});
  ResizeSurface(1920, 1080);
  InitRenderer();
  Rotate(33, 1, 2, 3);
  Scale(0.04f, 0.04f, 0.04f);
  Point3 p = {0.3f, -0.2f, 0.1f};
  for (auto _ : state) {
    // Both calls change their argument in place, so each iteration works on a fresh copy and p
    // does not drift through repeated transforms.
    Point3 q = p;
    TransformPoint(q);
    ProjectPoint(q);
    benchmark::DoNotOptimize(q);
    // A slightly different input each time keeps the compiler from computing the result once and
    // reusing it.
    p.x += 1e-6f;
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_TransformAndProject);

// Sixteen points (a glyph's distinct stroke ends) through TransformProjectPoints.
void BM_TransformProjectSixteenPoints(benchmark::State& state) {
  HeadlessReset({1920, 1080, 0});
  ResizeSurface(1920, 1080);
  InitRenderer();
  Rotate(33, 1, 2, 3);
  Scale(0.04f, 0.04f, 0.04f);
  alignas(16) float xs[16], ys[16], zs[16], px[16], py[16], pz[16];
  // The points lie on a line in the z = 0 plane, from the origin to (0.45, -0.3).
  for (int i = 0; i < 16; ++i) xs[i] = 0.03f * float(i), ys[i] = -0.02f * float(i), zs[i] = 0;
  for (auto _ : state) {
    TransformProjectPoints(xs, ys, zs, 16, px, py, pz);
    benchmark::DoNotOptimize(px);
    xs[0] += 1e-6f;
  }
  // Counts points, not calls, so the rate compares directly with the single-point benchmark.
  state.SetItemsProcessed(int64_t(state.iterations()) * 16);
}
BENCHMARK(BM_TransformProjectSixteenPoints);

}  // namespace
