// The section face's facets: its loops meshed in the cutting plane, either from the boundary
// points alone or refined, and the window that maps points of the plane into the face's
// extent.
#include "thickness/kernel/qmtklSectionFace.h"

#include "thickness/kernel/qmmshTriangulation2d.h"
#include "thickness/kernel/qmtklFaceWindow.h"
#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"
#include "thickness/kernel/qmtklLoop.h"
#include "thickness/kernel/qmtklRefineMesh.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

// The window comes from SetMapping or Triangulate, whichever ran last; TriangulateRefined does not
// set one.
void qmtklSectionFace::GetMappedCoordinates(const double point[3], double& s, double& t) const
{
    if (!m_pMapping) {
        s = t = -1.0;
        return;
    }
    m_pMapping->ToWindow(qmtklPoint(point), s, t);
}

void qmtklSectionFace::SetMapping(const double box[6])
{
    const qmtklPoint lo(box[0], box[1], box[2]), hi(box[3], box[4], box[5]);
    m_pMapping = std::make_unique<qmtklFaceWindow>(qmtklPoint(m_normal), lo);
    m_pMapping->SetFromCorners(lo, hi);
}

void qmtklSectionFace::DeleteLoops()
{
    // The pointer is cleared so that the destructor does not delete the loop again. The inner list
    // itself stays, emptied, and can take new loops.
    delete m_pOuterLoop;
    m_pOuterLoop = nullptr;
    m_pInnerLoops->DeleteAll();
}

// The result is 0 both for a built mesh and for a face with nothing to mesh, so the callers test
// the outer loop again before they use the mesh or the frame.
int qmtklSectionFace::MeshLoops(double factor, qmmshTriangulation2d& mesh, qmtklPlaneAxes& frame, int& firstId)
{
    firstId = 0;
    // A face without an outer loop has nothing to mesh.
    if (!m_pOuterLoop || m_pOuterLoop->GetPointCount() == 0)
        return 0;
    const qmtklLoopPoint& first = m_pOuterLoop->FirstPoint();
    frame.Set(m_normal, first.x, first.y, first.z);
    std::vector<double> uv;
    m_pOuterLoop->ProjectPoints(frame, uv);
    mesh.SetOuterLoop(uv.data(), int(uv.size() / 2));
    mesh.SetHoleCount(GetInnerLoopCount());
    for (int i = 0; i < GetInnerLoopCount(); ++i) {
        GetInnerLoop(i)->ProjectPoints(frame, uv);
        mesh.SetHoleLoop(uv.data(), int(uv.size() / 2), i);
    }
    double box[6] = {0, 0, 0, 0, 0, 0};
    if (GetBody())
        GetBody()->GetBox(box);
    const double largest = std::max({box[3] - box[0], box[4] - box[1], box[5] - box[2]});
    const int code = mesh.Triangulate(factor, factor * largest);
    if (code)
        return code;
    // The new ids go on from the number of facets the body already has: with 100 on its faces and
    // 20 on its section faces, the first new facet gets 120.
    firstId = CountBodyFacets() + CountSectionFacets();
    return 0;
}

void qmtklSectionFace::AddFacetsFromMesh(qmmshTriangulation2d& mesh, int firstId, const double normal[3],
                                         const qmtklPlaneAxes& frame)
{
    double n[3] = {normal[0], normal[1], normal[2]};
    int j = 0;
    for (qmmshTriangle2d* t : qmmshListItems(mesh.GetTriangles())) {
        qmtklLibVertex* v[3];
        for (int k = 0; k < 3; ++k) {
            double p[3];
            frame.ToWorld(t->vertices[k]->x, t->vertices[k]->y, p);
            v[k] = AddVertex(p[0], p[1], p[2], GetUserData());
        }
        if (qmtklLibFacet* facet = AddFacet(v[0], v[1], v[2], firstId + j, GetUserData()))
            facet->SetNormal(n);
        // The number advances even when AddFacet returns null, so an id always follows the
        // triangle's place in the mesh: from firstId 120 the third triangle gets 122 whatever
        // became of the second.
        ++j;
    }
}

void qmtklSectionFace::AddFacetsFromTriMesh(const qmtklTriMesh& mesh, int firstId, const double normal[3])
{
    double n[3] = {normal[0], normal[1], normal[2]};
    for (int i = 0; i < mesh.m; ++i) {
        qmtklLibVertex* v[3];
        for (int k = 0; k < 3; ++k) {
            // Reading corner 2 - k turns the triangle round. TriangulateRefined hands its
            // triangles to the refinement already reversed, so this second reversal undoes the
            // first for any triangle whose orientation the refinement kept.
            const double* p = mesh.vertices + 3 * size_t(mesh.triangles[3 * size_t(i) + size_t(2 - k)]);
            v[k] = AddVertex(p[0], p[1], p[2], GetUserData());
        }
        if (qmtklLibFacet* facet = AddFacet(v[0], v[1], v[2], firstId + i, GetUserData()))
            facet->SetNormal(n);
    }
}

