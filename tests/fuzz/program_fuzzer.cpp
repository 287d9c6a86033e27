// Coverage-guided fuzzing of the whole program: the fuzzer's bytes decode into a replay script
// (keys of any virtual-key code with Shift and Control, waits and stalls, pastes of arbitrary
// bytes up to 70,000 long, size changes from 0 x 0 to beyond what can be allocated, mouse
// messages, exports, start ticks about to wrap; the cheap build scales these down), which runs through the real shell and pieces
// on the headless platform with the virtual clock.
//
// Environment:
//   GLYPHORAMA_PRINT_SCRIPT=1   print each input's script to stderr (turn a finding into a
//                               replay test: the first line holds its options)
//   GLYPHORAMA_WRITE_SEEDS=DIR  write the seed corpus into DIR and exit
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>

#include "tools/replay/replay_run.h"

namespace {

namespace fs = std::filesystem;

// An input's time goes into its frames, and a frame's into the surface's size and the text a
// piece holds: a 70,000-character paste makes every later frame draw thousands of glyphs. So
// two builds of this file share one decoder, and an input of either runs in the other: the
// cheap one (most of the time) keeps surfaces small (320 x 320 at most), pastes short and runs
// to about 25 frames; the heavy one (GLYPHORAMA_FUZZ_HEAVY) has surfaces beyond what can be
// allocated, pastes that overflow the pieces' 65,536-character tables and runs of about 60
// frames.
#ifdef GLYPHORAMA_FUZZ_HEAVY
constexpr int32_t kSizes[] = {0, 1, 2, 7, 8, 9, 31, 33, 64, 97, 160, 320, 640, 1024, 10000, 16384, 1000000};
constexpr int32_t kFirstSideBelow = 2000;  // the first surface stays below 2000 x 2000
constexpr uint32_t kTurnBudget = 4000;
constexpr size_t kBigPaste = 70000;
#else
constexpr int32_t kSizes[] = {0, 1, 2, 7, 8, 9, 31, 33, 64, 97, 160, 200, 320};  // a side of 1000000 took a minute
constexpr int32_t kFirstSideBelow = 400;
constexpr uint32_t kTurnBudget = 1500;
constexpr size_t kBigPaste = 1500;
#endif
constexpr uint32_t kStartTicks[] = {0, 1000, 0x7FFFFF00u, 0xFFFFFF00u, 0xFFFFFFC0u};

enum Op : uint8_t { kPress, kDown, kUp, kWait, kStall, kPasteSmall, kPasteBig, kResize, kMouse, kButton, kExport, kOps };

struct Reader {
  const uint8_t* data;
  size_t size, at = 0;
  bool More() const { return at < size; }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
};

std::string Escaped(const std::string& bytes) {
  std::string out;
  char hex[8];
  for (char c : bytes) {
    std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(uint8_t(c)));
    out += hex;
  }
  return out;
}

std::string Paste(const std::string& text) {
  return "clipboard " + Escaped(text) + "\ndown ctrl\ndown vk86\nup vk86\nup ctrl\n";
}

// The script and its options for one input.
std::string ScriptFromBytes(const uint8_t* data, size_t size, HeadlessConfig* config) {
  Reader in{data, size};
  config->width = kSizes[in.Byte() % std::size(kSizes)] % kFirstSideBelow;
  config->height = kSizes[in.Byte() % std::size(kSizes)] % kFirstSideBelow;
  config->startTick = kStartTicks[in.Byte() % std::size(kStartTicks)];
  std::string script;
  uint32_t turns = 0;
  while (in.More() && turns < kTurnBudget) {
    switch (in.Byte() % kOps) {
      case kPress: {
        const int vk = in.Byte();
        script += "down vk" + std::to_string(vk) + "\nup vk" + std::to_string(vk) + "\n";
        turns += 2;
        break;
      }
      case kDown: script += "down vk" + std::to_string(in.Byte()) + "\n", turns += 1; break;
      case kUp: script += "up vk" + std::to_string(in.Byte()) + "\n", turns += 1; break;
      case kWait: {
        const int n = (in.Byte() + 1) * 4;
        script += "wait " + std::to_string(n) + "\n";
        turns += uint32_t(n);
        break;
      }
      case kStall: script += "stall " + std::to_string(in.Byte() * 8) + "\n"; break;
      case kPasteSmall: {
        std::string text;
        for (int n = in.Byte(); n > 0 && in.More(); --n) text += char(in.Byte());
        script += Paste(text);
        turns += 4;
        break;
      }
      case kPasteBig: {
        std::string pattern;
        for (int n = in.Byte() % 16 + 1; n > 0; --n) pattern += char(in.Byte() | 1);  // no zero: it would end the text
        std::string text;
        while (text.size() < kBigPaste) text += pattern;
        text.resize(kBigPaste);
        script += Paste(text);
        turns += 4;
        break;
      }
      case kResize: {
        const int w = kSizes[in.Byte() % std::size(kSizes)], h = kSizes[in.Byte() % std::size(kSizes)];
        script += "resize " + std::to_string(w) + " " + std::to_string(h) + "\n";
        turns += 1;
        break;
      }
      case kMouse: {
        const int x = int16_t(in.Byte() << 8 | in.Byte()), y = int16_t(in.Byte() << 8 | in.Byte());
        script += "mouse " + std::to_string(x) + " " + std::to_string(y) + "\n";
        turns += 1;
        break;
      }
      case kButton: script += in.Byte() & 1 ? "button down\n" : "button up\n", turns += 1; break;
      case kExport: script += "down ctrl\ndown vk83\nup vk83\nup ctrl\n", turns += 4; break;
    }
  }
  return script;
}

