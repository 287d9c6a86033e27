// The program in the browser: the page's canvas at device pixels (the window size times
// devicePixelRatio, so that a one-pixel line is one pixel of the screen; on a touch screen, a CSS
// pixel), the browser's keys as the virtual-key codes that Windows gives for the same keyboard,
// a device keyboard's text as typed keys, Ctrl+V's text from the browser's paste event, Ctrl+S's
// file handed to the user as a download. Compiled to WebAssembly with Emscripten; the glue to the
// page is web_library.js, and web_touch.js for phones and tablets.
//
// The shell's loop and its busy waits run as they are: where the program would spin, the page
// yields to the browser (Asyncify unwinds the few functions between main and the wait and winds
// them up again), so the page stays alive and the clocks run on:
//   - a turn that finds no input waits until the next frame is due, ended at once by input
//     (a turn between frames would change nothing: the pieces draw only in frames);
//   - a spin of a busy wait (the slide, the hold after it) yields for about the same;
//   - the first present while a key is handled (the thick frame of Ctrl+S) waits until the
//     browser has shown it, since a browser shows only what a canvas holds when it paints.
// A present copies only the rows that changed since the last one shown. Escape ends the program
// as on the desktop; the page then says so and starts it again on the next key or click.
//
// Every session is recorded in memory, and the page may play one (web_performance.cpp): the
// tick count is a TurnClock (platform/turn_clock.h), and a turn takes the tick at which what it
// runs was due (the frame, the played script's next message), not the browser's lateness, so
// that a recording replays, and a play runs, as the replay tool's virtual clock does.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/clipboard_text.h"
#include "platform/expand_surface.h"
#include "shell/platform.h"
#include "platform/turn_clock.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_performance.h"
#include "render/raster/raster.h"
#include "shell/command_line.h"
#include "shell/saving.h"
#include "shell/keyboard.h"
#include "shell/session_playing.h"
#include "shell/shell.h"

// The page's glue (web_library.js).
extern "C" {
void web_start_page();
void web_start_touch();  // web_touch.js
void web_canvas_size(int32_t* width, int32_t* height);
void web_set_canvas_size(int32_t width, int32_t height);
// Copies the rectangle left <= x < right, top <= y < bottom of the RGBA pixels to the canvas.
void web_put_rect(const uint32_t* pixels, int32_t width, int32_t height, int32_t left, int32_t top, int32_t right,
                  int32_t bottom);
void web_wait(int32_t ms, int32_t wakeOnInput);  // yields to the browser
void web_wake();                                  // ends a wait that input may end
void web_wait_for_paint();                        // yields until the browser has painted
void web_show_note(int32_t ended);
// The gallery's options of the page's address (?attract=NAME.replay&idle=SECONDS&kiosk), the
// performance fetched from beside the page into the page's files (its path into `path`): 1, or
// 0 when the address asks for none, or -1 with the reason in `error`. Yields to the browser.
int32_t web_gallery_options(char* path, int32_t pathSize, char* idle, int32_t idleSize, int32_t* kiosk, char* error,
                            int32_t errorSize);
void web_show_refusal(const char* reason);
double web_clock();          // the page's clock in ms, standing still while the page is hidden
double web_drawing_scale();  // drawing pixels per CSS pixel
// Hands the file at path (in the page's memory file system) over as a download named name, and removes it.
void web_download_file(const char* path, const char* name);
void web_stream_files_in(const char* folder);  // files written front to back, straight to their downloads
// The blocks of a save's recording, kept outside the program's memory, in order.
void web_keep_block(const uint8_t* bytes, size_t size);
int32_t web_block_size();  // the next block's size; -1 when none is left
void web_take_block(uint8_t* bytes);
}

struct PlatformWindow {
  int32_t width = 0, height = 0;  // the canvas, in device pixels
};

