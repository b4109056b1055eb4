#include "thickness/kernel/kdTree.h"

#include "thickness/kernel/qmtklEntity.h"
#include "thickness/kernel/qmtklLibVertex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

kdTree::~kdTree()
{
    DeleteChildNodes();
}

void kdTree::DeleteChildNodes()
{
    delete m_pLow;
    delete m_pHigh;
    m_pLow = nullptr;
    m_pHigh = nullptr;
}

namespace {

// Appends every leaf below root whose box overlaps (node) answers true for, low before high
// (the recursive order), walking iteratively: a hash can be deep.
template <class Overlaps>
void CollectLeavesWhere(kdTree* root, const Overlaps& overlaps, QMFpArray<kdTree*>& leaves)
{
    kdTree* stack[512];
    int top = 0;
    stack[top++] = root;
    while (top > 0) {
        kdTree* node = stack[--top];
        if (!overlaps(node))
            continue;
        if (node->IsLeaf()) {
            leaves.Add(node);
            continue;
        }
        if (top + 2 > int(sizeof(stack) / sizeof(stack[0]))) {
            CollectLeavesWhere(node, overlaps, leaves); // deeper than the stack: this subtree on its own
            continue;
        }
        if (node->GetHigh())
            stack[top++] = node->GetHigh();
        if (node->GetLow())
            stack[top++] = node->GetLow();
    }
}

} // namespace

void kdTree::CollectLeaves(const qmtklEntity* entity, QMFpArray<kdTree*>& leaves)
{
    CollectLeavesWhere(this, [entity](const kdTree* node) { return node->Overlaps(entity); }, leaves);
}

void kdTree::SplitBox(double low[6], double high[6]) const
{
    const double ex = std::fabs(m_box[3] - m_box[0]);
    const double ey = std::fabs(m_box[4] - m_box[1]);
    const double ez = std::fabs(m_box[5] - m_box[2]);
    switch (LongestAxis(ex, ey, ez)) {
    case 0:
        SplitBoxX(low, high);
        break;
    case 1:
        SplitBoxY(low, high);
        break;
    default:
        SplitBoxZ(low, high);
        break;
    }
}

namespace {

void SplitAt(const double box[6], int axis, double lowMax, double highMin, double low[6], double high[6])
{
    for (int i = 0; i < 6; ++i)
        low[i] = high[i] = box[i];
    low[axis + 3] = lowMax;
    high[axis] = highMin;
}

} // namespace

void kdTree::SplitBoxX(double low[6], double high[6]) const
{
    const double m = (m_box[0] + m_box[3]) / 2;
    SplitAt(m_box, 0, m, m, low, high);
}

void kdTree::SplitBoxY(double low[6], double high[6]) const
{
    const double m = (m_box[1] + m_box[4]) / 2;
    SplitAt(m_box, 1, m, m, low, high);
}

void kdTree::SplitBoxZ(double low[6], double high[6]) const
{
    const double m = (m_box[2] + m_box[5]) / 2;
    SplitAt(m_box, 2, m, m, low, high);
}

int kdTree::LongestAxis(double ex, double ey, double ez) const
{
    if (ex > ey)
        return ex > ez ? 0 : 2;
    return ey > ez ? 1 : 2;
}

int kdTree::Insert(qmtklEntity* entity)
{
    kdTree* node = this;
    // Descend while only one child takes the entity; recurse where both do.
    while (node->m_bSplit) {
        const bool low = node->m_pLow && node->m_pLow->Overlaps(entity);
        const bool high = node->m_pHigh && node->m_pHigh->Overlaps(entity);
        if (low && high) {
            const int a = node->m_pLow->Insert(entity);
            const int b = node->m_pHigh->Insert(entity);
            return a || b;
        }
        if (!low && !high)
            return 0;
        node = low ? node->m_pLow : node->m_pHigh;
    }
    node->m_entities.ToLast();
    node->m_entities.InsertAfter(entity);
    if (node->NeedsSplit())
        node->Split();
    return 1;
}

