/*
 * Lists the edges around faces, finds the faces across them and takes comparison marks off again.
 * The clean-up leans on the edge list: it leads to the edge records, to the edge attributes and to
 * neighbouring faces that carry marks without being compared. Records go first, while the
 * attributes that list them still exist.
 */
#include "bodydiff/engine/BdfEngineShared.h"

#include <set>

#include "MIL/Common/KMIL/MILCoEdge.h"
#include "MIL/Common/KMIL/MILEdge.h"
#include "bodydiff/facediff/FaceDiffAttributes.h"
#include "bodydiff/facediff/FaceDiffShared.h"

void BdfDistinctEdges(const MILEntityList& faces, MILEntityList& edges)
{
    for (int i = 0; i < faces.GetCount(); ++i) {
        MILEntityList own;
        FdFaceAt(faces, i).GetEdges(own);
        for (int j = 0; j < own.GetCount(); ++j) edges.AddUnique(static_cast<IUnknown*>(own.GetAt(j)));
    }
}

std::vector<MILFace> BdfNeighbours(const MILFace& face)
{
    MILEntityList outer, inner;
    face.GetOuterAndInnerCoEdges(&outer, &inner);
    std::vector<MILFace> across;
    across.reserve(static_cast<size_t>(outer.GetCount() + inner.GetCount()));
    for (const MILEntityList* list : {&outer, &inner})
        for (int i = 0; i < list->GetCount(); ++i) across.push_back(FaceAcross(FdCoEdgeAt(*list, i)));
    return across;
}

void BdfRemoveComparisonMarks(const MILEntityList& faces)
{
    MILEntityList edges;
    BdfDistinctEdges(faces, edges);
    // Both edges of a record list it, so the set keeps it from being deleted twice. Gathering
    // before deleting also matters because each deletion shortens the lists walked here.
    std::set<EdgeDiffRecord*> records;
    for (int i = 0; i < edges.GetCount(); ++i)
        if (const EDGEDIFF_ATTRIBUTE* attribute = GetEdgeDiffAttrib(FdEdgeAt(edges, i)))
            for (int j = 0; j < attribute->items.GetCount(); ++j)
                records.insert(static_cast<EdgeDiffRecord*>(attribute->items.GetAt(j)));
    // A record leaves the lists of both its edges when deleted.
    for (EdgeDiffRecord* record : records) delete record;

    // Starting from the given faces also reaches a face without edges, which the walk over edge
    // sides would miss.
    MILEntityList marked;
    for (int i = 0; i < faces.GetCount(); ++i) marked.AddUnique(static_cast<IUnknown*>(faces.GetAt(i)));
    for (int i = 0; i < edges.GetCount(); ++i) {
        const MILEdge edge = FdEdgeAt(edges, i);
        RemoveEdgeDiffAttrib(edge, true);
        // The resolved mark also goes on the faces across an edge, which need not be compared.
        MILEntityList sides;
        edge.GetFaces(sides);
        for (int j = 0; j < sides.GetCount(); ++j) marked.AddUnique(static_cast<IUnknown*>(sides.GetAt(j)));
    }
    for (int i = 0; i < marked.GetCount(); ++i) {
        const MILFace face = FdFaceAt(marked, i);
        RemoveFaceDiffAttrib(face, true);
        RemoveEdgeResolvedAttrib(face, true);
    }
}