namespace {

// Where Ctrl+S writes, in the page's memory; every file written there is handed over and removed.
constexpr char kSaveDirectory[] = "saves";
// A Ctrl+V waits this long for the browser's paste event before it goes on without text.
constexpr double kPasteWaitMs = 100;
// A message of this platform's own: typed characters that no key types, delivered as a paste.
constexpr uint32_t kTypedTextMessage = 0x8000;

struct Queued {
  PlatformMessage message;
  bool resize = false;                    // the canvas takes the size wParam x lParam first
  std::optional<std::string> clipboard;   // a Ctrl+V's text, as CF_TEXT gives it
};

// What the window shows now, to skip copies that would change nothing.
struct Shown {
  bool valid = false;
  uint64_t version = 0;
  Bitmap picture;
};

struct WebState {
  PlatformWindow window;
  bool running = false;  // from start-up to the end of RunProgram
  std::deque<Queued> queue;
  std::optional<int32_t> quitCode;
  std::optional<Queued> heldPaste;  // a Ctrl+V key-down waiting for the paste event's text
  double heldSince = 0;
  std::optional<std::string> clipboard;  // the text that came with the message being handled
  bool handlingKey = false;              // a key-down is being dispatched
  bool keyPresentShown = false;          // and its first present has been painted
  bool shiftHeld = false, controlHeld = false;
  bool altGraphHeld = false;
  bool restartAsked = false;
  std::string swallowKeyUp;  // the code of the key that started the program again
  std::vector<uint32_t> pixels;  // the canvas's pixels, RGBA
  Shown shown;
};

WebState web;
TurnClock turnClock;

// The page's millisecond clock, from its start, wrapping at 32 bits. It stands still while the
// page is hidden: the program goes on where it was, without making up the frames it missed.
uint32_t SystemTickCount() { return uint32_t(uint64_t(web_clock())); }

// The first tick at which a turn would do something: the next frame, the played script's next
// message; a switch of pieces waiting runs in the next turn.
uint32_t NextDueTick() {
  if (shell.nextPiece) return turnClock.Now() + 1;
  uint32_t due = shell.frameClock + kFrameMs, message;
  if (PlayNextMessageTick(&message) && int32_t(message - due) < 0) due = message;
  return due;
}

// A turn takes the tick at which what it runs was due, when the browser came late to it (by at
// most a second: a page the browser held back takes its own time).
void TurnFetched() {
  const uint32_t system = SystemTickCount(), due = NextDueTick();
  const int32_t late = int32_t(system - due);
  turnClock.Fetched(late > 0 && late <= 1000 ? due : system);
}

PlatformMessage Message(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
  return {&web.window, message, wParam, lParam};
}

void Queue(Queued entry) {
  web.queue.push_back(std::move(entry));
  web_wake();
}

// The held Ctrl+V goes into the queue, with the text the paste event brought or with none.
void ReleaseHeldPaste(std::optional<std::string> text) {
  if (!web.heldPaste) return;
  Queued entry = std::move(*web.heldPaste);
  web.heldPaste.reset();
  entry.clipboard = std::move(text);
  Queue(std::move(entry));
}

// Typed text reaches the piece as the keys that type it, in order; what no key types, as a paste.
void QueueText(std::string_view utf8) {
  for (TextStep& step : KeysForText(utf8, web.shiftHeld)) {
    if (step.vk == 0)
      Queue({Message(kTypedTextMessage), false, std::move(step.pasted)});
    else
      Queue({Message(step.down ? msg::kKeyDown : msg::kKeyUp, uintptr_t(step.vk)), false, std::nullopt});
  }
}

void QueuePress(int vk, bool control) {
  if (control) Queue({Message(msg::kKeyDown, 17), false, std::nullopt});
  Queue({Message(msg::kKeyDown, uintptr_t(vk)), false, std::nullopt});
  Queue({Message(msg::kKeyUp, uintptr_t(vk)), false, std::nullopt});
  if (control && !web.controlHeld) Queue({Message(msg::kKeyUp, 17), false, std::nullopt});
}

void ToggleFullscreen() {
  EmscriptenFullscreenChangeEvent status;
  if (emscripten_get_fullscreen_status(&status) == EMSCRIPTEN_RESULT_SUCCESS && status.isFullscreen)
    emscripten_exit_fullscreen();
  else
    emscripten_request_fullscreen("#page", 1);
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
  const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
  if (!web.running) {
    // Ended: a key starts the program again; its key-up stays with this press.
    if (down && !e->repeat && !web.restartAsked) {
      web.restartAsked = true;
      web.swallowKeyUp = e->code;
      web_wake();
    }
    return false;
  }
  if (!down && !web.swallowKeyUp.empty() && web.swallowKeyUp == e->code) {
    web.swallowKeyUp.clear();
    return false;
  }
  // AltGr is Control and Alt held, as Windows has it, whatever the browser's platform reports
  // (Linux's browsers give neither): what it types goes as text, as a user expects (AltGr+0 on a
  // French keyboard is '@', not the piece 0).
  if (std::strcmp(e->key, "AltGraph") == 0) {
    web.altGraphHeld = down;
    return false;
  }
  if (web.altGraphHeld || (e->ctrlKey && e->altKey)) {
    const char32_t c = SingleCharacter(e->key);
    if (!down || c < ' ' || c == 0x7F) return false;
    ReleaseHeldPaste(std::nullopt);
    QueueText(e->key);
    return true;
  }
  // Alt combinations are the system's keys (here the browser's): the program never sees them.
  if (e->altKey) return false;
  // A keypad key that types a character has Num Lock on.
  const bool numLock = SingleCharacter(e->key) != 0;
  const WebKey key = VirtualKeyForWebKey(e->code, e->key, e->shiftKey, numLock);
  if (key.asText) {
    if (down) {
      ReleaseHeldPaste(std::nullopt);
      QueueText(e->key);
    }
    return true;
  }
  const int vk = key.vk;
  if (vk == 0) return false;
  if (vk == 16) web.shiftHeld = down;
  if (vk == 17) web.controlHeld = down;
  if (down && vk == 122 && !e->repeat) ToggleFullscreen();  // F11
  ReleaseHeldPaste(std::nullopt);  // its paste event did not come before this key
  Queued entry = {Message(down ? msg::kKeyDown : msg::kKeyUp, uintptr_t(vk)), false, std::nullopt};
  if (down && e->ctrlKey && vk == 'V') {
    // The browser fires its paste event after this key, as its own action: the key waits for it.
    web.heldPaste = std::move(entry);
    web.heldSince = emscripten_get_now();
    return false;
  }
  Queue(std::move(entry));
  return HoldsOffBrowser(vk, e->ctrlKey);
}

// Keys held when the page loses the focus are let go, as the focus goes with their key-ups.
EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*) {
  if (!web.running) return false;
  ReleaseHeldPaste(std::nullopt);
  if (web.shiftHeld) Queue({Message(msg::kKeyUp, 16), false, std::nullopt});
  if (web.controlHeld) Queue({Message(msg::kKeyUp, 17), false, std::nullopt});
  web.shiftHeld = web.controlHeld = web.altGraphHeld = false;
  return false;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
  if (!web.running) {
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && !web.restartAsked) {
      web.restartAsked = true;
      web_wake();
    }
    return false;
  }
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    // Client points in drawing pixels, as two 16-bit words.
    const double ratio = web_drawing_scale();
    const auto x = uint16_t(int32_t(double(e->targetX) * ratio)), y = uint16_t(int32_t(double(e->targetY) * ratio));
    Queue({Message(msg::kMouseMove, 0, intptr_t((uint32_t(y) << 16) | x)), false, std::nullopt});
    return false;
  }
  if (e->button != 0) return false;
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
    // A click makes the page full screen: the browser grants that only inside a gesture.
    EmscriptenFullscreenChangeEvent status;
    if (emscripten_get_fullscreen_status(&status) == EMSCRIPTEN_RESULT_SUCCESS && !status.isFullscreen)
      emscripten_request_fullscreen("#page", 1);
  }
  Queue({Message(type == EMSCRIPTEN_EVENT_MOUSEDOWN ? msg::kLButtonDown : msg::kLButtonUp), false, std::nullopt});
  return false;
}

