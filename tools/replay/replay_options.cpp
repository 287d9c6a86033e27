/*
 * Turns the command line into a ReplayOptions, and checks the options a script brings along in its
 * first line. ParseReplayOptions goes through the words once, from left to right, and reports
 * failure through the action in its result. ScriptArgs hands back words and not settings: the
 * caller puts them in front of the command line's own and parses the whole again, so both
 * functions share the number parsers and the messages. Limits that depend on two options are
 * checked after the last word.
 */
#include "tools/replay/replay_options.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "tools/replay/recorder.h"
#include "tools/replay/replay_run.h"

namespace {

// The largest width or height of the display: a mouse message carries its point in two 16-bit
// signed words, so a wider window would have places no mouse reaches. 0 is a window with no
// pixels, which the program survives.
constexpr int kMaxSide = 32767;

// "WxH" as two numbers; false when it is not that form. A number too big for int32_t comes back
// as INT32_MAX (out of range anyway).
bool ParseSize(const char* text, int32_t* w, int32_t* h) {
  // Both numbers must use up the text: in 1024x768 the first stops at the x and the second at the
  // end, while 1024x768px fails. The outputs may have been written even when the answer is false.
  const char* end = text + std::strlen(text);
  auto number = [&](const char* from, int32_t* value) -> const char* {
    auto result = std::from_chars(from, end, *value);
    // from_chars leaves the value alone on overflow but still moves past the digits, so
    // 99999999999x5 has the right form and is refused by the callers' range check, with the
    // message about the range.
    if (result.ec == std::errc::result_out_of_range) *value = INT32_MAX;
    return result.ec == std::errc::invalid_argument || *from == '-' || *from == '+' ? nullptr : result.ptr;
  };
  const char* x = number(text, w);
  if (!x || *x != 'x') return false;
  const char* last = number(x + 1, h);
  return last == end;
}

constexpr char kSizeNeeds[] = "--size needs WxH, for example 1024x768";
constexpr char kStartTickNeeds[] = "--start-tick needs a number from 0 to 4294967295";

std::string SizeOutOfRange(const std::string& size) {
  return "--size " + size + ": the width and the height go from 0 to " + std::to_string(kMaxSide);
}

// A decimal tick count from 0 to 4294967295, nothing else.
bool ParseTick(const char* text, uint32_t* tick) {
  const char* end = text + std::strlen(text);
  // For an unsigned type from_chars takes no sign, and 4294967296 comes back as out of range, so
  // neither -1 nor a wrapped number gets through.
  auto result = std::from_chars(text, end, *tick);
  return result.ec == std::errc() && result.ptr == end && end != text;
}

// The options a script's first line "# args: OPTIONS" may give: those of the picture it was made
// for. The place the files go (--out) stays the user's.
bool TakesScriptOption(const std::string& option, bool* takesValue) {
  *takesValue = option != "--svg";
  // takesValue is set for unknown words too, and means something only when the answer is true.
  return option == "--size" || option == "--start-tick" || option == "--record" || option == "--svg";
}

}  // namespace

