// The nearest hit of a bundle of parallel rays on a body, through the host document's ray
// requests: one request fires every ray, two more read the hits back.

#include <limits>
#include <vector>

#include "MIL/Common/KMIL/MILEntities.h"
#include "platform/host/IBody2.h"
#include "platform/host/IFace2.h"
#include "platform/host/IModelDoc2.h"

namespace {

// Options of the ray request: every hit of every ray, not only the nearest per ray.
constexpr long kRayOptions = 2;
constexpr double kRayHitRadius = 0.0001;
constexpr double kRayOffset = 0.0;
// The kind of a hit where the ray enters the material.
constexpr int kRayEntersMaterial = 1;
constexpr int kRayValuesPerHit = 6;

}  // namespace

bool MILBody::NearestRayHit(const mil_vector& direction, const mil_position* origins, int count, IUnknown* document,
                            const mil_position& reference, bool& found, mil_position& nearest) const
{
    found = false;
    if (IsNull() || !document || count < 1 || !origins) return false;
    halvory::com::ComPtr<IModelDoc2> doc;
    if (document->QueryInterface(IID_OF(IModelDoc2), reinterpret_cast<void**>(doc.Put())) != S_OK || !doc)
        return false;

    IBody2* bodies[1] = {GetHostPtr()};
    std::vector<double> starts(3 * static_cast<std::size_t>(count)), directions(starts.size());
    for (int i = 0; i < count; ++i) {
        starts[3 * i] = origins[i].x;
        starts[3 * i + 1] = origins[i].y;
        starts[3 * i + 2] = origins[i].z;
        directions[3 * i] = direction.x;
        directions[3 * i + 1] = direction.y;
        directions[3 * i + 2] = direction.z;
    }
    long hits = 0;
    if (doc->RayIntersections(bodies, 1, starts.data(), directions.data(), count, kRayOptions, kRayHitRadius,
                              kRayOffset, &hits) != S_OK ||
        hits < 1)
        return false;

    // Both arrays are sized by the count the host answered; a failing read leaves them unread.
    const std::size_t n = static_cast<std::size_t>(hits);
    std::vector<double> records(kRayValuesPerHit * n + 1, 0.0);
    if (doc->GetRayIntersectionsPoints(static_cast<long>(records.size()), records.data()) != S_OK) return false;
    std::vector<IUnknown*> entities(n, nullptr);
    if (doc->IGetRayIntersectionsTopology(hits, entities.data()) != S_OK) return false;
    for (IUnknown* entity : entities) {
        if (!entity) continue;
        IFace2* face = nullptr;
        if (entity->QueryInterface(IID_OF(IFace2), reinterpret_cast<void**>(&face)) == S_OK && face) face->Release();
        entity->Release();
    }

    std::vector<mil_position> entering;
    for (std::size_t i = 0; i < n; ++i) {
        const double* record = &records[kRayValuesPerHit * i];
        if (static_cast<int>(record[2]) == kRayEntersMaterial)
            entering.emplace_back(record[3], record[4], record[5]);
    }
    if (entering.empty()) return true;
    found = true;
    double best = std::numeric_limits<double>::max();
    for (const mil_position& hit : entering) {
        mil_vector d = direction;
        const mil_position foot = project_to_line(hit, reference, d);
        const double e = distance(reference, foot);
        if (e < best) {
            nearest = foot;
            best = e;
        }
    }
    return true;
}