// Hands every file that Ctrl+S wrote to the user as a download and removes it from the page. The
// bytes go from the page's file system to the download without passing the program's memory,
// which would stay as large as the biggest save (a WebAssembly memory never shrinks).
// Whether it handed one over.
bool HandOverSaves() {
  std::error_code error;
  bool handed = false;
  for (const auto& entry : std::filesystem::directory_iterator(kSaveDirectory, error)) {
    const std::filesystem::path path = entry.path();
    if (!entry.is_regular_file(error) || path.extension() == ".part") continue;
    web_download_file(path.c_str(), path.filename().c_str());
    handed = true;
  }
  return handed;
}

// A save's frame is recorded as it is drawn and written in steps (the page answers between
// them); its recording waits outside the program's memory.
class PageRecordingStore : public RecordingStore {
 public:
  void Keep(const uint8_t* bytes, size_t size) override { web_keep_block(bytes, size); }
  bool Take(std::vector<uint8_t>* block) override {
    const int32_t size = web_block_size();
    if (size < 0) return false;
    block->resize(size_t(size));
    web_take_block(block->data());
    return true;
  }
};
PageRecordingStore recordingStore;

// Where and how Ctrl+S saves in the page: in steps, its recording kept outside the program.
SaveSettings PageSaveSettings() { return {kSaveDirectory, false, "glyphorama", true, &recordingStore}; }

