// Cosine and sine of an angle, the same bits on every platform.
//
// The C libraries compute cosines and sines with different code (glibc, the Windows runtime and
// the browser's each round their own way), so the program computes its own: the float nearest
// the exact cosine and sine of the float's value, for every finite float. Only integer
// arithmetic and IEEE double +, -, *, / are used (no library call, no long double, no fused
// multiply-add: the build passes -ffp-contract=off), so the results do not depend on the
// machine, the compiler's library or the platform.
//
// How: the argument is reduced exactly by pi/2 with 320 bits of 2/pi held as integers (enough
// for the largest float), a polynomial in double gives the cosine and sine of the remainder
// within 2^-50, and where that is too close to the middle of two floats to tell which is nearer
// (about once in a million arguments) a double-double series decides. NaN and the infinities
// give NaN.
#pragma once

#include <cstddef>
#include <cstring>

// A value's bits as another type of the same size (std::bit_cast, which not every standard
// library that builds the program has yet).
template <typename To, typename From>
To BitCast(const From& from) {
  static_assert(sizeof(To) == sizeof(From), "the same size");
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

// What CosineSine did for one argument, for the checks in tests/ and tools/.
struct CosineSineTrace {
  bool precise = false;    // decided by the double-double series
  bool undecided = false;  // even the series was too close to a midpoint to tell (never seen)
  double remainder = 0;    // the reduced argument: |radians| = quadrant * pi/2 + remainder
  double fastCosine = 1, fastSine = 0;  // the polynomials' values, within 2^-50 of the exact ones
};

void CosineSine(float radians, float& cosine, float& sine, CosineSineTrace* trace = nullptr);

// CosineSine of `count` arguments, the same bits for each, computed several at a time: the
// arguments' arithmetic is independent, so it runs side by side (four to a vector where the
// processor has AVX2) instead of one argument waiting on the one before.
void CosineSines(const float* radians, size_t count, float* cosines, float* sines);
