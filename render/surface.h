// The drawing surface: the one-bit off-screen picture that every frame is drawn into before the
// shell shows it, with its metrics and its fill and line colours (all in RenderState).
#pragma once

#include <cstdint>

#include "render/raster/raster.h"

// Builds the stroke font and the surface at the size of the last ResizeSurface, and fills the
// rotation cache.
void InitRenderer();
// Builds the surface anew for a window of width x height pixels (negative sizes count as 0).
void ResizeSurface(int32_t width, int32_t height);
void CreateSurface();
void ClearSurface();
// The surface with every line drawn so far: what a present shows.
const Bitmap& SurfacePixels();
// Changes whenever the surface's pixels may have changed: a present can tell a picture that the
// window already shows.
uint64_t SurfaceVersion();
// On the one-bit surface a colour becomes the nearer of black and white.
void SetFillColor(int32_t r, int32_t g, int32_t b);
void SetLineColor(int32_t r, int32_t g, int32_t b);
// Releases the surface: the state before InitRenderer, transform and export sink included.
void ShutdownRenderer();
