// Correctly rounded cosine and sine of a float, from integer and double arithmetic; see turn.h.
// tools/turn_constants.py works out the constants again.
//
// Error bounds (relative, "u" = 2^-53; cosine-sine-check measured the facts in brackets over every float):
//   - reduction: |radians| = quadrant * pi/2 + r, |r| <= pi/4 [|r| >= 2^-30, 2^-28 below 2^25];
//     the quick one (below 2^25) gives r within 2^-104 (absolute) before rounding it to a double, the exact
//     one gives r as a double-double within 2^-95 of r;
//   - polynomials: within 2^-56 of cos r and sin r on |r| <= pi/4; with under 4u of rounding in
//     their evaluation and u from rounding r, the fast values are within 2^-50 [2^-51.9 sampled];
//   - a fast value is trusted when it lies more than 2^-45 of itself from the middle of two floats
//     (a margin of 32); otherwise the double-double series decides (error under 2^-94), which can
//     be wrong only if the exact value lies within 2^-85 of a midpoint [no float's comes nearer than
//     2^-56.1; 4524 of the 4.28e9 finite floats take the series].
#include "render/geometry/cosine_sine.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "render/simd.h"

namespace {

// ---- double-double arithmetic: hi + lo, |lo| at most half an ulp of hi

struct Pair {
  double hi, lo;
};

Pair FastTwoSum(double a, double b) {  // |a| >= |b| or a == 0
  const double s = a + b;
  return {s, b - (s - a)};
}

Pair TwoSum(double a, double b) {
  const double s = a + b, bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

Pair Split(double a) {  // a = hi + lo, each with at most 26 significant bits
  const double t = 134217729.0 * a;  // 2^27 + 1
  const double hi = t - (t - a);
  return {hi, a - hi};
}

Pair TwoProduct(double a, double b) {  // a * b exactly, without a fused multiply-add
  const double p = a * b;
  const Pair x = Split(a), y = Split(b);
  return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

Pair Mul(Pair a, Pair b) {
  Pair p = TwoProduct(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return FastTwoSum(p.hi, p.lo);
}

Pair Add(Pair a, Pair b) {
  Pair s = TwoSum(a.hi, b.hi);
  s.lo += a.lo + b.lo;
  return FastTwoSum(s.hi, s.lo);
}

double Bits(uint64_t bits) { return BitCast<double>(bits); }
double PowerOfTwo(int k) { return Bits(uint64_t(1023 + k) << 52); }  // -1022 <= k <= 1023

// ---- reduction by pi/2

__extension__ typedef unsigned __int128 Uint128;

// 2/pi = 0.A2F9836E4E441529... in hexadecimal: the first 320 bits after the point.
constexpr uint64_t kTwoOverPi[5] = {0xA2F9836E4E441529, 0xFC2757D1F534DDC0, 0xDB6295993C439041, 0xFE5163ABDEBBC561,
                                    0xB7246E3A424DD2E0};
constexpr Pair kHalfPi = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};

// The 64 bits of the little-endian words `w` from bit p upward.
uint64_t BitsFrom(const uint64_t* w, int p) {
  const int k = p / 64, shift = p % 64;
  return shift ? (w[k] >> shift) | (w[k + 1] << (64 - shift)) : w[k];
}

// x = quadrant * pi/2 + r for pi/4 < x < 2^25 (Cody and Waite), r rounded to double: with k < 2^25
// and pi/2 = P1 + P2 + P3 + P4, where P1 has 27 bits and P2 is a multiple of 2^-53 with 24 bits,
// x - k * P1 and then - k * P2 are exact, and the rest is taken within 2^-104.
constexpr double kP1 = 0x1.921fb54p+0, kP2 = 0x1.10b462p-30, kP3High = -0x1.cb3b398p-55, kP3Low = -0x1.d747f2p-83,
                 kP4 = -0x1.f1976b7ed8fbcp-110;

double ReduceQuickly(float x, uint32_t& quadrant) {
  const double k = (double(x) * 0x1.45f306dc9c883p-1 + 0x1.8p52) - 0x1.8p52;  // the nearest whole x * 2/pi
  quadrant = uint32_t(int32_t(k)) & 3;
  const double t = (double(x) - k * kP1) - k * kP2;
  const Pair s = TwoSum(t, -(k * kP3High));
  return s.hi + ((s.lo - k * kP3Low) - k * kP4);
}

// x = quadrant * pi/2 + r, for a finite float x > pi/4. Writing x = m * 2^e (m < 2^24), x * 2/pi
// is m times the bits of 2/pi shifted by e; the bits that only add multiples of 4 to the product
// are skipped, and the 256 taken next leave an error below 2^-167 in the fraction.
void ReduceExactly(float x, uint32_t& quadrant, Pair& r) {
  const uint32_t bits = BitCast<uint32_t>(x);
  const uint64_t m = (bits & 0x7FFFFF) | 0x800000;
  const int e = int(bits >> 23) - 150;  // >= -24 for x > pi/4
  const int first = e < 2 ? 0 : (e - 2) / 64;  // limbs before it give multiples of 4
  uint64_t w[6] = {};  // the product, little-endian, with one word to spare for BitsFrom
  Uint128 sum = 0;
  for (int t = 3; t >= 0; --t) {
    sum += Uint128(m) * kTwoOverPi[first + t];
    w[3 - t] = uint64_t(sum);
    sum >>= 64;
  }
  w[4] = uint64_t(sum);
  const int point = 64 * (first + 4) - e;  // the product's bits below `point` are the fraction (191 to 280)
  quadrant = uint32_t(BitsFrom(w, point)) & 3;
  uint64_t hi = BitsFrom(w, point - 64), lo = BitsFrom(w, point - 128);
  // The nearest whole quadrant: a fraction of a half or more belongs to the next, negated.
  const bool negative = hi >> 63;
  if (negative) {
    ++quadrant;
    lo = ~lo + 1;
    hi = ~hi + (lo == 0);
  }
  // The fraction f = (hi * 2^64 + lo) * 2^-128 <= 1/2, as a double-double, then r = f * pi/2.
  int scale = -128;
  if (hi == 0) {  // never for a float: |f| >= 2^-31
    hi = lo;
    lo = 0;
    scale -= 64;
  }
  const int zeros = std::countl_zero(hi);
  if (zeros > 0 && zeros < 64) {
    hi = (hi << zeros) | (lo >> (64 - zeros));
    lo <<= zeros;
  }
  if (hi == 0) {
    r = {0, 0};
    return;
  }
  scale -= zeros;  // f = (hi * 2^64 + lo) * 2^scale, the top bit of hi set
  const uint64_t top = hi >> 11, next = ((hi & 0x7FF) << 42) | (lo >> 22);  // 53 bits each
  const Pair f = FastTwoSum(double(int64_t(top)) * PowerOfTwo(scale + 75), double(int64_t(next)) * PowerOfTwo(scale + 22));
  r = Mul(f, kHalfPi);
  if (negative) r = {-r.hi, -r.lo};
}

constexpr uint32_t kBelowQuarterPi = 0x3F490FDA;  // the largest float below pi/4
// The magnitudes whose cosine and sine the polynomials give: below, the argument is its own sine;
// from 2^25 on, the quick reduction is not exact enough (and NaN and the infinities lie beyond).
constexpr uint32_t kLeastPolynomial = 0x39800000, kLeastExactReduction = 0x4C000000;  // 2^-12, 2^25

// ---- the fast values: minimax polynomials in double on |r| <= pi/4

// sin r = r + r^3 * S(r^2), cos r = 1 - r^2/2 + r^4 * C(r^2), each within 2^-56 relative.
constexpr double kS[] = {-0x1.5555555555548p-3, 0x1.111111110f7c8p-7, -0x1.a01a019bfce9fp-13,
                         0x1.71de3566e8f06p-19, -0x1.ae5e59d417a69p-26, 0x1.5d8f991f57a82p-33};
constexpr double kC[] = {0x1.5555555555555p-5,  -0x1.6c16c16c165d9p-10, 0x1.a01a019e94224p-16,
                         -0x1.27e4f95077544p-22, 0x1.1eeabaacb6c1cp-29,  -0x1.901219352d30cp-37};

double SinPolynomial(double r) {
  const double z = r * r;
  return r + r * z * (kS[0] + z * (kS[1] + z * (kS[2] + z * (kS[3] + z * (kS[4] + z * kS[5])))));
}

double CosPolynomial(double r) {
  const double z = r * r;
  return 1.0 - 0.5 * z + z * z * (kC[0] + z * (kC[1] + z * (kC[2] + z * (kC[3] + z * (kC[4] + z * kC[5])))));
}

// The 29 bits of a double's significand that rounding to float drops: 2^28 is a midpoint.
constexpr uint64_t kDropped = (uint64_t(1) << 29) - 1, kMidpoint = uint64_t(1) << 28;

// float(y) when the exact value, within 2^-45 * |y| of y, rounds to the same float: 2^-45 * |y| is
// under 2^8 units in the last place of y. y must lie in the normal range of floats.
bool RoundsSafely(double y, float& out) {
  const uint64_t dropped = BitCast<uint64_t>(y) & kDropped;
  const uint64_t distance = dropped > kMidpoint ? dropped - kMidpoint : kMidpoint - dropped;
  out = float(y);
  return distance > 256;
}

// ---- the precise values: Taylor series in double-double

// (-1)^k / (2k + 1)! and (-1)^k / (2k)!; the first term left out is below 2^-120 for |r| <= pi/4.
constexpr Pair kSinSeries[] = {
    {1, 0},
    {-0x1.5555555555555p-3, -0x1.5555555555555p-57},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},
    {-0x1.a01a01a01a01ap-13, -0x1.a01a01a01a01ap-73},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73},
    {-0x1.ae64567f544e4p-26, 0x1.c062e06d1f209p-80},
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},
    {-0x1.ae7f3e733b81fp-41, -0x1.1d8656b0ee8cbp-97},
    {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103},
    {-0x1.2f49b46814157p-57, -0x1.2650f61dbdcb4p-112},
    {0x1.71b8ef6dcf572p-66, -0x1.d043ae40c4647p-120},
    {-0x1.761b41316381ap-75, 0x1.3423c7d91404fp-130},
    {0x1.3f3ccdd165fa9p-84, -0x1.58ddadf344487p-139},
    {-0x1.d1ab1c2dccea3p-94, -0x1.054d0c78aea14p-149},
    {0x1.259f98b4358adp-103, 0x1.eaf8c39dd9bc5p-157},
};
constexpr Pair kCosSeries[] = {
    {1, 0},
    {-0.5, 0},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},
    {-0x1.6c16c16c16c17p-10, 0x1.f49f49f49f49fp-65},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
    {-0x1.27e4fb7789f5cp-22, -0x1.cbbc05b4fa99ap-76},
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
    {-0x1.93974a8c07c9dp-37, -0x1.05d6f8a2efd1fp-92},
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},
    {-0x1.6827863b97d97p-53, -0x1.eec01221a8b0bp-107},
    {0x1.e542ba4020225p-62, 0x1.ea72b4afe3c2fp-120},
    {-0x1.0ce396db7f853p-70, 0x1.aebcdbd20331cp-124},
    {0x1.f2cf01972f578p-80, -0x1.9ada5fcc1ab14p-135},
    {-0x1.88e85fc6a4e5ap-89, 0x1.71c37ebd16540p-143},
    {0x1.0a18a2635085dp-98, 0x1.b9e2e28e1aa54p-153},
    {-0x1.3932c5047d60ep-108, -0x1.832b7b530a627p-162},
};

