// The key codes a piece's Key receives: a translated key of the keyboard (0 to 255), or a byte
// of pasted text as a signed 8-bit value (bytes above 127 arrive as -128 to -1). Printable
// characters, 32 to 126, arrive as themselves; these are the codes the pieces give a meaning.
#pragma once

#include <cstdint>

constexpr int32_t KEY_BACKSPACE = 8;
constexpr int32_t KEY_TAB = 9;
constexpr int32_t KEY_LINE_FEED = 10;  // only from pasted text
constexpr int32_t KEY_ENTER = 13;      // also a pasted carriage return
constexpr int32_t KEY_SPACE = 32;
// The arrows, translated from their virtual keys 37 to 40.
constexpr int32_t KEY_LEFT = 128;
constexpr int32_t KEY_UP = 129;
constexpr int32_t KEY_RIGHT = 130;
constexpr int32_t KEY_DOWN = 131;
