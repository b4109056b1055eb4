/*
 * Holds a triangulated body: its faces, vertices, edges, section faces, segment records and the
 * search grids built over its facets. Once the facets are in, BuildTopology links them to
 * vertices, neighbours and edges, and SetUp or BuildRayGrid files them in a grid. That grid
 * becomes the current one, and ray casts, nearest-facet queries and plane sections are passed on
 * to it. Grids hold plain pointers to facets, so scaling the body or forgetting facets throws them
 * away, and they must be built again before the next query.
 */
#include "thickness/kernel/qmtklLibBody.h"

#include "thickness/kernel/kdTree.h"
#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklGrid.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"
#include "thickness/kernel/qmtklLoop.h"
#include "thickness/kernel/qmtklSectionFace.h"
#include "thickness/kernel/qmtklCell.h"
#include "thickness/kernel/qmtklSession.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

qmtklLibBody::qmtklLibBody(int id, void* userData)
    : m_nId(id), m_pUserData(userData), m_pHash(new qmtklKdTreeHash(1e-5))
{
    m_pHash->SetCapacity(10);
}

// Pointers to anything the body owns end here. The neighbour grid is kept outside m_grids, so
// DeleteGrids does not reach it and it needs a call of its own.
qmtklLibBody::~qmtklLibBody()
{
    DeleteSectionFaces();
    for (qmtklLibFace* f : m_faces)
        delete f;
    delete m_pHash;
    for (qmtklLibVertex* v : m_vertices)
        delete v;
    DeleteGrids();
    for (qmtkl3DEdge* e : m_edges)
        delete e;
    delete[] m_pBox;
    qmtklDeleteGrid(m_pNeighbourGrid);
    for (int i = 0; i < m_segments.Count(); ++i)
        delete m_segments.GoTo(i);
    m_segments.Clear();
}

// Computed on first use and then answered from m_pBox, which this const method fills. A body
// without faces gets a box of zeros that is not cached, so faces added later still count.
void qmtklLibBody::GetBox(double box[6]) const
{
    if (m_pBox) {
        std::copy(m_pBox, m_pBox + 6, box);
        return;
    }
    std::fill(box, box + 6, 0.0);
    if (m_faces.GetSize() == 0)
        return;
    m_faces[0]->GetBox(box);
    for (int i = 1; i < m_faces.GetSize(); ++i) {
        double b[6];
        m_faces[i]->GetBox(b);
        qmtklBoxUnion(box, b, box);
    }
    m_pBox = new double[6];
    std::copy(box, box + 6, m_pBox);
}

// The body owns the new face. If the list cannot take it, the face is deleted and the caller gets
// null, so the result has to be checked.
qmtklLibFace* qmtklLibBody::AddFace(int id, void* userData)
{
    auto* face = new qmtklLibFace(id, this, userData);
    if (m_faces.Add(face) < 0) {
        delete face;
        return nullptr;
    }
    return face;
}

qmtklLibVertex* qmtklLibBody::AddVertex(double x, double y, double z, void* userData)
{
    return qmtklMergeVertex(*m_pHash, m_vertices, x, y, z, userData);
}

// A linear search: with duplicate ids the face added first wins, and an unknown id gives null.
qmtklLibFace* qmtklLibBody::FindFace(int id) const
{
    for (qmtklLibFace* f : m_faces)
        if (f->GetId() == id)
            return f;
    return nullptr;
}

// Works in four full passes over the facets, and their order matters. Vertices are shared, so
// clearing and filling in one pass would wipe facets registered a moment before. Neighbours are
// computed only after each vertex has its complete facet list, and the edges come last.
void qmtklLibBody::BuildTopology()
{
    for (qmtklLibFace* face : m_faces)
        for (int i = 0; i < face->GetFacetCount(); ++i)
            for (qmtklLibVertex* v : {face->GetFacet(i)->GetVertices()[0], face->GetFacet(i)->GetVertices()[1],
                                      face->GetFacet(i)->GetVertices()[2]})
                v->ClearFacets();
    for (qmtklLibFace* face : m_faces)
        for (int i = 0; i < face->GetFacetCount(); ++i) {
            qmtklLibFacet* facet = face->GetFacet(i);
            for (int k = 0; k < 3; ++k)
                facet->GetVertices()[k]->AddFacet(facet);
        }
    for (qmtklLibFace* face : m_faces)
        for (int i = 0; i < face->GetFacetCount(); ++i)
            face->GetFacet(i)->ComputeNeighbours();
    for (qmtklLibFace* face : m_faces)
        for (int i = 0; i < face->GetFacetCount(); ++i) {
            qmtklLibFacet* facet = face->GetFacet(i);
            qmtklLibVertex* const* v = facet->GetVertices();
            qmtkl3DEdge* e[3];
            for (int k = 0; k < 3; ++k) {
                int found = 0;
                // Edge k runs from corner k to the next one, with the remainder closing the ring:
                // 0-1, 1-2, 2-0. Only an edge that did not exist yet is handed to the body, so one
                // shared by two facets is listed and deleted once.
                e[k] = v[k]->FindOrCreateEdge(v[(k + 1) % 3], &found);
                if (!found)
                    AddEdge(e[k]);
            }
            facet->SetEdges(e[0], e[1], e[2]);
        }
}

