// Saving the frame on the screen as a vector drawing in the Illustrator PostScript format: the
// file is opened, the export switch set and one ordinary frame drawn, while the transform stack
// and the primitives write their own paths. A coloured border and a trailer close the file.
//
// The file, "glphrm%010i.ai" from the tick count as a signed 32-bit number, is written as every
// output is (render/output_file.h): a file is replaced only once every byte has reached it, so a
// file that cannot be written leaves no trace, and the drawing goes on as usual.
#pragma once

#include <cstdint>
#include <string>

// The file name for a tick count, e.g. glphrm0001234567.ai or glphrm-000000001.ai.
std::string ExportFileName(uint32_t tickCount);

// What became of an export: where its file is, and why it could not be written (empty when it
// was written whole).
struct ExportOutcome {
  std::string path;
  std::string error;
};

// drawFrame: clears, draws the current piece and presents (the shell's frame tick).
// directory: where the file goes; empty for the current directory.
ExportOutcome ExportIllustrator(uint32_t tickCount, const std::string& directory, void (*drawFrame)());
