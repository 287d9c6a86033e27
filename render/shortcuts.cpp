// The switches of the renderer's shortcuts; see shortcuts.h.
#include "render/shortcuts.h"

#include "render/simd.h"

bool renderShortcuts = true;
bool renderWideVectors = ProcessorHasAvx2();
bool renderSecondThread = true;
