#include "thickness/kernel/kdTree.h"

#include "thickness/kernel/qmtklEntity.h"

#include <cmath>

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

void kdTree::CollectLeaves(const qmtklEntity* entity, QMFpArray<kdTree*>& leaves)
{
    // Iterative walk in the recursive order (low before high): the hash can be deep.
    kdTree* stack[512];
    int top = 0;
    stack[top++] = this;
    while (top > 0) {
        kdTree* node = stack[--top];
        if (!node->Overlaps(entity))
            continue;
        if (node->IsLeaf()) {
            leaves.Add(node);
            continue;
        }
        if (top + 2 > int(sizeof(stack) / sizeof(stack[0]))) {
            node->kdTree::CollectLeaves(entity, leaves); // deeper than the stack: recurse
            continue;
        }
        if (node->m_pHigh)
            stack[top++] = node->m_pHigh;
        if (node->m_pLow)
            stack[top++] = node->m_pLow;
    }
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

qmtklEntity* qmtklKdTreeHash::FindMatch(const qmtklEntity* candidate, kdTree*& leaf)
{
    QMFpArray<kdTree*> leaves;
    CollectLeaves(candidate, leaves);
    leaf = leaves.GetSize() > 0 ? leaves[0] : nullptr;
    for (kdTree* node : leaves)
        if (qmtklEntity* match = node->FindEqual(candidate))
            return match;
    return nullptr;
}
