// The tables of the batched lines (RasterLines): the pixels of the short lines and the minor
// offsets of the medium ones, each built once by the exact integer stepping of the line rule
// (RasterLine's), so that a table entry is the pixel the exact line sets.
//
// Pixel k (0 <= k < d) of a line with major length d and minor length e lies k steps along the
// major axis and off(k) = floor((c + 2e*k) / 2d) steps along the minor one, c = d - 1 for a
// rising minor coordinate and d for a falling one: the count of minor steps the exact stepping
// has taken by then.
#pragma once

#include <cstdint>

// Lines that reach at most kShortReach in both directions: nearly every stroke of a glyph at
// screen sizes. Lines up to kMediumLength long take their minor offsets from the medium table.
constexpr int32_t kShortReach = 16;
constexpr int32_t kShortSide = 2 * kShortReach + 1;  // 33: the entry index is row * 32 + row + column
constexpr int32_t kMediumLength = 32;

// The index of the short line (dx, dy), |dx| and |dy| at most kShortReach, in ShortLines.
constexpr int32_t ShortLineEntry(int32_t dx, int32_t dy) { return (dy + kShortReach) * kShortSide + dx + kShortReach; }

// The short lines: for every (dx, dy) within kShortReach, the bit addresses of the line's pixels
// relative to its first, in the order of the stepping, on bitmaps of rowBits bits a row (stride
// * 8); the entries past a line's count are 0.
struct ShortLines {
  int32_t rowBits = -1;  // the row the table was built for; -1 before it is built
  alignas(16) int32_t offsets[kShortSide * kShortSide][kShortReach];
  int32_t counts[kShortSide * kShortSide];  // pixels of each line: max(|dx|, |dy|)
};
extern ShortLines shortLines;

// Builds shortLines for rows of rowBits bits; PrepareShortLines only when it is built for others.
void BuildShortLines(int32_t rowBits);
inline void PrepareShortLines(int32_t rowBits) {
  if (shortLines.rowBits != rowBits) BuildShortLines(rowBits);
}

// The medium lines: for every major length d <= kMediumLength, minor length e <= d and minor
// direction (0 rising, 1 falling), the minor offset off(k) of pixel k; the entries past d are 0.
// Unlike the short lines these do not depend on the stride.
struct MediumLines {
  bool built = false;
  alignas(16) uint8_t offsets[kMediumLength + 1][kMediumLength + 1][2][kMediumLength];
};
extern MediumLines mediumLines;

// Forgets both tables (the renderer's shutdown): they are built again when next needed.
void ForgetLineTables();

// Builds mediumLines; PrepareMediumLines only the first time.
void BuildMediumLines();
inline void PrepareMediumLines() {
  if (!mediumLines.built) BuildMediumLines();
}
