// The thin wall a sweep or loft replace writes into one feature: the replace model's thickness,
// wall type and side (each with operator 7 where the user kept the feature's own) made to fit
// the feature's wall. A new total thickness is shared between the two sides in the feature's own
// proportion, a change to the two-sided type halves the thickness, and a change from two sides to
// one keeps the total.
#pragma once

struct modThinWall;

// Overwrites `replace` (its type, both thicknesses and the side, with their operators: 3 write,
// 7 keep) for the feature whose wall is `feature`. A feature's two thicknesses whose sum is 0 or
// not finite cannot be shared in their proportion: the feature keeps them (operator 7).
void qmAdaptThinWall(modThinWall& replace, const modThinWall& feature);
