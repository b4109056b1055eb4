// The document's sketch manager: sketches in space (3D sketches) and their points and lines.
// A part or assembly document answers it when asked (a new manager each time).
#pragma once

#include "platform/com/ComBase.h"

struct ISketchPoint;
struct ISketchSegment;

struct ISketchManager : IUnknown {
  HALVORY_IID("{5B0C3E41-8E27-4F6A-9D13-2A7C4B90E615}")
  // The 3D-sketch toggle: without an open 3D sketch, opens a new one (a "3DProfileFeature"
  // feature "3DSketch<n>", the newest of the document, assemblies too); with one open, closes
  // it. *ok false when nothing was opened or closed (a drawing, or a plane sketch is open).
  virtual HRESULT Insert3DSketch(VARIANT_BOOL update, VARIANT_BOOL* ok) = 0;
  // A point at model position (x, y, z) in the open 3D sketch; null (S_FALSE) without one or
  // for a position that is not finite. The point answers IEntity (selection type 11).
  virtual HRESULT CreatePoint(double x, double y, double z, ISketchPoint** point) = 0;
  // A line from (x1, y1, z1) to (x2, y2, z2) in the open 3D sketch; null (S_FALSE) without one,
  // for ends that are not finite or that coincide. The line answers IEntity (selection type 10);
  // its points are model positions.
  virtual HRESULT CreateLine(double x1, double y1, double z1, double x2, double y2, double z2,
                             ISketchSegment** line) = 0;
};
