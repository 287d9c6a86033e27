/*
 * Parses replay scripts into a flat list of commands and answers questions about that list. Parse
 * goes through the source line by line and stops at the first error; ParseScript runs it without a
 * limit, while ParseScriptWithin also bounds size, commands, pastes and virtual time. Both fill
 * the caller's list only on success. CommandsRun and FindEmptyPngSnapshot then inspect a parsed
 * list without running it. One table of key names serves both directions of lookup, and the text
 * helpers convert escapes, split lines and read files.
 */
#include "shell/script.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

namespace {

constexpr int kShift = 16, kEnter = 13, kTab = 9, kBackspace = 8, kSpace = 32, kEscape = 27;

// Built on first use and kept for the life of the program, so the returned reference stays valid.
// Names are matched exactly, in lower case.
const std::map<std::string, int>& KeyNames() {
  static const std::map<std::string, int> names = [] {
    std::map<std::string, int> m = {
        {"shift", 16},    {"ctrl", 17},       {"escape", 27},   {"enter", 13},      {"backspace", 8},
        {"tab", 9},       {"space", 32},      {"left", 37},     {"up", 38},         {"right", 39},
        {"down", 40},     {"capslock", 20},   {"insert", 45},   {"delete", 46},     {"home", 36},
        {"end", 35},      {"pageup", 33},     {"pagedown", 34}, {"pause", 19},      {"numlock", 144},
        {"scrolllock", 145}, {"lwin", 91},    {"rwin", 92},     {"menu", 93},       {"kpmul", 106},
        {"kpadd", 107},   {"kpsep", 108},     {"kpsub", 109},   {"kpdec", 110},     {"kpdiv", 111},
        {";", 186},       {"=", 187},         {",", 188},       {"-", 189},         {".", 190},
        {"/", 191},       {"`", 192},         {"[", 219},       {"\\", 220},        {"]", 221},
        {"'", 222},
    };
    for (char c = 'a'; c <= 'z'; ++c) m[std::string(1, c)] = 'A' + (c - 'a');
    for (char c = '0'; c <= '9'; ++c) m[std::string(1, c)] = c;
    // f1 is 112 and f12 is 123; in the next loop kp0 is 96 and kp9 is 105.
    for (int i = 1; i <= 12; ++i) m[std::string("f").append(std::to_string(i))] = 111 + i;
    for (int i = 0; i <= 9; ++i) m[std::string("kp").append(std::to_string(i))] = 96 + i;
    return m;
  }();
  return names;
}

// The keys a US keyboard types a character with: the key, and whether Shift is held.
bool KeysForCharacter(char c, int* key, bool* shifted) {
  // The two punctuation strings and the key list run in parallel: '?' is at index 5 of the shifted
  // string, so it gives key 191 with Shift, the key that types '/' without it.
  static const std::string unshiftedPunctuation = ";=,-./`[\\]'";
  static const std::string shiftedPunctuation = ":+<_>?~{|}\"";
  static const int punctuationKeys[] = {186, 187, 188, 189, 190, 191, 192, 219, 220, 221, 222};
  static const std::string shiftedDigits = ")!@#$%^&*(";
  *shifted = false;
  if (c >= 'a' && c <= 'z') return *key = 'A' + (c - 'a'), true;
  if (c >= 'A' && c <= 'Z') return *key = c, *shifted = true, true;
  if (c >= '0' && c <= '9') return *key = c, true;
  if (c == ' ') return *key = kSpace, true;
  // Either line-break character presses Enter, so a carriage return followed by a line feed
  // presses it twice.
  if (c == '\n' || c == '\r') return *key = kEnter, true;
  if (c == '\t') return *key = kTab, true;
  if (c == '\b') return *key = kBackspace, true;
  if (size_t i = unshiftedPunctuation.find(c); i != std::string::npos) return *key = punctuationKeys[i], true;
  if (size_t i = shiftedPunctuation.find(c); i != std::string::npos)
    return *key = punctuationKeys[i], *shifted = true, true;
  // The position in the string is the digit: '%' is at index 5 and is typed with Shift and 5.
  if (size_t i = shiftedDigits.find(c); i != std::string::npos) return *key = '0' + int(i), *shifted = true, true;
  return false;
}

// The whole word must be the number: a plus sign, blanks or trailing characters make it fail, as
// does a value beyond 64 bits. *value may have been changed even when the result is false.
bool ParseNumber(const std::string& word, int64_t low, int64_t high, int64_t* value) {
  const char* end = word.data() + word.size();
  auto result = std::from_chars(word.data(), end, *value);
  return result.ec == std::errc() && result.ptr == end && !word.empty() && *value >= low && *value <= high;
}

// A word of the script as an error quotes it: bytes outside printable ASCII as \xHH, and no
// more than its start when it is long (a stranger's script may be one long line of anything).
std::string Quoted(const std::string& word) {
  static const char kHex[] = "0123456789ABCDEF";
  constexpr size_t kMostShown = 40;
  std::string out = "'";
  for (char c : word.substr(0, kMostShown)) {
    // Made unsigned so that bytes from 128 up stay positive and index the hex digits correctly.
    const uint8_t b = uint8_t(c);
    if (b >= ' ' && b < 127) out += c;
    else out += {'\\', 'x', kHex[b >> 4], kHex[b & 15]};
  }
  return out + (word.size() > kMostShown ? "...'" : "'");
}

// The words of the text between blanks (the C locale's white space). Without streams: the page
// parses scripts too, and the stream library would double its size.
std::vector<std::string> Words(const std::string& text) {
  static constexpr char kBlanks[] = " \t\n\v\f\r";
  std::vector<std::string> words;
  for (size_t start = text.find_first_not_of(kBlanks); start != std::string::npos;) {
    const size_t end = text.find_first_of(kBlanks, start);
    // For the last word `end` is npos; the count is then larger than what remains, and substr
    // stops at the end of the text.
    words.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? end : text.find_first_not_of(kBlanks, end);
  }
  return words;
}

}  // namespace

