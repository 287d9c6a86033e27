// The program's own cosine and sine (render/geometry/cosine_sine.h): for every float, the floats nearest the exact
// cosine and sine, the same bits on every platform. The table's values were worked out to 80
// digits, independently of the code; it runs on Windows too. Where GCC's quad precision is at hand
// (Linux), millions of arguments are also checked against cosq and sinq.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "render/geometry/cosine_sine.h"

#ifdef GLYPHORAMA_QUADMATH
#include <quadmath.h>
#endif

namespace {

std::string Hex(float f) {
  char text[32];
  std::snprintf(text, sizeof text, "%a", double(f));
  return text;
}

struct AngleCase {
  float radians, cosine, sine;
  const char* what;
  bool precise = false;  // too near a midpoint for the polynomials: the double-double series decides
};

const AngleCase kAngles[] = {
    {0.0f, 1.0f, 0.0f, "zero"},
    {-0.0f, 1.0f, -0.0f, "minus zero: the sine keeps the sign"},
    {0x1p-149f, 1.0f, 0x1p-149f, "the smallest float"},
    {-0x1.fffffep-13f, 1.0f, -0x1.fffffep-13f, "just below 2^-12: cosine 1, sine the argument"},
    {0x1p-12f, 1.0f, 0x1p-12f, "2^-12: its cosine lies 2^-52.6 from a midpoint", true},
    {0x1.bb67acp-12f, 0x1.fffffep-1f, 0x1.bb67acp-12f, "a cosine 2^-45.8 from a midpoint", true},
    {0x1.1e377ap-11f, 0x1.fffffap-1f, 0x1.1e377ap-11f, "a cosine 2^-50.4 from a midpoint", true},
    {0x1.921fb4p-1f, 0x1.6a09e8p-1f, 0x1.6a09e6p-1f, "the largest float below pi/4, not reduced"},
    {0x1.921fb6p-1f, 0x1.6a09e6p-1f, 0x1.6a09e6p-1f, "45 degrees, the smallest float reduced"},
    {0x1.921fb6p+0f, -0x1.777a5cp-25f, 1.0f, "90 degrees: the float nearest pi/2"},
    {-0x1.921fb6p+0f, -0x1.777a5cp-25f, -1.0f, "-90 degrees"},
    {0x1.921fb6p+1f, -1.0f, -0x1.777a5cp-24f, "180 degrees: the float nearest pi"},
    {0x1.2d97c8p+2f, 0x1.99bc5cp-27f, -1.0f, "270 degrees"},
    {0x1.921fb6p+2f, 1.0f, 0x1.777a5cp-23f, "360 degrees: the float nearest 2 pi"},
    {0x1.921fb6p+3f, 1.0f, 0x1.777a5cp-22f, "720 degrees"},
    {0x1.0d56d6p+11f, 0x1.d3b920p-1f, -0x1.a08d88p-2f, "123456 degrees"},
    {0x1.bf693cp+21f, -0x1.1ebb06p-1f, 0x1.a82e5cp-1f, "2.1e8 degrees: 24 days of the annotate piece's spin"},
    {-0x1.1f9f14p+23f, 0x1.ff9b26p-1f, -0x1.414b78p-5f, "-5.4e8 degrees"},
    {-0x1.acc236p+20f, 0x1.d1143ap-2f, -0x1.c8256ep-1f, "a cosine 2^-45.6 from a midpoint", true},
    {0x1.33333p+13f, -0x1.e01216p-1f, -0x1.63f4bap-2f, "a sine 2^-54 from a midpoint, the C library's wrong", true},
    {0x1.f9cbe2p+7f, -0x1.1fa3bcp-28f, 1.0f, "the least remainder below 2^25: 2^-28 past 161 pi/2"},
    {0x1.fffffep+24f, -0x1.98b984p-1f, 0x1.345d18p-1f, "the largest float below 2^25, the last reduced quickly"},
    {0x1p+25f, -0x1.b9381ap-3f, -0x1.f3fa14p-1f, "2^25, the first reduced exactly"},
    {0x1.2a05f2p+33f, 0x1.bf098ap-1f, -0x1.f334c8p-2f, "1e10"},
    {0x1.3170fp+63f, 0x1.fe2976p-1f, 0x1.5ac1eep-4f, "a cosine 2^-55.6 from a midpoint, the C library's wrong", true},
    {0x1.2b9622p+67f, 0x1.f0285ep-1f, -0x1.f983c2p-3f, "a cosine 2^-55.9 from a midpoint, the C library's wrong", true},
    {0x1.f37c8ap+95f, -0x1.bbdd52p-30f, 1.0f, "the least remainder of any float, 2^-30"},
    {0x1p+127f, 0x1.90571ep-1f, 0x1.3f2c62p-1f, "2^127"},
    {0x1.fffffep+127f, 0x1.b4bf2cp-1f, -0x1.0b3366p-1f, "the largest float"},
    {-0x1.fffffep+127f, 0x1.b4bf2cp-1f, 0x1.0b3366p-1f, "minus the largest float"},
};

TEST(CosineSineTest, KnownAnglesGiveTheNearestFloats) {
  for (const AngleCase& t : kAngles) {
    float c = 0, s = 0;
    CosineSineTrace trace;
    CosineSine(t.radians, c, s, &trace);
    EXPECT_EQ(BitCast<uint32_t>(c), BitCast<uint32_t>(t.cosine)) << t.what << ": cos " << Hex(c);
    EXPECT_EQ(BitCast<uint32_t>(s), BitCast<uint32_t>(t.sine)) << t.what << ": sin " << Hex(s);
    EXPECT_TRUE(trace.precise || !t.precise) << t.what << ": not decided by the series";
    EXPECT_FALSE(trace.undecided) << t.what;
  }
}

TEST(CosineSineTest, NaNAndInfinitiesGiveNaN) {
  for (const float x : {std::nanf(""), -std::nanf(""), INFINITY, -INFINITY}) {
    float c = 0, s = 0;
    CosineSine(x, c, s);
    EXPECT_TRUE(std::isnan(c) && std::isnan(s)) << x;
  }
}

// Worked out several at a time, every argument's cosine and sine keep their bits: the table, NaN,
// the infinities, the edges of the quick path, and patterns spread over every exponent and both
// signs, in runs of uneven lengths so that every lane and the tail take each kind.
TEST(CosineSineTest, ManyAtOnceGiveTheSameBits) {
  std::vector<float> xs;
  for (const AngleCase& t : kAngles) xs.push_back(t.radians);
  for (const float x : {std::nanf(""), -std::nanf(""), INFINITY, -INFINITY}) xs.push_back(x);
  for (const uint32_t edge : {0x39800000u, 0x3F490FDAu, 0x3F490FDBu, 0x4C000000u})
    for (const uint32_t sign : {0u, 0x80000000u})
      for (const uint32_t bits : {edge - 1, edge, edge + 1}) xs.push_back(BitCast<float>(bits | sign));
  for (uint32_t i = 0; i < (1u << 18); ++i) xs.push_back(BitCast<float>(i * 16384u + ((i * 2654435761u) >> 18)));
  for (int32_t ms = 0; ms < 100000; ++ms) xs.push_back(float(ms) * 0.02f * 2.2f * 0.017453293f);
  std::vector<float> cosines(xs.size()), sines(xs.size());
  for (size_t at = 0, run = 1; at < xs.size(); at += run, run = run % 13 + 1)
    CosineSines(xs.data() + at, std::min(run, xs.size() - at), cosines.data() + at, sines.data() + at);
  int wrong = 0;
  for (size_t i = 0; i < xs.size() && wrong < 10; ++i) {
    float c, s;
    CosineSine(xs[i], c, s);
    if (BitCast<uint32_t>(c) != BitCast<uint32_t>(cosines[i]) || BitCast<uint32_t>(s) != BitCast<uint32_t>(sines[i])) {
      ++wrong;
      ADD_FAILURE() << "x " << Hex(xs[i]) << ": cos " << Hex(cosines[i]) << " want " << Hex(c) << ", sin "
                    << Hex(sines[i]) << " want " << Hex(s);
    }
  }
}

#ifdef GLYPHORAMA_QUADMATH
// Rounding cosq and sinq to float is correct: their error, under 2^-110, is far below the least
// distance of a float's cosine or sine from a float midpoint (about 2^-60 of the value).
// The polynomials' double values must keep within 2^-50 of the exact ones: the rounding trusts
// them when they are 2^-45 away from a midpoint.
int WrongRoundings(float x) {
  float c, s;
  CosineSineTrace trace;
  CosineSine(x, c, s, &trace);
  const __float128 exactC = cosq(__float128(x)), exactS = sinq(__float128(x));
  const float wantC = float(exactC), wantS = float(exactS);
  const bool near = fabsq(trace.fastCosine - exactC) <= 0x1p-50 * fabsq(exactC) &&
                    fabsq(trace.fastSine - exactS) <= 0x1p-50 * fabsq(exactS);
  const bool tiny = std::fabs(x) < 0x1p-12f;  // no polynomial: cosine 1, sine x
  const int wrong = (BitCast<uint32_t>(c) != BitCast<uint32_t>(wantC)) +
                    (BitCast<uint32_t>(s) != BitCast<uint32_t>(wantS)) + !(near || tiny);
  if (wrong) {
    ADD_FAILURE() << "x " << Hex(x) << ": cos " << Hex(c) << " want " << Hex(wantC) << ", sin " << Hex(s) << " want "
                  << Hex(wantS) << "; fast values " << double((trace.fastCosine - exactC) / exactC) << ", "
                  << double((trace.fastSine - exactS) / exactS) << " off";
  }
  return wrong;
}

TEST(CosineSineTest, SpreadArgumentsAreCorrectlyRounded) {
  int wrong = 0;
  // Float bit patterns 4096 apart, each with a different low part: every exponent, both signs.
  for (uint32_t i = 0; i < (1u << 20) && wrong < 10; ++i) {
    const float x = BitCast<float>(i * 4096u + ((i * 2654435761u) >> 20));
    if (std::isfinite(x)) wrong += WrongRoundings(x);
  }
  // The angles the pieces turn by: the spins of the clock-driven pieces, millisecond by
  // millisecond, as degrees times the float nearest pi/180.
  for (int32_t ms = 0; ms < 250000 && wrong < 10; ++ms) {
    wrong += WrongRoundings(float(ms) * 0.1f * 0.017453293f);
    wrong += WrongRoundings(float(ms) * 0.02f * 2.2f * 0.017453293f);
  }
  EXPECT_EQ(wrong, 0);
}
#endif

}  // namespace
