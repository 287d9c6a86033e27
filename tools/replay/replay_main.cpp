// glyphorama-replay: runs the whole program (start-up, main loop, keys, switches, exports and
// exit) headless, against a virtual display and a virtual millisecond clock, fed by a script.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#ifdef _WIN32
#include <io.h>
// The Windows C runtime spells these names with a leading underscore; with the aliases
// StandardErrorIsTerminal is written once for both systems.
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "render/text/stroke_font.h"
#include "shell/performance_link.h"
#include "tools/replay/recorder.h"
#include "tools/replay/replay_options.h"
#include "tools/replay/replay_run.h"

namespace {

// Printed as it stands for --help. Its numbers are typed in, not derived: the 32767 of kMaxSide in
// replay_options.cpp, for one, has to be changed here by hand too.
constexpr char kUsage[] = R"(usage: glyphorama-replay [--size WxH] [--start-tick N] [--out DIR] [--record FILE] [--svg]
                         [--no-script-limits] SCRIPT
       glyphorama-replay --print-font

Runs Glyphorama headless from SCRIPT (- for standard input, or the text of a link to a
performance, ...#play=..., as the page writes them) on a virtual display of WxH pixels
(default 1024x768; each from 0 to 32767) with a virtual millisecond clock starting at N (default
0). Exports (Ctrl+S) and relative snapshot paths go to DIR (default .). The clock advances 1 ms
per loop turn and per spin of a busy wait; the first frame is drawn at tick 60.

--record FILE      records every picture shown, black and white, each held as long as the
                   virtual clock kept it (a relative FILE goes into DIR); the extension chooses
                   the format: FILE.gif an animated GIF, FILE.mp4 an H.264 video, FILE.webm a
                   VP9 video (a video has a variable frame rate, exact to the millisecond)
--svg              writes an SVG beside the vector file of every export (glphrmNNNNNNNNNN.svg)
--no-script-limits runs a script beyond the limits a script from somebody else is held to: at
                   most 1 MB, an hour of the virtual clock, 65536 bytes a paste and 1048576
                   messages (beyond them it is refused before anything runs)
On a terminal a long replay shows its progress on standard error.

Script commands, one a line (blank lines and lines starting with # are skipped):
  wait N          N loop turns with no input: N ms pass
  stall N         N ms pass with no turn (late frames are then made up, one per turn)
  down KEY        a key-down message          up KEY     a key-up message
  press KEY       down and up                 type TEXT  the presses a US keyboard needs
  clipboard TEXT  sets the clipboard text (no turn)
  mouse X Y       a mouse move                button down|up   a left-button message
  resize W H      a size message: the window becomes W x H
  snapshot FILE   writes the surface now (no turn), .pbm or .png (a PNG cannot hold a picture of
                  width or height 0: a PBM can)
TEXT may hold \n \r \t \b \\ and \xHH. KEY is a name (a-z, 0-9, f1-f12, shift, ctrl, escape,
enter, backspace, tab, space, left, up, right, down, capslock, insert, delete, home, end, pageup,
pagedown, pause, numlock, scrolllock, lwin, rwin, menu, kp0-kp9, kpmul, kpadd, kpsep, kpsub,
kpdec, kpdiv, ; = , - . / ` [ \ ] ') or vkN for a virtual-key code 0-255.
Ctrl+S exports, Ctrl+V pastes, Escape (its key-down or key-up) quits: the lines after it never
run, and are named on standard error before the run. At the end of the script the window is
closed.
A first line "# args: OPTIONS" gives the options the script was made for (--size, --start-tick,
--record, --svg; glyphorama --record-session writes one): they apply unless the command line
gives the same option.

Exit code 0; 1 when a snapshot, the recording or an SVG could not be written, or a snapshot lies
after Escape; 2 for bad arguments, a script that cannot be read or a bad script (reported with
its line number; nothing runs).

--print-font prints the stroke font, one glyph a line: its code, then its strokes as
x1 y1 x2 y2 groups in hundredths of a unit, y upward.
)";

// Returns the exit code for whatever is refused before the run, so that Run can report and leave
// in one statement. Failures during the run get 1, from RunReplay.
int Fail(const std::string& message) {
  std::fprintf(stderr, "glyphorama-replay: %s\n", message.c_str());
  return 2;
}

// Walks the packed font: a glyph is its code, then strokes of four signed bytes, then 13; a 15 in
// place of a code ends the font. The two marks count only where a glyph or a stroke may begin, so
// a coordinate of 13 inside a stroke does no harm, but a stroke cannot start with one.
void PrintFont() {
  for (const uint8_t* p = packedFont; *p != 15;) {
    std::printf("%d:", int(*p++));
    const char* separator = " ";
    for (; *p != 13; p += 4) {
      // The bytes go through int8_t because coordinates may be negative: 0xF6 prints as -10, not
      // 246.
      std::printf("%s%d %d %d %d", separator, int(int8_t(p[0])), int(int8_t(p[1])), int(int8_t(p[2])), int(int8_t(p[3])));
      separator = "; ";
    }
    ++p;
    std::printf("\n");
  }
}

// Reads the whole script, or says why not in the system's words. A directory is refused by name:
// Linux would read it as empty, Windows would call it a denied access.
// Stops after `mostBytes`: a longer script is refused anyway.
bool ReadScript(const std::string& path, size_t mostBytes, std::string* text, std::string* reason) {
  // An error while asking is dropped: the path then counts as no directory, and fopen below gives
  // the reason.
  std::error_code ignored;
  if (path != "-" && std::filesystem::is_directory(path, ignored)) return *reason = std::strerror(EISDIR), false;
  // Cleared so that a nonzero errno after a failure comes from the calls below and not from
  // something earlier.
  errno = 0;
  std::FILE* file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (!file) return *reason = errno ? std::strerror(errno) : "cannot open it", false;
  char buffer[65536];
  // The size is tested before each read, so the text can end up to 65536 bytes past mostBytes.
  // That is intended: text longer than the limit is how the parser can tell that the script is too
  // long. With SIZE_MAX the test does not stop the loop.
  for (size_t n; text->size() <= mostBytes && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text->append(buffer, n);
  // The stream's error and errno are taken before fclose, which ends the stream and may change
  // errno.
  const bool failed = std::ferror(file);
  if (failed) *reason = errno ? std::strerror(errno) : "cannot read it";
  if (file != stdin) std::fclose(file);
  return !failed;
}

// "a.png (line 3)", "a.png (line 3) and b.pbm (line 5)", "a.png (line 3), b.pbm (line 5) and ..."
std::string ListSnapshots(const std::vector<const ScriptCommand*>& snapshots) {
  std::string list;
  for (size_t i = 0; i < snapshots.size(); ++i) {
    if (i) list += i + 1 == snapshots.size() ? " and " : ", ";
    list += snapshots[i]->text + " (line " + std::to_string(snapshots[i]->line) + ")";
  }
  return list;
}

// Whether standard error is a terminal. Under Node the C library takes every standard stream for
// one: Node itself knows.
#ifdef __EMSCRIPTEN__
EM_JS(int, StandardErrorIsTerminal, (), { return require('tty').isatty(2) ? 1 : 0; });
#else
int StandardErrorIsTerminal() { return isatty(fileno(stderr)); }
#endif

}  // namespace

// The program with its arguments. A script's "# args:" options come first in a second run, so the
// command line's own win; that run is given the script's text, already read (standard input
// cannot be read twice).
int Run(int argc, char** argv, const std::string* scriptText) {
  // Parsed afresh in the second run too, from the joined arguments, so all that follows sees one
  // settled set of options.
  ReplayOptions options = ParseReplayOptions(argc, argv);
  switch (options.action) {
    case ReplayOptions::Action::kHelp: std::fputs(kUsage, stdout); return 0;
    case ReplayOptions::Action::kPrintFont: PrintFont(); return 0;
    case ReplayOptions::Action::kFail: return Fail(options.failure);
    case ReplayOptions::Action::kRun: break;
  }
  const HeadlessConfig& config = options.config;
  const std::string &out = options.out, &scriptPath = options.scriptPath, &record = options.record;
  ReplayOutputs outputs;
  outputs.svg = options.svg;
  const bool limited = options.limited;

  std::string source, reason;
  const ScriptLimits limits;
  // The limit already holds while reading, before any "# args:" line is known. A script cannot
  // lift it for itself, as ScriptArgs does not accept --no-script-limits.
  const size_t mostBytes = limited ? limits.mostBytes : SIZE_MAX;
  std::error_code ignored;
  // A file that exists under this name wins over reading the argument as a link.
  const bool link = scriptPath != "-" && !std::filesystem::exists(scriptPath, ignored) && IsPerformanceLink(scriptPath);
  const std::string scriptName = scriptPath == "-" ? "standard input" : link ? "the link" : scriptPath;
  // Text handed in means this is the second run. It skips the "# args:" line, which is already
  // merged into argv, and so the recursion ends after one step.
  if (scriptText) {
    source = *scriptText;
  } else {
    if (link) {
      if (!DecodePerformanceLink(scriptPath, mostBytes, &source, &reason)) return Fail(reason);
    } else if (!ReadScript(scriptPath, mostBytes, &source, &reason)) {
      return Fail("cannot read " + scriptName + ": " + reason);
    }
    std::vector<std::string> scriptArgs;
    if (const std::string error = ScriptArgs(source, &scriptArgs); !error.empty())
      return Fail(scriptName + ":1: # args: " + error);
    if (!scriptArgs.empty()) {
      // The order decides who wins, since ParseReplayOptions lets a later option overwrite an
      // earlier one: with "# args: --size 800x600" in the script and --size 640x480 on the command
      // line, the display is 640x480.
      std::vector<std::string> args = {argv[0]};
      args.insert(args.end(), scriptArgs.begin(), scriptArgs.end());
      args.insert(args.end(), argv + 1, argv + argc);
      // These point into the strings of args, which must therefore not change or go away until the
      // inner Run has returned.
      std::vector<char*> pointers;
      for (std::string& arg : args) pointers.push_back(arg.data());
      return Run(int(pointers.size()), pointers.data(), &source);
    }
  }
  std::vector<ScriptCommand> commands;
  if (auto error = limited ? ParseScriptWithin(source, limits, &commands) : ParseScript(source, &commands)) {
    const std::string line = error->line ? ":" + std::to_string(error->line) : "";
    return Fail(scriptName + line + ": " + error->message + (error->beyondLimits ? " (--no-script-limits runs it)" : ""));
  }
  int escapeLine;
  // The commands before index run are carried out, the rest lie after an Escape. escapeLine is
  // read below only when there is such a rest.
  const size_t run = CommandsRun(commands, &escapeLine);
  // Checked before the output directory is made, so that a refused script leaves nothing behind.
  if (auto error = FindEmptyPngSnapshot(commands, run, config.width, config.height))
    return Fail(scriptName + ":" + std::to_string(error->line) + ": " + error->message);
  // The outcome of create_directories is not looked at; what counts is whether a directory stands
  // there afterwards, made now or earlier.
  std::error_code dirError;
  std::filesystem::create_directories(out, dirError);
  if (!std::filesystem::is_directory(out)) return Fail("cannot use output directory " + out);
  // Joining with / keeps an absolute record path as it is; only a relative one lands in out.
  if (!record.empty()) outputs.recordPath = (std::filesystem::path(out) / record).string();

  // The lines after an Escape never run: said before the run, and a snapshot among them makes
  // the exit code 1, as a snapshot that could not be written does.
  int firstUnrun = 0, lastUnrun = 0;
  // Holds pointers into commands, so it may be used only while commands keeps its elements: the
  // message is built before the resize below.
  std::vector<const ScriptCommand*> lostSnapshots;
  for (size_t i = run; i < commands.size(); ++i) {
    const ScriptCommand& c = commands[i];
    if (c.line == escapeLine) continue;  // the key-up of `press escape`
    if (!firstUnrun) firstUnrun = c.line;
    lastUnrun = c.line;
    if (c.kind == ScriptCommand::Kind::Snapshot) lostSnapshots.push_back(&c);
  }
  if (firstUnrun) {
    std::string lines = std::to_string(firstUnrun);
    if (lastUnrun != firstUnrun) lines += "-" + std::to_string(lastUnrun);
    std::string message = scriptName + ":" + lines + ": never run: Escape on line " + std::to_string(escapeLine) +
                          " ends the program";
    if (!lostSnapshots.empty())
      message += ", so " + ListSnapshots(lostSnapshots) + (lostSnapshots.size() > 1 ? " are" : " is") + " not written";
    std::fprintf(stderr, "glyphorama-replay: %s\n", message.c_str());
  }
  // Kept as a plain flag because the resize on the next line destroys the commands that
  // lostSnapshots points to.
  const bool snapshotLost = !lostSnapshots.empty();
  commands.resize(run);  // nothing after the Escape is queued: the progress counts what runs
  outputs.progress = StandardErrorIsTerminal();

  const int exitCode = RunReplay(commands, config, out, outputs);
  // A lost snapshot turns only a 0 into 1; another exit code from the run is passed on unchanged.
  return exitCode == 0 && snapshotLost ? 1 : exitCode;
}

// The null pointer marks the first run, which has to read the script itself.
int main(int argc, char** argv) { return Run(argc, argv, nullptr); }
