#include "render/geometry/transform.h"

#include <array>
#include <cmath>
#include <cstring>

#include "render/export_sink.h"
#include "render/render_state.h"
#include "render/shortcuts.h"
#include "render/simd.h"
#include "render/surface.h"
#include "render/geometry/cosine_sine.h"
#include "render/geometry/projection.h"

namespace {

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Cosine and sine of the stored float radians, correctly rounded to float by the program's own
// arithmetic: the same on every platform, whatever its C library.
void ComputeCosineSine(float degrees, float& cosine, float& sine) {
  float radians = degrees * 0.017453293f;
  CosineSine(radians, cosine, sine);
}

// The values of ComputeCosineSine for recent angles, one slot for each angle's bits by a hash: an
// angle found in its slot gets the values computed for those very bits. Every slot starts as
// the angle 0, whose cosine is 1 and sine 0.
struct CosineSineSlot {
  uint32_t bits;
  float cosine, sine;
};
constexpr int kCosineSineCacheBits = 10;
using CosineSineCache = std::array<CosineSineSlot, 1 << kCosineSineCacheBits>;
constexpr CosineSineCache StartingCosineSines() {
  CosineSineCache cache{};
  for (CosineSineSlot& slot : cache) slot = {0, 1, 0};
  return cache;
}
CosineSineCache cosineSineCache = StartingCosineSines();

// The turns of the angles a piece said it will turn to next (PrepareRotations), in that order, and
// the next one to be asked for.
struct PreparedCosineSines {
  size_t count = 0, next = 0;
  uint32_t bits[kMaxPreparedAngles];
  float cosines[kMaxPreparedAngles], sines[kMaxPreparedAngles];
};
PreparedCosineSines prepared;

void CosineSineFor(float degrees, float& cosine, float& sine) {
  if (!ShortcutsOn()) {
    ComputeCosineSine(degrees, cosine, sine);
    return;
  }
  uint32_t bits;
  std::memcpy(&bits, &degrees, sizeof bits);
  if (prepared.next < prepared.count && prepared.bits[prepared.next] == bits) {
    cosine = prepared.cosines[prepared.next];
    sine = prepared.sines[prepared.next];
    ++prepared.next;
    return;
  }
  CosineSineSlot& slot = cosineSineCache[(bits * 0x9E3779B1u) >> (32 - kCosineSineCacheBits)];
  if (slot.bits != bits) {
    slot.bits = bits;
    ComputeCosineSine(degrees, slot.cosine, slot.sine);
  }
  cosine = slot.cosine;
  sine = slot.sine;
}

// A local point scaled and turned by a state, before the translation.
Point3 RotatePoint(const TransformState& s, const RotationCache& c, const Point3& p) {
  const float x = s.scaleX * p.x, y = s.scaleY * p.y, z = s.scaleZ * p.z;
  const float x1 = c.cosY * x + c.sinY * z;  // about y
  const float z1 = c.cosY * z - c.sinY * x;
  const float y2 = c.cosX * y + c.sinX * z1;  // about x
  const float z2 = c.cosX * z1 - c.sinX * y;
  return {c.cosZ * x1 - c.sinZ * y2, c.sinZ * x1 + c.cosZ * y2, z2};  // about z
}

#ifdef GLYPHORAMA_SSE2
// RotatePoint for four points at once: each step a single-precision operation on four lanes with
// the rounding of the scalar one.
class FourRotations {
 public:
  FourRotations(const TransformState& s, const RotationCache& c) {
    scaleX_ = _mm_set1_ps(s.scaleX), scaleY_ = _mm_set1_ps(s.scaleY), scaleZ_ = _mm_set1_ps(s.scaleZ);
    cosX_ = _mm_set1_ps(c.cosX), sinX_ = _mm_set1_ps(c.sinX);
    cosY_ = _mm_set1_ps(c.cosY), sinY_ = _mm_set1_ps(c.sinY);
    cosZ_ = _mm_set1_ps(c.cosZ), sinZ_ = _mm_set1_ps(c.sinZ);
  }
  void Turn(const float* xs, const float* ys, const float* zs, __m128& outX, __m128& outY, __m128& outZ) const {
    const __m128 x = _mm_mul_ps(scaleX_, _mm_loadu_ps(xs));
    const __m128 y = _mm_mul_ps(scaleY_, _mm_loadu_ps(ys));
    const __m128 z = _mm_mul_ps(scaleZ_, _mm_loadu_ps(zs));
    const __m128 x1 = _mm_add_ps(_mm_mul_ps(cosY_, x), _mm_mul_ps(sinY_, z));  // about y
    const __m128 z1 = _mm_sub_ps(_mm_mul_ps(cosY_, z), _mm_mul_ps(sinY_, x));
    const __m128 y2 = _mm_add_ps(_mm_mul_ps(cosX_, y), _mm_mul_ps(sinX_, z1));  // about x
    outZ = _mm_sub_ps(_mm_mul_ps(cosX_, z1), _mm_mul_ps(sinX_, y));
    outX = _mm_sub_ps(_mm_mul_ps(cosZ_, x1), _mm_mul_ps(sinZ_, y2));  // about z
    outY = _mm_add_ps(_mm_mul_ps(sinZ_, x1), _mm_mul_ps(cosZ_, y2));
  }

