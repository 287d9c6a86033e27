// The ring piece: the turning ring and its cursor, releases from the passing place, the
// floating copies and their limit, and the keys.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "pieces/ring_piece.h"
#include "piece_test_support.h"
#include "render/primitives.h"
#include "render/text/stroke_font.h"
#include "tests/support/piece_probe.h"

namespace {

class RingPieceTest : public PieceFixture {
 protected:
  static std::string Ring(const RingPiece& piece) { return std::string(StateOf(piece).ring, RingPiece::kRingSize); }
  static int32_t CursorPosition(const RingPiece& piece) { return StateOf(piece).cursorPosition; }
  static int32_t InFlight(const RingPiece& piece) {
    int32_t n = 0;
    for (const auto& letter : StateOf(piece).floatingLetters) n += letter.active;
    return n;
  }
  static std::string Ledge() { return ExportWords([] { DrawQuadFilled(0.15f, 0, 0, 0.25f, 0.025f, 0); }); }
  // What a frame draws after the ledge: the copies in flight.
  static std::string Copies(const std::string& frame) {
    const std::string ledge = Ledge();
    const size_t at = frame.find(ledge);
    return at == std::string::npos ? "no ledge" : frame.substr(at + ledge.size());
  }
  // A copy just released: at the ledge's corner, upside down.
  static std::string NewCopy(int32_t code) {
    return ExportWords([&] {
      PushTransform();
      Translate(0.25f, 0, 0);
      Scale(-0.035f, -0.035f, -0.035f);
      DrawGlyph(code);
      PopTransform();
    });
  }
};

TEST_F(RingPieceTest, ANewRingShowsItsTurningCursorAndTheLedge) {
  auto paths = [](const std::string& words) {
    size_t n = 0;
    for (size_t at = words.find(" m "); at != std::string::npos; at = words.find(" m ", at + 1)) ++n;
    return n;
  };
  auto piece = std::make_unique<RingPiece>();
  std::string words = Frame(*piece);
  EXPECT_EQ(Copies(words), "");
  EXPECT_EQ(paths(words), 2u + 2u);             // the filled cursor and the ledge, nothing else
  EXPECT_FALSE(SurfacePixels().Pixel(369, 719));  // the cursor at position 0, below the turn
  EXPECT_FALSE(SurfacePixels().Pixel(660, 392));  // the ledge

  At(500);
  EXPECT_EQ(paths(Frame(*piece)), 4u + 2u);  // the cursor is an outline now

  At(8100);  // a quarter turn clockwise: position 0 is left of the centre of the turn
  Frame(*piece);
  EXPECT_FALSE(SurfacePixels().Pixel(61, 433));
  EXPECT_TRUE(SurfacePixels().Pixel(369, 719));
}

TEST_F(RingPieceTest, APlaceReleasesOneCopyEachTimeItPasses) {
  auto piece = std::make_unique<RingPiece>();
  piece->Key('a');
  Frame(*piece);  // the place passing at first, 23, holds nothing
  At(24119);
  EXPECT_EQ(Copies(Frame(*piece)), "");
  At(24120);  // 67 x 360 ms: position 0 passes
  EXPECT_EQ(Copies(Frame(*piece)), NewCopy('a'));
  for (uint32_t t = 24180; t < 24480; t += 60) {
    At(t);
    Frame(*piece);
  }
  EXPECT_EQ(InFlight(*piece), 1);
  At(24120 + 32400 - 1);
  Frame(*piece);
  EXPECT_EQ(InFlight(*piece), 1);
  At(24120 + 32400);  // one turn later
  Frame(*piece);
  EXPECT_EQ(InFlight(*piece), 2);
}

TEST_F(RingPieceTest, TheFirstFrameReleasesThePlaceAtPosition23) {
  auto piece = std::make_unique<RingPiece>();
  Type(*piece, "abcdefghijklmnopqrstuvwx");
  EXPECT_EQ(Copies(Frame(*piece)), NewCopy('x'));
  At(359);
  Frame(*piece);
  EXPECT_EQ(InFlight(*piece), 1);
}

TEST_F(RingPieceTest, KeysWriteAtTheCursorAndRunItRoundTheRing) {
  std::string ninetyOne;
  for (int i = 0; i < 91; ++i) ninetyOne += char('!' + i);
  struct Case {
    std::vector<int32_t> keys;
    std::vector<std::pair<int, char>> places;  // places that are not 0 afterwards
    int32_t cursor;
  } cases[] = {
      {{'a', 'b'}, {{0, 'a'}, {1, 'b'}}, 2},
      {{KEY_BACKSPACE}, {{89, ' '}}, 89},
      {{'a', 'b', KEY_BACKSPACE}, {{0, 'a'}, {1, ' '}}, 1},
      {{KEY_ENTER, KEY_LINE_FEED}, {{0, ' '}, {1, ' '}}, 2},
      {{KEY_LEFT}, {}, 89},
      {{KEY_LEFT, KEY_RIGHT, KEY_RIGHT}, {}, 1},
      {{KEY_UP, KEY_DOWN, '\t', -23}, {{0, char(KEY_UP)}, {1, char(KEY_DOWN)}, {2, '\t'}, {3, char(0xE9)}}, 4},
  };
  for (const Case& c : cases) {
    auto piece = std::make_unique<RingPiece>();
    for (int32_t key : c.keys) piece->Key(key);
    std::string ring(90, '\0');
    for (auto [at, character] : c.places) ring[size_t(at)] = character;
    EXPECT_EQ(Ring(*piece), ring) << c.cursor;
    EXPECT_EQ(CursorPosition(*piece), c.cursor);
  }
  auto piece = std::make_unique<RingPiece>();
  Type(*piece, ninetyOne);  // the 91st overwrites position 0
  EXPECT_EQ(Ring(*piece), ninetyOne.back() + ninetyOne.substr(1, 89));
  EXPECT_EQ(CursorPosition(*piece), 1);
}

TEST_F(RingPieceTest, NinetyCopiesAtMostAndNeverOfSpacesTabsOrZeros) {
  auto piece = std::make_unique<RingPiece>();
  for (char c : {' ', '\t', '\0'}) piece->ReleaseLetter(c);
  EXPECT_EQ(InFlight(*piece), 0);
  for (int i = 0; i < 91; ++i) piece->ReleaseLetter('a');
  EXPECT_EQ(InFlight(*piece), 90);
  At(1000);  // the passing place, 25, is empty
  for (int frame = 1; frame <= 99; ++frame) Frame(*piece);
  EXPECT_EQ(InFlight(*piece), 90);
  for (int frame = 100; frame <= 102; ++frame) Frame(*piece);
  EXPECT_EQ(InFlight(*piece), 0);  // risen above y = -1 after about 101 frames
  piece->ReleaseLetter('b');
  EXPECT_EQ(Copies(Frame(*piece)), NewCopy('b'));
}

TEST_F(RingPieceTest, AFullRingKeepsAboutSeventeenCopiesInFlight) {
  auto piece = std::make_unique<RingPiece>();
  std::string text(70000, ' ');
  for (size_t i = 0; i < text.size(); ++i) text[i] = char('a' + i % 26);
  Paste(*piece, text);
  EXPECT_EQ(CursorPosition(*piece), 70000 % 90);
  for (uint32_t t = 0; t < 60000; t += 60) {
    At(t);
    piece->Draw();
  }
  EXPECT_GE(InFlight(*piece), 16);
  EXPECT_LE(InFlight(*piece), 17);
  EXPECT_EQ(renderer.transformDepth, 0);
}

}  // namespace
