/*
 * Wraps a piece of an OCCT curve as a one-edge body by way of ShapeBody, and lists a body's edges;
 * a failure in either gives an empty result.
 */
#include "bodydiff/recognition/tests/RecognitionEdges.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <TopoDS_Edge.hxx>

#include "bodydiff/recognition/tests/RecognitionFaces.h"

namespace halvory::test {

com::ComPtr<IBody2> CurveBody(const Handle(Geom_Curve)& curve, double t0, double t1)
{
    BRepBuilderAPI_MakeEdge make(curve, t0, t1);
    if (!make.IsDone()) return {};
    return ShapeBody(make.Edge());
}

std::vector<com::ComPtr<IEdge>> BodyEdges(IBody2* body)
{
    std::vector<com::ComPtr<IEdge>> edges;
    com::ComPtr<IBody2Ex> ex = com::ComPtr<IBody2>(body).As<IBody2Ex>();
    long n = 0;
    if (!ex || FAILED(ex->GetEdgeCount(&n)) || n <= 0) return edges;
    std::vector<IEdge*> raw(static_cast<size_t>(n), nullptr);
    if (FAILED(ex->IGetEdges(n, raw.data()))) return edges;
    // Attach takes over the reference already held by the raw pointer without adding one. Null
    // slots are skipped, so the list can be shorter than n.
    for (IEdge* e : raw)
        if (e) edges.push_back(com::ComPtr<IEdge>::Attach(e));
    return edges;
}

}  // namespace halvory::test
