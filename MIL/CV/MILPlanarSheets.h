#pragma once

// Tables and geometry arrays of the planar sheets the modeller builds from topology, and the
// chain helpers that feed them (MILPlanarSheets.cpp). The MIL_MODELER members that build the
// sheets are declared with the modeller.

#include "MIL/CV/MIL_MODELER.h"
#include "MIL/MILEntityList.h"
#include "MIL/mil_vector.h"

class MILCoEdge;

// Tables of one loop of n edges: 2n + 5 kinds and 4n + 4 relations (parents, children,
// senses). False for n < 0.
bool BuildLoopSheetTopology(int n, int* kinds, int* parents, int* children, int* senses);
// Tables of a disc bounded by one closed edge without vertices: 6 kinds, 6 relations.
bool BuildDiscTopology(int& count, int* kinds, int& relationCount, int* parents, int* children, int* senses);

// Two plane surfaces (normal, then its reverse, through vertex 0), one curve per edge and the
// vertices as 3 doubles each, made with the process-wide modeller. The caller releases the
// surfaces and curves written (also on failure).
bool PointChainGeometry(int n, const mil_position* vertices, const mil_vector& normal, const int* kinds,
                        const double* radii, const mil_position* centres, ISurface** surfaces, ICurve** curves,
                        double* points, const int* const* blocks, const double* const* knots,
                        const double* const* controls, const mil_vector* axes);
bool CoEdgeChainGeometry(const MILEntityList& coedges, ISurface** surfaces, ICurve** curves, double* points,
                         bool split, int splitIndex, const mil_position& splitPoint);
bool CoEdgeChainVertices(mil_position* vertices, const MILEntityList& coedges, bool split, int splitIndex,
                         const mil_position& splitPoint);
// The number of vertices the chain's sheet has.
int CoEdgeChainVertexCount(const MILEntityList& coedges, bool split, int splitIndex, const mil_position& splitPoint);
// c's free end, the point c and n share, n's free end; false when they share no end.
bool CoEdgePairVertices(const MILCoEdge& c, const MILCoEdge& n, mil_position& cFree, mil_position& shared,
                        mil_position& nFree);

// The vertices of a chain of edges: n + 1 for an open chain, n for a closed one (none for a
// single edge). False for an empty list, a null array or a list that is no chain.
bool EdgeChainVertices(const MILEntityList& edges, mil_position* vertices);
// The trimmed planar region of a loop of curves added to regions (counted), or the failure
// counted; the curve list is emptied.
void MakeRegionFromCurveLoop(MILEntityList& curves, const mil_vector& normal, MILEntityList& regions, int& failures);
