// What glyphorama-replay writes for a user to show: each case runs the tool on a small script
// and reads back the files it wrote.
//   - The GIF of --record, decoded with giflib: its frames' delays, and each frame, composed as a
//     viewer composes it, equal to the snapshot taken while that frame stood.
//   - The MP4 and WebM of --record, decoded by ffprobe and ffmpeg: their length, a frame starting
//     at each tick where the picture changed and nowhere else, and each frame equal, up to the
//     codec's error, to the snapshots taken while it stood; written through links and into pipes.
//   - The export of every piece: rendered by Ghostscript, with a small prolog that defines the
//     file's operators, it must show the snapshot of the same frame up to the way hairlines fall
//     on pixels; and the SVG of --svg must parse as XML and hold the same groups and paths.
//   - What the tool refuses or reports: a script it cannot read, a size it cannot honour, a
//     recording it cannot make, lines after Escape, snapshots of an empty picture; each in one
//     line with its exit code, and the files written.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A picture as ink: 1 where it is not white.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> ink;
  bool At(int x, int y) const { return ink[size_t(y) * size_t(width) + size_t(x)]; }
  long Count() const { return long(std::count(ink.begin(), ink.end(), 1)); }
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Binary PBM (P4, 1 = black) or PGM (P5, ink below white).
Picture ReadPnm(const fs::path& path) {
  const std::string data = ReadFile(path);
  size_t at = 0;
  auto token = [&]() {
    for (;;) {
      while (at < data.size() && std::isspace(uint8_t(data[at]))) ++at;
      if (at < data.size() && data[at] == '#') at = data.find('\n', at);
      else break;
    }
    const size_t start = at;
    while (at < data.size() && !std::isspace(uint8_t(data[at]))) ++at;
    return data.substr(start, at - start);
  };
  Picture p;
  const std::string magic = token();
  p.width = std::stoi(token());
  p.height = std::stoi(token());
  if (magic == "P5") token();  // the largest value
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data.data()) + at + 1;
  p.ink.resize(size_t(p.width) * size_t(p.height));
  const size_t rowBytes = magic == "P5" ? size_t(p.width) : size_t(p.width + 7) / 8;
  EXPECT_EQ(data.size() - at - 1, rowBytes * size_t(p.height)) << path;
  if (data.size() - at - 1 < rowBytes * size_t(p.height)) return p;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      p.ink[size_t(y) * size_t(p.width) + size_t(x)] =
          magic == "P5" ? bytes[size_t(y) * rowBytes + size_t(x)] < 255
                        : (bytes[size_t(y) * rowBytes + size_t(x / 8)] >> (7 - x % 8)) & 1;
  return p;
}

// Runs a command and returns what it printed; exitCode gets its exit status.
std::string Capture(const std::string& command, int* exitCode) {
  std::string out;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return *exitCode = -1, out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = pclose(pipe);
  *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

class ReplayFiles : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    // Apart per process, so that two builds' tests may run at once; kept when a case fails.
    dir_ = fs::path(testing::TempDir()) / ("replay_files-" + std::to_string(getpid())) / name;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code error;
    if (!HasFailure()) fs::remove_all(dir_, error);
    fs::remove(dir_.parent_path(), error);  // only once empty
  }

  // Runs the script through glyphorama-replay with the options, writing into dir_.
  void Replay(const std::string& options, const std::string& script) {
    std::ofstream(dir_ / "script.replay") << script;
    int exitCode;
    const std::string errors = Capture(std::string("'") + GLYPHORAMA_REPLAY + "' " + options + " --out '" + dir_.string() +
                                       "' '" + (dir_ / "script.replay").string() + "' 2>&1", &exitCode);
    ASSERT_EQ(exitCode, 0) << errors;
  }

  fs::path dir_;
};

// ---------------------------------------------------------------------------------------------
// The GIF recording.

struct GifFrame {
  int delayCs;
  Picture picture;  // the whole screen after this frame, as a viewer shows it
};

std::vector<GifFrame> DecodeGif(const fs::path& path) {
  std::vector<GifFrame> frames;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.string().c_str(), &error);
  EXPECT_NE(gif, nullptr) << path << ": " << GifErrorString(error);
  if (!gif) return frames;
  EXPECT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
  EXPECT_NE(gif->SColorMap, nullptr);
  EXPECT_EQ(gif->SColorMap ? gif->SColorMap->ColorCount : 0, 2) << "one bit deep";
  Picture screen{gif->SWidth, gif->SHeight, std::vector<uint8_t>(size_t(gif->SWidth) * size_t(gif->SHeight), 0)};
  for (int i = 0; i < gif->ImageCount && gif->SColorMap; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GraphicsControlBlock control{};
    EXPECT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK) << "frame " << i << " has no delay";
    EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT) << "frame " << i;
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x) {
        const GifColorType c = gif->SColorMap->Colors[image.RasterBits[size_t(y) * size_t(d.Width) + size_t(x)]];
        screen.ink[size_t(d.Top + y) * size_t(screen.width) + size_t(d.Left + x)] = c.Red + c.Green + c.Blue == 0;
      }
    frames.push_back({control.DelayTime, screen});
  }
  DGifCloseFile(gif, &error);
  return frames;
}

