/*
 * Stores and numbers the nodes, edges and faces of a mesh, merges coincident nodes and measures
 * face shape. The mesh deletes what its three lists hold, while nodes, edges and faces refer to
 * each other by plain pointers that the caller links: adding an edge or face to the mesh registers
 * it with no neighbour. Normals flow from corner positions to a face and then, through the edges
 * listed at a node, to the node, so face normals and edge links must be current before
 * ComputeAllNormals.
 */
#include "thickness/kernel/qmmshMesh.h"

#include "thickness/kernel/qmtklConstants.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <unordered_map>
#include <vector>

namespace {

// Unit length when longer than 1e-20, else as it is.
qmtklCoord3 MeshUnit(qmtklCoord3 v)
{
    const double length = v.Length();
    if (length > 1e-20)
        v.Scale(1.0 / length);
    return v;
}

// Degrees between the directions from the corner to two other points; 0 for a zero direction.
double MeshCornerAngle(const qmtklCoord3& corner, const qmtklCoord3& p, const qmtklCoord3& q)
{
    const qmtklCoord3 u = p.Minus(corner), v = q.Minus(corner);
    const double lengths = u.Length() * v.Length();
    if (!(lengths > 0.0))
        return 0.0;
    // Rounding can push the cosine of nearly parallel directions just past 1, where acos gives no
    // number.
    return std::acos(std::clamp(u.Dot(v) / lengths, -1.0, 1.0)) * 180.0 / qmtklConstants::kPi;
}

} // namespace

// ---- node ------------------------------------------------------------------------------------

void qmmshNode::AddEdge(qmmshEdge* e)
{
    if (!m_pEdges)
        m_pEdges = new qmmshBlockList<qmmshEdge>(16, 16);
    if (m_pEdges->IndexOf(e) < 0)
        m_pEdges->Append(e);
}

void qmmshNode::RemoveEdge(const qmmshEdge* e)
{
    // The slot is nulled, not closed up, so Count() does not fall and an edge added again takes a
    // new slot at the end.
    const int i = m_pEdges ? m_pEdges->IndexOf(e) : -1;
    if (i >= 0)
        m_pEdges->At(i) = nullptr;
}

qmmshEdge* qmmshNode::FindEdgeTo(const qmmshNode* other) const
{
    if (!m_pEdges)
        return nullptr;
    for (int i = m_pEdges->Count() - 1; i >= 0; --i) {
        qmmshEdge* e = m_pEdges->At(i);
        if (e && (e->nodes[0] == other || e->nodes[1] == other))
            return e;
    }
    return nullptr;
}

void qmmshNode::FreeEdges()
{
    delete m_pEdges;
    m_pEdges = nullptr;
}

void qmmshNode::ComputeNormal()
{
    if (!m_pEdges)
        return;
    for (int i = m_pEdges->Count() - 1; i >= 0; --i) {
        const qmmshEdge* e = m_pEdges->At(i);
        if (!e)
            continue;
        // Each edge contributes one unit vector however many faces it has: normals (0,0,1) and
        // (1,0,0) give about (0.707,0,0.707), while two opposite normals cancel and add nothing.
        qmtklCoord3 sum;
        for (const qmmshFace* f : e->faces)
            if (f)
                sum.Add(f->normal);
        normal.Add(MeshUnit(sum));
    }
    normal = MeshUnit(normal);
}

// ---- face ------------------------------------------------------------------------------------

qmmshFace::qmmshFace(qmmshNode* const* corners, int kind)
{
    // The kind must be set first, because Count() reads it from the word; AddFace assigns the real
    // number.
    word.SetKindAndNumber(kind, 0);
    for (int i = 0; i < Count(); ++i)
        nodes[i] = corners[i];
    ComputeNormal();
}

qmmshFace::qmmshFace(int kind)
{
    word.SetKindAndNumber(kind, 0);
}

// Takes corners and edge pointers but neither number nor marks. The edges' own face pointers are
// unchanged, so a copy meant to replace the original needs ReplaceFace on each edge.
qmmshFace::qmmshFace(const qmmshFace& other)
{
    word.SetKindAndNumber(other.Kind(), 0);
    for (int i = 0; i < Count(); ++i) {
        nodes[i] = other.nodes[i];
        edges[i] = other.edges[i];
    }
    ComputeNormal();
}

int qmmshFace::CornerIndex(const qmmshNode* n) const
{
    for (int i = 0; i < Count(); ++i)
        if (nodes[i] == n)
            return i;
    return -1;
}

int qmmshFace::EdgeIndex(const qmmshEdge* e) const
{
    for (int i = 0; i < Count(); ++i)
        if (edges[i] == e)
            return i;
    return -1;
}

