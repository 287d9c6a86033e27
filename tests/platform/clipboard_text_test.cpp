// The clipboard as a paste receives it: UTF-8 text turned into the CF_TEXT bytes of Windows.
#include <gtest/gtest.h>

#include "platform/clipboard_text.h"

namespace {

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
      // Not UTF-8 however it decodes: a character spelled long (a zero among them, which must
      // not end the text), a surrogate, beyond U+10FFFF. Each byte is one '?'.
      {"\xC0\x80x", "??x"},
      {"\xC0\x8A", "??"},
      {"\xE0\x80\xAF", "???"},
      {"\xF0\x80\x80\xA9", "????"},
      {"\xED\xA0\x80", "???"},
      {"\xF4\x90\x80\x80", "????"},
      {"\xEF\xBF\xBD\xF4\x8F\xBF\xBF", "??"},  // the highest characters still pass, as '?'
  };
  for (const auto& [in, out] : rows) EXPECT_EQ(ClipboardTextFromUtf8(in), out) << in;
}

}  // namespace