struct RecordCase {
  const char* name;
  const char* size;
  const char* script;
  std::vector<int> delaysCs;  // empty: not checked one by one
  // Snapshots taken in the script and the frame that stood at the time (-1: the last).
  std::vector<std::pair<const char*, int>> snapshots;
};

// The title piece from start-up: white until the first frame at tick 60, then the cursor box,
// filled for the first half of every second and an outline for the other half; frames come
// every 60 ms but only a change of picture makes a new GIF frame.
const RecordCase kRecordCases[] = {
    {"blinking_cursor", "160x120",
     "wait 1\nsnapshot white.pbm\nwait 99\nsnapshot filled.pbm\nwait 500\nsnapshot outline.pbm\nwait 500\nsnapshot end.pbm\n",
     // white 1..60, filled 60..540, outline 540..1020, filled 1020..1101 (the closing turn)
     {6, 48, 48, 8},
     {{"white.pbm", 0}, {"filled.pbm", 1}, {"outline.pbm", 2}, {"end.pbm", 3}}},
    {"late_frame_remainders_carried", "160x120", "wait 535\nstall 9\nwait 600\nsnapshot end.pbm\n",
     // The outline, due at 540, comes late at 545: 486 ms after the filled box and 475 ms before
     // the next filled box, and the last frame stands 125 ms. Rounded one by one that would be
     // 49 + 48 + 13 cs; from the rounded boundaries it is 48 + 48 + 12, adding up to the 1144 ms
     // from the first present to the end.
     {6, 48, 48, 12},
     {{"end.pbm", 3}}},
    {"export_flash_left_out", "160x120",
     "wait 100\ndown ctrl\ndown s\nsnapshot bordered.pbm\nup s\nup ctrl\nwait 100\nsnapshot end.pbm\n",
     // The export at tick 102 flashes its thick frame and draws the frame within the tick: only
     // the frame with its border is seen, until the next frame at 120.
     {6, 4, 2, 8},
     {{"bordered.pbm", 2}, {"end.pbm", 3}}},
    {"slide_between_pieces", "160x120", "wait 1000\npress 0\nwait 100\nsnapshot end.pbm\n",
     // The slide draws a picture every 10 ms; the GIF keeps every other one. Only checked: no
     // frame shorter than 2 cs, and the last frame is the last picture.
     {},
     {{"end.pbm", -1}}},
    {"resized_window", "160x120", "wait 100\nresize 80 200\nwait 100\nsnapshot end.pbm\n",
     // The new surface (white from tick 102) shows from the top-left corner, clipped to 120 rows,
     // white beside it; its first frame comes at 120.
     {6, 4, 2, 8},
     {{"end.pbm", 3}}},
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class Record : public ReplayFiles, public testing::WithParamInterface<RecordCase> {};

TEST_P(Record, FramesAndDelays) {
  const RecordCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Replay(std::string("--size ") + c.size + " --record clip.gif", c.script));
  const std::vector<GifFrame> frames = DecodeGif(dir_ / "clip.gif");
  ASSERT_FALSE(frames.empty());
  std::vector<int> delays;
  for (const GifFrame& f : frames) delays.push_back(f.delayCs);
  if (!c.delaysCs.empty()) {
    EXPECT_EQ(delays, c.delaysCs);
  }
  // Browsers show a frame of less than 2 cs for 10 cs.
  EXPECT_GE(*std::min_element(delays.begin(), delays.end() - 1), 2) << testing::PrintToString(delays);
  for (auto [file, index] : c.snapshots) {
    SCOPED_TRACE(file);
    if (index < 0) index += int(frames.size());
    ASSERT_LT(size_t(index), frames.size());
    const Picture& frame = frames[size_t(index)].picture;
    const Picture snapshot = ReadPnm(dir_ / file);
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) {
        const bool ink = x < snapshot.width && y < snapshot.height && snapshot.At(x, y);
        ASSERT_EQ(frame.At(x, y), ink) << "pixel " << x << "," << y << " of frame " << index;
      }
  }
  EXPECT_FALSE(fs::exists(dir_ / "clip.gif.part"));
}

INSTANTIATE_TEST_SUITE_P(Gif, Record, testing::ValuesIn(kRecordCases),
                         [](const auto& param) { return std::string(param.param.name); });

// ---------------------------------------------------------------------------------------------
// The video recordings, decoded by FFmpeg's own programs (scripts/setup installs them).

#ifdef GLYPHORAMA_FFMPEG
constexpr bool kRecordsVideo = true;
#else
constexpr bool kRecordsVideo = false;  // a build without FFmpeg's libraries refuses videos
#endif

// A decoded video: its frames' start times and lengths in milliseconds, and their luma planes.
struct Video {
  std::string codec;
  int width = 0, height = 0;
  long durationMs = -1;
  std::vector<long> startMs, lengthMs;
  std::vector<std::vector<uint8_t>> luma;
};

long Milliseconds(const std::string& seconds) { return std::lround(std::atof(seconds.c_str()) * 1000); }