qmtklCoord3 qmmshFace::AreaVector() const
{
    if (Kind() == 0) {
        if (!nodes[0] || !nodes[1] || !nodes[2])
            return {};
        const qmtklCoord3 u = nodes[1]->position.Minus(nodes[0]->position);
        const qmtklCoord3 v = nodes[2]->position.Minus(nodes[0]->position);
        return u.Cross(v).Scaled(0.5);
    }
    // A quadrilateral need not be flat, so it is summed as four triangles around the mean of its
    // corners. For a unit square each cross product has length 0.5, their sum 2, and half of that
    // is the area 1.
    qmtklCoord3 c;
    for (int i = 0; i < 4; ++i)
        c.Add(nodes[i]->position);
    c.Scale(0.25);
    qmtklCoord3 sum;
    for (int i = 0; i < 4; ++i)
        sum.Add(nodes[i]->position.Minus(c).Cross(nodes[(i + 1) % 4]->position.Minus(c)));
    return sum.Scaled(0.5);
}

void qmmshFace::ComputeNormal()
{
    if (Kind() == 0) {
        if (!nodes[0] || !nodes[1] || !nodes[2])
            return;
        // Newell's formula.
        qmtklCoord3 n;
        for (int i = 0; i < 3; ++i) {
            const qmtklCoord3& p = nodes[i]->position;
            const qmtklCoord3& q = nodes[(i + 1) % 3]->position;
            n.x += (p.y - q.y) * (p.z + q.z);
            n.y += (p.z - q.z) * (p.x + q.x);
            n.z += (p.x - q.x) * (p.y + q.y);
        }
        normal = MeshUnit(n);
        return;
    }
    normal = MeshUnit(AreaVector());
}

double qmmshFace::Area() const
{
    return AreaVector().Length();
}

qmtklCoord3 qmmshFace::Centroid() const
{
    qmtklCoord3 c;
    for (int i = 0; i < Count(); ++i)
        c.Add(nodes[i]->position);
    return c.Scaled(1.0 / Count());
}

void qmmshFace::Box(qmtklCoord3& minimum, qmtklCoord3& maximum) const
{
    minimum = maximum = nodes[0]->position;
    for (int i = 1; i < Count(); ++i) {
        const qmtklCoord3& p = nodes[i]->position;
        minimum.Set(std::min(minimum.x, p.x), std::min(minimum.y, p.y), std::min(minimum.z, p.z));
        maximum.Set(std::max(maximum.x, p.x), std::max(maximum.y, p.y), std::max(maximum.z, p.z));
    }
}

void qmmshFace::AdjacentEdges(const qmmshEdge* e, qmmshEdge*& atFirst, qmmshEdge*& atSecond) const
{
    atFirst = atSecond = nullptr;
    const int i = EdgeIndex(e);
    if (i < 0)
        return;
    qmmshEdge* before = edges[Predecessor(i)];
    qmmshEdge* after = edges[Successor(i)];
    // Two faces wound alike run along a shared edge in opposite directions, so position in the
    // face does not tell which neighbour is at e's first node; this test does.
    if (before && before->Touches(e->nodes[0])) {
        atFirst = before;
        atSecond = after;
    } else {
        atFirst = after;
        atSecond = before;
    }
}

// Returns the worse of two ratios: the largest angle's excess over the ideal and the smallest
// angle's shortfall, scaled to reach 1 at 180 and 0 degrees. A 45-45-90 triangle gives (90 - 60) /
// 120 and (60 - 45) / 60, both 0.25. Coincident corners count as angle 0 and give 1.
double qmmshFace::Quality() const
{
    const double ideal = IdealAngle(Kind());
    double largest = 0.0, smallest = 180.0;
    for (int i = 0; i < Count(); ++i) {
        const double a = MeshCornerAngle(nodes[i]->position, nodes[Predecessor(i)]->position,
                                         nodes[Successor(i)]->position);
        largest = std::max(largest, a);
        smallest = std::min(smallest, a);
    }
    return std::max((largest - ideal) / (180.0 - ideal), (ideal - smallest) / ideal);
}

// For a triangle the ratio is twice the longest side over its height, so the limit is a side 30
// times the height. Side 10 with height 0.3 has area 1.5 and 100 / 1.5 = 66.7, a sliver; height
// 0.4 gives 50 and is not. Zero area with a nonzero side divides to infinity and counts as a
// sliver. A missing edge has length 0.
bool qmmshFace::IsSliver(int& longest) const
{
    longest = 0;
    double best = -1.0;
    for (int i = 0; i < 3; ++i) {
        const double length = edges[i] ? edges[i]->Length() : 0.0;
        if (length > best) {
            best = length;
            longest = i;
        }
    }
    return best * best / Area() > 60.0;
}

