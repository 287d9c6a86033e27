// Helpers shared by the test suites: a renderer on a virtual window, a captured export, and
// bitmaps as text pictures.
#pragma once

#include <string>

#include "platform/headless/headless_platform.h"
#include "render/export_stream.h"
#include "render/raster.h"
#include "render/surface.h"
#include "render/transform.h"

// The renderer in its start state on a virtual window of the given size.
inline void StartRenderer(int32_t width, int32_t height) {
  ShutdownRenderer();
  HeadlessReset({width, height, 0});
  InitRenderer(PlatformCreateWindow(width, height));
}

// Runs draw with the export switch set and returns the words it wrote.
template <typename Draw>
std::string ExportWords(Draw draw) {
  exportStream.OpenMemory();
  exportActive = true;
  draw();
  exportActive = false;
  std::string words = exportStream.Text();
  exportStream.Close();
  return words;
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
