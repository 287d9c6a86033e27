#include "platform/web/web_keys.h"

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

}  // namespace

int VirtualKeyForWebKey(std::string_view code, bool numLock) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') return code[3];
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') return code[5];
  if (const int f = Numbered(code, "F"); f >= 1 && f <= 12) return 111 + f;
  if (code.size() == 7 && code.substr(0, 6) == "Numpad" && code[6] >= '0' && code[6] <= '9')
    return numLock ? 96 + (code[6] - '0') : kKeypadNavigation[code[6] - '0'];
  if (code == "NumpadDecimal") return numLock ? 110 : 46;
  for (const KeyRow& row : kKeys)
    if (row.code == code) return row.vk;
  return 0;
}

bool HoldsOffBrowser(int virtualKey, bool control) {
  if (virtualKey <= 0) return false;
  if (control) return virtualKey == 'S';
  const bool functionKey = virtualKey >= 112 && virtualKey <= 123;
  return !functionKey || virtualKey == 122;  // F11
}
