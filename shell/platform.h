// The seam between the program and the operating system: everything the shell needs from it,
// and nothing more. Each platform folder implements all of it once:
//   sdl/       Linux and macOS, a real window through SDL2
//   win32/     Windows, the native window and GDI
//   web/       browsers, a canvas through WebAssembly
//   headless/  a virtual display and clock driven by a script (the replay tool and the tests)
// The platform is chosen at link time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct Bitmap;
struct PlatformWindow;  // the program's window together with its drawing context

struct Rect {
  int32_t left, top, right, bottom;
};

// Window messages, numbered as on the program's native platform.
namespace msg {
constexpr uint32_t kDestroy = 0x0002;
constexpr uint32_t kSize = 0x0005;
constexpr uint32_t kPaint = 0x000F;
constexpr uint32_t kClose = 0x0010;
constexpr uint32_t kNcPaint = 0x0085;
constexpr uint32_t kKeyDown = 0x0100;
constexpr uint32_t kKeyUp = 0x0101;
constexpr uint32_t kMouseMove = 0x0200;
constexpr uint32_t kLButtonDown = 0x0201;
constexpr uint32_t kLButtonUp = 0x0202;
}  // namespace msg

struct PlatformMessage {
  PlatformWindow* window;
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
};

// The millisecond tick count since the system started; 32 bits, wraps.
uint32_t PlatformTickCount();
// One step of a busy wait. It handles no message.
void PlatformSpin();

// Start-up, in the order the shell calls them.
void PlatformHideCursor();
Rect PlatformDesktopRect();
bool PlatformRegisterWindowClass();
// The borderless window at (0, 0) of the given size, shown. Its creation delivers a size message
// (and may deliver paint messages) to the shell's WindowProc before it returns. Null on failure.
PlatformWindow* PlatformCreateWindow(int32_t width, int32_t height);
void PlatformSetCursorPos(int32_t x, int32_t y);

// The message loop. PlatformGetMessage never waits for input; it returns false when the quit
// message arrives and then stores the quit code in msg->wParam.
bool PlatformGetMessage(PlatformMessage* msg);
void PlatformDispatchMessage(const PlatformMessage& msg);
intptr_t PlatformDefaultWindowProc(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void PlatformPostQuitMessage(int32_t code);

// The window's rectangle in screen coordinates.
Rect PlatformWindowRect(PlatformWindow* window);
// Copies the whole surface to the window in one block transfer. `version` changes whenever the
// surface's pixels may have changed: a present of the version the window shows may copy nothing.
void PlatformPresent(PlatformWindow* window, const Bitmap& surface, uint64_t version);

// The clipboard's plain text as a Windows program receives it for CF_TEXT: Windows-1252 bytes,
// line breaks as carriage return and line feed, up to the terminating zero. False when there is
// no text or the clipboard cannot be read.
bool PlatformReadClipboardText(std::string* text);

// Hands what was written to `file` (already flushed) on to the disk, so that a power cut keeps
// it; false, with errno set, when the system says it could not.
bool PlatformSyncFile(std::FILE* file);

// Exit: the display mode restored and the window with its context released.
void PlatformRestoreDisplay();
void PlatformReleaseWindow(PlatformWindow* window);