void kdTree::Split()
{
    m_bSplit = 1;
    CreateChildNodes(this);
    double low[6], high[6];
    SplitBox(low, high);
    m_pLow->SetBox(low);
    m_pHigh->SetBox(high);
    for (int i = 0; i < m_entities.Count(); ++i) {
        qmtklEntity* entity = m_entities.GoTo(i);
        if (m_pLow->Overlaps(entity))
            m_pLow->Insert(entity);
        if (m_pHigh->Overlaps(entity))
            m_pHigh->Insert(entity);
    }
    m_entities.Clear();
}

void kdTree::SetBox(const double box[6])
{
    for (int i = 0; i < 6; ++i)
        m_box[i] = box[i];
}

qmtklEntity* kdTree::FindEqual(const qmtklEntity* entity)
{
    for (int i = 0; i < m_entities.Count(); ++i) {
        qmtklEntity* stored = m_entities.GoTo(i);
        if (stored->IsSame(entity))
            return stored;
    }
    return nullptr;
}

qmtklKdTreeHash::qmtklKdTreeHash(double size) : m_size(size), m_minimumVolume(size * size * size)
{
    const double box[6] = {-1e12, -1e12, -1e12, 1e12, 1e12, 1e12};
    SetBox(box);
}

int qmtklKdTreeHash::Overlaps(const qmtklEntity* entity) const
{
    return entity->OverlapsBox(m_box);
}

int qmtklKdTreeHash::NeedsSplit() const
{
    const double volume = std::fabs((m_box[3] - m_box[0]) * (m_box[4] - m_box[1]) * (m_box[5] - m_box[2]));
    if (volume < m_minimumVolume)
        return 0;
    return m_entities.Count() > m_nCapacity;
}

void qmtklKdTreeHash::CreateChildNodes(kdTree* parent)
{
    // The hash does not record parents.
    auto* low = new qmtklKdTreeHash(m_size);
    auto* high = new qmtklKdTreeHash(m_size);
    (void)parent;
    low->m_nCapacity = m_nCapacity;
    high->m_nCapacity = m_nCapacity;
    m_pLow = low;
    m_pHigh = high;
}

namespace {

void OverlappingSplit(const double box[6], int axis, double low[6], double high[6])
{
    for (int i = 0; i < 6; ++i)
        low[i] = high[i] = box[i];
    low[axis + 3] = (box[axis] + box[axis + 3] + 1e-5) / 2;
    high[axis] = (box[axis] + box[axis + 3] - 1e-5) / 2;
}

} // namespace

void qmtklKdTreeHash::SplitBoxX(double low[6], double high[6]) const
{
    OverlappingSplit(m_box, 0, low, high);
}

void qmtklKdTreeHash::SplitBoxY(double low[6], double high[6]) const
{
    OverlappingSplit(m_box, 1, low, high);
}

void qmtklKdTreeHash::SplitBoxZ(double low[6], double high[6]) const
{
    OverlappingSplit(m_box, 2, low, high);
}

// Where a walk from the root for a point goes, and what it demands of the point, as the
// point-in-box test of a vertex computes it: inside the widened box of every node it enters
// (gt < p < lt), and outside the widened box of every child it does not enter, on the axis
// its parent split (ge <= p <= le). A point that meets all of it enters the same nodes and
// finds its leaves below the start nodes, in their order.
struct qmtklKdTreeHash::Entry {
    std::vector<kdTree*> starts;
    double rootBox[6];
    double gt[3], lt[3], ge[3], le[3];

