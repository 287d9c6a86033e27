// The tables of the batched lines; see line_tables.h.
#include "render/raster/line_tables.h"

#include <cstdlib>

// Static storage starts both tables zeroed, and BuildMediumLines relies on it: it writes only the
// first d offsets of a line.
ShortLines shortLines;
MediumLines mediumLines;

// Runs the line rule's integer stepping for every (dx, dy) in reach. The initial err settles ties
// by minor direction: (4, 2) takes minor offsets 0, 0, 1, 1, while (4, -2) takes 0, -1, -1, -2.
void BuildShortLines(int32_t rowBits) {
  for (int32_t dy = -kShortReach; dy <= kShortReach; ++dy) {
    for (int32_t dx = -kShortReach; dx <= kShortReach; ++dx) {
      const int32_t entry = ShortLineEntry(dx, dy);
      const bool xMajor = std::abs(dx) >= std::abs(dy);
      const int32_t dm = xMajor ? dx : dy, dn = xMajor ? dy : dx;
      const int32_t d = std::abs(dm), e = std::abs(dn);
      int32_t major = 0, minor = 0, err = dn >= 0 ? d - 1 : d;
      for (int32_t k = 0; k < kShortReach; ++k) shortLines.offsets[entry][k] = 0;
      for (int32_t k = 0; k < d; ++k) {
        const int32_t x = xMajor ? major : minor, y = xMajor ? minor : major;
        shortLines.offsets[entry][k] = y * rowBits + x;
        major += dm < 0 ? -1 : 1;
        err += 2 * e;
        // One subtraction is enough: err was below 2 * d and gained 2 * e, which is at most 2 * d.
        if (err >= 2 * d) {
          err -= 2 * d;
          minor += dn < 0 ? -1 : 1;
        }
      }
      shortLines.counts[entry] = d;
    }
  }
  shortLines.rowBits = rowBits;
}

void BuildMediumLines() {
  for (int32_t d = 0; d <= kMediumLength; ++d) {
    for (int32_t e = 0; e <= d; ++e) {
      for (int32_t falling = 0; falling < 2; ++falling) {
        int32_t minor = 0, err = falling ? d : d - 1;
        for (int32_t k = 0; k < d; ++k) {
          mediumLines.offsets[d][e][falling][k] = uint8_t(minor);
          err += 2 * e;
          if (err >= 2 * d) {
            err -= 2 * d;
            ++minor;
          }
        }
      }
    }
  }
  mediumLines.built = true;
}

// Resets only the markers, so the next Prepare call rebuilds; -1 matches no real row length.
void ForgetLineTables() {
  shortLines.rowBits = -1;
  mediumLines.built = false;
}