// ---- mesh ------------------------------------------------------------------------------------

// Node positions in list order by cell; nodes never move in the store.
struct qmmshMesh::NodeIndex {
    double cell = 0.0;
    int indexed = 0; // nodes of the list already in the cells
    std::unordered_map<uint64_t, std::vector<int>> cells;

    // Different cells may share a key. That costs extra comparisons but no wrong match, because
    // the look-up checks positions; unsigned arithmetic lets large products wrap.
    static uint64_t Key(long long i, long long j, long long k)
    {
        return (uint64_t(i) * 73856093u) ^ (uint64_t(j) * 19349663u) ^ (uint64_t(k) * 83492791u);
    }
    // Coordinates beyond the cells' range (or not numbers) share one far cell.
    long long Cell(double v) const
    {
        const double q = v / cell;
        return std::fabs(q) < 1e15 ? (long long)std::floor(q) : (1LL << 62);
    }
};

qmmshMesh::qmmshMesh() : m_nodes(1024, 1024), m_edges(1024, 1024), m_faces(1024, 1024) {}

qmmshMesh::~qmmshMesh()
{
    // Deleting a null slot does nothing, so whoever nulls a slot takes over deleting the entity. A
    // node's destructor frees its edge list, not the edges.
    for (int i = 0; i < m_nodes.Count(); ++i)
        delete m_nodes.At(i);
    for (int i = 0; i < m_edges.Count(); ++i)
        delete m_edges.At(i);
    for (int i = 0; i < m_faces.Count(); ++i)
        delete m_faces.At(i);
}

qmmshNode* qmmshMesh::AddNode(const qmtklCoord3& p)
{
    auto* n = new qmmshNode(p);
    n->word.SetKindAndNumber(0, m_nNextNode++);
    m_nodes.Append(n);
    return n;
}

// Searches the neighbouring cells too, because a match can lie across a cell border. With
// tolerance 1e-6 a cell is 4e-6 wide: x = 7.9e-6 falls in cell 1 and a node at 8.5e-6 in cell 2,
// yet they are only 0.6e-6 apart and merge.
qmmshNode* qmmshMesh::FindOrAddNode(const qmtklCoord3& p)
{
    const double t = m_dTolerance;
    auto within = [&p, t](const qmmshNode* n) {
        return n && std::fabs(n->position.x - p.x) <= t && std::fabs(n->position.y - p.y) <= t &&
               std::fabs(n->position.z - p.z) <= t;
    };
    // A cell at least twice the tolerance: every match lies in the 27 cells around p.
    const double cell = std::max(4.0 * t, 1e-12);
    // A new tolerance changes the cell width, and nodes filed by the old width would be missed, so
    // the index starts afresh. The 1e-12 floor avoids dividing by zero at tolerance 0.
    if (!m_pIndex || m_pIndex->cell != cell) {
        m_pIndex = std::make_unique<NodeIndex>();
        m_pIndex->cell = cell;
    }
    NodeIndex& index = *m_pIndex;
    // Files the nodes appended since the last look-up, including those from direct AddNode calls.
    // Each is filed once, so a node moved later would stay under its old cell.
    for (; index.indexed < m_nodes.Count(); ++index.indexed) {
        const qmmshNode* n = m_nodes.At(index.indexed);
        if (n)
            index.cells[NodeIndex::Key(index.Cell(n->position.x), index.Cell(n->position.y), index.Cell(n->position.z))]
                .push_back(index.indexed);
    }
    const long long ci = index.Cell(p.x), cj = index.Cell(p.y), ck = index.Cell(p.z);
    int oldest = -1;
    for (long long i = ci - 1; i <= ci + 1; ++i)
        for (long long j = cj - 1; j <= cj + 1; ++j)
            for (long long k = ck - 1; k <= ck + 1; ++k) {
                const auto found = index.cells.find(NodeIndex::Key(i, j, k));
                if (found == index.cells.end())
                    continue;
                // Cells are not visited by age, so the search continues past the first match to
                // find the lowest slot. Slots nulled after filing are rejected by the test.
                for (int at : found->second)
                    if ((oldest < 0 || at < oldest) && within(m_nodes.At(at)))
                        oldest = at;
            }
    if (oldest >= 0)
        return m_nodes.At(oldest);
    // Coordinates too large for the cells (or not numbers) fall back to the plain scan.
    if (!std::isfinite(p.x / cell) || !std::isfinite(p.y / cell) || !std::isfinite(p.z / cell) ||
        std::fabs(p.x / cell) > 1e15 || std::fabs(p.y / cell) > 1e15 || std::fabs(p.z / cell) > 1e15) {
        // Rising order again yields the oldest match. A coordinate that is not a number matches
        // nothing, so such a point gets a new node.
        for (int i = 0; i < m_nodes.Count(); ++i)
            if (within(m_nodes.At(i)))
                return m_nodes.At(i);
    }
    return AddNode(p);
}

