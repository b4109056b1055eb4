// Private to the host geometry: the modeller operations that work on several bodies or faces
// at once (ModelerOperations.cpp), called by the modeller object.
#pragma once

#include <array>
#include <vector>

#include "platform/host/IModeler.h"
#include "platform/host/geometry/HostGeometry.h"

namespace halvory::platform::geometry {

// The four groups of a two-list operation (IModeler::ITwoListOperation).
using TwoListGroups = std::array<std::vector<ComPtr<IBody2>>, 4>;

// S_OK with the groups; S_FALSE when the modeller could not split the bodies (groups empty);
// E_INVALIDARG for an entry that is not a body, an empty list or an unknown option.
HRESULT TwoListOperation(long countA, IUnknown* const* listA, long countB, IUnknown* const* listB,
                         long option, TwoListGroups& groups);
// done tells whether every face was replaced; nothing changes otherwise.
HRESULT ReplaceFaceSurfaces(long count, IFace2* const* faces, ISurface* const* surfaces,
                            const long* flags, double tolerance, bool& done);
HRESULT SilhouetteCurves(const VARIANT& bodies, IUnknown* direction, double tolerance,
                         VARIANT* curves, VARIANT* owners, VARIANT* loops, long* count);
HRESULT OffsetBody(IBody2* body, double distance, IBody2** offset);
HRESULT BodyFromDocument(IUnknown* document, bool closed, bool solid, bool ruled, IBody2** body);

}  // namespace halvory::platform::geometry
