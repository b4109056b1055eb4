/*
 * Supplies the value texts and the comparison steps that the sheet-metal readers share. The
 * comparisons that take total and equal add to the caller's running sums, which SheetMetalScore
 * later turns into a score; a step that does not apply returns without touching them.
 */
#include "featuremodel/modCvSheetMetalReader.h"

#include "featuremodel/FeatureCompareHelpers.h"
#include "featuremodel/modEntityRef.h"
#include "platform/host/IVertex.h"

const qmValueTextMap& SheetMetalOwnFlagTexts()
{
    return qmsrvValueTable(75);
}

const qmValueTextMap& SheetMetalReferenceKindTexts()
{
    return qmsrvValueTable(30);
}

const qmValueTextMap& SheetMetalExtentKindTexts()
{
    return qmsrvValueTable(17);
}

const qmValueTextMap& SheetMetalFlagTexts()
{
    return qmsrvValueTable(16);
}

void CompareOwnAllowanceObjects(modCvBendAllowance* a, modCvBendAllowance* b, qmCompareInfoList* list, double* total,
                                double* equal)
{
    *total += 1.0;
    if (!a)
        return;
    const double score = a->Compare(b, list);
    // All or nothing: allowances that agree only in part, say with a score of 0.75, add to the
    // total but not to equal.
    if (score > 1.0 - 1e-9 && score < 1.0 + 1e-9)
        *equal += 1.0;
}

bool CompareSheetMetalEntityLists(const std::vector<halvory::com::ComPtr<IUnknown>>& a,
                                  const std::vector<halvory::com::ComPtr<IUnknown>>& b, qmCompareInfoList* list)
{
    // The arrays borrow their pointers from the ComPtr lists and hold no references, so both lists
    // must stay unchanged during the call.
    std::vector<IUnknown*> ra;
    std::vector<IUnknown*> rb;
    for (const auto& p : a)
        ra.push_back(p.Get());
    for (const auto& p : b)
        rb.push_back(p.Get());
    return CompareEdgeArrays(ra.data(), rb.data(), int(ra.size()), int(rb.size()), list);
}

void CompareReferenceVertexPositions(IUnknown* a, IUnknown* b, int nameId, qmCompareInfoList* list, double* total,
                                     double* equal)
{
    halvory::com::ComPtr<IVertex> v1 = qmhost::Query<IVertex>(a);
    halvory::com::ComPtr<IVertex> v2 = qmhost::Query<IVertex>(b);
    if (v1 && v2)
        CompareVertexPositions(v1.Get(), v2.Get(), nameId, list, total, equal);
}

void CompareExtentReference(IUnknown* a, IUnknown* b, long extent1, long extent2, int vertexNameId, int kindNameId,
                            const std::function<void(long*, long*)>& readKinds, qmCompareInfoList* list,
                            double* total, double* equal)
{
    if (!a || !b)
        return;
    if (extent1 == 2 && extent2 == 2) {
        CompareReferenceVertexPositions(a, b, vertexNameId, list, total, equal);
        return;
    }
    // Differing extents, and kinds without a surface reference, add nothing here.
    if (extent1 != extent2 || (extent1 != 3 && extent1 != 4))
        return;
    long kind1 = 0;
    long kind2 = 0;
    readKinds(&kind1, &kind2);
    CompareMappedParam(kindNameId, modParam<long>(kind1), modParam<long>(kind2), list, total, equal,
                       &SheetMetalReferenceKindTexts());
    // Each of these kinds has its own message: kind 4 on both sides gives 737 + 1 = 738. For equal
    // kinds outside 3 to 5 the kind parameter is all that counts.
    if (kind1 == kind2 && kind1 >= 3 && kind1 <= 5) {
        modEntityRef x(a);
        modEntityRef y(b);
        CompareEntityRefs(x, y, 737 + int(kind1 - 3), list, total, equal);
    }
}
