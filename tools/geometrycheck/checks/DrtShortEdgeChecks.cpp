/*
 * Finds short edges, and small faces built from them, sharing JudgeEdge as the single rule for
 * shortness. The entry functions run an algorithm inside DrtGuarded, which reaches the edge or
 * face loop directly or through the walk over bodies. Each loop notifies progress, judges the
 * entity, appends a record if it qualifies, and notifies again with that record. A zero answer
 * ends the run with DrtUserAbort, leaving earlier records in the list.
 */
#include "tools/geometrycheck/checks/DrtShortEdgeChecks.h"

#include <algorithm>

#include "MIL/Common/KMIL/MILBody.h"
#include "MIL/Common/KMIL/MILEdge.h"
#include "MIL/Common/KMIL/MILFace.h"
#include "tools/geometrycheck/checks/DrtCodes.h"
#include "tools/geometrycheck/checks/DrtNaming.h"
#include "tools/geometrycheck/checks/DrtProgress.h"

namespace {

// An edge judged by the short edge rule.
struct EdgeVerdict {
    bool hasFace = false;   // the host gives at least one adjacent face
    bool isShort = false;   // measured and below the threshold
    double length = 0.0;
    double reference = 0.0; // perimeter the threshold was taken against
    MILFace first;
};

// The smaller non-zero perimeter, the second when both are equal, 0 when both are 0. A face
// that is missing, or whose perimeter cannot be measured, counts as 0.
double ReferencePerimeter(const MILFace& first, const MILFace& second)
{
    double p1 = 0.0, p2 = 0.0;
    if (first && !DrtMeasureFacePerimeter(first, p1)) p1 = 0.0;
    if (second && !DrtMeasureFacePerimeter(second, p2)) p2 = 0.0;
    // Perimeters 10 and 4 give 4, 10 and 0 give 10, and 0 and 4 give 4, so a face without a
    // measure never pulls the reference to 0 while the other has one.
    return (p1 != 0.0 && (p2 == 0.0 || p2 > p1)) ? p1 : p2;
}

EdgeVerdict JudgeEdge(const MILEdge& edge, const DrtParameters& parameters)
{
    EdgeVerdict verdict;
    MILFace second;
    edge.AdjFaces(verdict.first, second);
    verdict.hasFace = verdict.first || second;
    if (!verdict.hasFace) return verdict;
    // An edge the host cannot measure is not judged: it makes no record.
    if (!DrtMeasureEdgeLength(edge, verdict.length)) return verdict;
    verdict.reference = ReferencePerimeter(verdict.first, second);
    // With a relative threshold of 0.01, a reference of 40 and tolerance 1e-6, lengths below
    // 0.399999 are short. If the reference is 0, a relative limit drops to minus the tolerance, so
    // no edge is short.
    verdict.isShort = verdict.length < parameters.ThresholdFor(verdict.reference) - parameters.LengthTolerance();
    return verdict;
}

}  // namespace

template <class List>
Outcome DrtShortEdgeAlgorithm::RunEdges(const List& edges, DrtResultList<DrtShortEdge>& results) const
{
    for (int i = 0; i < edges.GetCount(); ++i) {
        IEdge* host = DrtEdgeItem(edges, i);
        if (!DrtNotifyProgress(DrtPhaseCode(DRT_PRE_SHORT_EDGE_ANALYSIS), host)) return DrtUserAbort();
        const MILEdge edge(host);
        const EdgeVerdict verdict = JudgeEdge(edge, Parameters());
        // An edge without a face gets the first notification but not the second.
        if (!verdict.hasFace) continue;
        DrtShortEdge* record = nullptr;
        if (verdict.isShort) {
            record = new DrtShortEdge;
            record->SetFace(verdict.first.GetHostPtr());
            record->SetEdge(host);
            record->SetLength(verdict.length);
            record->SetReferencePerimeter(verdict.reference);
            // The list takes the record by pointer, and DrtClearResults later deletes it.
            // Appending before the second notification keeps the record reachable if that call
            // stops the run.
            DrtAppendResult(results, record);
        }
        // The record is null here when the edge was not short, so a progress hook must accept null
        // in this phase.
        if (!DrtNotifyProgress(DrtPhaseCode(DRT_POST_SHORT_EDGE_ANALYSIS), record)) return DrtUserAbort();
    }
    return Outcome(0);
}

Outcome DrtShortEdgeAlgorithm::FindInBodies(DrtResultList<DrtShortEdge>& results) const
{
    return DrtRunOverBodyEdges([&](const MILEntityList& edges) { return RunEdges(edges, results); });
}

