// The long run: the whole program on the headless platform, typed and pasted into every piece
// in turn for HOURS of its own time (default 24), with the virtual clock. Waits are compressed
// as far as the frame clock allows: time jumps by a stall, and the frames that fell behind are
// made up one per loop turn, so every frame of the run is still drawn.
//
// Each piece in turn gets three minutes of typing, arrows and pastes, so a round of the ten
// takes half an hour. It fails (exit code 1) when the heap in use grows from the end of the
// first round to the end of the last (beyond the allocator's caches of a few KiB), or when a
// piece stops answering: a letter typed into it must change what its next frame draws.
//   soak [--hours H] [--size WxH]
//
// With --loop it is an installation's day instead: glyphorama --play SCRIPT --loop, through the
// real command line, with a script that types and pastes into every piece in turn, the loop
// turning every millisecond as a live one does. It fails when the heap in use, taken as each
// round starts again from the title, grows from the first restart to the last.
//   soak --loop [--hours H] [--size WxH]
//
// With --attract it is a gallery's week instead (168 hours unless --hours): glyphorama --attract
// SCRIPT --record-session FILE through the real command line, the performance playing for 20 to
// 40 minutes at a time between visitors, each of whom wakes it, types and pastes into three
// pieces for a few minutes and walks away, the performance coming back 90 s later. It fails when
// the heap in use or the files open, taken as the performance starts again after a visitor, grow
// from the second visitor to the last (the first warms the caches), or when a visitor's session
// is missing or was not recorded into a file of its own.
//   soak --attract [--hours H] [--size WxH]
#include <dirent.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>

#include "platform/headless/headless_platform.h"
#include "export/illustrator_export.h"
#include "shell/command_line.h"
#include "shell/session_playing.h"
#include "shell/shell.h"

namespace {

constexpr uint32_t kMinute = 60000;
constexpr size_t kAllocatorSlack = 4096;

size_t HeapInUse() { return mallinfo2().uordblks; }

size_t PeakResidentKb() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  size_t kb = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmHWM: %zu kB", &kb) == 1) break;
  std::fclose(f);
  return kb;
}

// A frame's words as an export would write them: every primitive, visible or not.
uint64_t FrameWordsHash() {
  IllustratorWords words;
  words.Stream().OpenMemory();
  SetExportSink(&words);
  FrameTick();
  SetExportSink(nullptr);
  uint64_t h = 1469598103934665603ull;
  for (char c : words.Stream().Text()) h = (h ^ uint8_t(c)) * 1099511628211ull;
  return h;
}

void Press(uint32_t vk) {
  HeadlessQueueKey(vk, true);
  HeadlessQueueKey(vk, false);
}

// Lets `ms` of program time pass: a stall, then one turn per frame owed.
void Pass(uint32_t ms) {
  const uint32_t frames = ms / 60;
  HeadlessQueueAction([stall = ms - frames] { HeadlessAdvanceClock(stall); });
  HeadlessQueueWait(int32_t(frames));
}

void Paste(const std::string& text) {
  HeadlessQueueAction([text] { HeadlessSetClipboard(&text); });
  HeadlessQueueKey(17, true);
  Press('V');
  HeadlessQueueKey(17, false);
}

struct Soak {
  uint64_t totalMs = 0;
  int rounds = 0, failures = 0;
  size_t heapAfterFirstRound = 0, heapAtEnd = 0;
  std::string paste;

  // Queues one round of the ten pieces; its last entry measures the heap and queues the next
  // round, so the queue holds one round at a time and the measurements compare like with like.
  void QueueRound() {
    for (char digit : std::string("1234567890")) {
      Press(uint32_t(digit));
      Pass(2000);
      for (int minute = 0; minute < 3; ++minute) {
        for (uint32_t vk : {uint32_t('A'), uint32_t('B'), 32u, 37u, 38u, 39u, 40u, 13u, 8u, uint32_t('C')}) Press(vk);
        if (minute == 0) Paste(paste);
        Pass(kMinute - 100);
      }
      // Still answering: a letter typed changes what the next frame draws.
      auto before = std::make_shared<uint64_t>();
      HeadlessQueueAction([before] { *before = FrameWordsHash(); });
      Press('Q');
      HeadlessQueueAction([this, before, digit] {
        if (FrameWordsHash() != *before) return;
        std::fprintf(stderr, "soak: piece %c stopped answering\n", digit);
        ++failures;
      });
    }
    HeadlessQueueAction([this] {
      ++rounds;
      heapAtEnd = HeapInUse();
      if (rounds == 1) heapAfterFirstRound = heapAtEnd;
      std::fprintf(stderr, "soak: round %d, %.2f h of program time, heap in use %zu bytes\n", rounds,
                   double(PlatformTickCount()) / 3600000.0, heapAtEnd);
      if (PlatformTickCount() < totalMs)
        QueueRound();
      else
        HeadlessQueueClose();
    });
  }
};

