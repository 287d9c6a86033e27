// A performance recorded as it is played (--record-session) and played from a script (--play),
// on the headless platform standing for a live one: its busy waits may take longer than the
// replay's (spinMs), its turns may come late (stalls) or, rarely, two in one millisecond. What a
// recording replays to, and what a play shows, is checked through the exports (Ctrl+S): their
// names are the tick they were taken at, their words the whole frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/turn_clock.h"
#include "shell/command_line.h"
#include "shell/saving.h"
#include "shell/script.h"
#include "shell/session_playing.h"
#include "shell/session_recording.h"
#include "shell/shell.h"
#include "tests/shell/live_session.h"
#include "tools/replay/replay_run.h"

namespace {

namespace fs = std::filesystem;

fs::path FreshDir(const std::string& name) { return ::FreshDir("session_test", name); }

void Stall(uint32_t ms) {
  HeadlessQueueAction([ms] { HeadlessAdvanceClock(ms); });
}
void Clipboard(const std::string* text) {
  if (text) HeadlessQueueAction([t = *text] { HeadlessSetClipboard(&t); });
  else HeadlessQueueAction([] { HeadlessSetClipboard(nullptr); });
}
// Types lower-case letters and spaces with `gap` turns between the keys.
void Type(const std::string& text, int32_t gap) {
  for (char c : text) {
    Press(c == ' ' ? 32u : uint32_t(c - 'a' + 'A'));
    HeadlessQueueWait(gap);
  }
}

struct Outcome {
  Files exports;
  uint32_t endTick = 0, turns = 0;
  int exitCode = -1;
};

// The live run: the queued performance recorded into `recording`, its exports into dir.
template <typename Performance>
Outcome RecordLive(const HeadlessConfig& config, const fs::path& dir, const fs::path& recording, Performance performance) {
  HeadlessReset(config);
  performance();
  SetSaveSettings({dir.string()});
  std::string error;
  EXPECT_TRUE(OpenSessionRecording(recording.string(), &error)) << error;
  Outcome run;
  run.exitCode = RunProgram();
  run.endTick = PlatformTickCount();
  run.turns = HeadlessTurns();
  run.exports = FilesIn(dir);
  SetSaveSettings({});
  return run;
}

// The recording through the replay tool's run, with the options of its first line.
Outcome Replay(const fs::path& recording, const fs::path& dir) {
  const std::string script = ReadFile(recording);
  HeadlessConfig config;
  unsigned long long tick = 0;
  EXPECT_EQ(std::sscanf(script.c_str(), "# args: --size %dx%d --start-tick %llu\n", &config.width, &config.height, &tick), 3)
      << script.substr(0, 80);
  config.startTick = uint32_t(tick);
  std::vector<ScriptCommand> commands;
  auto error = ParseScript(script, &commands);
  EXPECT_FALSE(error) << error->line << ": " << error->message;
  Outcome run;
  run.exitCode = RunReplay(commands, config, dir.string());
  run.endTick = PlatformTickCount();
  run.turns = HeadlessTurns();
  run.exports = FilesIn(dir);
  return run;
}

// The live clock: still within a turn, at least 1 ms on per fetch but never more than 50 ms ahead
// of the system's, the system's time at a spin, never backward; across the wrap.
TEST(TurnClock, OneMillisecondATurnAtLeastAndNeverFarAhead) {
  struct Row {
    uint32_t start;
    std::string events;  // f: a fetch, s: a spin, each at the next system time
    std::vector<uint32_t> system;
    uint32_t end;
  };
  const Row rows[] = {
      {100, "fff", {100, 100, 100}, 103},           // a burst: a millisecond a turn
      {100, "ff", {107, 107}, 108},                 // the system's time when it is ahead
      {100, "fs", {100, 100}, 101},                 // a spin waits for the system
      {100, "fsf", {100, 120, 120}, 121},           // the system's time at a spin
      {100, "fss", {100, 90, 95}, 101},             // never backward
      {0xFFFFFFFEu, "fff", {0xFFFFFFFFu, 0xFFFFFFFFu, 3}, 3},
      {1000, std::string(60, 'f'), std::vector<uint32_t>(60, 1000), 1050},  // at most 50 ahead
  };
  for (const Row& row : rows) {
    TurnClock clock;
    clock.Start(row.start);
    const std::string& events = row.events;
    for (size_t i = 0; i < events.size(); ++i) events[i] == 'f' ? clock.Fetched(row.system[i]) : clock.Spun(row.system[i]);
    EXPECT_EQ(clock.Now(), row.end) << row.start << " " << events;
  }
}

class SessionTest : public testing::Test {
 protected:
  void TearDown() override {
    CloseSessionRecording();
    StopPlaying();
  }
};

// A performance over the title, the launch piece and the grid recorder (which replays the rhythm
// of the typing), with pastes of every kind of byte and of nothing, late turns, the mouse, a
// resize, a digit inside the guard, and Escape.
void LongPerformance() {
  HeadlessQueueWait(1000);
  Ctrl('S');  // the title
  HeadlessQueueWait(200);
  Press('1');
  HeadlessQueueWait(10);
  Press('2');  // in the slide's queue: dropped by the guard
  HeadlessQueueWait(690);
  Type("hello there", 37);
  Stall(250);  // a slow turn
  const std::string pasted = "caf\xE9\r\n x\\y\t ";
  Clipboard(&pasted);
  Ctrl('V');
  HeadlessQueueWait(40);
  Clipboard(nullptr);
  Ctrl('V');  // nothing to paste
  HeadlessQueueWait(300);
  Ctrl('S');
  Press('7');
  HeadlessQueueWait(650);
  Type("a rhythm of words ", 90);
  HeadlessQueueMessage(msg::kMouseMove, 0, intptr_t((uint32_t(uint16_t(-3)) << 16) | 700u));
  HeadlessQueueMessage(msg::kLButtonDown);
  HeadlessQueueMessage(msg::kLButtonUp);
  HeadlessQueueWait(1500);
  Ctrl('S');
  HeadlessQueueResize(800, 600);
  HeadlessQueueWait(400);
  Ctrl('S');
  HeadlessQueueWait(77);
  Press(27);
}

TEST_F(SessionTest, ARecordingReplaysToTheSameExportsWhenTheLiveSlideTakesLonger) {
  // The clock wraps during the session; each spin of the live slide takes 3 ms (the replay's 1).
  for (uint32_t spinMs : {1u, 3u}) {
    const fs::path dir = FreshDir("long" + std::to_string(spinMs));
    fs::create_directories(dir / "live");
    fs::create_directories(dir / "replay");
    const Outcome live = RecordLive({640, 480, 0xFFFFE000u, spinMs}, dir / "live", dir / "session.replay", LongPerformance);
    EXPECT_EQ(live.exitCode, 0);
    ASSERT_EQ(live.exports.size(), 4u);
    const Outcome replay = Replay(dir / "session.replay", dir / "replay");
    EXPECT_EQ(replay.exitCode, 0);
    EXPECT_EQ(replay.exports, live.exports) << "spin " << spinMs;  // the same names: the same ticks
    EXPECT_EQ(replay.endTick, live.endTick);
    EXPECT_EQ(replay.turns, live.turns);
  }
}

TEST_F(SessionTest, TheRecordingIsTheScriptOfTheTurns) {
  const fs::path dir = FreshDir("lines");
  const std::string text = "a\\b\n";
  RecordLive({64, 48, 100, 3}, dir, dir / "session.replay", [&] {
    HeadlessQueueWait(5);
    Stall(20);
    HeadlessQueueWait(60);
    Press('3');  // the slide runs in the next turn, 21 ms longer than the replay's
    HeadlessQueueWait(60);
    Clipboard(&text);
    HeadlessQueueKey(17, true);
    HeadlessQueueKey(222, true);
    HeadlessQueueKey('V', true);
    HeadlessQueueMessage(msg::kMouseMove, 0, intptr_t((uint32_t(uint16_t(-3)) << 16) | 5u));
    HeadlessQueueResize(30, 20);
    HeadlessQueueMessage(msg::kClose);
  });
  EXPECT_EQ(ReadFile(dir / "session.replay"),
            "# args: --size 64x48 --start-tick 100\n"
            "wait 5\n"
            "stall 20\n"
            "wait 60\n"
            "down 3\n"
            "stall 21\n"
            "up 3\n"
            "wait 60\n"
            "down ctrl\n"
            "down '\n"
            "clipboard a\\\\b\\n\n"
            "down v\n"
            "mouse 5 -3\n"
            "resize 30 20\n");  // the close command is the replay's own end
}

// The page's loop: turns only when a frame is due (some a few milliseconds late, as the browser's
// timers are) or input comes.
void PageFrames(int frames) {
  for (int i = 0; i < frames; ++i) {
    HeadlessQueueAction([i] {
      const int32_t gap = int32_t(shell.frameClock + kFrameMs - PlatformTickCount() - 1) + i % 3;
      if (gap > 0) HeadlessAdvanceClock(uint32_t(gap));
    });
    HeadlessQueueWait(1);
  }
}
void PageType(const std::string& text) {
  for (char c : text) {
    Press(c == ' ' ? 32u : uint32_t(c - 'a' + 'A'));
    Stall(7);
    PageFrames(2);
  }
}

// The page records in memory, and the turns its loop leaves out before a frame are written as
// turns without input: the recording replays to the same exports.
TEST_F(SessionTest, APageRecordingInMemoryReplaysToTheSameExports) {
  const fs::path dir = FreshDir("memory");
  fs::create_directories(dir / "live");
  fs::create_directories(dir / "replay");
  HeadlessReset({640, 480, 0xFFFFF000u, 3});
  PageFrames(20);
  Ctrl('S');
  PageFrames(3);
  Press('1');
  PageFrames(12);
  PageType("hello there");
  Press('7');
  PageFrames(12);
  PageType("a rhythm");
  Stall(400);
  PageFrames(30);
  Ctrl('S');
  PageFrames(2);
  Press(27);
  SetSaveSettings({(dir / "live").string()});
  OpenMemoryRecording();
  EXPECT_EQ(RunProgram(), 0);
  const uint32_t liveEnd = PlatformTickCount();
  const Files live = FilesIn(dir / "live");
  SetSaveSettings({});
  const std::string script = RecordedSession();
  std::ofstream(dir / "session.replay", std::ios::binary) << script;
  EXPECT_NE(script.find("\nwait "), std::string::npos);
  ASSERT_EQ(live.size(), 2u);
  const Outcome replay = Replay(dir / "session.replay", dir / "replay");
  EXPECT_EQ(replay.exports, live);
  EXPECT_EQ(replay.endTick, liveEnd);
}

TEST_F(SessionTest, TwoTurnsInOneMillisecondAreTakenBackByTheNextPause) {
  const fs::path dir = FreshDir("tie");
  fs::create_directories(dir / "live");
  fs::create_directories(dir / "replay");
  const Outcome live = RecordLive({320, 240, 0, 1}, dir / "live", dir / "session.replay", [] {
    HeadlessQueueWait(1200);
    Press('0');
    HeadlessQueueWait(700);
    HeadlessQueueKey('A', true);
    Stall(0xFFFFFFFFu);  // the key-up in the same millisecond as the key-down
    HeadlessQueueKey('A', false);
    HeadlessQueueWait(120);
    Ctrl('S');
  });
  ASSERT_EQ(live.exports.size(), 1u);
  const Outcome replay = Replay(dir / "session.replay", dir / "replay");
  EXPECT_EQ(replay.exports, live.exports);
  EXPECT_EQ(replay.endTick, live.endTick);
  EXPECT_EQ(replay.turns + 1, live.turns);  // the turn after the tie is left out
}

TEST_F(SessionTest, TheFileIsACompleteScriptAtEveryFlushAndAnExistingOneIsNeverReplaced) {
  const fs::path dir = FreshDir("flush");
  const fs::path path = dir / "session.replay";
  std::vector<std::string> seen;  // the file as it stood every 500 turns
  RecordLive({64, 48, 0, 1}, dir, path, [&] {
    for (int i = 0; i < 8; ++i) {
      HeadlessQueueWait(250);
      Press('A' + uint32_t(i));
      HeadlessQueueWait(250);
      HeadlessQueueAction([&] { seen.push_back(ReadFile(path)); });
    }
  });
  ASSERT_EQ(seen.size(), 8u);
  size_t grew = 0;
  for (size_t i = 0; i < seen.size(); ++i) {
    ASSERT_FALSE(seen[i].empty());
    EXPECT_EQ(seen[i].back(), '\n');
    std::vector<ScriptCommand> commands;
    EXPECT_FALSE(ParseScript(seen[i], &commands));
    // Never more than a second behind: the key pressed 1250 turns ago is in.
    if (i >= 2) {
      EXPECT_NE(seen[i].find("up " + std::string(1, char('a' + i - 2))), std::string::npos) << i;
    }
    if (i && seen[i].size() > seen[i - 1].size()) ++grew;
  }
  EXPECT_GE(grew, 3u);

  std::string error;
  EXPECT_FALSE(OpenSessionRecording(path.string(), &error));
  EXPECT_EQ(error, "the file exists (a recording never replaces one)");
  EXPECT_FALSE(OpenSessionRecording(dir.string(), &error));
  EXPECT_FALSE(OpenSessionRecording((dir / "missing" / "x.replay").string(), &error));
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_FALSE(Recording());
  EXPECT_EQ(ReadFile(path).substr(0, seen.back().size()), seen.back());
}

// A script with a title export, a switch, typing, a paste and an export of the new piece, and
// lines a play passes over.
constexpr char kPlayScript[] =
    "# args: --size 320x240\n"
    "wait 1000\n"
    "down ctrl\npress s\nup ctrl\n"
    "wait 200\n"
    "down 1\n"
    "stall 40\n"  // the replay's slide runs in the next turn, after this
    "up 1\n"
    "wait 670\n"
    "type hello\n"
    "clipboard  pasted\\x21\n"
    "down ctrl\npress v\nup ctrl\n"
    "snapshot not-by-a-play.pbm\n"
    "wait 300\n"
    "down ctrl\npress s\nup ctrl\n"
    "resize 10 10\n"
    "wait 100\n";

// Plays `script` with the headless platform as the screen, whose loop turns every millisecond
// and whose queue holds `performance` (real input) and enough turns for the script.
template <typename Performance>
Outcome Play(const std::string& script, bool loop, const HeadlessConfig& config, const fs::path& dir, Performance performance) {
  const fs::path file = dir.parent_path() / (dir.filename().string() + ".replay");
  std::ofstream(file, std::ios::binary) << script;
  std::string error;
  EXPECT_TRUE(LoadPlay(file.string(), loop, &error)) << error;
  HeadlessReset(config);
  performance();
  SetSaveSettings({dir.string()});
  Outcome run;
  run.exitCode = RunProgram();
  run.endTick = PlatformTickCount();
  run.exports = FilesIn(dir);
  SetSaveSettings({});
  return run;
}

// The tick in an export's name.
int TickOf(const std::string& name) { return std::stoi(name.substr(6, 10)); }

// The exports' words, in the order they were taken.
std::vector<std::string> Words(const Files& files) {
  std::vector<std::string> words;
  for (const auto& [name, bytes] : files) words.push_back(bytes);
  return words;
}

TEST_F(SessionTest, APlayGivesTheReplaysExportsAndKeepsTheDistanceFromASlowerSlide) {
  const fs::path replayDir = FreshDir("replay");
  std::vector<ScriptCommand> commands;
  ASSERT_FALSE(ParseScript(kPlayScript, &commands));
  ASSERT_EQ(RunReplay(commands, {320, 240, 5000}, replayDir.string()), 0);
  const Files replayed = FilesIn(replayDir);
  ASSERT_EQ(replayed.size(), 3u);  // two exports and the snapshot
  Files replayExports = replayed;
  replayExports.erase("not-by-a-play.pbm");

  // Real keys and the mouse come in between; only Escape would count.
  auto visitor = [] {
    HeadlessQueueWait(1500);
    Press('9');
    HeadlessQueueKey(16, true);
    HeadlessQueueMessage(msg::kMouseMove, 0, 0);
    HeadlessQueueMessage(msg::kLButtonDown);
    HeadlessQueueWait(3000);
  };
  // The same drawings; the same ticks up to the switch. The live slide runs at once, not 40 ms
  // later as the replay's does (after the stall in its turn), and here takes as long as the
  // replay's or (3 ms a spin) 21 ms longer: what follows keeps its distance from the slide's end.
  for (const auto& [spinMs, shift] : {std::pair<uint32_t, int>{1, -40}, {3, -40 + 21}}) {
    const Outcome played = Play(kPlayScript, false, {320, 240, 5000, spinMs}, FreshDir("play" + std::to_string(spinMs)), visitor);
    EXPECT_EQ(played.exitCode, 0);
    EXPECT_EQ(Words(played.exports), Words(replayExports));
    ASSERT_EQ(played.exports.size(), 2u);
    EXPECT_EQ(TickOf(played.exports.begin()->first), TickOf(replayExports.begin()->first));
    EXPECT_EQ(TickOf(played.exports.rbegin()->first), TickOf(replayExports.rbegin()->first) + shift);
  }
  EXPECT_EQ(PlayRestarts(), 0u);
  EXPECT_FALSE(Playing());  // the program's end forgets the script
}

TEST_F(SessionTest, EscapeEndsAPlayAndALoopStartsAgainFromTheTitle) {
  const std::string script = std::string(kPlayScript) + "press escape\nwait 5000\n";
  // Escape of the keyboard: the program ends before the second export.
  const Outcome stopped = Play(script, true, {320, 240, 0, 1}, FreshDir("escape"), [] {
    HeadlessQueueWait(1500);  // and the slide's 600 ms
    HeadlessQueueKey(27, true);
    HeadlessQueueWait(10000);
  });
  EXPECT_EQ(stopped.exitCode, 0);
  EXPECT_EQ(stopped.exports.size(), 1u);
  EXPECT_LT(stopped.endTick, 2200u);

  // The script's Escape ends the performance: without --loop the program, with --loop the round.
  const Outcome once = Play(script, false, {320, 240, 0, 1}, FreshDir("once"), [] { HeadlessQueueWait(20000); });
  EXPECT_EQ(once.exports.size(), 2u);
  EXPECT_LT(once.endTick, 4000u);
  // A loop for three and a half rounds.
  const uint32_t round = once.endTick;
  uint64_t restarts = 0;
  std::function<void()> turnOn = [&] {
    HeadlessQueueWait(100);
    HeadlessQueueAction([&] {
      if (PlatformTickCount() < round * 7 / 2) return turnOn();
      restarts = PlayRestarts();
    });
  };
  const Outcome looped = Play(script, true, {320, 240, 0, 3}, FreshDir("loop"), turnOn);
  EXPECT_EQ(looped.exitCode, 0);
  EXPECT_EQ(restarts, 3u);
  ASSERT_EQ(looped.exports.size(), 7u);  // three rounds and the start of a fourth
  std::vector<std::string> words = Words(looped.exports);
  for (size_t i = 2; i < words.size(); ++i) EXPECT_EQ(words[i], words[i % 2]) << i;
}

TEST_F(SessionTest, TheCommandLineRefusesWhatCannotBePlayedOrRecorded) {
  const fs::path dir = FreshDir("command_line");
  std::ofstream(dir / "bad.replay") << "wait 10\nfly 3\n";
  std::ofstream(dir / "empty.replay") << "# nothing\nclipboard x\npress escape\nwait 10\n";
  std::ofstream(dir / "exists.replay") << "wait 1\n";
  std::ofstream(dir / "long.replay") << "wait 3600001\n";  // an hour and a millisecond: beyond a stranger's
  const std::string longer = (dir / "long.replay").string();
  const std::string bad = (dir / "bad.replay").string(), empty = (dir / "empty.replay").string(),
                    exists = (dir / "exists.replay").string(), fresh = (dir / "fresh.replay").string();
  const Refusal rows[] = {
      {{"--play", bad}, "glyphorama: " + bad + ":2: unknown command 'fly'\n"},
      {{"--play", empty}, "glyphorama: " + empty + ": nothing to play (no wait, key, mouse, button or resize line before its end)\n"},
      {{"--play", (dir / "none.replay").string()}, "glyphorama: cannot read " + (dir / "none.replay").string() + ": No such file or directory\n"},
      {{"--loop"}, "glyphorama: --loop plays again what --play plays: give --play FILE\n"},
      {{"--play", exists, "--loop", "--record-session", fresh}, "glyphorama: --record-session cannot record a --loop: a script cannot start the program again\n"},
      {{"--record-session", exists}, "glyphorama: --record-session " + exists + ": the file exists (a recording never replaces one)\n"},
      {{"--play", bad, "--record-session", fresh}, "glyphorama: " + bad + ":2: unknown command 'fly'\n"},
      {{"--display", "-1"}, "glyphorama: --display needs a display's number: 0, 1, ... (see --help)\n"},
      {{"--window", "0x10"}, "glyphorama: --window 0x10: the width and the height go from 1 to 16384\n"},
      {{"--window", "wide"}, "glyphorama: --window needs WxH, for example 1280x720 (see --help)\n"},
      {{"--play", longer}, "glyphorama: " + longer + ":1: more than 60 minutes of the virtual clock\n"},
      {{"--attract", longer}, "glyphorama: " + longer + ":1: more than 60 minutes of the virtual clock\n"},
  };
  ExpectRefused(rows);
  EXPECT_FALSE(fs::exists(fresh));  // nothing refused leaves a file behind
  for (const char* option : {"--play", "--attract"}) {  // the player's own choice
    EXPECT_TRUE(AnswerTo({option, longer, "--no-script-limits"}).starts) << option;
    EXPECT_TRUE(Playing()) << option;
    StopPlaying();
  }
  const char* argv[] = {"glyphorama", "--display", "1", "--window", "300x200"};
  int code = 0;
  ASSERT_TRUE(HandleCommandLine(5, argv, &code));
  EXPECT_EQ(CommandLineScreen().display, 1);
  EXPECT_EQ(CommandLineScreen().windowWidth, 300);
  EXPECT_EQ(CommandLineScreen().windowHeight, 200);
  EXPECT_EQ(DisplayRefusal(7, 2), "glyphorama: --display 7: there are 2 displays (0 and 1)");
  EXPECT_EQ(DisplayRefusal(1, 1), "glyphorama: --display 1: there is 1 display (0)");
  EXPECT_EQ(DisplayRefusal(9, 3), "glyphorama: --display 9: there are 3 displays (0 to 2)");
  EXPECT_EQ(DisplayRefusal(0, 0), "glyphorama: --display 0: there are no displays");
  const char* none[] = {"glyphorama"};
  ASSERT_TRUE(HandleCommandLine(1, none, &code));
  EXPECT_EQ(CommandLineScreen().display, -1);
}

}  // namespace
