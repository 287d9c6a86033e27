// The renderer's shortcuts change no pixel, no export word and no global: every case is drawn
// from the same start with the shortcuts on and with the straightforward code, and the
// surfaces, the words, the transform state, its rotation cache, the stack depth and the surface's
// version must come out the same, bit for bit. With the shortcuts, the surface's lines are drawn
// on the render thread where the machine has a second core, and on the main thread where not.
//   - lines: random lines of every length and direction, on and off bitmaps of many sizes, in
//     both colours, one at a time and in batches;
//   - random drawing: pushes, pops, turns, scalings (huge, tiny, zero, negative), translations,
//     glyphs (every code), strings, lines and rectangles, on several surfaces, with and without
//     the export switch, with and without the render thread;
//   - what must wait for the render thread: fills, clears, colours, resizes and reads of the
//     surface right after thousands of long lines;
//   - glyphs within a pixel and beyond the edges, which draw nothing, and glyphs scaled by NaN;
//   - strings of every code, of spaces and of codes without strokes, short and long, at random
//     places, sizes and turns, in four and eight lanes, with and without the export switch, and
//     with the transform stack near full;
//   - strings kept from the frame before: labels drawn again frame after frame, moved by a tenth
//     of a pixel and by far less, nearer by a depth that changes no pull and by one that does,
//     fewer and more of them, a change of colour, lines and glyphs among them; and the annotate
//     piece, full and settled, frame after frame;
//   - the heaviest state of every piece, built once for each way and drawn for a few frames.
#include <gtest/gtest.h>

#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "pieces/annotate_piece.h"
#include "render/raster/line_batch.h"
#include "render/primitives.h"
#include "render/raster/render_thread.h"
#include "render/shortcuts.h"
#include "render/text/stroke_font.h"
#include "render/surface.h"
#include "shell/saving.h"
#include "shell/shell.h"
#include "tests/support/test_support.h"
#include "tests/support/heavy_states.h"

namespace {

// Everything the renderer leaves behind that the shortcuts could change.
struct Outcome {
  std::vector<uint8_t> pixels;
  std::string words;
  TransformState state;
  RotationCache cache;
  int32_t depth;
  uint64_t version;  // the surface version's steps since the case started
};

uint64_t versionAtStart = 0;
const bool secondThreadAtStart = SecondThreadOn();  // the program's own setting

Outcome Capture(std::string words = {}) {
  return {SurfacePixels().bits, std::move(words), renderer.transformState, renderer.rotationCache,
          renderer.transformDepth, renderer.surfaceVersion - versionAtStart};
}

// The surface's picture as it stands, as a word (FNV-1a over its bytes), so that a case can tell
// apart pictures that later drawing would cover.
std::string PictureHash() {
  uint64_t hash = 1469598103934665603ull;
  for (const uint8_t byte : SurfacePixels().bits) hash = (hash ^ byte) * 1099511628211ull;
  return std::to_string(hash) + ' ';
}

template <typename T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

void ExpectSame(const Outcome& fast, const Outcome& plain, const std::string& what) {
  EXPECT_TRUE(fast.pixels == plain.pixels) << what << ": pixels differ";
  EXPECT_EQ(fast.words, plain.words) << what;
  EXPECT_TRUE(SameBits(fast.state, plain.state)) << what << ": transformState";
  EXPECT_TRUE(SameBits(fast.cache, plain.cache)) << what << ": rotationCache";
  EXPECT_EQ(fast.depth, plain.depth) << what;
  EXPECT_EQ(fast.version, plain.version) << what << ": surfaceVersion";
}

// The ways a case is drawn: with the shortcuts and the render thread (where there can be one),
// with the shortcuts on the main thread alone, and straightforwardly.
enum class Way { kThreaded, kMainThread, kPlain };

// The renderer from its start state on a width x height surface, drawing the given way.
void StartWay(Way way, int32_t width, int32_t height) {
  renderSwitches.secondThread = way == Way::kThreaded;
  StartRenderer(width, height);
  EXPECT_EQ(renderer.surfaceLines.HasRenderThread(), way == Way::kThreaded && SecondThreadUseful());
  renderSwitches.shortcuts = way != Way::kPlain;
}

// Runs `run` from the renderer's start state on a width x height surface, drawn the given way,
// and returns what it left; the shortcuts are set again afterwards.
Outcome RunWay(Way way, int32_t width, int32_t height, const std::function<std::string()>& run) {
  StartWay(way, width, height);
  versionAtStart = renderer.surfaceVersion;
  std::string words = run();
  Outcome outcome = Capture(std::move(words));
  renderSwitches.shortcuts = true;
  renderSwitches.secondThread = secondThreadAtStart;
  return outcome;
}

void ExpectEveryWaySame(int32_t width, int32_t height, const std::function<std::string()>& run, const std::string& what) {
  const Outcome plain = RunWay(Way::kPlain, width, height, run);
  ExpectSame(RunWay(Way::kThreaded, width, height, run), plain, what + " (render thread)");
  ExpectSame(RunWay(Way::kMainThread, width, height, run), plain, what + " (main thread)");
}

class RenderShortcutsTest : public testing::Test {
 protected:
  void SetUp() override { wideAvailable_ = WideVectorsOn(); }
  void TearDown() override {
    renderSwitches.shortcuts = true;
    renderSwitches.secondThread = secondThreadAtStart;
    renderSwitches.wideVectors = wideAvailable_;
    ShutdownRenderer();
  }
  // The batch's widths this processor runs: four lanes, and eight where it has AVX2.
  std::vector<bool> Widths() const { return wideAvailable_ ? std::vector<bool>{false, true} : std::vector<bool>{false}; }

