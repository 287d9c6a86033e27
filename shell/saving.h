// Saving the frame (Ctrl+S): the vector file in the save directory, an SVG beside it when asked
// for, and one line for each: the saved file's path on standard output, or on standard error
// why it could not be written. The drawing goes on either way.
#pragma once

#include <cstdint>
#include <string>

#include "export/export_recording.h"
#include "export/illustrator_export.h"

struct SaveSettings {
  std::string directory;                  // empty: the current directory
  bool svg = false;                       // an SVG beside every vector file
  std::string programName = "glyphorama"; // names the program in its messages
  // The frame's words recorded as it is drawn and written to the file afterwards in steps, with a
  // spin of the platform between them (the browser answers meanwhile); the recording's blocks kept
  // in `recordingStore` (null: in memory).
  bool inSteps = false;
  RecordingStore* recordingStore = nullptr;
};

// Saves the frame on the screen as the vector file named from tickCount in directory (empty:
// the current directory): the thick frame flashed and shown, one ordinary frame drawn and
// written, the border drawn and written and shown. The drawing happens whether or not the file
// can be written.
ExportOutcome ExportIllustrator(uint32_t tickCount, const std::string& directory);
// The vector file's name for a tick count, "glphrm%010i.ai" of it as a signed 32-bit number:
// glphrm0001234567.ai or glphrm-000000001.ai.
std::string ExportFileName(uint32_t tickCount);
// The thick frame flashed on the screen when an export starts: drawn over the last frame, not
// written.
void DrawExportFlash();

// Takes effect for the saves that follow; the count of failed saves starts again at 0.
void SetSaveSettings(const SaveSettings& settings);
// Saves the frame on the screen now (the export draws one frame of the current piece).
void SaveFrame();
// Saves since the last SetSaveSettings whose vector file or SVG could not be written.
int FailedSaves();
