#include "shell/session_playing.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "shell/performance_link.h"
#include "shell/script.h"
#include "shell/shell.h"

namespace {

using Kind = ScriptCommand::Kind;

constexpr uint32_t kVkEscape = 27;

struct Player {
  bool loaded = false;
  PlayEnd end = PlayEnd::kQuit;
  bool paused = false;  // a visitor's session stands in for the performance (--attract)
  std::vector<ScriptCommand> commands;  // up to the end or the first Escape
  // Where the script stands: the next command, the turns of a wait already passed, and the
  // script's tick (milliseconds from its start, as the replay's clock) of the last turn passed.
  size_t next = 0;
  int64_t waitTurnsDone = 0;
  int64_t scriptTick = 0;
  // The two clocks laid over each other: this live tick is that script tick.
  uint32_t liveAnchor = 0;
  int64_t scriptAnchor = 0;
  // The turn under way.
  uint32_t turnStart = 0;
  int64_t turnScriptNow = 0;
  int64_t spins = 0;
  std::optional<std::string> clipboard;
  uint64_t restarts = 0;
} player;

bool TakesTurn(const ScriptCommand& c) {
  switch (c.kind) {
    case Kind::Wait: return c.a > 0;
    case Kind::Down:
    case Kind::Up:
    case Kind::Mouse:
    case Kind::Button:
    case Kind::Resize: return true;
    default: return false;
  }
}

bool IsRealInput(const PlatformMessage& m) {
  switch (m.message) {
    case msg::kKeyDown:
    case msg::kKeyUp: return m.wParam != kVkEscape;
    case msg::kMouseMove:
    case msg::kLButtonDown:
    case msg::kLButtonUp: return true;
    default: return false;
  }
}

PlatformMessage MessageOf(const ScriptCommand& c, PlatformWindow* window) {
  switch (c.kind) {
    case Kind::Down: return {window, msg::kKeyDown, uintptr_t(c.a), 0};
    case Kind::Up: return {window, msg::kKeyUp, uintptr_t(c.a), 0};
    case Kind::Mouse: return {window, msg::kMouseMove, 0, intptr_t((uint32_t(uint16_t(c.b)) << 16) | uint16_t(c.a))};
    case Kind::Button: return {window, c.a ? msg::kLButtonDown : msg::kLButtonUp, 0, 0};
    default: return {window, msg::kPaint, 0, 0};
  }
}

// Passes the script's commands up to the tick `now`: actions at once, waits as time, and the
// first message due into *message if it is a turn without input. `takeNextTurn`: this turn
// stands for the script's next turn whatever its tick (a switch runs in it).
void Advance(int64_t now, bool takeNextTurn, PlatformMessage* message) {
  std::vector<ScriptCommand>& commands = player.commands;
  while (player.next < commands.size()) {
    const ScriptCommand& c = commands[player.next];
    if (!TakesTurn(c)) {
      if (c.kind == Kind::Clipboard) player.clipboard = c.text;
      if (c.kind == Kind::Stall) player.scriptTick += c.a;
      ++player.next;
      continue;
    }
    const int64_t due = player.scriptTick + 1;
    if (due > now && !takeNextTurn) return;
    if (c.kind == Kind::Wait) {
      const int64_t turns = std::max<int64_t>(1, std::min(c.a - player.waitTurnsDone, now - player.scriptTick));
      player.scriptTick += turns;
      player.waitTurnsDone += turns;
      if (player.waitTurnsDone == c.a) ++player.next, player.waitTurnsDone = 0;
      takeNextTurn = false;
      continue;
    }
    if (c.kind == Kind::Resize) {  // the screen's size stays the player's: a turn without input
      player.scriptTick = due;
      ++player.next;
      takeNextTurn = false;
      continue;
    }
    if (message->message != msg::kPaint) return;  // the turn has a message of its own
    player.scriptTick = due;
    ++player.next;
    *message = MessageOf(c, message->window);
    return;
  }
}

bool Active() { return player.loaded && !player.paused; }

// The script starts again from its first line, the program from the title.
void Restart(uint32_t now) {
  StartAfresh(now);
  player.next = 0;
  player.waitTurnsDone = 0;
  player.scriptTick = 0;
  player.liveAnchor = now;
  player.scriptAnchor = 0;
  player.clipboard.reset();
  ++player.restarts;
}

}  // namespace

