#pragma once

// Host face wrapper: one counted face pointer, one status-returning method per host request.

#include "MIL/CV/MDL/MDLBody.h"
#include "MIL/CV/MDL/MDLSurface.h"
#include "MIL/MDLEntity.h"
#include "MIL/MDLHandle.h"
#include "MIL/MILEntityList.h"
#include "MIL/MILResult.h"
#include "MIL/mil_box.h"
#include "MIL/mil_vector.h"
#include "platform/com/Variant.h"
#include "platform/host/IFace2.h"

class MDLLoop;

class MDLFace : public MDLHandle<IFace2> {
public:
    using MDLHandle::MDLHandle;
    using MDLHandle::operator=;
    MDLFace() = default;

    // The face's generic entity, the carrier of its attributes.
    MILResult<MDLEntity> GetEntity() const;
    // True when the face's normal agrees with its surface's (the host answers 0).
    MILResult<bool> GetSense() const;
    MILResult<mil_box> GetBox() const;
    // u low, u high, v low, v high into uv.
    MILResult<bool> GetUVBounds(double uv[4]) const;
    // The host's packed trim-curve array of the face into holder (emptied first), with the
    // surface's packed B-spline form after the curves when withSurface is set. The caller
    // clears holder.
    MILResult<bool> GetTrimCurves(bool withSurface, VARIANT& holder) const;
    MILResult<mil_position> GetClosestPointOn(const mil_position& point) const;
    // True when the nearest face point is the point itself; with excludeEdges a point on one of
    // the face's edges is not on the face.
    MILResult<bool> IsOnFace(const mil_position& point, bool excludeEdges) const;
    MILResult<double> GetArea() const;
    // Hands this handle to the error callback at level 2; true when none is installed.
    MILResult<bool> PassToCallback() const;
    MILResult<MDLSurface> GetSurface() const;
    MILResult<MDLFace> GetNext() const;
    MILResult<MDLBody> GetBody() const;
    MILResult<MDLLoop> GetFirstLoop() const;
    // Adds every loop (counted) and answers the face's loop count.
    MILResult<int> GetAllLoops(MILEntityList& list) const;
    MILResult<int> GetNumEdges() const;
    // Adds every edge (counted) and answers the list's count afterwards.
    MILResult<int> GetEdges(MILEntityList& list) const;
    MILResult<bool> RemoveRedundantTopology() const;
    MILResult<MDLBody> CreateSheetBody() const;
    // A new array of 3n corners (delete[]) for n triangles; null when there are none.
    MILResult<int> GetTessTriangles(mil_position*& corners) const;
    // The face's extreme point in a direction; failures are reported and give false, status 0.
    MILResult<bool> GetFaceExtreme(const mil_vector& direction, mil_position& point) const;
};
