// The renderer's shortcuts: the batched line rasterizer, the glyph drawn from its distinct points
// four at a time or settled by its box, a large glyph drawn again where its twin stands left out
// (glyph_twins.h), a string's glyphs drawn together, the cache of cosines and sines, the render
// thread. Each gives exactly the pixels, export words and state that the straightforward code
// gives; they only save time. With the shortcuts off, every operation takes the straightforward
// path, so that a test can draw the same frames both ways and compare.
#pragma once

#include <atomic>

// The switches, together; atomic because the render thread reads them too. They are changed only
// while no line waits for the surface (after SurfacePixels, say), by tests and benchmarks.
struct RenderSwitches {
  std::atomic<bool> shortcuts{true};  // true unless a test turns the shortcuts off
  // Whether the batched rasterizer sets up eight lines at a time (processors with AVX2) rather
  // than four, and a string's points are projected eight at a time: the same pixels either way.
  // Set when the program starts; a test may clear it.
  std::atomic<bool> wideVectors{false};
  // Whether the surface's lines are drawn on a render thread (render_thread.h) where one can be
  // had (threads built in, a second core): the same pixels either way. Read when the surface is
  // built.
  std::atomic<bool> secondThread{true};
};
extern RenderSwitches renderSwitches;

inline bool ShortcutsOn() { return renderSwitches.shortcuts.load(std::memory_order_relaxed); }
inline bool WideVectorsOn() { return renderSwitches.wideVectors.load(std::memory_order_relaxed); }
inline bool SecondThreadOn() { return renderSwitches.secondThread.load(std::memory_order_relaxed); }
