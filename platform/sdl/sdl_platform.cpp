// The program on Linux and macOS: a borderless desktop-sized SDL2 window with the cursor hidden,
// keys mapped to the virtual-key codes the shell's tables expect, the clipboard read as CF_TEXT
// would give it, and the one-bit surface shown black on white. --display N puts it on another
// display (SDL's numbering); --window WxH makes it a normal resizable window of that size, where
// the cursor is hidden while over it and never moved.
//
// Under --kiosk SDL keeps the screen saver and the display's sleep away while the window is up,
// whatever the environment asks.
//
// The tick count is the system's millisecond clock. While a performance is recorded or played it
// is a TurnClock (platform/turn_clock.h) instead: it holds still within a turn and moves on by at
// least 1 ms a turn, as the replay's clock does, so a recorded session replays exactly.
//
// The loop never blocks: a turn that finds no event gets a paint message, as an unvalidated
// window would, after waiting at most 1 ms for input to spare the processor. A present whose picture
// equals the last one shown copies nothing, and otherwise only the rows that changed. Where no
// window can be shown the program says why and ends with code 1; SIGINT and SIGTERM end it as
// Escape does (sdl_session.h).
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "platform/clipboard_text.h"
#include "platform/expand_surface.h"
#include "shell/platform.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_session.h"
#include "platform/turn_clock.h"
#include "render/raster/raster.h"
#include "shell/command_line.h"
#include "shell/gallery.h"
#include "shell/session_playing.h"
#include "shell/session_recording.h"
#include "shell/shell.h"

struct PlatformWindow {
  SDL_Window* window = nullptr;
};

namespace {

PlatformWindow mainSdlWindow;
std::optional<int32_t> quitCode;
TurnClock turnClock;
bool turnClockOn = false;

// The screen the command line chose: the display (its number and place among the others) and,
// for a window, its size.
struct Screen {
  int display = 0;
  SDL_Rect bounds = {0, 0, 0, 0};  // the display's place; (0, 0) unless one was chosen
  bool windowed = false;
  int32_t width = 0, height = 0;
} screen;
bool windowFailed = false;

uint32_t SystemTickCount() {
  using namespace std::chrono;
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Takes the display and window the command line asks for. False, said in one line, when there is
// no such display.
bool ChooseScreen(const ScreenSettings& settings) {
  screen.windowed = settings.windowWidth > 0;
  screen.width = settings.windowWidth;
  screen.height = settings.windowHeight;
  screen.display = settings.display >= 0 ? settings.display : 0;
  if (settings.display < 0) return true;
  const int count = SDL_GetNumVideoDisplays();
  if (screen.display >= count) {
    std::fprintf(stderr, "%s\n", DisplayRefusal(screen.display, count).c_str());
    return false;
  }
  SDL_GetDisplayBounds(screen.display, &screen.bounds);
  return true;
}

// What the window shows now, to skip copies that would change nothing and to copy only the
// rows that changed.
struct Shown {
  SDL_Surface* target = nullptr;
  uint64_t version = 0;
  Bitmap picture;
} shown;

PlatformMessage Message(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
  return {&mainSdlWindow, message, wParam, lParam};
}

// Translates one SDL event into a window message; false for events the program does not see.
bool Translate(const SDL_Event& e, PlatformMessage* out) {
  switch (e.type) {
    case SDL_QUIT:
      *out = Message(msg::kClose);
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Alt combinations are system keys: the program never sees them as key messages.
      if (e.key.keysym.mod & KMOD_ALT) return false;
      const int vk = VirtualKeyForSdlKey(e.key.keysym.sym, (e.key.keysym.mod & KMOD_NUM) != 0);
      if (vk <= 0) return false;
      *out = Message(e.type == SDL_KEYDOWN ? msg::kKeyDown : msg::kKeyUp, uintptr_t(vk));
      return true;
    }
    case SDL_MOUSEMOTION:
      *out = Message(msg::kMouseMove, 0, intptr_t((uint32_t(uint16_t(e.motion.y)) << 16) | uint16_t(e.motion.x)));
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT) return false;
      *out = Message(e.type == SDL_MOUSEBUTTONDOWN ? msg::kLButtonDown : msg::kLButtonUp);
      return true;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        *out = Message(msg::kSize);
        return true;
      }
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        shown.target = nullptr;  // the window's content may be gone: copy again
        *out = Message(msg::kPaint);
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace

uint32_t PlatformTickCount() { return turnClockOn ? turnClock.Now() : SystemTickCount(); }

void PlatformSpin() {
  std::this_thread::yield();
  if (turnClockOn) turnClock.Spun(SystemTickCount());
}

void PlatformHideCursor() { SDL_ShowCursor(SDL_DISABLE); }

// The area the program is given: its display, or its window.
Rect PlatformDesktopRect() {
  if (screen.windowed) return {0, 0, screen.width, screen.height};
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(screen.display, &mode) != 0) return {0, 0, 0, 0};
  return {0, 0, mode.w, mode.h};
}

bool PlatformRegisterWindowClass() { return true; }