fs::path OutDirectory() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("glyphorama-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// Seeds: a few performances per piece, spelled in the decoder's own bytes.
struct SeedWriter {
  std::vector<uint8_t> bytes;
  SeedWriter& Header(uint8_t w, uint8_t h, uint8_t tick) {
    bytes = std::vector<uint8_t>{w, h, tick};
    return *this;
  }
  SeedWriter& Op(Op op, std::initializer_list<uint8_t> args = {}) {
    bytes.push_back(op);
    bytes.insert(bytes.end(), args);
    return *this;
  }
  SeedWriter& Type(const std::string& vks) {
    for (char c : vks) Op(kPress, {uint8_t(c)});
    return *this;
  }
  SeedWriter& PasteText(const std::string& text) {
    Op(kPasteSmall, {uint8_t(text.size())});
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
};

void WriteSeeds(const fs::path& dir) {
  fs::create_directories(dir);
  auto save = [&](const std::string& name, const SeedWriter& seed) {
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(seed.bytes.data()), std::streamsize(seed.bytes.size()));
  };
  save("title", SeedWriter().Header(12, 11, 0).Op(kWait, {200}).Op(kExport).Type("AB\r").Op(kWait, {255}));
  save("sizes", SeedWriter().Header(8, 8, 3).Op(kResize, {0, 0}).Op(kWait, {20}).Op(kResize, {1, 14}).Op(kWait, {20})
                    .Op(kResize, {15, 15}).Op(kWait, {20}).Op(kResize, {16, 2}).Op(kExport).Op(kResize, {10, 12}));
  for (char digit = '0'; digit <= '9'; ++digit) {
    const std::string name(1, digit);
    save("piece" + name + "-typing", SeedWriter().Header(10, 9, 0).Op(kWait, {20}).Type(name).Op(kWait, {180})
                                         .Type("HELLO \xBE\r\x08\x25\x26\x27\x28WORLD\xBF").Op(kWait, {100}).Op(kExport));
    save("piece" + name + "-paste", SeedWriter().Header(9, 10, 4).Op(kWait, {20}).Type(name).Op(kWait, {180})
                                        .PasteText("Hi there.\r\nOk? \xE9\x80!\t\x08" "12").Op(kWait, {50})
                                        .Op(kPasteBig, {3, 'a', ' ', '.'}).Op(kWait, {60}).Op(kExport));
    save("piece" + name + "-full", SeedWriter().Header(8, 8, 2).Op(kWait, {20}).Type(name).Op(kWait, {180})
                                       .Op(kPasteBig, {5, 'x', '\r', 'y', '\n', 0x25}).Op(kStall, {40}).Op(kWait, {30})
                                       .Op(kDown, {17}).Op(kPress, {'S'}).Op(kUp, {17}).Op(kResize, {14, 13}).Op(kWait, {10}));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* dir = std::getenv("GLYPHORAMA_WRITE_SEEDS")) {
    WriteSeeds(dir);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HeadlessConfig config;
  const std::string script = ScriptFromBytes(data, size, &config);
  if (std::getenv("GLYPHORAMA_PRINT_SCRIPT"))
    std::fprintf(stderr, "# args: --size %dx%d --start-tick %u\n%s", int(config.width), int(config.height),
                 unsigned(config.startTick), script.c_str());
  std::vector<ScriptCommand> commands;
  if (ParseScript(script, &commands)) std::abort();  // the decoder writes only valid scripts
  RunReplay(commands, config, OutDirectory().string());
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(OutDirectory(), error)) fs::remove_all(entry.path(), error);
  return 0;
}
