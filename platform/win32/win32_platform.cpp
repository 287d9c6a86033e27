// The program on Windows: the native window, message loop, clipboard and present, through the
// real Win32 API (built with MinGW-w64).
//
// Start-up runs in the shell's order: the cursor hidden, the desktop's rectangle, the window
// class "w" (with the system's icon), the borderless window the size of the desktop (given the
// program's own icon, for the taskbar and Alt+Tab), its device context, the cursor parked just
// outside the bottom-right corner. The class's window procedure hands every message
// to the shell's WindowProc, which answers paint messages without validating the window: the
// update region is never emptied, so GetMessageA always has a paint message ready and the loop
// never blocks.
//
// --display N puts the full-screen window on monitor N (0 the primary, then the others in the
// system's order); --window WxH makes it a normal overlapped window with a client area of that
// size, centred on its monitor, where the cursor is hidden while over it and never moved. Without
// them the program does as it always did. While a performance is recorded or played, the tick
// count is a TurnClock (platform/turn_clock.h), as the replay's clock runs.
//
// Two things spare the processor without changing a frame or a picture:
//   - a turn first waits at most 1 ms for input when none is queued. The wait ends on the same
//     system ticks that move GetTickCount, so a frame that falls due is not drawn any later;
//   - a present copies nothing when the window already shows the surface as it stands: most
//     presents answer paint messages between two frames. Every frame clears the surface, so each
//     frame is copied whole, and whatever covered the window is gone by the next frame at the
//     latest.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "shell/platform.h"
#include "platform/turn_clock.h"
#include "platform/win32/resource_ids.h"
#include "render/raster/raster.h"
#include "shell/command_line.h"
#include "shell/gallery.h"
#include "shell/session_playing.h"
#include "shell/session_recording.h"
#include "shell/shell.h"

struct PlatformWindow {
  HWND window = nullptr;
  HDC dc = nullptr;  // the window's device context, presented to
};

namespace {

const char kClassName[] = "w";

HINSTANCE instance = nullptr;
int showCommand = SW_SHOWNORMAL;
PlatformWindow mainWin32Window;
MSG fetched = {};  // the message of this turn, with the time and cursor position it came with

// --kiosk: the screen saver and the display's sleep are kept away while the program runs.
bool kiosk = false;

// The clock of a recorded or played performance; otherwise GetTickCount as it is.
TurnClock turnClock;
bool turnClockOn = false;

// The screen the command line chose: a monitor, and a window's client size.
struct Screen {
  bool monitorChosen = false;
  RECT monitor = {0, 0, 0, 0};
  bool windowed = false;
  int32_t width = 0, height = 0;
} screen;

// The surface version that the window shows, when it shows one.
struct Shown {
  bool valid = false;
  uint64_t version = 0;
} shown;

// A top-down one-bit device-independent bitmap: the surface's own rows, 0 black and 1 white.
struct OneBitInfo {
  BITMAPINFOHEADER header;
  RGBQUAD colors[2];
};

LRESULT CALLBACK ClassWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Creation sends messages before CreateWindowExA returns: the handle is known from the first.
  if (!mainWin32Window.window) mainWin32Window.window = hwnd;
  if (hwnd != mainWin32Window.window) return DefWindowProcA(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_WINDOWPOSCHANGED:
    case WM_ACTIVATEAPP:
    case WM_DISPLAYCHANGE:
      shown.valid = false;  // the window may have lost what it showed
      break;
    case WM_SYSCOMMAND:
      // The foreground window that refuses them keeps the screen saver and the monitor's power-off
      // away (SetThreadExecutionState keeps the display on but lets the screen saver start).
      if (kiosk && ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_MONITORPOWER)) return 0;
      break;
    default:
      break;
  }
  return LRESULT(WindowProc(&mainWin32Window, uint32_t(message), uintptr_t(wParam), intptr_t(lParam)));
}

// Gives the window the program's own icon, large for Alt+Tab and the taskbar, small for the
// taskbar's small buttons; the class keeps the system's icon.
void SetProgramIcon(HWND window) {
  const struct {
    WPARAM which;
    int width, height;
  } icons[] = {{ICON_BIG, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)},
               {ICON_SMALL, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)}};
  for (const auto& icon : icons) {
    // Shared: the system keeps the icon for as long as the program runs.
    HANDLE image = LoadImageA(instance, MAKEINTRESOURCEA(GLYPHORAMA_ICON), IMAGE_ICON, icon.width, icon.height,
                              LR_DEFAULTCOLOR | LR_SHARED);
    if (image) SendMessageA(window, WM_SETICON, icon.which, LPARAM(image));
  }
}

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  reinterpret_cast<std::vector<HMONITOR>*>(list)->push_back(monitor);
  return TRUE;
}

