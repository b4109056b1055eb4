#pragma once

// The marks a body comparison hangs on the faces and edges of the two bodies while it runs:
// edge-pair records on edges, the resolved mark and the candidate face pairs on faces, and the
// engine's face-pair records. Each attribute object is bound to its entity through the layer's
// attribute mechanism under a definition of its own; no definition is made while the layer has
// no attribute prefix, and every operation on an undefined class does nothing (Get answers
// null).
//
// Lists hold plain pointers: nothing in them is counted, owned or deleted by the attribute.

#include "MIL/Common/KMIL/MILEdge.h"
#include "MIL/MILAttrib.h"
#include "MIL/MILEntityList.h"

class BdfFacePair;
class FaceDiff;
class MILBody;
class MILFace;

// Two edges found to correspond, one on each body (either may be null). Status: 0 the same
// edge, 1 on the same curve sharing an end or overlapping, 2 no counterpart, 3 just made.
class EdgeDiffRecord {
public:
    EdgeDiffRecord(const MILEdge& first, const MILEdge& second);
    // Takes itself out of the edge lists that still hold it, so that no edge leads to a freed
    // record.
    ~EdgeDiffRecord();
    EdgeDiffRecord(const EdgeDiffRecord&) = delete;
    EdgeDiffRecord& operator=(const EdgeDiffRecord&) = delete;

    // Appends the record to the edge list of each non-null edge, making the list when the edge
    // has none. Always true.
    bool Attach();

    MILEdge edge1;
    MILEdge edge2;
    int status = 3;
};

// Lists of records on an edge: the first record is the edge's primary pairing.
class EDGEDIFF_ATTRIBUTE : public MOD_ATTRIB {
public:
    EDGEDIFF_ATTRIBUTE(const MDLEntity& entity, const MDLAttribDef* definition);
    ~EDGEDIFF_ATTRIBUTE() override;
    void Add(EdgeDiffRecord* record) { items.AddNoRef(record); }
    // The first occurrence.
    void Remove(EdgeDiffRecord* record) { items.RemoveNoRelease(record); }
    EdgeDiffRecord* First() const { return static_cast<EdgeDiffRecord*>(items.GetAt(0)); }

    MILEntityList items;
};

// Present on a face that has at least one paired edge.
class EDGE_RESOLVED_ATTRIBUTE : public MOD_ATTRIB {
public:
    using MOD_ATTRIB::MOD_ATTRIB;
};

// The candidate face pairs a face belongs to.
class FACEDIFF_ATTRIBUTE : public MOD_ATTRIB {
public:
    FACEDIFF_ATTRIBUTE(const MDLEntity& entity, const MDLAttribDef* definition);
    ~FACEDIFF_ATTRIBUTE() override;
    void Add(FaceDiff* pair) { items.AddNoRef(pair); }
    void Remove(FaceDiff* pair) { items.RemoveNoRelease(pair); }
    FaceDiff* At(int i) const { return static_cast<FaceDiff*>(items.GetAt(i)); }

    MILEntityList items;
};

// The engine's face-pair records of a face and its mark.
class BDF_FACEDIFF_ATTRIBUTE : public MOD_ATTRIB {
public:
    BDF_FACEDIFF_ATTRIBUTE(const MDLEntity& entity, const MDLAttribDef* definition);
    ~BDF_FACEDIFF_ATTRIBUTE() override;
    void Add(BdfFacePair* pair) { items.AddNoRef(pair); }

    MILEntityList items;
    int mark = 0;
};

// Definitions: made once from any host entity (under the layer's prefix), deleted by Release.
// Define answers whether the definition exists afterwards.
bool DefineEdgeDiffAttrib(const MDLEntity& entity);
bool DefineEdgeResolvedAttrib(const MDLEntity& entity);
bool DefineFaceDiffAttrib(const MDLEntity& entity);
bool DefineBdfFaceDiffAttrib(const MDLEntity& entity);
void ReleaseEdgeDiffAttribDef();
void ReleaseEdgeResolvedAttribDef();
void ReleaseFaceDiffAttribDef();
void ReleaseBdfFaceDiffAttribDef();

// The attached object, or null (no attribute, no definition, or an object no longer alive).
EDGEDIFF_ATTRIBUTE* GetEdgeDiffAttrib(const MILEdge& edge);
EDGE_RESOLVED_ATTRIBUTE* GetEdgeResolvedAttrib(const MILFace& face);
FACEDIFF_ATTRIBUTE* GetFaceDiffAttrib(const MILFace& face);
BDF_FACEDIFF_ATTRIBUTE* GetBdfFaceDiffAttrib(const MILFace& face);

// A new attribute on the entity holding the item (the face forms add only a non-null item).
// Existing attributes are not looked for: callers ask Get first and Add to what they find.
// Null, with nothing made, when the class is undefined or the host refuses the attribute.
EDGEDIFF_ATTRIBUTE* AttachEdgeDiffAttrib(const MILEdge& edge, EdgeDiffRecord* record);
FACEDIFF_ATTRIBUTE* AttachFaceDiffAttrib(const MILFace& face, FaceDiff* pair);
BDF_FACEDIFF_ATTRIBUTE* AttachBdfFaceDiffAttrib(const MILFace& face, BdfFacePair* pair);
// Marks the face unless it is marked already.
void MarkEdgeResolved(const MILFace& face);

// Removes the host attribute when the entity carries one; destroy deletes the object too,
// otherwise it stays with whoever holds it.
void RemoveEdgeDiffAttrib(const MILEdge& edge, bool destroy);
void RemoveEdgeResolvedAttrib(const MILFace& face, bool destroy);
void RemoveFaceDiffAttrib(const MILFace& face, bool destroy);
void RemoveBdfFaceDiffAttrib(const MILFace& face, bool destroy);
// The same on every edge or face of the body.
void RemoveEdgeDiffAttribs(const MILBody& body, bool destroy);
void RemoveEdgeResolvedAttribs(const MILBody& body, bool destroy);
void RemoveFaceDiffAttribs(const MILBody& body, bool destroy);