int KeyCodeForName(const std::string& name) {
  // "vk" and a decimal number from 0 to 255 names any key by its code, so "vk65" and "a" are the
  // same key. A bare "vk" goes to the table, which does not have it.
  if (name.size() > 2 && name.compare(0, 2, "vk") == 0) {
    int64_t code;
    return ParseNumber(name.substr(2), 0, 255, &code) ? int(code) : -1;
  }
  auto it = KeyNames().find(name);
  return it == KeyNames().end() ? -1 : it->second;
}

std::string KeyNameForCode(int code) {
  static const std::map<int, std::string> names = [] {
    std::map<int, std::string> m;
    // Inverts the name table. Should two names share a code, emplace keeps the one that sorts
    // first.
    for (const auto& [name, value] : KeyNames()) m.emplace(value, name);
    return m;
  }();
  auto it = names.find(code);
  // A code without a name becomes "vk" and its number, which KeyCodeForName reads back for codes
  // up to 255.
  return it == names.end() ? "vk" + std::to_string(code) : it->second;
}

// The result holds only printable ASCII, so any text fits on one script line, and DecodeEscapes
// restores it.
std::string EncodeEscapes(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t c = uint8_t(text[i]);
    switch (c) {
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '\b': out += "\\b"; continue;
      case '\\': out += "\\\\"; continue;
      default: break;
    }
    // A blank is kept as it is except at the very end, where it becomes \x20: "a b " is written as
    // "a b\x20".
    if (c > ' ' && c < 127) out += char(c);
    else if (c == ' ' && i + 1 < text.size()) out += ' ';
    else out += {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
  }
  return out;
}

// The output is cleared first, so it must not be the same string as the input. After a failure it
// holds the text decoded before the bad escape.
bool DecodeEscapes(const std::string& text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      *out += text[i];
      continue;
    }
    if (++i == text.size()) return false;
    switch (text[i]) {
      case 'n': *out += '\n'; break;
      case 'r': *out += '\r'; break;
      case 't': *out += '\t'; break;
      case 'b': *out += '\b'; break;
      case '\\': *out += '\\'; break;
      case 'x': {
        unsigned value = 0;
        // i stands on the 'x', and two digits must follow it. The test of result.ptr below makes
        // sure both were used, so "\x4g" is refused.
        if (text.size() - i < 3) return false;
        auto result = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
        if (result.ec != std::errc() || result.ptr != text.data() + i + 3) return false;
        *out += char(value);
        // Leaves i on the second digit; the loop steps past it.
        i += 2;
        break;
      }
      default: return false;
    }
  }
  return true;
}

