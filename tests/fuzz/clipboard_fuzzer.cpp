// Pasted text from strangers, in the three forms it reaches the clipboard conversion: UTF-8 bytes
// as they come (the first byte of the input 0), UTF-16 as a browser's string holds it, encoded to
// UTF-8 as the page hands it over (1), and Windows-1252 text, each byte as its character (2).
// The result is checked against the C library's own Windows-1252 table: each well-formed
// character its byte or '?', each byte of a malformed sequence one '?', a line feed after no
// carriage return both, and nothing from the first zero on.
#include <iconv.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clipboard_text.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

void AppendUtf8(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | cp >> 6), out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | cp >> 12), out += char(0x80 | (cp >> 6 & 0x3F)), out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | cp >> 18), out += char(0x80 | (cp >> 12 & 0x3F)), out += char(0x80 | (cp >> 6 & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// Windows-1252's byte for each character of the Basic Multilingual Plane, -1 for none: asked of
// iconv once.
const std::vector<int16_t>& CodePage() {
  static const std::vector<int16_t> table = [] {
    std::vector<int16_t> t(0x10000, -1);
    iconv_t cd = iconv_open("WINDOWS-1252", "UTF-8");
    Check(cd != iconv_t(-1));
    for (uint32_t cp = 0; cp < 0x10000; ++cp) {
      if (cp >= 0xD800 && cp <= 0xDFFF) continue;
      std::string in;
      AppendUtf8(cp, in);
      char out[8];
      char* from = in.data();
      char* to = out;
      size_t inLeft = in.size(), outLeft = sizeof out;
      if (iconv(cd, &from, &inLeft, &to, &outLeft) != size_t(-1) && to == out + 1) t[cp] = uint8_t(out[0]);
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return t;
  }();
  return table;
}

// The characters of well-formed UTF-8 (Unicode's table of well-formed byte sequences); each byte
// that begins none stands for itself as U+FFFD.
std::vector<uint32_t> DecodeStrict(const std::string& s) {
  std::vector<uint32_t> out;
  const auto at = [&](size_t k) { return k < s.size() ? uint8_t(s[k]) : uint8_t(0); };
  for (size_t i = 0; i < s.size();) {
    const uint8_t b0 = at(i), b1 = at(i + 1);
    const auto tail = [&](size_t k) { return (at(k) & 0xC0) == 0x80; };
    int n = 0;
    if (b0 < 0x80) n = 1;
    else if (b0 >= 0xC2 && b0 <= 0xDF && tail(i + 1)) n = 2;
    else if (b0 == 0xE0 && b1 >= 0xA0 && b1 <= 0xBF && tail(i + 2)) n = 3;
    else if (((b0 >= 0xE1 && b0 <= 0xEC) || b0 == 0xEE || b0 == 0xEF) && tail(i + 1) && tail(i + 2)) n = 3;
    else if (b0 == 0xED && b1 >= 0x80 && b1 <= 0x9F && tail(i + 2)) n = 3;
    else if (b0 == 0xF0 && b1 >= 0x90 && b1 <= 0xBF && tail(i + 2) && tail(i + 3)) n = 4;
    else if (b0 >= 0xF1 && b0 <= 0xF3 && tail(i + 1) && tail(i + 2) && tail(i + 3)) n = 4;
    else if (b0 == 0xF4 && b1 >= 0x80 && b1 <= 0x8F && tail(i + 2) && tail(i + 3)) n = 4;
    if (n == 0) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    uint32_t cp = n == 1 ? b0 : n == 2 ? b0 & 0x1F : n == 3 ? b0 & 0x0F : b0 & 0x07;
    for (int k = 1; k < n; ++k) cp = cp << 6 | (at(i + size_t(k)) & 0x3F);
    out.push_back(cp);
    i += size_t(n);
  }
  return out;
}

std::string Expected(const std::vector<uint32_t>& text) {
  std::string out;
  for (uint32_t cp : text) {
    if (cp == 0) break;
    if (cp == '\n' && (out.empty() || out.back() != '\r')) out += '\r';
    const int16_t byte = cp < 0x10000 ? CodePage()[cp] : -1;
    out += byte < 0 ? '?' : char(byte);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CodePage();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string utf8;
  std::vector<uint32_t> text;
  switch (data[0] % 3) {
    case 0:
      utf8 = bytes;
      text = DecodeStrict(bytes);
      break;
    case 1:  // UTF-16LE; a lone surrogate becomes U+FFFD, as a browser's encoder makes it
      for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        uint32_t unit = uint8_t(bytes[i]) | uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
          const uint32_t low = uint8_t(bytes[i + 2]) | uint32_t(uint8_t(bytes[i + 3])) << 8;
          if (low >= 0xDC00 && low <= 0xDFFF) unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), i += 2;
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) unit = 0xFFFD;
        text.push_back(unit);
        AppendUtf8(unit, utf8);
      }
      break;
    case 2: {  // Windows-1252: each byte's character, those the code page leaves out as U+FFFD
      static const std::vector<uint32_t> characterOf = [] {
        std::vector<uint32_t> c(256, 0xFFFD);
        for (uint32_t cp = 0; cp < 0x10000; ++cp)
          if (CodePage()[cp] >= 0) c[size_t(CodePage()[cp])] = cp;
        return c;
      }();
      for (char c : bytes) {
        text.push_back(characterOf[uint8_t(c)]);
        AppendUtf8(text.back(), utf8);
      }
      break;
    }
  }
  Check(ClipboardTextFromUtf8(utf8) == Expected(text));
  return 0;
}
