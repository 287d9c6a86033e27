/*
 * Turns the program's arguments into settings and decides whether it may start. HandleCommandLine
 * splices the options files into the argument list, has ParseCommandLine read the words into a
 * CommandLine without touching the disk, and then applies the result: it checks folders, loads the
 * performance, opens the recording and hands the settings on. A wrong word or a failed step ends
 * in one line on standard error and exit code 2. The gallery, save and screen settings are set at
 * the very end, so a refusal leaves them as they were. The platform later gets the chosen display
 * and window through CommandLineScreen.
 */
#include "shell/command_line.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "shell/gallery.h"
#include "shell/saving.h"
#include "shell/script.h"
#include "shell/session_playing.h"
#include "shell/session_recording.h"

namespace {

// Printed as it stands with fputs, so a percent sign needs no doubling. The numbers in it are
// typed by hand: the idle range of 1 to 86400 repeats kMaxIdleSeconds and the 90 repeats the
// default of GallerySettings::idleSeconds, so a change to either must be made here too.
constexpr char kHelp[] = R"(usage: glyphorama [--save-dir DIR] [--svg] [--display N] [--window WxH]
                  [--record-session FILE] [--play FILE [--loop]]
                  [--attract FILE [--idle SECONDS]] [--kiosk] [--options FILE]
                  [--no-script-limits]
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
                  but quit with Escape; the script's clipboard lines are its pastes' text.
                  FILE may also be the text of a link to a performance (...#play=...), as
                  the page in the browser writes them
  --loop          with --play: whenever the performance ends, start it again from the title
  --attract FILE  for a gallery: play the performance of FILE again and again until a visitor
                  types; the first key starts the program afresh from the title, every key
                  live; after --idle seconds without a key the performance plays again. With
                  --record-session FILE each visitor's session is recorded into a numbered file
                  of its own (FILE-000001.replay, ...)
  --idle SECONDS  with --attract: the seconds without a key (1 to 86400, 90 if not given) after
                  which a visitor's session ends
  --kiosk         for an unattended screen: Escape and the window's close command do nothing,
                  Ctrl+S saves nothing (unless --save-dir is given), the screen is kept from
                  sleeping; a line on standard output at every start and end of a visitor's
                  session and of the performance's loop. SIGTERM and SIGINT still end it
  --options FILE  take options from FILE, one a line ("--idle 120"; the rest of the line is the
                  option's value, spaces and all; # starts a comment), as if given here
  --no-script-limits
                  with --play or --attract: play a script beyond the limits a script from somebody else is
                  held to (at most 1 MB, an hour of the virtual clock, 65536 bytes a paste)
  --help          print this and exit
  --version       print the version and exit

glyphorama-replay runs the program from a script, without a screen, to make stills, animated
GIFs and videos, vector drawings and SVGs (see glyphorama-replay --help).
)";

// Keeps its defaults until HandleCommandLine succeeds; CommandLineScreen hands out a reference to
// it.
ScreenSettings screen;

// The largest side of a window: what a display's driver may be asked for.
constexpr int32_t kMaxWindowSide = 16384;

// A decimal number from low to high, nothing else.
bool ParseNumber(const std::string& text, int low, int high, int* value) {
  const char* end = text.data() + text.size();
  // from_chars skips no blanks and takes no plus sign, and it stops at the first character that is
  // no digit. Comparing ptr with end is therefore what refuses "12a", while an empty text fails
  // with an error code.
  auto result = std::from_chars(text.data(), end, *value);
  // The order matters: on a parse error *value is not written and may be uninitialised, so it is
  // compared last. A number outside low to high has already been stored when false is returned, so
  // callers must not use *value then.
  return result.ec == std::errc() && result.ptr == end && *value >= low && *value <= high;
}

// "WxH" as two numbers; false when it is not that form or a number is out of int32_t's range.
bool ParseSize(const std::string& text, int32_t* width, int32_t* height) {
  // Splits at the first x: "1280x720" gives x = 4, then "1280" and "720". "1280x" leaves an empty
  // second half and "1x2x3" leaves "2x3"; ParseNumber refuses both.
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  int w, h;
  // Zero passes here, so that --window can answer 0x720 with the allowed range instead of calling
  // it malformed. The outputs are written once both halves have parsed.
  if (!ParseNumber(text.substr(0, x), 0, INT32_MAX, &w) || !ParseNumber(text.substr(x + 1), 0, INT32_MAX, &h)) return false;
  *width = w, *height = h;
  return true;
}

// Returns false so that HandleCommandLine can report, set the exit code and leave in a single
// return statement.
bool Refuse(const std::string& message, int* exitCode) {
  std::fprintf(stderr, "glyphorama: %s\n", message.c_str());
  *exitCode = 2;
  return false;
}

// The options of an options file, one a line: the option, then after blanks the rest of the
// line as its value. Only ever the program's own arguments: nothing is run, expanded or put in
// the environment. False with the reason when the file cannot be read or a line is no option.
bool ReadOptionsFile(const std::string& path, std::vector<std::string>* args, std::string* error) {
  std::string text;
  if (!ReadTextFile(path, &text, error)) return false;
  constexpr char kBlanks[] = " \t\r\f\v";
  int number = 0;
  for (std::string& line : TextLines(text)) {
    // Counted before blank lines and comments are skipped, so the number in an error message is
    // the line's place in the file.
    ++number;
    const size_t first = line.find_first_not_of(kBlanks);
    // A # counts as a comment when it is the first character after the blanks. Further along it
    // belongs to the value, so a path may contain one.
    if (first == std::string::npos || line[first] == '#') continue;
    // Trims both ends: in "  --idle 120  " first is 2 and the last character kept is at 11, so 10
    // characters remain, "--idle 120".
    line = line.substr(first, line.find_last_not_of(kBlanks) + 1 - first);
    const size_t blank = line.find_first_of(kBlanks);
    const std::string option = line.substr(0, blank);
    // Checks the form alone; an unknown name such as --foo goes through and is refused by
    // ParseCommandLine. Refusing --options here keeps an options file from naming another one, or
    // itself without end.
    if (option.size() < 3 || option.compare(0, 2, "--") != 0 || option == "--options")
      return *error = path + ":" + std::to_string(number) + ": not an option of the program: " + option, false;
    args->push_back(option);
    // The value is pushed as one argument with its inner spaces, so a directory name needs no
    // quotes. The search for its start cannot fail, because the line's trailing blanks are already
    // gone.
    if (blank != std::string::npos) args->push_back(line.substr(line.find_first_not_of(kBlanks, blank)));
  }
  return true;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  // Hands back a copy of line with whatever was parsed so far; the action tells the caller to use
  // nothing but the refusal.
  auto refuse = [&](const std::string& message) {
    line.action = CommandLine::Action::kRefuse;
    line.refusal = message;
    return line;
  };
  bool idleGiven = false;
  const size_t count = args.size();
  for (size_t i = 0; i < count; ++i) {
    // Stays bound to the option's own word even after value() has moved i on to the next one. The
    // pointer value() returns points into args. Where an option is repeated, the later value
    // replaces the earlier.
    const std::string& arg = args[i];
    // The value of an option: the next argument, not empty.
    auto value = [&]() -> const char* { return i + 1 < count && !args[i + 1].empty() ? args[++i].c_str() : nullptr; };
    // Ends the parsing at once: words after --help are not looked at, while a wrong word before it
    // has already been refused.
    if (arg == "--help" || arg == "-h") {
      line.action = CommandLine::Action::kHelp;
      return line;
    } else if (arg == "--version") {
      line.action = CommandLine::Action::kVersion;
      return line;
    } else if (arg == "--save-dir") {
      const char* v = value();
      if (!v) return refuse("--save-dir needs a directory (see --help)");
      line.save.directory = v;
    } else if (arg == "--svg") {
      line.save.svg = true;
    } else if (arg == "--display") {
      const char* v = value();
      if (!v || !ParseNumber(v, 0, 999, &line.screen.display))
        return refuse("--display needs a display's number: 0, 1, ... (see --help)");
    } else if (arg == "--window") {
      const char* v = value();
      ScreenSettings& s = line.screen;
      if (!v || !ParseSize(v, &s.windowWidth, &s.windowHeight))
        return refuse("--window needs WxH, for example 1280x720 (see --help)");
      // In ScreenSettings 0 x 0 stands for the full screen, so a typed zero must not get through.
      if (s.windowWidth < 1 || s.windowHeight < 1 || s.windowWidth > kMaxWindowSide || s.windowHeight > kMaxWindowSide)
        return refuse("--window " + std::string(v) + ": the width and the height go from 1 to " +
                      std::to_string(kMaxWindowSide));
    } else if (arg == "--record-session") {
      const char* v = value();
      if (!v) return refuse("--record-session needs a file (see --help)");
      line.recordPath = v;
    } else if (arg == "--play") {
      const char* v = value();
      if (!v) return refuse("--play needs a script (see --help)");
      line.playPath = v;
    } else if (arg == "--loop") {
      line.loop = true;
    } else if (arg == "--attract") {
      const char* v = value();
      if (!v) return refuse("--attract needs a script (see --help)");
      line.attractPath = v;
    } else if (arg == "--idle") {
      const char* v = value();
      // The upper limit also keeps GalleryTurn's 32-bit product in range: 86400 s times 1000 is
      // 86,400,000 ms, far below 2^32.
      if (!v || !ParseNumber(v, 1, kMaxIdleSeconds, &line.gallery.idleSeconds))
        return refuse("--idle needs a number of seconds from 1 to " + std::to_string(kMaxIdleSeconds) + " (see --help)");
      // Remembered apart, because a typed --idle 90 looks the same as the default and would escape
      // the check for --attract below.
      idleGiven = true;
    } else if (arg == "--kiosk") {
      line.gallery.kiosk = true;
    } else if (arg == "--no-script-limits") {
      line.limited = false;
    } else {
      // A lone "-" or an empty word is called an argument, anything longer that begins with a dash
      // an option.
      return refuse("unknown " + std::string(arg.size() > 1 && arg[0] == '-' ? "option " : "argument ") + arg +
                    " (see --help)");
    }
  }
  // Combinations are judged after the last word, so the order of the options does not matter:
  // --loop may come before its --play.
  if (!line.attractPath.empty() && !line.playPath.empty())
    return refuse("--attract and --play both play a performance: give one of them");
  // This also refuses --loop beside --attract, whose performance is always loaded to repeat.
  if (line.loop && line.playPath.empty()) return refuse("--loop plays again what --play plays: give --play FILE");
  if (line.loop && !line.recordPath.empty())
    return refuse("--record-session cannot record a --loop: a script cannot start the program again");
  if (idleGiven && line.attractPath.empty())
    return refuse("--idle is how long a visitor's session waits for a key: give --attract FILE");
  return line;
}

// Drops the program's name; an argc of 0 gives an empty list. Options files are not expanded on
// this path, so --options is refused as unknown.
CommandLine ParseCommandLine(int argc, const char* const* argv) {
  return ParseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0)));
}

