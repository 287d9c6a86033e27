#include "shell/command_line.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "shell/saving.h"
#include "shell/script.h"
#include "shell/session_playing.h"
#include "shell/session_recording.h"

namespace {

constexpr char kHelp[] = R"(usage: glyphorama [--save-dir DIR] [--svg] [--display N] [--window WxH]
                  [--record-session FILE] [--play FILE [--loop] [--no-script-limits]]
       glyphorama --help | --version

Glyphorama is interactive typographic art: it takes the whole screen, and what you type becomes
three-dimensional line drawings of letters that turn, curl, fly off, float away, fan out into
trees or replay the rhythm of your typing, black on white. A title opens it.

Keys:
  0 to 9      switch to another piece: 0 the chain, 1 the launch, 2 annotate, 3 the ball,
              4 the ring, 5 lines, 6 the drum, 7 the grid recorder, 8 the character map, 9 the tree
  letters, space, Enter, Backspace, arrows
              play the current piece
  Ctrl+S      save the frame as a vector drawing (Adobe Illustrator's format)
  Ctrl+V      type the clipboard's text into the current piece
  Escape      quit

Ctrl+S saves glphrmNNNNNNNNNN.ai, named from the system's millisecond clock, into the current
directory or the one given with --save-dir; it prints the saved file's path on standard output,
or on standard error why it could not be saved.

Options:
  --save-dir DIR  save into DIR (made if missing) instead of the current directory
  --svg           also save an SVG beside every vector drawing (glphrmNNNNNNNNNN.svg)
  --display N     show on display N instead of the first, 0 (the others are 1, 2, ... in the
                  system's order)
  --window WxH    a normal window of W x H pixels, which can be resized, instead of the full
                  screen
  --record-session FILE
                  record the performance into FILE as a replay script: every key, paste, mouse
                  move and size change with its timing, written as you play (if the program is
                  cut short, at most the last second is missing); glyphorama-replay FILE remakes
                  it as stills, animations and vector drawings at any size, --play plays it.
                  An existing file is never replaced
  --play FILE     play the performance of a replay script (a recorded session, or one written
                  by hand) on the screen at its own pace, then quit. The keyboard does nothing
                  but quit with Escape; the script's clipboard lines are its pastes' text
                  FILE may also be the text of a link to a performance (...#play=...), as
                  the page in the browser writes them
  --loop          with --play: whenever the performance ends, start it again from the title
  --no-script-limits
                  with --play: play a script beyond the limits a script from somebody else is
                  held to (at most 1 MB, an hour of the virtual clock, 65536 bytes a paste)
  --help          print this and exit
  --version       print the version and exit

glyphorama-replay runs the program from a script, without a screen, to make stills, animated
GIFs and videos, vector drawings and SVGs (see glyphorama-replay --help).
)";

ScreenSettings screen;

// The largest side of a window: what a display's driver may be asked for.
constexpr int32_t kMaxWindowSide = 16384;

// A decimal number from low to high, nothing else.
bool ParseNumber(const std::string& text, int low, int high, int* value) {
  const char* end = text.data() + text.size();
  auto result = std::from_chars(text.data(), end, *value);
  return result.ec == std::errc() && result.ptr == end && *value >= low && *value <= high;
}

// "WxH" as two numbers; false when it is not that form or a number is out of int32_t's range.
bool ParseSize(const std::string& text, int32_t* width, int32_t* height) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  int w, h;
  if (!ParseNumber(text.substr(0, x), 0, INT32_MAX, &w) || !ParseNumber(text.substr(x + 1), 0, INT32_MAX, &h)) return false;
  *width = w, *height = h;
  return true;
}

bool Refuse(const std::string& message, int* exitCode) {
  std::fprintf(stderr, "glyphorama: %s\n", message.c_str());
  *exitCode = 2;
  return false;
}

}  // namespace

bool HandleCommandLine(int argc, const char* const* argv, int* exitCode) {
  SaveSettings save;
  ScreenSettings chosen;
  std::string recordPath, playPath;
  bool loop = false, limited = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // The value of an option: the next argument, not empty.
    auto value = [&]() -> const char* { return i + 1 < argc && *argv[i + 1] ? argv[++i] : nullptr; };
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      *exitCode = 0;
      return false;
    } else if (arg == "--version") {
      std::printf("glyphorama %s\n", GLYPHORAMA_VERSION);
      *exitCode = 0;
      return false;
    } else if (arg == "--save-dir") {
      const char* v = value();
      if (!v) return Refuse("--save-dir needs a directory (see --help)", exitCode);
      save.directory = v;
    } else if (arg == "--svg") {
      save.svg = true;
    } else if (arg == "--display") {
      const char* v = value();
      if (!v || !ParseNumber(v, 0, 999, &chosen.display))
        return Refuse("--display needs a display's number: 0, 1, ... (see --help)", exitCode);
    } else if (arg == "--window") {
      const char* v = value();
      if (!v || !ParseSize(v, &chosen.windowWidth, &chosen.windowHeight))
        return Refuse("--window needs WxH, for example 1280x720 (see --help)", exitCode);
      if (chosen.windowWidth < 1 || chosen.windowHeight < 1 || chosen.windowWidth > kMaxWindowSide ||
          chosen.windowHeight > kMaxWindowSide)
        return Refuse("--window " + std::string(v) + ": the width and the height go from 1 to " +
                          std::to_string(kMaxWindowSide),
                      exitCode);
    } else if (arg == "--record-session") {
      const char* v = value();
      if (!v) return Refuse("--record-session needs a file (see --help)", exitCode);
      recordPath = v;
    } else if (arg == "--play") {
      const char* v = value();
      if (!v) return Refuse("--play needs a script (see --help)", exitCode);
      playPath = v;
    } else if (arg == "--loop") {
      loop = true;
    } else if (arg == "--no-script-limits") {
      limited = false;
    } else {
      return Refuse("unknown " + std::string(arg.size() > 1 && arg[0] == '-' ? "option " : "argument ") + arg +
                        " (see --help)",
                    exitCode);
    }
  }
  if (loop && playPath.empty()) return Refuse("--loop plays again what --play plays: give --play FILE", exitCode);
  if (loop && !recordPath.empty())
    return Refuse("--record-session cannot record a --loop: a script cannot start the program again", exitCode);
  if (!save.directory.empty()) {
    // Made now, so that a directory that cannot be had is told before the screen is taken.
    std::error_code error;
    std::filesystem::create_directories(save.directory, error);
    if (!std::filesystem::is_directory(save.directory))
      return Refuse("cannot save into " + save.directory + ": " +
                        (error ? error.message() : std::string(std::strerror(ENOTDIR))),
                    exitCode);
  }
  std::string error;
  StopPlaying();
  const ScriptLimits limits;
  if (!playPath.empty() && !LoadPlay(playPath, loop, &error, limited ? &limits : nullptr)) return Refuse(error, exitCode);
  // Last, so that nothing refused leaves a file behind.
  if (!recordPath.empty() && !OpenSessionRecording(recordPath, &error)) {
    StopPlaying();
    return Refuse("--record-session " + recordPath + ": " + error, exitCode);
  }
  SetSaveSettings(save);
  screen = chosen;
  return true;
}

const ScreenSettings& CommandLineScreen() { return screen; }

std::string DisplayRefusal(int display, int count) {
  const std::string there = count < 1    ? "there are no displays"
                            : count == 1 ? "there is 1 display (0)"
                            : count == 2 ? "there are 2 displays (0 and 1)"
                                         : "there are " + std::to_string(count) + " displays (0 to " + std::to_string(count - 1) + ")";
  return "glyphorama: --display " + std::to_string(display) + ": " + there;
}