// The monitors, the primary first, then the others in the system's order.
std::vector<HMONITOR> Monitors() {
  std::vector<HMONITOR> monitors;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, LPARAM(&monitors));
  const auto primary = std::find(monitors.begin(), monitors.end(), MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY));
  if (primary != monitors.end()) std::rotate(monitors.begin(), primary, primary + 1);
  return monitors;
}

// Takes the monitor and window the command line asks for. False, said in one line, when there is
// no such monitor.
bool ChooseScreen(const ScreenSettings& settings) {
  screen.windowed = settings.windowWidth > 0;
  screen.width = settings.windowWidth;
  screen.height = settings.windowHeight;
  if (settings.display < 0 && !screen.windowed) return true;
  const std::vector<HMONITOR> monitors = Monitors();
  const int display = settings.display < 0 ? 0 : settings.display;
  if (display >= int(monitors.size())) {
    std::fprintf(stderr, "%s\n", DisplayRefusal(display, int(monitors.size())).c_str());
    return false;
  }
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoA(monitors[size_t(display)], &info)) return true;
  screen.monitorChosen = true;
  screen.monitor = info.rcMonitor;
  return true;
}

}  // namespace

uint32_t PlatformTickCount() { return turnClockOn ? turnClock.Now() : GetTickCount(); }

void PlatformSpin() {
  SwitchToThread();
  if (turnClockOn) turnClock.Spun(GetTickCount());
}

void PlatformHideCursor() { ShowCursor(FALSE); }

// The area the program is given: the desktop, the chosen monitor, or the window.
Rect PlatformDesktopRect() {
  if (screen.windowed) return {0, 0, screen.width, screen.height};
  if (screen.monitorChosen)
    return {0, 0, int32_t(screen.monitor.right - screen.monitor.left), int32_t(screen.monitor.bottom - screen.monitor.top)};
  RECT r = {0, 0, 0, 0};
  GetWindowRect(GetDesktopWindow(), &r);
  return {int32_t(r.left), int32_t(r.top), int32_t(r.right), int32_t(r.bottom)};
}

bool PlatformRegisterWindowClass() {
  WNDCLASSA windowClass = {};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = ClassWindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(nullptr, IDI_WINLOGO);
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = CreateSolidBrush(RGB(255, 255, 255));
  windowClass.lpszClassName = kClassName;
  return RegisterClassA(&windowClass) != 0;
}

PlatformWindow* PlatformCreateWindow(int32_t width, int32_t height) {
  DWORD style = WS_POPUP | WS_VISIBLE;
  int x = int(screen.monitor.left), y = int(screen.monitor.top);  // (0, 0) unless a monitor was chosen
  if (screen.windowed) {
    // The client area is width x height, centred on the monitor.
    style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    RECT outer = {0, 0, LONG(width), LONG(height)};
    AdjustWindowRect(&outer, style, FALSE);
    width = int32_t(outer.right - outer.left);
    height = int32_t(outer.bottom - outer.top);
    x += int((screen.monitor.right - screen.monitor.left - width) / 2);
    y += int((screen.monitor.bottom - screen.monitor.top - height) / 2);
  }
  HWND window = CreateWindowExA(0, kClassName, "w", style, x, y, width, height, nullptr, nullptr, instance, nullptr);
  if (!window) {
    mainWin32Window = PlatformWindow();
    return nullptr;
  }
  mainWin32Window.window = window;
  SetProgramIcon(window);
  ShowWindow(window, showCommand);
  UpdateWindow(window);
  mainWin32Window.dc = GetDC(window);
  return &mainWin32Window;
}

// Parked just off the monitor; a window leaves the cursor where it is.
void PlatformSetCursorPos(int32_t x, int32_t y) {
  if (!screen.windowed) SetCursorPos(int(screen.monitor.left) + x, int(screen.monitor.top) + y);
}

