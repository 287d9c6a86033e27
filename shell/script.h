// Replay scripts: one command a line, parsed whole before anything runs, so that a bad script
// is reported with its line number and runs nothing. The commands and their meaning are those
// of `glyphorama-replay --help`. The replay tool runs them headless; the program plays them live
// (--play) and writes them (--record-session), so the one parser lives here, in the shell.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ScriptCommand {
  enum class Kind { Wait, Stall, Down, Up, Clipboard, Mouse, Button, Resize, Snapshot };
  Kind kind;
  int line;                  // 1-based line in the script
  int64_t a = 0, b = 0;      // numbers: turns, ms, key code, coordinates, sizes, button down (1) / up (0)
  std::string text;          // clipboard bytes, snapshot path
};

struct ScriptError {
  int line;
  std::string message;
  bool beyondLimits = false;  // a good script, refused by ParseScriptWithin's limits
};

// Parses a whole script. On failure returns the first error and no commands. `type` and
// `press` lines expand into the key-down and key-up commands a US keyboard needs.
std::optional<ScriptError> ParseScript(const std::string& source, std::vector<ScriptCommand>* commands);

// What a script from somebody else (a link, a file dropped on the page) may ask of the program.
struct ScriptLimits {
  size_t mostBytes = size_t(1) << 20;    // of the script's text
  int64_t mostMs = 3600000;              // of the virtual clock: waits, stalls and turns
  size_t mostPasteBytes = 65536;         // in one clipboard line: the most text a piece holds
  size_t mostCommands = size_t(1) << 20; // messages and lines after `type` and `press` expand
};
// ParseScript within the limits: beyond one, refused before anything is kept, in one line
// (line 0 when it is the script as a whole).
std::optional<ScriptError> ParseScriptWithin(const std::string& source, const ScriptLimits& limits,
                                             std::vector<ScriptCommand>* commands);

// A key name of the script (a, 0, f1, shift, kp5, vk186, ;, ...) as a virtual-key code; -1 if unknown.
int KeyCodeForName(const std::string& name);

// The commands that run: all but those after the first Escape message. Escape quits at once, on
// its key-down or its key-up, whatever keys are held and however young the piece, so nothing
// after it runs. Returns how many commands run; *escapeLine gets the Escape's line (0: none).
size_t CommandsRun(const std::vector<ScriptCommand>& commands, int* escapeLine);

// A .png snapshot among the first `count` commands of a picture with no pixels: a width or height
// of 0, from the display's width x height or the last resize before it. A PNG cannot hold an
// empty picture (a PBM can). Returns the first such snapshot's line and why.
std::optional<ScriptError> FindEmptyPngSnapshot(const std::vector<ScriptCommand>& commands, size_t count, int64_t width,
                                                int64_t height);

// Decodes the escapes \n \r \t \b \\ and \xHH; false on an unknown or unfinished escape.
bool DecodeEscapes(const std::string& text, std::string* out);
// The other way: \n \r \t \b and \\ for their bytes, \xHH for every other byte outside printable
// ASCII and for a space at the end (which editors drop), so that DecodeEscapes gives text back.
std::string EncodeEscapes(const std::string& text);

// The name a script gives a virtual-key code: its key name (a, 0, shift, f1, ;, ...), or vkN.
std::string KeyNameForCode(int code);

// The lines of a text, split at line feeds; a last line feed ends the last line.
std::vector<std::string> TextLines(const std::string& text);
// The whole text of a script or an options file; false with the reason in one line ("cannot read
// FILE: ...", "FILE: Is a directory").
bool ReadTextFile(const std::string& path, std::string* text, std::string* error);
