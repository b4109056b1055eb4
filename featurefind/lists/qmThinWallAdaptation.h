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

// The thin type and side boxes of the sweep and loft dialogs: the type entries 1 one-sided
// (type 0), 2 and 3 the types 2 and 3; the side entries 1 forward, 2 reversed (one-sided walls
// only).
//
// The criteria of the boxes: type entry 0 any type, another entry outside 1 to 3 type 0; side
// entry 0 either side.
void qmThinWallCriteria(modThinWall& wall, int typeIndex, int sideIndex);
// A picked feature's wall as the criteria's entries: type 0 with its side, types 2 and 3, any
// other type (and a solid feature) entry 0 for both.
void qmThinWallEntries(const modThinWall& wall, bool thin, int& typeIndex, int& sideIndex);
// The replace values of the boxes: type entry 0 and side entry 0 keep each feature's own, a type
// entry outside 1 to 3 writes type 0.
void qmThinWallValues(modThinWall& wall, int typeIndex, int sideIndex);
