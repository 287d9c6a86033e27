#include "tests/support/heavy_states.h"

#include "pieces/annotate_piece.h"
#include "pieces/ball_piece.h"
#include "pieces/chain_piece.h"
#include "pieces/char_map_piece.h"
#include "pieces/drum_piece.h"
#include "pieces/grid_recorder_piece.h"
#include "pieces/launch_piece.h"
#include "pieces/lines_piece.h"
#include "pieces/piece_factory.h"
#include "pieces/ring_piece.h"
#include "pieces/title_piece.h"
#include "pieces/tree_piece.h"
#include "platform/headless/headless_platform.h"
#include "render/surface.h"
#include "shell/shell.h"
#include "tests/support/piece_probe.h"

namespace {

constexpr char kProse[] =
    "Glyphorama draws what you type as letters that turn, curl and fly away. The quick brown fox "
    "jumps over the lazy dog; pack my box with five dozen liquor jugs! How vexingly quick daft "
    "zebras jump? Sphinx of black quartz, judge my vow. Waltz, bad nymph, for quick jigs vex. ";

// The piece becomes current now: its clock starts at 0.
template <typename P>
std::unique_ptr<P> Start() {
  shell.pieceClock = shell.frameClock = PlatformTickCount();
  return std::make_unique<P>();
}

void Type(Piece& piece, const std::string& text) {
  for (char c : text) piece.Key(int32_t(uint8_t(c)));
}

// Bytes as a paste delivers them: signed.
void Paste(Piece& piece, const std::string& text) {
  for (char c : text) piece.Key(int32_t(int8_t(c)));
}

void Frames(Piece& piece, int count) {
  for (int i = 0; i < count; ++i) NextFrame(piece);
}

std::unique_ptr<Piece> Title() {
  auto piece = Start<TitlePiece>();
  HeadlessAdvanceClock(8000);  // everything shown and grown
  return piece;
}

// 65,535 characters pasted, with paragraphs: every code turns the chain.
std::unique_ptr<Piece> Chain() {
  auto piece = Start<ChainPiece>();
  HeadlessAdvanceClock(1000);
  Paste(*piece, Prose(ChainPiece::kTextCapacity - 1, 300));
  return piece;
}

// 100 sentences launched two frames apart, all in flight, and then a pasted line of 65,535
// characters that cannot launch while every sentence is in flight.
std::unique_ptr<Piece> Launch() {
  auto piece = Start<LaunchPiece>();
  HeadlessAdvanceClock(1000);
  for (int i = 0; i < LaunchPiece::kSentenceCount; ++i) {
    Type(*piece, "the quick brown fox jumps over the lazy dog.");
    Frames(*piece, 2);
  }
  Paste(*piece, Prose(LaunchPiece::kTextCapacity - 1));
  return piece;
}

std::unique_ptr<Piece> Annotate() {
  auto piece = Start<AnnotatePiece>();
  HeadlessAdvanceClock(1000);
  Paste(*piece, Prose(AnnotatePiece::kTextCapacity));
  Frames(*piece, 30);  // the zoom settles
  return piece;
}

// Every cell filled, then the ball let loose for six seconds.
std::unique_ptr<Piece> Ball() {
  auto piece = Start<BallPiece>();
  HeadlessAdvanceClock(1000);
  Type(*piece, Prose(BallPiece::kGridSize * BallPiece::kGridSize));
  Frames(*piece, 100);
  return piece;
}

// The ring full, and time enough for copies to stand all the way up the screen.
std::unique_ptr<Piece> Ring() {
  auto piece = Start<RingPiece>();
  HeadlessAdvanceClock(1000);
  Type(*piece, Prose(RingPiece::kRingSize));
  Frames(*piece, 110);
  return piece;
}

// Every line typed to its capacity and curled.
std::unique_ptr<Piece> Lines() {
  auto piece = Start<LinesPiece>();
  HeadlessAdvanceClock(1000);
  const std::string prose = Prose(LinesPiece::kLineCount * LinesPiece::kEvenLineCapacity);
  size_t at = 0;
  for (int32_t line = 0; line < LinesPiece::kLineCount; ++line) {
    const int32_t n = line % 2 == 0 ? LinesPiece::kEvenLineCapacity : LinesPiece::kOddLineCapacity;
    Type(*piece, prose.substr(at, size_t(n)));
    at += size_t(n);
    piece->Key(13);
  }
  Frames(*piece, 60);
  return piece;
}

// A full drum pasted in one go: every character fixed at the same turn of the drum.
std::unique_ptr<Piece> DrumPasted() {
  auto piece = Start<DrumPiece>();
  HeadlessAdvanceClock(1000);
  Paste(*piece, Prose(DrumPiece::kLetterCount));
  return piece;
}

// The records a full drum has when its characters were typed one a frame: each at its own turn.
// Typing them so would draw the drum once for every character, so they are written directly.
std::unique_ptr<Piece> TypedDrum(const std::string& text) {
  auto piece = Start<DrumPiece>();
  auto& drum = StateOf(*piece);
  for (int32_t i = 0; i < DrumPiece::kLetterCount; ++i) {
    drum.letters[i] = {1, float(i % 35), -float(i), uint8_t(text[size_t(i) % text.size()])};
  }
  drum.usedCount = DrumPiece::kLetterCount;
  drum.drumAngle = float(DrumPiece::kLetterCount);
  drum.cursorColumn = float(DrumPiece::kLetterCount % 35);
  return piece;
}

std::unique_ptr<Piece> DrumTyped() { return TypedDrum(Prose(4096)); }

std::unique_ptr<Piece> DrumTypedAt() { return TypedDrum("@"); }

// 100 words of ten letters, typed with the pauses of a person typing, replaying.
std::unique_ptr<Piece> GridRecorder() {
  auto piece = Start<GridRecorderPiece>();
  HeadlessAdvanceClock(1000);
  const std::string prose = Prose(4096);
  uint32_t pause = 7;
  for (int32_t word = 0; word < GridRecorderPiece::kWordCount; ++word) {
    for (int32_t letter = 0; letter < GridWord::kCapacity; ++letter) {
      pause = pause * 1103515245u + 12345u;
      HeadlessAdvanceClock(40 + (pause >> 16) % 200);
      piece->Key(uint8_t(prose[size_t(word * 10 + letter)] == ' ' ? 'x' : prose[size_t(word * 10 + letter)]));
    }
    piece->Key(32);
  }
  Frames(*piece, 20);
  return piece;
}

// Every character code typed once, then each typed again elsewhere: all 256 letters gliding.
std::unique_ptr<Piece> CharMap() {
  auto piece = Start<CharMapPiece>();
  HeadlessAdvanceClock(1000);
  for (int pass = 0; pass < 2; ++pass) {
    for (int code = 0; code < 256; ++code) piece->Key(int32_t(int8_t(uint8_t(code))));
    Frames(*piece, 2);
  }
  return piece;
}

// 70,000 characters: runs of ten typed from five characters back, so that every run branches
// off the one before it.
std::unique_ptr<Piece> Tree() {
  auto piece = Start<TreePiece>();
  HeadlessAdvanceClock(1000);
  const std::string prose = Prose(4096);
  size_t typed = 0;
  while (typed < 70000) {
    for (int i = 0; i < 10; ++i, ++typed) piece->Key(uint8_t(prose[typed % prose.size()]));
    for (int i = 0; i < 5; ++i) piece->Key(KEY_LEFT);
  }
  Frames(*piece, 3);
  return piece;
}

}  // namespace

std::string Prose(size_t length, size_t lineBreakEvery) {
  std::string text;
  text.reserve(length);
  for (size_t i = 0; text.size() < length; ++i) {
    if (lineBreakEvery != 0 && i % lineBreakEvery == lineBreakEvery - 1) {
      text += '\r';
      if (text.size() < length) text += '\n';
      continue;
    }
    text += kProse[i % (sizeof kProse - 1)];
  }
  return text;
}

void NextFrame(Piece& piece) {
  HeadlessAdvanceClock(kFrameMs);
  ClearSurface();
  piece.Draw();
  PresentSurface();
}

const std::vector<HeavyState>& HeavyStates() {
  static const std::vector<HeavyState> states = {
      {"title", Title},
      {"chain", Chain},
      {"launch", Launch},
      {"annotate", Annotate},
      {"ball", Ball},
      {"ring", Ring},
      {"lines", Lines},
      {"drum_pasted", DrumPasted},
      {"drum_typed", DrumTyped},
      {"drum_typed_at", DrumTypedAt},
      {"grid_recorder", GridRecorder},
      {"char_map", CharMap},
      {"tree", Tree},
  };
  return states;
}
