// The program on Linux and macOS: a borderless desktop-sized SDL2 window with the cursor hidden,
// keys mapped to the virtual-key codes the shell's tables expect, the clipboard read as CF_TEXT
// would give it, and the one-bit surface shown black on white.
//
// The loop never blocks: a turn that finds no event gets a paint message, as an unvalidated
// window would, after waiting at most 1 ms for input to spare the processor. A present whose picture
// equals the last one shown copies nothing.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "platform/clipboard_text.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_keys.h"
#include "render/raster.h"
#include "render/surface.h"
#include "shell/shell.h"

struct PlatformWindow {
  SDL_Window* window = nullptr;
};

namespace {

PlatformWindow mainSdlWindow;
std::optional<int32_t> quitCode;

// What the window shows now, to skip copies that would change nothing.
struct Shown {
  SDL_Surface* target = nullptr;
  uint64_t version = 0;
  int32_t width = 0, height = 0;
  std::vector<uint8_t> bits;
} shown;

// One byte of the surface as eight 32-bit pixels, per window pixel format.
uint32_t expand[256][8];
uint32_t expandFormat = 0;

void BuildExpansion(const SDL_PixelFormat* format) {
  const uint32_t black = SDL_MapRGB(format, 0, 0, 0), white = SDL_MapRGB(format, 255, 255, 255);
  for (int byte = 0; byte < 256; ++byte)
    for (int bit = 0; bit < 8; ++bit) expand[byte][bit] = (byte & (0x80 >> bit)) ? white : black;
  expandFormat = format->format;
}

// Expands the one-bit rows into a 32-bit surface.
void ExpandInto(const Bitmap& bitmap, SDL_Surface* target) {
  if (expandFormat != target->format->format) BuildExpansion(target->format);
  const int32_t width = std::min(bitmap.width, target->w), height = std::min(bitmap.height, target->h);
  const int32_t wholeBytes = width / 8;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* in = bitmap.bits.data() + size_t(y) * size_t(bitmap.stride);
    auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) + size_t(y) * size_t(target->pitch));
    for (int32_t b = 0; b < wholeBytes; ++b, out += 8) std::memcpy(out, expand[in[b]], sizeof expand[0]);
    for (int32_t x = wholeBytes * 8; x < width; ++x) *out++ = expand[in[x >> 3]][x & 7];
  }
}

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

uint32_t PlatformTickCount() {
  using namespace std::chrono;
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void PlatformSpin() { std::this_thread::yield(); }

void PlatformHideCursor() { SDL_ShowCursor(SDL_DISABLE); }

Rect PlatformDesktopRect() {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return {0, 0, 0, 0};
  return {0, 0, mode.w, mode.h};
}

bool PlatformRegisterWindowClass() { return true; }

PlatformWindow* PlatformCreateWindow(int32_t width, int32_t height) {
  mainSdlWindow.window = SDL_CreateWindow("Glyphorama", 0, 0, width, height,
                                         SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
  if (!mainSdlWindow.window) return nullptr;
  WindowProc(&mainSdlWindow, msg::kSize, 0, 0);
  WindowProc(&mainSdlWindow, msg::kPaint, 0, 0);
  return &mainSdlWindow;
}

void PlatformSetCursorPos(int32_t x, int32_t y) { SDL_WarpMouseGlobal(x, y); }

bool PlatformGetMessage(PlatformMessage* out) {
  SDL_Event event;
  for (;;) {
    if (quitCode) {
      *out = Message(0, uintptr_t(uint32_t(*quitCode)));
      return false;
    }
    // Waits for input at most 1 ms; nothing waiting: a paint message, as the unvalidated window
    // keeps asking for one.
    if (!SDL_WaitEventTimeout(&event, 1)) {
      *out = Message(msg::kPaint);
      return true;
    }
    if (Translate(event, out)) return true;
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

void PlatformPresent(PlatformWindow* window, const Bitmap& surface) {
  if (!window || !window->window) return;
  SDL_Surface* target = SDL_GetWindowSurface(window->window);
  if (!target || target->format->BytesPerPixel != 4) return;
  // Most presents answer paint messages between frames: nothing drawn since the last copy.
  if (shown.target == target && shown.version == surfaceVersion) return;
  const bool same = shown.target == target && shown.width == surface.width && shown.height == surface.height &&
                    shown.bits == surface.bits;
  shown.version = surfaceVersion;
  if (same) return;
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
  ExpandInto(surface, target);
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  SDL_UpdateWindowSurface(window->window);
  shown.target = target;
  shown.width = surface.width;
  shown.height = surface.height;
  shown.bits = surface.bits;
}

bool PlatformReadClipboardText(std::string* text) {
  if (!SDL_HasClipboardText()) return false;
  char* utf8 = SDL_GetClipboardText();
  if (!utf8) return false;
  *text = ClipboardTextFromUtf8(utf8);
  SDL_free(utf8);
  return true;
}

void PlatformRestoreDisplay() {
  if (mainSdlWindow.window) SDL_SetWindowFullscreen(mainSdlWindow.window, 0);
}

void PlatformReleaseWindow(PlatformWindow* window) {
  if (window && window->window) SDL_DestroyWindow(window->window);
  if (window) window->window = nullptr;
  shown = Shown();
}

int main() {
  // The window's own framebuffer (shared memory on X11), not a software-rendered GL texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 0;  // no display: nothing to show, nothing said
  const int code = RunProgram();
  SDL_Quit();
  return code;
}
