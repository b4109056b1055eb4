#include "thickness/kernel/qmtklUniformGrid.h"
#include "thickness/kernel/qmtklConstants.h"

#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using qmtklConstants::kMaxCells;

// The nearest float at or below x (at or above for FloatAbove); not-a-number stays so.
float FloatBelow(double x)
{
    float f = static_cast<float>(x);
    if (double(f) > x)
        f = std::nextafter(f, -std::numeric_limits<float>::infinity());
    return f;
}

float FloatAbove(double x)
{
    float f = static_cast<float>(x);
    if (double(f) < x)
        f = std::nextafter(f, std::numeric_limits<float>::infinity());
    return f;
}

// The quarter (0 to 3) of a cell along one axis that a coordinate falls in, given as its
// distance from the cell's low side times 4 / cell size; outside the cell, the nearest quarter.
// Rounding keeps the order of coordinates, so a point between two coordinates falls in a
// quarter between theirs.
int Quarter(double scaled)
{
    return scaled >= 2 ? (scaled >= 3 ? 3 : 2) : (scaled >= 1 ? 1 : 0);
}

// The quarters from lo's to hi's as bits; all four when the range is not ordered (not a number).
unsigned QuarterBits(double lo, double hi, double low, double scale)
{
    if (!(lo <= hi))
        return 0xFu;
    const int a = Quarter((lo - low) * scale), b = Quarter((hi - low) * scale);
    return ((2u << b) - 1u) & ~((1u << a) - 1u);
}

// The 64 parts of a cell (quarters along x, y and z: bit 16 x + 4 y + z) that the quarters
// of each axis given as bits span: a box's parts. Two boxes' parts share a bit when the boxes'
// quarters overlap on every axis.
struct PartTables {
    std::uint64_t axis[3][16] = {};
    PartTables()
    {
        for (unsigned bits = 0; bits < 16; ++bits)
            for (int x = 0; x < 4; ++x)
                for (int y = 0; y < 4; ++y)
                    for (int z = 0; z < 4; ++z) {
                        const std::uint64_t part = std::uint64_t(1) << (16 * x + 4 * y + z);
                        if (bits & (1u << x))
                            axis[0][bits] |= part;
                        if (bits & (1u << y))
                            axis[1][bits] |= part;
                        if (bits & (1u << z))
                            axis[2][bits] |= part;
                    }
    }
};

const PartTables kParts;

std::uint64_t BoxParts(const unsigned bits[3])
{
    return kParts.axis[0][bits[0]] & kParts.axis[1][bits[1]] & kParts.axis[2][bits[2]];
}

} // namespace

qmtklUniformGrid::qmtklUniformGrid(qmtklLibBody* body, double size)
{
    if (!body || !(size > 0.0) || !std::isfinite(size))
        return;
    double box[6];
    body->GetBox(box);
    const double dx = box[3] - box[0], dy = box[4] - box[1], dz = box[5] - box[2];
    double c = size;
    if ((dx / c) * (dy / c) * (dz / c) > 200000)
        c = std::cbrt(dx * dy * dz / 200000);
    const double fx = std::ceil(dx / c), fy = std::ceil(dy / c), fz = std::ceil(dz / c);
    if (!(fx >= 0 && fy >= 0 && fz >= 0) || fx > kMaxCells || fy > kMaxCells || fz > kMaxCells ||
        fx * fy * fz > kMaxCells)
        return;
    m_dCell = c;
    std::copy(box, box + 3, m_origin);
    m_nx = int(fx);
    m_ny = int(fy);
    m_nz = int(fz);
    // The cells themselves are made when something asks for their lists (FillCellLists).
    m_cellCount = size_t(m_nx) * size_t(m_ny) * size_t(m_nz);
    // The body's facets are about to be added: their records, and a few cells each.
    m_records.reserve(size_t(std::max(body->GetFacetCount(), 0)));
    m_pending.reserve(4 * size_t(std::max(body->GetFacetCount(), 0)));
    for (int a = 0; a < 3; ++a)
        m_dScale = std::max({m_dScale, std::fabs(box[a]), std::fabs(box[a + 3])});
    m_walk.SetGrid(m_origin, m_dCell, m_nx, m_ny, m_nz);
}

void qmtklUniformGrid::Finish(void*)
{
    // The cell counts go to the kernel's log hook, which keeps nothing.
    IndexRecords();
}