bool HandleCommandLine(int argc, const char* const* argv, int* exitCode) {
  // The arguments, with the options of an options file in its place.
  std::vector<std::string> args;
  // The files are read before any word is parsed, so an unreadable one is refused even when --help
  // stands before it. Since the words go in where the file was named, a later --idle 30 overrides
  // an --idle 120 from the file.
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) != "--options") {
      args.push_back(argv[i]);
      continue;
    }
    if (i + 1 >= argc || !*argv[i + 1]) return Refuse("--options needs a file (see --help)", exitCode);
    std::string error;
    if (!ReadOptionsFile(argv[++i], &args, &error)) return Refuse(error, exitCode);
  }
  CommandLine line = ParseCommandLine(args);
  switch (line.action) {
    case CommandLine::Action::kHelp:
      std::fputs(kHelp, stdout);
      *exitCode = 0;
      return false;
    case CommandLine::Action::kVersion:
      std::printf("glyphorama %s\n", GLYPHORAMA_VERSION);
      *exitCode = 0;
      return false;
    case CommandLine::Action::kRefuse: return Refuse(line.refusal, exitCode);
    case CommandLine::Action::kRun: break;
  }
  const std::string& recordPath = line.recordPath;
  const std::string& attractPath = line.attractPath;
  // These are checks only, nothing is created: gallery.cpp opens a file when a visitor takes over.
  // An empty folder means the current directory and needs no check.
  if (!attractPath.empty() && !recordPath.empty()) {
    // Each visitor's session gets a numbered file when it starts: its folder must be there now.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(recordPath).parent_path();
    if (std::filesystem::is_directory(recordPath, error))
      return Refuse("--record-session " + recordPath + ": " + std::strerror(EISDIR), exitCode);
    if (!folder.empty() && !std::filesystem::is_directory(folder, error))
      return Refuse("--record-session " + recordPath + ": " + std::strerror(ENOENT), exitCode);
  }
  const SaveSettings& save = line.save;
  if (!save.directory.empty()) {
    // Made now, so that a directory that cannot be had is told before the screen is taken.
    std::error_code error;
    std::filesystem::create_directories(save.directory, error);
    // What counts is whether a directory is there afterwards, not the error code. If the path is
    // something else and no error was set, the message falls back to the text of ENOTDIR.
    if (!std::filesystem::is_directory(save.directory))
      return Refuse("cannot save into " + save.directory + ": " +
                        (error ? error.message() : std::string(std::strerror(ENOTDIR))),
                    exitCode);
  }
  std::string error;
  StopPlaying();
  const ScriptLimits limits;
  // A null pointer stands for --no-script-limits. At most one of the two loads below runs, since
  // ParseCommandLine refuses --play together with --attract.
  const ScriptLimits* held = line.limited ? &limits : nullptr;
  if (!line.playPath.empty() && !LoadPlay(line.playPath, line.loop, &error, held)) return Refuse(error, exitCode);
  if (!attractPath.empty() && !LoadPlay(attractPath, true, &error, held)) return Refuse(error, exitCode);
  // Last, so that nothing refused leaves a file behind.
  if (attractPath.empty() && !recordPath.empty() && !OpenSessionRecording(recordPath, &error)) {
    // The performance may already be loaded at this point, so it is dropped along with the refused
    // start.
    StopPlaying();
    return Refuse("--record-session " + recordPath + ": " + error, exitCode);
  }
  GallerySettings& gallery = line.gallery;
  gallery.attract = !attractPath.empty();
  gallery.performance = gallery.attract ? attractPath : line.playPath;
  // Handed over for --attract alone, where TakeOver numbers a file for each visitor. Without it
  // the single recording has just been opened above.
  if (gallery.attract) gallery.recordPath = recordPath;
  // A kiosk's visitors cannot fill the disk: it saves only where the operator says it may.
  gallery.saving = !gallery.kiosk || !save.directory.empty();
  // Also resets the gallery's counters and what it is showing, so it has to come before
  // GalleryStart.
  SetGallerySettings(gallery);
  SetSaveSettings(save);
  screen = line.screen;
  return true;
}

const ScreenSettings& CommandLineScreen() { return screen; }

// Words the refusal without judging whether the display exists; that is up to the caller. Unlike
// CommandLine::refusal it carries the program's name, and it has no line break at the end. For
// display 7 of 5 it ends in "there are 5 displays (0 to 4)".
std::string DisplayRefusal(int display, int count) {
  const std::string there = count < 1    ? "there are no displays"
                            : count == 1 ? "there is 1 display (0)"
                            : count == 2 ? "there are 2 displays (0 and 1)"
                                         : "there are " + std::to_string(count) + " displays (0 to " + std::to_string(count - 1) + ")";
  return "glyphorama: --display " + std::to_string(display) + ": " + there;
}
