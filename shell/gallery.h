// The program in a gallery: an attract loop that visitors take over (--attract FILE [--idle
// SECONDS]) and an unattended screen (--kiosk).
//
// The attract loop: the performance of FILE plays again and again, as --play --loop plays it.
// A visitor's first key (a paste starts with one) ends it and starts a fresh session, the
// program as if just started with no options: the title installed at once, every key live, the
// 50 ms in which a start drops keys dropping the key that woke it (Shift and Control are still
// taken, so Ctrl+V pastes). After SECONDS without a key the session ends and the performance
// plays again from its start, as a fresh start too. Both happen between two turns of the loop,
// never inside one: a slide and its hold run to their end, as they always do, before anything
// changes. The mouse, which no piece answers, neither wakes the program nor keeps a session.
// Escape quits, as in --play, unless --kiosk. With --record-session FILE every visitor's session
// is recorded into a numbered file of its own beside FILE (FILE-000001.replay, ...), each a
// recording that glyphorama-replay runs on its own; a name already taken is skipped, never
// replaced.
//
// The kiosk: Escape does nothing, nor does the window's close command (Alt+F4); Ctrl+S saves
// nothing unless --save-dir names where saves may go; SIGINT and SIGTERM still end the program
// as always. One line on standard output at every start and end of the attract loop and of a
// visitor's session (without --attract the whole run is one session, with --play one loop):
//   2026-12-18 06:10:00 loop starts: evening.replay
//   2026-12-18 06:12:31 loop ends: evening.replay, 0:02:31, 3 rounds, a visitor came
//   2026-12-18 06:12:31 session 1 starts: the title
//   2026-12-18 06:15:02 session 1 ends: the ball (3), 0:02:31, 90 s without a key
// the local time, what started or ended, its piece (the performance's file; the piece on the
// screen), and its length by the program's clock.
#pragma once

#include <cstdint>
#include <string>

#include "shell/platform.h"

struct GallerySettings {
  bool kiosk = false;
  bool saving = true;        // Ctrl+S saves (not under --kiosk, unless --save-dir)
  bool attract = false;      // --attract: visitors take the performance over
  std::string performance;   // the script played (--attract, --play), for the log
  int32_t idleSeconds = 90;  // a visitor's session ends after this long without a key
  std::string recordPath;    // with --attract: the name each visitor's recording is numbered after
};

constexpr int32_t kMaxIdleSeconds = 86400;

// Takes effect for the next run of the program (the command line sets it; the performance is
// loaded by it, through LoadPlay).
void SetGallerySettings(const GallerySettings& settings);
bool Kiosk();
bool SavingAllowed();
// The system's close command ends the program (not under --kiosk).
bool CloseEnds();

// Hooks of the main loop: its start, the first thing in every turn (a visitor's key takes over
// the performance; a session without a key for long enough gives it back), and the program's end.
void GalleryStart(uint32_t startTick);
void GalleryTurn(PlatformMessage* message);
void GalleryEnd();

// The visitors' sessions since the program started.
uint64_t VisitorSessions();
// The file of visitor n's recording.
std::string NumberedRecordingPath(const std::string& path, uint64_t n);