PlatformWindow* PlatformCreateWindow(int32_t width, int32_t height) {
  const int centered = int(SDL_WINDOWPOS_CENTERED_DISPLAY(screen.display));
  if (screen.windowed)
    mainSdlWindow.window = SDL_CreateWindow("Glyphorama", centered, centered, width, height,
                                           SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  else
    mainSdlWindow.window = SDL_CreateWindow("Glyphorama", screen.bounds.x, screen.bounds.y, width, height,
                                           SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
  if (!mainSdlWindow.window) {
    std::fprintf(stderr, "glyphorama: cannot open a window: %s\n", SDL_GetError());
    windowFailed = true;
    return nullptr;
  }
  FindDisplayConnection(mainSdlWindow.window);
  WindowProc(&mainSdlWindow, msg::kSize, 0, 0);
  WindowProc(&mainSdlWindow, msg::kPaint, 0, 0);
  return &mainSdlWindow;
}

// Parked just off the display; a window leaves the cursor where it is (hidden while over it).
void PlatformSetCursorPos(int32_t x, int32_t y) {
  if (!screen.windowed) SDL_WarpMouseGlobal(screen.bounds.x + x, screen.bounds.y + y);
}

bool PlatformGetMessage(PlatformMessage* out) {
  SDL_Event event;
  for (;;) {
    // SIGINT or SIGTERM ends the program as Escape does, with the code a shell reports for a
    // program that signal ended.
    if (const int signal = TakeQuitSignal()) PlatformPostQuitMessage(128 + signal);
    if (quitCode) {
      *out = Message(0, uintptr_t(uint32_t(*quitCode)));
      return false;
    }
    // Waits for input at most 1 ms; nothing waiting: a paint message, as the unvalidated window
    // keeps asking for one.
    if (!NextEvent(&event)) {
      *out = Message(msg::kPaint);
      if (turnClockOn) turnClock.Fetched(SystemTickCount());
      return true;
    }
    if (Translate(event, out)) {
      if (turnClockOn) turnClock.Fetched(SystemTickCount());
      return true;
    }
  }
}

void PlatformDispatchMessage(const PlatformMessage& m) { WindowProc(m.window, m.message, m.wParam, m.lParam); }

intptr_t PlatformDefaultWindowProc(PlatformWindow* window, uint32_t message, uintptr_t, intptr_t) {
  if (message == msg::kClose) WindowProc(window, msg::kDestroy, 0, 0);
  return 0;
}

void PlatformPostQuitMessage(int32_t code) {
  if (!quitCode) quitCode = code;
}

Rect PlatformWindowRect(PlatformWindow* window) {
  int x = 0, y = 0, w = 0, h = 0;
  if (window && window->window) {
    SDL_GetWindowPosition(window->window, &x, &y);
    SDL_GetWindowSize(window->window, &w, &h);
  }
  return {x, y, x + w, y + h};
}

void PlatformPresent(PlatformWindow* window, const Bitmap& surface, uint64_t version) {
  if (!window || !window->window) return;
  SDL_Surface* target = SDL_GetWindowSurface(window->window);
  if (!target || target->format->BytesPerPixel != 4) return;
  // Most presents answer paint messages between frames: nothing drawn since the last copy.
  if (shown.target == target && shown.version == version) return;
  shown.version = version;
  // Only the band of rows that differs from the picture on the window is copied; a frame that
  // draws what the window shows copies nothing.
  int32_t firstRow = 0, endRow = surface.height;
  const bool whole = shown.target != target || shown.picture.width != surface.width ||
                     shown.picture.height != surface.height;
  if (!whole && !ChangedRows(surface, shown.picture, firstRow, endRow)) return;
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
  const ExpandTarget pixels = {target->pixels, size_t(target->pitch), target->w, target->h,
                               SDL_MapRGB(target->format, 0, 0, 0), SDL_MapRGB(target->format, 255, 255, 255)};
  if (whole)
    ExpandSurfaceRows(surface, pixels, firstRow, endRow);
  else
    ExpandChangedRows(surface, shown.picture, pixels, firstRow, endRow);
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  if (whole) {
    SDL_UpdateWindowSurface(window->window);
  } else {
    const SDL_Rect band = {0, firstRow, std::min(surface.width, target->w), endRow - firstRow};
    SDL_UpdateWindowSurfaceRects(window->window, &band, 1);
  }
  shown.target = target;
  shown.picture = surface;
}

bool PlatformReadClipboardText(std::string* text) {
  if (!SDL_HasClipboardText()) return false;
  char* utf8 = SDL_GetClipboardText();
  if (!utf8) return false;
  *text = ClipboardTextFromUtf8(utf8);
  SDL_free(utf8);
  return true;
}

bool PlatformSyncFile(std::FILE* file) { return fdatasync(fileno(file)) == 0; }

void PlatformRestoreDisplay() {
  if (mainSdlWindow.window) SDL_SetWindowFullscreen(mainSdlWindow.window, 0);
}

void PlatformReleaseWindow(PlatformWindow* window) {
  if (window && window->window) SDL_DestroyWindow(window->window);
  if (window) window->window = nullptr;
  shown = Shown();
}

int main(int argc, char** argv) {
  if (int code; !HandleCommandLine(argc, argv, &code)) return code;
  // The window's own framebuffer (shared memory on X11), not a software-rendered GL texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A kiosk keeps the screen saver and the display's sleep away whatever the environment says
  // (SDL_VIDEO_ALLOW_SCREENSAVER): SDL suspends them while the window is up.
  const bool kiosk = Kiosk();
  if (kiosk) SDL_SetHintWithPriority(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0", SDL_HINT_OVERRIDE);
  if (!OpenDisplay()) return 1;  // said why on stderr
  if (kiosk) SDL_DisableScreenSaver();
  if (!ChooseScreen(CommandLineScreen())) {
    SDL_Quit();
    return 2;
  }
  CatchQuitSignals();
  turnClockOn = Recording() || Playing();
  turnClock.Start(SystemTickCount());
  const int code = RunProgram();
  SDL_Quit();
  return windowFailed ? 1 : code;
}
