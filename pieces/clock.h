// The time as a piece sees it. Declared here, for the pieces; the shell keeps the clock.
#pragma once

#include <cstdint>

// Milliseconds since the piece clock was last reset (when the piece became current), in
// wrap-around arithmetic.
int32_t ElapsedMs();
