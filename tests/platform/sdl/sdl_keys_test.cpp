// SDL keys as the virtual-key codes the shell's tables expect (the program on Linux and macOS).
#include <gtest/gtest.h>

#include "platform/sdl/sdl_keys.h"

namespace {

// Covers letters, digits, function keys, modifiers, punctuation and the keypad, whose digit and
// period codes depend on Num Lock.
TEST(SdlKeys, MapToVirtualKeyCodes) {
  // Each row is the SDL key, the Num Lock state and the expected code. Keypad 1 gives 97 with Num
  // Lock on but 35, the End key, with it off; 0 means the key has no code.
  const std::tuple<SDL_Keycode, bool, int> rows[] = {
      {SDLK_a, false, 65},          {SDLK_z, false, 90},        {SDLK_0, false, 48},
      {SDLK_9, false, 57},          {SDLK_F1, false, 112},      {SDLK_F12, false, 123},
      {SDLK_LEFT, false, 37},       {SDLK_DOWN, false, 40},     {SDLK_LSHIFT, false, 16},
      {SDLK_RCTRL, false, 17},      {SDLK_ESCAPE, false, 27},   {SDLK_RETURN, false, 13},
      {SDLK_SEMICOLON, false, 186}, {SDLK_QUOTE, false, 222},   {SDLK_BACKQUOTE, false, 192},
      {SDLK_KP_1, true, 97},        {SDLK_KP_1, false, 35},     {SDLK_KP_6, true, 102},
      {SDLK_KP_PERIOD, true, 110},  {SDLK_KP_PERIOD, false, 46}, {SDLK_KP_MULTIPLY, false, 106},
      {SDLK_APPLICATION, false, 93}, {SDLK_CAPSLOCK, false, 20}, {SDLK_WWW, false, 0},
  };
  for (auto [key, numLock, vk] : rows) EXPECT_EQ(VirtualKeyForSdlKey(key, numLock), vk) << SDL_GetKeyName(key);
}

}  // namespace
