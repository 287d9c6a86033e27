// The page's performances: every session recorded in memory and handed to the page when it ends
// (its end screen plays it back, copies it as a link, downloads it as a script); a script or a
// link the page was given (the address, a dropped or chosen file) played at the next start, then
// handed over to the viewer. A stranger's script is checked before anything plays: beyond the
// limits of ScriptLimits, or bad, it is refused in one line on the page.
#pragma once

// The page's side is connected; a link in the address is taken. False when that link was
// refused: the page says why, and the program waits for a key or a click to start.
bool ConnectPerformances();
// Before each start: the recording, and the play waiting, if one is.
void StartPerformance();
// After each end: the session's script handed to the page.
void EndPerformance();
// A play waits for its start.
bool PlayWaiting();