 private:
  __m128 scaleX_, scaleY_, scaleZ_, cosX_, sinX_, cosY_, sinY_, cosZ_, sinZ_;
};
#endif

// A point transformed by a state and projected as ProjectPoint does it.
void ProjectPointAt(float centreX, float centreY, float unitScale, Point3& p) {
  const float pull = PullAtDepth(p.z);
  p.x = ProjectCoordinate(p.x, pull, centreX, unitScale);
  p.y = ProjectCoordinate(p.y, pull, centreY, unitScale);
}

// TransformProjectPoints for the state s with its turns c and the projection about (centreX,
// centreY) at unitScale pixels a unit. Kept out of line: one copy for both of its callers.
[[gnu::noinline]] void PlacePointsAt(const TransformState& s, const RotationCache& c, float centreX, float centreY,
                          float unitScale, const float* xs, const float* ys, const float* zs, size_t count,
                          float* outX, float* outY, float* outZ) {
#ifdef GLYPHORAMA_SSE2
  // The steps of TransformPoint and ProjectPoint in the same order, each a single-precision
  // operation on four lanes with the rounding of the scalar one.
  const FourRotations turns(s, c);
  const __m128 moveX = _mm_set1_ps(s.translateX), moveY = _mm_set1_ps(s.translateY), moveZ = _mm_set1_ps(s.translateZ);
  const Floats4 midX(centreX), midY(centreY), unit(unitScale);
  for (size_t i = 0; i < count; i += 4) {
    __m128 x3, y3, z2;
    turns.Turn(xs + i, ys + i, zs + i, x3, y3, z2);
    const Floats4 worldX(_mm_add_ps(x3, moveX)), worldY(_mm_add_ps(y3, moveY)), worldZ(_mm_add_ps(z2, moveZ));
    const Floats4 pull = PullAtDepth(worldZ);
    ProjectCoordinate(worldX, pull, midX, unit).StoreUnaligned(outX + i);
    ProjectCoordinate(worldY, pull, midY, unit).StoreUnaligned(outY + i);
    worldZ.StoreUnaligned(outZ + i);
  }
#else
  for (size_t i = 0; i < count; ++i) {
    const Point3 turned = RotatePoint(s, c, {xs[i], ys[i], zs[i]});
    Point3 p = {turned.x + s.translateX, turned.y + s.translateY, turned.z + s.translateZ};
    ProjectPointAt(centreX, centreY, unitScale, p);
    outX[i] = p.x;
    outY[i] = p.y;
    outZ[i] = p.z;
  }
#endif
}

}  // namespace

size_t PrepareRotations(const PlannedRotation* rotations, size_t count, RotationsFrom from) {
  prepared.count = prepared.next = 0;
  if (!ShortcutsOn()) return count;
  // The angles each rotation turns to, as Rotate adds them up, in the order UpdateRotation turns
  // to them (x, y, z); an angle whose bits do not change is not turned to.
  const TransformState& s = renderer.transformState;
  float x = s.angleX, y = s.angleY, z = s.angleZ;
  float degrees[kMaxPreparedAngles];
  size_t n = 0, covered = 0;
  for (; covered < count; ++covered) {
    const PlannedRotation& r = rotations[covered];
    const float nextX = x + r.degrees * r.ax, nextY = y + r.degrees * r.ay, nextZ = z + r.degrees * r.az;
    const bool turnsX = !SameBits(nextX, x), turnsY = !SameBits(nextY, y), turnsZ = !SameBits(nextZ, z);
    if (n + size_t(turnsX) + size_t(turnsY) + size_t(turnsZ) > kMaxPreparedAngles) break;
    if (turnsX) degrees[n++] = nextX;
    if (turnsY) degrees[n++] = nextY;
    if (turnsZ) degrees[n++] = nextZ;
    if (from == RotationsFrom::kTheOneBefore) x = nextX, y = nextY, z = nextZ;
  }
  float radians[kMaxPreparedAngles];
  for (size_t i = 0; i < n; ++i) radians[i] = degrees[i] * 0.017453293f;  // as ComputeCosineSine
  CosineSines(radians, n, prepared.cosines, prepared.sines);
  std::memcpy(prepared.bits, degrees, n * sizeof *degrees);
  prepared.count = n;
  return covered;
}

void ForgetRecentCosineSines() { cosineSineCache = StartingCosineSines(); }

