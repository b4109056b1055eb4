// The painted part's bodies against OCCT's own solids: volumes, the part's solids as one shape,
// and what lies in one shape and not in the other.
#pragma once

class TopoDS_Shape;

namespace halvory::host {
class HostDocument;
}

namespace halvory::test::paint_bodies {

double VolumeOf(const TopoDS_Shape& shape);
// The part's solids as one shape.
TopoDS_Shape PartShape(host::HostDocument* doc);
// What lies in one shape and not in the other, both ways.
double DifferenceVolume(const TopoDS_Shape& a, const TopoDS_Shape& b);
// The part has the reference's volume and no volume outside it or missing from it.
void ExpectSameSolid(host::HostDocument* doc, const TopoDS_Shape& reference);

}  // namespace halvory::test::paint_bodies
