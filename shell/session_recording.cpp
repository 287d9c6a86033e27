#include "shell/session_recording.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "render/render_state.h"
#include "shell/script.h"
#include "shell/shell.h"

namespace {

namespace fs = std::filesystem;

// The largest number a wait or stall line takes; longer ones are written as several lines.
constexpr int64_t kMaxLineMs = 100000000;
constexpr uint32_t kFlushMs = 1000;
constexpr size_t kFlushBytes = 1 << 16;
// A recording kept in memory stops growing here: the performance up to then is kept.
constexpr size_t kMostMemoryBytes = size_t(16) << 20;

struct Recorder {
  std::FILE* file = nullptr;
  bool inMemory = false;     // kept in `memory` instead of a file
  std::string memory;
  std::string path;
  bool created = false;  // the file is ours: removed at exit if the session never started
  bool started = false;
  bool failed = false;
  bool closing = false;      // the program is ending
  bool quit = false;         // Escape was recorded: a replay runs nothing after it
  std::string lines;         // complete lines not yet written
  int64_t waitTurns = 0;     // turns without input since the last line
  uint32_t replayTick = 0;   // the replay's clock after the last turn recorded
  uint32_t flushedAt = 0;    // the tick of the last flush
  // The turn under way.
  PlatformMessage message = {};
  int64_t spins = 0;         // the replay's busy-wait spins in it, one a millisecond
  std::string clipboard;     // a paste's clipboard line, or empty
  // Where the turn started: the first tick at which the replay would draw a frame, and whether a
  // switch of pieces was waiting (it runs in the replay's next turn).
  uint32_t frameDue = 0;
  bool switchWaiting = false;

  ~Recorder() {
    if (file) std::fclose(file);
    std::error_code ignored;
    if (created && !started) fs::remove(path, ignored);
  }
} recorder;

void Fail(int systemError) {
  if (recorder.failed) return;
  recorder.failed = true;
  std::fprintf(stderr, "glyphorama: cannot write the recording %s: %s%s\n", recorder.path.c_str(),
               std::strerror(systemError ? systemError : EIO), recorder.closing ? "" : " (the session goes on unrecorded)");
  if (recorder.file) std::fclose(recorder.file);
  recorder.file = nullptr;
}

void AddLines(const char* command, int64_t ms) {
  for (; ms > 0; ms -= kMaxLineMs)
    recorder.lines += std::string(command) + " " + std::to_string(ms < kMaxLineMs ? ms : kMaxLineMs) + "\n";
}

void EndWait() {
  AddLines("wait", recorder.waitTurns);
  recorder.waitTurns = 0;
}

// Writes the lines so far and hands them to the disk: a complete script up to this turn.
void Flush() {
  // In memory a run of turns without input goes on across the flush: one line for it.
  if (!recorder.inMemory || recorder.closing) EndWait();
  recorder.flushedAt = PlatformTickCount();
  if (recorder.inMemory) {
    if (recorder.memory.size() + recorder.lines.size() <= kMostMemoryBytes) recorder.memory += recorder.lines;
    else recorder.inMemory = false;  // too long to keep: what came before is kept
  }
  if (!recorder.file) return recorder.lines.clear();
  errno = 0;
  const bool written = std::fwrite(recorder.lines.data(), 1, recorder.lines.size(), recorder.file) == recorder.lines.size() &&
                       std::fflush(recorder.file) == 0 && PlatformSyncFile(recorder.file);
  recorder.lines.clear();
  if (!written) Fail(errno);
}

// The script's line for a message, or empty for a turn without input.
std::string LineOf(const PlatformMessage& m) {
  switch (m.message) {
    case msg::kKeyDown: return "down " + KeyNameForCode(int(m.wParam & 0xFF));
    case msg::kKeyUp: return "up " + KeyNameForCode(int(m.wParam & 0xFF));
    case msg::kMouseMove:
      return "mouse " + std::to_string(int16_t(m.lParam & 0xFFFF)) + " " + std::to_string(int16_t((m.lParam >> 16) & 0xFFFF));
    case msg::kLButtonDown: return "button down";
    case msg::kLButtonUp: return "button up";
    // The size the surface took from the message.
    case msg::kSize: return "resize " + std::to_string(renderer.surfaceWidth) + " " + std::to_string(renderer.surfaceHeight);
    default: return "";
  }
}

}  // namespace

