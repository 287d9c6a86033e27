// The browser's keys as the virtual-key codes the program receives on Windows from the same
// keyboard (US, French and German layouts), typed text as keys, and the keys whose browser action
// the page holds off.
#include <gtest/gtest.h>

#include "platform/web/web_keys.h"

namespace {

// One key event as a browser reports it, with the result it must give. In every row that expects
// asText, vk is 0, so a key arrives either as a code or as text, never both.
struct KeyCase {
  // Only labels a failure; it is not passed to the function, which has to work the layout out from
  // code and key.
  const char* layout;
  // The key's place on the keyboard, named by what a US keyboard has there, so on a French layout
  // "KeyQ" comes with the key "a".
  const char* code;
  // What the layout produces for that key, as UTF-8, or a name such as "Enter" or "Dead".
  const char* key;
  bool shift, numLock;
  // A 0 with asText false means the event yields nothing, as for dead keys and F13.
  int vk;
  bool asText;
};

// Punctuation counts as a key only when the Shift state is the one a US keyboard needs for that
// character. ":" with Shift gives 186, but the French ":" typed without Shift gives 0 and goes as
// text; likewise the German "+" without Shift. Digit row places are settled before this, so the
// German Shift+7, which prints "/", stays '7'.
TEST(WebKeys, FollowTheLayoutsLettersAndTheDigitRowsPlaces) {
  const KeyCase rows[] = {
      // US: every key at its place.
      {"us", "KeyA", "a", false, false, 'A', false},       {"us", "KeyZ", "Z", true, false, 'Z', false},
      {"us", "Digit1", "!", true, false, '1', false},      {"us", "Digit0", "0", false, false, '0', false},
      {"us", "Semicolon", ";", false, false, 186, false},  {"us", "Semicolon", ":", true, false, 186, false},
      {"us", "Quote", "'", false, false, 222, false},      {"us", "Slash", "?", true, false, 191, false},
      {"us", "Backquote", "`", false, false, 192, false},  {"us", "Backslash", "\\", false, false, 220, false},
      {"us", "Space", " ", false, false, 32, false},       {"us", "Enter", "Enter", false, false, 13, false},
      {"us", "NumpadEnter", "Enter", false, false, 13, false}, {"us", "Backspace", "Backspace", false, false, 8, false},
      {"us", "Tab", "Tab", false, false, 9, false},        {"us", "Escape", "Escape", false, false, 27, false},
      {"us", "ArrowLeft", "ArrowLeft", false, false, 37, false}, {"us", "ArrowDown", "ArrowDown", false, false, 40, false},
      {"us", "ShiftLeft", "Shift", true, false, 16, false}, {"us", "ControlRight", "Control", false, false, 17, false},
      {"us", "F1", "F1", false, false, 112, false},        {"us", "F12", "F12", false, false, 123, false},
      {"us", "F13", "F13", false, false, 0, false},        {"us", "F01", "F1", false, false, 0, false},
      {"us", "Numpad1", "1", false, true, 97, false},      {"us", "Numpad1", "End", false, false, 35, false},
      {"us", "Numpad6", "6", false, true, 102, false},     {"us", "Numpad5", "Clear", false, false, 12, false},
      {"us", "NumpadDecimal", ".", false, true, 110, false}, {"us", "NumpadDecimal", "Delete", false, false, 46, false},
      {"us", "NumpadMultiply", "*", false, true, 106, false}, {"us", "NumpadComma", ",", false, true, 108, false},
      {"us", "ContextMenu", "ContextMenu", false, false, 93, false}, {"us", "MetaLeft", "Meta", false, false, 91, false},
      {"us", "CapsLock", "CapsLock", false, false, 20, false}, {"us", "AltLeft", "Alt", false, false, 0, false},
      {"us", "Keya", "a", false, false, 'A', false},       {"us", "BrowserBack", "BrowserBack", false, false, 0, false},
      // French (AZERTY): letters as printed, the digit row by place, punctuation as printed.
      {"fr", "KeyQ", "a", false, false, 'A', false},       {"fr", "KeyA", "q", false, false, 'Q', false},
      {"fr", "KeyW", "z", false, false, 'Z', false},       {"fr", "KeyZ", "W", true, false, 'W', false},
      {"fr", "Semicolon", "m", false, false, 'M', false},  {"fr", "KeyM", ",", false, false, 188, false},
      {"fr", "KeyM", "?", true, false, 191, false},        {"fr", "Digit2", "\xc3\xa9", false, false, '2', false},
      {"fr", "Digit2", "2", true, false, '2', false},      {"fr", "Digit0", "\xc3\xa0", false, false, '0', false},
      {"fr", "Digit0", "@", false, false, '0', false},     {"fr", "Minus", ")", false, false, 0, true},
      {"fr", "Quote", "\xc3\xb9", false, false, 0, true},  {"fr", "BracketLeft", "Dead", false, false, 0, false},
      {"fr", "Comma", ";", false, false, 186, false},      {"fr", "Period", ":", false, false, 0, true},
      // German (QWERTZ).
      {"de", "KeyY", "z", false, false, 'Z', false},       {"de", "KeyZ", "Y", true, false, 'Y', false},
      {"de", "BracketLeft", "\xc3\xbc", false, false, 0, true}, {"de", "Minus", "\xc3\x9f", false, false, 0, true},
      {"de", "BracketRight", "+", false, false, 0, true},  {"de", "Digit7", "/", true, false, '7', false},
      {"de", "Slash", "-", false, false, 189, false},      {"de", "Slash", "_", true, false, 189, false},
      {"de", "Backquote", "Dead", false, false, 0, false}, {"de", "IntlBackslash", "<", false, false, 0, true},
      // A layout the program cannot show goes by place; a phone's keys carry no place.
      {"ru", "KeyZ", "\xd1\x8f", false, false, 'Z', false}, {"phone", "", "Unidentified", false, false, 0, false},
      {"bad", "KeyQ", "\xff", false, false, 'Q', false},
  };
  for (const KeyCase& row : rows) {
    const WebKey key = VirtualKeyForWebKey(row.code, row.key, row.shift, row.numLock);
    EXPECT_EQ(key.vk, row.vk) << row.layout << " " << row.code << " " << row.key;
    EXPECT_EQ(key.asText, row.asText) << row.layout << " " << row.code << " " << row.key;
  }
}

// Each step is a key code, whether it goes down, and text for characters no key types. The steps
// leave Shift as they found it: "A" with Shift up presses 16 around the letter, while "a" with
// Shift held releases 16 first and presses it again afterwards.
TEST(WebKeys, TypeTextWithTheKeysOfAUsKeyboard) {
  using S = std::vector<TextStep>;
  // Each row is the text, whether Shift is already held, and the exact steps. In the row of
  // control characters "\r\n" counts as one Enter, so "\n\r\n" gives two presses of 13 and not
  // three.
  const std::tuple<const char*, bool, S> rows[] = {
      {"ab", false, {{'A', true, ""}, {'A', false, ""}, {'B', true, ""}, {'B', false, ""}}},
      {"A", false, {{16, true, ""}, {'A', true, ""}, {'A', false, ""}, {16, false, ""}}},
      {"a", true, {{16, false, ""}, {'A', true, ""}, {'A', false, ""}, {16, true, ""}}},
      {"@", false, {{16, true, ""}, {'2', true, ""}, {'2', false, ""}, {16, false, ""}}},
      {"~", false, {{16, true, ""}, {192, true, ""}, {192, false, ""}, {16, false, ""}}},
      {"\b\n\r\n\t ", false,
       {{8, true, ""}, {8, false, ""}, {13, true, ""}, {13, false, ""}, {13, true, ""}, {13, false, ""},
        {9, true, ""}, {9, false, ""}, {32, true, ""}, {32, false, ""}}},
      // Characters no key types go as a paste would: Windows-1252, '?' for the rest, runs as one.
      {"\xc3\xa7\xe2\x82\xac\xe2\x9c\x93x", false, {{0, false, "\xe7\x80?"}, {'X', true, ""}, {'X', false, ""}}},
      {"\xff", false, {{0, false, "?"}}},
      {"", false, {}},
  };
  // Compares whole vectors, so a missing, extra or reordered step fails as well as a wrong one.
  for (const auto& [text, shift, steps] : rows) EXPECT_EQ(KeysForText(text, shift), steps) << text;
}

// The answer depends on Control as well as on the key: plain keys the program uses are held off,
// while with Control, S is held off but V and R are left to the browser, which pastes and reloads
// with them.
TEST(WebKeys, HoldOffTheBrowserWhereTheProgramUsesTheKey) {
  // Each row is the key code, whether Control is down, and whether the page holds the browser off.
  // Function keys count up from F1 at 112, so F11 (122) is held off while F5 (116) and F12 (123)
  // keep their browser action; 0, a key without a code, is left alone too.
  const std::tuple<int, bool, bool> rows[] = {
      {'S', true, true},   {'V', true, false},  {'R', true, false}, {37, false, true},  {8, false, true},
      {32, false, true},   {9, false, true},    {'A', false, true}, {222, false, true}, {191, false, true},
      {122, false, true},  {116, false, false}, {123, false, false}, {0, false, false},
  };
  for (auto [vk, control, held] : rows) EXPECT_EQ(HoldsOffBrowser(vk, control), held) << vk << " " << control;
}

}  // namespace
