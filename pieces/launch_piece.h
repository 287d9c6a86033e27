// The piece of key '1': the typed line is drawn as a short arc of text that always covers about
// the same length of arc. A finished sentence, Enter or a 45th character launches the line: it
// becomes a sentence that starts where the line was drawn, then spins, curls up into a ring of
// text, grows and drifts up and to the right until it leaves the screen.
//
// Limits: the line holds at most 65,535 characters (a character arriving when it is full is
// dropped); at most 100 sentences are in flight, and a launch with none free does nothing.
#pragma once

#include <cstdint>

#include "pieces/piece.h"

class LaunchPiece : public Piece {
 public:
  static constexpr int8_t kId = 1;
  static constexpr int32_t kTextCapacity = 65536;  // characters and the terminating zero
  static constexpr int32_t kSentenceCount = 100;

  LaunchPiece() : Piece(kId) {}
  void Draw() override;
  void Key(int32_t code) override;
  // Turns the typed line into a sentence in flight and empties the line.
  virtual void Launch();

 private:
  friend struct PieceProbe<LaunchPiece>;

  // A launched line. Only `active` means anything until the record is taken by a launch.
  struct Sentence {
    char text[kTextCapacity];  // zero-terminated
    float angle;               // turn about z, degrees
    float bend;                // turn between consecutive characters, degrees
    float scale;
    float x, y;  // position of the first character, world units
    int32_t length;
    bool active = false;
  };

  // Stores one character at the end of the line, unless the line is full.
  void Append(char c);

  struct State {
    int32_t typedLength = 0;
    char typedLine[kTextCapacity] = {};  // zero-terminated
    // How many characters of the line are not sentence ends ('.', '!', '?'), kept as the line
    // changes, so that a sentence end need not count them again.
    int32_t otherCount = 0;
    Sentence sentences[kSentenceCount];
  };

  State state;
};