Video DecodeVideo(const fs::path& path) {
  Video video;
  int code;
  std::istringstream stream(Capture("ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,width,height "
                                    "-show_entries format=duration -of default=nw=1 '" + path.string() + "' 2>&1", &code));
  EXPECT_EQ(code, 0) << "ffprobe (scripts/setup installs it): " << stream.str();
  for (std::string line; std::getline(stream, line);) {
    const size_t equals = line.find('=');
    const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
    if (key == "codec_name") video.codec = value;
    if (key == "width") video.width = std::atoi(value.c_str());
    if (key == "height") video.height = std::atoi(value.c_str());
    if (key == "duration" && value != "N/A") video.durationMs = Milliseconds(value);
  }
  std::istringstream frames(Capture("ffprobe -v error -select_streams v:0 -show_entries "
                                    "frame=best_effort_timestamp_time,pkt_duration_time -of csv=p=0 '" + path.string() + "'",
                                    &code));
  EXPECT_EQ(code, 0);
  for (std::string line; std::getline(frames, line);) {
    if (line.empty()) continue;  // after the side data of the encoder's note in H.264's first frame
    const size_t comma = line.find(',');
    video.startMs.push_back(Milliseconds(line.substr(0, comma)));
    video.lengthMs.push_back(comma == std::string::npos ? 0 : Milliseconds(line.substr(comma + 1)));
  }
  // Every decoded frame once, as the decoder made it: the luma plane is the codec's own output.
  const fs::path raw = path.string() + ".yuv";
  const std::string errors = Capture("ffmpeg -v error -y -i '" + path.string() + "' -map 0:v:0 -fps_mode passthrough "
                                     "-f rawvideo -pix_fmt yuv420p '" + raw.string() + "' 2>&1", &code);
  EXPECT_EQ(code, 0) << errors;
  const std::string bytes = ReadFile(raw);
  fs::remove(raw);
  const size_t lumaSize = size_t(video.width) * size_t(video.height);
  const size_t frameSize = lumaSize + 2 * size_t((video.width + 1) / 2) * size_t((video.height + 1) / 2);
  EXPECT_EQ(bytes.size(), frameSize * video.startMs.size()) << "decoded frames against the frames listed";
  for (size_t at = 0; lumaSize && at + frameSize <= bytes.size(); at += frameSize)
    video.luma.emplace_back(bytes.begin() + long(at), bytes.begin() + long(at + lumaSize));
  return video;
}

// How far a decoded frame is from a snapshot: black is 16 and white 235, so a pixel the codec
// took past the middle has changed colour.
struct FrameError {
  long wrongPixels = 0;  // inside the snapshot: the other colour once decoded
  int largest = 0;       // the largest luma error
  long paddingInk = 0;   // beyond the snapshot (an odd side made even): not white
};

// Pixels of a frame that may come back in the other colour: none. The codecs' largest error at
// the chosen quality is about a third of the way from black to white, and the blink of the
// title's cursor at this size changes only 3 pixels, so any allowance would let a frame shown at
// the wrong time pass.
constexpr long kMostWrongPixels = 0;

FrameError Compare(const Video& video, size_t frame, const Picture& snapshot) {
  FrameError e;
  const std::vector<uint8_t>& luma = video.luma[frame];
  for (int y = 0; y < video.height; ++y)
    for (int x = 0; x < video.width; ++x) {
      const int value = luma[size_t(y) * size_t(video.width) + size_t(x)];
      if (x >= snapshot.width || y >= snapshot.height) {
        e.paddingInk += value < 126;
        continue;
      }
      const bool ink = snapshot.At(x, y);
      e.wrongPixels += (value < 126) != ink;
      e.largest = std::max(e.largest, std::abs(value - (ink ? 16 : 235)));
    }
  return e;
}

struct VideoCase {
  const char* name;
  const char* file;
  const char* size;
  const char* codec;
  const char* codedSize;  // what the decoder shows: H.264's 4:2:0 takes even sides only
  bool frameLengths;      // the file stores each frame's length (MP4), not only the whole (WebM)
};

const VideoCase kVideoCases[] = {
    {"mp4", "clip.mp4", "320x240", "h264", "320x240", true},
    {"webm", "clip.webm", "320x240", "vp9", "320x240", false},
    {"mp4_odd_sides", "clip.mp4", "161x121", "h264", "162x122", true},
    {"webm_odd_sides", "clip.webm", "161x121", "vp9", "161x121", false},
};

void PrintTo(const VideoCase& c, std::ostream* os) { *os << c.name; }

class RecordVideo : public ReplayFiles, public testing::WithParamInterface<VideoCase> {};

