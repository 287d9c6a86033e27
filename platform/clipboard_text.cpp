#include "platform/clipboard_text.h"

#include <cstdint>

namespace {

// Windows-1252's bytes 0x80-0x9F; 0 where the code page leaves a byte undefined.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char ToWindows1252(uint32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return char(codePoint);
  for (int i = 0; i < 32; ++i)
    if (kHighControls[i] && kHighControls[i] == codePoint) return char(0x80 + i);
  return '?';
}

// Decodes one UTF-8 sequence at s[i]; each byte that begins no well-formed sequence stands for
// itself as U+FFFD.
uint32_t NextCodePoint(const std::string& s, size_t& i) {
  const auto byte = [&](size_t k) { return k < s.size() ? uint8_t(s[k]) : uint8_t(0); };
  const uint8_t b0 = byte(i);
  int length = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
  if (length == 0) return ++i, 0xFFFD;
  uint32_t cp = length == 1 ? b0 : length == 2 ? b0 & 0x1F : length == 3 ? b0 & 0x0F : b0 & 0x07;
  for (int k = 1; k < length; ++k) {
    const uint8_t b = byte(i + size_t(k));
    if ((b >> 6) != 2) return ++i, 0xFFFD;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Not UTF-8 however it decodes: a character spelled longer than it needs (a zero among them,
  // which would end the text), a surrogate, or beyond U+10FFFF.
  constexpr uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return ++i, 0xFFFD;
  i += size_t(length);
  return cp;
}

}  // namespace

std::string ClipboardTextFromUtf8(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const uint32_t cp = NextCodePoint(utf8, i);
    if (cp == 0) break;
    if (cp == '\n' && (out.empty() || out.back() != '\r')) out += '\r';
    out += ToWindows1252(cp);
  }
  return out;
}