template <size_t N>
Pair Series(const Pair (&terms)[N], Pair z) {
  Pair sum = terms[N - 1];
  for (size_t i = N - 1; i-- > 0;) sum = Add(Mul(sum, z), terms[i]);
  return sum;
}

// The float nearest v: v.hi rounds the same way as v unless it is a midpoint itself, when v.lo
// tells the side. Sets `undecided` when v is within 2^-85 of itself of a midpoint.
float RoundPrecisely(Pair v, bool& undecided) {
  uint64_t bits = BitCast<uint64_t>(v.hi);
  if ((bits & kDropped) == kMidpoint) {
    const double lo = v.lo < 0 ? -v.lo : v.lo, hi = v.hi < 0 ? -v.hi : v.hi;
    if (lo <= 0x1p-85 * hi) undecided = true;
    if (v.lo != 0) bits += (v.lo < 0) == (v.hi < 0) ? 1 : -1;  // one ulp of v.hi toward v
  }
  return float(BitCast<double>(bits));
}

}  // namespace

void CosineSine(float radians, float& cosine, float& sine, CosineSineTrace* trace) {
  const uint32_t magnitude = BitCast<uint32_t>(radians) & 0x7FFFFFFF;
  if (magnitude >= 0x7F800000) {  // NaN or an infinity
    const double d = radians;
    cosine = sine = float(d - d);
    return;
  }
  if (magnitude < kLeastPolynomial) {  // |radians| < 2^-12: cos within 2^-25 of 1, sin of radians
    cosine = 1;
    sine = radians;
    return;
  }
  const float x = BitCast<float>(magnitude);
  uint32_t quadrant = 0;
  double r = x;
  if (magnitude > kBelowQuarterPi) {
    if (magnitude < kLeastExactReduction) {
      r = ReduceQuickly(x, quadrant);
    } else {
      Pair exact;
      ReduceExactly(x, quadrant, exact);
      r = exact.hi;
    }
  }
  const double cosR = CosPolynomial(r), sinR = SinPolynomial(r);
  if (trace) {
    const double sinX[4] = {sinR, cosR, -sinR, -cosR}, cosX[4] = {cosR, -sinR, -cosR, sinR};
    trace->fastCosine = cosX[quadrant & 3];
    trace->fastSine = radians < 0 ? -sinX[quadrant & 3] : sinX[quadrant & 3];
  }
  float c, s;
  const bool fast = RoundsSafely(cosR, c) && RoundsSafely(sinR, s);
  bool undecided = false;
  if (!fast) {
    Pair exact = {x, 0};
    quadrant = 0;
    if (magnitude > kBelowQuarterPi) ReduceExactly(x, quadrant, exact);
    const Pair z = Mul(exact, exact);
    c = RoundPrecisely(Series(kCosSeries, z), undecided);
    s = RoundPrecisely(Mul(Series(kSinSeries, z), exact), undecided);
    r = exact.hi;
  }
  // cos and sin of x from those of r, by the quadrant; sin is odd, cos even.
  const float sinX[4] = {s, c, -s, -c}, cosX[4] = {c, -s, -c, s};
  cosine = cosX[quadrant & 3];
  sine = radians < 0 ? -sinX[quadrant & 3] : sinX[quadrant & 3];
  if (trace) {
    trace->precise = !fast;
    trace->undecided = undecided;
    trace->remainder = r;
  }
}

