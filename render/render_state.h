// The renderer's state, with one owner: the surface that every frame is drawn into and its
// metrics, the colours, the lines on their way to the surface, the transform state and its
// stack, and the sink of the export being written. The functions that change it live beside it
// in render/ (surface.h, transform.h, primitives.h, export_sink.h); nothing outside render/
// writes it. ShutdownRenderer puts it back in its starting state.
#pragma once

#include <cstdint>

#include "render/raster/raster.h"
#include "render/geometry/transform.h"

class ExportSink;

// A stack entry keeps the turns with the state, so a pop restores both without recomputing
// sines; the values are the ones UpdateRotation would compute.
// Its parts at multiples of 16 bytes, so that none of the 16-byte parts a push or pop copies
// is split across two cache lines.
struct alignas(32) TransformStackEntry {
  TransformState state;
  alignas(16) RotationCache cache;
};

constexpr TransformState kStartTransform = {0, 0, 0, 0, 0, 0, 1, 1, 1};
constexpr RotationCache kStartRotation = {1, 0, 1, 0, 1, 0, 0, 0, 0};

struct RenderState {
  // The surface: W x H one-bit pixels. The bitmap is empty when W or H is 0 or the pixels could
  // not be had. Lines drawn lately may still wait in surfaceLines, or be drawn by its render
  // thread: read the pixels through SurfacePixels(), and let surfaceLines wait (Draw or Drop)
  // before anything else touches the bitmap.
  int32_t surfaceWidth = 0, surfaceHeight = 0;
  Bitmap surfaceBitmap;
  // On a cache line of its own: the queue changes with every glyph, and the render thread reads
  // the bitmap's size and address beside it.
  alignas(64) LineQueue surfaceLines;
  float centreX = 0, centreY = 0;  // W * 0.5 and H * 0.5
  float unitScale = 0;             // min(W, H): pixels per world unit
  bool fillWhite = true;           // the clearing colour, white or black
  bool lineWhite = false;          // the colour of lines and polygon fills
  // Changes whenever the surface's pixels may have changed, so a present can tell a picture that
  // the window already shows.
  uint64_t surfaceVersion = 0;
  // Steps whenever pixels may have been set otherwise than by lines and fills in the colour of
  // lines (a clear, a new surface, a change of that colour): within one epoch every pixel set is
  // of one colour, so a glyph drawn again where it was adds nothing (glyph_twins.h).
  uint64_t paintEpoch = 1;

  // Each on a cache line of its own: they are copied in 16-byte parts with every push and pop
  // and read in 4-byte ones right after, and a part split across two lines is not handed on
  // from the store to the load (the load waits for the store to reach the cache).
  alignas(64) TransformState transformState = kStartTransform;
  alignas(64) RotationCache rotationCache = kStartRotation;
  int32_t transformDepth = 0;  // pushes not yet popped, counted past the stack's capacity too
  TransformStackEntry transformStack[kTransformStackSize];

  // Receives what the primitives draw while an export is being written; null otherwise.
  ExportSink* exportSink = nullptr;
};

extern RenderState renderer;
