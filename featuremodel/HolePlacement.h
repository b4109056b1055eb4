// The placement of holes: the sketch a hole is placed by, found among the host feature's linked
// features.
#pragma once

struct IFeature;
struct ISketch;

// The sketch of the first of the feature's linked features, or of the first whose host type
// name is `typeName` when one is given; one reference for the caller. Null when there is no
// such feature or it gives no sketch.
ISketch* GetLinkedSketch(IFeature* feature, const char* typeName = nullptr);

struct ISketchHole;

// The first item of the sketch that is a hole point; one reference for the caller, or null.
ISketchHole* GetSketchHolePoint(ISketch* sketch);
