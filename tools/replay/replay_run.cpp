#include "tools/replay/replay_run.h"

#include <cstdio>
#include <filesystem>

#include "render/surface.h"
#include "shell/keyboard.h"
#include "shell/shell.h"
#include "tools/image_files.h"

int RunReplay(const std::vector<ScriptCommand>& commands, const HeadlessConfig& config, const std::string& outDirectory) {
  HeadlessReset(config);
  SetExportDirectory(outDirectory.c_str());
  bool snapshotsWritten = true;
  using Kind = ScriptCommand::Kind;
  for (const ScriptCommand& c : commands) {
    switch (c.kind) {
      case Kind::Wait: HeadlessQueueWait(int32_t(c.a)); break;
      case Kind::Stall: HeadlessQueueAction([ms = uint32_t(c.a)] { HeadlessAdvanceClock(ms); }); break;
      case Kind::Down: HeadlessQueueKey(uint32_t(c.a), true); break;
      case Kind::Up: HeadlessQueueKey(uint32_t(c.a), false); break;
      case Kind::Clipboard: HeadlessQueueAction([text = c.text] { HeadlessSetClipboard(&text); }); break;
      case Kind::Mouse:
        HeadlessQueueMessage(msg::kMouseMove, 0, intptr_t((uint32_t(uint16_t(c.b)) << 16) | uint16_t(c.a)));
        break;
      case Kind::Button: HeadlessQueueMessage(c.a ? msg::kLButtonDown : msg::kLButtonUp); break;
      case Kind::Resize: HeadlessQueueResize(int32_t(c.a), int32_t(c.b)); break;
      case Kind::Snapshot: {
        const std::string path = (std::filesystem::path(outDirectory) / c.text).string();
        HeadlessQueueAction([path, line = c.line, &snapshotsWritten] {
          if (WriteImage(path, surfaceBitmap)) return;
          std::fprintf(stderr, "glyphorama-replay: line %d: cannot write %s\n", line, path.c_str());
          snapshotsWritten = false;
        });
        break;
      }
    }
  }
  HeadlessQueueClose();
  const int exitCode = RunProgram();
  SetExportDirectory(nullptr);
  return snapshotsWritten ? exitCode : 1;
}
