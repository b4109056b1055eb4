// Open CASCADE as the oracle of the volume comparison: the bodies of a geometry comparison as
// OCCT reads them back, and their volumes integrated precisely, for tests that check the
// comparison's A - B, B - A and A and B against OCCT's own Booleans on the same bodies.
#pragma once

#include <BRepGProp.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS_Compound.hxx>

#include <sstream>
#include <string>

#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/CVolumeComparison.h"
#include "platform/host/IBody2.h"
#include "platform/host/geometry/BodyStore.h"

namespace halvory::test {

inline TopoDS_Shape ShapeOf(IBody2* body) {
  std::string text;
  TopoDS_Shape shape;
  if (FAILED(platform::BodyToBrepText(body, &text))) return shape;
  std::istringstream in(text);
  BRep_Builder builder;
  BRepTools::Read(shape, in, builder);
  return shape;
}

// The bodies of a document of one kind (0 solid, 1 sheet) as one compound, as OCCT reads them.
inline TopoDS_Shape HeldBodies(CAddInDoc* doc, int kind = 0) {
  CAddInDoc::BodyList bodies;
  doc->GetBodies(kind, bodies);
  BRep_Builder builder;
  TopoDS_Compound all;
  builder.MakeCompound(all);
  for (IBody2* body : bodies) {
    builder.Add(all, ShapeOf(body));
    body->Release();
  }
  return all;
}

inline TopoDS_Shape SolidsOf(CAddInDoc* doc) { return HeldBodies(doc, 0); }

// GProp's volume integrated to a relative error of 1e-9 (its fixed-order default is too coarse
// for the B-spline faces of imported models).
inline double PreciseVolume(const TopoDS_Shape& shape) {
  GProp_GProps props;
  BRepGProp::VolumeProperties(shape, props, 1e-9);
  return props.Mass();
}

inline double Sum(const CAddInDoc::BodyList& bodies) {
  double total = 0;
  for (IBody2* body : bodies) total += PreciseVolume(ShapeOf(body));
  return total;
}

inline double Sum(const qmnvtBodies& bodies) {
  double total = 0;
  for (const auto& body : bodies) total += PreciseVolume(ShapeOf(body.Get()));
  return total;
}

}  // namespace halvory::test
