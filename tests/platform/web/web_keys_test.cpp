// The browser's physical keys as the virtual-key codes the shell's tables expect (the program in
// the browser), and the keys whose browser action the page holds off.
#include <gtest/gtest.h>

#include "platform/web/web_keys.h"

namespace {

TEST(WebKeys, MapToVirtualKeyCodes) {
  const std::tuple<const char*, bool, int> rows[] = {
      {"KeyA", false, 65},         {"KeyZ", false, 90},          {"Digit0", false, 48},
      {"Digit9", false, 57},       {"F1", false, 112},           {"F12", false, 123},
      {"F13", false, 0},           {"F0", false, 0},             {"F01", false, 0},
      {"ArrowLeft", false, 37},    {"ArrowDown", false, 40},     {"ShiftLeft", false, 16},
      {"ControlRight", false, 17}, {"Escape", false, 27},        {"Enter", false, 13},
      {"NumpadEnter", false, 13},  {"Backspace", false, 8},      {"Tab", false, 9},
      {"Space", false, 32},        {"Semicolon", false, 186},    {"Quote", false, 222},
      {"Backquote", false, 192},   {"Backslash", false, 220},    {"Numpad1", true, 97},
      {"Numpad1", false, 35},      {"Numpad6", true, 102},       {"Numpad5", false, 12},
      {"NumpadDecimal", true, 110}, {"NumpadDecimal", false, 46}, {"NumpadMultiply", false, 106},
      {"NumpadComma", false, 108}, {"ContextMenu", false, 93},   {"MetaLeft", false, 91},
      {"CapsLock", false, 20},     {"Keya", false, 0},           {"KeyAB", false, 0},
      {"AltLeft", false, 0},       {"", false, 0},               {"BrowserBack", false, 0},
  };
  for (auto [code, numLock, vk] : rows) EXPECT_EQ(VirtualKeyForWebKey(code, numLock), vk) << code << " " << numLock;
}

TEST(WebKeys, HoldOffTheBrowserWhereTheProgramUsesTheKey) {
  const std::tuple<int, bool, bool> rows[] = {
      {'S', true, true},   {'V', true, false},  {'R', true, false}, {37, false, true},  {8, false, true},
      {32, false, true},   {9, false, true},    {'A', false, true}, {222, false, true}, {191, false, true},
      {122, false, true},  {116, false, false}, {123, false, false}, {0, false, false},
  };
  for (auto [vk, control, held] : rows) EXPECT_EQ(HoldsOffBrowser(vk, control), held) << vk << " " << control;
}

}  // namespace
