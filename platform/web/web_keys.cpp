#include "platform/web/web_keys.h"

#include <algorithm>
#include <string>

#include "platform/clipboard_text.h"
#include "shell/keyboard.h"

namespace {

struct KeyRow {
  std::string_view code;
  int vk;
};

// One row per key that is not a letter, a digit, a function key or a keypad digit.
constexpr KeyRow kKeys[] = {
    {"Backspace", 8},        // Backspace
    {"Tab", 9},              // Tab
    {"Enter", 13},           // Enter
    {"NumpadEnter", 13},     // keypad Enter
    {"ShiftLeft", 16},       // Shift
    {"ShiftRight", 16},      //
    {"ControlLeft", 17},     // Control
    {"ControlRight", 17},    //
    {"Pause", 19},           // Pause
    {"CapsLock", 20},        // Caps Lock
    {"Escape", 27},          // Escape
    {"Space", 32},           // Space
    {"PageUp", 33},          // Page Up
    {"PageDown", 34},        // Page Down
    {"End", 35},             // End
    {"Home", 36},            // Home
    {"ArrowLeft", 37},       // arrows
    {"ArrowUp", 38},         //
    {"ArrowRight", 39},      //
    {"ArrowDown", 40},       //
    {"PrintScreen", 44},     // Print Screen
    {"Insert", 45},          // Insert
    {"Delete", 46},          // Delete
    {"MetaLeft", 91},        // left Windows key
    {"OSLeft", 91},          //   (its older name)
    {"MetaRight", 92},       // right Windows key
    {"OSRight", 92},         //
    {"ContextMenu", 93},     // menu key
    {"NumpadMultiply", 106}, // keypad *
    {"NumpadAdd", 107},      // keypad +
    {"NumpadComma", 108},    // keypad separator
    {"NumpadSubtract", 109}, // keypad -
    {"NumpadDivide", 111},   // keypad /
    {"NumLock", 144},        // Num Lock
    {"ScrollLock", 145},     // Scroll Lock
    {"Semicolon", 186},      // ;
    {"Equal", 187},          // =
    {"Comma", 188},          // ,
    {"Minus", 189},          // -
    {"Period", 190},         // .
    {"Slash", 191},          // /
    {"Backquote", 192},      // `
    {"BracketLeft", 219},    // [
    {"Backslash", 220},      // backslash
    {"BracketRight", 221},   // ]
    {"Quote", 222},          // '
};

// Keypad 0-9 and the decimal point: with Num Lock on, 96-105 and 110; off, the navigation keys.
constexpr int kKeypadNavigation[] = {45, 35, 40, 34, 37, 12, 39, 36, 38, 33};

// The number after `prefix` in code, from 1 to 99; 0 when code is not prefix and a number.
int Numbered(std::string_view code, std::string_view prefix) {
  if (code.size() <= prefix.size() || code.size() > prefix.size() + 2 || code.substr(0, prefix.size()) != prefix)
    return 0;
  int n = 0;
  for (char c : code.substr(prefix.size())) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return code[prefix.size()] == '0' ? 0 : n;
}

// The digit row, which goes by place on every layout (a French keyboard's é and 2 is the digit 2).
bool IsDigitRow(std::string_view code) {
  return code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9';
}

// The key at a place on the keyboard, named as on a US keyboard.
int PlacedKey(std::string_view code, bool numLock) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') return code[3];
  if (IsDigitRow(code)) return code[5];
  if (const int f = Numbered(code, "F"); f >= 1 && f <= 12) return 111 + f;
  if (code.size() == 7 && code.substr(0, 6) == "Numpad" && code[6] >= '0' && code[6] <= '9')
    return numLock ? 96 + (code[6] - '0') : kKeypadNavigation[code[6] - '0'];
  if (code == "NumpadDecimal") return numLock ? 110 : 46;
  for (const KeyRow& row : kKeys)
    if (row.code == code) return row.vk;
  return 0;
}

