/*
 * Builds geometry by drawing in host documents and taking the result back. An ellipse is sketched
 * in the modeler's own document, copied out as a curve and its sketch items deleted again. Bodies
 * go through a separate scratch document in a fixed order: MakeScratchSplines opens it and stores
 * profiles, MakeScratchGuideSpline may add a guide, and MakeBodyFromScratchDocument selects them,
 * asks for the body and closes the document. These three share one static state, so only one
 * construction can be under way. A last function hands a value to the host application.
 */
#include "MIL/CV/MILDocumentConstructions.h"

#include <vector>

#include "MIL/CV/MIL_MODELER.h"
#include "MIL/Common/KMIL/MILCurve.h"
#include "MIL/Common/KMIL/MILHostApplication.h"
#include "MIL/mil_tolerance.h"
#include "platform/host/ICorvane.h"
#include "platform/host/ICurve.h"
#include "platform/host/IDocumentConstruction.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IModeler.h"

namespace {

// The interface of an object, one reference for the caller; null when it has none.
template <class I>
halvory::com::ComPtr<I> Ask(IUnknown* object)
{
    // The status is not kept: a null pointer tells the caller that the interface is lacking. A
    // null object gives null too, so callers can pass an unset document straight in.
    halvory::com::ComPtr<I> asked;
    if (object) object->QueryInterface(IID_OF(I), reinterpret_cast<void**>(asked.Put()));
    return asked;
}

// What the scratch constructions keep between their calls: one construction at a time.
struct ScratchState {
    halvory::com::ComPtr<IModelDoc2> document;
    std::vector<halvory::com::ComPtr<IDocumentItem>> profiles;  // empty until the first profile
    bool allocated = false;
    halvory::com::ComPtr<IDocumentItem> guide;
};

// Built on first use and kept between calls; MakeBodyFromScratchDocument empties it.
ScratchState& Scratch()
{
    static ScratchState state;
    return state;
}

// The newest item of the document as an item, or null.
halvory::com::ComPtr<IDocumentItem> NewestItem(IDocumentConstruction* construction)
{
    halvory::com::ComPtr<IUnknown> item;
    if (!construction || construction->IGetItemByPositionReverse(0, item.Put()) != S_OK) return nullptr;
    return Ask<IDocumentItem>(item.Get());
}

}  // namespace

void MIL_MODELER::SetDocument(IUnknown* document) { m_document = document; }

MILCurve MIL_MODELER::MakeEllipse(const mil_position& C, const mil_vector& n, double a, const mil_vector& m,
                                  double b) const
{
    // Refuses a missing document, null directions, a radius within the tolerance of zero and two
    // radii that agree within it: a = 5 with b = 5 gives an empty curve, since that would be a
    // circle.
    const double t = mil_linear_tolerance;
    if (IsDocumentNull() || n == mil_null_vector || m == mil_null_vector || (a > -t && a < t) ||
        (b > -t && b < t) || (a > b - t && a < b + t))
        return MILCurve();
    // The axis vectors carry the radii as their lengths. With n = (0, 0, 1), m = (2, 0, 0), a = 5
    // and b = 3, M is (5, 0, 0), cross(n, M) is (0, 5, 0), and normalising before scaling makes N
    // (0, 3, 0).
    const mil_vector M = normalise(m) * a;
    const mil_vector N = normalise(cross(n, M)) * b;
    const halvory::com::ComPtr<IDocumentConstruction> construction = Ask<IDocumentConstruction>(m_document.GetHostPtr());
    if (!construction) return MILCurve();
    const double centre[3] = {C.x, C.y, C.z}, major[3] = {M.x, M.y, M.z}, minor[3] = {N.x, N.y, N.z};
    halvory::com::ComPtr<IUnknown> segment;
    // S_FALSE counts as success for FAILED, so it has to be tested by itself.
    const HRESULT hr = construction->ICreateEllipse(centre, major, minor, segment.Put());
    // Nothing was drawn: the document's own items are not touched.
    if (hr == S_FALSE || FAILED(hr) || !segment) return MILCurve();
    MILCurve result;
    // The curve is copied while the sketch still exists, because the items behind it are deleted
    // below.
    if (const halvory::com::ComPtr<ISketchCurveSegment> sketch = Ask<ISketchCurveSegment>(segment.Get())) {
        ICurve* curve = nullptr;
        if (sketch->IGetCurve(&curve) == S_OK && curve) result = MILCurve(curve).GetCopy();
        if (curve) curve->Release();
    }
    construction->InsertSketch(0);
    if (const halvory::com::ComPtr<IModelDoc> doc = Ask<IModelDoc>(m_document.GetHostPtr())) doc->GraphicsRedraw2();
    // Each call removes whatever is newest at that moment, so the two calls take the two newest
    // items. That is why they run only after a segment was really drawn.
    DeleteLastDocumentItem();
    DeleteLastDocumentItem();
    return result;
}