void qmtklLibBody::AlignTo(qmtklBody* other)
{
    auto* that = static_cast<qmtklLibBody*>(other);
    if (!that)
        return;
    double mine[3], theirs[3], d[3];
    GetVertexCentroid(mine);
    that->GetVertexCentroid(theirs);
    qmtklSub(mine, theirs, d);
    Translate(d);
}

void qmtklLibBody::AddEdge(qmtkl3DEdge* edge)
{
    // An edge the list cannot take any more is still owned here rather than leaked.
    if (m_edges.Add(edge) < 0)
        delete edge;
}

// The body takes ownership: the record is deleted by ResetResults or with the body.
void qmtklLibBody::AddSegmentRecord(qmtklSegmentRecord* record)
{
    m_segments.InsertAfter(record);
}

// The first record with the facet's id is used. Without one, a and b are left as they were and
// nothing is reported, so the caller should set them beforehand.
void qmtklLibBody::GetSegmentRecord(int facetId, double a[3], double b[3])
{
    for (int i = 0; i < m_segments.Count(); ++i) {
        qmtklSegmentRecord* r = m_segments.GoTo(i);
        if (r->facetId == facetId) {
            std::copy(r->a, r->a + 3, a);
            std::copy(r->b, r->b + 3, b);
            return;
        }
    }
}

// Summed in 64 bits and capped at INT_MAX, so a huge body gives a large count rather than an
// overflowed negative one.
int qmtklLibBody::GetFacetCount() const
{
    long long n = 0;
    for (qmtklLibFace* f : m_faces)
        n += f->GetFacetCount();
    return n > INT_MAX ? INT_MAX : int(n);
}

// Averages the longest edge of each facet: longest edges of 2 and 4 give 3. The value sets the
// growth step of the sphere search and the cell sizes asked for below; without facets it is 0,
// which avoids a division by zero.
double qmtklLibBody::GetMeanFacetSize() const
{
    double sum = 0.0;
    long long n = 0;
    for (qmtklLibFace* face : m_faces)
        for (int i = 0; i < face->GetFacetCount(); ++i) {
            sum += face->GetFacet(i)->GetLongestEdge();
            ++n;
        }
    return n > 0 ? sum / double(n) : 0.0;
}

double qmtklLibBody::GetTotalArea() const
{
    double sum = 0.0;
    for (qmtklLibFace* face : m_faces)
        for (int i = 0; i < face->GetFacetCount(); ++i)
            sum += face->GetFacet(i)->GetArea();
    return sum;
}

// Each listed vertex counts once, however many facets use it, so finely meshed regions pull the
// result towards them. Without vertices the result is the origin.
void qmtklLibBody::GetVertexCentroid(double out[3]) const
{
    out[0] = out[1] = out[2] = 0.0;
    const int n = m_vertices.GetSize();
    if (n == 0)
        return;
    for (qmtklLibVertex* v : m_vertices)
        for (int i = 0; i < 3; ++i)
            out[i] += v->Position()[i];
    for (int i = 0; i < 3; ++i)
        out[i] /= n;
}

void qmtklLibBody::Translate(const double d[3])
{
    for (qmtklLibVertex* v : m_vertices)
        v->Translate(d);
}

// Touches only the cached box; without one there is nothing to do. The factor must not be
// negative, or the minimum and maximum corners would change places.
void qmtklLibBody::ScaleBounds(double f)
{
    if (!m_pBox)
        return;
    for (int i = 0; i < 6; ++i)
        m_pBox[i] *= f;
}