bool PlatformGetMessage(PlatformMessage* out) {
  // Anything but the endless paint request is taken at once; otherwise wait up to 1 ms for it.
  MsgWaitForMultipleObjectsEx(0, nullptr, 1, QS_ALLINPUT & ~QS_PAINT, MWMO_INPUTAVAILABLE);
  const BOOL result = GetMessageA(&fetched, nullptr, 0, 0);
  if (turnClockOn && result != 0) turnClock.Fetched(GetTickCount());
  PlatformWindow* window = fetched.hwnd && fetched.hwnd == mainWin32Window.window ? &mainWin32Window : nullptr;
  *out = {window, uint32_t(fetched.message), uintptr_t(fetched.wParam), intptr_t(fetched.lParam)};
  return result != 0;
}

void PlatformDispatchMessage(const PlatformMessage& m) {
  // The shell hands back the message of this turn; it goes out as it came in.
  fetched.message = UINT(m.message);
  fetched.wParam = WPARAM(m.wParam);
  fetched.lParam = LPARAM(m.lParam);
  TranslateMessage(&fetched);
  DispatchMessageA(&fetched);
}

intptr_t PlatformDefaultWindowProc(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return intptr_t(DefWindowProcA(window ? window->window : nullptr, UINT(message), WPARAM(wParam), LPARAM(lParam)));
}

void PlatformPostQuitMessage(int32_t code) { PostQuitMessage(code); }

// The borderless window's rectangle, or a normal window's client area, in screen coordinates.
Rect PlatformWindowRect(PlatformWindow* window) {
  RECT r = {0, 0, 0, 0};
  if (window && screen.windowed) {
    GetClientRect(window->window, &r);
    MapWindowPoints(window->window, nullptr, reinterpret_cast<POINT*>(&r), 2);
  } else if (window) {
    GetWindowRect(window->window, &r);
  }
  return {int32_t(r.left), int32_t(r.top), int32_t(r.right), int32_t(r.bottom)};
}

void PlatformPresent(PlatformWindow* window, const Bitmap& surface, uint64_t version) {
  if (!window || !window->dc || surface.Empty()) return;
  if (shown.valid && shown.version == version) return;
  OneBitInfo info = {};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = surface.width;
  info.header.biHeight = -surface.height;  // rows from the top down
  info.header.biPlanes = 1;
  info.header.biBitCount = 1;
  info.header.biCompression = BI_RGB;
  info.header.biClrUsed = 2;
  info.colors[1] = {255, 255, 255, 0};
  const int copied = SetDIBitsToDevice(window->dc, 0, 0, DWORD(surface.width), DWORD(surface.height), 0, 0, 0,
                                       UINT(surface.height), surface.bits.data(),
                                       reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS);
  shown = {copied != 0, version};
}

bool PlatformReadClipboardText(std::string* text) {
  if (!OpenClipboard(nullptr)) return false;
  bool read = false;
  if (IsClipboardFormatAvailable(CF_TEXT)) {
    if (HANDLE handle = GetClipboardData(CF_TEXT)) {
      if (const auto* locked = static_cast<const char*>(GlobalLock(handle))) {
        // Up to the terminating zero, and never past the memory block.
        text->assign(locked, strnlen(locked, GlobalSize(handle)));
        GlobalUnlock(handle);
        read = true;
      }
    }
  }
  CloseClipboard();
  return read;
}

bool PlatformSyncFile(std::FILE* file) { return _commit(_fileno(file)) == 0; }

void PlatformRestoreDisplay() { ChangeDisplaySettingsA(nullptr, 0); }

void PlatformReleaseWindow(PlatformWindow* window) {
  if (window && window->dc) ReleaseDC(window->window, window->dc);
  if (window) window->dc = nullptr;
  shown = Shown();
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int nShowCmd) {
  // A window program has no console of its own: unless its output was redirected, what it prints
  // (the options' answers, the paths of saved files) goes to the console of the command prompt
  // it was started from, if any.
  if (_fileno(stdout) < 0 && AttachConsole(ATTACH_PARENT_PROCESS)) {
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
  }
  if (int code; !HandleCommandLine(__argc, __argv, &code)) return code;
  if (!ChooseScreen(CommandLineScreen())) return 2;
  instance = hInstance;
  showCommand = nShowCmd;
  turnClockOn = Recording() || Playing();
  turnClock.Start(GetTickCount());
  kiosk = Kiosk();
  if (kiosk) SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
  const int code = RunProgram();
  if (kiosk) SetThreadExecutionState(ES_CONTINUOUS);
  return code;
}
