// The blinking text cursor every piece that takes text draws: filled for the first half of
// every second since the piece became current, an outline for the second half.
#pragma once

#include <cstdint>

#include "render/primitives.h"

inline void DrawCursor(int32_t elapsedMs, float x1, float y1, float z1, float x2, float y2, float z2) {
  if (elapsedMs % 1000 >= 500)
    DrawQuadOutline(x1, y1, z1, x2, y2, z2);
  else
    DrawQuadFilled(x1, y1, z1, x2, y2, z2);
}