// A performance on the title, a switch to the chain and typing, with a snapshot after every turn
// in three stretches: the title's first frames and its first blink (ticks known from the start),
// and the typing after an export, whose file is named from its tick. The frame standing at each
// of those ticks must be the snapshot, and a frame must start exactly where the snapshots
// change and nowhere else: a shifted, missing or doubled frame fails.
TEST_P(RecordVideo, FramesStandExactlyWhenTheyWereShown) {
  if (!kRecordsVideo) GTEST_SKIP() << "this build records no video";
  const VideoCase& c = GetParam();
  std::string script;
  std::vector<std::pair<int, std::string>> shots;  // tick (after the anchor: ticks after the export), file
  int tick = 0;
  auto turn = [&](const std::string& command, bool shoot) {
    script += command + "\n";
    ++tick;
    if (!shoot) return;
    const std::string file = "t" + std::to_string(shots.size()) + ".pbm";
    script += "snapshot " + file + "\n";
    shots.push_back({tick, file});
  };
  for (int i = 0; i < 70; ++i) turn("wait 1", true);    // white, then the filled box at 60
  script += "wait 460\n", tick += 460;
  for (int i = 0; i < 30; ++i) turn("wait 1", true);    // the outline at 540
  script += "wait 440\npress 0\nwait 100\ndown ctrl\ndown s\n";  // the export at tick E
  const size_t anchored = shots.size();
  tick = 0;  // from here on, ticks after E
  turn("up s", true);
  turn("up ctrl", true);
  for (const char* key : {"h", "e", "l", "l", "o", "space", "w", "o", "r", "l", "d"}) {
    turn(std::string("down ") + key, true);
    turn(std::string("up ") + key, true);
    for (int i = 0; i < 25; ++i) turn("wait 1", true);
  }
  script += "wait 300\n";
  ASSERT_NO_FATAL_FAILURE(Replay(std::string("--size ") + c.size + " --record " + c.file, script));
  long exportTick = -1;
  for (const auto& entry : fs::directory_iterator(dir_))
    if (entry.path().extension() == ".ai") exportTick = std::atol(entry.path().stem().string().substr(6).c_str());
  ASSERT_GT(exportTick, 1000) << "no export";
  for (size_t i = anchored; i < shots.size(); ++i) shots[i].first += int(exportTick);
  const long endTick = shots.back().first + 300 + 1;  // the closing turn

  const Video video = DecodeVideo(dir_ / c.file);
  ASSERT_FALSE(video.luma.empty());
  EXPECT_EQ(video.codec, c.codec);
  EXPECT_EQ(std::to_string(video.width) + "x" + std::to_string(video.height), c.codedSize);
  // Time 0 is the first present, at tick 1; the video lasts until the end of the run.
  EXPECT_EQ(video.durationMs, endTick - 1);
  EXPECT_EQ(video.startMs.front(), 0);
  for (size_t i = 0; i < video.startMs.size(); ++i) {
    const long end = i + 1 < video.startMs.size() ? video.startMs[i + 1] : video.durationMs;
    EXPECT_GT(end, video.startMs[i]) << "frame " << i;
    if (c.frameLengths) {
      EXPECT_EQ(video.lengthMs[i], end - video.startMs[i]) << "frame " << i;
    }
  }
  // The title's first pictures: white, the filled box from 60, its outline from 540.
  ASSERT_GE(video.startMs.size(), 4u);
  EXPECT_EQ(std::vector<long>(video.startMs.begin(), video.startMs.begin() + 3), (std::vector<long>{0, 59, 539}));
  // The slide between the title and the chain keeps every picture, 10 ms apart.
  int slide = 0;
  for (size_t i = 0; i + 1 < video.startMs.size(); ++i) slide += video.startMs[i + 1] - video.startMs[i] == 10;
  EXPECT_GE(slide, 10);

  std::vector<Picture> pictures;
  for (const auto& [shotTick, file] : shots) pictures.push_back(ReadPnm(dir_ / file));
  long worstWrong = 0;
  int worstLargest = 0;
  for (size_t i = 0; i < shots.size(); ++i) {
    const long at = shots[i].first - 1;  // in the video's time
    const size_t standing = size_t(std::upper_bound(video.startMs.begin(), video.startMs.end(), at) - video.startMs.begin());
    ASSERT_GT(standing, 0u) << "no frame at tick " << shots[i].first;
    const size_t frame = standing - 1;
    const FrameError e = Compare(video, frame, pictures[i]);
    EXPECT_LE(e.wrongPixels, kMostWrongPixels) << shots[i].second << " at tick " << shots[i].first << ", frame " << frame;
    EXPECT_EQ(e.paddingInk, 0) << shots[i].second;
    worstWrong = std::max(worstWrong, e.wrongPixels);
    worstLargest = std::max(worstLargest, e.largest);
    // A frame starts where the picture changed from the tick before, and only there.
    if (i > 0 && shots[i - 1].first == shots[i].first - 1) {
      const bool changed = pictures[i].ink != pictures[i - 1].ink;
      const bool starts = std::binary_search(video.startMs.begin(), video.startMs.end(), at);
      EXPECT_EQ(starts, changed) << "tick " << shots[i].first << (changed ? ": the picture changed" : ": the same picture");
    }
  }
  // The codec's error, for a look at the quality (in the test's XML output).
  RecordProperty("most_wrong_pixels", int(worstWrong));
  RecordProperty("largest_luma_error", worstLargest);
  EXPECT_FALSE(fs::exists(dir_ / (std::string(c.file) + ".part")));
}

INSTANTIATE_TEST_SUITE_P(Video, RecordVideo, testing::ValuesIn(kVideoCases),
                         [](const auto& param) { return std::string(param.param.name); });

