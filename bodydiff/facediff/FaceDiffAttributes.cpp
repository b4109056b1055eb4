/*
 * Keeps the bookkeeping of a body comparison on the model itself, by hanging list objects on edges
 * and faces and finding them again through one shared definition per class. A class has to be
 * defined before its attach, lookup and removal functions have any effect. Lookup reads the host
 * attribute back as its own class, and attaching puts a new object on the entity and then the
 * first item in its list. Edge records enter themselves in the lists of their two edges and leave
 * them again when destroyed. Removal comes before the definitions are released, because the
 * definition is the key by which an attribute is found.
 */
#include "bodydiff/facediff/FaceDiffAttributes.h"

#include "MIL/Common/KMIL/MILBody.h"
#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/MDLAttribDef.h"

namespace {

// One definition per attribute class, shared by all functions below. Null means the class is
// undefined, which makes lookups answer null and removals do nothing.
MOD_ATTRIB_DEF* g_edgeDiffDefinition = nullptr;
MOD_ATTRIB_DEF* g_edgeResolvedDefinition = nullptr;
MOD_ATTRIB_DEF* g_faceDiffDefinition = nullptr;
MOD_ATTRIB_DEF* g_bdfFaceDiffDefinition = nullptr;

bool DefineAttribClass(MOD_ATTRIB_DEF*& definition, const char* name, const MDLEntity& entity)
{
    // The entity serves only to create the definition: a later call with another entity keeps the
    // existing one. When creation gives null, the next call tries again.
    if (!definition) definition = MOD_ATTRIB_DEF::Create(name, entity);
    return definition != nullptr;
}

void ReleaseAttribClass(MOD_ATTRIB_DEF*& definition)
{
    delete definition;
    // Without the reset, later lookups would go through a freed definition, and a new Define call
    // would take it for a live one.
    definition = nullptr;
}

// The object under the definition when it is of class A.
template <class A>
A* AttachedOf(const MDLEntity& entity, const MOD_ATTRIB_DEF* definition)
{
    if (!definition || entity.IsNull()) return nullptr;
    // The cast gives null both when nothing is attached and when the attached object is of another
    // class.
    return dynamic_cast<A*>(MILGetAttrib(entity, definition));
}

// A new object of class A on the entity, kept only when the host holds its text: an object the
// entity cannot lead back to would never be removed.
template <class A>
A* AttachNew(const MDLEntity& entity, const MOD_ATTRIB_DEF* definition)
{
    if (!definition || entity.IsNull()) return nullptr;
    auto* made = new A(entity, definition);
    // Reading the attribute back is the test of success. The list is still empty here, since items
    // are added only after this function has returned the object.
    if (MILGetAttrib(entity, definition) != made) {
        delete made;
        return nullptr;
    }
    return made;
}

void DetachAttrib(const MDLEntity& entity, const MOD_ATTRIB_DEF* definition, bool destroy)
{
    if (!definition || entity.IsNull()) return;
    MILDetachAttrib(entity, definition, destroy);
}

MDLEntity EntityOfEdge(const MILEdge& edge) { return edge.IsNull() ? MDLEntity() : edge.Entity(); }
MDLEntity EntityOfFace(const MILFace& face) { return face.IsNull() ? MDLEntity() : face.Entity(); }

}  // namespace

EdgeDiffRecord::EdgeDiffRecord(const MILEdge& first, const MILEdge& second) : edge1(first), edge2(second) {}

EdgeDiffRecord::~EdgeDiffRecord()
{
    // Only the list entry goes. The attribute stays on the edge, perhaps with an empty list, which
    // is why the loop matching tests the item count before it reads the first record. An edge that
    // is null or no longer has its attribute is passed over.
    for (const MILEdge* edge : {&edge1, &edge2})
        if (EDGEDIFF_ATTRIBUTE* attribute = GetEdgeDiffAttrib(*edge)) attribute->Remove(this);
}

