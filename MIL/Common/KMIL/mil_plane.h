#pragma once

// A plane as a root point and a unit normal, with the coincidence test of the coincident-surface
// check of two faces.

#include <utility>

#include "MIL/Common/KMIL/MILCoEdge.h"
#include "MIL/mil_vector.h"

class mil_plane {
public:
    mil_position root;
    mil_unit_vector normal;  // kept as given, not normalised again

    mil_plane() = default;
    mil_plane(const mil_position& root_, const mil_unit_vector& normal_) : root(root_), normal(normal_) {}
    mil_plane(const mil_plane&) = default;
    mil_plane& operator=(const mil_plane&) = default;
    virtual ~mil_plane() = default;
};

// A plane tied to a co-edge: the plane holds one reference on the co-edge while it lives.
class mil_plane_extension : public mil_plane {
public:
    MILCoEdge coedge;
    int flag = 0;  // 0 after construction

    mil_plane_extension() = default;
    mil_plane_extension(MILCoEdge coedge_, const mil_position& root_, const mil_unit_vector& normal_)
        : mil_plane(root_, normal_), coedge(std::move(coedge_))
    {
    }
    ~mil_plane_extension() override = default;
};

// Same orientation only: opposite normals never coincide (test again with Reversed). The normals
// may differ by 1e-9 (1e-8 with layer switch 1 on); the roots by less than 1e-6 along the normal.
// A plane without a normal coincides with nothing.
bool PlanesCoincide(const mil_plane& a, const mil_plane& b);

mil_plane Reversed(const mil_plane& p);

// Positive on the side the normal points to.
double SignedDistance(const mil_plane& p, const mil_position& q);

// false, out untouched, for a direction without length or for a line that runs parallel to
// the plane off it; a line lying in the plane meets it at point.
bool IntersectLine(const mil_plane& p, const mil_vector& direction, const mil_position& point, mil_position& out);
