/*
 * Runs a parsed script through the program in one go. RunReplay first turns each command into an
 * entry of the headless platform's queue, then prepares recorder and progress line, and only then
 * calls RunProgram, during which the queued actions and the present hook do their work. Failures
 * to write do not stop the run: they are noted in flags and become exit code 1 at the end. The
 * queued lambdas and the hook refer to RunReplay's local variables, so they are meant to work only
 * while it is running.
 */
#include "tools/replay/replay_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "render/render_state.h"
#include "render/surface.h"
#include "shell/saving.h"
#include "shell/shell.h"
#include "tools/image_files.h"
#include "tools/replay/recorder.h"
#ifdef GLYPHORAMA_GIFLIB
#include "tools/replay/record_gif.h"
#endif
#ifdef GLYPHORAMA_FFMPEG
#include "tools/replay/record_video.h"
#endif

namespace {

// The loop turns a script takes: one per message, and the closing turn.
uint32_t TurnsOf(const std::vector<ScriptCommand>& commands) {
  // Summed in 64 bits and capped at the end, since several long waits could pass 32 bits. A wait
  // of 100, a key down and a key up make 1 + 100 + 1 + 1 = 103.
  uint64_t turns = 1;
  for (const ScriptCommand& c : commands) {
    using Kind = ScriptCommand::Kind;
    if (c.kind == Kind::Wait) turns += uint64_t(c.a);
    else if (c.kind != Kind::Stall && c.kind != Kind::Clipboard && c.kind != Kind::Snapshot) turns += 1;
  }
  return uint32_t(std::min<uint64_t>(turns, UINT32_MAX));
}

// "turn N of M" on standard error, rewritten in place with a carriage return. It first shows
// after a second of real time, so short replays print nothing, and is wiped at the end.
class ProgressLine {
 public:
  explicit ProgressLine(uint32_t totalTurns) : total_(totalTurns), start_(std::chrono::steady_clock::now()) {}
  ~ProgressLine() {
    if (width_) std::fprintf(stderr, "\r%*s\r", width_, "");
  }
  void Update(uint32_t turn, int64_t frames) {
    // The product needs 64 bits: from turn 4294968 on, turn * 1000 no longer fits in 32. A total
    // of 0 is divided as 1.
    const uint32_t permille = uint32_t(uint64_t(turn) * 1000 / (total_ ? total_ : 1));
    // Once the line is shown it is redrawn only when the tenth of a percent changes, which keeps a
    // long run from writing at every present.
    if (permille == permille_ && width_) return;
    if (!width_ && std::chrono::steady_clock::now() - start_ < std::chrono::seconds(1)) return;
    permille_ = permille;
    char line[128];
    int n = std::snprintf(line, sizeof line, "glyphorama-replay: turn %u of %u (%u%%)", turn, total_, permille / 10);
    if (frames >= 0) n += std::snprintf(line + n, sizeof line - size_t(n), ", %lld frames recorded", (long long)frames);
    // Blanks cover what a longer earlier line left behind: after 60 characters, a line of 57 gets
    // three.
    std::fprintf(stderr, "\r%s%*s", line, width_ > n ? width_ - n : 0, "");
    std::fflush(stderr);
    width_ = std::max(width_, n);
  }

 private:
  uint32_t total_;
  std::chrono::steady_clock::time_point start_;
  uint32_t permille_ = 0;
  int width_ = 0;  // the longest line shown so far; 0 while nothing is shown
};

// The recorder for a file of this extension; none when this build cannot record it.
std::unique_ptr<Recorder> MakeRecorder([[maybe_unused]] const std::string& path) {
  [[maybe_unused]] const std::string extension = std::filesystem::path(path).extension().string();
#ifdef GLYPHORAMA_GIFLIB
  if (extension == ".gif") return std::make_unique<GifRecorder>();
#endif
#ifdef GLYPHORAMA_FFMPEG
  if (extension == ".mp4" || extension == ".webm") return std::make_unique<VideoRecorder>();
#endif
  return nullptr;
}

}  // namespace

// Makes a recorder without opening it, so this answer and RunReplay's own choice cannot differ.
// The "x" is needed because a path that is just ".gif" counts as a name without an extension.
bool ReplayCanRecord(const std::string& extension) { return MakeRecorder("x" + extension) != nullptr; }

