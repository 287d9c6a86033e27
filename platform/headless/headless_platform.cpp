/*
 * Runs the shell without a display, from one global state holding a queue and a simulated clock
 * that moves only when these functions move it. The Headless functions fill the queue and read the
 * counters; PlatformGetMessage takes the entries out in order and PlatformDispatchMessage hands
 * them to WindowProc. HeadlessReset comes first, as it discards whatever was queued or set before.
 */
#include "platform/headless/headless_platform.h"

#include <deque>
#include <optional>

#include "render/raster/raster.h"
#include "shell/shell.h"

struct PlatformWindow {
  int32_t width, height;
};

namespace {

struct QueueEntry {
  PlatformMessage message;       // used when there is no action
  std::function<void()> action;  // runs between turns
  bool resize = false;           // the window takes the size in wParam, lParam first
};

struct HeadlessState {
  HeadlessConfig config;
  uint32_t tick = 0;
  std::deque<QueueEntry> queue;
  // Queued messages hold this member's address, which stays the same because reset, creation and
  // resizing assign into it; messages can therefore be queued before the window is created.
  PlatformWindow window = {0, 0};
  bool windowExists = false;
  bool classRegistered = false;
  std::optional<int32_t> quitCode;
  std::optional<std::string> clipboard;
  uint32_t turns = 0;
  uint32_t presents = 0;
  std::function<void(const Bitmap&, uint64_t)> onPresent;
};

HeadlessState state;

}  // namespace

void HeadlessReset(const HeadlessConfig& config) {
  state = HeadlessState();
  state.config = config;
  state.tick = config.startTick;
}

void HeadlessQueueMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  state.queue.push_back({{&state.window, message, wParam, lParam}, nullptr, false});
}

void HeadlessQueueAction(std::function<void()> action) {
  state.queue.push_back({{}, std::move(action), false});
}

void HeadlessQueueKey(uint32_t virtualKey, bool down) {
  HeadlessQueueMessage(down ? msg::kKeyDown : msg::kKeyUp, virtualKey, 0);
}

// Each paint message uses up one turn, so a wait of 3 also moves the clock by 3 ms.
void HeadlessQueueWait(int32_t turns) {
  for (int32_t i = 0; i < turns; ++i) HeadlessQueueMessage(msg::kPaint);
}

void HeadlessQueueResize(int32_t width, int32_t height) {
  state.queue.push_back({{&state.window, msg::kSize, uintptr_t(uint32_t(width)), intptr_t(height)}, nullptr, true});
}

void HeadlessQueueClose() { HeadlessQueueMessage(msg::kClose); }

void HeadlessAdvanceClock(uint32_t ms) { state.tick += ms; }

void HeadlessSetClipboard(const std::string* text) {
  if (text)
    state.clipboard = *text;
  else
    state.clipboard.reset();
}

uint32_t HeadlessTurns() { return state.turns; }
uint32_t HeadlessPresents() { return state.presents; }

void HeadlessOnPresent(std::function<void(const Bitmap&, uint64_t)> observer) { state.onPresent = std::move(observer); }

uint32_t PlatformTickCount() { return state.tick; }
void PlatformSpin() { state.tick += state.config.spinMs; }
void PlatformHideCursor() {}
Rect PlatformDesktopRect() { return {0, 0, state.config.width, state.config.height}; }

bool PlatformRegisterWindowClass() {
  state.classRegistered = true;
  return true;
}

// The size is stored before WindowProc runs, so PlatformWindowRect already answers with it during
// that first message.
PlatformWindow* PlatformCreateWindow(int32_t width, int32_t height) {
  state.window = {width, height};
  state.windowExists = true;
  // As on the native platform, creation sends the first size message at once.
  WindowProc(&state.window, msg::kSize, 0, 0);
  return &state.window;
}

void PlatformSetCursorPos(int32_t, int32_t) {}

// A posted quit code comes before anything still queued. Actions use no turn and no tick; one that
// posts a quit still lets this call return a message, and the next call returns false.
bool PlatformGetMessage(PlatformMessage* out) {
  if (state.quitCode) {
    *out = {&state.window, 0, uintptr_t(uint32_t(*state.quitCode)), 0};
    return false;
  }
  while (!state.queue.empty() && state.queue.front().action) {
    // Moved out and popped before it runs, so the action may itself queue entries or reset the
    // state.
    auto action = std::move(state.queue.front().action);
    state.queue.pop_front();
    action();
  }
  ++state.tick;
  ++state.turns;
  // An exhausted queue asks the window to close, so a script without a close of its own does not
  // wait forever.
  if (state.queue.empty()) {
    *out = {&state.window, msg::kClose, 0, 0};
    return true;
  }
  QueueEntry entry = std::move(state.queue.front());
  state.queue.pop_front();
  if (entry.resize) state.window = {int32_t(uint32_t(entry.message.wParam)), int32_t(entry.message.lParam)};
  *out = entry.message;
  // The size has served its purpose; the message goes out with zeros, like the one sent at
  // creation.
  if (entry.resize) out->wParam = 0, out->lParam = 0;
  return true;
}

void PlatformDispatchMessage(const PlatformMessage& m) { WindowProc(m.window, m.message, m.wParam, m.lParam); }

intptr_t PlatformDefaultWindowProc(PlatformWindow* window, uint32_t message, uintptr_t, intptr_t) {
  if (message == msg::kClose && state.windowExists) {
    // Cleared before the destroy message goes out, so a repeated close sends no second one.
    state.windowExists = false;
    WindowProc(window, msg::kDestroy, 0, 0);
  }
  return 0;
}

void PlatformPostQuitMessage(int32_t code) {
  // The first code posted wins; later ones are ignored.
  if (!state.quitCode) state.quitCode = code;
}

Rect PlatformWindowRect(PlatformWindow* window) { return {0, 0, window->width, window->height}; }

void PlatformPresent(PlatformWindow*, const Bitmap& surface, uint64_t version) {
  ++state.presents;
  if (state.onPresent) state.onPresent(surface, version);
}

bool PlatformReadClipboardText(std::string* text) {
  if (!state.clipboard) return false;
  // CF_TEXT ends at its first zero byte.
  *text = state.clipboard->substr(0, state.clipboard->find('\0'));
  return true;
}

bool PlatformSyncFile(std::FILE*) { return true; }

void PlatformRestoreDisplay() {}
void PlatformReleaseWindow(PlatformWindow*) { state.windowExists = false; }
