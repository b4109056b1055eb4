/*
 * Compares pairs of host values or entities and reports the outcome in up to three ways: a
 * returned bool, the running totals, and records in an optional list. Numeric and position helpers
 * reduce their input to parameters and pass them to the shared parameter comparison, which is
 * given the totals. Edge helpers instead return whether the curves agree and leave totals alone.
 * Input that cannot be resolved ends a position comparison before anything is counted, whereas for
 * edges it counts as a mismatch.
 */
#include "featuremodel/FeatureCompareHelpers.h"

#include <vector>

#include "featuremodel/CompareParam.h"
#include "featuremodel/EntityCompare.h"
#include "featuremodel/HostQueries.h"
#include "framework/CCvApp.h"
#include "platform/host/HostInterfaceIds.h"
#include "platform/host/IBody2.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IEdge.h"
#include "platform/host/IFace2.h"
#include "platform/host/IMathUtility.h"
#include "platform/host/ISketch.h"
#include "platform/host/IVertex.h"

using halvory::com::ComPtr;

void CompareParamValues(const CString& name, QMFpArray<modParam<double>*> a, QMFpArray<modParam<double>*> b,
                        qmCompareInfoList* list, double* total, double* equal, const CString& qualifier, int* kind)
{
    const int na = a.GetSize();
    const int nb = b.GetSize();
    const int m = na < nb ? na : nb;
    const int n = na < nb ? nb : na;
    for (int i = 0; i < m; ++i) {
        // A pair with a null element is passed over, so it adds to neither total here.
        if (!a[i] || !b[i])
            continue;
        CompareParamValues(name, *a[i], *b[i], list, total, equal, qualifier, kind);
    }
    // With 3 and 5 elements, `m` is 3 and `n` is 5: the total grows by 2, `equal` stays as it is,
    // and one record shows 3 against 5.
    if (na != nb && list) {
        *total += n - m;
        auto* record = new qmTplCompareInfo<int>(modParam<int>(na), modParam<int>(nb));
        qmAppendRecord(list, record, GetMessageText(3) + name, qualifier, 0);
    }
}

void CompareParam(int nameId, QMFpArray<modParam<double>*> a, QMFpArray<modParam<double>*> b,
                  qmCompareInfoList* list, double* total, double* equal, int* kind)
{
    // The name serves only the records, so the message text is not fetched when there is no list.
    const CString name = list ? GetMessageText(nameId) : CString();
    CompareParamValues(name, a, b, list, total, equal, CString(), kind);
}

namespace {

// Asks under the host's edge id first and falls back to the interface's default id, so an entity
// that answers to either one yields its edge.
ComPtr<IEdge> EdgeOf(IUnknown* entity)
{
    ComPtr<IEdge> edge = qmhost::Query<IEdge>(entity, halvory::host::kHostEdgeId);
    return edge ? edge : qmhost::Query<IEdge>(entity);
}

// Curves have no single value to show, so both sides of the record read "-"; the message text
// stands where other records carry their qualifier.
void AppendDashRecord(qmCompareInfoList* list, const CString& name)
{
    qmAppendRecord(list, new qmTplCompareStringInfo("-", "-"), name, GetMessageText(39), 0);
}

}  // namespace

bool CompareEdges(IUnknown* a, IUnknown* b, qmCompareInfoList* list)
{
    ComPtr<IEdge> ea = EdgeOf(a);
    ComPtr<IEdge> eb = EdgeOf(b);
    if (!ea || !eb)
        return false;
    const bool same = IsSameEdgeCurve(ea.Get(), eb.Get());
    if (!same && list) {
        CString name;
        name.Format("%s", GetMessageText(199).GetString());
        AppendDashRecord(list, name);
    }
    return same;
}

bool CompareEdgeLists(IEdge** a, IEdge** b, int na, int nb, qmCompareInfoList* list)
{
    // Edges beyond the shorter length are neither compared nor recorded, and with no pair at all
    // the answer is true.
    const int n = na < nb ? na : nb;
    if (n <= 0)
        return true;
    bool all = true;
    // Counts from 1 because the number goes into the record's name: a mismatch at index 2 is
    // labelled "<3>". The loop runs on after a mismatch so that each differing pair gets its
    // record.
    for (int i = 1; i <= n; ++i) {
        IEdge* ea = a ? a[i - 1] : nullptr;
        IEdge* eb = b ? b[i - 1] : nullptr;
        // A missing array or a null edge on either side makes the pair a mismatch, even when both
        // are null.
        if (ea && eb && IsSameEdgeCurve(ea, eb))
            continue;
        all = false;
        if (list) {
            CString name;
            name.Format("%s<%d>", GetMessageText(199).GetString(), i);
            AppendDashRecord(list, name);
        }
    }
    return all;
}