// The columns firstColumn <= x < endColumn, whole bytes of the surface, that hold every pixel of
// rows firstRow <= y < endRow in which `surface` differs from `shown` (of the same size).
void ChangedColumns(const Bitmap& surface, const Bitmap& shown, int32_t firstRow, int32_t endRow, int32_t& firstColumn,
                    int32_t& endColumn) {
  const size_t stride = size_t(surface.stride);
  size_t first = stride, end = 0;
  for (int32_t y = firstRow; y < endRow; ++y) {
    const uint8_t* a = surface.bits.data() + size_t(y) * stride;
    const uint8_t* b = shown.bits.data() + size_t(y) * stride;
    size_t i = 0;
    while (i < first && a[i] == b[i]) ++i;
    first = std::min(first, i);
    size_t j = stride;
    while (j > end && a[j - 1] == b[j - 1]) --j;
    end = std::max(end, j);
  }
  firstColumn = first < end ? int32_t(first * 8) : 0;
  endColumn = first < end ? int32_t(std::min(end * 8, size_t(surface.width))) : 0;
}

// How long a turn without input may wait: until the next frame is due, or the held Ctrl+V
// gives up on its paste event. No piece does anything between frames but on input, so a turn
// before then would change nothing; a switch of pieces waiting for its slide goes on at once.
int32_t IdleWaitMs() {
  if (shell.nextPiece) return 0;
  int32_t ms = int32_t(NextDueTick() - SystemTickCount());
  if (web.heldPaste) ms = std::min(ms, int32_t(web.heldSince + kPasteWaitMs - emscripten_get_now()) + 1);
  return std::clamp(ms, 0, int32_t(kFrameMs));
}

// The gallery's command line from the page's address: --attract, --idle and --kiosk with the
// values the page checked, each one argument, nothing else. False when the address was refused
// (said on the page).
bool GalleryArguments(std::vector<std::string>* args) {
  char path[512] = "", idle[16] = "", error[512] = "";
  int32_t kiosk = 0;
  if (web_gallery_options(path, sizeof path, idle, sizeof idle, &kiosk, error, sizeof error) < 0) {
    std::fprintf(stderr, "glyphorama: %s\n", error);
    web_show_refusal(error);
    return false;
  }
  std::string unplayable;
  const ScriptLimits limits;  // held to them as on the desktop's command line
  if (*path && !LoadPlay(path, true, &unplayable, &limits)) {
    std::fprintf(stderr, "glyphorama: %s\n", unplayable.c_str());
    web_show_refusal(unplayable.c_str());
    return false;
  }
  StopPlaying();
  if (*path) args->insert(args->end(), {"--attract", path});
  if (*idle) args->insert(args->end(), {"--idle", idle});
  if (kiosk) args->push_back("--kiosk");
  return true;
}

// Applies the gallery's options for a run of the program, as the desktop's command line does.
bool ApplyGallery(const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"glyphorama"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  int code = 0;
  const bool applied = HandleCommandLine(int(argv.size()), argv.data(), &code);
  SetSaveSettings(PageSaveSettings());  // the command line's are the desktop's
  return applied;
}

void ResetSession() {
  web.queue.clear();
  web.quitCode.reset();
  web.heldPaste.reset();
  web.clipboard.reset();
  web.handlingKey = web.keyPresentShown = false;
  web.shiftHeld = web.controlHeld = web.altGraphHeld = false;
  web.shown = Shown();
}

}  // namespace

