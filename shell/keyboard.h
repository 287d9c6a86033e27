// Keyboard translation and piece selection: every key message ends here, and only translated
// key codes (and pasted bytes) reach the pieces.
#pragma once

#include <cstdint>

// virtualKey: the key message's wParam; down: 1 for key-down, 0 for key-up.
void KeyEvent(uint32_t virtualKey, int32_t down);
uint8_t TranslateUnshifted(uint8_t code);
uint8_t TranslateShifted(uint8_t code);
// Types the clipboard's text into the current piece, byte by byte.
void PasteClipboardText();
// Whether a key reaches the piece now: not in the first 50 ms of a piece, when keys are dropped.
bool KeysReachPiece();
// Keys held are forgotten (start-up state).
void ResetKeyboard();
