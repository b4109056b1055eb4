/*
 * Finds the silhouette curves of a body seen along a direction and turns them into planar regions.
 * SilhouetteCurves hands the modeller an array with the body and a direction object, and gathers
 * the curves it answers. ProjectedRegions takes those curves, rewrites them as B-splines, projects
 * them onto a plane, chains the projections into closed loops and has MakeRegionFromCurveLoop
 * build the regions. The helpers before them pack and unpack the automation arrays these calls
 * exchange. A MILSafeArrayRecord keeps its array locked while it lives, so a data pointer taken
 * from it must not outlive it.
 */
#include <cstdint>
#include <cstring>
#include <vector>

#include "MIL/CV/MILHostAdopt.h"
#include "MIL/CV/MILPlanarSheets.h"
#include "MIL/CV/MIL_MODELER.h"
#include "MIL/Common/KMIL/MILBody.h"
#include "MIL/Common/KMIL/MILCurve.h"
#include "MIL/Common/KMIL/MILSurface.h"
#include "MIL/mil_box.h"
#include "MIL/mil_tolerance.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"
#include "platform/host/IBody2.h"
#include "platform/host/ICurve.h"
#include "platform/host/IModeler.h"

namespace {

// A one-dimensional array built in a value, its elements open for direct access while the
// record lives. With write-back the array goes into the target value when the record goes;
// otherwise the record's value is cleared with it.
class MILSafeArrayRecord {
public:
    MILSafeArrayRecord(VARTYPE type, ULONG count, VARIANT* target = nullptr)
        : m_writeBack(target != nullptr), m_target(target)
    {
        // Initialised before anything can fail, because the destructor may clear this value even
        // when no array was created.
        VariantInit(&m_value);
        m_bound.cElements = count;
        m_bound.lLbound = 0;
        m_array = SafeArrayCreate(type, 1, &m_bound);
        if (!m_array) return;
        m_value.vt = static_cast<VARTYPE>(VT_ARRAY | type);
        m_value.parray = m_array;
        m_result = SafeArrayAccessData(m_array, &m_data);
        if (m_result == S_OK && m_data) {
            m_accessed = true;
        } else {
            // The value is emptied along with destroying the array, so the destructor's
            // VariantClear finds no second array to free.
            m_value.vt = VT_EMPTY;
            SafeArrayDestroy(m_array);
            m_array = nullptr;
            m_data = nullptr;
        }
    }
    ~MILSafeArrayRecord()
    {
        // The lock has to go first: an array that is still locked cannot be destroyed, and the
        // target should receive an unlocked one.
        if (m_accessed) {
            m_result = SafeArrayUnaccessData(m_array);
            m_accessed = false;
            if (m_writeBack && m_result == S_OK) {
                // The target's old content is freed before the plain struct copy overwrites it. If
                // the array was never opened, the target is left untouched.
                VariantClear(m_target);
                *m_target = m_value;
                // The copy above moved the array pointer to the target, so this value forgets it
                // without freeing it.
                VariantInit(&m_value);
                return;
            }
        }
        VariantClear(&m_value);
    }
    // Two records holding the same array would unlock and free it twice.
    MILSafeArrayRecord(const MILSafeArrayRecord&) = delete;
    MILSafeArrayRecord& operator=(const MILSafeArrayRecord&) = delete;

