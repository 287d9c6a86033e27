#include "shell/shell.h"

#include "pieces/piece_factory.h"
#include "render/surface.h"
#include "shell/gallery.h"
#include "shell/keyboard.h"
#include "shell/session_playing.h"
#include "shell/session_recording.h"
#include "shell/transition.h"

ShellState shell;

namespace {

// A side of the window's rectangle as a size: differences in 64 bits, since a rectangle from
// the platform may be anything.
int32_t Extent(int32_t low, int32_t high) {
  const int64_t size = int64_t(high) - low;
  return int32_t(size < 0 ? 0 : size > INT32_MAX ? INT32_MAX : size);
}

}  // namespace

int32_t ElapsedMs() { return int32_t(PlatformTickCount() - shell.pieceClock); }

void SetNextPiece(std::unique_ptr<Piece> piece) { shell.nextPiece = std::move(piece); }

void StartAfresh(uint32_t startTick) {
  shell.currentPiece.reset();
  SetNextPiece(CreateTitlePiece());
  shell.pieceClock = shell.frameClock = startTick;
  ResetKeyboard();
}

void FrameTick() {
  ClearSurface();
  if (shell.currentPiece) shell.currentPiece->Draw();
  PresentSurface();
}

void PresentSurface() {
  if (shell.mainWindow) PlatformPresent(shell.mainWindow, SurfacePixels(), SurfaceVersion());
}

intptr_t WindowProc(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  Piece* piece = shell.currentPiece.get();
  switch (message) {
    case msg::kClose:
      // A kiosk outlives the window's close command (Alt+F4): a signal ends it.
      return CloseEnds() ? PlatformDefaultWindowProc(window, message, wParam, lParam) : 0;
    case msg::kDestroy:
      PlatformPostQuitMessage(0);
      return 0;
    case msg::kSize: {
      const Rect rect = PlatformWindowRect(window);
      ResizeSurface(Extent(rect.left, rect.right), Extent(rect.top, rect.bottom));
      return 0;
    }
    case msg::kPaint:
    case msg::kNcPaint:
      // The window is never validated, so the platform keeps asking for paint.
      PresentSurface();
      return 0;
    case msg::kKeyDown:
      KeyEvent(uint32_t(wParam), 1);
      return 0;
    case msg::kKeyUp:
      KeyEvent(uint32_t(wParam), 0);
      return 0;
    case msg::kMouseMove:
      // Client coordinates, the low and high words of lParam, each sign-extended.
      if (piece) piece->MouseMove(int16_t(lParam & 0xFFFF), int16_t((lParam >> 16) & 0xFFFF));
      return 0;
    case msg::kLButtonDown:
      if (piece) piece->MouseDown();
      return 0;
    case msg::kLButtonUp:
      if (piece) piece->MouseUp();
      return 0;
    default:
      return PlatformDefaultWindowProc(window, message, wParam, lParam);
  }
}

int RunProgram() {
  shell.pieceClock = shell.frameClock = PlatformTickCount();
  SetNextPiece(CreateTitlePiece());
  PlatformHideCursor();
  shell.desktopRect = PlatformDesktopRect();
  if (!PlatformRegisterWindowClass()) return 0;
  // Creating the window delivers its first size message (and perhaps paint messages) before the
  // renderer is built: the surface is sized, nothing is presented yet.
  PlatformWindow* window = PlatformCreateWindow(shell.desktopRect.right, shell.desktopRect.bottom);
  if (!window) return 0;
  InitRenderer();
  shell.mainWindow = window;
  PlatformSetCursorPos(shell.desktopRect.right + 10, shell.desktopRect.bottom + 10);

  // A performance recorded or played starts with the loop.
  RecordStart(shell.pieceClock);
  PlayStart(shell.pieceClock);
  GalleryStart(shell.pieceClock);
  PlatformMessage message = {};
  while (PlatformGetMessage(&message)) {
    GalleryTurn(&message);
    PlayTurn(&message);
    RecordTurn(message);
    RunTransition();
    if (shell.currentPiece) shell.currentPiece->Idle();
    // Late frames are made up one per turn: the clock advances by exactly one frame.
    if (PlatformTickCount() - shell.frameClock >= kFrameMs) {
      FrameTick();
      shell.frameClock += kFrameMs;
    }
    PlatformDispatchMessage(message);
    RecordTurnEnd();
    PlayTurnEnd();
  }

  GalleryEnd();
  shell.currentPiece.reset();
  shell.nextPiece.reset();
  PlatformRestoreDisplay();
  PlatformReleaseWindow(window);
  shell.mainWindow = nullptr;
  ShutdownRenderer();
  ResetKeyboard();
  StopPlaying();
  const int code = int(message.wParam);
  // A recording that could not be written whole makes an ending that was fine a failure.
  return !CloseSessionRecording() && code == 0 ? 1 : code;
}
