// What the platforms hand the shell: SDL keys as virtual-key codes, the clipboard as CF_TEXT
// bytes, and replay scripts parsed into messages.
#include <gtest/gtest.h>

#include "platform/clipboard_text.h"
#include "platform/sdl/sdl_keys.h"
#include "tools/replay/script.h"

namespace {

// The bool is the state of Num Lock, which decides what a keypad key means: SDLK_KP_1 gives 97
// with it on and 35 with it off. SDL's own code for the letter a is also 97, yet must come out as
// 65. A key without a counterpart gives 0.
TEST(SdlKeys, MapToVirtualKeyCodes) {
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

// A lone line feed gains a carriage return, but an existing pair isn't doubled. A valid character
// outside the code page becomes one question mark however many bytes it takes. The text ends at
// the first NUL; the last row gives its length, 5, because a plain literal would already stop
// there.
TEST(ClipboardText, Utf8BecomesWindows1252WithCarriageReturns) {
  const std::pair<std::string, std::string> rows[] = {
      {"plain", "plain"},
      {"a\nb", "a\r\nb"},
      {"a\r\nb", "a\r\nb"},
      {"\n\n", "\r\n\r\n"},
      {"caf\xC3\xA9", "caf\xE9"},          // é
      {"\xE2\x82\xAC", "\x80"},            // the euro sign
      {"\xE2\x80\x9Cq\xE2\x80\x9D", "\x93q\x94"},
      {"\xE6\x97\xA5", "?"},               // no place in the code page
      {"\xF0\x9F\x99\x82!", "?!"},
      {"\xFF\xC3", "??"},                  // malformed
      {std::string("ab\0cd", 5), "ab"},
  };
  for (const auto& [in, out] : rows) EXPECT_EQ(ClipboardTextFromUtf8(in), out) << in;
}

TEST(ReplayScript, TypeExpandsIntoTheKeysOfAUsKeyboard) {
  std::vector<ScriptCommand> commands;
  // The script holds a backslash and an n as two characters, which type Enter; the real line feed
  // after them ends the command.
  ASSERT_FALSE(ParseScript("type aB!\\n\n", &commands));
  std::vector<std::pair<bool, int64_t>> keys;
  for (const auto& c : commands) keys.push_back({c.kind == ScriptCommand::Kind::Down, c.a});
  const std::vector<std::pair<bool, int64_t>> expected = {
      {true, 'A'}, {false, 'A'},                                // a
      {true, 16}, {true, 'B'}, {false, 'B'}, {false, 16},        // B
      {true, 16}, {true, '1'}, {false, '1'}, {false, 16},        // !
      {true, 13}, {false, 13}};                                  // enter
  EXPECT_EQ(keys, expected);
}

TEST(ReplayScript, ErrorsNameTheirLineAndNothingIsKept) {
  const std::pair<std::string, int> rows[] = {
      {"wait 1\nfly 2\n", 2},        {"# note\n\npress hyper\n", 3}, {"wait -1\n", 1},
      {"wait\n", 1},                 {"type \\q\n", 1},            {"type \xE9\n", 1},
      {"snapshot x.bmp\n", 1},       {"resize 10\n", 1},           {"mouse 1 40000\n", 1},
      {"down vk256\n", 1},           {"button sideways\n", 1},     {"clipboard \\x4\n", 1},
  };
  for (const auto& [script, line] : rows) {
    std::vector<ScriptCommand> commands;
    auto error = ParseScript(script, &commands);
    ASSERT_TRUE(error) << script;
    EXPECT_EQ(error->line, line) << script;
    EXPECT_TRUE(commands.empty());
  }
  std::vector<ScriptCommand> commands;
  // 255 is the last key code taken, as vk256 fails above. The carriage return ending the first
  // line is not part of its command.
  EXPECT_FALSE(ParseScript("down vk255\r\nclipboard a\\x00b\\\\\nmouse -5 7\nresize 0 0\n", &commands));
  ASSERT_EQ(commands.size(), 4u);
  EXPECT_EQ(commands[1].text, std::string("a\0b\\", 4));
}

}  // namespace
