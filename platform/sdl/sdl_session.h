// What the SDL program needs around its loop: a display that can show the window, the wait for
// input between turns, and SIGINT and SIGTERM taken as requests to quit.
//
// Limits: SDL falls back to drivers that show nothing (offscreen, dummy) when no display can be
// reached; OpenDisplay never accepts them. SDL's own signal handlers push a quit event into SDL's
// queue, which is lost when the queue is full; CatchQuitSignals replaces them with a flag that the
// loop reads on every turn.
#pragma once

#include <SDL.h>

// Opens SDL's video on a display that can show the window. Otherwise writes one line saying why
// to stderr and returns false.
bool OpenDisplay();

// From now on SIGINT and SIGTERM set the flag TakeQuitSignal reads, whatever SDL's queue holds; a
// second one of the same kind ends the program at once. A signal ignored by whoever started the
// program stays ignored.
void CatchQuitSignals();
// The signal (SIGINT or SIGTERM) caught since the last call, or 0.
int TakeQuitSignal();

// Learns the window's connection to the X server, for the wait on its socket. Harmless on any
// other display.
void FindDisplayConnection(SDL_Window* window);

// The next event of a turn: when none is waiting, waits at most 1 ms for one. False when none came.
// Leaves nothing behind in SDL's queue, however many turns find nothing.
bool NextEvent(SDL_Event* event);
