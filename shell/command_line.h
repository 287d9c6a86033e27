// The program's command line: --help, --version, where and how Ctrl+S saves, the screen it
// shows on, a performance recorded (--record-session) or played (--play), the gallery's attract
// loop (--attract, --idle) and kiosk (--kiosk), and options read from a file (--options). Parsed
// before the window opens, so a mistyped option never starts the full-screen program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/gallery.h"
#include "shell/saving.h"

// Where the program shows itself.
struct ScreenSettings {
  int display = -1;  // the display, numbered as SDL numbers them; -1: the platform's own choice
  // A normal window of this client size, which can be resized, instead of the full screen; 0 x 0:
  // the full screen.
  int32_t windowWidth = 0, windowHeight = 0;
};

// What the command line asks for, read from its words alone: nothing is made, opened or read
// (an options file is read into the words before).
struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kRefuse };
  Action action = Action::kRun;
  std::string refusal;  // kRefuse: why, in one line (without the program's name)
  SaveSettings save;
  ScreenSettings screen;
  GallerySettings gallery;
  std::string recordPath, playPath, attractPath;
  bool loop = false;
  bool limited = true;  // a played script held to the limits of a stranger's (--no-script-limits: not)
};
CommandLine ParseCommandLine(const std::vector<std::string>& args);  // the words after the program's name
CommandLine ParseCommandLine(int argc, const char* const* argv);

// Applies the options. False when the program must not start: --help or --version printed
// (exit code 0), or an option refused in one line on standard error (exit code 2).
bool HandleCommandLine(int argc, const char* const* argv, int* exitCode);
// The screen the command line chose (all defaults before HandleCommandLine).
const ScreenSettings& CommandLineScreen();
// The line that refuses --display when the system has `count` displays (a platform says it).
std::string DisplayRefusal(int display, int count);
