// A piece on its own, under a virtual clock: the renderer started on a 1024 x 768 window, the
// piece clock at 0, and helpers to type, move the clock on, draw frames and capture exports.
#pragma once

#include <string>

#include "pieces/piece.h"
#include "shell/shell.h"
#include "tests/support/test_support.h"

class PieceFixture : public testing::Test {
 protected:
  void SetUp() override {
    StartRenderer(1024, 768);
    shell.pieceClock = shell.frameClock = 0;  // ElapsedMs() reads the virtual tick count
  }
  // Sets ElapsedMs() to ms.
  void At(uint32_t ms) { HeadlessAdvanceClock(ms - PlatformTickCount()); }
  static void Type(Piece& piece, const std::string& text) {
    for (char c : text) piece.Key(int32_t(uint8_t(c)));
  }
  // Bytes as a paste delivers them: signed.
  static void Paste(Piece& piece, const std::string& text) {
    for (char c : text) piece.Key(int32_t(int8_t(c)));
  }
  // One frame: clear, draw; returns the words an export of it would hold.
  static std::string Frame(Piece& piece) {
    ClearSurface();
    return ExportWords([&] { piece.Draw(); });
  }
};
