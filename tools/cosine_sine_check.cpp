// cosine-sine-check: the program's cosines and sines (render/geometry/cosine_sine.h) against the C library's, float by
// float, with a quad-precision reference (libquadmath) to tell which of the two is right.
//
//   cosine-sine-check [--step N]     every N-th float bit pattern (default 1: all 2^32 of them)
//
// For every finite float x it compares CosineSine(x) with float(std::cos(double(x))) and
// float(std::sin(double(x))), the values the program used before; wherever they differ, and
// wherever the double-double series decided, it checks both against cosq and sinq rounded to
// float. It also works every float out again several at a time (CosineSines), which must give
// the same bits. It counts the differences for all floats and for |x| < 2^25 radians, the angles the
// pieces reach, and prints the first ones. NaN and infinite x give NaN both ways and are counted
// apart. Exits 1 when the program's value is ever not the reference's or the series was
// undecided. Linux with GCC only (glibc for the old values, libquadmath for the reference).
#include <quadmath.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "render/geometry/cosine_sine.h"

namespace {

struct Difference {
  float x;
  bool cosine;  // else sine
  float ours, library, reference;
};

struct Tally {
  uint64_t checked = 0, nonFinite = 0, nanBitsDiffer = 0;
  uint64_t differ[2] = {}, differNear[2] = {};  // [cosine, sine]: all, and |x| < 2^25
  uint64_t libraryWrong = 0, oursWrong = 0, precise = 0, undecided = 0, manyAtOnceDiffer = 0;
  double smallestRemainder[2] = {1, 1};  // |x| < 2^25, and beyond
  float smallestRemainderAt[2] = {};
  double referenceMargin = 1;  // the reference's least distance from a float midpoint, relative
  std::vector<Difference> examples;
  std::vector<float> preciseAt;  // the first arguments the series decided

