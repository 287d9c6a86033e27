#include "platform/sdl/sdl_session.h"

#include <SDL_syswm.h>
#include <poll.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

// Drivers SDL falls back to when no display can be reached: they show nothing.
bool ShowsNothing(const char* driver) {
  for (const char* name : {"offscreen", "dummy", "evdev"})
    if (SDL_strcasecmp(driver, name) == 0) return true;
  return false;
}

// Whether a Wayland connection could be attempted at all: without XDG_RUNTIME_DIR only an absolute
// socket path or an inherited socket can be reached, and libwayland writes a complaint to stderr
// when it tries without.
bool WaylandReachable() {
  const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
  const char* socketName = std::getenv("WAYLAND_DISPLAY");
  return (runtimeDir && *runtimeDir) || (socketName && socketName[0] == '/') || std::getenv("WAYLAND_SOCKET");
}

// SDL's video drivers that could show the window, in SDL's order, separated by commas.
std::string DriversToTry() {
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* driver = SDL_GetVideoDriver(i);
    if (!driver || ShowsNothing(driver)) continue;
    if (SDL_strcasecmp(driver, "wayland") == 0 && !WaylandReachable()) continue;
    if (!drivers.empty()) drivers += ',';
    drivers += driver;
  }
  return drivers;
}

// Why no display could be opened, from what the environment names.
std::string NoDisplayReason() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  std::string reason = x && *x ? std::string("cannot connect to display ") + x : "DISPLAY is not set";
  if (wayland && *wayland) reason += std::string("; cannot connect to Wayland display ") + wayland;
  return "no display (" + reason + ")";
}

volatile sig_atomic_t quitSignal = 0;

extern "C" void OnQuitSignal(int signal) { quitSignal = signal; }

// On X, a turn that finds nothing in SDL's queue waits on the connection's socket itself: one
// system call, where SDL's own wait pumps the connection (several) on every turn. SDL still
// reads every event; it is pumped whenever the socket has something, whenever Xlib holds events
// it has already read, and every kPumpTurns turns in any case (SDL's own events).
// Xlib's two calls are looked up in the library SDL has loaded, so the program links no X
// library itself.
#if defined(SDL_VIDEO_DRIVER_X11)
Display* xDisplay = nullptr;
int (*xEventsQueued)(Display*, int) = nullptr;
int (*xFlush)(Display*) = nullptr;
constexpr int kPumpTurns = 50;
int turnsSincePump = 0;

// Waits at most 1 ms for input on the X connection; true when SDL should look for events.
bool WaitForX() {
  if (++turnsSincePump >= kPumpTurns) {
    turnsSincePump = 0;
    return true;
  }
  if (SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return true;
  if (xEventsQueued(xDisplay, QueuedAlready) > 0) return true;
  xFlush(xDisplay);
  pollfd socket = {ConnectionNumber(xDisplay), POLLIN, 0};
  return poll(&socket, 1, 1) != 0;  // readable, or interrupted by a signal
}
#endif

}  // namespace

bool OpenDisplay() {
  // A driver the user names is tried as named; otherwise only those that can show a window.
  const char* named = std::getenv("SDL_VIDEODRIVER");
  const std::string drivers = named && *named ? std::string() : DriversToTry();
  if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  std::string reason;
  if (SDL_Init(SDL_INIT_VIDEO) == 0) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && !ShowsNothing(driver)) return true;
    reason = std::string("the ") + (driver ? driver : "chosen") + " video driver shows nothing";
  } else {
    reason = named && *named ? SDL_GetError() : NoDisplayReason();
  }
  if (named && *named) reason += std::string(" (SDL_VIDEODRIVER=") + named + ")";
  SDL_Quit();
  std::fprintf(stderr, "glyphorama: cannot open a window: %s\n", reason.c_str());
  return false;
}

void CatchQuitSignals() {
  for (const int signal : {SIGINT, SIGTERM}) {
    // Started with the signal ignored (a background job of a script): it stays ignored. Any other
    // handler now is SDL's, which pushes a quit event that a full queue drops.
    struct sigaction now;
    if (sigaction(signal, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) continue;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(signal, &action, nullptr);
  }
}

int TakeQuitSignal() {
  const int signal = quitSignal;
  if (signal) quitSignal = 0;
  return signal;
}

void FindDisplayConnection(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  xDisplay = nullptr;
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  void* xlib = SDL_LoadObject("libX11.so.6");
  if (!xlib) return;
  xEventsQueued = reinterpret_cast<int (*)(Display*, int)>(SDL_LoadFunction(xlib, "XEventsQueued"));
  xFlush = reinterpret_cast<int (*)(Display*)>(SDL_LoadFunction(xlib, "XFlush"));
  if (xEventsQueued && xFlush) xDisplay = info.info.x11.display;
#else
  (void)window;
#endif
}

bool NextEvent(SDL_Event* event) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (xDisplay) return WaitForX() && SDL_PollEvent(event);
#endif
  // SDL's wait takes the event it finds. Waiting without somewhere to put it (SDL 2.26) left poll
  // sentinels in SDL's queue on every turn, until the full queue dropped every event, the quit too.
  return SDL_WaitEventTimeout(event, 1) != 0;
}