// Called by the page's glue.
extern "C" {

// The text of the browser's paste event, in UTF-8: it goes with the Ctrl+V waiting for it. A paste
// that no Ctrl+V asked for (the browser's menu) types nothing, as on the desktop.
EMSCRIPTEN_KEEPALIVE void WebPasted(const char* utf8) {
  if (web.running && web.heldPaste) ReleaseHeldPaste(ClipboardTextFromUtf8(utf8));
}

// Text from the device's keyboard (a phone's or a tablet's), settled: typed as keys, in order.
EMSCRIPTEN_KEEPALIVE void WebTyped(const char* utf8) {
  if (web.running) QueueText(utf8);
}

// A key pressed and let go from the touch control (with Control: Ctrl+S).
EMSCRIPTEN_KEEPALIVE void WebPressKey(int32_t vk, int32_t control) {
  if (web.running) QueuePress(vk, control != 0);
}

// The touch control's paste: the clipboard's text the page read, typed as Ctrl+V types it.
EMSCRIPTEN_KEEPALIVE void WebPasteText(const char* utf8) {
  if (!web.running) return;
  ReleaseHeldPaste(std::nullopt);
  Queue({Message(msg::kKeyDown, 17), false, std::nullopt});
  Queue({Message(msg::kKeyDown, 'V'), false, ClipboardTextFromUtf8(utf8)});
  Queue({Message(msg::kKeyUp, 'V'), false, std::nullopt});
  if (!web.controlHeld) Queue({Message(msg::kKeyUp, 17), false, std::nullopt});
}

// The canvas's size in device pixels changed (the window, its zoom, the screen, full screen).
EMSCRIPTEN_KEEPALIVE void WebResized(int32_t width, int32_t height) {
  if (web.running) Queue({Message(msg::kSize, uintptr_t(uint32_t(width)), intptr_t(height)), true, std::nullopt});
}

}  // extern "C"

uint32_t PlatformTickCount() { return turnClock.Now(); }

void PlatformSpin() {
  // A spin while a key is handled is a step of a save (the slides spin between turns): the
  // browser runs what waits, input goes to the queue for the turns after the save, and the
  // program's clock stands still within the save's turn, as on the desktop, where the turn after
  // a save sees the time it took.
  if (web.handlingKey) return web_wait(0, 0);
  web_wait(1, 0);
  turnClock.Spun(SystemTickCount());
}

void PlatformHideCursor() {}  // the canvas's style hides it

Rect PlatformDesktopRect() {
  int32_t width = 0, height = 0;
  web_canvas_size(&width, &height);
  return {0, 0, width, height};
}

bool PlatformRegisterWindowClass() { return true; }

PlatformWindow* PlatformCreateWindow(int32_t width, int32_t height) {
  web.window = {width, height};
  web_set_canvas_size(width, height);
  WindowProc(&web.window, msg::kSize, 0, 0);
  return &web.window;
}

void PlatformSetCursorPos(int32_t, int32_t) {}  // a page cannot move the pointer

bool PlatformGetMessage(PlatformMessage* out) {
  web.clipboard.reset();
  for (bool waited = false;;) {
    if (web.quitCode) {
      *out = Message(0, uintptr_t(uint32_t(*web.quitCode)));
      return false;
    }
    if (web.heldPaste && emscripten_get_now() - web.heldSince > kPasteWaitMs) ReleaseHeldPaste(std::nullopt);
    if (!web.queue.empty()) {
      Queued entry = std::move(web.queue.front());
      web.queue.pop_front();
      if (entry.resize) {
        const int32_t width = int32_t(uint32_t(entry.message.wParam)), height = int32_t(entry.message.lParam);
        if (width == web.window.width && height == web.window.height) continue;
        web.window = {width, height};
        web_set_canvas_size(width, height);
        web.shown = Shown();
        entry.message.wParam = 0, entry.message.lParam = 0;
      }
      web.clipboard = std::move(entry.clipboard);
      *out = entry.message;
      TurnFetched();
      return true;
    }
    // Nothing waiting: the browser runs until the turn could change something, and input ends
    // the wait sooner. Then a paint message, as the never validated window keeps asking for one.
    if (!waited) {
      web_wait(IdleWaitMs(), 1);
      waited = true;
      continue;
    }
    *out = Message(msg::kPaint);
    TurnFetched();
    return true;
  }
}

void PlatformDispatchMessage(const PlatformMessage& m) {
  if (m.message == kTypedTextMessage) {
    if (KeysReachPiece()) PasteClipboardText();
    return;
  }
  const bool key = m.message == msg::kKeyDown;
  web.handlingKey = key;
  web.keyPresentShown = false;
  WindowProc(m.window, m.message, m.wParam, m.lParam);
  web.handlingKey = false;
  // The browser starts the download before the turns after a save (the frames it held up among
  // them) run.
  if (key && HandOverSaves()) web_wait(0, 0);
}

intptr_t PlatformDefaultWindowProc(PlatformWindow* window, uint32_t message, uintptr_t, intptr_t) {
  if (message == msg::kClose) WindowProc(window, msg::kDestroy, 0, 0);
  return 0;
}