// The first word that settles the matter ends the parse: --help after a bad option is not reached,
// and a bad option after --help is not noticed. Repeated options overwrite each other, which lets
// Run put a script's options first.
ReplayOptions ParseReplayOptions(int argc, const char* const* argv) {
  ReplayOptions options;
  HeadlessConfig& config = options.config;
  auto fail = [&](const std::string& message) {
    options.action = ReplayOptions::Action::kFail;
    options.failure = message;
    return options;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Steps i onto the value, so that the loop does not read it as an option. A value may start
    // with a dash; null means the words ran out.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--help" || arg == "-h") {
      options.action = ReplayOptions::Action::kHelp;
      return options;
    } else if (arg == "--print-font") {
      options.action = ReplayOptions::Action::kPrintFont;
      return options;
    } else if (arg == "--size") {
      const char* v = value();
      if (!v || !ParseSize(v, &config.width, &config.height)) return fail(kSizeNeeds);
      if (config.width > kMaxSide || config.height > kMaxSide) return fail(SizeOutOfRange(v));
    } else if (arg == "--start-tick") {
      const char* v = value();
      if (!v || !ParseTick(v, &config.startTick)) return fail(kStartTickNeeds);
    } else if (arg == "--out") {
      const char* v = value();
      if (!v) return fail("--out needs a directory");
      options.out = v;
    } else if (arg == "--record") {
      const char* v = value();
      if (!v || !*v) return fail("--record needs a file, for example performance.gif");
      const std::string extension = std::filesystem::path(v).extension().string();
      if (extension != ".gif" && extension != ".mp4" && extension != ".webm")
        return fail(std::string("--record: cannot record ") + v + ": the file's extension chooses the format (.gif, .mp4, .webm)");
      if (!ReplayCanRecord(extension))
        return fail(extension == ".gif" ? "--record: this build has no GIF library"
                                        : "--record: this build cannot record video (.mp4, .webm): it has no FFmpeg libraries");
      options.record = v;
    } else if (arg == "--svg") {
      options.svg = true;
    } else if (arg == "--no-script-limits") {
      // Lifts the limits on the script only; the bounds on --size still hold.
      options.limited = false;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone - has size 1 and falls through to the script path, where it means standard input.
      return fail("unknown option " + arg + " (see --help)");
    } else if (options.scriptPath.empty()) {
      options.scriptPath = arg;
    } else {
      return fail("one script only (see --help)");
    }
  }
  const std::string& record = options.record;
  if (options.scriptPath.empty()) return fail("no script given (see --help)");
  // Tested after the loop because --size may follow --record, or replace a size given earlier.
  if (!record.empty() && (config.width == 0 || config.height == 0)) {
    const std::string size = std::to_string(config.width) + "x" + std::to_string(config.height);
    const std::string what = std::filesystem::path(record).extension() == ".gif" ? "a GIF" : "a video";
    return fail("--record: cannot record " + record + ": " + what + " cannot hold the empty " + size + " picture of --size " + size);
  }
  // The display may be up to 32767 wide but a video only 16384: 16384x100 passes and 16385x100 is
  // refused. A GIF is not held to this here.
  if (!record.empty() && std::filesystem::path(record).extension() != ".gif" &&
      (config.width > kMostVideoSide || config.height > kMostVideoSide)) {
    const std::string size = std::to_string(config.width) + "x" + std::to_string(config.height);
    const std::string most = std::to_string(kMostVideoSide);
    return fail("--record: cannot record " + record + ": a video cannot hold the " + size + " picture of --size " + size +
                " (at most " + most + "x" + most + ")");
  }
  return options;
}

std::string ScriptArgs(const std::string& source, std::vector<std::string>* args) {
  // Without a line end find gives npos, and substr then takes the whole text.
  std::string line = source.substr(0, source.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const std::string prefix = "# args:";
  if (line.compare(0, prefix.size(), prefix) != 0) return "";
  std::istringstream words(line.substr(prefix.size()));
  for (std::string word; words >> word;) args->push_back(word);
  for (size_t i = 0; i < args->size(); ++i) {
    const std::string& option = (*args)[i];
    bool takesValue;
    if (option == "--out") return "--out is not taken from a script: give it on the command line";
    if (!TakesScriptOption(option, &takesValue))
      return (option.size() > 1 && option[0] == '-' ? "unknown option " : "unexpected word ") + option;
    if (!takesValue) continue;
    // Moves on to the value, which the loop then skips: in "--size 800x600 --svg" i goes 0, 1, 2.
    if (++i == args->size()) return option + " needs a value";
    const std::string& v = (*args)[i];
    // The parsed numbers are thrown away; they are read here only so that a bad value is reported
    // against the script's first line. The values of --record are left to ParseReplayOptions.
    int32_t w, h;
    uint32_t tick;
    if (option == "--size" && !ParseSize(v.c_str(), &w, &h)) return kSizeNeeds;
    if (option == "--size" && (w > kMaxSide || h > kMaxSide)) return SizeOutOfRange(v);
    if (option == "--start-tick" && !ParseTick(v.c_str(), &tick)) return kStartTickNeeds;
  }
  return "";
}

