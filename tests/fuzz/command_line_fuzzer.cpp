// Command lines from strangers (a desktop entry, a launcher, a script): the input is the
// arguments, separated by zero bytes, read by both programs' parsers without running anything.
// Whatever they take must be in range, and whatever they refuse must say why.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "tools/replay/replay_options.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words = {"program"};
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) words.emplace_back();
    else if (words.size() == 1) words.emplace_back(1, char(data[i]));
    else words.back() += char(data[i]);
  }
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  argv.push_back(nullptr);
  const int argc = int(words.size());

  const CommandLine line = ParseCommandLine(argc, argv.data());
  if (line.action == CommandLine::Action::kRefuse) {
    Check(!line.refusal.empty());
  } else if (line.action == CommandLine::Action::kRun) {
    const ScreenSettings& s = line.screen;
    Check(s.display >= -1 && s.display <= 999);
    Check((s.windowWidth == 0 && s.windowHeight == 0) ||
          (s.windowWidth >= 1 && s.windowHeight >= 1 && s.windowWidth <= 16384 && s.windowHeight <= 16384));
    Check(!line.loop || !line.playPath.empty());
  }

  const ReplayOptions options = ParseReplayOptions(argc, argv.data());
  if (options.action == ReplayOptions::Action::kFail) {
    Check(!options.failure.empty());
  } else if (options.action == ReplayOptions::Action::kRun) {
    Check(!options.scriptPath.empty());
    Check(options.config.width >= 0 && options.config.height >= 0 && options.config.width <= 32767 &&
          options.config.height <= 32767);
    Check(options.record.empty() || (options.config.width > 0 && options.config.height > 0));
  }

  // The same words as a script's first line.
  std::string first = "# args:";
  for (size_t i = 1; i < words.size(); ++i) first += " " + words[i];
  std::vector<std::string> scriptArgs;
  ScriptArgs(first, &scriptArgs);
  return 0;
}
