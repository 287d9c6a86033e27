// The heaviest state of every piece, built through the piece's own keys (and, for the drum
// typed one character a frame, through its records): the frames the benchmarks time and the
// test that draws every state with and without the renderer's shortcuts.
//
// A builder expects the renderer started (any size: no piece reads it) and the headless clock;
// it makes its piece current by setting the piece clock, types, lets time pass and draws the
// frames its state needs, and returns the piece ready for its next frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pieces/piece.h"

struct HeavyState {
  const char* name;
  std::unique_ptr<Piece> (*build)();
};

// Every state, the piece's name first: title, chain, launch, annotate, ball, ring, lines, drum
// (pasted text, typed text, typed '@'), grid recorder, character map, tree.
const std::vector<HeavyState>& HeavyStates();

// Ordinary prose, `length` bytes of it, with a line break (CR LF) every `lineBreakEvery` bytes
// (none for 0).
std::string Prose(size_t length, size_t lineBreakEvery = 0);

// One frame as the shell draws it, with the virtual clock moved on by a frame first.
void NextFrame(Piece& piece);