bool EdgeDiffRecord::Attach()
{
    for (const MILEdge* edge : {&edge1, &edge2}) {
        if (edge->IsNull()) continue;
        if (EDGEDIFF_ATTRIBUTE* attribute = GetEdgeDiffAttrib(*edge))
            attribute->Add(this);
        else
            AttachEdgeDiffAttrib(*edge, this);
    }
    // Also true when neither edge took the record, so a caller that needs to know must look in the
    // lists, as RecordEdgePair does.
    return true;
}

EDGEDIFF_ATTRIBUTE::EDGEDIFF_ATTRIBUTE(const MDLEntity& entity, const MDLAttribDef* definition)
    : MOD_ATTRIB(entity, definition)
{
}

// Entries were added without taking a reference, so they are dropped without releasing one. The
// records live on after the attribute.
EDGEDIFF_ATTRIBUTE::~EDGEDIFF_ATTRIBUTE() { items.ClearNoRelease(); }

FACEDIFF_ATTRIBUTE::FACEDIFF_ATTRIBUTE(const MDLEntity& entity, const MDLAttribDef* definition)
    : MOD_ATTRIB(entity, definition)
{
}

FACEDIFF_ATTRIBUTE::~FACEDIFF_ATTRIBUTE() { items.ClearNoRelease(); }

BDF_FACEDIFF_ATTRIBUTE::BDF_FACEDIFF_ATTRIBUTE(const MDLEntity& entity, const MDLAttribDef* definition)
    : MOD_ATTRIB(entity, definition)
{
}

BDF_FACEDIFF_ATTRIBUTE::~BDF_FACEDIFF_ATTRIBUTE() { items.ClearNoRelease(); }

bool DefineEdgeDiffAttrib(const MDLEntity& entity)
{
    return DefineAttribClass(g_edgeDiffDefinition, "TRV_AFR_EDGEDIFF_ATTRIBUTE", entity);
}

bool DefineEdgeResolvedAttrib(const MDLEntity& entity)
{
    return DefineAttribClass(g_edgeResolvedDefinition, "TRV_AFR_EDGE_RESOLVED_ATTRIBUTE", entity);
}

bool DefineFaceDiffAttrib(const MDLEntity& entity)
{
    return DefineAttribClass(g_faceDiffDefinition, "TRV_AFR_FACEDIFF_ATTRIBUTE", entity);
}

bool DefineBdfFaceDiffAttrib(const MDLEntity& entity)
{
    return DefineAttribClass(g_bdfFaceDiffDefinition, "TRV_AFR_BDFFACEDIFF_ATTRIBUTE", entity);
}

// Call the releases after the removals: with the definition gone, attributes still on entities can
// no longer be looked up or detached here.
void ReleaseEdgeDiffAttribDef() { ReleaseAttribClass(g_edgeDiffDefinition); }
void ReleaseEdgeResolvedAttribDef() { ReleaseAttribClass(g_edgeResolvedDefinition); }
void ReleaseFaceDiffAttribDef() { ReleaseAttribClass(g_faceDiffDefinition); }
void ReleaseBdfFaceDiffAttribDef() { ReleaseAttribClass(g_bdfFaceDiffDefinition); }

EDGEDIFF_ATTRIBUTE* GetEdgeDiffAttrib(const MILEdge& edge)
{
    if (!g_edgeDiffDefinition || edge.IsNull()) return nullptr;
    return AttachedOf<EDGEDIFF_ATTRIBUTE>(EntityOfEdge(edge), g_edgeDiffDefinition);
}

EDGE_RESOLVED_ATTRIBUTE* GetEdgeResolvedAttrib(const MILFace& face)
{
    if (!g_edgeResolvedDefinition || face.IsNull()) return nullptr;
    return AttachedOf<EDGE_RESOLVED_ATTRIBUTE>(EntityOfFace(face), g_edgeResolvedDefinition);
}

FACEDIFF_ATTRIBUTE* GetFaceDiffAttrib(const MILFace& face)
{
    if (!g_faceDiffDefinition || face.IsNull()) return nullptr;
    return AttachedOf<FACEDIFF_ATTRIBUTE>(EntityOfFace(face), g_faceDiffDefinition);
}

