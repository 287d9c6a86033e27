// The shell: start-up, the main loop with its frame clock, the window procedure, and the piece
// slots and clocks that everything else reads.
#pragma once

#include <cstdint>
#include <memory>

#include "pieces/piece.h"
#include "platform/platform.h"

constexpr uint32_t kFrameMs = 60;

extern std::unique_ptr<Piece> currentPiece;  // shown and given input; null until the first turn
extern std::unique_ptr<Piece> nextPiece;     // waiting to be switched in at the next turn
extern uint32_t pieceClock;                  // tick count of the piece clock's last reset
extern uint32_t frameClock;                  // time of the last frame, advanced in steps of 60
extern Rect desktopRect;
extern PlatformWindow* mainWindow;

// Start-up, main loop and exit: the body of the program's entry point. Returns the exit code.
int RunProgram();
intptr_t WindowProc(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Milliseconds since the piece clock was last reset, in wrap-around arithmetic.
int32_t ElapsedMs();
void SetNextPiece(std::unique_ptr<Piece> piece);
// Clear, draw the current piece, present.
void FrameTick();
