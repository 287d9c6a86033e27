// glyphorama-replay's command line and a script's "# args:" line, read from their words alone:
// nothing is made, opened or read, so that the replay tool refuses bad arguments before it runs.
#pragma once

#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"

struct ReplayOptions {
  enum class Action { kRun, kHelp, kPrintFont, kFail };
  Action action = Action::kRun;
  std::string failure;  // kFail: why, in one line (without the program's name)
  HeadlessConfig config;
  bool svg = false;
  bool limited = true;  // a script held to the limits of a stranger's (--no-script-limits: not)
  std::string out = ".", scriptPath, record;
};
ReplayOptions ParseReplayOptions(int argc, const char* const* argv);

// The options of the script's first line, if it is "# args: OPTIONS", split on blanks (no
// quoting) and checked; the empty string when they are fine, otherwise why not.
std::string ScriptArgs(const std::string& source, std::vector<std::string>* args);
