/*
 * Holds one edge correspondence as two counted edge lists plus plain values that are handed back
 * through Outcome-returning getters. Both sides go through the same BdfAddItem, BdfSingleItem and
 * BdfCopyItems helpers, so they follow the same rules.
 */
#include "bodydiff/results/BdfEdgePair.h"

#include "bodydiff/BdfSideList.h"

BdfEdgePair::BdfEdgePair(int kind_, int value_) : kind(kind_), value(value_) {}

BdfEdgePair::~BdfEdgePair()
{
    // Clearing here leaves the list members' own destructors nothing more to release.
    firstEdges.RemoveAll();
    secondEdges.RemoveAll();
}

Outcome BdfEdgePair::GetKind(int& kind_) const
{
    kind_ = kind;
    // Side starts at 0, so a kind 3 pair reports the error until SetSide stores another value.
    if (kind == 3 && side == 0) return Outcome(BDF_ERROR_general_error);
    return Outcome();
}

Outcome BdfEdgePair::GetFlag(bool& flag) const
{
    flag = flagA;
    return Outcome();
}

Outcome BdfEdgePair::GetFirstEdge(IEdge*& edge) const { return BdfSingleItem(firstEdges, edge); }
Outcome BdfEdgePair::GetSecondEdge(IEdge*& edge) const { return BdfSingleItem(secondEdges, edge); }
Outcome BdfEdgePair::GetFirstEdges(BdfEdgeList& list) const { return BdfCopyItems(firstEdges, list); }
Outcome BdfEdgePair::GetSecondEdges(BdfEdgeList& list) const { return BdfCopyItems(secondEdges, list); }

Outcome BdfEdgePair::GetValue(int& value_, bool& flag) const
{
    value_ = value;
    flag = flagB;
    return Outcome();
}

Outcome BdfEdgePair::AddFirstEdge(IEdge* edge) { return BdfAddItem(firstEdges, edge); }
Outcome BdfEdgePair::AddSecondEdge(IEdge* edge) { return BdfAddItem(secondEdges, edge); }

Outcome BdfEdgePair::SetSide(int side_)
{
    side = side_;
    return Outcome();
}