int RunReplay(const std::vector<ScriptCommand>& commands, const HeadlessConfig& config, const std::string& outDirectory,
              const ReplayOutputs& outputs) {
  HeadlessReset(config);
  SetSaveSettings({outDirectory, outputs.svg, "glyphorama-replay"});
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
        // y goes into the high 16 bits and x into the low: x 10, y 5 gives 0x0005000A. The casts
        // to uint16_t keep the sign bits of a negative x out of y's half.
        HeadlessQueueMessage(msg::kMouseMove, 0, intptr_t((uint32_t(uint16_t(c.b)) << 16) | uint16_t(c.a)));
        break;
      case Kind::Button: HeadlessQueueMessage(c.a ? msg::kLButtonDown : msg::kLButtonUp); break;
      case Kind::Resize: HeadlessQueueResize(int32_t(c.a), int32_t(c.b)); break;
      case Kind::Snapshot: {
        const std::string path = (std::filesystem::path(outDirectory) / c.text).string();
        // path and line are copied because the action runs after this loop has ended; the flag is
        // taken by reference so that RunReplay sees the failure.
        HeadlessQueueAction([path, line = c.line, &snapshotsWritten] {
          // A surface with a width or height of 0 has no pixels: a PBM of that size holds it, a
          // PNG cannot. One that could not be allocated has no picture to write at all.
          const Bitmap& pixels = SurfacePixels();
          const int32_t width = renderer.surfaceWidth, height = renderer.surfaceHeight;
          const std::string size = std::to_string(width) + "x" + std::to_string(height);
          const bool png = path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0;
          std::string error;
          // An empty bitmap has two causes, told apart by the renderer's size: 800x600 without
          // pixels means the allocation failed, 0x600 is a picture that is truly empty.
          if (pixels.Empty() && width > 0 && height > 0) error = "the " + size + " surface could not be allocated";
          else if (pixels.Empty() && png) error = "a PNG cannot hold the empty " + size + " picture (use .pbm)";
          else if (pixels.Empty() ? WritePbm(path, Bitmap{width, height, 0, {}}, &error) : WriteImage(path, pixels, &error))
            return;
          std::fprintf(stderr, "glyphorama-replay: line %d: cannot write %s: %s\n", line, path.c_str(), error.c_str());
          snapshotsWritten = false;
        });
        break;
      }
    }
  }
  HeadlessQueueClose();

  bool outputsWritten = true;
  std::unique_ptr<Recorder> made;
  // A recorder handed in by the caller is used as it is and not opened here, though it is finished
  // below; made owns one only when it is created here.
  Recorder* recorder = outputs.recorder;
  if (!recorder && !outputs.recordPath.empty()) {
    made = MakeRecorder(outputs.recordPath);
    if (!made || !made->Open(outputs.recordPath, config.width, config.height)) {
      std::fprintf(stderr, "glyphorama-replay: cannot record into %s: %s\n", outputs.recordPath.c_str(),
                   made ? made->Error().c_str() : "this build cannot record that format");
      // The program still runs without a recorder, so exports and snapshots are written, but the
      // exit code becomes 1.
      made.reset();
      outputsWritten = false;
    }
    recorder = made.get();
  }
  std::unique_ptr<ProgressLine> progress;
  if (outputs.progress) progress = std::make_unique<ProgressLine>(TurnsOf(commands));
  uint64_t presentedVersion = 0;
  bool presented = false;
  HeadlessOnPresent([&](const Bitmap& surface, uint64_t version) {
    const uint32_t tick = PlatformTickCount();
    // The flag presented covers the first picture, whose version might equal the initial 0 and
    // would otherwise pass for unchanged.
    const bool unchanged = presented && version == presentedVersion;
    presented = true, presentedVersion = version;
    // -1 tells ProgressLine that nothing is being recorded, as opposed to 0 frames so far.
    int64_t frames = -1;
    if (recorder) recorder->Present(surface, tick, unchanged), frames = recorder->FramesWritten();
    if (progress) progress->Update(HeadlessTurns(), frames);
  });
  const int exitCode = RunProgram();
  // The hook holds references to locals of this function and must be gone before they are.
  HeadlessOnPresent(nullptr);
  // Destroying the line wipes it from the terminal, so that the messages below start on a clean
  // one.
  progress.reset();
  const bool savesWritten = FailedSaves() == 0;
  SetSaveSettings({});

  // The clock now stands at the end of the run, which is how long the last picture lasts.
  if (recorder && !recorder->Finish(PlatformTickCount())) {
    std::fprintf(stderr, "glyphorama-replay: cannot write %s: %s\n", outputs.recordPath.c_str(), recorder->Error().c_str());
    outputsWritten = false;
  }
  return snapshotsWritten && outputsWritten && savesWritten ? exitCode : 1;
}