// True means that a newest item was found. The deletion itself is asked for only when the host
// confirms the selection, as DeleteSelection works on what is selected.
bool MIL_MODELER::DeleteLastDocumentItem() const
{
    if (IsDocumentNull()) return false;
    const halvory::com::ComPtr<IDocumentConstruction> construction = Ask<IDocumentConstruction>(m_document.GetHostPtr());
    const halvory::com::ComPtr<IDocumentItem> item = NewestItem(construction.Get());
    if (!item) return false;
    BSTR name = nullptr;
    item->GetName(&name);
    SysFreeString(name);
    VARIANT_BOOL selected = 0;
    item->Select(0, &selected);
    if (selected != 0) {
        VARIANT_BOOL deleted = 0;
        construction->DeleteSelection(0, &deleted);
    }
    return true;
}

bool MILScratchDocumentOpen() { return static_cast<bool>(Scratch().document); }

bool MakeScratchSplines(int capacity, const MILEntityList& curves, const double* values, int valueCount, int index)
{
    ICorvane* application = MILGetHostApplication();
    if (!application) return false;
    ScratchState& s = Scratch();
    // The capacity counts only until the first profile is stored. After a first call with capacity
    // 4, indices 0 to 3 stay the valid ones even if a later call passes 10.
    const int size = s.allocated ? static_cast<int>(s.profiles.size()) : capacity;
    if (index < 0 || index >= size) return false;
    // Each curve's spline takes as many points as the curve has control points: the caller's
    // values must hold them all before anything is drawn.
    std::vector<int> counts;
    // Three doubles per point: curves with 4 and 6 control points need 12 + 18 = 30 values. The
    // sum is 64 bits wide so that large counts can't wrap before the comparison.
    long long needed = 0;
    for (int i = 0; i < curves.GetCount(); ++i) {
        int* header = nullptr;
        double *knots = nullptr, *controls = nullptr;
        const bool read = MILCurve(static_cast<ICurve*>(curves.GetAt(i))).GetBCurveParams(header, knots, controls).value;
        counts.push_back(read && header ? header[2] : 0);
        delete[] header;
        delete[] knots;
        delete[] controls;
        if (counts.back() <= 0) return false;
        needed += 3LL * counts.back();
    }
    if (needed > 0 && (!values || needed > valueCount)) return false;
    // Opened by the first call that gets this far and reused by later ones, so all profiles land
    // in the same document.
    if (!s.document) {
        const halvory::com::ComPtr<IApplicationConstruction> app = Ask<IApplicationConstruction>(application);
        if (!app) return false;
        halvory::com::ComPtr<IUnknown> made;
        BSTR none = SysAllocStringFrom("");
        app->INewDocument(1, none, 0, 0.0, 0.0, made.Put());
        SysFreeString(none);
        if (!made) return false;
        app->IGetModelDocOf(made.Get(), 12, 0.0, 0.0, s.document.Put());
        if (!s.document) return false;
    }
    const halvory::com::ComPtr<IDocumentConstruction> construction = Ask<IDocumentConstruction>(s.document.Get());
    if (!construction) return false;
    construction->SetAddToDB(0);
    // An empty list is refused only here, with the document already open and no profile stored.
    if (curves.GetCount() == 0) return false;
    if (construction->Insert3DSketch(1) != S_OK) return false;
    long long used = 0;
    // Walks the values in curve order: with 4 and 6 points the first spline reads from offset 0,
    // the second from offset 12.
    for (const int k : counts) {
        if (construction->ICreateSplineThroughPoints(k, values + used) != S_OK) return false;
        used += 3LL * k;
    }
    for (int i = 0; i < 3; ++i) construction->Insert3DSketch(1);
    const halvory::com::ComPtr<IDocumentItem> item = NewestItem(construction.Get());
    // The slots are made only once a first profile has been drawn, so a failed first call leaves
    // the capacity open. The index check above ensures that capacity is positive here.
    if (!s.allocated) {
        s.profiles.assign(static_cast<size_t>(capacity), nullptr);
        s.allocated = true;
    }
    // Storing at an index already used replaces the earlier profile.
    s.profiles[static_cast<size_t>(index)] = item;
    return true;
}

