// Array operations of the platform layer that the drawing routines need.
#pragma once

// Moves the `count` doubles of `input` by `places` positions into `output`: a positive
// `places` moves them toward higher indices, a negative one toward lower indices. Elements
// moved past either end are dropped; the places that fall free are set to 0.0. `input` and
// `output` may be the same array (a history scrolls in place). Returns 0, or -1 when an array
// is missing or `count` is negative.
int Shift(const double *input, int count, int places, double *output);
