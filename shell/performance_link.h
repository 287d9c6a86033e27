// A performance sent as a link: the replay script in the address's fragment, never sent to a
// server, as `#play=` and the script compressed (raw deflate) in base64url:
//   https://example.org/glyphorama/#play=BASE64URL
// What is deflated is the script's text, or its compact form (CompactScript), which keeps a
// minute of typing within the 2,000 characters of a chat message.
// The page writes such links; the page, `glyphorama --play` and glyphorama-replay read them. The
// text is a stranger's: it is inflated with a cap, so that a few bytes cannot become gigabytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The fragment's key: what follows it is the compressed script.
inline constexpr char kPlayFragment[] = "#play=";

// Whether the text is a link to a performance (or its fragment alone).
bool IsPerformanceLink(const std::string& text);

// The script of a link, at most `mostBytes` of it; false with the reason in one line.
bool DecodePerformanceLink(const std::string& link, size_t mostBytes, std::string* script, std::string* error);

// base64url without padding (the alphabet A-Z a-z 0-9 - _); false on any other character or a
// length no encoding gives.
bool DecodeBase64Url(const std::string& text, std::vector<uint8_t>* bytes);

// The compact form of a script: a byte 1, then a token for each line, so that deflate sees the
// rhythm of a performance as bytes rather than as decimal text:
//   0x00-0xDF          wait 1 to 224
//   0xE0-0xEF, B       wait 225 + ((token - 0xE0) << 8 | B), up to 4320
//   0xF0, K / 0xF1, K  down / up of the key with virtual-key code K
//   0xF2               up of the key of the last down
//   0xFF, TEXT, \n     any other line as it stands
// ExpandCompactScript gives the text back, every line ended by a line feed; false when the form
// is broken or would pass `mostBytes`.
std::string CompactScript(const std::string& script);
bool ExpandCompactScript(const std::string& compact, size_t mostBytes, std::string* script);

enum class InflateResult { kDone, kTooLong, kBroken };
// Inflates raw deflate data into *out, stopping once it would pass `mostBytes`.
InflateResult Inflate(const uint8_t* data, size_t size, size_t mostBytes, std::string* out);
