#include "render/surface.h"

#include "render/export_stream.h"
#include "render/stroke_font.h"
#include "render/transform.h"

PlatformWindow* windowDC = nullptr;
Rect windowRect = {0, 0, 0, 0};
Rect surfaceRect = {0, 0, 0, 0};
Bitmap surfaceBitmap;
LineQueue surfaceLines;
float centreX = 0, centreY = 0, unitScale = 0;
bool fillWhite = true;
bool lineWhite = false;
uint64_t surfaceVersion = 0;

namespace {

// Colours are packed red, green, blue from the low byte up; only each argument's low byte
// counts. The nearer of black and white by distance in RGB space: white when r + g + b > 382.5.
bool NearerIsWhite(int32_t r, int32_t g, int32_t b) { return (r & 0xFF) + (g & 0xFF) + (b & 0xFF) >= 383; }

}  // namespace

void InitRenderer(PlatformWindow* window) {
  windowDC = window;
  BuildStrokeFont();
  CreateSurface();
  Rotate(0, 0, 0, 0);
}

void ResizeSurface(PlatformWindow* window) {
  windowRect = PlatformWindowRect(window);
  CreateSurface();
}

void CreateSurface() {
  // Differences in 64 bits: a rectangle from the platform may be anything.
  int64_t w = int64_t(windowRect.right) - windowRect.left;
  int64_t h = int64_t(windowRect.bottom) - windowRect.top;
  int32_t width = int32_t(w < 0 ? 0 : w > INT32_MAX ? INT32_MAX : w);
  int32_t height = int32_t(h < 0 ? 0 : h > INT32_MAX ? INT32_MAX : h);
  surfaceRect = {0, 0, width, height};
  centreY = float(height) * 0.5f;
  centreX = float(width) * 0.5f;
  unitScale = float(height >= width ? width : height);
  // A surface that cannot be allocated stays empty: frames go on, and draw nothing.
  surfaceLines.Drop();
  surfaceBitmap.Allocate(width, height);
  SetFillColor(255, 255, 255);
  SetLineColor(0, 0, 0);
  ClearSurface();
}

void ClearSurface() {
  surfaceLines.Drop();  // the fill covers them
  surfaceBitmap.Fill(fillWhite);
  ++surfaceVersion;
}

void PresentSurface() {
  if (windowDC) PlatformPresent(windowDC, SurfacePixels());
}

const Bitmap& SurfacePixels() {
  surfaceLines.Draw();
  return surfaceBitmap;
}

void SetFillColor(int32_t r, int32_t g, int32_t b) { fillWhite = NearerIsWhite(r, g, b); }

void SetLineColor(int32_t r, int32_t g, int32_t b) { lineWhite = NearerIsWhite(r, g, b); }

void ShutdownRenderer() {
  windowDC = nullptr;
  windowRect = surfaceRect = {0, 0, 0, 0};
  surfaceLines.Drop();
  surfaceBitmap.Release();
  centreX = centreY = unitScale = 0;
  fillWhite = true;
  lineWhite = false;
  ResetTransform();
  exportActive = false;
}
