#include "shell/gallery.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "shell/session_playing.h"
#include "shell/session_recording.h"
#include "shell/shell.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kVkEscape = 27;
constexpr int8_t kTitleId = 105;

enum class Showing { Nothing, Loop, Session };

struct Gallery {
  GallerySettings settings;
  Showing showing = Showing::Nothing;
  // The length of what is showing, followed turn by turn so that it outlasts the clock's wrap.
  uint32_t lastTick = 0;
  uint64_t length = 0;
  uint32_t lastKey = 0;          // the tick of the visitor's last key
  uint64_t restartsAtStart = 0;  // the performance's restarts when the loop started
  uint64_t sessions = 0;
  uint64_t nextNumber = 1;       // the first recording number that may be free
} gallery;

// The kiosk's log: one line on standard output, after the local time.
void Log(const std::string& text) {
  if (!gallery.settings.kiosk) return;
  const std::time_t now = std::time(nullptr);
  char time[32] = "";
  if (const std::tm* local = std::localtime(&now)) std::strftime(time, sizeof time, "%Y-%m-%d %H:%M:%S", local);
  std::printf("%s %s\n", time, text.c_str());
  std::fflush(stdout);
}

// h:mm:ss
std::string Length(uint64_t ms) {
  const uint64_t s = ms / 1000;
  char text[48];
  std::snprintf(text, sizeof text, "%" PRIu64 ":%02u:%02u", s / 3600, unsigned(s / 60 % 60), unsigned(s % 60));
  return text;
}

std::string PieceName(const Piece* piece) {
  static const char* const kNames[] = {"the launch", "annotate", "the ball", "the ring", "lines", "the drum",
                                       "the grid recorder", "the character map", "the tree", "the chain"};
  if (!piece || piece->id == kTitleId) return "the title";
  if (piece->id < 1 || piece->id > 10) return "piece " + std::to_string(piece->id);
  return std::string(kNames[piece->id - 1]) + " (" + std::to_string(piece->id % 10) + ")";
}

std::string Session() { return "session " + std::to_string(gallery.sessions); }

std::string Loop() { return gallery.settings.performance; }

std::string Rounds() {
  const uint64_t rounds = PlayRestarts() - gallery.restartsAtStart + 1;
  return std::to_string(rounds) + (rounds == 1 ? " round" : " rounds");
}

void Follow(uint32_t now) {
  gallery.length += uint32_t(now - gallery.lastTick);
  gallery.lastTick = now;
}

void Begin(Showing what, uint32_t startTick) {
  gallery.showing = what;
  gallery.length = 0;
  gallery.lastTick = startTick;
}

// Opens the next free numbered file for the session started at startTick; its name, or empty
// (said on standard error) when none could be had.
std::string StartRecording(uint32_t startTick) {
  for (;; ++gallery.nextNumber) {
    const std::string path = NumberedRecordingPath(gallery.settings.recordPath, gallery.nextNumber);
    std::error_code ignored;
    if (fs::exists(fs::symlink_status(path, ignored))) continue;  // somebody's: never replaced
    std::string error;
    if (!OpenSessionRecording(path, &error)) {
      std::fprintf(stderr, "glyphorama: cannot record %s into %s: %s (the session goes on unrecorded)\n",
                   Session().c_str(), path.c_str(), error.c_str());
      return "";
    }
    ++gallery.nextNumber;
    RecordStart(startTick);
    return path;
  }
}

// A visitor's key: the performance ends, the program starts afresh in this turn, a turn after
// its start-up, as it would have run had it been started a millisecond ago.
void TakeOver(uint32_t now) {
  Log("loop ends: " + Loop() + ", " + Length(gallery.length) + ", " + Rounds() + ", a visitor came");
  PausePlaying();
  const uint32_t start = now - 1;
  StartAfresh(start);
  Begin(Showing::Session, start);
  Follow(now);
  gallery.lastKey = now;
  ++gallery.sessions;
  std::string recorded;
  if (!gallery.settings.recordPath.empty()) recorded = StartRecording(start);
  Log(Session() + " starts: the title" + (recorded.empty() ? "" : ", recorded into " + recorded));
}

// The visitor has gone: the performance again from its start, in this turn as after a start-up.
void GiveBack(uint32_t now) {
  CloseSessionRecording();  // a failure is told on standard error
  Log(Session() + " ends: " + PieceName(shell.currentPiece.get()) + ", " + Length(gallery.length) + ", " +
      std::to_string(gallery.settings.idleSeconds) + " s without a key");
  const uint32_t start = now - 1;
  ResumePlaying(start);
  Begin(Showing::Loop, start);
  Follow(now);
  gallery.restartsAtStart = PlayRestarts();
  Log("loop starts: " + Loop());
}

}  // namespace

void SetGallerySettings(const GallerySettings& settings) {
  gallery = Gallery();
  gallery.settings = settings;
}

bool Kiosk() { return gallery.settings.kiosk; }
bool SavingAllowed() { return gallery.settings.saving; }
bool CloseEnds() { return !gallery.settings.kiosk; }

void GalleryStart(uint32_t startTick) {
  if (Playing()) {
    Begin(Showing::Loop, startTick);
    gallery.restartsAtStart = PlayRestarts();
    Log("loop starts: " + Loop());
  } else {
    Begin(Showing::Session, startTick);
    ++gallery.sessions;
    Log(Session() + " starts: the title");
  }
}

void GalleryTurn(PlatformMessage* message) {
  if (gallery.showing == Showing::Nothing) return;
  const uint32_t now = PlatformTickCount();
  Follow(now);
  if (!gallery.settings.attract) return;
  const uint32_t m = message->message;
  const bool key = m == msg::kKeyDown || m == msg::kKeyUp;
  if (gallery.showing == Showing::Loop) {
    // Escape quits, unless in a kiosk, where it is a key like the others.
    if (m == msg::kKeyDown && (message->wParam != kVkEscape || Kiosk())) TakeOver(now);
    return;
  }
  if (key) {
    gallery.lastKey = now;
    return;
  }
  // Never while a switch waits for its slide: the visitor's digit is shown to its end.
  if (uint32_t(now - gallery.lastKey) >= uint32_t(gallery.settings.idleSeconds) * 1000u && !shell.nextPiece)
    GiveBack(now);
}

void GalleryEnd() {
  if (gallery.showing == Showing::Loop) {
    Follow(PlatformTickCount());
    Log("loop ends: " + Loop() + ", " + Length(gallery.length) + ", " + Rounds() + ", the program ended");
  } else if (gallery.showing == Showing::Session) {
    Follow(PlatformTickCount());
    Log(Session() + " ends: " + PieceName(shell.currentPiece.get()) + ", " + Length(gallery.length) +
        ", the program ended");
  }
  SetGallerySettings({});
}

uint64_t VisitorSessions() { return gallery.sessions; }

std::string NumberedRecordingPath(const std::string& path, uint64_t n) {
  const fs::path given(path);
  char number[24];
  std::snprintf(number, sizeof number, "-%06" PRIu64, n);
  fs::path numbered = given;
  numbered.replace_filename(given.stem().string() + number + given.extension().string());
  return numbered.string();
}
