#include "shell/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "shell/saving.h"

namespace {

constexpr char kHelp[] = R"(usage: glyphorama [--save-dir DIR] [--svg]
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
  --help          print this and exit
  --version       print the version and exit

glyphorama-replay runs the program from a script, without a screen, to make stills, animated
GIFs, vector drawings and SVGs (see glyphorama-replay --help).
)";

bool Refuse(const std::string& message, int* exitCode) {
  std::fprintf(stderr, "glyphorama: %s\n", message.c_str());
  *exitCode = 2;
  return false;
}

}  // namespace

bool HandleCommandLine(int argc, const char* const* argv, int* exitCode) {
  SaveSettings save;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      *exitCode = 0;
      return false;
    } else if (arg == "--version") {
      std::printf("glyphorama %s\n", GLYPHORAMA_VERSION);
      *exitCode = 0;
      return false;
    } else if (arg == "--save-dir") {
      if (i + 1 >= argc || !*argv[i + 1]) return Refuse("--save-dir needs a directory (see --help)", exitCode);
      save.directory = argv[++i];
    } else if (arg == "--svg") {
      save.svg = true;
    } else {
      return Refuse("unknown " + std::string(arg.size() > 1 && arg[0] == '-' ? "option " : "argument ") + arg +
                        " (see --help)",
                    exitCode);
    }
  }
  if (!save.directory.empty()) {
    // Made now, so that a directory that cannot be had is told before the screen is taken.
    std::error_code error;
    std::filesystem::create_directories(save.directory, error);
    if (!std::filesystem::is_directory(save.directory))
      return Refuse("cannot save into " + save.directory + ": " +
                        (error ? error.message() : std::string(std::strerror(ENOTDIR))),
                    exitCode);
  }
  SetSaveSettings(save);
  return true;
}
