// The switch between pieces: ten slide frames, the new piece's digit held for half a second,
// then the new piece current with its clock restarted. Runs inside one loop turn.
#pragma once

void RunTransition();
