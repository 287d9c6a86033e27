// Helpers shared by the test suites: a renderer on a virtual window, a captured export, and
// bitmaps as text pictures.
#pragma once

#include <string>

#include "platform/headless/headless_platform.h"
#include "export/illustrator_export.h"
#include "render/raster/raster.h"
#include "render/render_state.h"
#include "render/surface.h"
#include "render/geometry/transform.h"

// The renderer in its start state on a surface of the given size, the virtual clock at 0.
inline void StartRenderer(int32_t width, int32_t height) {
  ShutdownRenderer();
  HeadlessReset({width, height, 0});
  ResizeSurface(width, height);
  InitRenderer();
}

// Runs draw while an export is being written and returns the words it wrote.
template <typename Draw>
std::string ExportWords(Draw draw) {
  IllustratorWords words;
  words.Stream().OpenMemory();
  SetExportSink(&words);
  draw();
  SetExportSink(nullptr);
  return words.Stream().Text();
}

// One text row per pixel row: '#' for black, '.' for white.
inline std::string Picture(const Bitmap& bitmap) {
  std::string out;
  for (int32_t y = 0; y < bitmap.height; ++y) {
    for (int32_t x = 0; x < bitmap.width; ++x) out += bitmap.Pixel(x, y) ? '.' : '#';
    out += '\n';
  }
  return out;
}

inline Bitmap WhiteBitmap(int32_t width, int32_t height) {
  Bitmap bitmap;
  bitmap.Allocate(width, height);
  bitmap.Fill(true);
  return bitmap;
}