void qmtklUniformGrid::IndexRecords()
{
    if (m_pending.empty())
        return;
    const size_t cells = m_cellCount;
    const size_t total = m_cellSlots.size() + m_pending.size();
    if (total >= std::numeric_limits<std::uint32_t>::max()) {
        // The index cannot hold them: the cells' lists take every record, and the rays read the
        // lists from now on.
        MakeCells();
        ListIndexedRecords();
        for (const auto& [cell, slot] : m_pending)
            m_cells[cell].Add(m_records[slot].facet);
        m_bListsFilled = true;
        m_bRecordsComplete = false;
        m_pending.clear();
        m_pending.shrink_to_fit();
        return;
    }
    // A counting sort by cell; pairs of one cell keep their order, the indexed ones first. Each
    // cell's start serves as its cursor while the slots are placed, and is put back after.
    const bool indexed = !m_cellStart.empty();
    std::vector<std::uint32_t> start(cells + 1, 0);
    if (indexed)
        for (size_t c = 0; c < cells; ++c)
            start[c + 1] = m_cellStart[c + 1] - m_cellStart[c];
    for (const auto& [cell, slot] : m_pending)
        ++start[cell + 1];
    for (size_t c = 0; c < cells; ++c)
        start[c + 1] += start[c];
    std::vector<std::uint32_t> slots(total);
    if (indexed)
        for (size_t c = 0; c < cells; ++c)
            for (std::uint32_t i = m_cellStart[c]; i < m_cellStart[c + 1]; ++i)
                slots[start[c]++] = m_cellSlots[i];
    for (const auto& [cell, slot] : m_pending)
        slots[start[cell]++] = slot;
    for (size_t c = cells; c > 0; --c)
        start[c] = start[c - 1];
    start[0] = 0;
    m_cellStart.swap(start);
    m_cellSlots.swap(slots);
    m_pending.clear();
    m_pending.shrink_to_fit();
    MaskCrowdedCells();
}

void qmtklUniformGrid::MaskCrowdedCells()
{
    m_slotParts.clear();
    const double e = qmtklTolerance, scale = 4.0 / m_dCell;
    for (size_t c = 0; c < m_cellCount; ++c) {
        if (m_cellStart[c + 1] - m_cellStart[c] <= kCrowded)
            continue;
        if (m_slotParts.empty())
            m_slotParts.assign(m_cellSlots.size(), ~std::uint64_t(0));
        double box[6];
        CellBoxAt(c, box);
        for (std::uint32_t i = m_cellStart[c]; i < m_cellStart[c + 1]; ++i) {
            // The box the ray test passes a hit through: the float box widened by the tolerance.
            const PlaneRecord& r = m_records[m_cellSlots[i]];
            unsigned bits[3];
            for (int a = 0; a < 3; ++a)
                bits[a] = QuarterBits(double(r.lo[a]) - e, double(r.hi[a]) + e, box[a], scale);
            m_slotParts[i] = BoxParts(bits);
        }
    }
}

int qmtklUniformGrid::IsValid() const
{
    return m_cellCount != 0 && m_nx != 0 && m_ny != 0 && m_nz != 0 && m_dCell > 0.0;
}

void qmtklUniformGrid::CellBoxAt(size_t cell, double box[6]) const
{
    const size_t layer = size_t(m_ny) * size_t(m_nz);
    const int index[3] = {int(cell / layer), int(cell / size_t(m_nz) % size_t(m_ny)), int(cell % size_t(m_nz))};
    qmtklCellBox(m_origin, m_dCell, index, box);
}

void qmtklUniformGrid::MakeCells()
{
    if (!m_cells.empty() || m_cellCount == 0)
        return;
    m_cells.reserve(m_cellCount);
    for (int i = 0; i < m_nx; ++i)
        for (int j = 0; j < m_ny; ++j)
            for (int k = 0; k < m_nz; ++k)
                m_cells.emplace_back(i, j, k);
}

void qmtklUniformGrid::AddFacet(qmtklLibFacet* facet)
{
    if (!facet || m_cellCount == 0)
        return;
    const int counts[3] = {m_nx, m_ny, m_nz};
    if (m_bRecordsComplete && m_records.size() >= std::numeric_limits<std::uint32_t>::max()) {
        FillCellLists();
        m_bRecordsComplete = false;
    }
    if (!m_bRecordsComplete)
        MakeCells();
    if (!m_bRecordsComplete) {
        qmtklFileFacet(facet, m_origin, m_dCell, counts, [this](int i, int j, int k) { return CellAt(i, j, k); });
        return;
    }
    // The offset is computed as the cell test computes it from the facet, so that both give
    // the same hits.
    PlaneRecord record{facet, {facet->Normal()[0], facet->Normal()[1], facet->Normal()[2]}, 0.0, {}, {}};
    double centroid[3];
    facet->GetCentroid(centroid);
    record.k = -qmtklDot3(facet->Normal(), centroid);
    qmtklLibVertex* const* v = facet->GetVertices();
    double box[6];
    qmtklTriangleBox(v[0]->Position(), v[1]->Position(), v[2]->Position(), box);
    for (int a = 0; a < 3; ++a) {
        record.lo[a] = FloatBelow(box[a]);
        record.hi[a] = FloatAbove(box[a + 3]);
    }
    const auto slot = std::uint32_t(m_records.size());
    m_records.push_back(record);
    qmtklForEachFiledCell(facet, m_origin, m_dCell, counts, [&](int i, int j, int k) {
        m_pending.emplace_back(std::uint32_t(CellIndex(i, j, k)), slot);
    });
    m_bListsFilled = false;
}

