#include "tools/geometrycheck/checks/DrtSliverFaceCheck.h"

#include <cmath>
#include <vector>

#include "MIL/Common/KMIL/MILBody.h"
#include "MIL/Common/KMIL/MILCoEdge.h"
#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/Common/KMIL/MILLoop.h"
#include "MIL/mil_tolerance.h"
#include "tools/geometrycheck/checks/DrtProgress.h"

namespace {

// The start and mid points of the loop's co-edges from its first, at most edgeCount co-edges;
// false when a point cannot be had.
bool LoopPoints(const MILCoEdge& first, int edgeCount, std::vector<mil_position>& points)
{
    MILCoEdge coedge = first;
    for (int k = 1; coedge; ++k) {
        const MILResult<mil_position> start = coedge.GetStartPoint();
        const MILResult<mil_position> mid = coedge.GetMidPoint();
        if (!start.ok() || !mid.ok()) return false;
        points.push_back(start.value);
        points.push_back(mid.value);
        coedge = coedge.Next();
        if (!coedge || coedge.GetHostPtr() == first.GetHostPtr() || k + 1 > edgeCount) break;
    }
    if (points.size() != 2) return true;
    // One co-edge: its three-quarter point makes the polygon a triangle.
    double t0 = 0.0, t1 = 0.0;
    if (!first.GetStartEndParamsPos(&t0, &t1, nullptr, nullptr).ok()) return false;
    const MILResult<mil_position> quarter = first.GetPointAt(t0 + 0.75 * (t1 - t0));
    if (!quarter.ok()) return false;
    points.push_back(quarter.value);
    return true;
}

}  // namespace

bool DrtLoopPolygonArea(const MILFace& face, double& area)
{
    const MILResult<int> loops = face.GetNumLoops();
    if (!loops.ok() || loops.value != 1) return false;
    MILEntityList edges;
    const int edgeCount = face.GetEdges(edges).value;
    const MILLoop loop = face.FirstValidLoop();
    const MILCoEdge first = loop ? loop.FirstCoEdge() : MILCoEdge();
    if (!first) return false;
    std::vector<mil_position> points;
    if (!LoopPoints(first, edgeCount, points) || points.empty()) return false;

    // The face's normal at the first point, the first co-edge's start: taken through the
    // co-edge, which knows the point's surface parameters where the face keeps its curve.
    const mil_position p0 = points.front();
    const MILResult<mil_unit_vector> normal = first.GetStartNormal();
    if (!normal.ok() || (normal.value.x == 0.0 && normal.value.y == 0.0 && normal.value.z == 0.0)) return false;
    const mil_vector n = normal.value;
    // Projected onto the plane across the normal and taken relative to the first point.
    std::vector<mil_vector> r;
    r.reserve(points.size());
    for (const mil_position& p : points) {
        const mil_vector d = p - p0;
        r.push_back(d - dot(d, n) * n);
    }
    mil_vector sum;
    for (size_t i = 0; i < r.size(); ++i) sum += cross(r[i], r[(i + 1) % r.size()]);
    area = len(sum) / 2.0;
    return true;
}

DrtSliverFaceAlgorithm::DrtSliverFaceAlgorithm() : DrtSliverFaceAlgorithm(DrtParameters()) {}

DrtSliverFaceAlgorithm::DrtSliverFaceAlgorithm(const DrtParameters& parameters)
    : DrtAlgorithm(parameters), m_areaTolerance(parameters.AreaTolerance())
{
}

double DrtSliverFaceAlgorithm::ReferenceArea(double perimeter) const
{
    int mode = 0;
    double m = 0.0;
    Parameters().GetMode(mode);
    Parameters().GetModeValue(m);
    if (mode == 1) return m / (2.0 * mil_pi * (m * m + 1.0) * (m * m + 1.0)) * perimeter * perimeter;
    if (mode == 2) return m * perimeter;
    const double w = Parameters().ThresholdFor(perimeter);
    return (perimeter / 2.0 - w) * w;
}

Outcome DrtSliverFaceAlgorithm::FindInFaces(const DrtFaceList& faces, DrtResultList<DrtSliverFace>& results) const
{
    for (int f = 0; f < faces.GetCount(); ++f) {
        IFace2* host = faces.GetAt(f);
        if (!DrtNotifyProgress(DrtPhaseCode(DRT_PRE_SLIVER_ANALYSIS), host)) return DrtUserAbort();
        const MILFace face(host);
        DrtSliverFace* record = nullptr;
        double perimeter = 0.0;
        // A face whose perimeter cannot be measured is not judged; one without edges (a closed
        // sphere or torus) has no width to be narrow in.
        if (DrtMeasureFacePerimeter(face, perimeter) && perimeter > 0.0) {
            const double d = ReferenceArea(perimeter);
            double area = 0.0;
            bool sliver = false;
            if (d < 0.0) {
                sliver = DrtMeasureFaceArea(face, area);
            } else {
                double polygon = 0.0;
                const bool rejected = DrtLoopPolygonArea(face, polygon) && polygon > d;
                sliver = !rejected && DrtMeasureFaceArea(face, area) && area < d - m_areaTolerance;
            }
            if (sliver) {
                record = new DrtSliverFace;
                record->SetFace(host);
                record->SetArea(area);
                record->SetPerimeter(perimeter);
                DrtAppendResult(results, record);
            }
        }
        if (!DrtNotifyProgress(DrtPhaseCode(DRT_POST_SLIVER_ANALYSIS), record)) return DrtUserAbort();
    }
    return Outcome(0);
}

Outcome DrtSliverFaceAlgorithm::FindInBodies(DrtResultList<DrtSliverFace>& results) const
{
    return DrtRunOverBodyFaces([&](const DrtFaceList& faces) { return FindInFaces(faces, results); });
}

Outcome DrtSliverFaceAlgorithm::RemoveFaces(const DrtResultList<DrtSliverFace>& results) const
{
    const int visited = DrtVisitedBodyCount();
    for (int b = 0; b < visited; ++b) {
        const MILBody body = DrtVisitedBody(b);
        for (int i = 0; i < results.GetCount(); ++i) {
            DrtSliverFace* record = results.GetAt(i);
            IFace2* host = nullptr;
            record->GetFace(host);
            // A face is deleted only from its own body: another body's deletion would answer
            // for it (and overwrite the mark its own body gave).
            if (!host || MILFace(host).Body().GetHostPtr() != body.GetHostPtr()) continue;
            MILEntityList faces;
            faces.Add(host);
            record->SetRemoved(body.DeleteFaces(faces, 0).value ? 1 : 0);
        }
    }
    return Outcome(0);
}

Outcome DrtFindSliverFaces(const MILBody&, DrtParameters parameters, DrtResultList<DrtSliverFace>& results)
{
    return DrtGuarded([&] { return DrtSliverFaceAlgorithm(parameters).FindInBodies(results); });
}

Outcome DrtFindSliverFacesInFaces(const DrtFaceList& faces, DrtParameters parameters,
                                  DrtResultList<DrtSliverFace>& results)
{
    return DrtGuarded([&] { return DrtSliverFaceAlgorithm(parameters).FindInFaces(faces, results); });
}

Outcome DrtFindSliverFacesOfBodies(DrtParameters parameters, DrtResultList<DrtSliverFace>& results)
{
    return DrtFindSliverFaces(MILBody(), parameters, results);
}

Outcome DrtRemoveSliverFaces(const MILBody&, const DrtResultList<DrtSliverFace>& results)
{
    return DrtGuarded([&] { return DrtSliverFaceAlgorithm().RemoveFaces(results); });
}
