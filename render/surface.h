// The drawing surface: the one-bit off-screen picture that every frame is drawn into before it
// is shown, with its metrics and its fill and line colours.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "render/raster.h"

extern PlatformWindow* windowDC;  // the window presented to; null until InitRenderer
extern Rect windowRect;           // the window's rectangle, read on the last size change
extern Rect surfaceRect;          // {0, 0, W, H}
// Empty when W or H is 0 or the pixels could not be had. Lines drawn lately may still wait in
// surfaceLines: read the pixels through SurfacePixels().
extern Bitmap surfaceBitmap;
extern LineQueue surfaceLines;    // lines on their way to the surface
extern float centreX, centreY;    // W * 0.5 and H * 0.5
extern float unitScale;           // min(W, H): pixels per world unit
extern bool fillWhite;            // the clearing colour, white or black
extern bool lineWhite;            // the colour of lines and polygon fills
// Changes whenever the surface's pixels may have changed, so a present can tell a picture that
// the window already shows.
extern uint64_t surfaceVersion;

// Keeps the window, builds the stroke font and the surface, and fills the rotation cache.
void InitRenderer(PlatformWindow* window);
// Reads the window's rectangle and builds the surface anew for it.
void ResizeSurface(PlatformWindow* window);
void CreateSurface();
void ClearSurface();
// One block copy of the surface to the window; nothing before InitRenderer.
void PresentSurface();
// The surface with every line drawn so far: what a present would show.
const Bitmap& SurfacePixels();
// On the one-bit surface a colour becomes the nearer of black and white.
void SetFillColor(int32_t r, int32_t g, int32_t b);
void SetLineColor(int32_t r, int32_t g, int32_t b);
// Releases the surface and forgets the window: the state before InitRenderer, transform included.
void ShutdownRenderer();