// One round of a performance for --play: every piece typed and pasted into, two minutes each.
std::string PerformanceScript(const std::string& paste) {
  std::string script = "# args: --size 96x72\n";
  for (char digit : std::string("1234567890")) {
    script += "press " + std::string(1, digit) + "\nwait 2000\n";
    for (int minute = 0; minute < 2; ++minute) {
      script += "type Hello there, the quick brown fox!\\n\nwait 500\n";
      script += "press left\npress up\npress right\npress down\npress backspace\n";
      script += "clipboard " + paste + "\ndown ctrl\npress v\nup ctrl\n";
      script += "stall 20\nwait 59000\n";
    }
  }
  return script;
}

// An installation's day: the performance played again and again, the loop turning every
// millisecond; the heap in use taken at the first picture of every round.
int LoopSoak(double hours, const HeadlessConfig& config) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "glyphorama-soak-loop.replay";
  std::ofstream(file, std::ios::binary) << PerformanceScript("pasted words\\r\\n\\xE9\\t42 times ");
  const std::string path = file.string();
  const char* argv[] = {"glyphorama", "--play", path.c_str(), "--loop"};
  int code = 0;
  if (!HandleCommandLine(4, argv, &code)) return 1;
  HeadlessReset(config);
  const uint64_t totalMs = uint64_t(hours * 3600000.0);
  uint64_t restartsSeen = 0;
  size_t heapAtFirstRestart = 0, heapAtLastRestart = 0;
  HeadlessOnPresent([&](const Bitmap&, uint64_t) {
    if (PlayRestarts() == restartsSeen) return;
    restartsSeen = PlayRestarts();
    heapAtLastRestart = HeapInUse();
    if (restartsSeen == 1) heapAtFirstRestart = heapAtLastRestart;
  });
  // One turn at a time, until the day is over: the queue stays as short as a live one.
  std::function<void()> nextTurn = [&] {
    if (PlatformTickCount() >= totalMs) return HeadlessQueueClose();
    HeadlessQueueWait(1);
    HeadlessQueueAction(nextTurn);
  };
  nextTurn();
  code = RunProgram();
  HeadlessOnPresent(nullptr);
  std::filesystem::remove(file);
  std::printf("soak --loop: %.2f hours of program time, the performance played %llu times, %u loop turns\n",
              double(PlatformTickCount()) / 3600000.0, (unsigned long long)restartsSeen + 1, HeadlessTurns());
  std::printf("soak --loop: heap in use at the first restart %zu bytes, at the last %zu bytes; peak resident %zu kB\n",
              heapAtFirstRestart, heapAtLastRestart, PeakResidentKb());
  int failures = 0;
  if (restartsSeen < 2) {
    std::fprintf(stderr, "soak --loop: the performance did not start again twice\n");
    ++failures;
  }
  if (heapAtLastRestart > heapAtFirstRestart + kAllocatorSlack) {
    std::fprintf(stderr, "soak --loop: the heap grew by %zu bytes from the first restart to the last\n",
                 heapAtLastRestart - heapAtFirstRestart);
    ++failures;
  }
  return code == 0 && failures == 0 ? 0 : 1;
}

// The files this process has open.
size_t OpenFiles() {
  size_t count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir)) ++count;
    closedir(dir);
  }
  return count;
}

