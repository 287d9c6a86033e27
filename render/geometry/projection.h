// The perspective projection of a world point onto the surface, written once for every path: the
// scalar one (F = float) and the lane types of render/simd.h (Floats4, Floats8), which apply it
// lane by lane. Each step is one single-precision operation in the same order whatever F is, so
// that every path gives the same bits (the build contracts no multiply-add).
//
// A world point (x, y, z) is pulled toward the centre (mid) by 1 / (z / 900 + 1), then scaled by
// unitScale about the centre and shifted by it once more: pixel = unit * (pull * (x - mid) + mid)
// + mid, and the same for y.
#pragma once

#include "render/simd.h"

// The float nearest 1 / 900: a point at depth z is pulled toward the centre by 1 / (z * this + 1).
constexpr float kDepthPull = 0.0011111111f;

// The pull toward the centre of points at depth z.
template <class F>
GLYPHORAMA_LANES_INLINE F PullAtDepth(F z) {
  return F(1.0f) / (z * F(kDepthPull) + F(1.0f));
}

// The pixel coordinate of a point `offset` from the centre `mid` along one axis, with its pull;
// unit is the surface's unitScale.
template <class F>
GLYPHORAMA_LANES_INLINE F PixelFromOffset(F offset, F pull, F mid, F unit) {
  return unit * (pull * offset + mid) + mid;
}

// The pixel coordinate of the world coordinate v along one axis whose centre is `mid`.
template <class F>
GLYPHORAMA_LANES_INLINE F ProjectCoordinate(F v, F pull, F mid, F unit) {
  return PixelFromOffset(v - mid, pull, mid, unit);
}
