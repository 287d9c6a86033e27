// The page's videos (a WebAssembly module of its own, run in a worker: platform/web/video_worker.js):
// a performance replayed headless on the virtual clock, exactly as glyphorama-replay --record
// replays it (the same options from the script's "# args:" line, the same limits, the same
// frames and times), each frame handed to the worker as a 4:2:0 picture for the browser's
// encoder. The worker may hold the run at a frame (Asyncify) while its encoder catches up.
#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "shell/script.h"
#include "tools/replay/recorder.h"
#include "tools/replay/replay_options.h"
#include "tools/replay/replay_run.h"
#include "tools/replay/video_timeline.h"

// The worker's glue (platform/web/web_video_library.js).
extern "C" {
// The run's length, as far as the script tells it, in ms of the virtual clock; the picture's size.
void web_video_start(int32_t totalMs, int32_t width, int32_t height);
// A frame: the I420 picture at `picture`, from startMs for durationMs. May wait for the encoder.
void web_video_frame(const uint8_t* picture, int32_t startMs, int32_t durationMs, int32_t key);
void web_video_refuse(const char* line);
}

namespace {

std::string script;  // the text the worker handed over

// The frames of the run as the worker's pictures: 4:2:0 with even sides (an odd side gets a white
// column or row, as the desktop's H.264 has it), the colour planes flat.
class WorkerRecorder : public Recorder {
 public:
  bool Open(const std::string&, int32_t width, int32_t height) override {
    const int32_t w = width + width % 2, h = height + height % 2;
    lumaBytes_ = size_t(w) * size_t(h);
    picture_.assign(lumaBytes_ + 2 * size_t(w / 2) * size_t(h / 2), 128);
    return timeline_.Open(width, height, [this, w, h](const Bitmap& picture, int64_t startMs, int64_t durationMs, bool key) {
      ExpandLuma(picture, picture_.data(), size_t(w), w, h);
      web_video_frame(picture_.data(), int32_t(startMs), int32_t(durationMs), key ? 1 : 0);
      ++frames_;
    });
  }
  void Present(const Bitmap& surface, uint32_t tick, bool unchanged) override { timeline_.Present(surface, tick, unchanged); }
  bool Finish(uint32_t tick) override {
    timeline_.Finish(tick);
    return true;
  }
  uint32_t FramesWritten() const override { return frames_; }
  const std::string& Error() const override { return error_; }

 private:
  VideoTimeline timeline_;
  std::vector<uint8_t> picture_;
  size_t lumaBytes_ = 0;
  uint32_t frames_ = 0;
  std::string error_;
};

int Refuse(const std::string& line) {
  web_video_refuse(line.c_str());
  return 1;
}

// The virtual clock's time a script takes: its waits and stalls, and a tick for every message.
int64_t LengthMs(const std::vector<ScriptCommand>& commands) {
  using Kind = ScriptCommand::Kind;
  int64_t ms = 0;
  for (const ScriptCommand& c : commands) {
    if (c.kind == Kind::Wait || c.kind == Kind::Stall) ms += c.a;
    else if (c.kind != Kind::Clipboard && c.kind != Kind::Snapshot) ms += 1;
  }
  return ms;
}

}  // namespace

extern "C" {

// Room for the script's `size` bytes.
EMSCRIPTEN_KEEPALIVE char* WebVideoScript(size_t size) {
  script.assign(size, '\0');
  return script.data();
}

// Replays the script handed over at width x height (0 x 0: the script's own size), handing every
// frame to the worker. 0 when done; 1 when it was refused (said in one line).
EMSCRIPTEN_KEEPALIVE int WebVideoRun(int32_t width, int32_t height) {
  std::vector<std::string> scriptArgs, args = {"glyphorama-replay"};
  if (const std::string error = ScriptArgs(script, &scriptArgs); !error.empty()) return Refuse("# args: " + error);
  // Of the script's options, those that make its pictures: the video is the page's output.
  for (size_t i = 0; i + 1 < scriptArgs.size(); ++i)
    if (scriptArgs[i] == "--size" || scriptArgs[i] == "--start-tick") args.insert(args.end(), {scriptArgs[i], scriptArgs[i + 1]});
  if (width > 0 && height > 0) args.insert(args.end(), {"--size", std::to_string(width) + "x" + std::to_string(height)});
  args.push_back("performance");
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  const ReplayOptions options = ParseReplayOptions(int(argv.size()), argv.data());
  if (options.action != ReplayOptions::Action::kRun) return Refuse(options.failure);
  const HeadlessConfig& config = options.config;
  if (config.width <= 0 || config.height <= 0 || config.width > kMostVideoSide || config.height > kMostVideoSide)
    return Refuse("a video holds 1x1 to " + std::to_string(kMostVideoSide) + "x" + std::to_string(kMostVideoSide) + " pixels");

  std::vector<ScriptCommand> commands;
  if (auto error = ParseScriptWithin(script, ScriptLimits(), &commands)) {
    const std::string line = error->line ? " (line " + std::to_string(error->line) + ")" : "";
    return Refuse(error->message + line);
  }
  script.clear();
  script.shrink_to_fit();
  int escapeLine = 0;
  commands.resize(CommandsRun(commands, &escapeLine));
  // The program's exports and snapshots go to the worker's memory, and stay there.
  commands.erase(std::remove_if(commands.begin(), commands.end(),
                                [](const ScriptCommand& c) { return c.kind == ScriptCommand::Kind::Snapshot; }),
                 commands.end());

  WorkerRecorder recorder;
  if (!recorder.Open("", config.width, config.height)) return Refuse("not enough memory for pictures of that size");
  web_video_start(int32_t(std::min<int64_t>(LengthMs(commands), INT32_MAX)), config.width + config.width % 2,
                  config.height + config.height % 2);
  ReplayOutputs outputs;
  outputs.recorder = &recorder;
  RunReplay(commands, config, "/tmp", outputs);
  return 0;
}

}  // extern "C"
