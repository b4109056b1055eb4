#pragma once

// Bodies made from splines drawn in a scratch document that the layer opens through the
// process-wide host application, fills and closes again, and the application's value hand-off.
// Without a process-wide application (MILHostApplication) every operation answers false.

#include "MIL/CV/MDL/MDLBody.h"
#include "MIL/MILEntityList.h"
#include "platform/com/Variant.h"

struct IModeler;

// Draws one profile: a 3-D sketch of one spline per curve through the curve's control point
// count of points taken in turn from values (valueCount doubles), kept at position index of the
// profile array. The array takes its capacity from the first call after a teardown; a position
// outside it, or values too few for the curves, is refused.
bool MakeScratchSplines(int capacity, const MILEntityList& curves, const double* values, int valueCount, int index);
// Draws the guide: a 3-D sketch of one spline through count points (3 doubles each).
bool MakeScratchGuideSpline(int count, const double* points);
// Selects the first count profiles (mark 1) and the guide (mark 2), asks the application's
// modeller (written to modeller, one reference for the caller; what it held before is not
// released) for the body the selection makes,
// closes the scratch document and forgets the scratch state.
bool MakeBodyFromScratchDocument(IModeler*& modeller, int count, MDLBody& body);
// Hands the value to the application.
bool SendToHostApplication(const VARIANT& value);
// Whether a scratch document is open (for tests and tools that check before drawing).
bool MILScratchDocumentOpen();
