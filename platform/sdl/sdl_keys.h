// SDL keycodes as the Win32 virtual-key codes that the shell's key tables expect.
#pragma once

#include <SDL.h>

// The virtual-key code of a key, or 0 for a key the program does not know. Keypad digits and
// the decimal point give their navigation keys when Num Lock is off, as on Windows.
int VirtualKeyForSdlKey(SDL_Keycode key, bool numLock);
