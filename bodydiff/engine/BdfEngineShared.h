#pragma once

// What the engine, the topology comparison and the entry operations share: the faces across a
// face's co-edges and the removal of the comparison's marks.

#include <vector>

#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/MILEntityList.h"

// Adds every edge of the faces, each once (one reference each).
void BdfDistinctEdges(const MILEntityList& faces, MILEntityList& edges);

// The faces across the co-edges of the face's loops, outer loops first, once per co-edge (a
// neighbour along two co-edges comes twice); null where a co-edge has no partner.
std::vector<MILFace> BdfNeighbours(const MILFace& face);

// Deletes the edge records on the edges of the faces and removes, deleting the attribute
// objects, the edge attributes of those edges and the face-pair candidates and resolved marks of
// the faces and of every face across their edges.
void BdfRemoveComparisonMarks(const MILEntityList& faces);
