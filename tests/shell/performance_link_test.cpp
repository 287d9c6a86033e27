// A link's script unpacked: base64url and raw deflate as browsers and zlib write them, and what a
// stranger's link or script may not ask: a decompression bomb, a damaged or cut link, more than a
// megabyte of script, an hour of the clock, a paste no piece holds, a keyboard's worth of keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/performance_link.h"
#include "shell/script.h"

namespace {

const char kScript[] =
    "# args: --size 640x480 --start-tick 5\nwait 1000\ndown 0\nup 0\nwait 800\ndown h\nup h\nwait 77\n"
    "down ctrl\ndown s\nup s\nup ctrl\nwait 30\n";

// The same script as zlib writes it, in each kind of block.
const char kFixedBlock[] =
    "U1ZILEovtlLQ1S3OrEpVMDMxqDCxMABxSxKLSnRLMpOzFUy5yhMzSxQMDQwMuFLyy_MUDLhKC4AEWNQCJpgBEsyACJqbQ8SSS4pyIKxikCyYAIuBVRkbcAEA";
const char kStoredBlock[] =
    "AX8AgP8jIGFyZ3M6IC0tc2l6ZSA2NDB4NDgwIC0tc3RhcnQtdGljayA1CndhaXQgMTAwMApkb3duIDAKdXAgMAp3YWl0IDgwMApkb3duIGgKdXAg"
    "aAp3YWl0IDc3CmRvd24gY3RybApkb3duIHMKdXAgcwp1cCBjdHJsCndhaXQgMzAK";

// 300 presses with their waits, and zlib's dynamic block of them.
std::string Presses() {
  std::string text;
  for (int i = 0; i < 300; ++i) {
    const char key = char('a' + (i * 7) % 26);
    text += "wait " + std::to_string((i * 37) % 101) + "\ndown " + key + "\nup " + key + "\n";
  }
  return text;
}
const char kDynamicBlock[] =
    "bdhRTlVRDIXhd0fBEG67d7vb4aggIgqowEVGrzunGkn_Fx9WLDknWVnnyz2_v3m8OL27vD_fXbx_9_Tw55_zjsY6ss87-3xkax7Z"
    "_c7uj0zq9nlnz0c26_bjzj4eWdTtl519OTKt2-87-35kVrcvO3s5sqzbq51d1fPV7dedfT0yr9ufO_tZ_--IXnf0Wo9Xp9c7u65X"
    "q9O7nd3Vq9Xt086e6vHq9sPOPtSr1e3Nzm7q1er2YWcP9Xh1e97ZuV6tbi93dlmPXLe3O7ut56vbHzv7UX_viH7t6Fe9Wp1-2tmn"
    "erw6_bazb_Vqdfu4s8d6tdFbkKfeAvXeAh-9BXI69RoM7zVYo9cgewum9xbE6C2Q7C0w7zXI0Wug2Wvg3mugvQUjewuW9xaI9hbM"
    "7C0I7y1Q7S2w7DVI7zUY2mvgCTXoLZgKW5CwBdZbYApbkLAF1kvgCluQsAXWW7C0tyBgC6yXIBS2IGALrLcgFbYgYAust0BgCgKm"
    "wHoJRGALArbAeglUoAQBW2C9BUNgCwK-CL0EU2AJopdAZi-BCUxB9BLo7CVwgSmI3oIxewuW9BasXoI5ewlCYApWL4HN3oIUmIIF"
    "H4TZW3CCJVi9BH8_7f-XQIAFE1gQwAIFFhiwIIEFA1jgwILRSzBBBQtUIMACAxYEsECBBQ4sSGDBABYsYIH3EkxQQYAKBFhgwIIE"
    "FiiwwIEF_z7tb7YAXLDABQlbACoIUIEACwxYkMACBRY4sEBhCkAFC1QgwIIJLAhggQILDFiQwIIBLHBggfUWTFDBAhUIsMCABQEs"
    "UGCBAwsSWDCABQtYELAFoIIAFQiwwIAFCSxQYIEDCwSmAFSwSAXAggksCGCBAgsMWJDAggEscGDB7CWYoIIFKhBggQELAligwAIH"
    "FiSwYAALFrBg9RJMUEGACgRYYMCCBBYosMCBBSdYAlDBAhUIsGACCwJYoMACAxYksGAACxxYMHoJJqhggQoEWGDAggAWKLDAgQUJ"
    "LBjAggUs8F6CCSoIUIEACwxYkMACBRY4sODfp_3NFoALFv1cAFsAKgj6tQBYYMCCBBYosMCBBQpTACpYoAIBFkxgQdCPBcACAxYk"
    "sGAACxxYYL0FE1SwQAUCLDBgQQALFFjgwIIEFgxgwaJfC2ALQAUBKhBggQELEligwAIHFghMAahgkQqABRNYEMACBRYYsCCBBQNY"
    "4MCC2UswQQULVCDAAgMWBLBAgQUOLEhgwQAWLGDB6iWYoIIAFQiwwN6y4Dc";

std::string AYearOfWaits() {
  std::string year;
  for (int i = 0; i < 316; ++i) year += "wait 100000000\n";
  return year;
}

std::vector<uint8_t> Bytes(const std::string& base64url) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(DecodeBase64Url(base64url, &bytes)) << base64url;
  return bytes;
}