// A video into a symbolic link replaces the file it points to, the link kept; into a pipe, which
// cannot go back to fill in sizes, it streams: a fragmented MP4 with the same frames at the same
// times, or a WebM with the same frames but no total length (it is known only at the end).
TEST_F(ReplayFiles, VideoThroughLinksAndPipes) {
  if (!kRecordsVideo) GTEST_SKIP() << "this build records no video";
  fs::create_directories(dir_ / "out");
  fs::create_directories(dir_ / "real");
  std::ofstream(dir_ / "script.replay") << "wait 100\npress 0\nwait 200\n";
  // Records into out/FILE, with a reader of the pipe (in the background: the shell waits for it).
  auto record = [&](const std::string& file, const std::string& reader) {
    int exitCode;
    const std::string errors = Capture("cd '" + dir_.string() + "' || exit 1; " + reader + "'" + GLYPHORAMA_REPLAY +
                                           "' --size 64x48 --record " + file + " --out out script.replay 2>&1; s=$?; wait; exit $s",
                                       &exitCode);
    EXPECT_EQ(exitCode, 0) << file << ": " << errors;
  };
  for (const char* extension : {".mp4", ".webm"}) {
    SCOPED_TRACE(extension);
    const std::string link = std::string("linked") + extension, pipe = std::string("live") + extension;
    std::ofstream(dir_ / "real" / link) << "an older video";
    fs::create_symlink("../real/" + link, dir_ / "out" / link);
    ASSERT_EQ(mkfifo((dir_ / "out" / pipe).c_str(), 0600), 0);
    record(link, "");
    record(pipe, "timeout 60 cat out/" + pipe + " > received" + extension + " & ");
    EXPECT_TRUE(fs::is_symlink(dir_ / "out" / link));
    EXPECT_TRUE(fs::is_fifo(dir_ / "out" / pipe));
    const Video written = DecodeVideo(dir_ / "real" / link);
    const Video received = DecodeVideo(dir_ / ("received" + std::string(extension)));
    EXPECT_GE(written.startMs.size(), 12u);  // white, the cursor, the slide's pictures, the chain
    EXPECT_GT(written.durationMs, written.startMs.back());
    EXPECT_EQ(received.startMs, written.startMs);
    EXPECT_EQ(received.durationMs, std::string(extension) == ".mp4" ? written.durationMs : -1);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "real"), fs::directory_iterator()), 2);  // nothing left beside
}

// ---------------------------------------------------------------------------------------------
// The export of each piece, in a PostScript interpreter and as SVG.

// The file's operators: u and U group (save and restore the graphics state), m and l build the
// path, B fills it (even-odd, as the surface fills) and strokes it, K sets the CMYK colour. Lines
// are hairlines, one device pixel. The page's origin is the surface's pixel (629, 224) with y up;
// at 72 dpi a point is a pixel, and the device's origin is the bottom-left corner.
std::string Prolog(int height) {
  return "/u { gsave } bind def\n/U { grestore } bind def\n/m { moveto } bind def\n/l { lineto } bind def\n"
         "/B { gsave eofill grestore stroke } bind def\n/K { setcmykcolor } bind def\n0 setlinewidth\n"
         "629 " + std::to_string(height - 224) + " translate\n";
}

int CountWords(const std::string& text, const std::string& word) {
  std::istringstream words(text);
  int n = 0;
  for (std::string w; words >> w;) n += w == word;
  return n;
}

struct ExportCase {
  const char* name;
  const char* size;
  const char* play;  // what happens before the export
};

// Each piece with something typed into it; the title at its full picture.
const ExportCase kExportCases[] = {
    {"title", "1280x720", "wait 8000\n"},
    {"chain", "640x480", "wait 1000\npress 0\nwait 700\ntype hello, world\\nagain\nwait 1500\n"},
    {"launch", "640x480", "wait 1000\npress 1\nwait 700\ntype Words fly off.\nwait 1200\ntype and more\nwait 300\n"},
    {"annotate", "640x480", "wait 1000\npress 2\nwait 700\ntype one word, then two. Why?\nwait 1500\n"},
    {"ball", "640x480", "wait 1000\npress 3\nwait 700\ntype the ball knocks letters loose\nwait 2500\n"},
    {"ring", "640x480", "wait 1000\npress 4\nwait 700\ntype around the ring\nwait 3000\n"},
    {"lines", "640x480", "wait 1000\npress 5\nwait 700\ntype curling lines\\nof text\\nturn\nwait 1500\n"},
    {"drum", "640x480", "wait 1000\npress 6\nwait 700\ntype on the drum\nwait 800\ntype turning\nwait 1000\n"},
    {"grid_recorder", "640x480", "wait 1000\npress 7\nwait 700\ntype rhythm of typing \nwait 2000\n"},
    {"char_map", "640x480", "wait 1000\npress 8\nwait 700\ntype the quick brown fox\nwait 1500\n"},
    {"tree", "640x480", "wait 1000\npress 9\nwait 700\ntype branches\nwait 200\npress left\npress left\npress left\ntype ing\nwait 1500\n"},
};

void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.name; }

class Export : public ReplayFiles, public testing::WithParamInterface<ExportCase> {
 protected:
  // Plays the case and exports, with a snapshot of the screen right after the export: the
  // exported frame with its border. Returns the vector file.
  fs::path PlayAndExport(const std::string& options) {
    const ExportCase& c = GetParam();
    Replay(std::string("--size ") + c.size + " " + options,
           std::string(c.play) + "down ctrl\ndown s\nsnapshot frame.pbm\nup s\nup ctrl\n");
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path().extension() == ".ai") return entry.path();
    ADD_FAILURE() << "no export written";
    return {};
  }
};

