// The shell: key translation and selection, the 50 ms guard, paste, the frame clock and its
// catch-up, the slide between pieces, and the export file, run on the headless platform.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "pieces/piece_factory.h"
#include "render/export_sink.h"
#include "render/primitives.h"
#include "render/text/stroke_font.h"
#include "shell/command_line.h"
#include "shell/keyboard.h"
#include "shell/saving.h"
#include "shell/shell.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// What a piece saw: draws (with the clock and slide offset at the time), keys, its destruction.
struct Event {
  char kind;  // 'D' draw, 'K' key, 'X' destroyed
  int id;
  int32_t value;  // ElapsedMs() for a draw, the code for a key
  uint32_t tick;
  float translateX;
};

std::vector<Event> events;

class Recorder : public Piece {
 public:
  explicit Recorder(int8_t pieceId) : Piece(pieceId) {}
  ~Recorder() override { events.push_back({'X', id, 0, PlatformTickCount(), 0}); }
  void Draw() override { events.push_back({'D', id, ElapsedMs(), PlatformTickCount(), renderer.transformState.translateX}); }
  void Key(int32_t code) override { events.push_back({'K', id, code, PlatformTickCount(), 0}); }
};

std::vector<int32_t> Keys() {
  std::vector<int32_t> keys;
  for (const Event& e : events)
    if (e.kind == 'K') keys.push_back(e.value);
  return keys;
}

