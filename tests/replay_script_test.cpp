// Replay scripts parsed into the messages of a performance, and their errors.
#include <gtest/gtest.h>

#include "tools/replay/script.h"

namespace {

TEST(ReplayScript, TypeExpandsIntoTheKeysOfAUsKeyboard) {
  std::vector<ScriptCommand> commands;
  // The doubled backslash reaches the parser as its own escape, which types enter; the plain line
  // feed after it ends the command.
  ASSERT_FALSE(ParseScript("type aB!\\n\n", &commands));
  std::vector<std::pair<bool, int64_t>> keys;
  // Any kind other than Down counts as a release here.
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
  EXPECT_FALSE(ParseScript("down vk255\r\nclipboard a\\x00b\\\\\nmouse -5 7\nresize 0 0\n", &commands));
  ASSERT_EQ(commands.size(), 4u);
  // The length is given because the text holds a zero byte: \x takes exactly two digits, leaving
  // the b a letter.
  EXPECT_EQ(commands[1].text, std::string("a\0b\\", 4));
}

}  // namespace