bool LoadPlay(const std::string& path, bool loop, std::string* error, const ScriptLimits* limits) {
  const PlayEnd end = loop ? PlayEnd::kLoop : PlayEnd::kQuit;
  std::error_code ignored;
  if (!std::filesystem::exists(path, ignored) && IsPerformanceLink(path)) {
    std::string script, reason;
    if (!DecodePerformanceLink(path, limits ? limits->mostBytes : SIZE_MAX, &script, &reason))
      return *error = reason, false;
    return LoadPlayText(script, "the link", end, limits, error);
  }
  std::string text;
  if (!ReadTextFile(path, &text, error)) return false;
  return LoadPlayText(text, path, end, limits, error);
}

bool LoadPlayText(const std::string& text, const std::string& name, PlayEnd end, const ScriptLimits* limits,
                  std::string* error) {
  std::vector<ScriptCommand> commands;
  if (auto parseError = limits ? ParseScriptWithin(text, *limits, &commands) : ParseScript(text, &commands)) {
    std::string where = name;
    if (parseError->line) where.append(1, ':').append(std::to_string(parseError->line));
    return *error = where + ": " + parseError->message, false;
  }
  int escapeLine;
  const size_t run = CommandsRun(commands, &escapeLine);
  commands.resize(escapeLine ? run - 1 : run);  // an Escape ends the performance
  if (std::none_of(commands.begin(), commands.end(), TakesTurn))
    return *error = name + ": nothing to play (no wait, key, mouse, button or resize line before its end)", false;
  player = Player();
  player.loaded = true;
  player.end = end;
  player.commands = std::move(commands);
  return true;
}

bool Playing() { return Active(); }

void PlayStart(uint32_t startTick) {
  if (!Active()) return;
  player.liveAnchor = startTick;
  player.scriptAnchor = 0;
  player.restarts = 0;
}

void PlayTurn(PlatformMessage* message) {
  if (!Active()) return;
  if (IsRealInput(*message)) *message = {message->window, msg::kPaint, 0, 0};
  const uint32_t now = PlatformTickCount();
  player.turnStart = now;
  player.turnScriptNow = player.scriptAnchor + int64_t(uint32_t(now - player.liveAnchor));
  player.spins = 0;
  // A switch runs at the start of this turn; the replay runs it in the script's next turn.
  const bool switching = shell.nextPiece && shell.currentPiece;
  Advance(player.turnScriptNow, switching, message);
}

bool PlayNextMessageTick(uint32_t* tick) {
  if (!Active()) return false;
  const int64_t now = player.scriptAnchor + int64_t(uint32_t(PlatformTickCount() - player.liveAnchor));
  int64_t scriptTick = player.scriptTick, waitDone = player.waitTurnsDone;
  // A look a few lines ahead: a script of nothing but clipboard lines is not walked on every turn.
  const size_t end = std::min(player.commands.size(), player.next + 256);
  for (size_t i = player.next; i < end && scriptTick <= now + int64_t(kFrameMs); ++i) {
    const ScriptCommand& c = player.commands[i];
    switch (c.kind) {
      case Kind::Wait: scriptTick += c.a - waitDone; break;
      case Kind::Stall: scriptTick += c.a; break;
      case Kind::Resize: scriptTick += 1; break;  // a turn without input here
      case Kind::Down:
      case Kind::Up:
      case Kind::Mouse:
      case Kind::Button:
        *tick = player.liveAnchor + uint32_t(scriptTick + 1 - player.scriptAnchor);
        return true;
      default: break;
    }
    waitDone = 0;
  }
  return false;
}

bool PlayClipboardText(std::string* text) {
  if (!player.clipboard) return false;
  *text = *player.clipboard;
  return true;
}

void PlayBusyWait(int32_t ms) {
  if (ms > 0) player.spins += ms;
}

void PlayTurnEnd() {
  if (!Active()) return;
  const uint32_t end = PlatformTickCount();
  if (player.spins) {
    // The slide took its live time; the script's clock stood still for what the replay's spins
    // did not cover, and goes on from where they end.
    player.scriptTick += player.spins;
    player.scriptAnchor = player.scriptTick;
  } else {
    player.scriptAnchor = player.turnScriptNow + int64_t(uint32_t(end - player.turnStart));
  }
  player.liveAnchor = end;
  if (player.next < player.commands.size()) return;
  if (player.end == PlayEnd::kLoop)
    Restart(end);
  else if (player.end == PlayEnd::kHandOver)
    player = Player();  // the viewer's from here: a turn of input as any other
  else
    PlatformPostQuitMessage(0);
}

void PausePlaying() { player.paused = player.loaded; }

void ResumePlaying(uint32_t startTick) {
  if (!player.loaded) return;
  player.paused = false;
  Restart(startTick);
}

void StopPlaying() { player = Player(); }

uint64_t PlayRestarts() { return player.restarts; }
