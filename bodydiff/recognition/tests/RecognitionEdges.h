#pragma once

// Edges of the stand-in host built from OCCT curves for the curve recognition tests, handed over
// through BREP text as a part file's edges are. Only the tests include this header.

#include <vector>

#include <Geom_Curve.hxx>
#include <Standard_Handle.hxx>
#include <TopoDS_Shape.hxx>

#include "platform/com/ComBase.h"
#include "platform/host/IBody2.h"
#include "platform/host/IEdge.h"

namespace halvory::test {

// A body of the one edge of the curve over [t0, t1].
com::ComPtr<IBody2> CurveBody(const Handle(Geom_Curve)& curve, double t0, double t1);
// Every edge of the body, in the host's order.
std::vector<com::ComPtr<IEdge>> BodyEdges(IBody2* body);

}  // namespace halvory::test
