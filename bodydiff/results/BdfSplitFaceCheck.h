#pragma once

// Whether one face of a body corresponds to two faces of the other body that meet along common
// edges: the face was split in two, or two faces were merged into one. One check per examined
// face, used once: construct, set face and side, add the related faces, BuildPair, delete. A
// pair made by BuildPair belongs to the caller; the check never deletes it.

#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/Common/KMIL/MILVertex.h"
#include "MIL/MILEntityList.h"

class BdfFacePair;

class BdfSplitFaceCheck {
public:
    BdfSplitFaceCheck() = default;
    BdfSplitFaceCheck(const BdfSplitFaceCheck&) = delete;
    BdfSplitFaceCheck& operator=(const BdfSplitFaceCheck&) = delete;

    // Adds the face to the related faces unless it is there already (one reference); the number
    // of related faces afterwards.
    int AddRelatedFace(const MILFace& related);
    // When exactly two related faces share at least one edge: a new pair of kind 0 holding the
    // face on one side and the two related faces (in the order added) on the other, classified
    // by Classify, written to *out and kept in pair. False, with nothing made and *out
    // untouched, otherwise, and for a null face or a side other than 1 or 2.
    bool BuildPair(BdfFacePair** out);
    // Adds the start and end vertex of every shared edge to sharedVertices, once each.
    void CollectSharedVertices();
    // Sets the pair's kind: 1 when the face's vertices are exactly those of the two related
    // faces without the ends of their shared edges, 2 otherwise.
    void Classify();
    // Whether p and q hold the same number of vertices and every vertex of p, in order, takes
    // the first remaining vertex of q at the same point. q itself is not changed.
    static bool SameVertexSets(const MILEntityList& p, const MILEntityList& q);
    // Adds the vertex's edges the list lacks (one reference each); the list's count afterwards,
    // 0 for a null vertex.
    static int CountVertexEdges(const MILVertex& vertex, MILEntityList& edges);

    // The face under examination.
    MILFace face;
    // The faces of the other body related to face.
    MILEntityList related;
    bool pairFound = false;
    // 1: face belongs to the second body (the related faces to the first); 2: to the first.
    int side = 0;
    // The pair BuildPair made, owned by the caller.
    BdfFacePair* pair = nullptr;
    // The edges along which the two related faces meet, and their ends.
    MILEntityList sharedEdges;
    MILEntityList sharedVertices;
};
