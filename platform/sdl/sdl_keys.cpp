#include "platform/sdl/sdl_keys.h"

namespace {

struct KeyRow {
  SDL_Keycode sdl;
  int vk;
};

// One row per key that is not a letter, a digit or a function key.
constexpr KeyRow kKeys[] = {
    {SDLK_BACKSPACE, 8},      // Backspace
    {SDLK_TAB, 9},            // Tab
    {SDLK_RETURN, 13},        // Enter
    {SDLK_KP_ENTER, 13},      // keypad Enter
    {SDLK_LSHIFT, 16},        // Shift
    {SDLK_RSHIFT, 16},        //
    {SDLK_LCTRL, 17},         // Control
    {SDLK_RCTRL, 17},         //
    {SDLK_PAUSE, 19},         // Pause
    {SDLK_CAPSLOCK, 20},      // Caps Lock
    {SDLK_ESCAPE, 27},        // Escape
    {SDLK_SPACE, 32},         // Space
    {SDLK_PAGEUP, 33},        // Page Up
    {SDLK_PAGEDOWN, 34},      // Page Down
    {SDLK_END, 35},           // End
    {SDLK_HOME, 36},          // Home
    {SDLK_LEFT, 37},          // arrows
    {SDLK_UP, 38},            //
    {SDLK_RIGHT, 39},         //
    {SDLK_DOWN, 40},          //
    {SDLK_PRINTSCREEN, 44},   // Print Screen
    {SDLK_INSERT, 45},        // Insert
    {SDLK_DELETE, 46},        // Delete
    {SDLK_LGUI, 91},          // left Windows key
    {SDLK_RGUI, 92},          // right Windows key
    {SDLK_APPLICATION, 93},   // menu key
    {SDLK_KP_MULTIPLY, 106},  // keypad *
    {SDLK_KP_PLUS, 107},      // keypad +
    {SDLK_KP_COMMA, 108},     // keypad separator
    {SDLK_KP_MINUS, 109},     // keypad -
    {SDLK_KP_DIVIDE, 111},    // keypad /
    {SDLK_NUMLOCKCLEAR, 144}, // Num Lock
    {SDLK_SCROLLLOCK, 145},   // Scroll Lock
    {SDLK_SEMICOLON, 186},    // ;
    {SDLK_EQUALS, 187},       // =
    {SDLK_COMMA, 188},        // ,
    {SDLK_MINUS, 189},        // -
    {SDLK_PERIOD, 190},       // .
    {SDLK_SLASH, 191},        // /
    {SDLK_BACKQUOTE, 192},    // `
    {SDLK_LEFTBRACKET, 219},  // [
    {SDLK_BACKSLASH, 220},    // backslash
    {SDLK_RIGHTBRACKET, 221}, // ]
    {SDLK_QUOTE, 222},        // '
};

// Keypad 0-9 and the decimal point: with Num Lock on, 96-105 and 110; off, the navigation keys.
constexpr KeyRow kKeypad[] = {
    {SDLK_KP_0, 45}, {SDLK_KP_1, 35}, {SDLK_KP_2, 40}, {SDLK_KP_3, 34}, {SDLK_KP_4, 37}, {SDLK_KP_5, 12},
    {SDLK_KP_6, 39}, {SDLK_KP_7, 36}, {SDLK_KP_8, 38}, {SDLK_KP_9, 33}, {SDLK_KP_PERIOD, 46},
};

}  // namespace

int VirtualKeyForSdlKey(SDL_Keycode key, bool numLock) {
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return 112 + (key - SDLK_F1);
  for (int i = 0; i < 11; ++i)
    if (kKeypad[i].sdl == key) return numLock ? (i < 10 ? 96 + i : 110) : kKeypad[i].vk;
  for (const KeyRow& row : kKeys)
    if (row.sdl == key) return row.vk;
  return 0;
}