int qmtklSectionFace::Triangulate(double factor)
{
    qmmshTriangulation2d mesh;
    qmtklPlaneAxes frame;
    int firstId = 0;
    const int code = MeshLoops(factor, mesh, frame, firstId);
    if (code || !m_pOuterLoop || m_pOuterLoop->GetPointCount() == 0)
        return code;
    const qmtklLoopPoint& first = m_pOuterLoop->FirstPoint();
    double x0, y0, x1, y1;
    mesh.GetBounds(x0, y0, x1, y1);
    // The window needs the same normal and origin as the frame in MeshLoops, because the mesh
    // bounds are coordinates in that frame.
    m_pMapping = std::make_unique<qmtklFaceWindow>(qmtklPoint(m_normal), qmtklPoint(first.x, first.y, first.z));
    m_pMapping->SetExtents(x0, y0, x1, y1);
    double n[3] = {0, 0, 0};
    // The facets get the normal computed from the outer loop here, whereas TriangulateRefined
    // gives them the face's stored plane normal.
    m_pOuterLoop->LoopNormal(n);
    AddFacetsFromMesh(mesh, firstId, n, frame);
    LinkVertexFacets();
    return 0;
}

int qmtklSectionFace::TriangulateRefined(double factor)
{
    // The factor is stored before meshing, so it stays as the face's spacing even when the mesher
    // returns an error code.
    m_dSpacing = factor;
    qmmshTriangulation2d mesh;
    qmtklPlaneAxes frame;
    int firstId = 0;
    const int code = MeshLoops(factor, mesh, frame, firstId);
    if (code || !m_pOuterLoop || m_pOuterLoop->GetPointCount() == 0)
        return code;
    // The planar mesh as arrays in space, each triangle with its own three points and its
    // corners reversed.
    const std::vector<qmmshTriangle2d*> triangles = qmmshListItems(mesh.GetTriangles());
    std::unique_ptr<qmtklTriMesh, void (*)(qmtklTriMesh*)> input(
        qmtklNewTriMesh(3 * int(triangles.size()), int(triangles.size())), qmtklDeleteTriMesh);
    for (size_t i = 0; i < triangles.size(); ++i) {
        // Corner j of triangle i becomes point 3 * i + j, and each point takes three doubles:
        // corner 2 of triangle 1 is point 5, at doubles 15 to 17. That triangle is then listed as
        // (5, 4, 3).
        for (int j = 0; j < 3; ++j)
            frame.ToWorld(triangles[i]->vertices[j]->x, triangles[i]->vertices[j]->y,
                          input->vertices + 3 * (3 * i + size_t(j)));
        input->triangles[3 * i] = int(3 * i + 2);
        input->triangles[3 * i + 1] = int(3 * i + 1);
        input->triangles[3 * i + 2] = int(3 * i);
    }
    qmtklTriMesh* refined = nullptr;
    // The refined mesh is looked at only after a success, and it must have more triangles than the
    // input: 40 refined to 40 counts as no gain and takes the other branch.
    const bool better = qmtklRefineMeshEitherMode(input.get(), 60.0 * factor, &refined) && refined->m > input->m;
    std::unique_ptr<qmtklTriMesh, void (*)(qmtklTriMesh*)> output(refined, qmtklDeleteTriMesh);
    if (better) {
        AddFacetsFromTriMesh(*output, firstId, m_normal);
    } else {
        // The mesher still holds its boundary mesh and no facet has been added yet, so this branch
        // can start from the same firstId.
        mesh.Refine();
        AddFacetsFromMesh(mesh, firstId, m_normal, frame);
    }
    LinkVertexFacets();
    return 0;
}

// ---- session file record ---------------------------------------------------------------------

namespace {

struct SectionFaceHeader {
    int32_t innerLoops, vertices, facets;
};
static_assert(sizeof(SectionFaceHeader) == 12);

// The unused field brings value to offset 16, a multiple of 8, so the fields fill the 32 bytes
// without hidden padding. The struct is written as it lies in memory, so a change of field order
// or size changes the file format.
struct SectionFaceFacet {
    int32_t vertices[3];
    int32_t unused;
    double value;
    int32_t opposite, oppositeFace;
};
static_assert(sizeof(SectionFaceFacet) == 32);

} // namespace

