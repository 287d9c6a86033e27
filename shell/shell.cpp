#include "shell/shell.h"

#include "pieces/piece_factory.h"
#include "render/surface.h"
#include "shell/keyboard.h"
#include "shell/transition.h"

std::unique_ptr<Piece> currentPiece;
std::unique_ptr<Piece> nextPiece;
uint32_t pieceClock = 0;
uint32_t frameClock = 0;
Rect desktopRect = {0, 0, 0, 0};
PlatformWindow* mainWindow = nullptr;

int32_t ElapsedMs() { return int32_t(PlatformTickCount() - pieceClock); }

void SetNextPiece(std::unique_ptr<Piece> piece) { nextPiece = std::move(piece); }

void FrameTick() {
  ClearSurface();
  if (currentPiece) currentPiece->Draw();
  PresentSurface();
}

intptr_t WindowProc(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case msg::kDestroy:
      PlatformPostQuitMessage(0);
      return 0;
    case msg::kSize:
      ResizeSurface(window);
      return 0;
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
      if (currentPiece) currentPiece->MouseMove(int16_t(lParam & 0xFFFF), int16_t((lParam >> 16) & 0xFFFF));
      return 0;
    case msg::kLButtonDown:
      if (currentPiece) currentPiece->MouseDown();
      return 0;
    case msg::kLButtonUp:
      if (currentPiece) currentPiece->MouseUp();
      return 0;
    default:
      return PlatformDefaultWindowProc(window, message, wParam, lParam);
  }
}

int RunProgram() {
  pieceClock = frameClock = PlatformTickCount();
  SetNextPiece(CreateTitlePiece());
  PlatformHideCursor();
  desktopRect = PlatformDesktopRect();
  if (!PlatformRegisterWindowClass()) return 0;
  mainWindow = PlatformCreateWindow(desktopRect.right, desktopRect.bottom);
  if (!mainWindow) return 0;
  InitRenderer(mainWindow);
  PlatformSetCursorPos(desktopRect.right + 10, desktopRect.bottom + 10);

  PlatformMessage message = {};
  while (PlatformGetMessage(&message)) {
    RunTransition();
    if (currentPiece) currentPiece->Idle();
    // Late frames are made up one per turn: the clock advances by exactly one frame.
    if (PlatformTickCount() - frameClock >= kFrameMs) {
      FrameTick();
      frameClock += kFrameMs;
    }
    PlatformDispatchMessage(message);
  }

  currentPiece.reset();
  nextPiece.reset();
  PlatformRestoreDisplay();
  PlatformReleaseWindow(mainWindow);
  mainWindow = nullptr;
  ShutdownRenderer();
  ResetKeyboard();
  return int(message.wParam);
}