namespace {

// The parse, stopped once the commands outnumber `mostCommands`.
std::optional<ScriptError> Parse(const std::string& source, size_t mostCommands, std::vector<ScriptCommand>* commands) {
  using Kind = ScriptCommand::Kind;
  // Commands gather here and move to the caller only at the end, so an error leaves the caller's
  // list as it was.
  std::vector<ScriptCommand> out;
  int lineNumber = 0;
  for (size_t start = 0; start < source.size();) {
    size_t end = source.find('\n', start);
    if (end == std::string::npos) end = source.size();
    std::string line = source.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    // Accepts scripts whose lines end in carriage return and line feed.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Skipped lines have been counted already, so error messages still give the line's true
    // number.
    if (line.empty() || line[0] == '#') continue;
    const size_t space = line.find(' ');
    const std::string word = line.substr(0, space);
    // Only the first blank is taken off. `type`, `clipboard` and `snapshot` use the rest unsplit,
    // so "type  a" with two blanks types a blank and then an a.
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    const std::vector<std::string> args = Words(rest);
    auto fail = [&](const std::string& message) { return ScriptError{lineNumber, message}; };
    auto add = [&](Kind kind, int64_t a = 0, int64_t b = 0, std::string text = "") {
      out.push_back({kind, lineNumber, a, b, std::move(text)});
    };
    auto key = [&](Kind kind, int code) { add(kind, code); };

    if (word == "wait" || word == "stall") {
      int64_t n;
      if (args.size() != 1 || !ParseNumber(args[0], 0, 100000000, &n)) return fail(word + " needs a number of milliseconds");
      add(word == "wait" ? Kind::Wait : Kind::Stall, n);
    } else if (word == "down" || word == "up" || word == "press") {
      if (args.size() != 1) return fail(word + " needs one key name");
      const int code = KeyCodeForName(args[0]);
      if (code < 0) return fail("unknown key name " + Quoted(args[0]));
      // `press` fails neither test and so adds a down and an up, both with the same line number.
      if (word != "up") key(Kind::Down, code);
      if (word != "down") key(Kind::Up, code);
    } else if (word == "type") {
      std::string text;
      if (!DecodeEscapes(rest, &text)) return fail("bad escape in text");
      for (char c : text) {
        int code;
        bool shifted;
        if (!KeysForCharacter(c, &code, &shifted))
          return fail("no key types the character " + std::to_string(int(uint8_t(c))));
        // Shift is pressed and released around each character that needs it: "Hi" becomes six
        // commands, four for the H and two for the i.
        if (shifted) key(Kind::Down, kShift);
        key(Kind::Down, code);
        key(Kind::Up, code);
        if (shifted) key(Kind::Up, kShift);
      }
    } else if (word == "clipboard") {
      std::string text;
      if (!DecodeEscapes(rest, &text)) return fail("bad escape in text");
      add(Kind::Clipboard, 0, 0, text);
    } else if (word == "mouse") {
      int64_t x, y;
      if (args.size() != 2 || !ParseNumber(args[0], -32768, 32767, &x) || !ParseNumber(args[1], -32768, 32767, &y))
        return fail("mouse needs two coordinates from -32768 to 32767");
      add(Kind::Mouse, x, y);
    } else if (word == "button") {
      if (args.size() != 1 || (args[0] != "down" && args[0] != "up")) return fail("button needs down or up");
      // The first number is 1 for down and 0 for up.
      add(Kind::Button, args[0] == "down");
    } else if (word == "resize") {
      int64_t w, h;
      if (args.size() != 2 || !ParseNumber(args[0], 0, 1000000, &w) || !ParseNumber(args[1], 0, 1000000, &h))
        return fail("resize needs a width and a height from 0 to 1000000");
      add(Kind::Resize, w, h);
    } else if (word == "snapshot") {
      // Needs at least one character before the ending, which must be in lower case.
      const bool png = rest.size() > 4 && rest.compare(rest.size() - 4, 4, ".png") == 0;
      const bool pbm = rest.size() > 4 && rest.compare(rest.size() - 4, 4, ".pbm") == 0;
      if (!png && !pbm) return fail("snapshot needs a file name ending in .pbm or .png");
      add(Kind::Snapshot, 0, 0, rest);
    } else {
      return fail("unknown command " + Quoted(word));
    }
    // Tested once per line, so a long `type` line is expanded in full before it is refused. The
    // last field is set only in errors about a limit, not in those about a malformed line.
    if (out.size() > mostCommands)
      return ScriptError{lineNumber, "more than " + std::to_string(mostCommands) + " messages and lines", true};
  }
  *commands = std::move(out);
  return std::nullopt;
}

}  // namespace

std::optional<ScriptError> ParseScript(const std::string& source, std::vector<ScriptCommand>* commands) {
  return Parse(source, SIZE_MAX, commands);
}