TEST_P(Export, GhostscriptRendersTheFrame) {
  const fs::path exported = PlayAndExport("");
  ASSERT_FALSE(exported.empty());
  const Picture snapshot = ReadPnm(dir_ / "frame.pbm");
  std::ofstream(dir_ / "prolog.ps") << Prolog(snapshot.height);
  std::ofstream(dir_ / "showpage.ps") << "showpage\n";
  int exitCode;
  const std::string errors = Capture(
      "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r72 -dDEVICEWIDTHPOINTS=" + std::to_string(snapshot.width) +
          " -dDEVICEHEIGHTPOINTS=" + std::to_string(snapshot.height) + " -dFIXEDMEDIA -sOutputFile='" +
          (dir_ / "gs.pgm").string() + "' '" + (dir_ / "prolog.ps").string() + "' '" + exported.string() + "' '" +
          (dir_ / "showpage.ps").string() + "' 2>&1",
      &exitCode);
  ASSERT_EQ(exitCode, 0) << "Ghostscript (scripts/setup installs it): " << errors;
  EXPECT_EQ(errors, "");
  const Picture rendered = ReadPnm(dir_ / "gs.pgm");
  ASSERT_EQ(rendered.width, snapshot.width);
  ASSERT_EQ(rendered.height, snapshot.height);

  // The interpreter draws hairlines by its own rules: it sets both end pixels of a line (the
  // screen leaves out the last), draws a dot for a stroke shorter than a pixel (the screen draws
  // nothing) and fills every pixel a polygon touches. So the pictures may differ by a pixel or
  // two along every stroke, and the interpreter's has more ink, mostly in small lettering made of
  // short strokes. The geometry must not differ: every inked pixel of the screen has ink of the
  // interpreter's within two pixels, and so has every inked pixel of the interpreter's but the
  // dots of strokes that the screen does not draw at all, one in a thousand at most.
  auto strays = [](const Picture& a, const Picture& b) {
    long n = 0;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) {
        if (!a.At(x, y)) continue;
        bool near = false;
        for (int dy = -2; dy <= 2 && !near; ++dy)
          for (int dx = -2; dx <= 2 && !near; ++dx)
            near = x + dx >= 0 && x + dx < b.width && y + dy >= 0 && y + dy < b.height && b.At(x + dx, y + dy);
        n += !near;
      }
    return n;
  };
  EXPECT_EQ(strays(snapshot, rendered), 0) << "ink on the screen that the interpreter did not draw";
  EXPECT_LE(strays(rendered, snapshot), rendered.Count() / 1000) << "ink drawn by the interpreter that the screen does not show";
  const double inkRatio = double(rendered.Count()) / double(snapshot.Count());
  EXPECT_GE(inkRatio, 0.95) << rendered.Count() << " inked pixels rendered, " << snapshot.Count() << " on the screen";
  EXPECT_LE(inkRatio, 1.3) << rendered.Count() << " inked pixels rendered, " << snapshot.Count() << " on the screen";
}

TEST_P(Export, SvgHoldsTheSamePaths) {
  const fs::path exported = PlayAndExport("--svg");
  ASSERT_FALSE(exported.empty());
  const fs::path svg = fs::path(exported).replace_extension(".svg");
  ASSERT_TRUE(fs::exists(svg));
  int exitCode;
  const std::string errors = Capture("xmllint --noout '" + svg.string() + "' 2>&1", &exitCode);
  ASSERT_EQ(exitCode, 0) << "xmllint (scripts/setup installs it): " << errors;

  auto count = [&](const std::string& xpath) {
    int code;
    const std::string n = Capture("xmllint --xpath \"count(" + xpath + ")\" '" + svg.string() + "'", &code);
    EXPECT_EQ(code, 0) << xpath;
    return std::atoi(n.c_str());
  };
  const std::string words = ReadFile(exported);
  EXPECT_EQ(count("//*[local-name()='path']"), CountWords(words, "B"));
  // One <g> holds the whole picture, flipped; the file's groups nest inside it.
  EXPECT_EQ(count("//*[local-name()='g']") - 1, CountWords(words, "u"));
  // The polygons (paths of three points or more) are filled, the lines not; the four border
  // lines carry the border's colour.
  int polygons = 0, points = 0;
  std::istringstream in(words);
  for (std::string w; in >> w;) {
    if (w == "m") points = 1;
    if (w == "l") ++points;
    if (w == "B") polygons += points >= 3;
  }
  EXPECT_EQ(count("//*[local-name()='path'][@fill='black']"), polygons);
  EXPECT_EQ(count("//*[local-name()='path'][@stroke='#21ffb8']"), 4);
}

INSTANTIATE_TEST_SUITE_P(Pieces, Export, testing::ValuesIn(kExportCases),
                         [](const auto& param) { return std::string(param.param.name); });

// ---------------------------------------------------------------------------------------------
// What the tool refuses (exit 2, before anything runs) or reports, one line each.

