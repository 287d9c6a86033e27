// Recording a live session (glyphorama --record-session FILE) as a replay script of everything
// that reached the shell, timed so that glyphorama-replay runs each turn at the tick it ran live:
//   # args: --size WxH --start-tick N     the surface's size and the tick at start-up
//   wait N          N turns without input, one millisecond apart
//   stall N         the milliseconds between two turns beyond the one a replay's turn takes
//   down KEY, up KEY, mouse X Y, button down|up, resize W H    the turn's message
//   clipboard TEXT  the text a paste read, just before the key that pasted it
// Nothing after an Escape (the program quits), nor the system's close command (the replay's own
// end closes the window).
//
// Exactness: the platform's clock holds still within a turn and moves on by at least 1 ms from
// one turn to the next, as a replay's does, so every turn gets a tick of its own and the replay
// runs the same turns at the same ticks: the same frames, each key in the same frame and at the
// same ElapsedMs, exports of the same name. A busy wait (the slide between pieces) spins exactly
// its milliseconds in a replay and a little longer live: the turn is written where the replay's
// spins end at the tick the live ones did. Where the platform gave two turns one tick (a burst
// of input faster than its clock may run ahead), the replay's turn comes a millisecond later
// and the next pause takes the millisecond back.
//
// The file is appended to as the session goes, whole lines only, and handed to the disk at
// least once a second of the session: at every such point it is a complete script.
#pragma once

#include <cstdint>
#include <string>

#include "shell/platform.h"

// Creates FILE for the recording; false with the reason when it cannot be had. An existing
// regular file is never replaced (a recording is somebody's performance); a device or a pipe is
// written to as it is. Nothing is recorded until RecordStart; a file that never got its first
// line is removed again at exit.
bool OpenSessionRecording(const std::string& path, std::string* error);
// Records the next session in memory instead, as the page does: nothing is written anywhere.
// The platform's loop turns only when something is due (a frame, input): the turns it leaves
// out before the next frame would change nothing, and are written as turns without input. A
// recording that outgrows 16 MB keeps what it had.
void OpenMemoryRecording();
// The script recorded in memory: whole up to the last flush, the whole session once it ended.
const std::string& RecordedSession();
bool Recording();

// The loop is about to start: the first line, with the surface's size now and the start tick.
void RecordStart(uint32_t startTick);
// A message fetched for a turn; RecordTurnEnd ends the turn.
void RecordTurn(const PlatformMessage& message);
// A paste read the clipboard: its text, or null when it held none.
void RecordPaste(const std::string* text);
// A busy wait of `ms` in this turn.
void RecordBusyWait(int32_t ms);
void RecordTurnEnd();
// The program ends: the rest written and the file closed. False, said in one line on standard
// error, when the recording could not be written whole (also when that happened earlier: the
// session went on unrecorded from then).
bool CloseSessionRecording();