Outcome DrtShortEdgeAlgorithm::FindInFaces(const DrtFaceList& faces, DrtResultList<DrtShortEdge>& results) const
{
    DrtEdgeList edges;
    DrtCollectFaceEdges(faces, edges);
    return RunEdges(edges, results);
}

DrtSmallFaceAlgorithm::DrtSmallFaceAlgorithm() : DrtSmallFaceAlgorithm(DrtParameters()) {}

// Passing reference 0 makes a relative threshold contribute nothing: the bound is 0 and no
// non-negative area falls below it. An absolute threshold of 2 gives a bound of 4.
DrtSmallFaceAlgorithm::DrtSmallFaceAlgorithm(const DrtParameters& parameters)
    : DrtAlgorithm(parameters),
      m_areaBound(parameters.ThresholdFor(0.0) * parameters.ThresholdFor(0.0)),
      m_areaTolerance(parameters.AreaTolerance())
{
}

Outcome DrtSmallFaceAlgorithm::FindInFaces(const DrtFaceList& faces, DrtResultList<DrtSmallFace>& results) const
{
    for (int f = 0; f < faces.GetCount(); ++f) {
        IFace2* host = faces.GetAt(f);
        if (!DrtNotifyProgress(DrtPhaseCode(DRT_PRE_SMALL_FACE_ANALYSIS), host)) return DrtUserAbort();
        const MILFace face(host);
        MILEntityList edges;
        face.GetEdges(edges);
        // The clamp keeps the index inside the collected list even if the reported edge count is
        // negative or larger than the list.
        const int n = std::clamp(face.GetNumEdges().value, 0, edges.GetCount());
        int shortEdges = 0;
        for (int i = 0; i < n; ++i) {
            const EdgeVerdict verdict = JudgeEdge(MILEdge(DrtEdgeItem(edges, i)), Parameters());
            if (verdict.hasFace && verdict.isShort) ++shortEdges;
        }
        DrtSmallFace* record = nullptr;
        double area = 0.0;
        // The area is measured only once every edge has proved short; an edge without a face or a
        // measured length counts against the face. With no edges both counts are 0, so the area
        // alone decides.
        if (shortEdges == n && DrtMeasureFaceArea(face, area) && area < m_areaBound - m_areaTolerance) {
            record = new DrtSmallFace;
            record->SetFace(host);
            record->SetArea(area);
            DrtAppendResult(results, record);
        }
        if (!DrtNotifyProgress(DrtPhaseCode(DRT_POST_SMALL_FACE_ANALYSIS), record)) return DrtUserAbort();
    }
    return Outcome(0);
}

Outcome DrtSmallFaceAlgorithm::FindInBodies(DrtResultList<DrtSmallFace>& results) const
{
    return DrtRunOverBodyFaces([&](const DrtFaceList& faces) { return FindInFaces(faces, results); });
}

Outcome DrtFindShortEdges(const MILBody&, DrtParameters parameters, DrtResultList<DrtShortEdge>& results)
{
    return DrtGuarded([&] {
        DrtShortEdgeAlgorithm algorithm;
        algorithm.SetParameters(parameters);
        return algorithm.FindInBodies(results);
    });
}

Outcome DrtFindShortEdgesInFaces(const DrtFaceList& faces, DrtParameters parameters,
                                 DrtResultList<DrtShortEdge>& results)
{
    return DrtGuarded([&] {
        DrtShortEdgeAlgorithm algorithm;
        algorithm.SetParameters(parameters);
        return algorithm.FindInFaces(faces, results);
    });
}

Outcome DrtFindShortEdgesOfBodies(DrtParameters parameters, DrtResultList<DrtShortEdge>& results)
{
    return DrtFindShortEdges(MILBody(), parameters, results);
}

Outcome DrtFindSmallFaces(const MILBody&, DrtParameters parameters, DrtResultList<DrtSmallFace>& results)
{
    // The parameters must go through the constructor, because the area bound is computed there and
    // SetParameters does not recompute it.
    return DrtGuarded([&] { return DrtSmallFaceAlgorithm(parameters).FindInBodies(results); });
}

Outcome DrtFindSmallFacesInFaces(const DrtFaceList& faces, DrtParameters parameters,
                                 DrtResultList<DrtSmallFace>& results)
{
    return DrtGuarded([&] { return DrtSmallFaceAlgorithm(parameters).FindInFaces(faces, results); });
}

Outcome DrtFindSmallFacesOfBodies(DrtParameters parameters, DrtResultList<DrtSmallFace>& results)
{
    // An empty body will do, since the callee ignores that argument and visits the named bodies.
    return DrtFindSmallFaces(MILBody(), parameters, results);
}
