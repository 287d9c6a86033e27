// The switches of the renderer's shortcuts; see shortcuts.h.
#include "render/shortcuts.h"

#include "render/simd.h"

// Constant-initialized, so that the switches hold before any other file's start-up code runs;
// the processor is asked when this file's start-up code runs.
constinit RenderSwitches renderSwitches;

namespace {
[[maybe_unused]] const bool wideVectorsAsked = (renderSwitches.wideVectors = ProcessorHasAvx2(), true);
}  // namespace
