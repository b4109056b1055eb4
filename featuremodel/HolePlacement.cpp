/*
 * Goes from a host feature to the sketch that places it, and from a sketch to its first hole
 * point. Both lookups ask for a count, fetch that many objects into owning pointers and detach
 * only the result, so the other references are released on return.
 */
#include "featuremodel/HolePlacement.h"

#include <vector>

#include "featuremodel/HostQueries.h"
#include "platform/host/HostInterfaceIds.h"
#include "platform/host/IFeature.h"
#include "platform/host/ISketch.h"

using halvory::com::ComPtr;

ISketch* GetLinkedSketch(IFeature* feature, const char* typeName)
{
    if (!feature)
        return nullptr;
    long count = 0;
    feature->GetParentCount(&count);
    std::vector<ComPtr<IFeature>> linked;
    if (qmhost::Count(count) < 1 ||
        !qmhost::TakeObjects<IFeature>(qmhost::Count(count), linked, [&](long n, IFeature** out) { feature->GetParents(n, out); }))
        return nullptr;
    for (ComPtr<IFeature>& entry : linked) {
        // Without a type name only the first linked feature is the placement.
        if (!entry && !typeName)
            return nullptr;
        if (!entry)
            continue;
        if (typeName) {
            // The comparison is finished before the string is freed, and freeing comes before the
            // `continue`, so a skipped entry leaks nothing.
            BSTR name = nullptr;
            entry->GetTypeName2(&name);
            const bool match = name && halvory::com::ToString(name) == typeName;
            SysFreeString(name);
            if (!match)
                continue;
        }
        ComPtr<IUnknown> specific;
        entry->GetSpecificFeature2(specific.Put());
        // The first accepted feature decides: if it gives no sketch the answer is null and later
        // ones are not tried.
        return qmhost::Query<ISketch>(specific.Get()).Detach();
    }
    return nullptr;
}

ISketchHole* GetSketchHolePoint(ISketch* sketch)
{
    if (!sketch)
        return nullptr;
    long count = 0;
    sketch->GetSketchPointCount(&count);
    std::vector<ComPtr<ISketchPoint>> points;
    if (!qmhost::TakeObjects<ISketchPoint>(qmhost::Count(count), points,
                                           [&](long n, ISketchPoint** out) { sketch->GetSketchPoints(n, out); }))
        return nullptr;
    for (ComPtr<ISketchPoint>& point : points)
        if (ComPtr<ISketchHole> hole = qmhost::Query<ISketchHole>(point.Get()))
            return hole.Detach();
    return nullptr;
}
