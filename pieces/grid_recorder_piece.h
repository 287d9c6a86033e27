// The piece of key '7': a grid of 40 by 40 cells that records the rhythm of typing. Each typed
// character is placed in the cursor's cell with the time of its keystroke; a separator (space,
// Enter, line feed, an arrow) closes the word, which then crawls to the right along its row, one
// letter at a time jumping ahead of the others, pausing between jumps as long as the typing
// paused between those letters. Up to 1000 letters and 100 words; backspace removes letters only
// from the word being typed.
#pragma once

#include "pieces/piece.h"

struct GridLetter {
  uint8_t character = 0;
  // The keystroke's time stamp; once the next letter of the word is placed, the interval
  // between the two keystrokes: the pause before this letter's replay step.
  int32_t time = 0;
  int32_t targetX = 0, targetY = 0;  // the cell the letter is heading for
  float x = 0, y = 0;                // drawn position in cells, eased toward the target
  int32_t inWord = 1;                // 0 only for a placed letter no word has collected yet
  int32_t used = 0;
  int32_t prev = -1;  // the letter typed before it in the same word, or -1
};

struct GridWord {
  static constexpr int32_t kCapacity = 10;
  GridLetter* wordLetters[kCapacity] = {};  // in replay order
  int32_t lastStepTime = 0;                 // ElapsedMs of the last replay step
  int32_t count = 0;                        // 1 to 10 once formed
  int32_t replayIndex = 0;                  // the next letter to move
  uint8_t active = 0;                       // 1 once formed; never cleared
  int32_t replayX = 0, replayY = 0;         // the cell the next moving letter jumps to
};

class GridRecorderPiece : public Piece {
 public:
  static constexpr int8_t kId = 7;
  static constexpr int32_t kLetterCount = 1000;
  static constexpr int32_t kWordCount = 100;
  static constexpr int32_t kCells = 40;

  GridRecorderPiece() : Piece(kId) {}
  void Draw() override;
  void Key(int32_t code) override;

 private:
  friend struct PieceProbe<GridRecorderPiece>;

  struct State {
    GridLetter letters[kLetterCount];
    GridWord words[kWordCount];
    int32_t lastLetter = -1;  // the last letter of the word being typed; -1 when none is
    int32_t cursorX = 20;     // 0 to 39
    int32_t cursorY = 20;
  };

  void PlaceLetter(int32_t code);
  void FormWord();

  State state;
};