 private:
  bool wideAvailable_ = false;
};

// ---- lines

struct Line {
  PixelPoint from, to;
};

// Lines of every kind: short and on the bitmap (the batch), up to and past the batch's longest,
// along rows and columns (runs), across the edges, far off, and at the ends of the 32-bit range.
std::vector<Line> RandomLines(std::mt19937& random, int32_t width, int32_t height, size_t count) {
  std::uniform_int_distribution<int32_t> kind(0, 11), any(INT32_MIN, INT32_MAX);
  std::vector<Line> lines;
  auto near = [&](int32_t size, int32_t margin) {
    return std::uniform_int_distribution<int32_t>(-margin, size - 1 + margin)(random);
  };
  for (size_t i = 0; i < count; ++i) {
    Line l;
    const int k = kind(random);
    if (k <= 5) {  // on the bitmap, up to 70 pixels long
      const int32_t reach = k <= 2 ? 9 : 70;
      std::uniform_int_distribution<int32_t> step(-reach, reach);
      l.from = {near(width, 0), near(height, 0)};
      l.to = {std::clamp(l.from.x + step(random), 0, width - 1), std::clamp(l.from.y + step(random), 0, height - 1)};
    } else if (k <= 7) {  // around the edges
      l.from = {near(width, 40), near(height, 40)};
      l.to = {near(width, 40), near(height, 40)};
    } else if (k >= 10) {  // along a row or a column, or up to 700 pixels long, on the bitmap or across an edge
      std::uniform_int_distribution<int32_t> step(-700, 700);
      l.from = {near(width, 2), near(height, 2)};
      l.to = {l.from.x + step(random), l.from.y + step(random)};
      if (k == 10 && step(random) < 0) l.to.y = l.from.y;
      else if (k == 10) l.to.x = l.from.x;
      if (step(random) < 400) l.to = {std::clamp(l.to.x, 0, width - 1), std::clamp(l.to.y, 0, height - 1)};
    } else if (k == 8) {  // far
      l.from = {near(width, 100000), near(height, 100000)};
      l.to = {near(width, 100000), near(height, 100000)};
    } else {
      l.from = {any(random), any(random)};
      l.to = {any(random), any(random)};
    }
    lines.push_back(l);
  }
  return lines;
}

TEST_F(RenderShortcutsTest, LinesOneAtATimeAndInBatchesSetThePixelsOfTheStraightforwardLine) {
  for (const bool wide : Widths()) {
    renderSwitches.wideVectors = wide;
    SCOPED_TRACE(wide ? "eight lanes" : "four lanes");
    std::mt19937 random(7);
    const PixelPoint sizes[] = {{1, 1},      {5, 3},      {8, 8},       {37, 23},     {64, 64},
                                {250, 130},  {641, 479},  {1920, 1080}, {3840, 2160}, {7680, 4320}};
    for (const PixelPoint size : sizes) {
      for (const bool white : {false, true}) {
        const std::vector<Line> lines = RandomLines(random, size.x, size.y, size.x > 600 ? 20000 : 3000);
        Bitmap plain, single, batched;
        for (Bitmap* b : {&plain, &single, &batched}) {
          b->Allocate(size.x, size.y);
          b->Fill(!white);
        }
        renderSwitches.shortcuts = false;
        for (const Line& l : lines) RasterLine(plain, white, l.from, l.to);
        renderSwitches.shortcuts = true;
        for (const Line& l : lines) RasterLine(single, white, l.from, l.to);
        // Batches of every length from 1 to 23, as glyphs hand them over.
        std::vector<PixelPoint> from, to;
        for (const Line& l : lines) {
          from.push_back(l.from);
          to.push_back(l.to);
        }
        for (size_t at = 0, n = 1; at < lines.size(); at += n, n = n % 23 + 1)
          RasterLines(batched, white, &from[at], &to[at], std::min(n, lines.size() - at));
        // The same handfuls through a queue, and all the lines as one batch.
        Bitmap queued = WhiteBitmap(size.x, size.y), whole = WhiteBitmap(size.x, size.y);
        queued.Fill(!white);
        whole.Fill(!white);
        LineQueue queue;
        for (size_t at = 0, n = 1; at < lines.size(); at += n, n = n % 23 + 1)
          queue.Add(queued, white, &from[at], &to[at], std::min(n, lines.size() - at));
        queue.Draw();
        RasterLines(whole, white, from.data(), to.data(), lines.size());
        // Listed ahead, as the main thread lists a batch while the render thread draws: batches
        // of many lengths up to the ring's, listed, copied as into the ring, then drawn.
        Bitmap ahead = WhiteBitmap(size.x, size.y);
        ahead.Fill(!white);
        if (CanListAhead()) {
          auto here = std::make_unique<ListedAhead>(), ring = std::make_unique<ListedAhead>();
          BuildBatchTables(ahead);
          for (size_t at = 0, n = 1; at < lines.size(); at += n, n = n * 3 % ListedAhead::kLines + 1) {
            ListAhead(ahead, &from[at], &to[at], std::min(n, lines.size() - at), *here);
            StreamListed(*ring, *here);
            RasterListed(ahead, white, *ring);
          }
        } else {
          RasterLines(ahead, white, from.data(), to.data(), lines.size());
        }
        const std::string what = std::to_string(size.x) + "x" + std::to_string(size.y) + (white ? " white" : " black");
        EXPECT_TRUE(single.bits == plain.bits) << what << ": one at a time";
        EXPECT_TRUE(batched.bits == plain.bits) << what << ": batched";
        EXPECT_TRUE(queued.bits == plain.bits) << what << ": queued";
        EXPECT_TRUE(whole.bits == plain.bits) << what << ": one batch";
        EXPECT_TRUE(ahead.bits == plain.bits) << what << ": listed ahead";
      }
    }
  }
}

// Each line alone, so that no other line can hide a wrong pixel: every direction and length up
// to 70 pixels (the batch's tables and its worked-out lines), in both colours.
TEST_F(RenderShortcutsTest, EveryShortLineAloneSetsThePixelsOfTheStraightforwardLine) {
  for (const bool wide : Widths()) {
    renderSwitches.wideVectors = wide;
    SCOPED_TRACE(wide ? "eight lanes" : "four lanes");
    constexpr int32_t kReach = 70;
    for (const bool white : {false, true}) {
      Bitmap plain, batched;
      for (Bitmap* b : {&plain, &batched}) b->Allocate(2 * kReach + 1, 2 * kReach + 1);
      size_t differ = 0;
      for (int32_t dy = -kReach; dy <= kReach; ++dy) {
        for (int32_t dx = -kReach; dx <= kReach; ++dx) {
          const PixelPoint from = {kReach, kReach}, to = {kReach + dx, kReach + dy};
          plain.Fill(!white);
          batched.Fill(!white);
          renderSwitches.shortcuts = false;
          RasterLine(plain, white, from, to);
          renderSwitches.shortcuts = true;
          RasterLines(batched, white, &from, &to, 1);
          if (batched.bits != plain.bits && ++differ <= 5) ADD_FAILURE() << "dx " << dx << " dy " << dy << " white " << white;
        }
      }
      EXPECT_EQ(differ, 0u);
    }
  }
}

// Long lines alone, on a bitmap the size of their box: every major length from past the table of
// minor offsets to past the batch's longest (512), an eighth of the minor lengths (another eighth
// for each length) and the four at the ends, rising and falling, the four ways along the axes in
// turn, both colours in turn. The batch works these lines' minor offsets out in floats, whose
// error grows with the length.
TEST_F(RenderShortcutsTest, LongLinesAloneSetThePixelsOfTheStraightforwardLine) {
  size_t differ = 0;
  for (int32_t d = 33; d <= 520; ++d) {
    for (int32_t e = 0; e <= d; ++e) {
      if (e % 8 != d % 8 && e > 1 && e < d - 1) continue;
      for (const int32_t minorSign : {1, -1}) {
        const int32_t way = (d + e) % 4, majorSign = way & 1 ? -1 : 1;
        const bool xMajor = way < 2, white = (d + e / 2) % 2 == 0;
        const int32_t dx = xMajor ? majorSign * d : minorSign * e, dy = xMajor ? minorSign * e : majorSign * d;
        const PixelPoint from = {dx < 0 ? -dx : 0, dy < 0 ? -dy : 0}, to = {from.x + dx, from.y + dy};
        Bitmap plain, batched;
        for (Bitmap* b : {&plain, &batched}) {
          b->Allocate(std::abs(dx) + 1, std::abs(dy) + 1);
          b->Fill(!white);
        }
        renderSwitches.shortcuts = false;
        RasterLine(plain, white, from, to);
        renderSwitches.shortcuts = true;
        RasterLines(batched, white, &from, &to, 1);
        if (batched.bits != plain.bits && ++differ <= 5) ADD_FAILURE() << "dx " << dx << " dy " << dy;
      }
    }
  }
  EXPECT_EQ(differ, 0u);
}

// Every line along a row or a column of a small bitmap alone (the runs), from every pixel on and
// around it to every other, each way, in both colours, one at a time and as a batch of one.
TEST_F(RenderShortcutsTest, EveryRunAloneSetsThePixelsOfTheStraightforwardLine) {
  constexpr int32_t kWidth = 37, kHeight = 29, kMargin = 3;
  for (const bool white : {false, true}) {
    Bitmap plain, single, batched;
    for (Bitmap* b : {&plain, &single, &batched}) b->Allocate(kWidth, kHeight);
    size_t differ = 0;
    auto check = [&](PixelPoint from, PixelPoint to) {
      for (Bitmap* b : {&plain, &single, &batched}) b->Fill(!white);
      renderSwitches.shortcuts = false;
      RasterLine(plain, white, from, to);
      renderSwitches.shortcuts = true;
      RasterLine(single, white, from, to);
      RasterLines(batched, white, &from, &to, 1);
      if ((single.bits != plain.bits || batched.bits != plain.bits) && ++differ <= 5)
        ADD_FAILURE() << "from " << from.x << "," << from.y << " to " << to.x << "," << to.y << " white " << white;
    };
    for (int32_t y = -kMargin; y < kHeight + kMargin; ++y)
      for (int32_t x0 = -kMargin; x0 < kWidth + kMargin; ++x0)
        for (int32_t x1 = -kMargin; x1 < kWidth + kMargin; ++x1) check({x0, y}, {x1, y});
    for (int32_t x = -kMargin; x < kWidth + kMargin; ++x)
      for (int32_t y0 = -kMargin; y0 < kHeight + kMargin; ++y0)
        for (int32_t y1 = -kMargin; y1 < kHeight + kMargin; ++y1) check({x, y0}, {x, y1});
    // Ends far beyond the bitmap and at the ends of the 32-bit range.
    for (const int32_t far : {-100000, 100000, INT32_MIN, INT32_MAX})
      for (const int32_t at : {-1, 0, 5, kHeight - 1, kHeight})
        for (const int32_t other : {-1, 0, 17, kWidth - 1, kWidth, INT32_MIN, INT32_MAX}) {
          check({far, at}, {other, at});
          check({other, at}, {far, at});
          check({at, far}, {at, other});
          check({at, other}, {at, far});
        }
    EXPECT_EQ(differ, 0u);
  }
}

// A queue draws its lines in the order of their colours and onto their own bitmaps, however the
// lines come: handfuls, more than it holds at once, lines written into its room; on the caller's
// thread and on a render thread.
TEST_F(RenderShortcutsTest, QueuedLinesKeepTheOrderOfColoursAndBitmaps) {
  for (const bool wide : Widths()) {
    for (const bool threaded : {false, true}) {
      renderSwitches.wideVectors = wide;
      SCOPED_TRACE(std::string(wide ? "eight lanes" : "four lanes") + (threaded ? ", render thread" : ""));
      std::mt19937 random(11);
      std::uniform_int_distribution<int> colour(0, 3), handful(1, 40), big(0, 9);
      Bitmap queuedA = WhiteBitmap(300, 200), queuedB = WhiteBitmap(130, 70);
      Bitmap plainA = WhiteBitmap(300, 200), plainB = WhiteBitmap(130, 70);
      struct Drawn {
        Bitmap* plain;
        bool white;
        std::vector<Line> lines;
      };
      std::vector<Drawn> drawn;
      LineQueue queue;
      queue.UseRenderThread(threaded);
      EXPECT_EQ(queue.HasRenderThread(), threaded && SecondThreadUseful());
      for (int round = 0; round < 400; ++round) {
        const bool onA = colour(random) != 0, white = colour(random) == 0, viaRoom = colour(random) == 0;
        Bitmap& queued = onA ? queuedA : queuedB;
        const size_t n = big(random) == 0 ? 2500 : size_t(handful(random));
        drawn.push_back({onA ? &plainA : &plainB, white, RandomLines(random, queued.width, queued.height, n)});
        std::vector<PixelPoint> from, to;
        for (const Line& l : drawn.back().lines) {
          from.push_back(l.from);
          to.push_back(l.to);
        }
        if (viaRoom && n <= LineQueue::kCapacity) {
          const LineQueue::Room room = queue.Reserve(queued, white, n);
          std::copy(from.begin(), from.end(), room.from);
          std::copy(to.begin(), to.end(), room.to);
          queue.Commit(n);
        } else {
          queue.Add(queued, white, from.data(), to.data(), n);
        }
      }
      queue.Draw();
      renderSwitches.shortcuts = false;
      for (const Drawn& d : drawn)
        for (const Line& l : d.lines) RasterLine(*d.plain, d.white, l.from, l.to);
      renderSwitches.shortcuts = true;
      EXPECT_TRUE(queuedA.bits == plainA.bits);
      EXPECT_TRUE(queuedB.bits == plainB.bits);
    }
  }
}

// ---- random drawing

// A drawing operation with its arguments, so that the same sequence can be run twice.
struct Operation {
  int kind;
  float v[6];
  int32_t code;
};

float RandomValue(std::mt19937& random) {
  std::uniform_int_distribution<int> kind(0, 19);
  std::uniform_real_distribution<float> unit(-1, 1);
  switch (kind(random)) {
    case 0:
      return 0.0f;
    case 1:
      return -0.0f;
    case 2:
      return unit(random) * 1e30f;  // overflows to infinity in the products
    case 3:
      return unit(random) * 1e-30f;
    case 4:
      return unit(random) * 5000.0f;
    default:
      return unit(random);
  }
}

std::vector<Operation> RandomOperations(std::mt19937& random, size_t count) {
  std::uniform_int_distribution<int> kind(0, 12), code(0, 255), exact(-720, 720);
  std::uniform_real_distribution<float> angle(-400, 400), size(0.005f, 0.2f);
  std::vector<Operation> ops;
  int32_t depth = 0;
  for (size_t i = 0; i < count; ++i) {
    Operation op{kind(random), {}, code(random)};
    for (float& v : op.v) v = RandomValue(random);
    switch (op.kind) {
      case 2:  // turns: mostly ordinary angles, some whole degrees that repeat
        op.v[0] = op.code % 3 == 0 ? float(exact(random)) : angle(random);
        break;
      case 3:  // scalings: mostly glyph sizes
        if (op.code % 5 != 0) op.v[0] = op.v[1] = op.v[2] = size(random);
        break;
      case 4:
        if (depth == 0) op.kind = 5;
        break;
      default:
        break;
    }
    if (op.kind == 5) ++depth;
    if (op.kind == 4) --depth;
    ops.push_back(op);
  }
  for (; depth > 0; --depth) ops.push_back({4, {}, 0});
  return ops;
}

void RunOperations(const std::vector<Operation>& ops) {
  static const char* const kTexts[] = {"", "Ab", "the quick\rbrown fox", "@@@ mmm WWW", "\x80\xff\t\n 13"};
  for (const Operation& op : ops) {
    const float* v = op.v;
    switch (op.kind) {
      case 0:
      case 1:
      case 12:
        DrawGlyph(op.code);
        break;
      case 2:
        Rotate(v[0], float(op.code % 3 == 0), float(op.code % 5 != 0), float(op.code % 2));
        break;
      case 3:
        Scale(v[0], v[1], v[2]);
        break;
      case 4:
        PopTransform();
        break;
      case 5:
        PushTransform();
        break;
      case 6:
        Translate(v[0], v[1], v[2]);
        break;
      case 7:
        DrawString(kTexts[op.code % 5]);
        break;
      case 8:
        DrawCurvedString(kTexts[op.code % 5], v[3] * 40);
        break;
      case 9:
        DrawLine(v[0], v[1], v[2], v[3], v[4], v[5]);
        break;
      case 10:
        DrawQuadOutline(v[0], v[1], v[2], v[3], v[4], v[5]);
        break;
      case 11:
        DrawQuadFilled(v[0], v[1], v[2], v[3], v[4], v[5]);
        break;
      default:
        break;
    }
  }
}

TEST_F(RenderShortcutsTest, RandomTransformsAndGlyphsDrawTheSameEveryWay) {
  std::mt19937 random(11);
  const PixelPoint sizes[] = {{64, 48}, {1024, 768}, {1920, 1080}, {3840, 2160}};
  for (const PixelPoint size : sizes) {
    for (int round = 0; round < 8; ++round) {
      const std::vector<Operation> ops = RandomOperations(random, 400);
      const std::string what = std::to_string(size.x) + "x" + std::to_string(size.y) + " round " + std::to_string(round);
      ExpectEveryWaySame(size.x, size.y, [&] {
        Scale(0.05f, 0.05f, 0.05f);  // glyphs of a visible size, most of them
        RunOperations(ops);
        return std::string();
      }, what);
      ExpectEveryWaySame(size.x, size.y, [&] {
        Scale(0.05f, 0.05f, 0.05f);
        return ExportWords([&] { RunOperations(ops); });
      }, what + " exported");
    }
  }
}

TEST_F(RenderShortcutsTest, EveryGlyphAtManyTurnsDrawsTheSameEveryWay) {
  ExpectEveryWaySame(1920, 1080, [] {
    for (int code = 0; code < 256; ++code) {
      PushTransform();
      Translate(float(code % 16) * 0.1f - 0.8f, float(code / 16) * 0.06f - 0.48f, float(code % 7) * 40 - 120);
      Scale(0.04f, 0.04f, 0.04f);
      Rotate(float(code) * 7.3f, 1, 0.5f, 0.25f);
      DrawGlyph(code);
      PopTransform();
    }
    return std::string();
  }, "every glyph");
}

// ---- what waits for the render thread

#if defined(__linux__) && defined(GLYPHORAMA_RENDER_THREAD)
// Held to one core (a launcher's or a container's affinity), the lines are drawn on one thread:
// a render thread would only take turns with it.
TEST_F(RenderShortcutsTest, HeldToOneCoreTheQueueHasNoRenderThread) {
  // The processor's answer, not the override that the thread tests set.
  const char* forced = std::getenv("GLYPHORAMA_SECOND_THREAD");
  const std::string force = forced ? forced : "";
  unsetenv("GLYPHORAMA_SECOND_THREAD");
  cpu_set_t all, one;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  LineQueue queue;
  queue.UseRenderThread(true);
  EXPECT_FALSE(queue.HasRenderThread());
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  queue.UseRenderThread(true);
  EXPECT_EQ(queue.HasRenderThread(), CPU_COUNT(&all) > 1);
  if (forced) setenv("GLYPHORAMA_SECOND_THREAD", force.c_str(), 1);
}
#endif

// Thousands of long lines in both colours keep the render thread busy for milliseconds; what
// comes right after them touches the surface other than through its lines and must wait for them.
TEST_F(RenderShortcutsTest, WhatTouchesTheSurfaceAfterPendingLinesWaitsForThem) {
  auto longLines = [](int count, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> at(-0.9f, 0.9f);
    for (int i = 0; i < count; ++i) {
      if (i % 700 == 0) SetLineColor(i % 1400 ? 255 : 0, 0, 255);
      DrawLine(at(random), at(random) * 0.5f, 0, at(random), at(random) * 0.5f, 0);
    }
  };
  struct Case {
    const char* name;
    std::function<std::string()> touch;
  };
  const Case cases[] = {
      {"a fill over them", [] { DrawQuadFilled(-0.3f, -0.2f, 0, 0.3f, 0.2f, 0); return std::string(); }},
      {"a clear", [] { SetFillColor(0, 0, 0); ClearSurface(); return std::string(); }},
      {"a resize", [] { ResizeSurface(800, 600); return std::string(); }},
      {"a resize to nothing", [] { ResizeSurface(0, 0); ResizeSurface(1920, 1080); return std::string(); }},
      {"a read", [] {
         const Bitmap& pixels = SurfacePixels();
         return std::string(pixels.bits.begin(), pixels.bits.end());
       }},
      {"the export's flash", [] { DrawExportFlash(); return std::string(); }},
      {"a restart", [] { StartRenderer(1920, 1080); return std::string(); }},
  };
  for (const Case& c : cases) {
    ExpectEveryWaySame(1920, 1080, [&] {
      longLines(5000, 1);
      std::string seen = c.touch();
      longLines(3000, 2);
      return seen;
    }, c.name);
  }
}

// ---- strings: the glyphs of a string drawn together

// Strings of every code (13 a line break, 0 the end), runs of spaces and of codes without
// strokes, and strings long enough to take several runs of glyphs.
std::vector<std::string> TestStrings(std::mt19937& random) {
  std::vector<std::string> texts = {"", " ", "\r", "A", "word 01 \"quick\"", "character 65536", "\r\rab\r \rc"};
  std::string every;
  for (int code = 1; code < 256; ++code) every += char(code);
  texts.push_back(every);
  std::shuffle(every.begin(), every.end(), random);
  texts.push_back(every);
  std::uniform_int_distribution<int> code(1, 255), length(1, 700), pick(0, 3);
  for (int i = 0; i < 12; ++i) {
    std::string text;
    const int kind = pick(random), n = length(random);
    for (int k = 0; k < n; ++k) {
      const int c = code(random);
      text += kind == 0 ? char(c) : kind == 1 ? "@Wm8 .x"[c % 7] : kind == 2 ? " \x80\t"[c % 3] : char(33 + c % 94);
    }
    texts.push_back(text);
  }
  return texts;
}

// Draws each string at a random place, size, turn and depth (on the surface, beyond it, across
// its edges, huge, flat, mirrored), some of them with the export switch set.
void DrawRandomStrings(std::mt19937& random, const std::vector<std::string>& texts, int count) {
  std::uniform_real_distribution<float> place(-1.6f, 1.6f), depth(-800, 3000), size(0.002f, 0.08f), angle(-400, 400);
  std::uniform_int_distribution<int> pick(0, 7), text(0, int(texts.size()) - 1);
  for (int i = 0; i < count; ++i) {
    PushTransform();
    Translate(place(random), place(random), pick(random) < 3 ? depth(random) : 0);
    const float s = size(random);
    switch (pick(random)) {
      case 0:
        Scale(s, -s, s);
        break;
      case 1:
        Scale(RandomValue(random), RandomValue(random), RandomValue(random));
        break;
      case 2:
        Scale(s, s, 0);
        break;
      default:
        Scale(s, s, s);
    }
    if (pick(random) != 0) Rotate(angle(random), 0, 0, 1);
    if (pick(random) < 4) Rotate(angle(random), 1, 0, 0);
    if (pick(random) < 4) Rotate(angle(random), 0, 1, 0);
    const std::string& t = texts[size_t(text(random))];
    DrawString(t.c_str());
    // Again at once, as the labels come: the turned points are kept between strings.
    if (pick(random) < 3) {
      Translate(0, 1, 0);
      DrawString(t.c_str());
    }
    PopTransform();
  }
}

TEST_F(RenderShortcutsTest, StringsDrawTheSameBothWays) {
  for (const bool wide : Widths()) {
    renderSwitches.wideVectors = wide;
    SCOPED_TRACE(wide ? "eight lanes" : "four lanes");
    std::mt19937 random(23);
    const std::vector<std::string> texts = TestStrings(random);
    const PixelPoint sizes[] = {{1920, 1080}, {333, 187}, {3840, 2160}};
    for (const PixelPoint size : sizes) {
      const std::string what = std::to_string(size.x) + "x" + std::to_string(size.y);
      const uint32_t seed = random();
      ExpectEveryWaySame(size.x, size.y, [&] {
        std::mt19937 again(seed);
        DrawRandomStrings(again, texts, 2000);
        return std::string();
      }, what);
      ExpectEveryWaySame(size.x, size.y, [&] {
        std::mt19937 again(seed);
        return ExportWords([&] { DrawRandomStrings(again, texts, 60); });
      }, what + " exported");
    }
  }
}

// A string swept across every edge of the surface a third of a pixel at a time, upright, turned
// and nearer: it draws nothing once wholly beyond an edge, and every pixel while it is not.
TEST_F(RenderShortcutsTest, StringsAcrossEveryEdgeDrawTheSameBothWays) {
  for (const float turn : {0.0f, 30.0f, 180.0f}) {
    for (const float depth : {0.0f, 300.0f}) {
      ExpectEveryWaySame(640, 480, [turn, depth] {
        for (int axis = 0; axis < 2; ++axis) {
          for (float at = -1.3f; at < 1.3f; at += 0.0007f) {
            PushTransform();
            Translate(axis == 0 ? at : 0.1f, axis == 1 ? at : 0.1f, depth);
            Scale(0.02f, 0.02f, 0.02f);
            Rotate(turn, 0, 0, 1);
            DrawString("W@\rx");
            PopTransform();
          }
        }
        return std::string();
      }, "turn " + std::to_string(turn) + " depth " + std::to_string(depth));
    }
  }
}

// Glyphs of about a pixel and less, swept across pixel boundaries and the edges of the surface a
// small step at a time, turned, scaled unevenly and mirrored, near and far: those wholly within
// one pixel or beyond an edge draw nothing, and every other draws its pixels.
TEST_F(RenderShortcutsTest, TinyGlyphsAcrossPixelsAndEdgesDrawTheSameEveryWay) {
  for (const float size : {0.0004f, 0.0015f, 0.004f}) {
    for (const float depth : {-600.0f, 0.0f, 2000.0f}) {
      ExpectEveryWaySame(160, 120, [size, depth] {
        // Across and down, both ways, so that every edge is crossed coming in from beyond it.
        int step = 0;
        for (int sweep = 0; sweep < 4; ++sweep) {
          const float way = sweep % 2 == 0 ? 1.0f : -1.0f;
          for (float at = -1.05f; at < 1.05f; at += 0.00137f, ++step) {
            PushTransform();
            if (sweep < 2)
              Translate(at * way, at * 0.05f + 0.0031f, depth);
            else
              Translate(at * 0.05f + 0.0017f, at * way * 0.6f, depth);
            Scale(size, step % 3 == 0 ? -size : size * 0.5f, size);
            Rotate(float(step) * 13.7f, 1, 0.3f, 0.7f);
            DrawGlyph("W@ix.|-"[step % 7]);
            PopTransform();
          }
        }
        return std::string();
      }, "size " + std::to_string(size) + " depth " + std::to_string(depth));
    }
  }
  // One axis scaled by a NaN or an infinity, the glyph's place within a pixel: its box says
  // nothing, and its strokes are drawn and counted as the plain code does.
  const float nan = std::numeric_limits<float>::quiet_NaN(), infinity = std::numeric_limits<float>::infinity();
  for (const float odd : {nan, infinity, -infinity}) {
    ExpectEveryWaySame(160, 120, [odd] {
      for (int axis = 0; axis < 3; ++axis) {
        for (int i = 0; i < 40; ++i) {
          PushTransform();
          Translate(float(i) * 0.0113f - 0.2f, 0.0031f, 0);  // within a pixel, but for the scale
          Scale(axis == 0 ? odd : 0.0004f, axis == 1 ? odd : 0.0004f, axis == 2 ? odd : 0.0004f);
          DrawGlyph('W');
          PopTransform();
        }
      }
      return std::string();
    }, "scaled by " + std::to_string(odd));
  }
}

// Glyphs and strings a few pixels across, stepped a thirty-second of a pixel at a time across
// each edge of the surface from inside to well beyond it: the boxes that settle a glyph or leave
// a string out must never take one with a pixel inside. The glyphs turn every way about their
// origins; a glyph far off the surface before each has its box looked at (a settled glyph
// restarts the looks). The strings hold every code and run along the edge, so that the box of
// all the font's turned points, which a string's box is made from, is their own. Each step's
// picture is cleared and told apart by a hash, or a stroke left out would hide under another's.
TEST_F(RenderShortcutsTest, GlyphsAndStringsAcrossEachEdgeDrawTheSameEveryWay) {
  constexpr int32_t kWidth = 160, kHeight = 120;  // a unit is 120 pixels; the centre is (80, 60)
  std::string everyCode;
  for (int code = 1; code < 256; ++code)
    if (code != 13) everyCode += char(code);
  ExpectEveryWaySame(kWidth, kHeight, [&everyCode] {
    std::string pictures;
    int step = 0;
    for (int edge = 0; edge < 4; ++edge) {  // left, right, top, bottom
      for (float past = -3.0f; past <= 4.0f; past += 1.0f / 32, ++step) {  // pixels beyond the edge
        ClearSurface();
        const float along = 20.0f + float(step % 61);
        const float px = edge == 0 ? -past : edge == 1 ? float(kWidth) + past : along;
        const float py = edge == 2 ? -past : edge == 3 ? float(kHeight) + past : along;
        const float size = step % 4 < 2 ? 0.02f : 0.045f;  // about two and four pixels
        PushTransform();
        Translate(-5, -5, 0);
        DrawGlyph('W');
        PopTransform();
        PushTransform();
        Translate((px - 80.0f) / 120.0f, (py - 60.0f) / 120.0f, 0);
        Scale(size, size, size);
        PushTransform();
        if (step % 5 == 0)
          Rotate(float(step) * 23.9f, 1, 0.3f, 0.7f);
        else
          Rotate(float(step) * 23.9f, 0, 0, 1);
        DrawGlyph("W|-L.x@"[step % 7]);
        PopTransform();
        Rotate(float(edge < 2 ? 90 : 0) + float(step % 2 * 180), 0, 0, 1);
        DrawString(everyCode.c_str());
        PopTransform();
        pictures += PictureHash();
      }
    }
    return pictures;
  }, "across the edges");
}

// Glyphs drawn again where they stand, large (whose twins are looked up by their pixels) and small
// (by their transform alone), in one colour, across changes of colour, clears and a new surface: a
// glyph whose twin was queued is left out only while nothing of the other colour can have covered
// it. Each round's picture is told apart by a hash.
TEST_F(RenderShortcutsTest, GlyphsDrawnAgainWhereTheyStandDrawTheSameEveryWay) {
  ExpectEveryWaySame(640, 480, [] {
    std::string pictures;
    for (int round = 0; round < 5; ++round) {
      if (round == 4) ResizeSurface(600, 400);
      for (int i = 0; i < 400; ++i) {
        // Every 7th glyph of rounds 1 and 3 white, over the black ones; round 2 clears half way.
        const bool white = (round == 1 || round == 3) && i % 7 == 3;
        if (white) SetLineColor(255, 255, 255);
        if (round == 2 && i == 200) ClearSurface();
        PushTransform();
        Translate(float(i % 10) * 0.09f - 0.45f, float(i / 10 % 4) * 0.12f - 0.25f, float(i % 3) * 0.01f);
        const float size = i % 2 ? 0.1f : 0.012f;
        Scale(size, size, size);
        Rotate(float(i % 5) * 30.0f, 0, 0.2f, 1);
        DrawGlyph("@WMm#"[i % 5]);  // the same glyph, turn and place every 120 glyphs
        PopTransform();
        if (white) SetLineColor(0, 0, 0);
      }
      pictures += PictureHash();
    }
    return pictures;
  }, "glyphs drawn again");
}

// A string drawn with the stack one push from full, full and past it: the state it leaves (its
// pops restore nothing past the capacity) and its pixels are those of the plain code.
TEST_F(RenderShortcutsTest, StringsNearAFullStackDrawTheSameBothWays) {
  for (const int32_t room : {3, 2, 1, 0, -2}) {
    ExpectEveryWaySame(640, 480, [room] {
      Scale(0.05f, 0.05f, 0.05f);
      Rotate(30, 0, 0, 1);
      const int32_t pushes = kTransformStackSize - room;
      for (int32_t i = 0; i < pushes; ++i) PushTransform();
      DrawString("ab\rcd");
      Translate(0.1f, 0.2f, 0);
      DrawString("ef");
      for (int32_t i = 0; i < pushes; ++i) PopTransform();
      return std::string();
    }, "room " + std::to_string(room));
  }
}

// A glyph made to draw as another (a test's font): every shortcut follows the table, and 'b'
// then sets the pixels of 'W' at its place.
TEST_F(RenderShortcutsTest, AGlyphDrawnAsAnotherDrawsTheSameBothWays) {
  const auto draw = [](const char* text, bool bAsW) {
    return [text, bAsW] {
      if (bAsW) DrawGlyphLikeForTests(uint8_t('b'), uint8_t('W'));  // after the start, which builds the font
      Scale(0.05f, 0.05f, 0.05f);
      DrawString(text);
      return std::string();
    };
  };
  ExpectEveryWaySame(640, 480, draw("abc\rbWb", true), "b drawn as W");
  const Outcome bAsW = RunWay(Way::kMainThread, 640, 480, draw("b", true));
  ExpectSame(RunWay(Way::kMainThread, 640, 480, draw("W", false)), bAsW, "b drawn as W, alone");
  BuildStrokeFont();
}

// ---- strings kept from the last frame

// Frames of labels drawn again and again, each compared with the straightforward drawing: the
// same labels (kept from the frame before), one moved by a tenth of a pixel, one by far less than
// a pixel's worth of rounding, labels nearer by a depth that changes no pull and by one that does,
// a frame ended early and one with a label more, the colour of lines changed between labels,
// lines and glyphs among them, and frames whose picture is read only at the end.
TEST_F(RenderShortcutsTest, StringsKeptFromTheLastFrameDrawTheSameEveryWay) {
  constexpr int kFrames = 16;
  ExpectEveryWaySame(390, 844, [] {
    std::string pictures;
    for (int frame = 0; frame < kFrames; ++frame) {
      ClearSurface();
      PushTransform();
      Translate(0.05f, -0.4f, frame == 6 ? 1e-9f : frame == 7 ? 30.0f : 1e-12f * float(frame));
      Scale(0.016f, 0.016f, 0.016f);
      const int labels = frame == 8 ? 30 : frame == 9 ? 41 : 40;
      for (int i = 0; i < labels; ++i) {
        if (frame == 10 && i == 20) SetLineColor(255, 255, 255);
        if (frame == 11 && i % 7 == 3) {
          DrawLine(-1, 0, 0, -10, 0, 0);
          DrawGlyph('Q');
        }
        PushTransform();
        if (i == 5 && frame == 4) Translate(0, 0.1f / 6.24f, 0);  // a tenth of a pixel down
        if (i == 5 && frame == 5) Translate(0, 1e-6f, 0);
        DrawString(i % 2 ? "character 01234" : "word 12 \"Glyphorama\"");
        PopTransform();
        Translate(0, 0.8f + 0.01f * float(i % 3), 0);
      }
      SetLineColor(0, 0, 0);
      PopTransform();
      if (frame % 4 != 1) pictures += PictureHash();
    }
    return pictures;
  }, "labels");
}

// The annotate piece full, once its zoom has settled, for six frames, every one compared with
// the straightforward drawing: its labels stand still and are kept while its column spins.
TEST_F(RenderShortcutsTest, AnnotateFramesKeepingTheirLabelsDrawTheSameEveryWay) {
  std::vector<std::string> ways[2];
  for (int way = 0; way < 2; ++way) {
    StartWay(Way::kMainThread, 2, 2);  // the frames until the zoom settles draw next to nothing
    shell.pieceClock = shell.frameClock = PlatformTickCount();
    auto piece = std::make_unique<AnnotatePiece>();
    for (const char c : Prose(AnnotatePiece::kTextCapacity - 1)) piece->Key(c);
    for (int frame = 0; frame < 90; ++frame) NextFrame(*piece);
    ResizeSurface(390, 844);
    SurfacePixels();  // no line waits while the switch changes
    renderSwitches.shortcuts = way == 0;
    for (int frame = 0; frame < 6; ++frame) {
      NextFrame(*piece);
      ways[way].push_back(PictureHash());
    }
    renderSwitches.shortcuts = true;
  }
  EXPECT_EQ(ways[0], ways[1]);
}

// ---- the heaviest state of every piece

struct PieceCase {
  const char* name;
  int32_t width, height;
  int frames;
};

TEST_F(RenderShortcutsTest, EveryPiecesHeaviestStateDrawsTheSameEveryWay) {
  for (const HeavyState& heavy : HeavyStates()) {
    const PieceCase sizes[] = {{heavy.name, 1920, 1080, 2}, {heavy.name, 333, 187, 1}};
    for (const PieceCase& c : sizes) {
      std::vector<Outcome> ways[2];
      for (int way = 0; way < 2; ++way) {
        StartWay(way == 0 ? Way::kThreaded : Way::kPlain, c.width, c.height);
        renderSwitches.shortcuts = true;
        std::unique_ptr<Piece> piece = heavy.build();
        SurfacePixels();  // no line waits while the switch changes
        versionAtStart = renderer.surfaceVersion;
        renderSwitches.shortcuts = way == 0;
        for (int frame = 0; frame < c.frames; ++frame) {
          NextFrame(*piece);
          ways[way].push_back(Capture());
        }
        // The words of one more frame, as an export writes them.
        HeadlessAdvanceClock(kFrameMs);
        ClearSurface();
        ways[way].push_back(Capture(ExportWords([&] { piece->Draw(); })));
        renderSwitches.shortcuts = true;
        renderSwitches.secondThread = secondThreadAtStart;
      }
      for (size_t i = 0; i < ways[0].size(); ++i)
        ExpectSame(ways[0][i], ways[1][i], std::string(c.name) + " " + std::to_string(c.width) + " frame " + std::to_string(i));
    }
  }
}

}  // namespace
