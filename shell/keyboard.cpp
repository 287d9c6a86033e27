#include "shell/keyboard.h"

#include <string>

#include "pieces/piece_factory.h"
#include "shell/gallery.h"
#include "shell/saving.h"
#include "shell/session_playing.h"
#include "shell/session_recording.h"
#include "shell/shell.h"

namespace {

constexpr uint32_t kVkShift = 16, kVkControl = 17, kVkEscape = 27;
// Keys drop their first 50 ms after the piece clock resets, which swallows what queued up
// during a switch.
constexpr int32_t kGuardMs = 50;

// Virtual keys that do nothing.
bool IsIgnored(uint32_t vk) {
  switch (vk) {
    case 19:                                      // Pause
    case 33: case 34: case 35: case 36:           // Page Up, Page Down, End, Home
    case 45: case 46:                             // Insert, Delete
    case 91:                                      // left Windows key
    case 96: case 97: case 98: case 99: case 100: case 101:  // keypad 0-5 (keypad 6 passes)
    case 103: case 104: case 105:                 // keypad 7-9
    case 106: case 107: case 109: case 110: case 111:        // keypad * + - . / (separator passes)
    case 144: case 145:                           // Num Lock, Scroll Lock
      return true;
    default:
      return vk >= 112 && vk <= 123;  // F1-F12
  }
}

// The punctuation keys of a US keyboard, 186-192 and 219-222, unshifted and shifted.
uint8_t TranslatePunctuation(uint8_t code, bool shifted) {
  switch (code) {
    case 186: return shifted ? ':' : ';';
    case 187: return shifted ? '+' : '=';
    case 188: return shifted ? '<' : ',';
    case 189: return shifted ? '_' : '-';
    case 190: return shifted ? '>' : '.';
    case 191: return shifted ? '?' : '/';
    case 192: return shifted ? '~' : '`';
    case 219: return shifted ? '{' : '[';
    case 220: return shifted ? '|' : '\\';
    case 221: return shifted ? '}' : ']';
    case 222: return shifted ? '"' : '\'';
    default: return code;
  }
}

bool IsArrow(uint8_t code) { return code >= 37 && code <= 40; }

}  // namespace

uint8_t TranslateUnshifted(uint8_t code) {
  if (code >= 'A' && code <= 'Z') return uint8_t(code + 32);
  if (IsArrow(code)) return uint8_t(code - 37 + KEY_LEFT);
  return TranslatePunctuation(code, false);
}

uint8_t TranslateShifted(uint8_t code) {
  static constexpr char kShiftedDigits[] = ")!@#$%^&*(";
  if (IsArrow(code)) return uint8_t(code - 37 + KEY_LEFT);
  if (code >= '0' && code <= '9') return uint8_t(kShiftedDigits[code - '0']);
  return TranslatePunctuation(code, true);
}

void KeyEvent(uint32_t virtualKey, int32_t down) {
  if (virtualKey == kVkShift) {
    shell.shiftDown = uint8_t(down);
    return;
  }
  if (virtualKey == kVkControl) {
    shell.ctrlDown = uint8_t(down);
    return;
  }
  if (virtualKey == kVkEscape) {
    if (!Kiosk()) PlatformPostQuitMessage(0);
    return;
  }
  if (!down) return;
  if (!KeysReachPiece()) return;
  const uint8_t low = uint8_t(virtualKey);
  const uint8_t code = shell.shiftDown ? TranslateShifted(low) : TranslateUnshifted(low);
  if (shell.ctrlDown && code == 's') {
    if (SavingAllowed()) SaveFrame();
    return;
  }
  if (shell.ctrlDown && code == 'v') {
    PasteClipboardText();
    return;
  }
  if (code >= '0' && code <= '9') {
    const int8_t id = code == '0' ? 10 : int8_t(code - '0');
    if (shell.currentPiece && shell.currentPiece->id == id) return;
    SetNextPiece(CreatePiece(id));
    return;
  }
  if (IsIgnored(virtualKey)) return;
  if (shell.currentPiece) shell.currentPiece->Key(code);
}

void PasteClipboardText() {
  std::string text;
  // A play pastes its script's text; a recording keeps what was pasted.
  const bool read = Playing() ? PlayClipboardText(&text) : PlatformReadClipboardText(&text);
  RecordPaste(read ? &text : nullptr);
  if (!read) return;
  // Past every guard: no translation, no ignored keys, digits are typed.
  for (char c : text) {
    if (c == 0) break;
    if (shell.currentPiece) shell.currentPiece->Key(int32_t(int8_t(c)));
  }
}

bool KeysReachPiece() { return ElapsedMs() > kGuardMs; }

void ResetKeyboard() { shell.shiftDown = shell.ctrlDown = 0; }