// Scales about the origin. The body's list and the faces' lists are handled one after the other,
// so a vertex present in both would be scaled twice. The cached box is not touched here;
// ScaleBounds does that separately.
void qmtklLibBody::ScaleVertices(double f)
{
    auto scale = [f](qmtklLibVertex* v) {
        const double p[3] = {v->Position()[0] * f, v->Position()[1] * f, v->Position()[2] * f};
        v->SetPosition(p);
    };
    for (qmtklLibVertex* v : m_vertices)
        scale(v);
    for (qmtklLibFace* face : m_faces) {
        for (int i = 0; i < face->GetVertexCount(); ++i)
            scale(face->GetVertex(i));
        // Normals are computed after the vertices have moved, as they derive from the positions.
        for (int i = 0; i < face->GetFacetCount(); ++i)
            face->GetFacet(i)->ComputeNormal();
    }
    // Structures filed over the old positions would answer for a body that no longer exists.
    DropSearchStructures();
}

// Prepares the body for a new run: segment records are deleted and the facets and their vertices
// lose their values and flags. The grids stay, since the geometry is unchanged and they can be
// used again.
void qmtklLibBody::ResetResults()
{
    for (int i = 0; i < m_segments.Count(); ++i)
        delete m_segments.GoTo(i);
    m_segments.Clear();
    for (qmtklLibFace* face : m_faces)
        for (int i = 0; i < face->GetFacetCount(); ++i) {
            qmtklLibFacet* f = face->GetFacet(i);
            f->SetValue(-1.0);
            f->SetVisited(0);
            f->SetSelected(0);
            f->SetDetails(nullptr);
            f->SetCornerFlag(0);
            f->SetSegmentFlag(0);
            for (int k = 0; k < 3; ++k)
                f->GetVertices()[k]->SetValue(-1.0);
        }
}

void qmtklLibBody::ClearFacetSelection()
{
    for (qmtklLibFace* face : m_faces)
        face->SetSelected(0);
}

// The current grid is one of those in the list, so its pointer has to be cleared along with them
// or it would dangle.
void qmtklLibBody::DeleteGrids()
{
    for (qmtklGrid*& g : m_grids)
        qmtklDeleteGrid(g);
    m_grids.RemoveAll();
    m_pCurrentGrid = nullptr;
}

void qmtklLibBody::DropSearchStructures()
{
    DeleteGrids();
    qmtklDeleteGrid(m_pNeighbourGrid);
    // Without this reset the flag would claim a filled grid that is gone.
    m_bNeighbourGridBuilt = 0;
}

void qmtklLibBody::ForgetFacet(const qmtklLibFacet* facet)
{
    ForgetFacets([facet](const qmtklLibFacet* f) { return f == facet; });
}

// Removes references to the facets the predicate picks out, but does not delete the facets. Call
// it before they are destroyed if the predicate reads them. The grids are dropped whole rather
// than searched for single entries.
void qmtklLibBody::ForgetFacets(const std::function<bool(const qmtklLibFacet*)>& doomed)
{
    DropSearchStructures();
    // Section facets measured against the body point at its facets too.
    auto forget = [&doomed](qmtklLibFace* face) {
        for (int i = 0; i < face->GetFacetCount(); ++i) {
            qmtklLibFacet* f = face->GetFacet(i);
            if (f->GetOppositeFacet() && doomed(f->GetOppositeFacet()))
                f->SetOppositeFacet(nullptr);
        }
    };
    for (qmtklLibFace* face : m_faces)
        forget(face);
    for (qmtklSectionFace* face : m_sectionFaces)
        forget(face);
}

// ---- search set-up -------------------------------------------------------------------------

int qmtklLibBody::SelectGrid(double size, int kind)
{
    for (qmtklGrid* g : m_grids)
        if (g->GetKind() == kind) {
            m_pCurrentGrid = g;
            return 1;
        }
    m_pCurrentGrid = qmtklCreateGrid(this, size, kind);
    // DeleteGrids reaches only listed grids, so one the list cannot take is deleted here.
    if (m_pCurrentGrid && m_grids.Add(m_pCurrentGrid) < 0)
        qmtklDeleteGrid(m_pCurrentGrid);
    return 0;
}