  void Add(const Tally& t) {
    checked += t.checked;
    nonFinite += t.nonFinite;
    nanBitsDiffer += t.nanBitsDiffer;
    for (int i = 0; i < 2; ++i) differ[i] += t.differ[i], differNear[i] += t.differNear[i];
    libraryWrong += t.libraryWrong;
    oursWrong += t.oursWrong;
    precise += t.precise;
    undecided += t.undecided;
    manyAtOnceDiffer += t.manyAtOnceDiffer;
    for (int i = 0; i < 2; ++i)
      if (t.smallestRemainder[i] < smallestRemainder[i]) smallestRemainder[i] = t.smallestRemainder[i], smallestRemainderAt[i] = t.smallestRemainderAt[i];
    referenceMargin = std::min(referenceMargin, t.referenceMargin);
    examples.insert(examples.end(), t.examples.begin(), t.examples.end());
    preciseAt.insert(preciseAt.end(), t.preciseAt.begin(), t.preciseAt.end());
  }
};

// The quad value rounded to float, noting how near it came to a float midpoint.
float Reference(__float128 v, double& margin) {
  const float f = float(v);
  const float other = std::nextafter(f, float(v) < v ? INFINITY : -INFINITY);  // the neighbour on v's side
  const __float128 mid = (__float128(f) + __float128(other)) / 2;
  if (v != 0) margin = std::min(margin, double(fabsq((v - mid) / v)));
  return f;
}

void Check(uint64_t begin, uint64_t end, uint64_t step, Tally& t) {
  constexpr size_t kRun = 64;
  float runX[kRun], runC[kRun], runS[kRun];
  size_t inRun = kRun;
  for (uint64_t i = begin; i < end; i += step) {
    if (inRun == kRun) {  // the next run of arguments, worked out together
      size_t n = 0;
      for (uint64_t j = i; j < end && n < kRun; j += step) runX[n++] = BitCast<float>(uint32_t(j));
      CosineSines(runX, n, runC, runS);
      inRun = 0;
    }
    const float x = BitCast<float>(uint32_t(i));
    float c, s;
    CosineSineTrace trace;
    CosineSine(x, c, s, &trace);
    if (BitCast<uint32_t>(c) != BitCast<uint32_t>(runC[inRun]) || BitCast<uint32_t>(s) != BitCast<uint32_t>(runS[inRun]))
      ++t.manyAtOnceDiffer;
    ++inRun;
    const float libC = float(std::cos(double(x))), libS = float(std::sin(double(x)));
    ++t.checked;
    if (!std::isfinite(x)) {
      ++t.nonFinite;
      if (!std::isnan(c) || !std::isnan(s)) ++t.oursWrong;
      if (BitCast<uint32_t>(c) != BitCast<uint32_t>(libC) || BitCast<uint32_t>(s) != BitCast<uint32_t>(libS))
        ++t.nanBitsDiffer;
      continue;
    }
    const int far = std::fabs(x) >= 0x1p25f;
    if (std::fabs(x) > 0.7854f && std::fabs(trace.remainder) < t.smallestRemainder[far])
      t.smallestRemainder[far] = std::fabs(trace.remainder), t.smallestRemainderAt[far] = x;
    const bool precise = trace.precise;
    t.precise += precise;
    t.undecided += trace.undecided;
    const bool differ[2] = {BitCast<uint32_t>(c) != BitCast<uint32_t>(libC),
                            BitCast<uint32_t>(s) != BitCast<uint32_t>(libS)};
    if (!precise && !differ[0] && !differ[1]) continue;
    const float ours[2] = {c, s}, library[2] = {libC, libS};
    const float reference[2] = {Reference(cosq(__float128(x)), t.referenceMargin), Reference(sinq(__float128(x)), t.referenceMargin)};
    if (precise && t.preciseAt.size() < 20) t.preciseAt.push_back(x);
    for (int k = 0; k < 2; ++k) {
      if (ours[k] != reference[k]) ++t.oursWrong;
      if (!differ[k]) continue;
      ++t.differ[k];
      if (std::fabs(x) < 0x1p25f) ++t.differNear[k];
      if (library[k] != reference[k]) ++t.libraryWrong;
      if (t.examples.size() < 40) t.examples.push_back({x, k == 0, ours[k], library[k], reference[k]});
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t step = 1;
  if (argc == 3 && std::strcmp(argv[1], "--step") == 0) step = std::strtoull(argv[2], nullptr, 10);
  if ((argc != 1 && argc != 3) || step == 0) {
    std::fprintf(stderr, "cosine-sine-check: usage: cosine-sine-check [--step N]\n");
    return 2;
  }
  const unsigned threads = std::max(1u, std::min(2u, std::thread::hardware_concurrency()));
  std::vector<Tally> tallies(threads);
  std::vector<std::thread> workers;
  const uint64_t total = uint64_t(1) << 32, chunk = (total / threads + step - 1) / step * step;
  for (unsigned i = 0; i < threads; ++i)
    workers.emplace_back(Check, i * chunk, std::min(total, (i + 1) * chunk), step, std::ref(tallies[i]));
  for (std::thread& w : workers) w.join();
  Tally t;
  for (const Tally& part : tallies) t.Add(part);

  std::printf("checked %llu float bit patterns (every %llu-th), %u threads\n", (unsigned long long)t.checked,
              (unsigned long long)step, threads);
  std::printf("smallest reduced remainder |r| = %a at x = %a (|x| < 2^25), %a at x = %a (beyond)\n", t.smallestRemainder[0],
              double(t.smallestRemainderAt[0]), t.smallestRemainder[1], double(t.smallestRemainderAt[1]));
  std::printf("decided by the double-double series: %llu arguments (all checked against the reference); undecided: %llu\n",
              (unsigned long long)t.precise, (unsigned long long)t.undecided);
  std::printf("differ from the C library: cosine %llu, sine %llu (|x| < 2^25: cosine %llu, sine %llu)\n",
              (unsigned long long)t.differ[0], (unsigned long long)t.differ[1], (unsigned long long)t.differNear[0],
              (unsigned long long)t.differNear[1]);
  std::printf("  of those the C library's is not the correctly rounded value: %llu; ours is not: %llu\n",
              (unsigned long long)t.libraryWrong, (unsigned long long)t.oursWrong);
  std::printf("NaN or infinite x: %llu, NaN bits differ for %llu\n", (unsigned long long)t.nonFinite,
              (unsigned long long)t.nanBitsDiffer);
  std::printf("the reference's least distance from a float midpoint: %a of the value\n", t.referenceMargin);
  std::sort(t.examples.begin(), t.examples.end(), [](const Difference& a, const Difference& b) { return std::fabs(a.x) < std::fabs(b.x); });
  for (const Difference& d : t.examples)
    std::printf("  %s(%a = %.9g): ours %a, C library %a, reference %a\n", d.cosine ? "cos" : "sin", double(d.x), double(d.x),
                double(d.ours), double(d.library), double(d.reference));
  std::sort(t.preciseAt.begin(), t.preciseAt.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
  std::printf("decided by the series, first ones:");
  for (float x : t.preciseAt) std::printf(" %a", double(x));
  std::printf("\n");
  std::printf("worked out several at a time, different bits: %llu\n", (unsigned long long)t.manyAtOnceDiffer);
  const bool ok = t.oursWrong == 0 && t.undecided == 0 && t.manyAtOnceDiffer == 0;
  std::printf("%s\n", ok ? "every value checked is correctly rounded, alone and several at a time"
                          : "FAILED: a value is not correctly rounded, or not the same several at a time");
  return ok ? 0 : 1;
}