struct ReportCase {
  const char* name;
  const char* arguments;  // the options and the script, run in the case's folder with --out out
  const char* script;     // written to script.replay
  const char* errors;     // the whole of standard error
  int exitCode;
  std::vector<std::pair<const char*, const char*>> files;  // every file in out/, with its bytes (null: any)
};

const ReportCase kReportCases[] = {
    // The script cannot be read: the system's reason.
    {"script_is_a_directory", "folder", "", "glyphorama-replay: cannot read folder: Is a directory\n", 2, {}},
    {"script_missing", "nosuch.replay", "", "glyphorama-replay: cannot read nosuch.replay: No such file or directory\n", 2, {}},
    {"standard_input_a_directory", "- < folder", "",
     "glyphorama-replay: cannot read standard input: Is a directory\n", 2, {}},
    // Sizes: from 0 to 32767 a side; a picture with a side of 0 makes an empty PBM, never a PNG.
    {"size_beyond_the_range", "--size 100000x100000 script.replay", "wait 100\nsnapshot s.png\n",
     "glyphorama-replay: --size 100000x100000: the width and the height go from 0 to 32767\n", 2, {}},
    {"size_one_beyond", "--size 32768x1 script.replay", "wait 100\nsnapshot s.png\n",
     "glyphorama-replay: --size 32768x1: the width and the height go from 0 to 32767\n", 2, {}},
    {"size_beyond_int", "--size 1x99999999999 script.replay", "wait 100\nsnapshot s.png\n",
     "glyphorama-replay: --size 1x99999999999: the width and the height go from 0 to 32767\n", 2, {}},
    {"size_not_a_size", "--size 1024 script.replay", "wait 100\nsnapshot s.png\n",
     "glyphorama-replay: --size needs WxH, for example 1024x768\n", 2, {}},
    {"size_negative", "--size -5x5 script.replay", "wait 100\nsnapshot s.png\n",
     "glyphorama-replay: --size needs WxH, for example 1024x768\n", 2, {}},
    {"size_empty_as_png", "--size 0x0 script.replay", "wait 100\nsnapshot s.png\n",
     "glyphorama-replay: script.replay:2: snapshot s.png: a PNG cannot hold the empty 0x0 picture of --size 0x0 "
     "(use .pbm)\n",
     2, {}},
    {"size_thin_as_png", "--size 0x100 script.replay", "wait 100\nsnapshot s.png\n",
     "glyphorama-replay: script.replay:2: snapshot s.png: a PNG cannot hold the empty 0x100 picture of --size 0x100 "
     "(use .pbm)\n",
     2, {}},
    {"size_thin_as_pbm", "--size 0x100 script.replay", "wait 100\nsnapshot s.pbm\n", "", 0, {{"s.pbm", "P4\n0 100\n"}}},
    {"resize_empty_as_png", "--size 64x48 script.replay", "wait 100\nresize 7 0\nwait 10\nsnapshot e.png\n",
     "glyphorama-replay: script.replay:4: snapshot e.png: a PNG cannot hold the empty 7x0 picture of the resize on "
     "line 2 (use .pbm)\n",
     2, {}},
    {"resize_empty_as_pbm_then_back", "--size 0x0 script.replay",
     "resize 7 0\nsnapshot e.pbm\nresize 8 2\nsnapshot f.png\n", "", 0, {{"e.pbm", "P4\n7 0\n"}, {"f.png", nullptr}}},
    {"resize_unallocatable", "--size 64x48 script.replay", "resize 1000000 1000000\nsnapshot h.pbm\nsnapshot h.png\n",
     "glyphorama-replay: line 2: cannot write out/h.pbm: the 1000000x1000000 surface could not be allocated\n"
     "glyphorama-replay: line 3: cannot write out/h.png: the 1000000x1000000 surface could not be allocated\n",
     1, {}},
    // The recording: the extension chooses the format.
    {"record_as_png", "--record x.png script.replay", "wait 100\n",
     "glyphorama-replay: --record: cannot record x.png: the file's extension chooses the format (.gif, .mp4, .webm)\n", 2,
     {}},
    {"record_without_extension", "--record x script.replay", "wait 100\n",
     "glyphorama-replay: --record: cannot record x: the file's extension chooses the format (.gif, .mp4, .webm)\n", 2,
     {}},
    {"record_empty", "--size 0x5 --record x.gif script.replay", "wait 100\n",
     "glyphorama-replay: --record: cannot record x.gif: a GIF cannot hold the empty 0x5 picture of --size 0x5\n", 2, {}},
    {"record_as_avi", "--record x.avi script.replay", "wait 100\n",
     "glyphorama-replay: --record: cannot record x.avi: the file's extension chooses the format (.gif, .mp4, .webm)\n", 2,
     {}},
    {"record_video_empty", "--size 7x0 --record x.webm script.replay", "wait 100\n",
     "glyphorama-replay: --record: cannot record x.webm: a video cannot hold the empty 7x0 picture of --size 7x0\n", 2,
     {}},
    {"record_video_too_wide", "--size 16385x2 --record x.mp4 script.replay", "wait 100\n",
     "glyphorama-replay: --record: cannot record x.mp4: a video cannot hold the 16385x2 picture of --size 16385x2 (at "
     "most 16384x16384)\n",
     2, {}},
    // Escape quits at once, on its key-down or key-up, even with Shift held and in the piece's
    // first 50 ms: the lines after it are named before the run, and a lost snapshot makes it 1.
    {"snapshot_after_escape", "--size 64x48 script.replay", "wait 100\nsnapshot a.pbm\npress escape\n# c\nwait 10\nsnapshot b.png\n",
     "glyphorama-replay: script.replay:5-6: never run: Escape on line 3 ends the program, so b.png (line 6) is not "
     "written\n",
     1, {{"a.pbm", nullptr}}},
    {"escape_key_up_with_shift_at_once", "--size 64x48 script.replay", "down shift\nup escape\nsnapshot b.pbm\nsnapshot c.pbm\n",
     "glyphorama-replay: script.replay:3-4: never run: Escape on line 2 ends the program, so b.pbm (line 3) and c.pbm "
     "(line 4) are not written\n",
     1, {}},
    {"lines_after_escape", "--size 64x48 script.replay", "wait 100\ndown vk27\nup vk27\n",
     "glyphorama-replay: script.replay:3: never run: Escape on line 2 ends the program\n", 0, {}},
    {"empty_png_after_escape", "--size 0x0 script.replay", "press escape\nsnapshot e.png\n",
     "glyphorama-replay: script.replay:2: never run: Escape on line 1 ends the program, so e.png (line 2) is not "
     "written\n",
     1, {}},
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class Report : public ReplayFiles, public testing::WithParamInterface<ReportCase> {};

TEST_P(Report, OneLineAndItsExitCode) {
  const ReportCase& c = GetParam();
  if (!kRecordsVideo && std::string(c.name).starts_with("record_video")) GTEST_SKIP() << "this build records no video";
  fs::create_directories(dir_ / "folder");
  std::ofstream(dir_ / "script.replay") << c.script;
  int exitCode;
  const std::string errors = Capture("cd '" + dir_.string() + "' && '" + GLYPHORAMA_REPLAY + "' --out out " +
                                         c.arguments + " 2>&1 >/dev/null",
                                     &exitCode);
  EXPECT_EQ(errors, c.errors);
  EXPECT_EQ(exitCode, c.exitCode);
  std::vector<std::string> written, expected;
  if (fs::exists(dir_ / "out")) {
    for (const auto& entry : fs::directory_iterator(dir_ / "out")) written.push_back(entry.path().filename().string());
  }
  for (const auto& [file, bytes] : c.files) {
    expected.push_back(file);
    if (bytes) {
      EXPECT_EQ(ReadFile(dir_ / "out" / file), bytes) << file;
    }
  }
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, expected);
}

