#include "tools/geometrycheck/checks/DrtNaming.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "MIL/Common/KMIL/MILBody.h"
#include "MIL/Common/KMIL/MILEdge.h"
#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/CV/MDL/MDLEdge.h"
#include "MIL/CV/MDL/MDLFace.h"
#include "MIL/MDLAttribDef.h"
#include "MIL/MILPointerTable.h"

namespace {

MILEntityList g_registeredBodies;
int g_visitedCount = 0;
MOD_ATTRIB_DEF* g_edgeDefinition = nullptr;
MOD_ATTRIB_DEF* g_faceDefinition = nullptr;

constexpr const char* kPrefix = "DRT_";
constexpr const char* kEdgeClass = "DrtEdgeNameAttrib";
constexpr const char* kFaceClass = "DrtFaceNameAttrib";

// The objects of the naming by the host edge or face they are attached to, with the entity
// they were attached through. The checks look an object up for every measure; read back from
// the host (its text fetched, parsed and held against the live objects) each lookup costs more
// than the measure it saves on bodies of thousands of edges. The index holds no reference: the
// registered bodies keep their entities alive. Emptied by the unnaming, it keeps its storage for
// the next check's naming.
template <class A>
using NamedIndex = MILPointerTable<std::pair<IEntity*, A*>>;
NamedIndex<DrtEdgeNameAttrib> g_namedEdges;
NamedIndex<DrtFaceNameAttrib> g_namedFaces;

// Detaches and deletes every object of the index.
template <class A>
void DetachAll(NamedIndex<A>& index, const MOD_ATTRIB_DEF* definition)
{
    index.ForEach([definition](const void*, const std::pair<IEntity*, A*>& named) {
        if (definition) MILRemoveAttribText(named.first, definition);
        delete named.second;
    });
    index.Clear();
}

// Storage of deleted naming objects of one size, kept for the next objects (as unguarded as the
// rest of the naming). Never freed: it holds no more than the largest body's edges or faces.
// A next naming's object may thus take a deleted one's address, as it could from the allocator:
// nothing may keep an object's address past its unnaming (a stale host text naming it would find
// the new object), and the address sanitizer cannot tell such a use from a live one.
template <class A>
struct KeptStorage {
    struct Free {
        Free* next;
    };
    static_assert(sizeof(A) >= sizeof(Free));
    static Free*& Head()
    {
        static Free* head = nullptr;
        return head;
    }
    static void* Take(std::size_t size)
    {
        Free*& head = Head();
        if (size != sizeof(A) || !head) return ::operator new(size);
        Free* taken = head;
        head = taken->next;
        return taken;
    }
    static void Keep(void* object, std::size_t size)
    {
        if (!object) return;
        if (size != sizeof(A)) {
            ::operator delete(object);
            return;
        }
        Free*& head = Head();
        head = new (object) Free{head};
    }
};

// Attaches a new object to the host edge or face through its entity and indexes it, the
// definition made through the entity when there is none yet. The texts of one naming go through
// one writer, made with the definition.
template <class A, class... Measures>
A* Attach(NamedIndex<A>& index, const void* host, const MDLEntity& entity, MOD_ATTRIB_DEF*& definition,
          const char* className, std::optional<MILAttribTextWriter>& writer, Measures... measures)
{
    if (entity.IsNull()) return nullptr;
    if (!definition) definition = MOD_ATTRIB_DEF::Create(className, entity);
    if (!definition) return nullptr;
    if (!writer) writer.emplace(definition);
    auto* attrib = new A(entity.GetHostPtr(), *writer, measures...);
    index.Set(host, {entity.GetHostPtr(), attrib});
    return attrib;
}

// A cached value still at its "not measured" mark.
bool NotMeasured(double value) { return std::fabs(value + 1.0) < 1.0 / (1 << 23); }

MILEdge EdgeAt(const MILEntityList& list, int i) { return MILEdge(static_cast<IEdge*>(list.GetAt(i))); }

// The face's edges as the perimeter counts them: the first n listed, n the host's edge count.
int PerimeterEdges(const MILFace& face, MILEntityList& edges)
{
    const int listed = face.GetEdges(edges).value;
    return std::clamp(face.GetNumEdges().value, 0, listed);
}

// The sum of the lengths of the face's edges; false when any of them cannot be measured.
bool SumEdgeLengths(const MILFace& face, double& sum)
{
    MILEntityList edges;
    const int n = PerimeterEdges(face, edges);
    sum = 0.0;
    bool measured = true;
    for (int i = 0; i < n; ++i) {
        double length = 0.0;
        if (DrtMeasureEdgeLength(EdgeAt(edges, i), length))
            sum += length;
        else
            measured = false;
    }
    return measured;
}

MOD_ATTRIB_DEF* DeleteDefinition(MOD_ATTRIB_DEF*& definition)
{
    delete definition;
    definition = nullptr;
    return nullptr;
}

}  // namespace

