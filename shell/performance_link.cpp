/*
 * Turns the payload of a play link back into script text, and scripts into the compact form such a
 * link may carry. DecodePerformanceLink runs the chain: base64url to bytes, Inflate to text, then
 * ExpandCompactScript when the text starts with the mark byte. Inflate reads each block's header
 * and passes one shared BitReader to Stored, Fixed or Dynamic; the last two set up Huffman codes
 * and leave the symbols to Codes. Inflation and expansion are each held to the same byte cap.
 * CompactScript and ExpandCompactScript must agree on every token and on how they track the last
 * key pressed.
 */
#include "shell/performance_link.h"

#include <charconv>
#include <cstring>

#include "shell/script.h"

namespace {

// The deflate stream's bits, least significant first.
struct BitReader {
  const uint8_t* data;
  size_t size;
  size_t next = 0;     // the next byte to take
  uint32_t buffer = 0;
  int count = 0;       // bits in the buffer
  // Stays set once raised, so a caller may do several reads and test it once before trusting any
  // of them.
  bool ran = false;    // asked for more than there is

  // Takes whole bytes only while they are needed, so fewer than 8 bits remain afterwards. With a
  // first byte of 0x05, Bits(1) gives 1 and Bits(2) then gives 2. Bits(0) gives 0 and touches no
  // input.
  uint32_t Bits(int n) {
    while (count < n) {
      if (next == size) {
        ran = true;
        return 0;
      }
      buffer |= uint32_t(data[next++]) << count;
      count += 8;
    }
    const uint32_t value = buffer & ((1u << n) - 1);
    buffer >>= n;
    count -= n;
    return value;
  }
};

// A canonical Huffman code: how many codes of each length, and the symbols in code order.
struct Huffman {
  // count[0] holds the number of symbols that have no code; Decode starts at length 1 and never
  // looks at it.
  uint16_t count[16];
  uint16_t symbol[288];
};

// Returns 0 for a complete code, more for an incomplete one, less for one that is over-subscribed.
int Build(Huffman* h, const uint8_t* lengths, int n) {
  std::memset(h->count, 0, sizeof h->count);
  for (int s = 0; s < n; ++s) ++h->count[lengths[s]];
  // With no symbol in use the result is 0 as well, and the symbol table stays unfilled. Decode
  // then finds no code and gives -1, so a block of literals alone may have an empty distance code.
  if (h->count[0] == n) return 0;
  // The codes still free at the current length: they double with each further bit, less those
  // used. Lengths 1, 2, 2 give 2-1=1, then 2-2=0: complete.
  int left = 1;
  for (int len = 1; len < 16; ++len) {
    left = (left << 1) - h->count[len];
    if (left < 0) return left;
  }
  uint16_t offset[16];
  offset[1] = 0;
  for (int len = 1; len < 15; ++len) offset[len + 1] = uint16_t(offset[len] + h->count[len]);
  // Symbols of equal length must be placed in rising order, as canonical codes are numbered that
  // way. Lengths {2, 1, 2} for symbols 0 to 2 give the table 1, 0, 2.
  for (int s = 0; s < n; ++s)
    if (lengths[s]) h->symbol[offset[lengths[s]]++] = uint16_t(s);
  return left;
}

// The next symbol; -1 when the bits are no code or the input ran out.
int Decode(BitReader* in, const Huffman& h) {
  // first is the lowest code of the current length and index its place in the symbol table. Code
  // bits arrive highest first, unlike the other fields. With lengths {2, 1, 2} and bits 1, 1:
  // length 1 has no match, first becomes 2, code becomes 3, and symbol[1 + (3 - 2)] is symbol 2.
  int code = 0, first = 0, index = 0;
  for (int len = 1; len < 16; ++len) {
    code |= int(in->Bits(1));
    if (in->ran) return -1;
    const int count = h.count[len];
    if (code - count < first) return h.symbol[index + (code - first)];
    index += count;
    first = (first + count) << 1;
    code <<= 1;
  }
  return -1;
}

// Indexed by symbol minus 257; the extra bits are added to the base. Symbol 266 has base 13 and
// one extra bit, so it means a length of 13 or 14.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// The last entry with its 13 extra bits reaches 24577 + 8191 = 32768, the farthest a copy can look
// back.
constexpr uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Relies on *out being no longer than `most` on entry, and keeps it so; otherwise the subtraction
// from `most` below would wrap.
InflateResult Codes(BitReader* in, const Huffman& lengths, const Huffman& distances, size_t most, std::string* out) {
  for (;;) {
    const int symbol = Decode(in, lengths);
    if (symbol < 0) return InflateResult::kBroken;
    if (symbol < 256) {
      if (out->size() == most) return InflateResult::kTooLong;
      out->push_back(char(symbol));
      continue;
    }
    if (symbol == 256) return InflateResult::kDone;
    const int l = symbol - 257;
    // The fixed code also has symbols 286 and 287, which would index past the length tables.
    if (l >= 29) return InflateResult::kBroken;
    const size_t length = kLengthBase[l] + in->Bits(kLengthExtra[l]);
    const int d = Decode(in, distances);
    if (d < 0 || d >= 30) return InflateResult::kBroken;
    const size_t distance = kDistanceBase[d] + in->Bits(kDistanceExtra[d]);
    // One test of `ran` covers both reads of extra bits. The distance is held against all output
    // so far, as a copy may reach back into earlier blocks.
    if (in->ran || distance > out->size()) return InflateResult::kBroken;
    if (length > most - out->size()) return InflateResult::kTooLong;
    // Copied byte by byte because source and target may overlap: after "ab", distance 2 and length
    // 5 append "ababa", partly from bytes this loop has just written.
    for (size_t i = 0; i < length; ++i) out->push_back((*out)[out->size() - distance]);
  }
}

InflateResult Dynamic(BitReader* in, size_t most, std::string* out) {
  static constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  // The three fields must be read in this order. They range over 257 to 288, 1 to 32 and 4 to 19.
  const int lengthCount = int(in->Bits(5)) + 257, distanceCount = int(in->Bits(5)) + 1, codeCount = int(in->Bits(4)) + 4;
  if (in->ran || lengthCount > 286 || distanceCount > 30) return InflateResult::kBroken;
  // Holds first the 19 lengths of the code that packs the lengths, then, from index 0 again, the
  // unpacked lengths of both codes: at most 286 + 30 = 316.
  uint8_t lengths[320] = {};
  for (int i = 0; i < codeCount; ++i) lengths[kOrder[i]] = uint8_t(in->Bits(3));
  Huffman lengthCode, distanceCode;
  if (in->ran || Build(&lengthCode, lengths, 19) != 0) return InflateResult::kBroken;
  // Both sets of lengths form one sequence, so a repeat may run from the literal lengths into the
  // distance lengths.
  for (int i = 0; i < lengthCount + distanceCount;) {
    const int symbol = Decode(in, lengthCode);
    if (symbol < 0) return InflateResult::kBroken;
    if (symbol < 16) {
      lengths[i++] = uint8_t(symbol);
      continue;
    }
    uint8_t value = 0;
    int repeat;
    if (symbol == 16) {
      if (i == 0) return InflateResult::kBroken;
      value = lengths[i - 1];
      repeat = 3 + int(in->Bits(2));
    } else {
      // Symbols 17 and 18 both repeat zero, 3 to 10 and 11 to 138 times.
      repeat = symbol == 17 ? 3 + int(in->Bits(3)) : 11 + int(in->Bits(7));
    }
    if (in->ran || i + repeat > lengthCount + distanceCount) return InflateResult::kBroken;
    while (repeat--) lengths[i++] = value;
  }
  if (lengths[256] == 0) return InflateResult::kBroken;  // no end of block
  // An incomplete code is allowed only as a single code (as zlib allows it).
  int left = Build(&lengthCode, lengths, lengthCount);
  if (left < 0 || (left > 0 && lengthCount - lengthCode.count[0] != 1)) return InflateResult::kBroken;
  left = Build(&distanceCode, lengths + lengthCount, distanceCount);
  if (left < 0 || (left > 0 && distanceCount - distanceCode.count[0] != 1)) return InflateResult::kBroken;
  return Codes(in, lengthCode, distanceCode, most, out);
}

InflateResult Fixed(BitReader* in, size_t most, std::string* out) {
  static Huffman lengthCode, distanceCode;
  // The initializer of a local static runs once, so the two tables are built on the first fixed
  // block and only read afterwards.
  static const bool built = [] {
    uint8_t lengths[288];
    for (int s = 0; s < 288; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    Build(&lengthCode, lengths, 288);
    // Only the first 30 entries are replaced, and Build reads no more. Of the 32 five-bit codes
    // two stay unassigned; Decode gives -1 for them.
    std::memset(lengths, 5, 30);
    Build(&distanceCode, lengths, 30);
    return true;
  }();
  (void)built;
  return Codes(in, lengthCode, distanceCode, most, out);
}

InflateResult Stored(BitReader* in, size_t most, std::string* out) {
  // Less than a whole byte is ever left in the buffer here, so clearing it drops only the padding
  // before the length field.
  in->buffer = 0, in->count = 0;  // to the byte's end
  if (in->size - in->next < 4) return InflateResult::kBroken;
  const uint8_t* p = in->data + in->next;
  const size_t length = p[0] | size_t(p[1]) << 8;
  // The length is followed by its complement: 5 is stored as 05 00 FA FF.
  if (size_t(p[2] | p[3] << 8) != (~length & 0xFFFF)) return InflateResult::kBroken;
  in->next += 4;
  if (in->size - in->next < length) return InflateResult::kBroken;
  if (length > most - out->size()) return InflateResult::kTooLong;
  out->append(reinterpret_cast<const char*>(in->data + in->next), length);
  in->next += length;
  return InflateResult::kDone;
}

int Base64UrlValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

constexpr char kCompactMark = '\x01';
// Comes to 4320: sixteen long tokens with 256 second bytes each cover 4096 values from 225 on.
constexpr int kShortWaits = 224, kMostWait = kShortWaits + 1 + (16 << 8) - 1;
constexpr uint8_t kLongWait = 0xE0, kDown = 0xF0, kUp = 0xF1, kUpLast = 0xF2, kLine = 0xFF;

// "wait N" in its canonical form, N from 1 to kMostWait.
bool CanonicalWait(const std::string& line, int* n) {
  if (line.compare(0, 5, "wait ") != 0) return false;
  const char* first = line.data() + 5;
  const char* end = line.data() + line.size();
  // Only text that expansion would write identically may become a token. "wait 007" parses as 7
  // but would come back as "wait 7", so it is refused here and kept as a plain line.
  auto result = std::from_chars(first, end, *n);
  return result.ec == std::errc() && result.ptr == end && *n >= 1 && *n <= kMostWait && *first != '0' &&
         *first != '+';
}

// "down KEY" or "up KEY" with the name the script gives the key.
bool CanonicalKey(const std::string& line, bool* down, int* code) {
  const size_t space = line.find(' ');
  if (space == std::string::npos) return false;
  const std::string word = line.substr(0, space), name = line.substr(space + 1);
  if (word != "down" && word != "up") return false;
  *down = word == "down";
  *code = KeyCodeForName(name);
  // The name must survive the round trip: "down vk65" gives code 65, whose name is "a", so that
  // line is kept as text. Codes lie between 0 and 255 and fit the token's one byte.
  return *code >= 0 && KeyNameForCode(*code) == name;
}

}  // namespace

std::string CompactScript(const std::string& script) {
  std::string out(1, kCompactMark);
  int lastDown = -1;
  for (size_t start = 0; start < script.size();) {
    size_t end = script.find('\n', start);
    if (end == std::string::npos) end = script.size();
    const std::string line = script.substr(start, end - start);
    start = end + 1;
    int n = 0;
    bool down = false;
    if (CanonicalWait(line, &n)) {
      if (n <= kShortWaits) {
        out += char(n - 1);
      } else {
        // For a wait of 1000, 1000 - 225 = 775 = 0x0307, written as 0xE3 0x07.
        out += char(kLongWait + ((n - kShortWaits - 1) >> 8));
        out += char((n - kShortWaits - 1) & 0xFF);
      }
    } else if (CanonicalKey(line, &down, &n)) {
      // Releasing the key pressed last takes the same single byte whichever key it is. lastDown
      // changes only where a kDown token is written, exactly as in the expansion; a key line kept
      // as text changes it on neither side.
      if (!down && n == lastDown) {
        out += char(kUpLast);
      } else {
        out += char(down ? kDown : kUp);
        out += char(n);
      }
      if (down) lastDown = n;
    } else {
      out += char(kLine);
      out += line;
      out += '\n';
    }
  }
  return out;
}

bool ExpandCompactScript(const std::string& compact, size_t mostBytes, std::string* script) {
  script->clear();
  if (compact.empty() || compact[0] != kCompactMark) return false;
  int lastDown = -1;
  for (size_t i = 1; i < compact.size();) {
    const uint8_t token = uint8_t(compact[i++]);
    std::string line;
    if (token < kLongWait) {
      line = "wait " + std::to_string(token + 1);
    } else if (token < kDown) {
      if (i == compact.size()) return false;
      line = "wait " + std::to_string(kShortWaits + 1 + ((token - kLongWait) << 8 | uint8_t(compact[i++])));
    } else if (token == kDown || token == kUp) {
      if (i == compact.size()) return false;
      const int code = uint8_t(compact[i++]);
      line = (token == kDown ? "down " : "up ") + KeyNameForCode(code);
      if (token == kDown) lastDown = code;
    } else if (token == kUpLast) {
      if (lastDown < 0) return false;
      line = "up " + KeyNameForCode(lastDown);
    } else if (token == kLine) {
      const size_t end = compact.find('\n', i);
      if (end == std::string::npos) return false;
      line = compact.substr(i, end - i);
      i = end + 1;
    } else {
      return false;
    }
    // The 1 is for the line feed. The script never exceeds the cap, so the subtraction cannot
    // wrap. On failure the lines expanded so far remain for the caller to clear.
    if (line.size() + 1 > mostBytes - script->size()) return false;
    *script += line;
    *script += '\n';
  }
  return true;
}

InflateResult Inflate(const uint8_t* data, size_t size, size_t mostBytes, std::string* out) {
  out->clear();
  BitReader in{data, size};
  for (bool last = false; !last;) {
    last = in.Bits(1);
    const uint32_t type = in.Bits(2);
    if (in.ran) return InflateResult::kBroken;
    InflateResult result = type == 0   ? Stored(&in, mostBytes, out)
                           : type == 1 ? Fixed(&in, mostBytes, out)
                           : type == 2 ? Dynamic(&in, mostBytes, out)
                                       : InflateResult::kBroken;
    // On failure *out keeps what was unpacked up to that point.
    if (result != InflateResult::kDone) return result;
  }
  // Nothing may follow the last block but the bits that fill its byte.
  return in.next == size ? InflateResult::kDone : InflateResult::kBroken;
}

bool DecodeBase64Url(const std::string& text, std::vector<uint8_t>* bytes) {
  bytes->clear();
  // Four characters carry three bytes; a single one left over has only 6 bits, too few for a byte.
  if (text.size() % 4 == 1) return false;
  uint32_t buffer = 0;
  int bits = 0;
  for (char c : text) {
    const int value = Base64UrlValue(c);
    if (value < 0) return false;
    // Old bits shifted out at the top no longer matter: at most 12 are pending. "TWE" gives the
    // bytes of "Ma" and leaves 2 bits, which are dropped.
    buffer = (buffer << 6) | uint32_t(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes->push_back(uint8_t(buffer >> bits));
    }
  }
  return true;
}

bool IsPerformanceLink(const std::string& text) { return text.find(kPlayFragment) != std::string::npos; }

bool DecodePerformanceLink(const std::string& link, size_t mostBytes, std::string* script, std::string* error) {
  script->clear();
  const size_t at = link.find(kPlayFragment);
  if (at == std::string::npos) return *error = "not a link to a performance (no " + std::string(kPlayFragment) + ")", false;
  std::string payload = link.substr(at + std::strlen(kPlayFragment));
  // Chat apps and terminals may add a line break or blanks at the end.
  while (!payload.empty() && (payload.back() == '\n' || payload.back() == '\r' || payload.back() == ' '))
    payload.pop_back();
  std::vector<uint8_t> bytes;
  if (!DecodeBase64Url(payload, &bytes)) return *error = "the link is damaged: it holds characters no link of ours has", false;
  switch (Inflate(bytes.data(), bytes.size(), mostBytes, script)) {
    case InflateResult::kDone: {
      if (script->empty() || (*script)[0] != kCompactMark) return true;
      // Moved out first, because the expansion clears its output before it reads its input.
      const std::string compact = std::move(*script);
      if (ExpandCompactScript(compact, mostBytes, script)) return true;
      script->clear();
      return *error = "the link is damaged, or its script longer than " + std::to_string(mostBytes) + " bytes", false;
    }
    case InflateResult::kTooLong:
      script->clear();
      return *error = "the link's script is longer than " + std::to_string(mostBytes) + " bytes", false;
    default:
      script->clear();
      return *error = "the link is damaged or cut short: its script cannot be unpacked", false;
  }
}
