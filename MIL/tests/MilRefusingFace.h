// A face for tests that script a few host requests: every request it does not override is
// refused with E_NOTIMPL.
#pragma once

#include "platform/com/ComBase.h"
#include "platform/com/Variant.h"
#include "platform/host/IFace2.h"

namespace halvory::test {

// Derive from it and override just the requests a test scripts. A refused request leaves its
// output argument unwritten, so a caller that ignores the result sees its own starting value.
class MilRefusingFace : public halvory::com::ComObject<IFace2> {
public:
// The variadic part carries a whole parameter list, commas included: MIL_REFUSE(GetEdges, long,
// IEdge**) declares GetEdges(long, IEdge**). The override keyword makes an entry whose signature
// differs from IFace2's fail to compile.
#define MIL_REFUSE(name, ...) \
    HRESULT name(__VA_ARGS__) override { return E_NOTIMPL; }
    // A pure virtual method added to IFace2 needs an entry in this list, or the class turns
    // abstract and cannot be created.
    MIL_REFUSE(FaceInSurfaceSense, VARIANT_BOOL*)
    MIL_REFUSE(IGetBox, double*)
    MIL_REFUSE(IGetUVBounds, double*)
    MIL_REFUSE(IGetClosestPointOn, double, double, double, double*)
    MIL_REFUSE(GetArea, double*)
    MIL_REFUSE(IGetSurface, ISurface**)
    MIL_REFUSE(IGetNextFace, IFace2**)
    MIL_REFUSE(IGetBody, IBody2**)
    MIL_REFUSE(IGetFirstLoop, ILoop2**)
    MIL_REFUSE(GetLoopCount, long*)
    MIL_REFUSE(EnumLoops, IEnumLoops2**)
    MIL_REFUSE(GetEdgeCount, long*)
    MIL_REFUSE(GetEdges, long, IEdge**)
    MIL_REFUSE(EnumEdges, IEnumEdges**)
    MIL_REFUSE(RemoveRedundantTopology, VARIANT_BOOL*)
    MIL_REFUSE(ICreateSheetBody, IBody2**)
    MIL_REFUSE(GetTessTriangleCount, long*)
    MIL_REFUSE(IGetTessTriangles, VARIANT_BOOL, float*)
    MIL_REFUSE(IGetFeature, IFeature**)
    MIL_REFUSE(GetFaceId, long*)
    MIL_REFUSE(SetFaceId, long)
    MIL_REFUSE(IGetDisplayValues, double*)
    MIL_REFUSE(ISetDisplayValues, const double*)
    MIL_REFUSE(IsSame, IFace2*, VARIANT_BOOL*)
    MIL_REFUSE(IGetTrimCurves, VARIANT_BOOL, VARIANT*)
    MIL_REFUSE(IGetMaterialPropertyValues2, double*)
    MIL_REFUSE(ISetMaterialPropertyValues2, const double*)
    MIL_REFUSE(IRemoveMaterialProperty2)
#undef MIL_REFUSE
};

}  // namespace halvory::test