void qmmshMesh::AddEdge(qmmshEdge* e)
{
    e->word.SetKindAndNumber(0, m_nNextEdge++);
    m_edges.Append(e);
}

int qmmshMesh::AddFace(qmmshFace* f)
{
    const int kind = f->Kind();
    f->word.SetKindAndNumber(kind, m_nNextFace++);
    m_faces.Append(f);
    if (kind == 1)
        ++m_nQuadrilaterals;
    else
        ++m_nTriangles;
    return kind;
}

void qmmshMesh::ComputeAllNormals()
{
    for (int i = 0; i < m_nodes.Count(); ++i)
        if (qmmshNode* n = m_nodes.At(i))
            n->ComputeNormal();
}

// Changes face corners only, at most one per face. Edge ends, the edge lists of both nodes and the
// face normals stay as they were, for the caller to update.
void qmmshMesh::ReplaceNode(const qmmshNode* old, qmmshNode* replacement)
{
    for (int i = 0; i < m_faces.Count(); ++i) {
        qmmshFace* f = m_faces.At(i);
        if (!f)
            continue;
        for (int c = f->Count() - 1; c >= 0; --c)
            if (f->nodes[c] == old) {
                f->nodes[c] = replacement;
                break;
            }
    }
}

void qmmshMesh::ClearFlipMarks()
{
    for (int i = 0; i < m_nodes.Count(); ++i)
        if (qmmshNode* n = m_nodes.At(i))
            n->word.Unmark(qmmshEntityWord::kFlip);
    for (int i = 0; i < m_faces.Count(); ++i)
        if (qmmshFace* f = m_faces.At(i))
            f->word.Unmark(qmmshEntityWord::kFlip);
}

int qmmshMesh::QualityStatistics(double& smallest, double& largest, double& mean) const
{
    // Quality lies between 0 and 1, so the first face replaces these bounds. Without faces they
    // are returned unchanged with count 0.
    smallest = 1.0;
    largest = 0.0;
    mean = 0.0;
    int count = 0;
    for (int i = 0; i < m_faces.Count(); ++i) {
        const qmmshFace* f = m_faces.At(i);
        if (!f)
            continue;
        const double q = f->Quality();
        smallest = std::min(smallest, q);
        largest = std::max(largest, q);
        mean += q;
        ++count;
    }
    if (count)
        mean /= count;
    return count;
}

void qmmshMesh::Dump(std::ostream& out) const
{
    out << "Node locations...\n\n";
    // Nodes are printed by slot, while edges and faces name them by number; the two agree while
    // nodes enter the list only through AddNode and numbers fit 22 bits.
    for (int i = m_nodes.Count() - 1; i >= 0; --i) {
        const qmmshNode* n = m_nodes.At(i);
        if (n)
            out << i << ": " << n->position.x << " " << n->position.y << " " << n->position.z << "\n";
    }
    out << "\nEdges...\n\n";
    for (int i = m_edges.Count() - 1; i >= 0; --i) {
        const qmmshEdge* e = m_edges.At(i);
        if (!e)
            continue;
        out << e->word.Number() << ": " << e->nodes[0]->word.Number() << " - " << e->nodes[1]->word.Number() << "\n";
        if (e->faces[0])
            out << "Face 0: " << e->faces[0]->word.Number() << "\n";
        if (e->faces[1])
            out << "Face 1: " << e->faces[1]->word.Number() << "\n";
        out << "\n";
    }
    out << "\nFaces...\n\n";
    for (int i = m_faces.Count() - 1; i >= 0; --i) {
        const qmmshFace* f = m_faces.At(i);
        if (!f)
            continue;
        out << "Face: " << f->word.Number() << ": ";
        for (int c = 0; c < f->Count(); ++c)
            out << (c ? " - " : "") << f->nodes[c]->word.Number();
        out << "\nEdges: ";
        for (int c = 0; c < f->Count(); ++c)
            out << (c ? " - " : "") << (f->edges[c] ? f->edges[c]->word.Number() : -1);
        out << "\n\n";
    }
    out << "\n\n";
}
