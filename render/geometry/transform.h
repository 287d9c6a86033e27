// The transform state and its stack, and the projection of world points onto the surface.
//
// A local point is scaled, turned about y, then x, then z (Euler angles in degrees), and moved
// by the translation; every step is stored as a single-precision float before the next reads
// it. One world unit is unitScale pixels; (0, 0, 0) is the centre of the surface; y grows
// downward; z pulls a point toward the centre by 1 / (1 + z / 900) and shifts it down and to
// the right for positive z.
#pragma once

#include <cstddef>
#include <cstdint>

struct Point3 {
  float x, y, z;
};

struct TransformState {
  float translateX, translateY, translateZ;  // world position of the local origin
  float angleX, angleY, angleZ;              // degrees, never wrapped
  float scaleX, scaleY, scaleZ;
};

// Cosine and sine of each angle, always matching the angles they were computed from.
struct RotationCache {
  float cosX, sinX, cosY, sinY, cosZ, sinZ;
  float angleX, angleY, angleZ;  // the angles of the cached values
};

constexpr int32_t kTransformStackSize = 65535;

void PushTransform();
void PopTransform();

// A push now and its pop at the end of the block.
class TransformScope {
 public:
  TransformScope() { PushTransform(); }
  ~TransformScope() { PopTransform(); }
  TransformScope(const TransformScope&) = delete;
  TransformScope& operator=(const TransformScope&) = delete;
};

// Past the stack's capacity a push keeps nothing (the depth still counts, so pushes and pops
// stay paired). A caller that goes deeper keeps the states itself: before a push it asks
// whether the stack is full and keeps the current state; after the pop it puts that state back.
bool TransformStackFull();
const TransformState& CurrentTransform();
// Makes `state` the current transform state, its turns recomputed.
void SetTransform(const TransformState& state);

void Translate(float x, float y, float z);
void Rotate(float angle, float ax, float ay, float az);
void Scale(float sx, float sy, float sz);
void UpdateRotation();
void TransformPoint(Point3& point);
void ProjectPoint(Point3& point);

// Local points in three arrays, as many as `count` rounded up to a multiple of four (the arrays
// hold that many): each is transformed and projected exactly as TransformPoint and then
// ProjectPoint would do it, float operation for float operation, four at a time. The results go
// to outX, outY (the pixel position, as floats) and outZ (the world z), equally long.
void TransformProjectPoints(const float* xs, const float* ys, const float* zs, size_t count, float* outX, float* outY,
                            float* outZ);

// Where points are drawn: a transform state with its turns, and the surface's projection (its
// centre and its pixels a world unit).
struct Placement {
  TransformState state;
  RotationCache turns;
  float centreX, centreY, unitScale;
};
// The placement of what is drawn now.
Placement CurrentPlacement();
// TransformProjectPoints as it would go with `at` the current placement.
void PlacePoints(const Placement& at, const float* xs, const float* ys, const float* zs, size_t count, float* outX,
                 float* outY, float* outZ);
// The first half of TransformPoint for local points in three arrays (count a multiple of four):
// each point scaled and turned by the current state, before the translation, four at a time with
// the scalar code's float operations in its order. TransformPoint gives these plus the
// translation (Translate(x, y, z) moves the translation by the turn of (x, y, z)).
void RotatePoints(const float* xs, const float* ys, const float* zs, size_t count, float* outX, float* outY,
                  float* outZ);

// A Rotate call a piece will make: Rotate(degrees, ax, ay, az).
struct PlannedRotation {
  float degrees, ax, ay, az;
};
// Where each planned rotation starts: from the current state (each inside its own
// TransformScope, as the letters of a drum) or from where the one before it left the state (as
// the links of a chain).
enum class RotationsFrom { kHere, kTheOneBefore };
// Says which rotations the piece makes next, in order: the angles they turn to have their
// cosines and sines worked out together, several at a time, which is faster than one at a time
// as each is needed. Only speed depends on it: a rotation made otherwise is worked out as usual.
// At most kMaxPreparedAngles angles are kept (a call forgets those of the call before); returns
// how many of the rotations, from the first, they cover.
constexpr size_t kMaxPreparedAngles = 512;
size_t PrepareRotations(const PlannedRotation* rotations, size_t count, RotationsFrom from);

// The starting state: no translation or turn, unit scale, an empty stack.
void ResetTransform();
// Forgets the cosines and sines of recent angles (the renderer's shutdown): only speed depends on them.
void ForgetRecentCosineSines();