    bool Holds(const double p[3], const double* box) const
    {
        for (int a = 0; a < 3; ++a)
            if (!(gt[a] < p[a] && p[a] < lt[a] && ge[a] <= p[a] && p[a] <= le[a]))
                return false;
        for (int i = 0; i < 6; ++i)
            if (rootBox[i] != box[i])
                return false;
        return true;
    }
    // Follows the walk for p below node, which p enters, down to nodes no longer than
    // `size` or leaves; false when a child p does not enter cannot be told apart on its
    // split axis.
    bool Follow(kdTree* node, const double p[3], double size)
    {
        constexpr double t = 1e-5;
        const double* box = node->GetNodeBox();
        for (int a = 0; a < 3; ++a) {
            gt[a] = std::max(gt[a], box[a] - t);
            lt[a] = std::min(lt[a], box[a + 3] + t);
        }
        kdTree* low = node->GetLow();
        kdTree* high = node->GetHigh();
        const double extent = std::max({box[3] - box[0], box[4] - box[1], box[5] - box[2]});
        if (node->IsLeaf() || extent <= size || !low || !high) {
            starts.push_back(node);
            return true;
        }
        const bool inLow = qmtklLibVertex::PointInBox(p, low->GetNodeBox());
        const bool inHigh = qmtklLibVertex::PointInBox(p, high->GetNodeBox());
        if (inLow && inHigh)
            return Follow(low, p, size) && Follow(high, p, size);
        if (!inLow && !inHigh)
            return false;
        // The other child differs from node on its split axis only.
        const double* other = (inLow ? high : low)->GetNodeBox();
        int axis = -1;
        for (int a = 0; a < 3 && axis < 0; ++a)
            if (inLow ? other[a] != box[a] : other[a + 3] != box[a + 3])
                axis = a;
        if (axis < 0)
            return false;
        if (inLow) {
            le[axis] = std::min(le[axis], other[axis] - t);
            if (!(p[axis] <= le[axis]))
                return false;
        } else {
            ge[axis] = std::max(ge[axis], other[axis + 3] + t);
            if (!(ge[axis] <= p[axis]))
                return false;
        }
        return Follow(inLow ? low : high, p, size);
    }
};

qmtklKdTreeHash::~qmtklKdTreeHash() = default;

void qmtklKdTreeHash::DeleteChildNodes()
{
    m_pEntry.reset();
    kdTree::DeleteChildNodes();
}

void qmtklKdTreeHash::RememberEntry(const double p[3], const QMFpArray<kdTree*>& leaves)
{
    // The walk for p stopped at nodes 16 times as long as the longest leaf it found (four
    // splits on each axis above the leaves), so that the entry serves the points around p.
    constexpr double inf = std::numeric_limits<double>::infinity();
    double size = 0.0;
    for (const kdTree* leaf : leaves) {
        const double* box = leaf->GetNodeBox();
        size = std::max({size, box[3] - box[0], box[4] - box[1], box[5] - box[2]});
    }
    if (!m_pEntry)
        m_pEntry = std::make_unique<Entry>();
    Entry& e = *m_pEntry;
    e.starts.clear();
    for (int i = 0; i < 6; ++i)
        e.rootBox[i] = m_box[i];
    for (int a = 0; a < 3; ++a) {
        e.gt[a] = e.ge[a] = -inf;
        e.lt[a] = e.le[a] = inf;
    }
    // An entry at the root saves nothing.
    if (leaves.GetSize() == 0 || !qmtklLibVertex::PointInBox(p, m_box) || !e.Follow(this, p, 16.0 * size) ||
        (e.starts.size() == 1 && e.starts[0] == this))
        m_pEntry.reset();
}

qmtklEntity* qmtklKdTreeHash::FindMatch(const qmtklEntity* candidate, kdTree*& leaf)
{
    QMFpArray<kdTree*> leaves;
    // Every node below a hash is a hash, whose Overlaps asks the entity: a vertex, what the
    // hash holds, is asked through its point test without a call per node.
    if (const auto* vertex = dynamic_cast<const qmtklLibVertex*>(candidate)) {
        const double* p = vertex->Position();
        auto inBox = [p](const kdTree* node) { return qmtklLibVertex::PointInBox(p, node->GetNodeBox()); };
        if (m_pEntry && m_pEntry->Holds(p, m_box)) {
            for (kdTree* start : m_pEntry->starts)
                CollectLeavesWhere(start, inBox, leaves);
        } else {
            CollectLeavesWhere(this, inBox, leaves);
            RememberEntry(p, leaves);
        }
    } else {
        CollectLeaves(candidate, leaves);
    }
    leaf = leaves.GetSize() > 0 ? leaves[0] : nullptr;
    for (kdTree* node : leaves)
        if (qmtklEntity* match = node->FindEqual(candidate))
            return match;
    return nullptr;
}
