// Running a parsed replay script through the whole program on the headless platform.
#pragma once

#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "tools/replay/script.h"

// Queues the commands, runs start-up, the loop and exit, and returns the exit code: the
// program's own (0), or 1 when a snapshot could not be written. Exports and relative snapshot
// paths go to outDirectory, which must exist.
int RunReplay(const std::vector<ScriptCommand>& commands, const HeadlessConfig& config, const std::string& outDirectory);