    bool Accessed() const { return m_accessed; }
    template <class T>
    T* Data() const
    {
        return static_cast<T*>(m_data);
    }
    const VARIANT& Value() const { return m_value; }

private:
    bool m_writeBack = false;
    bool m_accessed = false;
    VARIANT* m_target = nullptr;
    VARIANT m_value;
    void* m_data = nullptr;
    SAFEARRAY* m_array = nullptr;
    SAFEARRAYBOUND m_bound{};
    HRESULT m_result = S_OK;
};

// An out value prepared as an empty array of the type.
halvory::com::Variant PreparedArray(VARTYPE type)
{
    halvory::com::Variant value;
    SAFEARRAY* array = SafeArrayCreateVector(type, 0, 0);
    if (array) {
        value.vt = static_cast<VARTYPE>(VT_ARRAY | type);
        value.parray = array;
    }
    return value;
}

// The modeller's B-spline curve of a packed array value (header in elements 0 and 1, knots
// from element 2, control values after them); null when the array is missing or too short for
// the counts it declares.
MILCurve CurveOfPacked(IModeler* modeller, const VARIANT& packed)
{
    // The array must be one-dimensional and hold doubles, since the code below reads it through a
    // plain double pointer.
    if (packed.vt != (VT_ARRAY | VT_R8) || !packed.parray) return MILCurve();
    SAFEARRAY* array = packed.parray;
    if (SafeArrayGetDim(array) != 1 || SafeArrayGetElemsize(array) != sizeof(double)) return MILCurve();
    const long long size = array->rgsabound[0].cElements;
    void* data = nullptr;
    if (size < 2 || SafeArrayAccessData(array, &data) != S_OK || !data) return MILCurve();
    const double* values = static_cast<const double*>(data);
    std::int32_t header[4];
    // Four 32-bit integers fill the 16 bytes of the first two doubles; memcpy reads them without
    // aliasing the doubles as integers.
    std::memcpy(header, values, sizeof header);
    // Counts are widened to 64 bits before adding and multiplying, so large header values cannot
    // overflow. A header starting 3, 4, 4 gives 4 + 4 = 8 knots and 3 * 4 = 12 control values, so
    // the array needs at least 2 + 8 + 12 = 22 doubles.
    const long long knots = static_cast<long long>(header[1]) + header[2];
    const long long controls = static_cast<long long>(header[0]) * header[2];
    MILCurve made;
    if (header[0] > 0 && header[1] > 0 && header[2] > 0 && 2 + knots + controls <= size) {
        ICurve* curve = nullptr;
        if (modeller->ICreateBsplineCurve(header, values + 2, values + 2 + knots, &curve) == S_OK)
            made = Adopt<MILCurve>(curve);
        else if (curve)
            curve->Release();
    }
    // Unlocked only after the curve is made, because the knots and control values were passed as
    // pointers into the array.
    SafeArrayUnaccessData(array);
    return made;
}

void XyzRecord(const MILSafeArrayRecord& record, const double* v)
{
    if (record.Accessed()) std::memcpy(record.Data<double>(), v, 3 * sizeof(double));
}

mil_position StartOf(const MILCurve& curve, bool atEnd)
{
    // Despite the name this gives either end of the curve: the point at the start parameter, or at
    // the end parameter when atEnd is set.
    double start = 0.0, end = 0.0;
    bool closed = false, periodic = false;
    curve.GetEndParams(start, end, closed, periodic);
    return curve.PointAt(atEnd ? end : start);
}

}  // namespace