bool CompareEdgeArrays(IUnknown** a, IUnknown** b, int na, int nb, qmCompareInfoList* list)
{
    // Empty input is false here, whereas `CompareEdgeLists` answers true for it, so this test has
    // to come before the call.
    if (na <= 0 || nb <= 0 || !a || !b)
        return false;
    // `ea` and `eb` own the references while `ra` and `rb` hold the same edges as plain pointers.
    // A null entity, or one without an edge, leaves its slot null; positions therefore stay
    // aligned and that pair fails.
    std::vector<ComPtr<IEdge>> ea(static_cast<size_t>(na)), eb(static_cast<size_t>(nb));
    std::vector<IEdge*> ra(static_cast<size_t>(na), nullptr), rb(static_cast<size_t>(nb), nullptr);
    for (int i = 0; i < na; ++i)
        if (a[i]) {
            ea[size_t(i)] = EdgeOf(a[i]);
            ra[size_t(i)] = ea[size_t(i)].Get();
        }
    for (int i = 0; i < nb; ++i)
        if (b[i]) {
            eb[size_t(i)] = EdgeOf(b[i]);
            rb[size_t(i)] = eb[size_t(i)].Get();
        }
    return CompareEdgeLists(ra.data(), rb.data(), na, nb, list);
}

void CompareVertexPositions(IVertex* a, IVertex* b, int nameId, qmCompareInfoList* list, double* total,
                            double* equal)
{
    if (!a || !b)
        return;
    double pa[3] = {0.0, 0.0, 0.0};
    double pb[3] = {0.0, 0.0, 0.0};
    a->IGetPoint(pa);
    b->IGetPoint(pb);
    int kind = 9;
    CompareParam(nameId, modParam<qmposition>(qmposition{pa[0], pa[1], pa[2]}),
                 modParam<qmposition>(qmposition{pb[0], pb[1], pb[2]}), list, total, equal, 0, &kind);
}

void CompareSketchPointPositions(IUnknown* a, IUnknown* b, int nameId, qmCompareInfoList* list, double* total,
                                 double* equal)
{
    ComPtr<ISketchPoint> pa = qmhost::Query<ISketchPoint>(a);
    ComPtr<ISketchPoint> pb = qmhost::Query<ISketchPoint>(b);
    if (!pa || !pb)
        return;
    // Either the application object or its host may be absent; `math` then stays null and the test
    // below ends the comparison.
    ICorvane* app = g_pSRVApp ? g_pSRVApp->GetCorvaneApp() : nullptr;
    ComPtr<IMathUtility> math;
    if (app)
        app->GetMathUtility(math.Put());
    // Without the maths object no position can be had: comparing two zero points would claim a
    // match that was never tested.
    if (!math)
        return;
    double xa[3] = {0.0, 0.0, 0.0};
    double xb[3] = {0.0, 0.0, 0.0};
    GetSketchPointModelPosition(pa.Get(), math.Get(), xa);
    GetSketchPointModelPosition(pb.Get(), math.Get(), xb);
    int kind = 9;
    CompareParam(nameId, modParam<qmposition>(qmposition{xa[0], xa[1], xa[2]}),
                 modParam<qmposition>(qmposition{xb[0], xb[1], xb[2]}), list, total, equal, 0, &kind);
}

void CompareFlagWithCount(bool flagA, bool flagB, long countA, long countB, qmCompareInfoList* list, double* total,
                          double* equal)
{
    CompareMappedParam(778, modParam<bool>(flagA), modParam<bool>(flagB), list, total, equal,
                       qmsrvGetValueTable(qmsrvTableFlagWithCount));
    // Counts are compared only when both flags are on. On with 5 against on with 6 compares flag
    // and count; on with 5 against off compares the flag alone.
    if (flagA && flagB == flagA)
        CompareParam(779, modParam<long>(countA), modParam<long>(countB), list, total, equal, 791);
}

CString GetEndConditionText(int value)
{
    // Values 0 to 6 have consecutive messages, so 3 gives message 44. The text for 7 lies outside
    // that run and needs its own case.
    if (value >= 0 && value <= 6)
        return GetMessageText(41 + value);
    if (value == 7)
        return GetMessageText(790);
    return CString();
}