std::vector<uint32_t> DrawTicks(int id) {
  std::vector<uint32_t> ticks;
  for (const Event& e : events)
    if (e.kind == 'D' && e.id == id) ticks.push_back(e.tick);
  return ticks;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ShellTest : public testing::Test {
 protected:
  void SetUp() override {
    events.clear();
    StartRenderer(1024, 768);
    ResetKeyboard();
    shell.currentPiece = std::make_unique<Recorder>(50);
    shell.pieceClock = shell.frameClock = 0;
    HeadlessAdvanceClock(100);  // past the 50 ms guard
  }
  void TearDown() override {
    shell.currentPiece.reset();
    shell.nextPiece.reset();
  }
  static void Press(uint32_t vk) {
    KeyEvent(vk, 1);
    KeyEvent(vk, 0);
  }
  static bool QuitPosted() {
    PlatformMessage m;
    return !PlatformGetMessage(&m);
  }
};

TEST_F(ShellTest, UnshiftedTable) {
  const std::pair<int, int> rows[] = {{'A', 'a'}, {'Z', 'z'}, {37, 128}, {38, 129}, {39, 130}, {40, 131},
                                      {186, ';'}, {187, '='}, {188, ','}, {189, '-'}, {190, '.'}, {191, '/'},
                                      {192, '`'}, {219, '['}, {220, '\\'}, {221, ']'}, {222, '\''},
                                      {8, 8},     {9, 9},     {13, 13},   {32, 32},   {'0', '0'}, {'9', '9'},
                                      {20, 20},   {102, 102}, {255, 255}};
  for (auto [in, out] : rows) EXPECT_EQ(TranslateUnshifted(uint8_t(in)), out) << in;
}

TEST_F(ShellTest, ShiftedTable) {
  const std::pair<int, int> rows[] = {{'A', 'A'}, {'Z', 'Z'}, {37, 128}, {38, 129}, {39, 130}, {40, 131},
                                      {'0', ')'}, {'1', '!'}, {'2', '@'}, {'3', '#'}, {'4', '$'}, {'5', '%'},
                                      {'6', '^'}, {'7', '&'}, {'8', '*'}, {'9', '('}, {186, ':'}, {187, '+'},
                                      {188, '<'}, {189, '_'}, {190, '>'}, {191, '?'}, {192, '~'}, {219, '{'},
                                      {220, '|'}, {221, '}'}, {222, '"'}, {13, 13},   {20, 20},   {'a', 'a'}};
  for (auto [in, out] : rows) EXPECT_EQ(TranslateShifted(uint8_t(in)), out) << in;
}

TEST_F(ShellTest, IgnoredKeysDoNothingAndTheirNeighboursPass) {
  for (uint32_t vk : {19u, 33u, 34u, 35u, 36u, 45u, 46u, 91u, 96u, 97u, 98u, 99u, 100u, 101u, 103u, 104u, 105u,
                      106u, 107u, 109u, 110u, 111u, 112u, 115u, 118u, 123u, 144u, 145u})
    Press(vk);
  EXPECT_TRUE(Keys().empty());
  // Keypad 6 reaches the piece as the letter f; the separator, Caps Lock, the right Windows
  // key and the menu key as their codes and translations.
  for (uint32_t vk : {102u, 108u, 20u, 92u, 93u}) Press(vk);
  EXPECT_EQ(Keys(), (std::vector<int32_t>{'f', 108, 20, '\\', ']'}));
}

TEST_F(ShellTest, ControlCombinations) {
  const fs::path dir = fs::path(testing::TempDir()) / "shell_ctrl";
  fs::remove_all(dir);
  fs::create_directories(dir);
  SetSaveSettings({dir.string()});
  std::string clip = "x";
  HeadlessSetClipboard(&clip);

  KeyEvent(17, 1);
  Press('A');  // Ctrl+A types a
  Press(118);  // Ctrl+F7 is 'v': pastes
  Press(115);  // Ctrl+F4 is 's': exports
  KeyEvent(16, 1);
  Press('S');  // Ctrl+Shift+S types S and does not export
  KeyEvent(16, 0);
  KeyEvent(17, 0);
  Press(115);  // F4 alone: nothing
  EXPECT_EQ(Keys(), (std::vector<int32_t>{'a', 'x', 'S'}));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  SetSaveSettings({});
}

TEST_F(ShellTest, TheCommandLineChoosesWhereAndHowCtrlSSaves) {
  const fs::path dir = fs::path(testing::TempDir()) / "shell_save_dir";
  fs::remove_all(dir);
  const std::string where = (dir / "made").string();
  const char* argv[] = {"glyphorama", "--svg", "--save-dir", where.c_str()};
  int exitCode = -1;
  ASSERT_TRUE(HandleCommandLine(4, argv, &exitCode));
  EXPECT_EQ(exitCode, -1);
  KeyEvent(17, 1);
  Press('S');
  KeyEvent(17, 0);
  const std::string name = ExportFileName(PlatformTickCount());
  EXPECT_EQ(ReadFile(dir / "made" / name).substr(0, 14), "%!PS-Adobe-1.0");
  EXPECT_NE(ReadFile(dir / "made" / (name.substr(0, name.size() - 3) + ".svg")).find("<svg"), std::string::npos);
  EXPECT_EQ(FailedSaves(), 0);
  SetSaveSettings({});
}

TEST_F(ShellTest, DigitsSelectPiecesButNotTheCurrentOne) {
  Press('3');
  ASSERT_TRUE(shell.nextPiece);
  EXPECT_EQ(shell.nextPiece->id, 3);
  Press('0');
  EXPECT_EQ(shell.nextPiece->id, 10);
  shell.nextPiece.reset();
  shell.currentPiece = std::make_unique<Recorder>(3);
  Press('3');
  EXPECT_FALSE(shell.nextPiece);
  KeyEvent(16, 1);
  Press('3');  // Shift+3 types #
  KeyEvent(16, 0);
  KeyEvent(17, 1);
  Press('7');  // Ctrl+7 still selects
  KeyEvent(17, 0);
  EXPECT_EQ(Keys(), (std::vector<int32_t>{'#'}));
  ASSERT_TRUE(shell.nextPiece);
  EXPECT_EQ(shell.nextPiece->id, 7);
}

TEST_F(ShellTest, KeysInTheFirst50MsAreDroppedButModifiersAndEscapeAreNot) {
  HeadlessReset({1024, 768, 0xFFFFFFF0u});  // the clocks wrap inside the guard
  shell.pieceClock = PlatformTickCount();
  HeadlessAdvanceClock(30);
  KeyEvent(16, 1);
  Press('K');
  KeyEvent(16, 0);
  HeadlessAdvanceClock(20);  // 50: still dropped
  Press('L');
  HeadlessAdvanceClock(1);  // 51: delivered
  Press('M');
  EXPECT_EQ(Keys(), (std::vector<int32_t>{'m'}));
  EXPECT_EQ(shell.shiftDown, 0);  // Shift went down and up inside the guard
  shell.pieceClock = PlatformTickCount();
  KeyEvent(27, 0);  // Escape quits on key-up too, inside the guard
  EXPECT_TRUE(QuitPosted());
}

TEST_F(ShellTest, PasteDeliversSignedBytesPastEveryGuard) {
  shell.pieceClock = PlatformTickCount();  // inside the guard
  std::string clip = std::string("ab\r\n3\xE9", 6) + std::string(1, '\0') + "after zero";
  HeadlessSetClipboard(&clip);
  PasteClipboardText();
  EXPECT_EQ(Keys(), (std::vector<int32_t>{'a', 'b', 13, 10, '3', -23}));
  EXPECT_FALSE(shell.nextPiece);
  HeadlessSetClipboard(nullptr);  // no text: nothing
  PasteClipboardText();
  EXPECT_EQ(Keys().size(), 6u);
}

TEST_F(ShellTest, MouseMessagesReachThePieceSignExtended) {
  struct Mouse : Piece {
    Mouse() : Piece(60) {}
    void MouseMove(int32_t x, int32_t y) override { events.push_back({'M', x, y, 0, 0}); }
    void MouseDown() override { events.push_back({'B', 1, 0, 0, 0}); }
  };
  shell.currentPiece = std::make_unique<Mouse>();
  events.clear();
  WindowProc(nullptr, msg::kMouseMove, 0, intptr_t((uint32_t(uint16_t(-3)) << 16) | 5u));
  WindowProc(nullptr, msg::kLButtonDown, 0, 0);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].id, 5);
  EXPECT_EQ(events[0].value, -3);
  EXPECT_EQ(events[1].kind, 'B');
}

