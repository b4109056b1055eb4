/*
 * Compares solids by volume for the paint tests. The bodies of a host part are gathered into one
 * compound, and cuts in both directions measure what two shapes don't share. The limits scale with
 * the reference's volume, so small parts are held to the same relative accuracy as large ones.
 */
#include "paint/control/tests/PaintBodies.h"

#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS_Compound.hxx>

#include "platform/host/app/HostObjects.h"
#include "platform/host/geometry/HostGeometry.h"

namespace halvory::test::paint_bodies {

double VolumeOf(const TopoDS_Shape& shape) {
  GProp_GProps props;
  BRepGProp::VolumeProperties(shape, props);
  return props.Mass();
}

TopoDS_Shape PartShape(host::HostDocument* doc) {
  TopoDS_Compound all;
  BRep_Builder builder;
  builder.MakeCompound(all);
  for (const auto& body : doc->Bodies())
    if (platform::geometry::BodyObj* b = platform::geometry::AsBody(body.Get())) builder.Add(all, b->shape());
  return all;
}

// Equal volumes alone don't prove equal shapes: for a cube and the same cube moved well aside,
// each cut keeps a whole cube, so the sum is twice the cube's volume.
double DifferenceVolume(const TopoDS_Shape& a, const TopoDS_Shape& b) {
  return VolumeOf(BRepAlgoAPI_Cut(a, b).Shape()) + VolumeOf(BRepAlgoAPI_Cut(b, a).Shape());
}

void ExpectSameSolid(host::HostDocument* doc, const TopoDS_Shape& reference) {
  const TopoDS_Shape part = PartShape(doc);
  const double volume = VolumeOf(reference);
  EXPECT_NEAR(VolumeOf(part), volume, 1e-9 * volume);
  EXPECT_LT(DifferenceVolume(part, reference), 1e-8 * volume);
}

}  // namespace halvory::test::paint_bodies