// Raw deflate bits written least significant first; Huffman codes go most significant first.
struct BitWriter {
  std::vector<uint8_t> bytes;
  int used = 8;
  void Put(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      if (used == 8) bytes.push_back(0), used = 0;
      bytes.back() |= uint8_t(((value >> i) & 1) << used++);
    }
  }
  void Code(uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) Put((code >> i) & 1, 1);
  }
};

// A fixed block of one letter and `copies` copies of 258 letters: a few bytes that unpack to
// 258 times as many.
std::vector<uint8_t> Bomb(size_t copies) {
  BitWriter out;
  out.Put(1, 1);                // the last block
  out.Put(1, 2);                // fixed codes
  out.Code(0x30 + 'a', 8);      // the literal
  for (size_t i = 0; i < copies; ++i) {
    out.Code(0xC0 + (285 - 280), 8);  // length 258
    out.Code(0, 5);                    // distance 1
  }
  out.Code(0, 7);  // the end of the block
  return out.bytes;
}

TEST(PerformanceLink, EveryKindOfBlockUnpacksToTheScript) {
  const struct {
    std::string base64url, text;
  } rows[] = {{kFixedBlock, kScript}, {kStoredBlock, kScript}, {kDynamicBlock, Presses()}};
  for (const auto& row : rows) {
    const std::vector<uint8_t> bytes = Bytes(row.base64url);
    std::string text;
    EXPECT_EQ(Inflate(bytes.data(), bytes.size(), 1 << 20, &text), InflateResult::kDone);
    EXPECT_EQ(text, row.text);
    // The whole address, and the fragment alone.
    std::string script, error;
    EXPECT_TRUE(DecodePerformanceLink("http://127.0.0.1:8000/glyphorama/#play=" + row.base64url + "\n", 1 << 20,
                                      &script, &error))
        << error;
    EXPECT_EQ(script, row.text);
  }
}

TEST(PerformanceLink, DamagedCutAndSwollenLinksAreRefused) {
  const std::string fixed = kFixedBlock, dynamic = kDynamicBlock;
  const struct {
    std::string link;
    std::string said;
  } rows[] = {
      {"#play=" + fixed.substr(0, fixed.size() / 2), "the link is damaged or cut short: its script cannot be unpacked"},
      {"#play=" + dynamic.substr(0, dynamic.size() - 9), "the link is damaged or cut short: its script cannot be unpacked"},
      {"#play=" + fixed + "AAAA", "the link is damaged or cut short: its script cannot be unpacked"},  // more after it
      {"#play=" + std::string(400, '_'), "the link is damaged or cut short: its script cannot be unpacked"},
      {"#play=" + std::string(400, 'A'), "the link is damaged or cut short: its script cannot be unpacked"},
      {"#play=", "the link is damaged or cut short: its script cannot be unpacked"},
      {"#play=U1Z+IE", "the link is damaged: it holds characters no link of ours has"},
      {"#play=U1ZIL%20", "the link is damaged: it holds characters no link of ours has"},
      {"#play=U", "the link is damaged: it holds characters no link of ours has"},
      {"https://127.0.0.1/#other=1", "not a link to a performance (no #play=)"},
  };
  for (const auto& row : rows) {
    std::string script = "left over", error;
    EXPECT_FALSE(DecodePerformanceLink(row.link, 1 << 20, &script, &error)) << row.link;
    EXPECT_EQ(error, row.said) << row.link;
    EXPECT_EQ(script, "");
  }
  // 2 MB in 13 KB: the stream stops at the cap; and a script one byte too long.
  const std::vector<uint8_t> bomb = Bomb(8192);
  std::string text;
  EXPECT_EQ(Inflate(bomb.data(), bomb.size(), 1 << 20, &text), InflateResult::kTooLong);
  EXPECT_LE(text.size(), size_t(1) << 20);
  const std::vector<uint8_t> one = Bomb(1);
  EXPECT_EQ(Inflate(one.data(), one.size(), 259, &text), InflateResult::kDone);
  EXPECT_EQ(text, std::string(259, 'a'));
  EXPECT_EQ(Inflate(one.data(), one.size(), 258, &text), InflateResult::kTooLong);
}

