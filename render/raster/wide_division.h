// Exact integer arithmetic for the clipping of lines and the edges of polygons: a 128-bit
// integer, and division rounded down or up where C++ rounds toward zero.
#pragma once

// Setup arithmetic for lines and edges that span the whole 32-bit range needs more than 64 bits
// (k * dy reaches 2^64); the per-pixel stepping stays in 64 bits.
__extension__ typedef __int128 Int128;

template <typename Wide>
Wide FloorDiv(Wide a, Wide b) {  // b > 0
  Wide q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

template <typename Wide>
Wide CeilDiv(Wide a, Wide b) {  // b > 0
  Wide q = a / b;
  return (a % b != 0 && a > 0) ? q + 1 : q;
}
