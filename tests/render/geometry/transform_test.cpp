// The transform state, its stack and the projection, on the worked examples of a 1024 x 768
// surface (centre 512, 384; 768 pixels a unit).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "render/primitives.h"
#include "render/geometry/cosine_sine.h"
#include "tests/support/test_support.h"

namespace {

struct Pixel {
  int32_t x, y;
  bool operator==(const Pixel&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Pixel& p) { return out << "(" << p.x << ", " << p.y << ")"; }

Point3 Projected(Point3 p) {
  TransformPoint(p);
  ProjectPoint(p);
  return p;
}

Pixel PixelOf(Point3 p) {
  p = Projected(p);
  bool valid = true;
  return {TruncToPixel(p.x, valid), TruncToPixel(p.y, valid)};
}

class TransformTest : public testing::Test {
 protected:
  void SetUp() override { StartRenderer(1024, 768); }
};

TEST_F(TransformTest, SurfaceMetrics) {
  EXPECT_EQ(renderer.centreX, 512.0f);
  EXPECT_EQ(renderer.centreY, 384.0f);
  EXPECT_EQ(renderer.unitScale, 768.0f);
  StartRenderer(600, 800);
  EXPECT_EQ(renderer.unitScale, 600.0f);
  StartRenderer(700, 700);
  EXPECT_EQ(renderer.unitScale, 700.0f);
}

TEST_F(TransformTest, ProjectsTheWorkedExamples) {
  struct Case {
    Point3 local;
    Pixel pixel;
  } cases[] = {
      {{0.25f, -0.25f, 0}, {704, 192}}, {{0.5f, 0, 0}, {896, 384}},
      {{-0.0004f, 0, 0}, {511, 384}},  // 511.67: truncated, not rounded
      {{0, 0, 0.1f}, {555, 416}},      // depth pulls toward the centre and shifts down-right
      {{0, 0, -0.1f}, {468, 351}},
  };
  for (const Case& c : cases) EXPECT_EQ(PixelOf(c.local), c.pixel) << c.local.x << " " << c.local.y << " " << c.local.z;
  // The rounding of the centre's subtraction and re-addition shows in the column.
  EXPECT_NEAR(Projected({-0.666665f, 0, 0}).x, -0.0156f, 0.0001f);
}

TEST_F(TransformTest, TurnsScalesAndTranslations) {
  Rotate(90, 0, 0, 1);
  EXPECT_EQ(PixelOf({0.25f, 0, 0}), (Pixel{512, 576}));  // straight below the centre
  Rotate(-90, 0, 0, 1);

  PushTransform();
  Scale(2, 2, 2);
  Translate(0.25f, 0, 0);
  EXPECT_EQ(renderer.transformState.translateX, 0.5f);
  EXPECT_EQ(renderer.transformState.translateY, 0.0f);
  PopTransform();

  PushTransform();
  Rotate(90, 0, 0, 1);
  Translate(0.25f, 0, 0);
  EXPECT_NEAR(renderer.transformState.translateX, 0.0f, 1e-7f);
  EXPECT_EQ(renderer.transformState.translateY, 0.25f);
  PopTransform();
}

TEST_F(TransformTest, RotateAddsToEulerAnglesInEitherOrder) {
  Rotate(10, 1, 0, 0);
  Rotate(20, 0, 1, 0);
  const TransformState a = renderer.transformState;
  const RotationCache ca = renderer.rotationCache;
  ResetTransform();
  Rotate(20, 0, 1, 0);
  Rotate(10, 1, 0, 0);
  EXPECT_EQ(std::memcmp(&a, &renderer.transformState, sizeof a), 0);
  EXPECT_EQ(std::memcmp(&ca, &renderer.rotationCache, sizeof ca), 0);
  // Rotate(30, 0, 1, 1) adds 30 to both y and z: not a turn about the vector (0, 1, 1).
  Rotate(30, 0, 1, 1);
  EXPECT_EQ(renderer.transformState.angleY, 50.0f);
  EXPECT_EQ(renderer.transformState.angleZ, 30.0f);
}

TEST_F(TransformTest, PushAndPopRestoreTheStateExactly) {
  Rotate(33, 1, 2, 3);
  Translate(0.1f, 0.2f, 0.3f);
  const TransformState before = renderer.transformState;
  const RotationCache cacheBefore = renderer.rotationCache;
  PushTransform();
  Rotate(71, 3, 1, 2);
  Scale(3, 0.5f, 2);
  Translate(-1, 4, 9);
  PopTransform();
  EXPECT_EQ(renderer.transformDepth, 0);
  EXPECT_EQ(std::memcmp(&before, &renderer.transformState, sizeof before), 0);
  EXPECT_EQ(std::memcmp(&cacheBefore, &renderer.rotationCache, sizeof cacheBefore), 0);
  // The cache is what the angles give: the program's own cosine and sine of the float radians.
  const float radians = renderer.transformState.angleZ * 0.017453293f;
  float cosine, sine;
  CosineSine(radians, cosine, sine);
  EXPECT_EQ(renderer.rotationCache.cosZ, cosine);
  EXPECT_EQ(renderer.rotationCache.sinZ, sine);
}

TEST_F(TransformTest, StackBeyondItsEndsIsHarmless) {
  PopTransform();  // an empty stack: the state stays
  EXPECT_EQ(renderer.transformDepth, 0);
  EXPECT_EQ(renderer.transformState.scaleX, 1.0f);
  for (int i = 0; i < kTransformStackSize + 10; ++i) PushTransform();
  for (int i = 0; i < kTransformStackSize + 10; ++i) PopTransform();
  EXPECT_EQ(renderer.transformDepth, 0);
  EXPECT_EQ(renderer.transformState.scaleX, 1.0f);
}

TEST_F(TransformTest, PointsWithoutAFiniteProjectionDrawNothing) {
  // z = -900 sends the point to infinity (or beyond the 32-bit pixel range); a NaN has no pixel,
  // and neither has a point a billion units away.
  const float nan = std::nanf("");
  const Point3 unreachable[] = {{0.1f, 0, -900}, {nan, 0, 0}, {0, 0, nan}, {1e9f, 0, 0}, {0, -1e9f, 0}};
  for (const Point3& p : unreachable) {
    DrawLine(0, 0, 0, p.x, p.y, p.z);
    DrawLine(p.x, p.y, p.z, 0.1f, 0.1f, 0);
  }
  Point3 triangle[3] = {{0, 0, -900}, {0.1f, 0, 0}, {0, 0.1f, 0}};
  DrawPolygon(triangle, 3);
  for (uint8_t byte : SurfacePixels().bits) ASSERT_EQ(byte, 0xFF);
}

}  // namespace
