// The shell: start-up, the main loop with its frame clock, the window procedure, and the state
// it owns: the piece slots, the clocks and the keys held.
#pragma once

#include <cstdint>
#include <memory>

#include "pieces/clock.h"
#include "pieces/piece.h"
#include "shell/platform.h"

constexpr uint32_t kFrameMs = 60;

struct ShellState {
  std::unique_ptr<Piece> currentPiece;  // shown and given input; null until the first turn
  std::unique_ptr<Piece> nextPiece;     // waiting to be switched in at the next turn
  uint32_t pieceClock = 0;              // tick count of the piece clock's last reset
  uint32_t frameClock = 0;              // time of the last frame, advanced in steps of 60
  Rect desktopRect = {0, 0, 0, 0};
  PlatformWindow* mainWindow = nullptr;  // presented to once the renderer is built
  uint8_t shiftDown = 0;                 // a Shift key is held
  uint8_t ctrlDown = 0;                  // a Control key is held
};

extern ShellState shell;

// Start-up, main loop and exit: the body of the program's entry point. Returns the exit code.
int RunProgram();
intptr_t WindowProc(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void SetNextPiece(std::unique_ptr<Piece> piece);
// The program as just started at startTick: the piece destroyed, the title next (installed at
// the next turn, without a slide), the clocks set, the keys released.
void StartAfresh(uint32_t startTick);
// Clear, draw the current piece, present.
void FrameTick();
// One block copy of the surface to the main window; nothing before the renderer is built.
void PresentSurface();