// True only when at least one curve was new to the list, so a silhouette whose curves are all
// present already gives false, as a failure does. The caller's list is added to, never emptied.
bool MIL_MODELER::SilhouetteCurves(const MDLBody& body, const mil_vector& d, MILEntityList& curves) const
{
    IModeler* modeller = GetModeller();
    if (!modeller || body.IsNull()) return false;
    IUnknown* direction = MILToHostMathPoint(d.x, d.y, d.z);
    if (!direction) return false;
    bool added = false;
    {
        MILSafeArrayRecord bodies(VT_DISPATCH, 1);
        if (bodies.Accessed()) {
            IDispatch** slot = bodies.Data<IDispatch*>();
            slot[0] = reinterpret_cast<IDispatch*>(static_cast<IUnknown*>(body.GetHostPtr()));
            // The array owns its elements and releases them when it is cleared, so the borrowed
            // body pointer needs a reference of its own.
            slot[0]->AddRef();
        }
        halvory::com::Variant outCurves = PreparedArray(VT_DISPATCH), owners = PreparedArray(VT_DISPATCH),
                     loops = PreparedArray(VT_I4);
        // Starting at -1 lets a successful call that leaves the count unwritten pass the test
        // below; only an explicit 0 skips the array.
        long count = -1;
        const HRESULT hr =
            modeller->IGetSilhouetteCurves(bodies.Value(), direction, 1e-5, &outCurves, &owners, &loops, &count);
        if (hr == S_OK && count != 0 && outCurves.vt == (VT_ARRAY | VT_DISPATCH) && outCurves.parray) {
            LONG low = 0, high = -1;
            SafeArrayGetLBound(outCurves.parray, 1, &low);
            SafeArrayGetUBound(outCurves.parray, 1, &high);
            for (LONG i = low; i <= high; ++i) {
                IDispatch* element = nullptr;
                // SafeArrayGetElement hands out a counted reference, which is released as soon as
                // the ICurve interface has been asked for. Elements that are not curves are passed
                // over.
                if (SafeArrayGetElement(outCurves.parray, &i, &element) != S_OK || !element) continue;
                ICurve* curve = nullptr;
                element->QueryInterface(IID_OF(ICurve), reinterpret_cast<void**>(&curve));
                element->Release();
                if (!curve) continue;
                if (curves.AddUnique(curve)) added = true;
                curve->Release();
            }
        }
    }
    direction->Release();
    return added;
}

