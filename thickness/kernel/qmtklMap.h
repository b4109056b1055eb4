#pragma once
// Candidate sphere radii for one facet: each entry pairs a facet with the radius of a sphere
// that touches it. The map keeps the largest and smallest radius added, drops a facet's
// entry, sorts, picks the entry whose sphere still fits among the smaller candidates, and
// writes its entries as text. It owns its entries, never the facets.

#include "framework/QMFpArray.h"

class qmtklLibFacet;

class qmtklFacetAndRadius {
public:
    qmtklFacetAndRadius(qmtklLibFacet* f, double r) : facet(f), radius(r) {}
    virtual ~qmtklFacetAndRadius() = default;

    qmtklLibFacet* facet;
    double radius;
};

class qmtklMap {
public:
    qmtklMap();
    virtual ~qmtklMap();
    qmtklMap(const qmtklMap&) = delete;
    qmtklMap& operator=(const qmtklMap&) = delete;

    // Appends an entry and widens the largest and smallest radius; a null facet is refused.
    void Add(qmtklLibFacet* facet, double radius);
    // Deletes the first entry of the facet; the largest radius is recomputed when that entry
    // held it, the smallest never. False when the facet has no entry.
    bool Remove(qmtklLibFacet* facet);
    void Clear();
    // The slot of entry index; null outside the entries.
    qmtklFacetAndRadius** GetAt(int index);
    // Deletes entry index (later entries move down); false outside the entries.
    bool RemoveAt(int index);
    int GetCount() const { return m_entries.GetSize(); }

    // The largest entry radius; -9999999999.0 for an empty map.
    double ComputeLargest() const;
    // The identity number of the first entry with the largest radius; -1 for an empty map.
    int LargestFacetId() const;
    // The running bounds: raised and lowered by Add, the largest also lowered by Remove.
    double GetLargestRadius() const { return m_dLargest; }
    double GetSmallestRadius() const { return m_dSmallest; }

    // Ascending radii; of consecutive entries of the same facet identity only the later stays.
    void SortAndDeduplicate();
    // After sorting: the entry of the largest radius whose sphere, centred on the normal of
    // facet a at its centroid, cuts no smaller candidate's facet deeper than the tolerance.
    // An entry on a planar face ends the choice with itself. Null for an empty map.
    qmtklFacetAndRadius* Select(const qmtklLibFacet* a, double tolerance);

    // One line per entry, "<facet id>\t<radius>"; nothing when the file cannot be opened.
    void Write(const char* path) const;

private:
    QMFpArray<qmtklFacetAndRadius*> m_entries;
    double m_dLargest = -9999999999.0;
    double m_dSmallest = 9999999999.0;
};
