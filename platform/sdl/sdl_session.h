// What the SDL program needs around its loop: the wait for input between turns.
#pragma once

#include <SDL.h>

// Learns the window's connection to the X server, for the wait on its socket. Harmless on any
// other display.
void FindDisplayConnection(SDL_Window* window);

// The next event of a turn: when none is waiting, waits at most 1 ms for one. False when none came.
// Leaves nothing behind in SDL's queue, however many turns find nothing.
bool NextEvent(SDL_Event* event);