bool OpenSessionRecording(const std::string& path, std::string* error) {
  CloseSessionRecording();
  std::error_code ignored;
  const fs::file_status status = fs::status(path, ignored);
  if (fs::is_regular_file(status)) return *error = "the file exists (a recording never replaces one)", false;
  if (fs::is_directory(status)) return *error = std::strerror(EISDIR), false;
  const bool exists = fs::exists(status);
  errno = 0;
#ifdef _WIN32
  std::FILE* file = std::fopen(path.c_str(), "wb");
#else
  // Never through something put there meanwhile.
  std::FILE* file = std::fopen(path.c_str(), exists ? "wb" : "wbx");
#endif
  if (!file) return *error = errno ? std::strerror(errno) : "cannot open it", false;
  recorder.file = file;
  recorder.path = path;
  recorder.created = !exists;
  return true;
}

void OpenMemoryRecording() {
  CloseSessionRecording();
  recorder.inMemory = true;
  recorder.memory.clear();
}

const std::string& RecordedSession() { return recorder.memory; }

bool Recording() { return recorder.file != nullptr || recorder.inMemory; }

void RecordStart(uint32_t startTick) {
  if (!Recording()) return;
  recorder.started = true;
  recorder.quit = false;
  recorder.replayTick = startTick;
  recorder.lines = "# args: --size " + std::to_string(renderer.surfaceWidth) + "x" + std::to_string(renderer.surfaceHeight) +
                   " --start-tick " + std::to_string(startTick) + "\n";
  Flush();
}

void RecordTurn(const PlatformMessage& message) {
  recorder.message = message;
  recorder.spins = 0;
  recorder.clipboard.clear();
  recorder.frameDue = shell.frameClock + kFrameMs;
  recorder.switchWaiting = shell.nextPiece != nullptr;
}

void RecordPaste(const std::string* text) {
  if (Recording()) recorder.clipboard = text ? "clipboard " + EncodeEscapes(*text) : "clipboard";
}

void RecordBusyWait(int32_t ms) {
  if (ms > 0) recorder.spins += ms;
}

void RecordTurnEnd() {
  // The system's close command ends the program: the replay's closing turn, at the script's end,
  // stands for it.
  if (!Recording() || recorder.quit || recorder.message.message == msg::kClose) return;
  const uint32_t end = PlatformTickCount();
  // Where the replay's turn starts so that its spins end where the live ones did.
  uint32_t turn = end - uint32_t(recorder.spins);
  const std::string line = LineOf(recorder.message);
  if (int32_t(turn - recorder.replayTick) < 1) {
    // Two turns in one millisecond, which a replay cannot give: a turn without input is left out
    // (the replay's next turn does what it did), one with input comes a millisecond later.
    if (line.empty() && !recorder.spins && recorder.clipboard.empty()) return;
    turn = recorder.replayTick + 1;
  }
  uint32_t stall = turn - recorder.replayTick - 1;
  if (recorder.inMemory && !recorder.switchWaiting) {
    // The page's loop turns only when something is due: the turns it left out, up to the next
    // frame, would have changed nothing, and are the replay's turns without input.
    const int32_t idle = int32_t(recorder.frameDue - recorder.replayTick - 1);
    const uint32_t turns = idle > 0 ? std::min(uint32_t(idle), stall) : 0;
    recorder.waitTurns += turns;
    stall -= turns;
  }
  if (stall || !recorder.clipboard.empty()) EndWait();
  AddLines("stall", stall);
  if (!recorder.clipboard.empty()) recorder.lines += recorder.clipboard + "\n";
  if (line.empty()) {
    ++recorder.waitTurns;
  } else {
    EndWait();
    recorder.lines += line + "\n";
  }
  // Escape quits: the turns the platform still gives before the quit message are not recorded.
  const uint32_t m = recorder.message.message;
  recorder.quit = (m == msg::kKeyDown || m == msg::kKeyUp) && recorder.message.wParam == 27;
  recorder.replayTick = turn + uint32_t(recorder.spins);
  if (end - recorder.flushedAt >= kFlushMs || recorder.lines.size() >= kFlushBytes) Flush();
}

bool CloseSessionRecording() {
  recorder.closing = true;
  if (Recording()) Flush();
  recorder.inMemory = false;
  if (std::FILE* file = recorder.file) {
    recorder.file = nullptr;
    if (std::fclose(file) != 0) Fail(errno);
  }
  std::error_code ignored;
  if (recorder.created && !recorder.started) fs::remove(recorder.path, ignored);
  const bool whole = !recorder.failed;
  recorder.created = recorder.started = recorder.failed = recorder.closing = false;
  return whole;
}