// A gallery's week: the performance between visitors, each visitor recorded, the heap and the
// open files taken at the first picture of the performance after every visitor.
int AttractSoak(double hours, const HeadlessConfig& config) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "glyphorama-soak-attract";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string show = (dir / "show.replay").string(), record = (dir / "visitor.replay").string();
  std::ofstream(show, std::ios::binary) << PerformanceScript("pasted words\\r\\n\\xE9\\t42 times ");
  const char* argv[] = {"glyphorama", "--attract", show.c_str(), "--idle", "90", "--record-session", record.c_str()};
  int code = 0;
  if (!HandleCommandLine(7, argv, &code)) return 1;
  HeadlessReset(config);
  const uint64_t totalMs = uint64_t(hours * 3600000.0);
  uint64_t restartsSeen = 0, visitors = 0, returns = 0;
  bool visiting = false;
  size_t heapAtFirst = 0, heapAtLast = 0, filesAtFirst = 0, filesAtLast = 0;
  // Taken where the performance starts again after a visitor, at the same place of the queue.
  HeadlessOnPresent([&](const Bitmap&, uint64_t) {
    if (PlayRestarts() == restartsSeen) return;
    restartsSeen = PlayRestarts();
    if (!visiting) return;
    visiting = false;
    heapAtLast = HeapInUse();
    filesAtLast = OpenFiles();
    // The first visitor warms what lives on (caches, the recorder's buffer): from the second on.
    if (++returns == 2) heapAtFirst = heapAtLast, filesAtFirst = filesAtLast;
  });
  const std::string paste = "Hello there. The quick brown fox, 42 times!\r\n\xE9\t";
  std::function<void()> visit = [&] {
    if (PlatformTickCount() >= totalMs) return HeadlessQueueClose();
    Pass(kMinute * (20 + uint32_t(visitors * 7 % 21)));  // the performance, nobody there
    ++visitors;
    Press('A');  // a visitor's first key
    HeadlessQueueAction([&] { visiting = true; });
    Pass(1000);
    for (const char digit : {char('1' + visitors % 9), '0', '9'}) {
      Press(uint32_t(digit));
      Pass(1000);
      for (int i = 0; i < 3; ++i) {
        for (uint32_t vk : {uint32_t('A'), uint32_t('B'), 32u, 37u, 38u, 13u, 8u, uint32_t('C')}) {
          Press(vk);
          Pass(150);
        }
      }
      Paste(paste);
      Pass(20000);
    }
    Pass(91000);  // walked away: the performance is back after 90 s
    HeadlessQueueAction(visit);
  };
  visit();
  code = RunProgram();
  HeadlessOnPresent(nullptr);
  size_t recordings = 0;
  for (const auto& entry : fs::directory_iterator(dir)) recordings += entry.path().filename().string().rfind("visitor-", 0) == 0;
  std::printf("soak --attract: %.2f hours of program time, %llu visitors, %zu recordings, the performance started %llu times, %u loop turns\n",
              double(PlatformTickCount()) / 3600000.0, (unsigned long long)visitors, recordings,
              (unsigned long long)restartsSeen + 1, HeadlessTurns());
  std::printf("soak --attract: heap in use after the second visitor %zu bytes, after the last %zu bytes; files open %zu and %zu; peak resident %zu kB\n",
              heapAtFirst, heapAtLast, filesAtFirst, filesAtLast, PeakResidentKb());
  fs::remove_all(dir);
  int failures = 0;
  if (returns < 3 || recordings != visitors) {
    std::fprintf(stderr, "soak --attract: %llu visitors, %zu recordings\n", (unsigned long long)visitors, recordings);
    ++failures;
  }
  if (heapAtLast > heapAtFirst + kAllocatorSlack || filesAtLast > filesAtFirst) {
    std::fprintf(stderr, "soak --attract: the heap grew by %lld bytes, the files open by %lld\n",
                 (long long)heapAtLast - (long long)heapAtFirst, (long long)filesAtLast - (long long)filesAtFirst);
    ++failures;
  }
  return code == 0 && failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  double hours = 24;
  HeadlessConfig config{96, 72, 0};
  bool loop = false, attract = false, hoursGiven = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--loop")) loop = true;
    if (!std::strcmp(argv[i], "--attract")) attract = true;
    if (i + 1 >= argc) break;
    if (!std::strcmp(argv[i], "--hours")) hours = std::atof(argv[i + 1]), hoursGiven = true;
    if (!std::strcmp(argv[i], "--size")) std::sscanf(argv[i + 1], "%dx%d", &config.width, &config.height);
  }
  if (loop) return LoopSoak(hours, config);
  if (attract) return AttractSoak(hoursGiven ? hours : 168, config);
  HeadlessReset(config);
  Soak soak;
  soak.totalMs = uint64_t(hours * 3600000.0);
  const std::string phrase = "Hello there. The quick brown fox, 42 times!\r\n";
  for (int i = 0; i < 20; ++i) soak.paste += phrase + "\xE9\t";
  soak.QueueRound();
  const int code = RunProgram();
  std::printf("soak: %.2f hours of program time, %d rounds of the ten pieces, %u loop turns\n",
              double(PlatformTickCount()) / 3600000.0, soak.rounds, HeadlessTurns());
  std::printf("soak: heap in use after the first round %zu bytes, at the end %zu bytes; peak resident %zu kB\n",
              soak.heapAfterFirstRound, soak.heapAtEnd, PeakResidentKb());
  // The allocator's own caches of small freed blocks count as in use: allow them a few KiB.
  if (soak.rounds > 1 && soak.heapAtEnd > soak.heapAfterFirstRound + kAllocatorSlack) {
    std::fprintf(stderr, "soak: the heap grew by %zu bytes after the first round\n", soak.heapAtEnd - soak.heapAfterFirstRound);
    ++soak.failures;
  }
  return code == 0 && soak.failures == 0 ? 0 : 1;
}
