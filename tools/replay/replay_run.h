// Running a parsed replay script through the whole program on the headless platform.
#pragma once

#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "shell/script.h"

class Recorder;

// What a replay writes besides its snapshots and exports.
struct ReplayOutputs {
  std::string recordPath;  // not empty: every present recorded into this GIF or video (by its extension)
  bool svg = false;        // an SVG beside every export's vector file
  bool progress = false;   // a progress line on standard error, updated in place, once a run is long
  Recorder* recorder = nullptr;  // not null: every present recorded by this one, opened already (recordPath unused)
};

// Whether this build can record into a file of this extension: .gif with giflib, .mp4 and .webm
// with FFmpeg's libraries.
bool ReplayCanRecord(const std::string& extension);

// Queues the commands, runs start-up, the loop and exit, and returns the exit code: the
// program's own (0), or 1 when a snapshot, the recording, a saved frame or its SVG could not be
// written.
// Exports and relative snapshot paths go to outDirectory, which must exist; recordPath is taken
// as it is.
int RunReplay(const std::vector<ScriptCommand>& commands, const HeadlessConfig& config, const std::string& outDirectory,
              const ReplayOutputs& outputs = {});
