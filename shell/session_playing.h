// Playing a performance live (glyphorama --play FILE [--loop]): a replay script's input reaches
// the shell on the real screen, at the script's pace.
//
// The script's clock is laid over the live one, its start on the program's start: a message is
// handed to the first turn without input that comes at or after its tick (one message a turn,
// never two), so it comes when the replay would give it, or as soon after as the live loop
// turns. A slide between pieces takes a little longer live than the replay's 600 ms: the
// script's time waits for it, so what follows a switch keeps its distance from the switch. The
// replay runs a switch in the script's next turn after the digit: the live turn that runs it
// stands for that turn.
//
// The keyboard: Escape quits (its key-down or key-up, as always); every other key, and the mouse,
// are not the performance's and do nothing. The script's clipboard lines are the clipboard of its
// pastes (the system's is neither read nor changed), its resize lines do nothing (the screen's
// size is the player's), its snapshot lines are skipped. At the script's end, or at an Escape in
// it, the program quits as at the end of a replay, or with --loop starts again from the title,
// as a fresh start: the piece destroyed, the keys released, the clocks reset.
#pragma once

#include <cstdint>
#include <string>

#include "shell/platform.h"
#include "shell/script.h"

// What happens at the performance's end (or at an Escape in it).
enum class PlayEnd {
  kQuit,      // the program quits, as at the end of a replay
  kLoop,      // the program starts again from the title (--loop)
  kHandOver,  // the program goes on, the keyboard and the mouse the viewer's (the page's links)
};

// Reads and checks the script of a file, or of a link's text (performance_link.h) when no such
// file is there; false with the reason in one line ("FILE:LINE: ...") when it cannot be played.
// With `limits`, a script beyond them is refused (a stranger's script); without, only a bad one.
bool LoadPlay(const std::string& path, bool loop, std::string* error, const ScriptLimits* limits = nullptr);
// The same for a script's text; `name` names it in the reason.
bool LoadPlayText(const std::string& text, const std::string& name, PlayEnd end, const ScriptLimits* limits,
                  std::string* error);
bool Playing();

// The loop is about to start at startTick: the script's start.
void PlayStart(uint32_t startTick);
// A turn's message, as fetched: real input that is not the performance's becomes a turn without
// input, and a script message that is due takes the place of a turn without input.
void PlayTurn(PlatformMessage* message);
// The live tick at which the script's next message is due, when it is due within a frame's
// time of the script's now; false otherwise (or when nothing is played).
bool PlayNextMessageTick(uint32_t* tick);
// The clipboard of a paste in a play: the text of the script's last clipboard line before it;
// false before any.
bool PlayClipboardText(std::string* text);
// A busy wait of `ms` in this turn.
void PlayBusyWait(int32_t ms);
// The turn has ended: the script's clock follows a switch's slide; at the script's end the
// program quits or starts again.
void PlayTurnEnd();
// A visitor takes over (--attract): the script is kept but plays no more, and Playing() is false.
void PausePlaying();
// The visitor has gone: the script plays again from its start, the program from the title, as
// the program started at startTick.
void ResumePlaying(uint32_t startTick);
// The program ends: the script forgotten.
void StopPlaying();
// Times the script has started again (--loop) since PlayStart.
uint64_t PlayRestarts();
