// Replay scripts parsed into the messages of a performance, and their errors.
#include <gtest/gtest.h>

#include <string>

#include "shell/script.h"

namespace {

// A shifted character is typed as Shift (16) down, its key down and up, then Shift up; letters use
// the code of their capital.
TEST(ReplayScript, TypeExpandsIntoTheKeysOfAUsKeyboard) {
  std::vector<ScriptCommand> commands;
  // The literal holds a backslash and an n, which the script reads as Enter (13); only the final
  // \n ends the line.
  ASSERT_FALSE(ParseScript("type aB!\\n\n", &commands));
  std::vector<std::pair<bool, int64_t>> keys;
  // Anything that is not a Down counts as false, so a stray command of another kind would add a
  // pair and fail the comparison.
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
    // A script fails as a whole: the valid "wait 1" before "fly 2" must not stay behind.
    EXPECT_TRUE(commands.empty());
  }
  std::vector<ScriptCommand> commands;
  EXPECT_FALSE(ParseScript("down vk255\r\nclipboard a\\x00b\\\\\nmouse -5 7\nresize 0 0\n", &commands));
  ASSERT_EQ(commands.size(), 4u);
  // The length 4 keeps the zero byte; without it the string would end after the a.
  EXPECT_EQ(commands[1].text, std::string("a\0b\\", 4));
}

// What the program writes into a recording reads back as it was: every byte of a clipboard's
// text, and every virtual-key code.
TEST(ReplayScript, WrittenTextAndKeyNamesReadBack) {
  std::string everyByte;
  for (int c = 0; c < 256; ++c) everyByte += char(c);
  // If the backslash of \x41 were written unescaped, it would read back as the letter A.
  for (const std::string& text : {everyByte, std::string(" a b "), std::string("\\x41\n"), std::string()}) {
    const std::string written = EncodeEscapes(text);
    for (char c : written) EXPECT_TRUE(c >= ' ' && c < 127) << int(c);
    EXPECT_TRUE(written.empty() || written.back() != ' ');  // a trailing space survives editors
    std::vector<ScriptCommand> commands;
    ASSERT_FALSE(ParseScript("clipboard " + written + "\n", &commands)) << written;
    EXPECT_EQ(commands.at(0).text, text);
  }
  EXPECT_EQ(EncodeEscapes("a\\b\r\n\xE9 "), "a\\\\b\\r\\n\\xE9\\x20");
  // The round trip also shows that no two codes share a name.
  for (int code = 0; code < 256; ++code) EXPECT_EQ(KeyCodeForName(KeyNameForCode(code)), code) << code;
  EXPECT_EQ(KeyNameForCode('A'), "a");
  EXPECT_EQ(KeyNameForCode(186), ";");
  EXPECT_EQ(KeyNameForCode(255), "vk255");
}

}  // namespace
