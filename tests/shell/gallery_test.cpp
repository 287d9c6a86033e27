// The gallery on the headless platform standing for a live screen: the attract loop that a
// visitor's key takes over and that comes back after the idle time, each visitor's session
// recorded into a numbered file of its own, and the kiosk's keys and log. What the screen held is
// read from the exports (Ctrl+S): their words are the whole frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "shell/command_line.h"
#include "shell/gallery.h"
#include "shell/platform.h"
#include "shell/saving.h"
#include "shell/script.h"
#include "shell/session_playing.h"
#include "shell/session_recording.h"
#include "shell/shell.h"
#include "tests/shell/live_session.h"
#include "tools/replay/replay_run.h"

namespace {

namespace fs = std::filesystem;

fs::path FreshDir(const std::string& name) { return ::FreshDir("gallery_test", name); }

// What SIGTERM does on a live platform.
void Terminate() {
  HeadlessQueueAction([] { PlatformPostQuitMessage(143); });
}

bool CommandLine(const std::vector<std::string>& args) { return AnswerTo(args).starts; }

// The kiosk's log lines without their time, which must lead them.
[[maybe_unused]] std::vector<std::string> LogLines(const std::string& out) {
  static const std::regex line("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d (.*)$");
  std::vector<std::string> lines;
  std::istringstream in(out);
  std::smatch m;
  for (std::string l; std::getline(in, l);)
    if (std::regex_match(l, m, line)) lines.push_back(m[1]);
  return lines;
}

// Standard output while the program runs (empty under Node, where a test cannot catch it).
std::string Captured(int* exitCode) {
#ifdef __EMSCRIPTEN__
  *exitCode = RunProgram();
  return "";
#else
  testing::internal::CaptureStdout();
  *exitCode = RunProgram();
  return testing::internal::GetCapturedStdout();
#endif
}

int RunLive() {
  const int code = RunProgram();
  SetSaveSettings({});
  return code;
}

class GalleryTest : public testing::Test {
 protected:
  void TearDown() override {
    CloseSessionRecording();
    StopPlaying();
    SetGallerySettings({});
    SetSaveSettings({});
  }
};

// The performance: an export of the title, the ball typed into.
constexpr char kPerformance[] =
    "wait 1000\n"
    "down ctrl\npress s\nup ctrl\n"
    "wait 300\n"
    "press 3\n"
    "wait 700\n"
    "type abc\n"
    "wait 500\n";

// What the visitor does, as a script from the key that woke the program.
constexpr char kVisitor[] =
    "press q\n"
    "wait 100\n"
    "press 1\n"
    "wait 700\n"
    "type hi\n"
    "wait 100\n"
    "down ctrl\npress s\nup ctrl\n";

TEST_F(GalleryTest, AVisitorTakesThePerformanceOverAndItComesBackAfterTheIdleTime) {
  const fs::path dir = FreshDir("attract");
  fs::create_directories(dir / "saves");
  std::ofstream(dir / "show.replay") << kPerformance;
  std::ofstream(dir / "visitor-000001.replay", std::ios::binary) << "somebody's\n";  // never replaced
  const std::string record = (dir / "visitor.replay").string();
  ASSERT_TRUE(CommandLine({"--attract", (dir / "show.replay").string(), "--idle", "2", "--kiosk", "--save-dir",
                           (dir / "saves").string(), "--record-session", record}));
  HeadlessReset({320, 240, 7000, 1});
  HeadlessQueueWait(4500);  // the performance, round after round (each with a slide of 600 ms)
  uint64_t sessionsDuringVisit = 0;
  bool playingDuringVisit = true;
  Press('Q');  // the visitor's first key
  HeadlessQueueWait(100);
  Press('1');
  HeadlessQueueWait(700);
  Press('H');
  Press('I');
  HeadlessQueueWait(100);
  Ctrl('S');
  HeadlessQueueAction([&] {
    sessionsDuringVisit = VisitorSessions();
    playingDuringVisit = Playing();
  });
  HeadlessQueueWait(3500);  // the visitor has gone: the performance again after 2 s
  Press(27);  // a kiosk's Escape is a visitor's key like any other
  HeadlessQueueWait(30);
  Terminate();
  int code = 0;
  [[maybe_unused]] const std::string out = Captured(&code);
  SetSaveSettings({});

  EXPECT_EQ(code, 143);
  EXPECT_EQ(sessionsDuringVisit, 1u);
  EXPECT_FALSE(playingDuringVisit);  // the visitor's pastes read the clipboard, not the script's
  // The performance's exports (two rounds before the visitor, one after) show the same frame; the
  // visitor's shows what the visitor typed, exactly as the program started afresh shows it.
  const auto exports = FilesIn(dir / "saves");
  std::vector<std::string> words;
  for (const auto& [name, bytes] : exports) words.push_back(bytes);
  ASSERT_EQ(words.size(), 4u);
  EXPECT_EQ(words[1], words[0]);
  EXPECT_EQ(words[3], words[0]);
  EXPECT_NE(words[2], words[0]);
  std::vector<ScriptCommand> visitor;
  ASSERT_FALSE(ParseScript(kVisitor, &visitor));
  const fs::path fresh = FreshDir("attract_fresh");
  ASSERT_EQ(RunReplay(visitor, {320, 240, 0}, fresh.string()), 0);
  const auto freshExports = FilesIn(fresh);
  ASSERT_EQ(freshExports.size(), 1u);
  EXPECT_EQ(freshExports.begin()->second, words[2]);

  // Each session in a file of its own; its recording replays to the same export, name and all.
  EXPECT_EQ(ReadFile(dir / "visitor-000001.replay"), "somebody's\n");
  ASSERT_TRUE(fs::exists(dir / "visitor-000003.replay"));  // the second visitor's
  const std::string recording = ReadFile(dir / "visitor-000002.replay");
  std::vector<ScriptCommand> recorded;
  ASSERT_FALSE(ParseScript(recording, &recorded));
  unsigned long long tick = 0;
  ASSERT_EQ(std::sscanf(recording.c_str(), "# args: --size 320x240 --start-tick %llu\n", &tick), 1) << recording.substr(0, 60);
  const fs::path replayed = FreshDir("attract_replayed");
  ASSERT_EQ(RunReplay(recorded, {320, 240, uint32_t(tick)}, replayed.string()), 0);
  const auto replayedExports = FilesIn(replayed);
  ASSERT_EQ(replayedExports.size(), 1u);
  EXPECT_EQ(*replayedExports.begin(), *std::next(exports.begin(), 2));

  const std::string show = (dir / "show.replay").string();
  const std::vector<std::string> expected = {
      "loop starts: " + show,
      "loop ends: " + show + ", 0:00:05, 2 rounds, a visitor came",
      "session 1 starts: the title, recorded into " + (dir / "visitor-000002.replay").string(),
      "session 1 ends: the launch (1), 0:00:03, 2 s without a key",
      "loop starts: " + show,
      "loop ends: " + show + ", 0:00:02, 1 round, a visitor came",
      "session 2 starts: the title, recorded into " + (dir / "visitor-000003.replay").string(),
      "session 2 ends: the title, 0:00:00, the program ended",
  };
#ifndef __EMSCRIPTEN__
  EXPECT_EQ(LogLines(out), expected) << out;
#endif
  EXPECT_EQ(NumberedRecordingPath("visitors", 12), "visitors-000012");
}

// A platform that waits between turns (the browser's) asks the play when its next key is due:
// told once it is within a frame's time, never past the script's last key.
TEST_F(GalleryTest, APlayTellsWhenItsNextKeyIsDue) {
  const fs::path dir = FreshDir("next_turn");
  std::ofstream(dir / "show.replay") << "wait 100\npress a\nwait 50\n";
  ASSERT_TRUE(CommandLine({"--play", (dir / "show.replay").string()}));
  std::vector<int64_t> seen;  // ms from now to the next key, or -1 when none is told
  auto look = [&] {
    uint32_t tick;
    seen.push_back(PlayNextMessageTick(&tick) ? int64_t(int32_t(tick - PlatformTickCount())) : -1);
  };
  HeadlessReset({64, 48, 1000, 1});
  HeadlessQueueWait(10);
  HeadlessQueueAction(look);  // the key-down, at 101: more than a frame away
  HeadlessQueueWait(40);
  HeadlessQueueAction(look);  // within a frame
  HeadlessQueueWait(51);
  HeadlessQueueAction(look);  // its key-up, the next turn
  HeadlessQueueWait(30);
  HeadlessQueueAction(look);  // only the last wait is left
  HeadlessQueueWait(100);
  EXPECT_EQ(RunLive(), 0);
  EXPECT_EQ(seen, (std::vector<int64_t>{-1, 51, 1, -1}));
  uint32_t tick;
  EXPECT_FALSE(PlayNextMessageTick(&tick));
}

TEST_F(GalleryTest, AKioskIgnoresEscapeCtrlSAndTheCloseCommandButEndsOnASignal) {
  const fs::path dir = FreshDir("kiosk");
  const fs::path before = fs::current_path();
  fs::current_path(dir);  // where Ctrl+S would save
  for (const bool saveDir : {false, true}) {
    std::vector<std::string> args = {"--kiosk"};
    if (saveDir) args.insert(args.end(), {"--save-dir", "saves"});
    ASSERT_TRUE(CommandLine(args));
    HeadlessReset({160, 120, 0, 1});
    HeadlessQueueWait(500);
    Press(27);
    Ctrl('S');
    HeadlessQueueMessage(msg::kClose);
    HeadlessQueueWait(700);
    Terminate();
    int code = 0;
    [[maybe_unused]] const std::string out = Captured(&code);
    SetSaveSettings({});
    EXPECT_EQ(code, 143);
    EXPECT_EQ(HeadlessTurns(), 1207u + 1);  // every turn ran: nothing ended it before the signal
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) files += entry.is_regular_file();
    EXPECT_EQ(files, saveDir ? 1u : 0u) << "--save-dir " << saveDir;
    const std::vector<std::string> log = {"session 1 starts: the title", "session 1 ends: the title, 0:00:01, the program ended"};
#ifndef __EMSCRIPTEN__
    EXPECT_EQ(LogLines(out), log) << out;
#endif
  }
  fs::current_path(before);
  // Without --kiosk, Escape ends the program, the log is silent.
  ASSERT_TRUE(CommandLine({}));
  HeadlessReset({160, 120, 0, 1});
  HeadlessQueueWait(100);
  Press(27);
  HeadlessQueueWait(100);
  int code = -1;
  EXPECT_EQ(Captured(&code), "");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(HeadlessTurns(), 101u);
}