namespace {

// A callback that returns 0 asks for cancellation. The flag is only ever raised here, so a later
// nonzero answer does not take the request back.
void Report(qmtklProgressCallback progress, int* cancelFlag, int stage, int value)
{
    if (progress && progress(stage, value) == 0 && cancelFlag)
        *cancelFlag = 1;
}

} // namespace

// Chooses the grid for a measuring method and fills it, reporting the total as stage 0 and the
// running count as stage 1. The two ray methods use kind 0, any other method kind 2. If that kind
// exists already, nothing is filled again.
void qmtklLibBody::SetUp(double size, qmtklFacetCallback method, qmtklProgressCallback progress, int* cancelFlag)
{
    int localCancel = 0;
    // With a local flag in place, the callback can cancel even when the caller passed none.
    if (!cancelFlag)
        cancelFlag = &localCancel;
    Report(progress, cancelFlag, 0, GetFacetCount());
    const int kind = method == qmtkl1RayThicknessOfFacet || method == qmtkl5RayThicknessOfFacet ? 0 : 2;
    if (SelectGrid(size, kind) == 1)
        return;
    int k = 0;
    for (qmtklLibFace* face : m_faces) {
        // Catches a grid that could not be created and a cancellation raised before this face,
        // including one from the stage-0 report.
        if (*cancelFlag || !m_pCurrentGrid) {
            DropCurrentGrid();
            break;
        }
        for (int i = 0; i < face->GetFacetCount(); ++i) {
            m_pCurrentGrid->AddFacet(face->GetFacet(i));
            // The stage-1 count is an int like every count the callback is given.
            k = k < INT_MAX ? k + 1 : k;
            Report(progress, cancelFlag, 1, k);
            if (*cancelFlag) {
                // A half-filled grid must not stay in the list: the next SelectGrid would return 1
                // for it and queries would miss facets. This break leaves only the inner loop; the
                // check at the top of the outer loop ends the rest.
                DropCurrentGrid();
                break;
            }
        }
    }
    if (m_pCurrentGrid)
        m_pCurrentGrid->Finish(nullptr);
}

// Finding the grid by kind is enough, because SelectGrid keeps at most one of each. It leaves the
// list before it is deleted, so no dead pointer stays behind.
void qmtklLibBody::DropCurrentGrid()
{
    if (!m_pCurrentGrid)
        return;
    const int kind = m_pCurrentGrid->GetKind();
    for (int i = 0; i < m_grids.GetSize(); ++i)
        if (m_grids[i]->GetKind() == kind) {
            qmtklGrid* g = m_grids[i];
            m_grids.RemoveAt(i);
            qmtklDeleteGrid(g);
            break;
        }
    m_pCurrentGrid = nullptr;
}

int qmtklLibBody::IsGridValid() const
{
    return m_pCurrentGrid ? m_pCurrentGrid->IsValid() : 0;
}

// Files the facets in a kind-2 grid without progress or cancellation. If SetUp has already made
// one, it is simply selected, as both share the same list.
void qmtklLibBody::BuildRayGrid()
{
    if (SelectGrid(1.1 * GetMeanFacetSize(), 2) == 1 || !m_pCurrentGrid)
        return;
    for (qmtklLibFace* face : m_faces)
        for (int i = 0; i < face->GetFacetCount(); ++i)
            m_pCurrentGrid->AddFacet(face->GetFacet(i));
    m_pCurrentGrid->Finish(nullptr);
}

// Finds the farthest hit, not the nearest. The direction is normalised in the caller's array, so
// that a distance can be laid off along it: a squared distance of 25 puts the hit 5 units from the
// origin. Without a grid or a hit the answer is 0 and hit is left unwritten.
int qmtklLibBody::CastRay(const double origin[3], double direction[3], double hit[3])
{
    if (!m_pCurrentGrid)
        return 0;
    qmtklNormalise(direction);
    double d2 = -1e9;
    if (!m_pCurrentGrid->FindFarthestHit(origin, direction, d2))
        return 0;
    const double d = std::sqrt(std::max(d2, 0.0));
    for (int i = 0; i < 3; ++i)
        hit[i] = origin[i] + direction[i] * d;
    return 1;
}

qmtklLibFacet* qmtklLibBody::FindFacetNear(const double centre[3], double& radius)
{
    return m_pCurrentGrid ? m_pCurrentGrid->FindFacetNear(centre, radius) : nullptr;
}

