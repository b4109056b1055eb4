/*
 * Decides whether two host edges or two host vertices coincide, finds a feature's profile sketch,
 * and carries points between sketch and model space. The transform helpers start from the
 * placement read by SketchTransformValues; GetSketchTransform turns it into a host transform or
 * its inverse, and the point movers apply that. Functions returning an interface pointer detach it
 * from its ComPtr, so the reference passes to the caller, who must release it.
 */
#include "featuremodel/EntityCompare.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "featuremodel/HostQueries.h"
#include "featuremodel/modParam.h"
#include "platform/host/HostInterfaceIds.h"
#include "platform/host/IEdge.h"
#include "platform/host/IFeature.h"
#include "platform/host/IMathUtility.h"
#include "platform/host/ISketch.h"
#include "platform/host/IVertex.h"

using halvory::com::ComPtr;

namespace {

// The integer held in the upper 32 bits of a double's bytes.
std::int32_t UpperHalf(double value)
{
    // The shift selects the half by value, so the result does not depend on byte order: 1.0 has
    // the bits 0x3FF0000000000000 and gives 0x3FF00000.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return std::int32_t(std::uint32_t(bits >> 32));
}

// A sketch's placement as a host transform (16 values: the 13 of the placement, then zeros).
bool SketchTransformValues(ISketch* sketch, double values[16])
{
    // Cleared before the sketch is tested, so the array is fully defined even when the answer is
    // false.
    for (int i = 0; i < 16; ++i)
        values[i] = 0.0;
    return sketch && SUCCEEDED(sketch->GetPlacement(values));
}

}  // namespace

bool IsSameEdgeCurve(IEdge* a, IEdge* b)
{
    if (!a || !b)
        return false;
    double pa[12] = {}, pb[12] = {};
    a->IGetCurveParams(pa);
    b->IGetCurveParams(pb);
    for (int i = 0; i < 8; ++i)
        if (!qmSameReal(pa[i], pb[i]))
            return false;
    // These slots carry integers, so a tolerance test would be wrong: upper halves of 1 and 2 both
    // form doubles close to zero and would pass as the same real.
    return UpperHalf(pa[8]) == UpperHalf(pb[8]) && UpperHalf(pa[10]) == UpperHalf(pb[10]);
}

bool IsSameVertex(IVertex* a, IVertex* b)
{
    if (!a || !b)
        return false;
    double pa[3] = {}, pb[3] = {};
    a->IGetPoint(pa);
    b->IGetPoint(pb);
    return qmSameReal(pa[0], pb[0]) && qmSameReal(pa[1], pb[1]) && qmSameReal(pa[2], pb[2]);
}

ISketch* GetFeatureProfileSketch(IFeature* feature)
{
    if (!feature)
        return nullptr;
    ComPtr<IFeature> sub;
    feature->GetFirstSubFeature(sub.Put());
    while (sub) {
        BSTR type = nullptr;
        sub->GetTypeName2(&type);
        const std::string name = halvory::com::ToString(type);
        SysFreeString(type);
        // The first sub-feature of either type settles the search: if its specific object is no
        // sketch, the result is null and later siblings are not tried.
        if (name == "ProfileFeature" || name == "3DProfileFeature") {
            ComPtr<IUnknown> specific;
            sub->GetSpecificFeature2(specific.Put());
            ComPtr<ISketch> sketch = qmhost::Query<ISketch>(specific.Get());
            return sketch.Detach();
        }
        // The successor goes into its own pointer because sub must keep the current feature alive
        // while it is being asked.
        ComPtr<IFeature> next;
        sub->GetNextSubFeature(next.Put());
        sub = next;
    }
    return nullptr;
}

void GetSketchPointModelPosition(ISketchPoint* point, IMathUtility* math, double out[3])
{
    if (!point || !math)
        return;
    double xyz[3] = {};
    point->GetCoordinates(xyz);
    ComPtr<ISketch> sketch;
    point->GetSketch(sketch.Put());
    double values[16];
    // From here on, a failed step leaves out as the caller set it, so callers should preset it.
    if (!SketchTransformValues(sketch.Get(), values))
        return;
    ComPtr<IMathPoint> local;
    ComPtr<IMathTransform> transform;
    math->CreatePoint(xyz, local.Put());
    math->CreateTransform(values, transform.Put());
    if (!local || !transform)
        return;
    ComPtr<IMathPoint> moved;
    local->MultiplyTransform(transform.Get(), moved.Put());
    if (moved)
        moved->GetArrayData(out);
}

IMathPoint* TransformBySketchInverse(ISketch* sketch, IMathPoint* point, IMathUtility* math)
{
    if (!sketch || !point || !math)
        return nullptr;
    // Attach takes over the reference GetSketchTransform hands out, without adding a second one
    // that would leak.
    ComPtr<IMathTransform> inverse = ComPtr<IMathTransform>::Attach(GetSketchTransform(sketch, math, true));
    if (!inverse)
        return nullptr;
    ComPtr<IMathPoint> moved;
    point->MultiplyTransform(inverse.Get(), moved.Put());
    return moved.Detach();
}

IMathTransform* GetSketchTransform(ISketch* sketch, IMathUtility* math, bool inverse)
{
    double values[16];
    if (!math || !SketchTransformValues(sketch, values))
        return nullptr;
    ComPtr<IMathTransform> transform;
    math->CreateTransform(values, transform.Put());
    if (!transform || !inverse)
        return transform.Detach();
    ComPtr<IMathTransform> inverted;
    transform->Inverse(inverted.Put());
    return inverted.Detach();
}

IMathPoint* TransformPointBySketch(ISketch* sketch, IMathPoint* point, IMathUtility* math)
{
    if (!sketch || !point || !math)
        return nullptr;
    ComPtr<IMathTransform> transform = ComPtr<IMathTransform>::Attach(GetSketchTransform(sketch, math, false));
    if (!transform)
        return nullptr;
    ComPtr<IMathPoint> moved;
    point->MultiplyTransform(transform.Get(), moved.Put());
    return moved.Detach();
}

IMathVector* MakeVectorBetween(double x1, double y1, double z1, double x2, double y2, double z2, IMathUtility* math)
{
    if (!math)
        return nullptr;
    const double xyz[3] = {x2 - x1, y2 - y1, z2 - z1};
    ComPtr<IMathVector> vector;
    math->CreateVector(xyz, vector.Put());
    return vector.Detach();
}

void OrderPointPair(double& x1, double& y1, double& z1, double& x2, double& y2, double& z2)
{
    // The comparison is exact, and z never decides; it only travels with its point. (5, 2, 0) and
    // (1, 2, 9) are swapped, since y is level and 5 > 1.
    if (y1 > y2 || (y1 == y2 && x1 > x2)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
        std::swap(z1, z2);
    }
}