// Regions are added to the two lists only at the very end, so a false result leaves both as they
// were. A body without a silhouette is no failure: the loops below then have nothing to do and the
// result is true.
bool MIL_MODELER::ProjectedRegions(const MDLBody& body, const mil_position& p, const mil_vector& d,
                                   MILEntityList& outer, MILEntityList& inner) const
{
    IModeler* modeller = GetModeller();
    if (!modeller) return false;
    MILEntityList silhouette;
    SilhouetteCurves(body, d, silhouette);
    // The opposite direction is tried only when the first one gave no curves at all.
    if (silhouette.GetCount() == 0) SilhouetteCurves(body, -d, silhouette);

    MILSurface plane;
    MakePlaneSurface(p, d, plane);
    double along[3];
    Xyz(d, along);
    MILEntityList projected;
    for (int k = 0; k < silhouette.GetCount(); ++k) {
        ICurve* curve = static_cast<ICurve*>(silhouette.GetAt(k));
        double start = 0.0, end = 0.0;
        VARIANT_BOOL closed = 0, periodic = 0;
        curve->GetEndParams(&start, &end, &closed, &periodic);
        MILSafeArrayRecord first(VT_R8, 7), last(VT_R8, 7);
        if (first.Accessed()) curve->IEvaluate(start, first.Data<double>());
        if (last.Accessed()) curve->IEvaluate(end, last.Data<double>());
        VARIANT_BOOL isCircle = 0, isLine = 0, isBspline = 0;
        curve->IsCircle(&isCircle);
        curve->IsLine(&isLine);
        curve->IsBcurve(&isBspline);
        MILCurve spline;
        // Circles and lines are converted through a packed array that needs the curve's end
        // points, evaluated above. If this conversion fails the whole call fails, while a B-spline
        // that cannot be rebuilt, or a curve of another kind, is merely left out.
        if (isCircle != 0 || isLine != 0) {
            halvory::com::Variant packed;
            if (isCircle != 0) {
                double params[7] = {};
                curve->get_ICircleParams(params);
                MILSafeArrayRecord centre(VT_R8, 3), axis(VT_R8, 3);
                XyzRecord(centre, params);
                XyzRecord(axis, params + 3);
                curve->IMakeBsplineFromArc(centre.Value(), axis.Value(), first.Value(), last.Value(), &packed);
            } else {
                curve->IMakeBsplineFromLine(first.Value(), last.Value(), &packed);
            }
            spline = CurveOfPacked(modeller, packed);
            if (spline.IsNull()) return false;
        } else if (isBspline != 0) {
            int* header = nullptr;
            double *knots = nullptr, *controls = nullptr;
            if (MILCurve(curve).GetBCurveParams(header, knots, controls).value && header) {
                const std::int32_t block[4] = {header[0], header[1], header[2], header[3]};
                ICurve* made = nullptr;
                if (modeller->ICreateBsplineCurve(block, knots, controls, &made) == S_OK)
                    spline = Adopt<MILCurve>(made);
                else if (made)
                    made->Release();
            }
            // GetBCurveParams leaves the three arrays to the caller; they are freed here whether
            // or not the spline was made, which is why this comes before the null test.
            delete[] header;
            delete[] knots;
            delete[] controls;
            if (spline.IsNull()) continue;
        } else {
            continue;
        }
        ICurve* onPlane = nullptr;
        if (modeller->IProjectCurve(spline.GetHostPtr(), plane.GetHostPtr(), along, &onPlane) == S_OK && onPlane)
            projected.Add(onPlane);
        if (onPlane) onPlane->Release();
    }

    // Loops of curves joined end to start, never reversed.
    MILEntityList regions;
    int failures = 0;
    const mil_unit_vector normal = normalise(d);
    // Each round takes the first remaining curve as the seed of a loop and removes it, so the list
    // shrinks and the rounds end even when no loop closes.
    while (projected.GetCount() > 0) {
        const int n = projected.GetCount();
        MILEntityList loop;
        const MILCurve F(static_cast<ICurve*>(projected.GetAt(0)));
        loop.Add(F.GetHostPtr());
        projected.RemoveAt(0);
        const mil_position s = StartOf(F, false);
        mil_position e = StartOf(F, true);
        // A seed whose own ends meet is a loop by itself, and so is a seed that is the last curve
        // left, whatever its ends.
        bool isClosed = within_distance(s, e, mil_tiny_tolerance) || n == 1;
        // Each pass appends one curve that starts where the chain ends. With A-B, C-A and B-C the
        // seed A-B ends at B, the first pass takes B-C, the second takes C-A, and the end is back
        // at A. A pass that joins nothing ends the search, so the limit of 2n is not reached.
        for (int scan = 0; !isClosed && scan < 2 * n; ++scan) {
            bool joined = false;
            for (int i = 0; i < projected.GetCount(); ++i) {
                const MILCurve next(static_cast<ICurve*>(projected.GetAt(i)));
                if (!within_distance(StartOf(next, false), e, mil_tiny_tolerance)) continue;
                loop.Add(next.GetHostPtr());
                e = StartOf(next, true);
                projected.RemoveAt(i);
                joined = true;
                if (within_distance(e, s, mil_tiny_tolerance)) isClosed = true;
                break;
            }
            if (!joined) break;
        }
        // A chain that stays open makes no region, and the curves it used are not offered to later
        // loops.
        if (!isClosed) continue;
        MILEntityList copy(loop);
        MakeRegionFromCurveLoop(copy, normal, regions, failures);
    }

    // One failed loop spoils the whole result: the regions already built are discarded so that no
    // temporary bodies stay behind.
    if (failures > 0) {
        for (int i = 0; i < regions.GetCount(); ++i) MILBody(static_cast<IBody2*>(regions.GetAt(i))).TryDiscard();
        return false;
    }
    const int count = regions.GetCount();
    std::vector<mil_box> boxes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) boxes[static_cast<size_t>(i)] = MILBody(static_cast<IBody2*>(regions.GetAt(i))).GetBox().value;
    int candidate = 0;
    for (int i = 0; i < count; ++i) {
        mil_box running = boxes[static_cast<size_t>(i)];
        for (int j = i + 1; j < count; ++j) {
            if (!contains(&boxes[static_cast<size_t>(j)], &running)) continue;
            running = boxes[static_cast<size_t>(j)];
            candidate = j;
        }
    }
    for (int i = 0; i < count; ++i) (i == candidate ? outer : inner).Add(static_cast<IUnknown*>(regions.GetAt(i)));
    return true;
}