void qmtklUniformGrid::FillCellLists()
{
    MakeCells();
    if (m_bListsFilled)
        return;
    IndexRecords();
    // Records that could not be indexed went to the lists there.
    if (m_bRecordsComplete)
        ListIndexedRecords();
    m_bListsFilled = true;
}

void qmtklUniformGrid::ListIndexedRecords()
{
    // A cell's list holds the first of its indexed records already; the others follow in order.
    if (m_cellStart.empty())
        return;
    for (size_t c = 0; c < m_cells.size(); ++c) {
        qmtklCell& cell = m_cells[c];
        for (std::uint32_t i = m_cellStart[c] + std::uint32_t(cell.GetCount()); i < m_cellStart[c + 1]; ++i)
            if (cell.Add(m_records[m_cellSlots[i]].facet) < 0)
                break;
    }
}

void qmtklUniformGrid::NearestHitInRecords(size_t cell, const double cellBox[6], const double origin[3],
                                           const double direction[3], double length, const qmtklLibFacet* skip,
                                           double& best, qmtklLibFacet*& result) const
{
    // The test of qmtklNearestHitInCell, reading the planes from the records. Before it, a
    // record is passed over when its plane meets the ray where no hit could count: outside
    // the ray's stretch through the cell's box widened by the tolerance, or beyond the best
    // distance. The stretch is widened by far more than the rounding of the hit point, so
    // the records passed over are ones the test would reject: the answers are the same.
    const double e = qmtklTolerance;
    const double slack = 1e-9 * (1.0 + m_dScale + m_dCell + std::max({std::fabs(origin[0]), std::fabs(origin[1]),
                                                                        std::fabs(origin[2])}));
    double from = 0.0, to = 1e300;
    for (int a = 0; a < 3; ++a) {
        if (!(std::fabs(direction[a]) >= 1e-3))
            continue;
        const double t1 = (cellBox[a] - e - origin[a]) / direction[a];
        const double t2 = (cellBox[a + 3] + e - origin[a]) / direction[a];
        from = std::max(from, std::min(t1, t2));
        to = std::min(to, std::max(t1, t2));
    }
    if (best < 1e9 && length > 0.0)
        to = std::min(to, std::sqrt(best) / length * (1.0 + 1e-9));
    from -= slack;
    to += slack;
    if (from > to)
        return;
    // In a crowded cell, the parts of the cell that the stretch reaches, cut in four pieces
    // (each piece's box widened by far more than the rounding of the hit point): a hit the test
    // takes lies in the record's box and in one of these, so a record whose box reaches none of
    // them is passed over.
    const std::uint32_t first = m_cellStart[cell], last = m_cellStart[cell + 1];
    const std::uint64_t* slotParts = nullptr;
    std::uint64_t parts = 0;
    if (last - first > kCrowded && !m_slotParts.empty() && to - from < 1e100) {
        slotParts = m_slotParts.data();
        const double margin = slack * (1.0 + length), scale = 4.0 / m_dCell;
        constexpr int kPieces = 4;
        const double step = (to - from) / kPieces;
        double ta = from;
        for (int p = 0; p < kPieces; ++p) {
            const double tb = p + 1 == kPieces ? to : from + step * (p + 1);
            unsigned bits[3];
            for (int a = 0; a < 3; ++a) {
                const double xa = origin[a] + ta * direction[a], xb = origin[a] + tb * direction[a];
                bits[a] = QuarterBits(std::min(xa, xb) - margin, std::max(xa, xb) + margin, cellBox[a], scale);
            }
            parts |= BoxParts(bits);
            ta = tb;
        }
    }
    for (std::uint32_t i = first; i < last; ++i) {
        if (slotParts && !(slotParts[i] & parts))
            continue;
        const PlaneRecord& r = m_records[m_cellSlots[i]];
        if (r.facet == skip)
            continue;
        // qmtklRayPlane: t = -(n . o + k) / (n . d), refused below the tolerance.
        const double den = qmtklDot3(r.n, direction);
        if (std::fabs(den) < e)
            continue;
        const double num = -(qmtklDot3(r.n, origin) + r.k);
        if (den > 0.0 ? (num < from * den || num > to * den) : (num > from * den || num < to * den))
            continue;
        const double t = num / den;
        if (!(t > e))
            continue;
        const double hit[3] = {origin[0] + t * direction[0], origin[1] + t * direction[1],
                               origin[2] + t * direction[2]};
        // Outside the facet's box widened by the tolerance: the point-in-triangle test's own
        // first answer (the float box holds the box, and rounding keeps that order).
        if (!(double(r.lo[0]) - e < hit[0] && hit[0] < double(r.hi[0]) + e && double(r.lo[1]) - e < hit[1] &&
              hit[1] < double(r.hi[1]) + e && double(r.lo[2]) - e < hit[2] && hit[2] < double(r.hi[2]) + e))
            continue;
        if (!qmtklPointInBox(hit, cellBox))
            continue;
        const double d2 = qmtklDistanceSquared(hit, origin);
        if (!(d2 < best))
            continue;
        qmtklLibVertex* const* v = r.facet->GetVertices();
        if (!qmtklPointInTriangle(hit, v[0]->Position(), v[1]->Position(), v[2]->Position()))
            continue;
        best = d2;
        result = r.facet;
    }
}

