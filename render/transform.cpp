#include "render/transform.h"

#include <cmath>
#include <cstring>

#include "render/export_stream.h"
#include "render/surface.h"

namespace {

constexpr TransformState kStartState = {0, 0, 0, 0, 0, 0, 1, 1, 1};
constexpr RotationCache kStartCache = {1, 0, 1, 0, 1, 0, 0, 0, 0};

// A stack entry keeps the cache with the state, so a pop restores both without recomputing
// sines; the values are the ones UpdateRotation would compute.
struct StackEntry {
  TransformState state;
  RotationCache cache;
};

StackEntry transformStack[kTransformStackSize];

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Cosine and sine in double from the stored float radians, rounded to float: the form that
// agrees across C libraries.
void TurnFor(float degrees, float& cosine, float& sine) {
  float radians = degrees * 0.017453293f;
  cosine = float(std::cos(double(radians)));
  sine = float(std::sin(double(radians)));
}

}  // namespace

TransformState transformState = kStartState;
RotationCache rotationCache = kStartCache;
int32_t transformDepth = 0;

void ResetTransform() {
  transformState = kStartState;
  rotationCache = kStartCache;
  transformDepth = 0;
}

void UpdateRotation() {
  // Only an angle whose bits changed is recomputed; the result is the same as recomputing all.
  RotationCache& c = rotationCache;
  const TransformState& s = transformState;
  if (!SameBits(c.angleX, s.angleX)) TurnFor(c.angleX = s.angleX, c.cosX, c.sinX);
  if (!SameBits(c.angleY, s.angleY)) TurnFor(c.angleY = s.angleY, c.cosY, c.sinY);
  if (!SameBits(c.angleZ, s.angleZ)) TurnFor(c.angleZ = s.angleZ, c.cosZ, c.sinZ);
}

void PushTransform() {
  // Past the capacity the entry is not stored but still counted, so pushes and pops stay
  // paired; callers never go that deep.
  if (transformDepth < kTransformStackSize) transformStack[transformDepth] = {transformState, rotationCache};
  if (transformDepth < INT32_MAX) ++transformDepth;
  if (exportActive) exportStream.Write(" u ");
}

void PopTransform() {
  if (transformDepth > 0) {
    --transformDepth;
    if (transformDepth < kTransformStackSize) {
      transformState = transformStack[transformDepth].state;
      rotationCache = transformStack[transformDepth].cache;
    }
  }
  UpdateRotation();
  if (exportActive) exportStream.Write(" U ");
}

void Translate(float x, float y, float z) {
  Point3 p = {x, y, z};
  TransformPoint(p);
  transformState.translateX = p.x;
  transformState.translateY = p.y;
  transformState.translateZ = p.z;
}

void Rotate(float angle, float ax, float ay, float az) {
  transformState.angleX += angle * ax;
  transformState.angleY += angle * ay;
  transformState.angleZ += angle * az;
  UpdateRotation();
}

void Scale(float sx, float sy, float sz) {
  transformState.scaleX *= sx;
  transformState.scaleY *= sy;
  transformState.scaleZ *= sz;
}

void TransformPoint(Point3& p) {
  const TransformState& s = transformState;
  const RotationCache& c = rotationCache;
  const float x = s.scaleX * p.x, y = s.scaleY * p.y, z = s.scaleZ * p.z;
  const float x1 = c.cosY * x + c.sinY * z;  // about y
  const float z1 = c.cosY * z - c.sinY * x;
  const float y2 = c.cosX * y + c.sinX * z1;  // about x
  const float z2 = c.cosX * z1 - c.sinX * y;
  const float x3 = c.cosZ * x1 - c.sinZ * y2;  // about z
  const float y3 = c.sinZ * x1 + c.cosZ * y2;
  p.x = x3 + s.translateX;
  p.y = y3 + s.translateY;
  p.z = z2 + s.translateZ;
}

void ProjectPoint(Point3& p) {
  p.x = p.x - centreX;
  p.y = p.y - centreY;
  const float c = 1.0f / (p.z * 0.0011111111f + 1.0f);  // 0.0011111111: the float nearest 1/900
  p.x = c * p.x + centreX;
  p.y = c * p.y + centreY;
  p.x = unitScale * p.x + centreX;
  p.y = unitScale * p.y + centreY;
}