std::optional<ScriptError> ParseScriptWithin(const std::string& source, const ScriptLimits& limits,
                                             std::vector<ScriptCommand>* commands) {
  using Kind = ScriptCommand::Kind;
  if (source.size() > limits.mostBytes)
    return ScriptError{0, "more than " + std::to_string(limits.mostBytes) + " bytes of script", true};
  std::vector<ScriptCommand> out;
  if (auto error = Parse(source, limits.mostCommands, &out)) return error;
  int64_t ms = 0;
  // Adds up the virtual time: waits and stalls by their length, key, mouse, button and resize
  // commands 1 ms each, pastes and snapshots nothing. "press a" and "wait 10" come to 12 ms.
  // Testing after every command keeps the sum from overflowing, as one wait adds at most
  // 100000000.
  for (const ScriptCommand& c : out) {
    switch (c.kind) {
      case Kind::Wait:
      case Kind::Stall: ms += c.a; break;
      case Kind::Clipboard:
        if (c.text.size() > limits.mostPasteBytes)
          return ScriptError{c.line, "a paste of " + std::to_string(c.text.size()) + " bytes: more than the " +
                                         std::to_string(limits.mostPasteBytes) + " a piece can hold",
                                     true};
        break;
      case Kind::Snapshot: break;
      default: ++ms;  // a message: one turn
    }
    if (ms > limits.mostMs)
      return ScriptError{c.line, "more than " + std::to_string(limits.mostMs / 60000) + " minutes of the virtual clock", true};
  }
  *commands = std::move(out);
  return std::nullopt;
}

// Counts the commands up to and including the first that presses or releases Escape. For "wait 5"
// and "press escape" the result is 2: the release that follows the press is left out. *escapeLine
// is 0 when there is no such command.
size_t CommandsRun(const std::vector<ScriptCommand>& commands, int* escapeLine) {
  using Kind = ScriptCommand::Kind;
  for (size_t i = 0; i < commands.size(); ++i) {
    const ScriptCommand& c = commands[i];
    if ((c.kind == Kind::Down || c.kind == Kind::Up) && c.a == kEscape) {
      *escapeLine = c.line;
      return i + 1;
    }
  }
  *escapeLine = 0;
  return commands.size();
}

// width and height begin as the display's size and follow each resize, so a snapshot is judged by
// the size in force at its place in the list.
std::optional<ScriptError> FindEmptyPngSnapshot(const std::vector<ScriptCommand>& commands, size_t count, int64_t width,
                                                int64_t height) {
  using Kind = ScriptCommand::Kind;
  int resizeLine = 0;  // the resize that set the size; 0: the display's own
  for (size_t i = 0; i < count && i < commands.size(); ++i) {
    const ScriptCommand& c = commands[i];
    if (c.kind == Kind::Resize) width = c.a, height = c.b, resizeLine = c.line;
    const bool png = c.text.size() > 4 && c.text.compare(c.text.size() - 4, 4, ".png") == 0;
    // The kind is tested as well because the text of a paste may also end in ".png".
    if (c.kind != Kind::Snapshot || !png || (width > 0 && height > 0)) continue;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    return ScriptError{c.line, "snapshot " + c.text + ": a PNG cannot hold the empty " + size + " picture of " +
                                   (resizeLine ? "the resize on line " + std::to_string(resizeLine) : "--size " + size) +
                                   " (use .pbm)"};
  }
  return std::nullopt;
}

// A line feed at the end starts no further line: "a\n\nb\n" gives "a", "" and "b". Carriage
// returns stay in the lines.
std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t newline = text.find('\n', start);
    lines.push_back(text.substr(start, newline == std::string::npos ? std::string::npos : newline - start));
    start = newline == std::string::npos ? text.size() : newline + 1;
  }
  return lines;
}

bool ReadTextFile(const std::string& path, std::string* text, std::string* error) {
  std::error_code ignored;
  // Tested first because on some systems a directory can be opened and fails only when read. An
  // error from the test itself is ignored; fopen then meets the problem and reports it.
  if (std::filesystem::is_directory(path, ignored)) return *error = path + ": " + std::strerror(EISDIR), false;
  // fopen need not set errno on every system; cleared here, a 0 afterwards shows that no reason
  // was given, and EIO is reported instead.
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return *error = "cannot read " + path + ": " + std::strerror(errno ? errno : EIO), false;
  text->clear();
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text->append(buffer, n);
  // fread gives 0 both at the end of the file and on an error, so the two are told apart here,
  // while the file is still open. After a failed read *text holds the part that was read.
  const bool read = !std::ferror(file);
  std::fclose(file);
  if (!read) return *error = "cannot read " + path + ": " + std::strerror(EIO), false;
  return true;
}