void qmtklUniformGrid::GetCellsAt(const double point[3], QMFpArray<qmtklCell*>& cells)
{
    if (m_cellCount == 0)
        return;
    FillCellLists();
    const int counts[3] = {m_nx, m_ny, m_nz};
    qmtklCollectCellsAt(point, m_origin, m_dCell, counts, cells, [this](int i, int j, int k) { return CellAt(i, j, k); });
}

qmtklLibFacet* qmtklUniformGrid::FindNearestHit(const double origin[3], const double direction[3],
                                                const qmtklParameters*, double& squaredDistance,
                                                const qmtklLibFacet* skip)
{
    squaredDistance = 1e9;
    qmtklLibFacet* result = nullptr;
    if (m_cellCount == 0)
        return nullptr;
    const bool records = m_bPlaneRecords && m_bRecordsComplete;
    if (records)
        IndexRecords();
    else
        FillCellLists();
    // No record: nothing to hit.
    if (records && m_cellStart.empty())
        return nullptr;
    // The walk of qmtklGridWalk::Run with the cells of each segment's midpoint found as
    // GetCellsAt finds them (i outer, j middle, k inner, lower index first), without a list.
    const int counts[3] = {m_nx, m_ny, m_nz};
    const double reach = m_bEarlyStop ? qmtklGridWalk::Reach(m_dCell) : 1e300;
    const double length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                                    direction[2] * direction[2]);
    int candidates[3][2], count[3];
    m_walk.Start(origin, direction, 0.0);
    bool found = qmtklCellCandidates(m_walk.Midpoint(), m_origin, m_dCell, counts, candidates, count);
    const long maxSteps = long(m_nx) + m_ny + m_nz + 8;
    for (long step = 0; step <= maxSteps; ++step) {
        for (int x = 0; found && x < count[0]; ++x)
            for (int y = 0; y < count[1]; ++y)
                for (int z = 0; z < count[2]; ++z) {
                    const int index[3] = {candidates[0][x], candidates[1][y], candidates[2][z]};
                    const size_t cell = CellIndex(index[0], index[1], index[2]);
                    double cellBox[6];
                    qmtklCellBox(m_origin, m_dCell, index, cellBox);
                    if (records)
                        NearestHitInRecords(cell, cellBox, origin, direction, length, skip, squaredDistance,
                                            result);
                    else
                        qmtklNearestHitInCell(m_cells[cell], cellBox, origin, direction, skip, false,
                                              squaredDistance, result);
                }
        if (squaredDistance < 1e9 && std::sqrt(squaredDistance) < m_walk.SegmentEnd() * length - reach)
            break;
        if (!m_walk.Advance())
            break;
        found = qmtklCellCandidates(m_walk.Midpoint(), m_origin, m_dCell, counts, candidates, count);
        if (!found)
            break;
    }
    return result;
}

int qmtklUniformGrid::IsSphereEmpty(const qmtklLibFacet* reference, const double*, const double m[3],
                                    double r)
{
    if (m_cellCount == 0)
        return 1;
    return qmtklSphereRingTest(*this, reference, m, r, m_dCell / 2);
}