DrtEdgeNameAttrib::DrtEdgeNameAttrib(IEntity* entity, MILAttribTextWriter& writer, double length_)
    : MOD_ATTRIB(entity, writer), length(length_)
{
}

void* DrtEdgeNameAttrib::operator new(std::size_t size) { return KeptStorage<DrtEdgeNameAttrib>::Take(size); }
void DrtEdgeNameAttrib::operator delete(void* object, std::size_t size)
{
    KeptStorage<DrtEdgeNameAttrib>::Keep(object, size);
}

DrtFaceNameAttrib::DrtFaceNameAttrib(IEntity* entity, MILAttribTextWriter& writer, double area_, double perimeter_)
    : MOD_ATTRIB(entity, writer), area(area_), perimeter(perimeter_)
{
}

void* DrtFaceNameAttrib::operator new(std::size_t size) { return KeptStorage<DrtFaceNameAttrib>::Take(size); }
void DrtFaceNameAttrib::operator delete(void* object, std::size_t size)
{
    KeptStorage<DrtFaceNameAttrib>::Keep(object, size);
}

int DrtVisitedBodyCount() { return std::min(g_visitedCount, g_registeredBodies.GetCount()); }
const MILEntityList& DrtRegisteredBodies() { return g_registeredBodies; }

void DrtVisitFurtherBody(const MILBody& body)
{
    g_registeredBodies.AddUnique(body.GetHostPtr());
    g_visitedCount = g_registeredBodies.GetCount();
}
const MOD_ATTRIB_DEF* DrtEdgeNameDefinition() { return g_edgeDefinition; }
const MOD_ATTRIB_DEF* DrtFaceNameDefinition() { return g_faceDefinition; }

DrtEdgeNameAttrib* DrtGetEdgeNameAttrib(const MILEdge& edge)
{
    if (!g_edgeDefinition || !edge) return nullptr;
    if (const auto* found = g_namedEdges.Find(edge.GetHostPtr())) return found->second;
    // An entity the naming did not attach to, such as one whose attributes the host copied.
    return static_cast<DrtEdgeNameAttrib*>(MILGetAttrib(edge.Entity(), g_edgeDefinition));
}

DrtEdgeNameAttrib* DrtAddEdgeNameAttrib(const MILEdge& edge, double length)
{
    if (!edge) return nullptr;
    std::optional<MILAttribTextWriter> writer;
    return Attach(g_namedEdges, edge.GetHostPtr(), edge.Entity(), g_edgeDefinition, kEdgeClass, writer, length);
}

DrtEdgeNameAttrib* DrtGetOrAddEdgeNameAttrib(const MILEdge& edge, double length)
{
    if (DrtEdgeNameAttrib* found = DrtGetEdgeNameAttrib(edge)) return found;
    return DrtAddEdgeNameAttrib(edge, length);
}

void DrtRemoveEdgeNameAttrib(const MILEdge& edge)
{
    if (!g_edgeDefinition || !edge) return;
    g_namedEdges.Erase(edge.GetHostPtr());
    MILDetachAttrib(edge.Entity(), g_edgeDefinition, true);
}

DrtFaceNameAttrib* DrtGetFaceNameAttrib(const MILFace& face)
{
    if (!g_faceDefinition || !face) return nullptr;
    if (const auto* found = g_namedFaces.Find(face.GetHostPtr())) return found->second;
    return static_cast<DrtFaceNameAttrib*>(MILGetAttrib(face.GetEntity(), g_faceDefinition));
}

DrtFaceNameAttrib* DrtAddFaceNameAttrib(const MILFace& face, double area, double perimeter)
{
    if (!face) return nullptr;
    std::optional<MILAttribTextWriter> writer;
    return Attach(g_namedFaces, face.GetHostPtr(), face.GetEntity(), g_faceDefinition, kFaceClass, writer, area,
                  perimeter);
}

DrtFaceNameAttrib* DrtGetOrAddFaceNameAttrib(const MILFace& face, double area, double perimeter)
{
    if (DrtFaceNameAttrib* found = DrtGetFaceNameAttrib(face)) return found;
    return DrtAddFaceNameAttrib(face, area, perimeter);
}

void DrtRemoveFaceNameAttrib(const MILFace& face)
{
    if (!g_faceDefinition || !face) return;
    g_namedFaces.Erase(face.GetHostPtr());
    MILDetachAttrib(face.GetEntity(), g_faceDefinition, true);
}

