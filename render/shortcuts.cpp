// The switches of the renderer's shortcuts; see shortcuts.h.
#include "render/shortcuts.h"

#include "render/simd.h"

bool renderShortcuts = true;
bool renderWideVectors = ProcessorHasAvx2();
// Off until it is shown to pay on the machines it runs on (docs/performance.md).
bool renderSecondThread = false;