#ifdef GLYPHORAMA_AVX2
namespace {

// CosineSine's quick path for four arguments at once, every double operation the same and in
// the same order (a reduction of an argument below pi/4 gives the argument itself, as the scalar
// code's r = x). The lanes that path does not settle (an argument below 2^-12 or from 2^25 on,
// NaN, an infinity, or a value too near a midpoint of two floats) are left to CosineSine.
GLYPHORAMA_AVX2_TARGET void CosineSineFour(const float* radians, float* cosines, float* sines) {
  const __m128i argument = _mm_loadu_si128(reinterpret_cast<const __m128i*>(radians));
  const __m128i magnitude = _mm_and_si128(argument, _mm_set1_epi32(0x7FFFFFFF));
  const __m128i quick = _mm_and_si128(_mm_cmpgt_epi32(magnitude, _mm_set1_epi32(int32_t(kLeastPolynomial) - 1)),
                                      _mm_cmpgt_epi32(_mm_set1_epi32(int32_t(kLeastExactReduction)), magnitude));
  const __m256d x = _mm256_cvtps_pd(_mm_castsi128_ps(magnitude));

  // ReduceQuickly
  const __m256d shifter = _mm256_set1_pd(0x1.8p52);
  const __m256d shifted = _mm256_add_pd(_mm256_mul_pd(x, _mm256_set1_pd(0x1.45f306dc9c883p-1)), shifter);
  const __m256d k = _mm256_sub_pd(shifted, shifter);
  const __m256d t = _mm256_sub_pd(_mm256_sub_pd(x, _mm256_mul_pd(k, _mm256_set1_pd(kP1))),
                                  _mm256_mul_pd(k, _mm256_set1_pd(kP2)));
  const __m256d signBit = _mm256_set1_pd(-0.0);
  const __m256d b = _mm256_xor_pd(_mm256_mul_pd(k, _mm256_set1_pd(kP3High)), signBit);
  const __m256d sum = _mm256_add_pd(t, b), bb = _mm256_sub_pd(sum, t);
  const __m256d low = _mm256_add_pd(_mm256_sub_pd(t, _mm256_sub_pd(sum, bb)), _mm256_sub_pd(b, bb));
  const __m256d r = _mm256_add_pd(
      sum, _mm256_sub_pd(_mm256_sub_pd(low, _mm256_mul_pd(k, _mm256_set1_pd(kP3Low))), _mm256_mul_pd(k, _mm256_set1_pd(kP4))));

  // SinPolynomial and CosPolynomial
  const __m256d z = _mm256_mul_pd(r, r);
  __m256d sinSum = _mm256_set1_pd(kS[5]), cosSum = _mm256_set1_pd(kC[5]);
  for (int i = 4; i >= 0; --i) {
    sinSum = _mm256_add_pd(_mm256_set1_pd(kS[i]), _mm256_mul_pd(z, sinSum));
    cosSum = _mm256_add_pd(_mm256_set1_pd(kC[i]), _mm256_mul_pd(z, cosSum));
  }
  const __m256d sinR = _mm256_add_pd(r, _mm256_mul_pd(_mm256_mul_pd(r, z), sinSum));
  const __m256d cosR = _mm256_add_pd(_mm256_sub_pd(_mm256_set1_pd(1.0), _mm256_mul_pd(_mm256_set1_pd(0.5), z)),
                                     _mm256_mul_pd(_mm256_mul_pd(z, z), cosSum));

  // RoundsSafely: unsafe when the dropped bits lie within 256 of the midpoint
  const __m256i dropped = _mm256_set1_epi64x(int64_t(kDropped));
  const __m256i below = _mm256_set1_epi64x(int64_t(kMidpoint) - 257), above = _mm256_set1_epi64x(int64_t(kMidpoint) + 257);
  const __m256i cosDropped = _mm256_and_si256(_mm256_castpd_si256(cosR), dropped);
  const __m256i sinDropped = _mm256_and_si256(_mm256_castpd_si256(sinR), dropped);
  const __m256i unsafe =
      _mm256_or_si256(_mm256_and_si256(_mm256_cmpgt_epi64(cosDropped, below), _mm256_cmpgt_epi64(above, cosDropped)),
                      _mm256_and_si256(_mm256_cmpgt_epi64(sinDropped, below), _mm256_cmpgt_epi64(above, sinDropped)));
  // The low 32 bits of each 64-bit lane, as four 32-bit lanes: the quadrant and the unsafe mask.
  const __m256i lowHalves = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
  const __m128i quadrant =
      _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(shifted), lowHalves));
  const __m128i settled =
      _mm_andnot_si128(_mm256_castsi256_si128(_mm256_permutevar8x32_epi32(unsafe, lowHalves)), quick);

  // cos and sin of x from those of r by the quadrant, and the sine's sign from the argument's
  const __m128 c = _mm256_cvtpd_ps(cosR), s = _mm256_cvtpd_ps(sinR);
  const __m128 swap = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(quadrant, _mm_set1_epi32(1)), _mm_set1_epi32(1)));
  const __m128 sinX = _mm_or_ps(_mm_and_ps(swap, c), _mm_andnot_ps(swap, s));
  const __m128 cosX = _mm_or_ps(_mm_and_ps(swap, s), _mm_andnot_ps(swap, c));
  const __m128i sinSign = _mm_xor_si128(_mm_slli_epi32(_mm_and_si128(quadrant, _mm_set1_epi32(2)), 30),
                                        _mm_and_si128(argument, _mm_set1_epi32(INT32_MIN)));
  const __m128i cosSign =
      _mm_slli_epi32(_mm_and_si128(_mm_add_epi32(quadrant, _mm_set1_epi32(1)), _mm_set1_epi32(2)), 30);
  _mm_storeu_ps(cosines, _mm_xor_ps(cosX, _mm_castsi128_ps(cosSign)));
  _mm_storeu_ps(sines, _mm_xor_ps(sinX, _mm_castsi128_ps(sinSign)));

  const int unsettled = ~_mm_movemask_ps(_mm_castsi128_ps(settled)) & 15;
  for (int lane = 0; lane < 4; ++lane)
    if (unsettled & (1 << lane)) CosineSine(radians[lane], cosines[lane], sines[lane]);
}

}  // namespace
#endif

void CosineSines(const float* radians, size_t count, float* cosines, float* sines) {
  size_t i = 0;
#ifdef GLYPHORAMA_AVX2
  static const bool avx2 = ProcessorHasAvx2();
  if (avx2)
    for (; i + 4 <= count; i += 4) CosineSineFour(radians + i, cosines + i, sines + i);
#endif
  for (; i < count; ++i) CosineSine(radians[i], cosines[i], sines[i]);
}