// Runs the whole program with a recorder installed at the first turn, then `script`.
template <typename Script>
int RunWithRecorder(int8_t id, uint32_t startTick, Script script) {
  shell.currentPiece.reset();
  HeadlessReset({1024, 768, startTick});
  HeadlessQueueAction([id] { SetNextPiece(std::make_unique<Recorder>(id)); });
  script();
  return RunProgram();
}

TEST_F(ShellTest, FramesEvery60MsAndLateFramesMadeUpOnePerTurn) {
  const int code = RunWithRecorder(3, 0, [] {
    HeadlessQueueWait(60);  // frame at 60
    HeadlessQueueAction([] { HeadlessAdvanceClock(199); });
    HeadlessQueueWait(50);  // turns at 260, 261, ... 309
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(DrawTicks(3), (std::vector<uint32_t>{60, 260, 261, 262, 300}));
  EXPECT_EQ(events.back().kind, 'X');  // destroyed at exit
}

TEST_F(ShellTest, SlideBringsTheLowerIdFromTheLeftAndShowsTheDigit) {
  for (auto [from, to] : {std::pair<int8_t, int8_t>{3, 7}, {7, 3}, {9, 10}}) {
    events.clear();
    std::vector<std::vector<uint8_t>> frames;
    const uint32_t start = 0xFFFFFF00u;  // the clock wraps during the switch
    RunWithRecorder(from, start, [&, next = to] {
      HeadlessQueueWait(100);
      HeadlessQueueAction([next] { SetNextPiece(std::make_unique<Recorder>(next)); });
      HeadlessQueueAction([&] { HeadlessOnPresent([&](const Bitmap& b, uint64_t) { frames.push_back(b.bits); }); });
      HeadlessQueueKey('A', true);  // handled right after the switch: dropped by the guard
      HeadlessQueueKey('A', false);
      HeadlessQueueAction([] { HeadlessOnPresent(nullptr); });
      HeadlessQueueWait(100);
    });
    const bool fromLeft = from > to;
    // The draws of the switch: after the 100 turns, up to the old piece's destruction.
    std::vector<Event> oldDraws, newDraws;
    for (const Event& e : events) {
      if (e.kind == 'X' && e.id == from) break;
      if (e.kind == 'D' && e.tick - start > 100) (e.id == from ? oldDraws : newDraws).push_back(e);
    }
    ASSERT_EQ(oldDraws.size(), 10u);
    ASSERT_EQ(newDraws.size(), 11u);  // ten slide frames and the final frame
    for (int k = 0; k < 10; ++k) {
      const float step = fromLeft ? 0.1f : -0.1f, offset = fromLeft ? -1.0f : 1.0f;
      EXPECT_NEAR(oldDraws[size_t(k)].translateX, float(k) * step, 1e-5f);
      EXPECT_NEAR(newDraws[size_t(k)].translateX, offset + float(k) * step, 1e-5f);
      EXPECT_EQ(newDraws[size_t(k)].value, 0);  // the new piece's clock stands still
      EXPECT_EQ(oldDraws[size_t(k)].value, int32_t(101 + 10 * k));  // the old one's runs on
    }
    EXPECT_EQ(newDraws[10].translateX, 0.0f);
    EXPECT_TRUE(Keys().empty());
    // The final frame holds the digit alone: the same picture as drawing it on a clear surface.
    ASSERT_EQ(frames.size(), 11u);
    StartRenderer(1024, 768);
    PushTransform();
    Translate(-0.6f, -0.4f, 0);
    Scale(0.1f, 0.1f, 0.1f);
    DrawGlyph(to == 10 ? '0' : '0' + to);
    PopTransform();
    EXPECT_EQ(frames[10], SurfacePixels().bits) << int(from) << " to " << int(to);
    // The old piece goes after the hold; the new one draws its next frame 60 ms after the switch.
    auto destroyed = std::find_if(events.begin(), events.end(), [&, id = from](const Event& e) { return e.kind == 'X' && e.id == id; });
    ASSERT_NE(destroyed, events.end());
    EXPECT_EQ(destroyed->id, from);
    EXPECT_EQ(destroyed->tick - start, 101u + 100 + 500);
    auto next = std::find_if(destroyed, events.end(), [](const Event& e) { return e.kind == 'D'; });
    ASSERT_NE(next, events.end());
    EXPECT_EQ(next->tick - destroyed->tick, 60u);
    EXPECT_EQ(next->value, 60);
  }
}

TEST_F(ShellTest, EscapeEndsTheProgramAndCommandsAfterItDoNotRun) {
  const int code = RunWithRecorder(3, 0, [] {
    HeadlessQueueWait(10);
    HeadlessQueueKey(27, true);  // inside the guard
    HeadlessQueueWait(100);
  });
  EXPECT_EQ(code, 0);
  EXPECT_LT(HeadlessTurns(), 20u);
  EXPECT_TRUE(DrawTicks(3).empty());
}

// A piece that draws one line inside one group: the frame of the nine-line example file.
class OneLine : public Piece {
 public:
  OneLine() : Piece(70) {}
  void Draw() override {
    PushTransform();
    DrawLine(0, 0, 0, 0.25f, 0, 0);
    PopTransform();
  }
};


TEST_F(ShellTest, ExportWritesTheFrameByteForByte) {
  const fs::path dir = fs::path(testing::TempDir()) / "shell_export";
  fs::remove_all(dir);
  fs::create_directories(dir);
  shell.currentPiece = std::make_unique<OneLine>();
  ExportIllustrator(1234567, dir.string());
  EXPECT_EQ(ReadFile(dir / "glphrm0001234567.ai"),
            "%!PS-Adobe-1.0\r\n"
            "%%Creator: Adobe Illustrator\r\n"
            "%%BoundingBox: 0 0 0 0\r\n"
            "%%EndProlog\r\n"
            " u -117 -160 m 75 -160 l B  U \r\n"
            "0.8706 0 0.28 0 K\r\n"
            " u -629.016 224 m -629.016 -543.227 l B -629.016 -543.227 m 394.992 -543.227 l B "
            "394.992 -543.227 m 394.992 224 l B 394.992 224 m -629.016 224 l B  U \r\n"
            "%%PageTrailer\r\n"
            "%%EOF\r\n");
  EXPECT_EQ(renderer.transformDepth, 0);
  EXPECT_FALSE(Exporting());
  // The frame stays on the screen with the border drawn over it.
  EXPECT_FALSE(SurfacePixels().Pixel(600, 384));
  EXPECT_FALSE(SurfacePixels().Pixel(0, 0));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// A piece of many groups, lines and polygons: a recording of several blocks.
class ManyShapes : public Piece {
 public:
  ManyShapes() : Piece(71) {}
  void Draw() override {
    for (int i = 0; i < 12000; ++i) {
      PushTransform();
      Rotate(float(i) * 0.37f, 0, 1, 1);
      DrawLine(0.001f * float(i % 97), -0.2f, float(i % 5), 0.3f, 1e-7f * float(i), -40.0f);
      if (i % 7 == 0) DrawQuadFilled(-0.1f, -0.1f, 0, 0.05f * float(i % 3), 0.1f, 0);
      if (i % 11 == 0) DrawLine(0, 0, -900.0f, 1e30f, 0, 0);  // a point with no pixel
      // Strokes and sides that start where the one before ended, in groups and alone.
      if (i % 13 == 0) DrawString("Kept, 7!");
      if (i % 17 == 0) DrawQuadOutline(-0.2f, -0.1f, float(i % 4), 0.1f, 0.2f, 0);
      PopTransform();
    }
  }
};

// Where the page keeps a recording's blocks: here, in memory, counted.
class CountingStore : public RecordingStore {
 public:
  void Keep(const uint8_t* bytes, size_t size) override {
    blocks.emplace_back(bytes, bytes + size);
    ++kept;
  }
  bool Take(std::vector<uint8_t>* block) override {
    if (blocks.empty()) return false;
    *block = blocks.front();
    blocks.erase(blocks.begin());
    return true;
  }
  std::vector<std::vector<uint8_t>> blocks;
  int kept = 0;
};

TEST_F(ShellTest, ExportWrittenInStepsIsTheSameFile) {
  const fs::path dir = fs::path(testing::TempDir()) / "shell_export_steps";
  fs::remove_all(dir);
  fs::create_directories(dir / "steps");
  fs::create_directories(dir / "store");
  shell.currentPiece = std::make_unique<ManyShapes>();
  ExportIllustrator(1, dir.string());
  CountingStore store;
  for (RecordingStore* kept : {static_cast<RecordingStore*>(nullptr), static_cast<RecordingStore*>(&store)}) {
    SaveSettings steps;
    steps.inSteps = true;
    steps.recordingStore = kept;
    SetSaveSettings(steps);
    ExportIllustrator(1, (dir / (kept ? "store" : "steps")).string());
    SetSaveSettings(SaveSettings());
    EXPECT_FALSE(Exporting());
    EXPECT_EQ(renderer.transformDepth, 0);
  }
  const std::string whole = ReadFile(dir / "glphrm0000000001.ai");
  EXPECT_GT(whole.size(), 500000u);
  EXPECT_EQ(ReadFile(dir / "steps" / "glphrm0000000001.ai"), whole);
  EXPECT_EQ(ReadFile(dir / "store" / "glphrm0000000001.ai"), whole);
  EXPECT_GE(store.kept, 2);
  EXPECT_TRUE(store.blocks.empty());
}

TEST_F(ShellTest, ExportFileNamesAndFailures) {
  EXPECT_EQ(ExportFileName(1234567), "glphrm0001234567.ai");
  EXPECT_EQ(ExportFileName(0xFFFFFFFFu), "glphrm-000000001.ai");
  EXPECT_EQ(ExportFileName(0x80000000u), "glphrm-2147483648.ai");
  // The thick frame is 19 rectangles: b = 0.001 ... 0.019 in single precision.
  int rectangles = 0;
  for (float b = 0.001f; b < 0.02f; b += 0.001f) ++rectangles;
  EXPECT_EQ(rectangles, 19);

  const fs::path dir = fs::path(testing::TempDir()) / "shell_export_fail";
  fs::remove_all(dir);
  fs::create_directories(dir / "glphrm0000000005.ai");  // the name is taken by a folder
  shell.currentPiece = std::make_unique<OneLine>();
  EXPECT_EQ(ExportIllustrator(5, dir.string()).error, "Is a directory");
  EXPECT_EQ(ExportIllustrator(6, (dir / "missing").string()).error, "No such file or directory");
  EXPECT_TRUE(fs::is_directory(dir / "glphrm0000000005.ai"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no partial file
  const ExportOutcome next = ExportIllustrator(7, dir.string());  // the next export is fine
  EXPECT_EQ(next.error, "");
  EXPECT_EQ(next.path, (dir / "glphrm0000000007.ai").string());
  EXPECT_EQ(ReadFile(dir / "glphrm0000000007.ai").substr(0, 14), "%!PS-Adobe-1.0");
  EXPECT_FALSE(Exporting());
}

}  // namespace
