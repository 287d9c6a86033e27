// glyphorama-font-specimen OUT.png: draws every glyph of the stroke font in a grid, with a few
// lines of sample text at several sizes, through the program's own renderer.
#include <cstdio>

#include "render/text/stroke_font.h"
#include "render/surface.h"
#include "render/geometry/transform.h"
#include "tools/image_files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: glyphorama-font-specimen OUT.png\n");
    return 2;
  }
  ResizeSurface(1200, 900);
  InitRenderer();

  // 94 glyphs, 16 a row, each cell 0.08 x 0.1 units; one unit is 900 pixels here.
  PushTransform();
  Translate(-0.62f, -0.4f, 0);
  Scale(0.06f, 0.06f, 0.06f);
  for (int code = 33; code <= 126; ++code) {
    const int index = code - 33;
    PushTransform();
    Translate(float(index % 16) * 1.3f, float(index / 16) * 1.55f, 0);
    DrawGlyph(code);
    PopTransform();
  }
  PopTransform();

  const char* samples[] = {"The quick brown fox jumps over the lazy dog.",
                           "SPHINX OF BLACK QUARTZ, JUDGE MY VOW! 0123456789",
                           "(a+b)*c = {d/e} <f> [g] ~h^ |i| 'j' \"k\" #l $m %n &o @p ;q: _r `s ?"};
  const float sizes[] = {0.028f, 0.02f, 0.011f};
  float y = 0.16f;
  for (float size : sizes) {
    for (const char* text : samples) {
      PushTransform();
      Translate(-0.62f, y, 0);
      Scale(size, size, size);
      DrawString(text);
      PopTransform();
      y += size * StrokeFont::kLineStep;
    }
    y += 0.01f;
  }
  return WritePng(argv[1], SurfacePixels()) ? 0 : 1;
}
