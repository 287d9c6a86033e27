// Strings drawn again as the last paint epoch drew them. A frame redrawn with only a turn changed
// often draws the same strings from the same places (the annotate piece's labels stand upright
// whatever its column's spin): their pixels are those of the last frame. While every string of an
// epoch is the same as the one at its place in the last epoch, none is drawn: each is counted,
// and at the end their pixels are put in at once from a layer that holds them all (in one epoch
// every pixel set is of one colour, so the order of what is drawn in it does not matter). At the
// first string that differs, those kept so far are drawn after all and the epoch goes on as
// usual; where an epoch keeps fewer than half of its strings, the next ones keep none. Only
// speed depends on it.
//
// A string is the same as another when its text, its translation's x and y, its turns and its
// scale are the same bit for bit, and its translation's z is too, or else every point of either
// has one and the same pull toward the centre (a depth far too small to move a point by any
// rounding): its points then go through the same float operations to the same pixels.
#pragma once

#include <cstdint>

// Whether strings are kept in this epoch: not while keeping rests, after an epoch that kept few.
bool KeepingStrings();
// Whether the string `text`, about to be drawn from the current transform state, with `pull`
// the one pull every point of it would have (NaN when not known to be one), is kept; if not, the
// caller draws it and then calls StringDrawn with the steps of the surface's version it made.
bool StringKept(const char* text, float pull);
void StringDrawn(const char* text, float pull, uint64_t drawn);
// Puts in the pixels of the strings kept in this epoch: before the surface's pixels are read,
// before the colour of lines changes, before the shapes change. The epoch goes on as usual.
void SettleKeptStrings();
// The surface is about to be cleared or made anew: what was kept needs no pixels.
void EndStringEpoch();
// Forgets the strings of the last epoch and their layer (a new surface, the renderer's shutdown).
void ForgetKeptStrings();

// From the stroke font: a string drawn now from the current transform state (DrawString's way
// for a surface, without keeping it), and the one pull of every point of a string drawn from the
// current transform state (NaN when they may differ).
void DrawStringNow(const char* text);
float StringPull(const char* text);
