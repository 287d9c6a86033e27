/*
 * Draws each frame from the elapsed time alone and keeps nothing between frames. Two transform
 * scopes follow one another. The first holds the strings that grow and turn, in nested scopes so
 * that one turn does not carry over into the next; the second holds the instructions and the
 * cursor, which is drawn in every frame.
 */
#include "pieces/title_piece.h"

#include "pieces/clock.h"
#include "pieces/cursor.h"
#include "render/text/stroke_font.h"
#include "render/geometry/transform.h"

namespace {

constexpr char kProductName[] = " Glyphorama";
constexpr char kCredit[] = " Glyph Team 01/00 ";
constexpr char kFirstAcknowledgement[] = "    after the Type Sketches, Studio Lab";
constexpr char kSecondAcknowledgement[] = "\r           and the Print Workshop, 2000";
constexpr char kInstructions[] =
    "instructions: navigation  - Type numbers to move between pieces.\r"
    "\t\t\t           exploration - Try typing letters, spacebar, enter, backspace, and arrow keys.\r"
    "\t\t\t                         Press escape to exit";

static_assert(sizeof kProductName - 1 == 11 && sizeof kCredit - 1 == 18);
static_assert(sizeof kFirstAcknowledgement - 1 == 39 && sizeof kSecondAcknowledgement - 1 == 40);
static_assert(sizeof kInstructions - 1 == 205);

}  // namespace

void TitlePiece::Draw() {
  const int32_t t = ElapsedMs();
  PushTransform();
  if (t > 3000) {
    // Growth: from 0 at 3000 ms to 0.04 at 7000 ms.
    const float s = t > 7000 ? 0.04f : float(t - 3000) * 0.00025f * 0.04f;
    // Placed before the scaling, so the offset stays 0.3 while s grows: at 5000 ms s is 2000 *
    // 0.00025 * 0.04 = 0.02.
    Translate(-0.3f, 0, 0);
    Scale(s, s, s);

    PushTransform();
    Scale(2, 2, 2);
    Rotate(float(t) * 0.1f, 0, 1, 1);
    DrawCurvedString(kProductName, -2.0f);
    PopTransform();

    PushTransform();
    Rotate(float(t) * 0.05f, 1, 0, 1);
    DrawCurvedString(kCredit, 1.0f);
    PopTransform();

    PushTransform();
    Scale(0.5f, 0.5f, 0.5f);
    Rotate(float(t) * 0.033333335f, 1, 0, 1);  // the float nearest 1/30
    DrawCurvedString(kFirstAcknowledgement, -1.2f);
    DrawCurvedString(kSecondAcknowledgement, -1.0f);
    PopTransform();
  }
  PopTransform();

  PushTransform();
  Scale(0.0185f, 0.0185f, 1.0f);
  if (t > 6000) {
    Translate(-32, 15, 0);
    DrawString(kInstructions);
    // Drops the instructions' offset and scale, so the cursor below starts again from the outer
    // transform, at 0.02 instead of 0.0185.
    PopTransform();
    PushTransform();
    Scale(0.02f, 0.02f, 0.02f);
  }
  DrawCursor(t, -16, 0.7f, 0, -15, -1, 0);
  PopTransform();
}