BDF_FACEDIFF_ATTRIBUTE* GetBdfFaceDiffAttrib(const MILFace& face)
{
    if (!g_bdfFaceDiffDefinition || face.IsNull()) return nullptr;
    return AttachedOf<BDF_FACEDIFF_ATTRIBUTE>(EntityOfFace(face), g_bdfFaceDiffDefinition);
}

EDGEDIFF_ATTRIBUTE* AttachEdgeDiffAttrib(const MILEdge& edge, EdgeDiffRecord* record)
{
    if (!g_edgeDiffDefinition || edge.IsNull()) return nullptr;
    EDGEDIFF_ATTRIBUTE* made = AttachNew<EDGEDIFF_ATTRIBUTE>(EntityOfEdge(edge), g_edgeDiffDefinition);
    // The record is added untested, so pass a real one. It becomes the edge's first record.
    if (made) made->Add(record);
    return made;
}

FACEDIFF_ATTRIBUTE* AttachFaceDiffAttrib(const MILFace& face, FaceDiff* pair)
{
    if (!g_faceDiffDefinition || face.IsNull()) return nullptr;
    FACEDIFF_ATTRIBUTE* made = AttachNew<FACEDIFF_ATTRIBUTE>(EntityOfFace(face), g_faceDiffDefinition);
    // A null pair still leaves the face with an attribute, whose list is empty.
    if (made && pair) made->Add(pair);
    return made;
}

BDF_FACEDIFF_ATTRIBUTE* AttachBdfFaceDiffAttrib(const MILFace& face, BdfFacePair* pair)
{
    if (!g_bdfFaceDiffDefinition || face.IsNull()) return nullptr;
    BDF_FACEDIFF_ATTRIBUTE* made = AttachNew<BDF_FACEDIFF_ATTRIBUTE>(EntityOfFace(face), g_bdfFaceDiffDefinition);
    if (made && pair) made->Add(pair);
    return made;
}

void MarkEdgeResolved(const MILFace& face)
{
    if (!g_edgeResolvedDefinition || face.IsNull() || GetEdgeResolvedAttrib(face)) return;
    AttachNew<EDGE_RESOLVED_ATTRIBUTE>(EntityOfFace(face), g_edgeResolvedDefinition);
}

void RemoveEdgeDiffAttrib(const MILEdge& edge, bool destroy)
{
    // With destroy set, the attribute object is deleted but the records in its list are not.
    if (!edge.IsNull()) DetachAttrib(EntityOfEdge(edge), g_edgeDiffDefinition, destroy);
}

void RemoveEdgeResolvedAttrib(const MILFace& face, bool destroy)
{
    if (!face.IsNull()) DetachAttrib(EntityOfFace(face), g_edgeResolvedDefinition, destroy);
}

void RemoveFaceDiffAttrib(const MILFace& face, bool destroy)
{
    if (!face.IsNull()) DetachAttrib(EntityOfFace(face), g_faceDiffDefinition, destroy);
}

void RemoveBdfFaceDiffAttrib(const MILFace& face, bool destroy)
{
    if (!face.IsNull()) DetachAttrib(EntityOfFace(face), g_bdfFaceDiffDefinition, destroy);
}

void RemoveEdgeDiffAttribs(const MILBody& body, bool destroy)
{
    // The edges are gathered before the first removal, and those without the attribute need no
    // special care. The cast relies on AllEdges filling the list with edges only.
    MILEntityList edges;
    body.AllEdges(edges);
    for (int i = 0; i < edges.GetCount(); ++i) RemoveEdgeDiffAttrib(MILEdge(static_cast<IEdge*>(edges.GetAt(i))), destroy);
}

void RemoveEdgeResolvedAttribs(const MILBody& body, bool destroy)
{
    MILEntityList faces;
    body.AllFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i)
        RemoveEdgeResolvedAttrib(MILFace(static_cast<IFace2*>(faces.GetAt(i))), destroy);
}

void RemoveFaceDiffAttribs(const MILBody& body, bool destroy)
{
    MILEntityList faces;
    body.AllFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i) RemoveFaceDiffAttrib(MILFace(static_cast<IFace2*>(faces.GetAt(i))), destroy);
}
