/*
 * Compares the reference entities of two patterns and supplies the text tables for their kind and
 * "off" values. The entities arrive untyped, so their kind selects the interface to query and the
 * comparison to run. Each comparison adds to the caller's running total and equal scores and may
 * append records to the list.
 */
#include "featuremodel/modPatternReference.h"

#include "featuremodel/FeatureCompareHelpers.h"
#include "featuremodel/HostQueries.h"
#include "featuremodel/modPatternSeeds.h"
#include "platform/host/HostInterfaceIds.h"
#include "platform/host/IEdge.h"
#include "platform/host/IVertex.h"

using halvory::com::ComPtr;

const qmValueTextMap& GetPatternReferenceKindTexts()
{
    return qmsrvValueTable(72);
}

const qmValueTextMap& GetPatternReferenceOffTexts()
{
    return qmsrvValueTable(13);
}

void ComparePatternReferenceEntities(long kind1, IUnknown* entity1, long kind2, IUnknown* entity2, int qualifierId,
                                     qmCompareInfoList* list, double* total, double* equal)
{
    if (!entity1 || !entity2 || kind1 != kind2)
        return;
    // The kinds are equal from here on, so kind1 alone selects the branch. A kind outside 0 to 2
    // adds nothing to the score.
    if (kind1 == 0) {
        ComPtr<IEdge> a = qmhost::Query<IEdge>(entity1, halvory::host::kHostEdgeId);
        ComPtr<IEdge> b = qmhost::Query<IEdge>(entity2, halvory::host::kHostEdgeId);
        // If either entity is not really an edge, the pair is left out of the score instead of
        // counting as a difference. The ComPtrs hold both edges for the length of the call.
        if (a && b)
            CompareParam(150, modParam<IEdge*>(a.Get()), modParam<IEdge*>(b.Get()), list, total, equal, qualifierId);
    } else if (kind1 == 1) {
        CompareSketchPointPositions(entity1, entity2, 150, list, total, equal);
    } else if (kind1 == 2) {
        ComPtr<IVertex> a = qmhost::Query<IVertex>(entity1, halvory::host::kHostVertexId);
        ComPtr<IVertex> b = qmhost::Query<IVertex>(entity2, halvory::host::kHostVertexId);
        if (a && b)
            CompareVertexPositions(a.Get(), b.Get(), 150, list, total, equal);
    }
}
