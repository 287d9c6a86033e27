// glyphorama-replay: runs the whole program (start-up, main loop, keys, switches, exports and
// exit) headless, against a virtual display and a virtual millisecond clock, fed by a script.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

#include "render/stroke_font.h"
#include "tools/replay/replay_run.h"

namespace {

constexpr char kUsage[] = R"(usage: glyphorama-replay [--size WxH] [--start-tick N] [--out DIR] [--record FILE.gif] [--svg] SCRIPT
       glyphorama-replay --print-font

Runs Glyphorama headless from SCRIPT (- for standard input) on a virtual display of WxH pixels
(default 1024x768) with a virtual millisecond clock starting at N (default 0). Exports (Ctrl+S)
and relative snapshot paths go to DIR (default .). The clock advances 1 ms per loop turn and
per spin of a busy wait; the first frame is drawn at tick 60.

--record FILE.gif  records every picture shown as an animated GIF, black and white, each frame
                   held as long as the virtual clock kept it (a relative FILE goes into DIR)
--svg              writes an SVG beside the vector file of every export (glphrmNNNNNNNNNN.svg)
On a terminal a long replay shows its progress on standard error.

Script commands, one a line (blank lines and lines starting with # are skipped):
  wait N          N loop turns with no input: N ms pass
  stall N         N ms pass with no turn (late frames are then made up, one per turn)
  down KEY        a key-down message          up KEY     a key-up message
  press KEY       down and up                 type TEXT  the presses a US keyboard needs
  clipboard TEXT  sets the clipboard text (no turn)
  mouse X Y       a mouse move                button down|up   a left-button message
  resize W H      a size message: the window becomes W x H
  snapshot FILE   writes the surface now (no turn), .pbm or .png
TEXT may hold \n \r \t \b \\ and \xHH. KEY is a name (a-z, 0-9, f1-f12, shift, ctrl, escape,
enter, backspace, tab, space, left, up, right, down, capslock, insert, delete, home, end, pageup,
pagedown, pause, numlock, scrolllock, lwin, rwin, menu, kp0-kp9, kpmul, kpadd, kpsep, kpsub,
kpdec, kpdiv, ; = , - . / ` [ \ ] ') or vkN for a virtual-key code 0-255.
Ctrl+S exports, Ctrl+V pastes, Escape quits; at the end the window is closed. Exit code 0; 1 when
a snapshot, the recording or an SVG could not be written; 2 for bad arguments or a bad script
(reported with its line number; nothing runs).

--print-font prints the stroke font, one glyph a line: its code, then its strokes as
x1 y1 x2 y2 groups in hundredths of a unit, y upward.
)";

int Fail(const std::string& message) {
  std::fprintf(stderr, "glyphorama-replay: %s\n", message.c_str());
  return 2;
}

void PrintFont() {
  for (const uint8_t* p = packedFont; *p != 15;) {
    std::printf("%d:", int(*p++));
    const char* separator = " ";
    for (; *p != 13; p += 4) {
      std::printf("%s%d %d %d %d", separator, int(int8_t(p[0])), int(int8_t(p[1])), int(int8_t(p[2])), int(int8_t(p[3])));
      separator = "; ";
    }
    ++p;
    std::printf("\n");
  }
}

bool ParseSize(const char* text, int32_t* w, int32_t* h) {
  char tail;
  int width, height;
  return std::sscanf(text, "%d x %d%c", &width, &height, &tail) == 2 && width >= 0 && height >= 0 &&
         width <= 1000000 && height <= 1000000 && (*w = width, *h = height, true);
}

}  // namespace

int main(int argc, char** argv) {
  HeadlessConfig config;
  ReplayOutputs outputs;
  std::string out = ".", scriptPath, record;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--print-font") {
      PrintFont();
      return 0;
    } else if (arg == "--size") {
      const char* v = value();
      if (!v || !ParseSize(v, &config.width, &config.height)) return Fail("--size needs WxH, for example 1024x768");
    } else if (arg == "--start-tick") {
      const char* v = value();
      char* end = nullptr;
      unsigned long long tick = v ? std::strtoull(v, &end, 10) : 0;
      if (!v || *v == '-' || *end || tick > 0xFFFFFFFFull) return Fail("--start-tick needs a number from 0 to 4294967295");
      config.startTick = uint32_t(tick);
    } else if (arg == "--out") {
      const char* v = value();
      if (!v) return Fail("--out needs a directory");
      out = v;
    } else if (arg == "--record") {
      const char* v = value();
      if (!v || !*v) return Fail("--record needs a file, for example performance.gif");
      if (!ReplayCanRecord()) return Fail("--record: this build has no GIF library");
      record = v;
    } else if (arg == "--svg") {
      outputs.svg = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Fail("unknown option " + arg + " (see --help)");
    } else if (scriptPath.empty()) {
      scriptPath = arg;
    } else {
      return Fail("one script only (see --help)");
    }
  }
  if (scriptPath.empty()) return Fail("no script given (see --help)");

  std::stringstream source;
  if (scriptPath == "-") {
    source << std::cin.rdbuf();
  } else {
    std::ifstream file(scriptPath, std::ios::binary);
    if (!file) return Fail("cannot read " + scriptPath);
    source << file.rdbuf();
  }
  std::vector<ScriptCommand> commands;
  if (auto error = ParseScript(source.str(), &commands))
    return Fail(scriptPath + ":" + std::to_string(error->line) + ": " + error->message);
  std::error_code dirError;
  std::filesystem::create_directories(out, dirError);
  if (!std::filesystem::is_directory(out)) return Fail("cannot use output directory " + out);
  if (!record.empty()) {
    if (config.width == 0 || config.height == 0 || config.width > 65535 || config.height > 65535)
      return Fail("--record needs a --size from 1x1 to 65535x65535");
    outputs.recordPath = (std::filesystem::path(out) / record).string();
  }
  outputs.progress = isatty(fileno(stderr));

  return RunReplay(commands, config, out, outputs);
}