TEST_F(GalleryTest, OptionsFromAFileAreTheProgramsOwnArgumentsOnly) {
  const fs::path dir = FreshDir("options");
  std::ofstream(dir / "show.replay") << kPerformance;
  fs::create_directories(dir / "with space");
  std::ofstream(dir / "with space" / "my show.replay") << kPerformance;
  std::ofstream(dir / "kiosk.options") << "# the kiosk\n\n  --attract " << (dir / "with space" / "my show.replay").string()
                                      << "  \n--idle 120\r\n--window 300x200\n";
  ASSERT_TRUE(CommandLine({"--options", (dir / "kiosk.options").string(), "--kiosk"}));
  EXPECT_TRUE(Playing());
  EXPECT_TRUE(Kiosk());
  EXPECT_FALSE(SavingAllowed());
  EXPECT_EQ(CommandLineScreen().windowWidth, 300);
  StopPlaying();

  std::ofstream(dir / "shell.options") << "--window 300x200\n$(touch " << (dir / "touched").string() << ")\n";
  std::ofstream(dir / "unknown.options") << "--save-dir x\n--frob\n";
  std::ofstream(dir / "nested.options") << "--options " << (dir / "kiosk.options").string() << "\n";
  const std::string shellFile = (dir / "shell.options").string(), show = (dir / "show.replay").string();
  const Refusal rows[] = {
      {{"--options", shellFile}, "glyphorama: " + shellFile + ":2: not an option of the program: $(touch\n"},
      {{"--options", (dir / "unknown.options").string()}, "glyphorama: unknown option --frob (see --help)\n"},
      {{"--options", (dir / "nested.options").string()},
       "glyphorama: " + (dir / "nested.options").string() + ":1: not an option of the program: --options\n"},
      {{"--options", (dir / "none").string()}, "glyphorama: cannot read " + (dir / "none").string() + ": No such file or directory\n"},
      {{"--options"}, "glyphorama: --options needs a file (see --help)\n"},
      {{"--idle", "5"}, "glyphorama: --idle is how long a visitor's session waits for a key: give --attract FILE\n"},
      {{"--attract", show, "--idle", "0"}, "glyphorama: --idle needs a number of seconds from 1 to 86400 (see --help)\n"},
      {{"--attract", show, "--idle", "90s"}, "glyphorama: --idle needs a number of seconds from 1 to 86400 (see --help)\n"},
      {{"--attract", show, "--play", show}, "glyphorama: --attract and --play both play a performance: give one of them\n"},
      {{"--attract", show, "--loop"}, "glyphorama: --loop plays again what --play plays: give --play FILE\n"},
      {{"--attract"}, "glyphorama: --attract needs a script (see --help)\n"},
      {{"--attract", show, "--record-session", (dir / "gone" / "v.replay").string()},
       "glyphorama: --record-session " + (dir / "gone" / "v.replay").string() + ": No such file or directory\n"},
  };
  ExpectRefused(rows);
  EXPECT_FALSE(fs::exists(dir / "touched"));
}

}  // namespace