void ResetTransform() {
  renderer.transformState = kStartTransform;
  renderer.rotationCache = kStartRotation;
  renderer.transformDepth = 0;
  prepared.count = prepared.next = 0;
}

void UpdateRotation() {
  // Only an angle whose bits changed is recomputed; the result is the same as recomputing all.
  RotationCache& c = renderer.rotationCache;
  const TransformState& s = renderer.transformState;
  if (!SameBits(c.angleX, s.angleX)) CosineSineFor(c.angleX = s.angleX, c.cosX, c.sinX);
  if (!SameBits(c.angleY, s.angleY)) CosineSineFor(c.angleY = s.angleY, c.cosY, c.sinY);
  if (!SameBits(c.angleZ, s.angleZ)) CosineSineFor(c.angleZ = s.angleZ, c.cosZ, c.sinZ);
}

void PushTransform() {
  // Past the capacity the entry is not stored but still counted, so pushes and pops stay
  // paired (a caller that goes deeper keeps its states itself, see TransformStackFull).
  RenderState& r = renderer;
  if (r.transformDepth < kTransformStackSize) r.transformStack[r.transformDepth] = {r.transformState, r.rotationCache};
  if (r.transformDepth < INT32_MAX) ++r.transformDepth;
  if (r.exportSink) r.exportSink->BeginGroup();
}

void PopTransform() {
  RenderState& r = renderer;
  if (r.transformDepth > 0) {
    --r.transformDepth;
    if (r.transformDepth < kTransformStackSize) {
      r.transformState = r.transformStack[r.transformDepth].state;
      r.rotationCache = r.transformStack[r.transformDepth].cache;
    }
  }
  UpdateRotation();
  if (r.exportSink) r.exportSink->EndGroup();
}

bool TransformStackFull() { return renderer.transformDepth >= kTransformStackSize; }

const TransformState& CurrentTransform() { return renderer.transformState; }

void SetTransform(const TransformState& state) {
  renderer.transformState = state;
  UpdateRotation();
}

void Translate(float x, float y, float z) {
  Point3 p = {x, y, z};
  TransformPoint(p);
  TransformState& s = renderer.transformState;
  s.translateX = p.x;
  s.translateY = p.y;
  s.translateZ = p.z;
}

void Rotate(float angle, float ax, float ay, float az) {
  TransformState& s = renderer.transformState;
  s.angleX += angle * ax;
  s.angleY += angle * ay;
  s.angleZ += angle * az;
  UpdateRotation();
}

void Scale(float sx, float sy, float sz) {
  TransformState& s = renderer.transformState;
  s.scaleX *= sx;
  s.scaleY *= sy;
  s.scaleZ *= sz;
}

void TransformPoint(Point3& p) {
  const TransformState& s = renderer.transformState;
  const Point3 turned = RotatePoint(s, renderer.rotationCache, p);
  p.x = turned.x + s.translateX;
  p.y = turned.y + s.translateY;
  p.z = turned.z + s.translateZ;
}

void ProjectPoint(Point3& p) { ProjectPointAt(renderer.centreX, renderer.centreY, renderer.unitScale, p); }

void TransformProjectPoints(const float* xs, const float* ys, const float* zs, size_t count, float* outX, float* outY,
                            float* outZ) {
  const RenderState& r = renderer;
  PlacePointsAt(r.transformState, r.rotationCache, r.centreX, r.centreY, r.unitScale, xs, ys, zs, count, outX, outY,
                outZ);
}

Placement CurrentPlacement() {
  const RenderState& r = renderer;
  return {r.transformState, r.rotationCache, r.centreX, r.centreY, r.unitScale};
}

void PlacePoints(const Placement& at, const float* xs, const float* ys, const float* zs, size_t count, float* outX,
                 float* outY, float* outZ) {
  PlacePointsAt(at.state, at.turns, at.centreX, at.centreY, at.unitScale, xs, ys, zs, count, outX, outY, outZ);
}

void RotatePoints(const float* xs, const float* ys, const float* zs, size_t count, float* outX, float* outY,
                  float* outZ) {
#ifdef GLYPHORAMA_SSE2
  const FourRotations turns(renderer.transformState, renderer.rotationCache);
  for (size_t i = 0; i < count; i += 4) {
    __m128 x, y, z;
    turns.Turn(xs + i, ys + i, zs + i, x, y, z);
    _mm_storeu_ps(outX + i, x);
    _mm_storeu_ps(outY + i, y);
    _mm_storeu_ps(outZ + i, z);
  }
#else
  for (size_t i = 0; i < count; ++i) {
    const Point3 p = RotatePoint(renderer.transformState, renderer.rotationCache, {xs[i], ys[i], zs[i]});
    outX[i] = p.x;
    outY[i] = p.y;
    outZ[i] = p.z;
  }
#endif
}