void qmtklSectionFace::WriteBinary(std::FILE* file, int mode, double scale) const
{
    if (!file)
        return;
    // The reader reads arrays of the header's sizes whatever the mode: the header counts only
    // what follows it.
    const bool arrays = mode == 2;
    const SectionFaceHeader header{GetInnerLoopCount(), arrays ? GetVertexCount() : 0, arrays ? GetFacetCount() : 0};
    std::fwrite(&header, sizeof header, 1, file);
    if (arrays) {
        // A scale of 0 counts as 1 to avoid dividing by zero. With scale 1000 a coordinate of 25
        // is stored as 0.025, and ReadBinary does not multiply it back.
        const double s = scale != 0.0 ? scale : 1.0;
        for (int i = 0; i < GetVertexCount(); ++i) {
            const double* p = GetVertex(i)->Position();
            const double xyz[3] = {p[0] / s, p[1] / s, p[2] / s};
            std::fwrite(xyz, sizeof xyz, 1, file);
        }
        for (int i = 0; i < GetFacetCount(); ++i) {
            const qmtklLibFacet* f = GetFacet(i);
            SectionFaceFacet entry{{0, 0, 0}, 0, f->GetValue(), -1, -1};
            // ReadBinary uses these ids as indices into the vertex array written above, so a
            // vertex's id has to equal its position in the face.
            for (int k = 0; k < 3; ++k)
                entry.vertices[k] = f->GetVertices()[k]->GetId();
            if (const qmtklLibFacet* o = f->GetOppositeFacet()) {
                entry.opposite = o->GetId();
                entry.oppositeFace = o->GetFace() ? o->GetFace()->GetId() : -1;
            }
            std::fwrite(&entry, sizeof entry, 1, file);
        }
    }
    if (m_pOuterLoop) {
        m_pOuterLoop->WriteRecord(file, mode);
    } else {
        // An empty record holds the outer loop's place; without it the reader would take the first
        // inner loop for the outer one.
        const qmtklLoop empty;
        empty.WriteRecord(file, mode);
    }
    for (int i = 0; i < GetInnerLoopCount(); ++i)
        GetInnerLoop(i)->WriteRecord(file, mode);
}

int qmtklSectionFace::ReadBinary(std::FILE* file, int mode, double spacing, int& facetCounter)
{
    if (!file)
        return 0;
    // The old inner loops go before anything is read, so a record that fails early leaves the face
    // without them, while the old outer loop stays until its replacement has been read in full.
    m_pInnerLoops->DeleteAll();
    SectionFaceHeader header;
    if (std::fread(&header, sizeof header, 1, file) != 1 || header.innerLoops < 0 || header.vertices < 0 ||
        header.facets < 0)
        return 0;
    // Entry by entry, so that a count larger than the file allocates no more than it holds.
    std::vector<double> xyz;
    for (int i = 0; i < header.vertices; ++i) {
        double p[3];
        if (std::fread(p, sizeof p, 1, file) != 1)
            return 0;
        xyz.insert(xyz.end(), p, p + 3);
    }
    std::vector<SectionFaceFacet> facets;
    for (int i = 0; i < header.facets; ++i) {
        SectionFaceFacet entry;
        if (std::fread(&entry, sizeof entry, 1, file) != 1)
            return 0;
        facets.push_back(entry);
    }
    auto readLoop = [file, mode]() -> qmtklLoop* {
        auto* loop = new qmtklLoop;
        if (mode == 1 ? loop->ReadEdgeRecord(file) : loop->ReadPointRecord(file))
            return loop;
        delete loop;
        return nullptr;
    };
    qmtklLoop* outer = readLoop();
    if (!outer)
        return 0;
    SetOuterLoop(outer);
    for (int i = 0; i < header.innerLoops; ++i) {
        qmtklLoop* inner = readLoop();
        if (!inner)
            return 0;
        AddInnerLoop(inner);
    }
    // Vertices and facets are added only after all loops have been read, so a record cut short
    // adds none of them.
    if (mode == 2) {
        std::vector<qmtklLibVertex*> vertices;
        for (size_t i = 0; i < xyz.size(); i += 3)
            vertices.push_back(AddVertex(xyz[i], xyz[i + 1], xyz[i + 2], GetUserData()));
        for (const SectionFaceFacet& entry : facets) {
            // The counter also advances for entries that are skipped, which keeps the ids in step
            // with the file. Starting at 10 with three entries, when facet 11 already exists,
            // facets 10 and 12 are added and the counter ends at 13.
            const int id = facetCounter++;
            if (FindFacet(id))
                continue;
            qmtklLibVertex* v[3] = {nullptr, nullptr, nullptr};
            // The positions come straight from the file, so each is checked against the vertices
            // read; one out of range leaves its pointer null.
            for (int k = 0; k < 3; ++k)
                if (entry.vertices[k] >= 0 && size_t(entry.vertices[k]) < vertices.size())
                    v[k] = vertices[size_t(entry.vertices[k])];
            if (qmtklLibFacet* f = AddFacet(v[0], v[1], v[2], id, GetUserData())) {
                f->SetValue(entry.value);
                // The record holds no normals, so each is worked out again from the facet. The
                // stored opposite facet and face ids are not used here.
                f->ComputeNormal();
            }
        }
    }
    m_dSpacing = spacing;
    LinkVertexFacets();
    return 1;
}