// The compact form gives every script back, line for line, whatever its lines are.
TEST(PerformanceLink, TheCompactFormGivesTheScriptBack) {
  const std::string script =
      "# args: --size 1920x1080 --start-tick 706\nwait 948\ndown 0\nstall 181\nwait 1\nup 0\nwait 224\nwait 225\n"
      "wait 4320\nwait 4321\nwait 05\nwait 0\ndown shift\ndown t\nup t\nup shift\ndown vk7\nup vk7\ndown \\\nup ;\n"
      "down vk65\nclipboard caf\\xE9\\r\\n x\nmouse 5 -3\nbutton down\nresize 30 20\n\nwait 3\r\nfly 3\n";
  const std::string compact = CompactScript(script);
  std::string back;
  ASSERT_TRUE(ExpandCompactScript(compact, 1 << 20, &back));
  EXPECT_EQ(back, script);
  EXPECT_FALSE(ExpandCompactScript(compact, script.size() - 1, &back));  // beyond the cap
  const std::string presses = Presses();
  EXPECT_LT(CompactScript(presses).size() * 3, presses.size());
  // Broken forms: a long wait cut, an up with no down before, a token of nothing, a line unended.
  for (const std::string& broken : {std::string("\x01\xE0"), std::string("\x01\xF2"), std::string("\x01\xF5"),
                                    std::string("\x01\xFFwait 3"), std::string("wait 3\n")}) {
    EXPECT_FALSE(ExpandCompactScript(broken, 1 << 20, &back)) << broken;
  }
}

TEST(ScriptLimits, AStrangersScriptIsRefusedBeyondThemBeforeAnythingRuns) {
  ScriptLimits small;
  small.mostCommands = 100;
  const struct {
    std::string script;
    ScriptLimits limits;
    std::string said;  // empty: taken
  } rows[] = {
      {kScript, {}, ""},
      {"wait 3599999\npress a\n", {}, "line 2: more than 60 minutes of the virtual clock"},
      {"wait 3600000\n", {}, ""},
      {AYearOfWaits(), {}, "line 1: more than 60 minutes of the virtual clock"},
      {"stall 3600001\n", {}, "line 1: more than 60 minutes of the virtual clock"},
      {"clipboard " + std::string(65536, 'x') + "\n", {}, ""},
      {"wait 1\nclipboard " + std::string(65537, 'x') + "\n", {}, "line 2: a paste of 65537 bytes: more than the 65536 a piece can hold"},
      {"# " + std::string(1 << 20, '#') + "\n", {}, "line 0: more than 1048576 bytes of script"},
      {"type " + std::string(30, 'A') + "\n", small, "line 1: more than 100 messages and lines"},
      {"type " + std::string(25, 'A') + "\n", small, ""},
      {"wait 10\nfly 3\n", {}, "line 2: unknown command 'fly'"},
  };
  for (const auto& row : rows) {
    std::vector<ScriptCommand> commands;
    const auto error = ParseScriptWithin(row.script, row.limits, &commands);
    const std::string said = error ? "line " + std::to_string(error->line) + ": " + error->message : "";
    EXPECT_EQ(said, row.said) << row.script.substr(0, 40);
    EXPECT_EQ(error && error->beyondLimits, !row.said.empty() && row.said.find("fly") == std::string::npos);
    if (error) {
      EXPECT_TRUE(commands.empty());
    }
  }
}

}  // namespace
