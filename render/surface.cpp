#include "render/surface.h"

#include "render/text/glyph_twins.h"
#include "render/render_state.h"
#include "render/shortcuts.h"
#include "render/text/stroke_font.h"
#include "render/text/string_layer.h"
#include "render/geometry/transform.h"
#include "render/raster/line_tables.h"

RenderState renderer;

namespace {

// Colours are packed red, green, blue from the low byte up; only each argument's low byte
// counts. The nearer of black and white by distance in RGB space: white when r + g + b > 382.5.
bool NearerIsWhite(int32_t r, int32_t g, int32_t b) { return (r & 0xFF) + (g & 0xFF) + (b & 0xFF) >= 383; }

}  // namespace

void InitRenderer() {
  BuildStrokeFont();
  CreateSurface();
  Rotate(0, 0, 0, 0);
}

void ResizeSurface(int32_t width, int32_t height) {
  renderer.surfaceWidth = width < 0 ? 0 : width;
  renderer.surfaceHeight = height < 0 ? 0 : height;
  CreateSurface();
}

void CreateSurface() {
  RenderState& r = renderer;
  const int32_t width = r.surfaceWidth, height = r.surfaceHeight;
  r.centreY = float(height) * 0.5f;
  r.centreX = float(width) * 0.5f;
  r.unitScale = float(height >= width ? width : height);
  // A surface that cannot be allocated stays empty: frames go on, and draw nothing.
  r.surfaceLines.Drop();
  ForgetKeptStrings();
  r.surfaceBitmap.Allocate(width, height);
  r.surfaceLines.UseRenderThread(SecondThreadOn());
  LookForGlyphTwinsAfresh();
  SetFillColor(255, 255, 255);
  SetLineColor(0, 0, 0);
  ClearSurface();
}

void ClearSurface() {
  EndStringEpoch();
  renderer.surfaceLines.Drop();  // the fill covers them
  renderer.surfaceBitmap.Fill(renderer.fillWhite);
  ++renderer.paintEpoch;  // a new surface is cleared too
  ++renderer.surfaceVersion;
}

const Bitmap& SurfacePixels() {
  SettleKeptStrings();
  renderer.surfaceLines.Draw();
  return renderer.surfaceBitmap;
}

uint64_t SurfaceVersion() { return renderer.surfaceVersion; }

void SetFillColor(int32_t r, int32_t g, int32_t b) { renderer.fillWhite = NearerIsWhite(r, g, b); }

void SetLineColor(int32_t r, int32_t g, int32_t b) {
  const bool white = NearerIsWhite(r, g, b);
  if (white != renderer.lineWhite) {
    SettleKeptStrings();  // in the colour they were kept in
    ++renderer.paintEpoch;
  }
  renderer.lineWhite = white;
}

void ShutdownRenderer() {
  RenderState& r = renderer;
  r.surfaceWidth = r.surfaceHeight = 0;
  r.surfaceLines.Drop();
  r.surfaceLines.UseRenderThread(false);
  r.surfaceBitmap.Release();
  r.centreX = r.centreY = r.unitScale = 0;
  r.fillWhite = true;
  r.lineWhite = false;
  ResetTransform();
  r.exportSink = nullptr;
  // The caches too, as at the program's start. The paint epoch and the surface's version go on
  // counting, so that nothing kept from before the shutdown can be taken for a glyph drawn after.
  ForgetRecentCosineSines();
  ForgetTextCaches();
  ForgetKeptStrings();
  LookForGlyphTwinsAfresh();
  ForgetLineTables();
}