bool MakeScratchGuideSpline(int count, const double* points)
{
    ScratchState& s = Scratch();
    // Without a scratch document this is null, so a guide can only follow a MakeScratchSplines
    // call that opened one. The caller must supply 3 * count doubles, as no length is checked
    // here.
    const halvory::com::ComPtr<IDocumentConstruction> construction = Ask<IDocumentConstruction>(s.document.Get());
    if (!construction) return false;
    if (construction->Insert3DSketch(1) != S_OK) return false;
    if (construction->ICreateSplineThroughPoints(count, points) != S_OK) return false;
    if (construction->Insert3DSketch(1) != S_OK) return false;
    s.guide = NewestItem(construction.Get());
    return true;
}

bool MakeBodyFromScratchDocument(IModeler*& modeller, int count, MDLBody& body)
{
    ICorvane* application = MILGetHostApplication();
    if (!application) return false;
    ScratchState& s = Scratch();
    if (!s.document) return false;
    // Cleared first, so that earlier selections don't join the profiles and the guide.
    if (const halvory::com::ComPtr<IModelDoc> doc = Ask<IModelDoc>(s.document.Get())) doc->ClearSelection2(1);
    VARIANT_BOOL done = 0;
    // Profiles are selected in index order and empty slots skipped; a count above the number of
    // slots is cut to it. The second argument is 1 for profiles and 2 for the guide.
    for (int i = 0; i < count && i < static_cast<int>(s.profiles.size()); ++i)
        if (s.profiles[static_cast<size_t>(i)]) s.profiles[static_cast<size_t>(i)]->Select2(1, 1, &done);
    if (s.guide) s.guide->Select2(1, 2, &done);
    IModeler* asked = nullptr;
    application->GetModeler(&asked);
    if (asked) {
        modeller = asked;
        IBody2* made = nullptr;
        modeller->ICreateBodyFromDocument(s.document.Get(), 0, 0, 0, 1, 1.0, 0, 0, &made);
        // Assigned even when null, so a refused request empties the body. The function still
        // answers true then, and callers must look at the body itself.
        body = made;
        if (made) made->Release();
    }
    if (const halvory::com::ComPtr<IModelDoc> doc = Ask<IModelDoc>(s.document.Get())) {
        BSTR title = nullptr;
        doc->GetTitle(&title);
        application->CloseDoc(title);
        SysFreeString(title);
    }
    // Everything is reset together, whether or not a body was made. If allocated stayed true with
    // no slots, the size would be 0 and MakeScratchSplines would refuse every index.
    s.profiles.clear();
    s.allocated = false;
    s.guide.Reset();
    s.document.Reset();
    return true;
}

// True means only that there is a host application; a missing receiver or its answer to the value
// doesn't change the result.
bool SendToHostApplication(const VARIANT& value)
{
    ICorvane* application = MILGetHostApplication();
    if (!application) return false;
    const halvory::com::ComPtr<IApplicationConstruction> app = Ask<IApplicationConstruction>(application);
    halvory::com::ComPtr<IValueReceiver> receiver;
    if (app) app->GetValueReceiver(receiver.Put());
    if (receiver) receiver->TakeValue(value);
    return true;
}
