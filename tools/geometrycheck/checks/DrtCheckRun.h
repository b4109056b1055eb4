#pragma once

// What every check shares: the stop and exception outcomes, the visited bodies, and the face and
// edge lists the whole-body and face-list runs walk.

#include "MIL/Common/KMIL/MILBody.h"
#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/MILEntityList.h"
#include "MIL/Outcome.h"
#include "tools/geometrycheck/checks/DrtCodes.h"
#include "tools/geometrycheck/checks/DrtNaming.h"
#include "tools/geometrycheck/checks/DrtResults.h"

// The face and edge lists of the face-list forms: counted, in the caller's order.
using DrtFaceList = AFRList<IFace2*, 1, 1, voidkey<IFace2*>>;
using DrtEdgeList = AFRList<IEdge*, 1, 1, voidkey<IEdge*>>;

inline Outcome DrtUserAbort() { return Outcome(DrtErrorCode(Drt_ERROR_user_abort)); }

// Runs a check; an exception becomes "Drt_ERROR_exception" and the records made so far stay.
template <class Run>
Outcome DrtGuarded(Run run)
{
    try {
        return run();
    } catch (...) {
        return Outcome(DrtErrorCode(Drt_ERROR_exception));
    }
}

// Visited body b, counting from 0 below DrtVisitedBodyCount().
inline MILBody DrtVisitedBody(int b) { return MILBody(static_cast<IBody2*>(DrtRegisteredBodies().GetAt(b))); }

inline IEdge* DrtEdgeItem(const MILEntityList& list, int i) { return static_cast<IEdge*>(list.GetAt(i)); }
inline IEdge* DrtEdgeItem(const DrtEdgeList& list, int i) { return list.GetAt(i); }

// All faces of the body in host order, as a counted face list.
inline void DrtCollectBodyFaces(const MILBody& body, DrtFaceList& list)
{
    MILEntityList faces;
    body.AllFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i) list.AddCounted(static_cast<IFace2*>(faces.GetAt(i)));
}

// The edges of the faces, each once, face by face in list order and each face's in host order.
inline void DrtCollectFaceEdges(const DrtFaceList& faces, DrtEdgeList& edges)
{
    for (int f = 0; f < faces.GetCount(); ++f) {
        MILEntityList faceEdges;
        MILFace(faces.GetAt(f)).GetEdges(faceEdges);
        for (int i = 0; i < faceEdges.GetCount(); ++i) {
            IEdge* edge = DrtEdgeItem(faceEdges, i);
            if (!edges.Find(edge)) edges.AddCounted(edge);
        }
    }
}

// Runs a face-list run over the faces of every visited body; the first outcome that is not 0
// ends the walk.
template <class FaceRun>
Outcome DrtRunOverBodyFaces(FaceRun run)
{
    const int visited = DrtVisitedBodyCount();
    for (int b = 0; b < visited; ++b) {
        DrtFaceList faces;
        DrtCollectBodyFaces(DrtVisitedBody(b), faces);
        const Outcome outcome = run(faces);
        if (outcome.code != 0) return outcome;
    }
    return Outcome(0);
}

// Runs an edge run over all edges of every visited body in host order.
template <class EdgeRun>
Outcome DrtRunOverBodyEdges(EdgeRun run)
{
    const int visited = DrtVisitedBodyCount();
    for (int b = 0; b < visited; ++b) {
        MILEntityList edges;
        DrtVisitedBody(b).GetAllEdges(edges);
        const Outcome outcome = run(edges);
        if (outcome.code != 0) return outcome;
    }
    return Outcome(0);
}
