#include "shell/transition.h"

#include "render/text/stroke_font.h"
#include "render/surface.h"
#include "render/geometry/transform.h"
#include "shell/session_playing.h"
#include "shell/session_recording.h"
#include "shell/shell.h"

namespace {

// Spins until ElapsedMs() has moved on by `ms` from its value now; no message is handled.
void BusyWait(int32_t ms) {
  // A replay spins exactly `ms` times; a recording and a play reckon with that.
  RecordBusyWait(ms);
  PlayBusyWait(ms);
  const int32_t start = ElapsedMs();
  while (ElapsedMs() - start < ms) PlatformSpin();
}

void ResetClocks() { shell.pieceClock = shell.frameClock = PlatformTickCount(); }

}  // namespace

void RunTransition() {
  if (!shell.nextPiece) return;
  if (shell.currentPiece) {
    // The lower id enters from the left: leaving the title (105) always does.
    const bool fromLeft = shell.currentPiece->id > shell.nextPiece->id;
    const float offset = fromLeft ? -1.0f : 1.0f;
    const float step = fromLeft ? 0.1f : -0.1f;

    PushTransform();  // carries the accumulated slide
    for (float k = 0; k < 1.0f; k += 0.1f) {
      ClearSurface();
      shell.currentPiece->Draw();
      PushTransform();
      Translate(offset, 0, 0);
      // The new piece is drawn at ElapsedMs() 0 in every slide frame.
      const uint32_t savedPieceClock = shell.pieceClock, savedFrameClock = shell.frameClock;
      ResetClocks();
      shell.nextPiece->Draw();
      shell.pieceClock = savedPieceClock;
      shell.frameClock = savedFrameClock;
      PresentSurface();
      PopTransform();
      Translate(step, 0, 0);
      BusyWait(10);
    }
    PopTransform();
    ResetClocks();

    // The new piece at rest, with the digit of its key.
    PushTransform();
    ClearSurface();
    shell.nextPiece->Draw();
    Translate(-0.6f, -0.4f, 0);
    Scale(0.1f, 0.1f, 0.1f);
    DrawGlyph(shell.nextPiece->id == 10 ? '0' : '0' + shell.nextPiece->id);
    PresentSurface();
    PopTransform();
    BusyWait(500);
    ResetClocks();
  }
  shell.currentPiece = std::move(shell.nextPiece);
}
