#pragma once

// How the edges of the two compared bodies correspond: the same edge on both sides, a partial
// match, or an edge found in one body only. The topology comparison fills a pair through the
// Add and SetSide operations and files it into one of the four edge lists of BdfResult; the
// comparison's users read it through the Get operations.

#include "MIL/AFRList.h"
#include "MIL/Outcome.h"
#include "platform/host/IEdge.h"

// Counted edge list: AddCounted takes one reference per edge, clearing and destroying release
// one per edge held.
using BdfEdgeList = AFRList<IEdge*, 1, 1, voidkey<IEdge*>>;

class BdfEdgePair {
public:
    // Kinds: 1 the same edge, 2 partially matching edges, 3 an edge of one body only.
    BdfEdgePair(int kind, int value);
    BdfEdgePair(const BdfEdgePair&) = delete;
    BdfEdgePair& operator=(const BdfEdgePair&) = delete;
    // Releases every edge once per time it was added.
    virtual ~BdfEdgePair();

    // The kind; BDF_ERROR_general_error (kind still written) for an edge of one body only whose
    // side was never set.
    virtual Outcome GetKind(int& kind) const;
    virtual Outcome GetFlag(bool& flag) const;
    // The edge when its side holds exactly one (no reference added); otherwise the outcome of
    // BDF_ERROR_general_error and edge unchanged.
    virtual Outcome GetFirstEdge(IEdge*& edge) const;
    virtual Outcome GetSecondEdge(IEdge*& edge) const;
    // Adds every edge of the side, in order, through the list's counted add; the outcome of
    // BDF_ERROR_general_error (list untouched) when the side is empty.
    virtual Outcome GetFirstEdges(BdfEdgeList& list) const;
    virtual Outcome GetSecondEdges(BdfEdgeList& list) const;
    virtual Outcome GetValue(int& value, bool& flag) const;
    // Adds the edge with one reference; a null edge is refused with BDF_ERROR_general_error.
    virtual Outcome AddFirstEdge(IEdge* edge);
    virtual Outcome AddSecondEdge(IEdge* edge);
    // For an edge of one body only: 2 it belongs to the first body, 3 to the second.
    virtual Outcome SetSide(int side);

    int kind;
    int value;
    int side = 0;
    // Nothing sets them; they read false.
    bool flagA = false;
    bool flagB = false;
    BdfEdgeList firstEdges;
    BdfEdgeList secondEdges;
};