Outcome DrtNameBody(const MILBody& body)
{
    // A body left named by a run that stopped half-way is unnamed first, so the checks visit
    // only the body named now.
    if (g_registeredBodies.GetCount() > 0 || g_edgeDefinition || g_faceDefinition) DrtUnnameBody(body);

    MILSetAttribPrefix(kPrefix);
    g_visitedCount = 1;
    g_registeredBodies.AddUnique(body.GetHostPtr());

    // The host's edges and faces as it hands them out, without a list of them: the index keeps
    // each entity once.
    std::vector<halvory::com::ComPtr<IEdge>> edges;
    body.FetchEdges(edges);
    g_namedEdges.Reserve(g_namedEdges.Size() + edges.size());
    std::optional<MILAttribTextWriter> edgeTexts;
    for (const auto& edge : edges)
        if (edge && !g_namedEdges.Find(edge.Get()))
            Attach(g_namedEdges, edge.Get(), MDLEdge(edge.Get()).GetEntity().value, g_edgeDefinition, kEdgeClass,
                   edgeTexts, -1.0);
    std::vector<halvory::com::ComPtr<IFace2>> faces;
    body.FetchFaces(faces);
    g_namedFaces.Reserve(g_namedFaces.Size() + faces.size());
    std::optional<MILAttribTextWriter> faceTexts;
    for (const auto& face : faces)
        if (face && !g_namedFaces.Find(face.Get()))
            Attach(g_namedFaces, face.Get(), MDLFace(face.Get()).GetEntity().value, g_faceDefinition, kFaceClass,
                   faceTexts, -1.0, -1.0);
    return Outcome(0);
}

Outcome DrtUnnameBody(const MILBody&)
{
    // Every object attached was attached by the naming of a visited body: the index holds them
    // all, without a walk over the bodies' edges and faces.
    DetachAll(g_namedEdges, g_edgeDefinition);
    DetachAll(g_namedFaces, g_faceDefinition);
    DeleteDefinition(g_edgeDefinition);
    DeleteDefinition(g_faceDefinition);
    MILFreeAttribPrefix();
    g_registeredBodies.RemoveAll();
    // With the list empty nothing is left to visit.
    g_visitedCount = 0;
    return Outcome(0);
}

DrtMeasure DrtEdgeLength(const MILEdge& edge, double& out)
{
    DrtEdgeNameAttrib* attrib = DrtGetEdgeNameAttrib(edge);
    if (!attrib) return DrtNotNamed;
    if (!attrib->failed && NotMeasured(attrib->length)) {
        const MILResult<double> length = edge.GetLength();
        attrib->failed = !length.ok();
        attrib->length = length.ok() ? length.value : 0.0;
    }
    out = attrib->length;
    return attrib->failed ? DrtMeasureFailed : DrtMeasured;
}

DrtMeasure DrtFaceArea(const MILFace& face, double& out)
{
    DrtFaceNameAttrib* attrib = DrtGetFaceNameAttrib(face);
    if (!attrib) return DrtNotNamed;
    if (!attrib->areaFailed && NotMeasured(attrib->area)) {
        const MILResult<double> area = face.GetArea();
        attrib->areaFailed = !area.ok();
        attrib->area = area.ok() ? area.value : 0.0;
    }
    out = attrib->area;
    return attrib->areaFailed ? DrtMeasureFailed : DrtMeasured;
}

DrtMeasure DrtFacePerimeter(const MILFace& face, double& out)
{
    DrtFaceNameAttrib* attrib = DrtGetFaceNameAttrib(face);
    if (!attrib) return DrtNotNamed;
    if (!attrib->perimeterFailed && NotMeasured(attrib->perimeter)) {
        double sum = 0.0;
        attrib->perimeterFailed = !SumEdgeLengths(face, sum);
        attrib->perimeter = attrib->perimeterFailed ? 0.0 : sum;
    }
    out = attrib->perimeter;
    return attrib->perimeterFailed ? DrtMeasureFailed : DrtMeasured;
}

void DrtEdgeFlag(const MILEdge& edge, unsigned char& out)
{
    const DrtEdgeNameAttrib* attrib = DrtGetEdgeNameAttrib(edge);
    out = attrib ? attrib->flag : 0;
}

bool DrtMeasureEdgeLength(const MILEdge& edge, double& out)
{
    const DrtMeasure cached = DrtEdgeLength(edge, out);
    if (cached != DrtNotNamed) return cached == DrtMeasured;
    const MILResult<double> length = edge.GetLength();
    out = length.ok() ? length.value : 0.0;
    return length.ok();
}

bool DrtMeasureFaceArea(const MILFace& face, double& out)
{
    const DrtMeasure cached = DrtFaceArea(face, out);
    if (cached != DrtNotNamed) return cached == DrtMeasured;
    const MILResult<double> area = face.GetArea();
    out = area.ok() ? area.value : 0.0;
    return area.ok();
}

bool DrtMeasureFacePerimeter(const MILFace& face, double& out)
{
    const DrtMeasure cached = DrtFacePerimeter(face, out);
    if (cached != DrtNotNamed) return cached == DrtMeasured;
    double sum = 0.0;
    const bool measured = SumEdgeLengths(face, sum);
    out = measured ? sum : 0.0;
    return measured;
}
