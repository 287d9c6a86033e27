// A performance sent as a link: the replay script in the address's fragment, never sent to a
// server, as `#play=` and the script compressed (raw deflate) in base64url:
//   https://example.org/glyphorama/#play=BASE64URL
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

enum class InflateResult { kDone, kTooLong, kBroken };
// Inflates raw deflate data into *out, stopping once it would pass `mostBytes`.
InflateResult Inflate(const uint8_t* data, size_t size, size_t mostBytes, std::string* out);