// Whether a character beyond ASCII has a place in the text the program shows (Windows-1252).
bool ShownAsText(char32_t c) {
  if (c < 0xA0 || c > 0x10FFFF) return false;
  std::string utf8;
  if (c < 0x800) {
    utf8 = {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
  } else if (c < 0x10000) {
    utf8 = {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
  } else {
    utf8 = {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)), char(0x80 | ((c >> 6) & 0x3F)),
            char(0x80 | (c & 0x3F))};
  }
  return ClipboardTextFromUtf8(utf8) != "?";
}

}  // namespace

char32_t SingleCharacter(std::string_view utf8) {
  if (utf8.empty()) return 0;
  const auto lead = uint8_t(utf8[0]);
  const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || utf8.size() != length) return 0;
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((uint8_t(utf8[i]) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (uint8_t(utf8[i]) & 0x3F);
  }
  return c;
}

TypedKey KeyForCharacter(char32_t c) {
  if (c == '\n' || c == '\r') return {13, false};
  if (c == '\t' || c == '\b' || c == ' ') return {int(c), false};
  if (c >= 'a' && c <= 'z') return {int(c - 32), false};
  if (c >= 'A' && c <= 'Z') return {int(c), true};
  if (c >= '0' && c <= '9') return {int(c), false};
  if (c < 33 || c > 126) return {};
  // The program's own tables say which key types the rest: the shifted digits and punctuation.
  for (int vk = 48; vk <= 222; ++vk) {
    if ((vk > 57 && vk < 186) || (vk > 192 && vk < 219)) continue;
    if (TranslateShifted(uint8_t(vk)) == c) return {vk, true};
    if (vk >= 186 && TranslateUnshifted(uint8_t(vk)) == c) return {vk, false};
  }
  return {};
}

std::vector<TextStep> KeysForText(std::string_view utf8, bool shiftHeld) {
  std::vector<TextStep> steps;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = uint8_t(utf8[i]);
    size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    length = std::min(length, utf8.size() - i);
    const std::string_view one = utf8.substr(i, length);
    i += length;
    const char32_t c = SingleCharacter(one);
    if (c == '\n' && i >= 2 && utf8[i - 2] == '\r') continue;  // CR LF: one Enter
    const TypedKey typed = KeyForCharacter(c);
    if (typed.vk == 0) {
      // As a paste: Windows-1252, '?' for what it cannot hold; runs of them as one.
      const std::string text = ClipboardTextFromUtf8(std::string(one));
      if (steps.empty() || steps.back().vk != 0) steps.push_back({0, false, ""});
      steps.back().pasted += text.empty() ? "?" : text;
      continue;
    }
    const bool toggle = typed.shift != shiftHeld;
    if (toggle) steps.push_back({16, !shiftHeld, ""});
    steps.push_back({typed.vk, true, ""});
    steps.push_back({typed.vk, false, ""});
    if (toggle) steps.push_back({16, shiftHeld, ""});
  }
  return steps;
}

WebKey VirtualKeyForWebKey(std::string_view code, std::string_view key, bool shift, bool numLock) {
  if (key == "Dead") return {};
  const char32_t c = SingleCharacter(key);
  if (c >= 'a' && c <= 'z') return {int(c - 32), false};
  if (c >= 'A' && c <= 'Z') return {int(c), false};
  const bool byPlace = IsDigitRow(code) || code.substr(0, 6) == "Numpad" || c <= ' ' || c == 0x7F;
  if (!byPlace) {
    const TypedKey typed = KeyForCharacter(c);
    if (typed.vk >= 186 && typed.shift == shift) return {typed.vk, false};
    // A character that needs the other Shift state (a German +), or no key at all (a German
    // ü): as text, where the program can show it.
    if (typed.vk != 0 || ShownAsText(c)) return {0, true};
  }
  return {PlacedKey(code, numLock), false};
}

bool HoldsOffBrowser(int virtualKey, bool control) {
  if (virtualKey <= 0) return false;
  if (control) return virtualKey == 'S';
  const bool functionKey = virtualKey >= 112 && virtualKey <= 123;
  return !functionKey || virtualKey == 122;  // F11
}
