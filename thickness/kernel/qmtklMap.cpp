/*
 * Keeps pairs of facet and radius and picks the one whose sphere still fits among the smaller
 * ones. The entries are heap objects owned by the map, so each path that drops a slot also deletes
 * its entry. Select sorts and thins the list before choosing, so an index or slot taken earlier
 * may then stand for another entry.
 */
#include "thickness/kernel/qmtklMap.h"

#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Equal to the starting value of m_dLargest, so removing the last entry brings that bound back to
// the state of a new map.
constexpr double kNoLargest = -9999999999.0;

// A facet without a face counts as not planar, which sends it on to the sphere test in Select.
bool OnPlanarFace(const qmtklLibFacet* facet)
{
    return facet->GetFace() && facet->GetFace()->IsPlanar();
}

} // namespace

qmtklMap::qmtklMap() : m_entries(10, 1) {}

qmtklMap::~qmtklMap()
{
    Clear();
}

void qmtklMap::Add(qmtklLibFacet* facet, double radius)
{
    if (!facet)
        return;
    auto* entry = new qmtklFacetAndRadius(facet, radius);
    // A negative index means the array did not take the pointer; the early return also keeps the
    // unstored radius out of the bounds.
    if (m_entries.Add(entry) < 0) {
        delete entry;
        return;
    }
    // Two separate tests, because the first radius has to set both bounds.
    if (radius > m_dLargest)
        m_dLargest = radius;
    if (radius < m_dSmallest)
        m_dSmallest = radius;
}

bool qmtklMap::Remove(qmtklLibFacet* facet)
{
    for (int i = 0; i < m_entries.GetSize(); ++i) {
        qmtklFacetAndRadius* entry = m_entries[i];
        if (entry->facet != facet)
            continue;
        const double radius = entry->radius;
        delete entry;
        m_entries.RemoveAt(i);
        // The exact comparison works because the bound is a copy of a radius. With radii 2, 5, 5,
        // removing one 5 rescans and finds 5 again.
        if (radius == m_dLargest)
            m_dLargest = ComputeLargest();
        return true;
    }
    return false;
}

void qmtklMap::Clear()
{
    for (qmtklFacetAndRadius* entry : m_entries)
        delete entry;
    // The pointers just deleted must leave the array, or the destructor would delete them again.
    m_entries.RemoveAll();
}

qmtklFacetAndRadius** qmtklMap::GetAt(int index)
{
    if (index < 0 || index >= m_entries.GetSize())
        return nullptr;
    return &m_entries[index];
}

bool qmtklMap::RemoveAt(int index)
{
    if (index < 0 || index >= m_entries.GetSize())
        return false;
    delete m_entries[index];
    return m_entries.RemoveAt(index);
}

double qmtklMap::ComputeLargest() const
{
    // std::max keeps its first argument when a comparison fails, so a radius that is not a number
    // is passed over.
    double largest = kNoLargest;
    for (const qmtklFacetAndRadius* entry : m_entries)
        largest = std::max(largest, entry->radius);
    return largest;
}

int qmtklMap::LargestFacetId() const
{
    if (m_entries.GetSize() == 0)
        return -1;
    const double largest = ComputeLargest();
    for (const qmtklFacetAndRadius* entry : m_entries)
        if (entry->radius == largest)
            return entry->facet->GetId();
    return m_entries[0]->facet->GetId(); // radii that are not numbers compare with nothing
}

void qmtklMap::SortAndDeduplicate()
{
    // Entries of equal radius have no defined order; the stable sort keeps them as added.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const qmtklFacetAndRadius* a, const qmtklFacetAndRadius* b) { return a->radius < b->radius; });
    // Walking down from the end means a removal shifts only entries already compared. For ids 7,
    // 7, 4 in ascending radius, i = 0 drops the first 7 and keeps the larger radius.
    for (int i = m_entries.GetSize() - 2; i >= 0; --i)
        if (m_entries[i]->facet->GetId() == m_entries[i + 1]->facet->GetId()) {
            delete m_entries[i];
            m_entries.RemoveAt(i);
        }
}

qmtklFacetAndRadius* qmtklMap::Select(const qmtklLibFacet* a, double tolerance)
{
    SortAndDeduplicate();
    const int count = m_entries.GetSize();
    if (count == 0)
        return nullptr;
    if (tolerance == 0.0 || !a)
        return m_entries[0];
    double m[3];
    a->GetCentroid(m);
    const double* n = a->Normal();
    if (OnPlanarFace(m_entries[0]->facet) || count < 2)
        return m_entries[0];
    for (int k = 1; k < count; ++k) {
        qmtklFacetAndRadius* entry = m_entries[k];
        if (OnPlanarFace(entry->facet))
            return entry;
        // The sphere touches the centroid of a, with its centre r along the normal. With r = 5 and
        // tolerance 0.1, a smaller candidate's facet 4.8 from the centre is cut by 0.2 and ends
        // the search; at 4.95 the cut is 0.05 and passes.
        const double r = entry->radius;
        const double c[3] = {m[0] + r * n[0], m[1] + r * n[1], m[2] + r * n[2]};
        for (int l = 0; l < k; ++l) {
            qmtklLibVertex* const* v = m_entries[l]->facet->GetVertices();
            const double d = std::sqrt(qmtklPointTriangleDistance(c, v[0]->Position(), v[1]->Position(),
                                                                  v[2]->Position(), nullptr));
            // The sphere of entry k cuts too deep into a smaller candidate's facet: the last
            // entry accepted before it stands (every earlier one was).
            if (r - d > tolerance)
                return m_entries[k - 1];
        }
    }
    return m_entries[count - 1];
}

void qmtklMap::Write(const char* path) const
{
    std::FILE* file = path ? std::fopen(path, "w") : nullptr;
    if (!file)
        return;
    for (const qmtklFacetAndRadius* entry : m_entries)
        std::fprintf(file, "%d\t%lf\n", entry->facet->GetId(), entry->radius);
    std::fclose(file);
}