void PlatformPostQuitMessage(int32_t code) {
  if (!web.quitCode) web.quitCode = code;
}

Rect PlatformWindowRect(PlatformWindow* window) { return {0, 0, window->width, window->height}; }

void PlatformPresent(PlatformWindow* window, const Bitmap& surface, uint64_t version) {
  if (!window || window->width <= 0 || window->height <= 0) return;
  // Most presents answer paint messages between frames: nothing drawn since the last copy.
  if (web.shown.valid && web.shown.version == version) return;
  web.shown.version = version;
  int32_t firstRow = 0, endRow = surface.height;
  const size_t size = size_t(window->width) * size_t(window->height);
  const bool whole = !web.shown.valid || web.pixels.size() != size || web.shown.picture.width != surface.width ||
                     web.shown.picture.height != surface.height;
  if (!whole && !ChangedRows(surface, web.shown.picture, firstRow, endRow)) return;
  if (web.pixels.size() != size) web.pixels.assign(size, 0xFFFFFFFFu);
  // RGBA in memory: black is 0, 0, 0, 255.
  const ExpandTarget target = {web.pixels.data(), size_t(window->width) * 4, window->width, window->height,
                               0xFF000000u, 0xFFFFFFFFu};
  // The browser copies, converts and composites what a present hands it: only the rectangle that
  // changed, its columns too.
  int32_t firstColumn = 0, endColumn = window->width;
  if (whole) {
    ExpandSurfaceRows(surface, target, firstRow, endRow);
    firstRow = 0, endRow = window->height;
  } else {
    ExpandChangedRows(surface, web.shown.picture, target, firstRow, endRow);
    ChangedColumns(surface, web.shown.picture, firstRow, endRow, firstColumn, endColumn);
  }
  web_put_rect(web.pixels.data(), window->width, window->height, firstColumn, firstRow,
               std::min(endColumn, window->width), std::min(endRow, window->height));
  web.shown.valid = true;
  web.shown.picture = surface;
  // The thick frame of Ctrl+S is drawn over by the saved frame at once: it stays until the
  // browser has painted it, or it would never be seen.
  if (web.handlingKey && !web.keyPresentShown) {
    web.keyPresentShown = true;
    web_wait_for_paint();
  }
}

// A page's files live in memory: there is no disk to hand them to.
bool PlatformSyncFile(std::FILE*) { return true; }

bool PlatformReadClipboardText(std::string* text) {
  if (!web.clipboard) return false;
  *text = *web.clipboard;
  return true;
}

void PlatformRestoreDisplay() {
  EmscriptenFullscreenChangeEvent status;
  if (emscripten_get_fullscreen_status(&status) == EMSCRIPTEN_RESULT_SUCCESS && status.isFullscreen)
    emscripten_exit_fullscreen();
}

void PlatformReleaseWindow(PlatformWindow* window) {
  if (window) *window = PlatformWindow();
  web.shown = Shown();
  std::vector<uint32_t>().swap(web.pixels);
}

int main() {
  std::error_code error;
  std::filesystem::create_directories(kSaveDirectory, error);
  SetSaveSettings(PageSaveSettings());
  web_stream_files_in(kSaveDirectory);
  web_start_page();
  std::vector<std::string> gallery;
  if (!GalleryArguments(&gallery)) return 0;
  web_start_touch();
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, OnKey);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, OnBlur);
  emscripten_set_mousemove_callback("#screen", nullptr, true, OnMouse);
  emscripten_set_mousedown_callback("#page", nullptr, true, OnMouse);
  emscripten_set_mouseup_callback("#screen", nullptr, true, OnMouse);
  // A link in the address that was refused: the page says why, and a key or a click starts.
  bool start = ConnectPerformances();
  for (;;) {
    if (start) {
      ResetSession();
      if (!ApplyGallery(gallery)) return 0;  // said in the console
      web.running = true;
      web_show_note(0);
      turnClock.Start(SystemTickCount());
      StartPerformance();
      RunProgram();
      web.running = false;
      web_show_note(1);
      EndPerformance();
    }
    // Ended, as on the desktop; the next key or click starts the program again, or the play the
    // page asked for.
    web.restartAsked = false;
    while (!web.restartAsked && !PlayWaiting()) web_wait(1000, 1);
    start = true;
  }
}
