// Replay scripts from strangers: any bytes through the script parser. A script it takes must
// come back the same when its commands are written out again (as a recording writes them) and
// read once more; the Escape and empty-picture checks must hold for whatever it took, and the
// first line's "# args:" options are read as the replay tool reads them.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/script.h"
#include "tools/replay/replay_options.h"

namespace {

// A command as a script line that reads back as the same command.
std::string LineFor(const ScriptCommand& c) {
  using Kind = ScriptCommand::Kind;
  switch (c.kind) {
    case Kind::Wait: return "wait " + std::to_string(c.a);
    case Kind::Stall: return "stall " + std::to_string(c.a);
    case Kind::Down: return "down " + KeyNameForCode(int(c.a));
    case Kind::Up: return "up " + KeyNameForCode(int(c.a));
    case Kind::Clipboard: return "clipboard " + EncodeEscapes(c.text);
    case Kind::Mouse: return "mouse " + std::to_string(c.a) + " " + std::to_string(c.b);
    case Kind::Button: return c.a ? "button down" : "button up";
    case Kind::Resize: return "resize " + std::to_string(c.a) + " " + std::to_string(c.b);
    case Kind::Snapshot: return "snapshot " + c.text;
  }
  std::abort();
}

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  ScriptArgs(source, &args);

  std::vector<ScriptCommand> commands;
  const auto error = ParseScript(source, &commands);
  if (error) {
    Check(error->line >= 1 && !error->message.empty() && commands.empty());
    return 0;
  }
  std::string written;
  for (const ScriptCommand& c : commands) {
    Check(c.line >= 1);
    written += LineFor(c) + "\n";
  }
  std::vector<ScriptCommand> again;
  Check(!ParseScript(written, &again) && again.size() == commands.size());
  for (size_t i = 0; i < commands.size(); ++i)
    Check(again[i].kind == commands[i].kind && again[i].a == commands[i].a && again[i].b == commands[i].b &&
          again[i].text == commands[i].text);

  int escapeLine = -1;
  const size_t run = CommandsRun(commands, &escapeLine);
  if (escapeLine == 0) Check(run == commands.size());
  else Check(run >= 1 && run <= commands.size() && commands[run - 1].line == escapeLine && commands[run - 1].a == 27);
  FindEmptyPngSnapshot(commands, run, 0, 16);
  FindEmptyPngSnapshot(commands, run, 640, 480);
  return 0;
}
