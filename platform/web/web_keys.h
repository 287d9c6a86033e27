// The browser's keys as the Win32 virtual-key codes the shell's tables expect, as the program on
// Windows receives them from the same keyboard, and which keys the browser must not act on itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// What a key reaching the page is for the program.
struct WebKey {
  int vk = 0;           // its virtual-key code; 0 for a key the program does not know
  bool asText = false;  // no key of the program types it: its character goes as text instead
};

// A key event's code (where the key sits) and key (what the layout prints on it, with Shift as
// held) as Windows would give them:
//   - a letter key gives the letter the layout prints (a French keyboard's A where a US one has Q);
//   - the digit row, the keypad and keys without a character go by the key's place (the key of a
//     French keyboard's é and 2 is the digit 2, as on Windows); keypad digits and the decimal
//     point give their navigation keys when Num Lock is off;
//   - any other key gives the punctuation key that types its character with Shift as held; where
//     none does, its character as text when a key types it with the other Shift state (a German
//     +) or the program can show it (a German ü), and its place when neither.
// A dead key gives nothing: the character it makes comes with the next key.
WebKey VirtualKeyForWebKey(std::string_view code, std::string_view key, bool shift, bool numLock);

// The key of a US keyboard that types `c` through the program's tables, and whether with Shift:
// letters, digits, punctuation, space, Enter ('\n' or '\r'), Tab and Backspace ('\b'). vk 0 when
// no key types it.
struct TypedKey {
  int vk = 0;
  bool shift = false;
};
TypedKey KeyForCharacter(char32_t c);

// One step of typed text: a key pressed or let go, or characters no key types, to be delivered
// as a paste delivers them (vk 0; `pasted` as the clipboard's text would be).
struct TextStep {
  int vk = 0;
  bool down = false;
  std::string pasted;
  bool operator==(const TextStep&) const = default;
};
// Typed text (UTF-8, from a phone's keyboard or a key with no key of the program's) as the keys a
// US keyboard types it with, Shift pressed or let go around a character that needs the other
// state than `shiftHeld`; '\b' is Backspace, a line break Enter (CR LF one Enter).
std::vector<TextStep> KeysForText(std::string_view utf8, bool shiftHeld);

// The one character of a key's UTF-8 text, or 0 when it is empty, longer or not UTF-8.
char32_t SingleCharacter(std::string_view utf8);

// Whether the browser's own action for a key the program reads is held off: Ctrl+S (the
// browser would save the page), and without Control every key but the function keys (Space and
// the arrows would scroll, Tab move the focus, ' and / start a search). F11 is held off too: the
// page makes itself full screen. Ctrl+V is never held off: the browser hands the clipboard's text
// over in the paste event that is its own action.
bool HoldsOffBrowser(int virtualKey, bool control);
