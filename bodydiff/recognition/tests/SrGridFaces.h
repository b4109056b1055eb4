#pragma once

// A host face over an OCCT surface, held with its host surface and the grid analysis's sampling
// interface over it, for the grid analysis tests. Only the tests include this header.

#include <memory>

#include <Geom_Surface.hxx>
#include <Standard_Handle.hxx>

#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/Common/KMIL/MILSurface.h"
#include "bodydiff/recognition/SrAppSurface.h"
#include "bodydiff/recognition/tests/RecognitionFaces.h"

namespace halvory::test {

struct GridFace {
    explicit GridFace(const Handle(Geom_Surface)& s) : geometry(s)
    {
        body = FaceBody(s);
        if (body)
            face = MILFace(FirstFace(body.Get()).Get());
        if (!face.IsNull())
            surface = face.GetSurface();
        trait = std::make_unique<SrAppSurface>(surface.GetHostPtr());
    }
    bool ok() const { return !surface.IsNull(); }

    Handle(Geom_Surface) geometry;
    com::ComPtr<IBody2> body;
    MILFace face;
    MILSurface surface;
    std::unique_ptr<SrAppSurface> trait;
};

// A bicubic B-spline bump over [0, 4] x [0, 3]: 6 x 5 poles on z = 0 but for a raised middle,
// simple interior knots at u = 1, 2.5 and v = 1.2.
Handle(Geom_Surface) BicubicBump();

}  // namespace halvory::test