INSTANTIATE_TEST_SUITE_P(Replay, Report, testing::ValuesIn(kReportCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Outputs given as symbolic links are written through them, the link kept; a pipe is written
// into, never replaced by a file. Every file saved is named on standard output.
TEST_F(ReplayFiles, OutputsThroughLinksAndPipes) {
  fs::create_directories(dir_ / "out");
  fs::create_directories(dir_ / "real");
  std::ofstream(dir_ / "real" / "still.png") << "an older still";
  fs::create_symlink("../real/still.png", dir_ / "out" / "still.png");
  fs::create_symlink("../real/drawing.ai", dir_ / "out" / "glphrm0000000102.ai");
  fs::create_symlink("../real/drawing.svg", dir_ / "out" / "glphrm0000000102.svg");
  const fs::path pipe = dir_ / "out" / "performance.gif";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::ofstream(dir_ / "script.replay") << "wait 100\ndown ctrl\npress s\nup ctrl\nsnapshot still.png\n";

  int exitCode;
  const std::string printed = Capture("cd '" + dir_.string() + "' && (cat out/performance.gif > received.gif &) && '" +
                                          GLYPHORAMA_REPLAY + "' --size 64x48 --svg --record performance.gif --out out script.replay",
                                      &exitCode);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(printed, "out/glphrm0000000102.ai\nout/glphrm0000000102.svg\n");
  for (const char* link : {"still.png", "glphrm0000000102.ai", "glphrm0000000102.svg"})
    EXPECT_TRUE(fs::is_symlink(dir_ / "out" / link)) << link;
  EXPECT_EQ(ReadFile(dir_ / "real" / "still.png").substr(1, 3), "PNG");
  EXPECT_EQ(ReadFile(dir_ / "real" / "drawing.ai").substr(0, 14), "%!PS-Adobe-1.0");
  EXPECT_NE(ReadFile(dir_ / "real" / "drawing.svg").find("<svg"), std::string::npos);
  EXPECT_TRUE(fs::is_fifo(pipe));
  // The reader may still be writing what it got: a GIF ends with its trailer, ';'.
  std::string received;
  for (int i = 0; i < 200 && (received = ReadFile(dir_ / "received.gif"), received.empty() || received.back() != ';'); ++i)
    usleep(10000);
  EXPECT_EQ(received.substr(0, 6), "GIF89a");
  EXPECT_TRUE(received.ends_with(";"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "real"), fs::directory_iterator()), 3);  // nothing left beside
}

}  // namespace