// A separate kind-0 grid with cells of half the mean facet size. It stays out of m_grids so that
// SelectGrid cannot pick it for a measurement. If creation fails the flag stays unset, and a later
// call tries again.
void qmtklLibBody::BuildNeighbourGrid()
{
    if (m_bNeighbourGridBuilt && m_pNeighbourGrid)
        return;
    if (!m_pNeighbourGrid)
        m_pNeighbourGrid = qmtklCreateGrid(this, 0.5 * GetMeanFacetSize(), 0);
    if (!m_pNeighbourGrid)
        return;
    for (qmtklLibFace* face : m_faces)
        for (int i = 0; i < face->GetFacetCount(); ++i)
            m_pNeighbourGrid->AddFacet(face->GetFacet(i));
    m_bNeighbourGridBuilt = 1;
}

// Needs BuildNeighbourGrid first; without it nothing is added. Facets are appended to what out
// already holds and duplicates are not filtered, so a facet present in several cells can appear
// repeatedly.
void qmtklLibBody::CollectFacetsAt(const double point[3], QMFpArray<qmtklLibFacet*>& out)
{
    if (!m_pNeighbourGrid)
        return;
    QMFpArray<qmtklCell*> cells;
    m_pNeighbourGrid->GetCellsAt(point, cells);
    for (qmtklCell* cell : cells)
        for (int i = 0; i < cell->GetCount(); ++i)
            out.Add(static_cast<qmtklLibFacet*>(cell->GetAt(i)));
}

// ---- plane sections ------------------------------------------------------------------------

void qmtklLibBody::DeleteSectionFaces()
{
    for (qmtklSectionFace* face : m_sectionFaces)
        delete face;
    m_sectionFaces.RemoveAll();
}

qmtklSectionFace* qmtklLibBody::AddSectionFace()
{
    // Only a starting value, since the constructor wants a normal before the caller has supplied
    // the section's geometry.
    const double normal[3] = {1, 0, 0};
    auto* face = new qmtklSectionFace(m_sectionFaces.GetSize(), this, normal, nullptr);
    if (m_sectionFaces.Add(face) < 0) {
        delete face;
        return nullptr;
    }
    return face;
}

// Cuts the body with the current grid and turns the nested loops into section faces, added to
// those already there. The caller's normal is normalised in place. A nonzero answer from the cut
// is passed on, and no face is made.
int qmtklLibBody::Section(const double point[3], double normal[3])
{
    // A zero normal names no plane: refused like a grid that cannot cut.
    if (!qmtklNormalise(normal) || !m_pCurrentGrid)
        return -1;
    qmtklLoopList loops;
    const int answer = m_pCurrentGrid->CutSection(point, normal, &loops);
    if (answer != 0) {
        loops.DeleteAll();
        return answer;
    }
    // Each pass turns the top-level loops and their holes into faces and takes them out of the
    // list. For an outline with a hole that contains an island, the first pass uses the outline
    // and the hole, leaving one loop; the second makes the island a face of its own, and the list
    // is empty.
    while (loops.Count() > 0) {
        QMFpArray<qmtklLoop*> outers;
        loops.CollectTopLevel(outers);
        if (outers.GetSize() == 0) {
            // Nesting that loops back on itself has no top level: nothing more can be made.
            loops.DeleteAll();
            break;
        }
        for (int i = 0; i < outers.GetSize(); ++i) {
            qmtklLoop* outer = outers[i];
            auto* face = new qmtklSectionFace(i, this, normal, nullptr);
            outer->OrientOuter(normal);
            qmtklLoopList* inner = outer->GetChildLoops();
            for (int k = 0; k < inner->Count(); ++k) {
                qmtklLoop* hole = inner->Get(k);
                // The hole's islands come back as outer loops in a later pass.
                qmtklLoopList* islands = hole->GetChildLoops();
                // Clearing the parent is what makes an island top-level for the next pass. It has
                // to happen before the hole goes to the face, while its child list is still at
                // hand.
                for (int j = 0; j < islands->Count(); ++j)
                    islands->Get(j)->SetParent(nullptr);
                islands->RemoveAll();
                hole->OrientInner(normal);
                loops.Remove(hole);
                face->AddInnerLoop(hole);
            }
            inner->RemoveAll();
            // The loop leaves the list before the face receives it, so that it is not held in both
            // places.
            loops.Remove(outer);
            face->SetOuterLoop(outer);
            if (m_sectionFaces.Add(face) < 0)
                delete face;
        }
    }
    return 0;
}
