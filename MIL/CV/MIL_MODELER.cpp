/*
 * Wraps the host's modeller interface and makes bodies, surfaces and curves through it. The usual
 * path is to fetch the modeller, pack the arguments into plain arrays, call the host, and adopt
 * the raw pointer it returns into a handle before looking at the result code. Failure comes back
 * as a null handle or false. Curves are asked of a body rather than the modeller, so the curve
 * makers build a small temporary body, which CurveOf discards afterwards. The first modeller given
 * to a MIL_MODELER also becomes the process-wide one, which the free functions for lines and
 * circles use.
 */
#include "MIL/CV/MIL_MODELER.h"

#include <cmath>
#include <vector>

#include "MIL/CV/MILHostAdopt.h"
#include "MIL/Common/KMIL/MILBody.h"
#include "MIL/Common/KMIL/MILCurve.h"
#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/Common/KMIL/MILSurface.h"
#include "MIL/MILError.h"
#include "MIL/mil_tolerance.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/RunningObjects.h"
#include "platform/host/IBody2.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IMathUtility.h"
#include "platform/host/IFace2.h"
#include "platform/host/ISurface.h"

namespace {

// The process-wide modeller: released at unload when still set.
MDLHandle<IModeler>& ProcessModellerHandle()
{
    static MDLHandle<IModeler> modeller;
    return modeller;
}

// The id that both SetModellerValue and ResetModellerValue pass, so the reset acts on the same
// setting the other changed.
constexpr long kModellerTolerance = 2;

// A curve asked of a body: wrapped when the request succeeds.
template <class Request>
MILCurve CurveOf(const MDLBody& body, Request request)
{
    // Runs the request on the body and then discards the body, on success and failure alike, so
    // pass only a body that nobody else needs.
    IBody2* host = body.GetHostPtr();
    if (!host) return MILCurve();
    ICurve* curve = nullptr;
    const HRESULT hr = request(host, &curve);
    // Adopted before the result code is looked at, so a curve handed back along with a failure
    // code is still released.
    MILCurve result = Adopt<MILCurve>(curve);
    MILBody(body).TryDiscard();
    return hr == S_OK ? result : MILCurve();
}

}  // namespace

// Only the first non-null modeller is installed process-wide; later objects leave it alone until
// ClearModeller empties the handle, after which the next one constructed with a modeller fills it
// again.
MIL_MODELER::MIL_MODELER(IModeler* modeller) : m_modeller(modeller)
{
    MDLHandle<IModeler>& process = ProcessModellerHandle();
    if (process.IsNull() && modeller) process = modeller;
}

MIL_MODELER::~MIL_MODELER()
{
    // The modeller is let go explicitly before the document. The process-wide handle is separate
    // and keeps its own modeller.
    m_modeller = static_cast<IModeler*>(nullptr);
    m_document = static_cast<IUnknown*>(nullptr);
}

void MIL_MODELER::ClearModeller() { ProcessModellerHandle() = static_cast<IModeler*>(nullptr); }

IModeler* MIL_MODELER::ProcessModeller() { return ProcessModellerHandle().GetHostPtr(); }

MIL_MODELER MIL_MODELER::ProcessWide() { return MIL_MODELER(ProcessModeller(), ProcessWideTag{}); }

bool MIL_MODELER::SetModellerValue(double x) const
{
    IModeler* modeller = GetModeller();
    if (!modeller) return false;
    const long ids[1] = {kModellerTolerance};
    const double values[1] = {x};
    // The answer byte decides the result, not the call's return code. It starts at 0, so a call
    // that writes nothing counts as refused.
    unsigned char answer = 0;
    modeller->SetValues(1, ids, values, &answer);
    return answer != 0;
}

bool MIL_MODELER::ResetModellerValue() const
{
    IModeler* modeller = GetModeller();
    if (!modeller) return false;
    const long ids[1] = {kModellerTolerance};
    unsigned char answer = 0;
    modeller->ResetValues(1, ids, &answer);
    return answer != 0;
}

MDLBody MIL_MODELER::MakePrimitiveBody(const mil_position& point, const mil_vector& direction, double size1,
                                       double size2) const
{
    IModeler* modeller = GetModeller();
    if (!modeller) return MDLBody();
    // The order is fixed by the host call: point, direction, then the two sizes. The return code
    // is not looked at; a body pointer left null is how failure shows.
    const double values[8] = {point.x, point.y, point.z, direction.x, direction.y, direction.z, size1, size2};
    IBody2* body = nullptr;
    modeller->ICreateBodyFromCyl(values, &body);
    return Adopt<MDLBody>(body);
}

MDLBody MIL_MODELER::MakeBlockFromBox(const mil_vector& axis, const mil_box& box) const
{
    IModeler* modeller = GetModeller();
    if (!modeller) return MDLBody();
    const mil_position lo(box.x.low, box.y.low, box.z.low);
    const mil_position hi(box.x.high, box.y.high, box.z.high);
    const mil_position c = interpolate(0.5, lo, hi);
    const double ex = std::fabs(hi.x - lo.x), ey = std::fabs(hi.y - lo.y), ez = std::fabs(hi.z - lo.z);
    // The point passed is the middle of the box's upper z face, not its centre. A box of x 0 to 2,
    // y 0 to 4 and z 0 to 10 has centre (1, 2, 5) and extents 2, 4, 10, so the point becomes (1,
    // 2, 10).
    const double values[9] = {c.x, c.y, c.z + ez / 2.0, axis.x, axis.y, axis.z, ex, ey, ez};
    IBody2* body = nullptr;
    modeller->ICreateBodyFromBox(values, &body);
    return Adopt<MDLBody>(body);
}

bool MIL_MODELER::MakePlaneSurface(const mil_position& root, const mil_vector& normal, MILSurface& out) const
{
    IModeler* modeller = GetModeller();
    if (!modeller) return false;
    double r[3], n[3];
    Xyz(root, r);
    Xyz(normal, n);
    ISurface* surface = nullptr;
    const HRESULT hr = modeller->ICreatePlanarSurface(r, n, &surface);
    MILSurface made = Adopt<MILSurface>(surface);
    // Success needs both the code and a surface. The caller's surface is assigned only after this
    // test, so a failure leaves it unchanged.
    if (hr != S_OK || made.IsNull()) return false;
    out = made;
    return true;
}

bool MIL_MODELER::MakeSheetFromSurface(const MILSurface& surface, const mil_par_box& uv, MDLBody& out) const
{
    IModeler* modeller = GetModeller();
    if (!modeller) return false;
    // Both u bounds come first, then both v bounds: u from 0 to 1 and v from 2 to 5 become 0, 1,
    // 2, 5.
    const double box[4] = {uv.u.low, uv.u.high, uv.v.low, uv.v.high};
    IBody2* body = nullptr;
    const HRESULT hr = modeller->ICreateSheetFromSurface(surface.GetHostPtr(), box, &body);
    MDLBody made = Adopt<MDLBody>(body);
    if (hr != S_OK || made.IsNull()) return false;
    out = made;
    return true;
}

MDLBody MIL_MODELER::MakeBodyFromObject(IUnknown* object) const
{
    IModeler* modeller = GetModeller();
    if (!modeller) return MDLBody();
    IBody2* body = nullptr;
    modeller->ICreateBodyFromObject(object, &body);
    return Adopt<MDLBody>(body);
}

// Its shape does not matter to the curves: the body exists only to offer the IBody2 curve calls,
// and the caller has to see that it is discarded.
MDLBody MIL_MODELER::TemporaryBody(double size1, double size2) const
{
    return MakePrimitiveBody(mil_position(0, 0, 0), mil_vector(0, 0, -1), size1, size2);
}

MILCurve MIL_MODELER::MakeArc(const mil_position& centre, const mil_vector& axis, double radius,
                              const mil_position& start, const mil_position& end) const
{
    // Checked before the temporary body is built, so a rejected arc leaves nothing to discard. The
    // radius test is exact: only 0 itself is turned away here.
    if (axis == mil_null_vector || radius == 0.0) return MILCurve();
    double c[3], a[3], s[3], e[3];
    Xyz(centre, c);
    Xyz(axis, a);
    Xyz(start, s);
    Xyz(end, e);
    return CurveOf(TemporaryBody(1.0, 2.0),
                   [&](IBody2* body, ICurve** curve) { return body->ICreateArc(c, a, radius, s, e, curve); });
}

MILCurve MIL_MODELER::MakeCurveThroughPoints(const int* count, const mil_position* points) const
{
    if (!points || !count || *count < 0) return MILCurve();
    // Point i occupies elements 3i to 3i + 2. A count of zero passes the check above and reaches
    // the host with an empty array.
    std::vector<double> xyz(3 * static_cast<size_t>(*count));
    for (int i = 0; i < *count; ++i) Xyz(points[i], &xyz[3 * static_cast<size_t>(i)]);
    const MDLBody body = TemporaryBody(1.0, 2.0);
    IBody2* asked = nullptr;
    // CurveOf will not run on this path, so the temporary body has to be discarded here.
    if (!body.GetHostPtr() ||
        body.GetHostPtr()->QueryInterface(IID_OF(IBody2), reinterpret_cast<void**>(&asked)) != S_OK || !asked) {
        MILBody(body).TryDiscard();
        return MILCurve();
    }
    const MDLBody asBody = Adopt<MDLBody>(asked);
    // CurveOf discards the body through this second handle, so the temporary body needs no further
    // clean-up after the call.
    return CurveOf(asBody, [&](IBody2* b, ICurve** curve) {
        return b->ICreateCurveThroughPoints(*count, xyz.data(), curve);
    });
}

namespace {

// Shared by the edge and curve variants, which differ only in what the list holds. The array
// borrows the list's pointers without counting them, so the list must stay unchanged during the
// call. An empty list gives a null body without asking the host.
MDLBody WireBody(IModeler* modeller, const MILEntityList& items)
{
    const int n = items.GetCount();
    if (n == 0 || !modeller) return MDLBody();
    std::vector<IUnknown*> array(static_cast<size_t>(n), nullptr);
    for (int i = 0; i < n; ++i) array[static_cast<size_t>(i)] = static_cast<IUnknown*>(items.GetAt(i));
    IBody2* body = nullptr;
    modeller->ICreateWireBody(n, array.data(), 0, &body);
    return Adopt<MDLBody>(body);
}

}  // namespace

MDLBody MIL_MODELER::MakeWireBodyFromEdges(const MILEntityList& edges) const { return WireBody(GetModeller(), edges); }

MDLBody MIL_MODELER::MakeWireBodyFromCurves(const MILEntityList& curves) const
{
    return WireBody(GetModeller(), curves);
}

MDLBody MIL_MODELER::CombineBodies(const MILEntityList& bodies, int kind, unsigned char flag) const
{
    IModeler* modeller = GetModeller();
    if (!modeller) return MDLBody();
    const int n = bodies.GetCount();
    std::vector<IBody2*> array(static_cast<size_t>(n), nullptr);
    for (int i = 0; i < n; ++i) array[static_cast<size_t>(i)] = static_cast<IBody2*>(bodies.GetAt(i));
    // Kinds 1 to 4 are passed on as they are and anything else becomes 255: 3 stays 3, while 0 and
    // 7 both become 255. The host is still called with that code.
    const unsigned char code = kind >= 1 && kind <= 4 ? static_cast<unsigned char>(kind) : 255;
    VARIANT_BOOL status = 0;
    IBody2* body = nullptr;
    const HRESULT hr = modeller->ICombineBodies(n, array.data(), code, flag, &status, &body);
    MDLBody made = Adopt<MDLBody>(body);
    // The host reports through both the return code and the status; a body that came back with
    // either one failing is dropped, not returned.
    if (hr != S_OK || status == 0) return MDLBody();
    return made;
}

// Works in two steps: the operation runs and tells how many items each of four groups has, then a
// second call fills arrays of those sizes. The groups are added to the caller's lists, which are
// not emptied first, and stay untouched when the operation fails.
bool MIL_MODELER::RunTwoListOperation(const MILEntityList& a, const MILEntityList& b, MILEntityList& group0,
                                      MILEntityList& group1, MILEntityList& group2, MILEntityList& group3) const
{
    IModeler* modeller = GetModeller();
    if (!modeller) return false;
    auto items = [](const MILEntityList& list) {
        std::vector<IUnknown*> out(static_cast<size_t>(list.GetCount()), nullptr);
        for (int i = 0; i < list.GetCount(); ++i) out[static_cast<size_t>(i)] = static_cast<IUnknown*>(list.GetAt(i));
        return out;
    };
    std::vector<IUnknown*> listA = items(a), listB = items(b);
    long counts[4] = {0, 0, 0, 0};
    VARIANT_BOOL done = 0;
    if (modeller->ITwoListOperation(a.GetCount(), listA.data(), b.GetCount(), listB.data(), 3, counts, &done) != S_OK ||
        done == 0)
        return false;
    std::vector<IUnknown*> groups[4];
    long capacities[4];
    for (int k = 0; k < 4; ++k) {
        capacities[k] = counts[k] < 0 ? 0 : counts[k];
        // One spare element keeps data() a usable pointer for an empty group. Counts of 3, 0, 1
        // and -1 give capacities 3, 0, 1, 0 and arrays of 4, 1, 2 and 1 elements.
        groups[k].assign(static_cast<size_t>(capacities[k]) + 1, nullptr);
    }
    modeller->IGetTwoListResults(capacities, groups[0].data(), groups[1].data(), groups[2].data(), groups[3].data());
    MILEntityList* outputs[4] = {&group0, &group1, &group2, &group3};
    for (int k = 0; k < 4; ++k)
        for (long i = 0; i < capacities[k]; ++i) {
            IUnknown* item = groups[k][static_cast<size_t>(i)];
            // The arrays start out null, so slots the second call did not fill are skipped.
            if (!item) continue;
            outputs[k]->Add(item);
            // The results come back counted; that reference is given up once the list has the
            // item.
            item->Release();
        }
    return true;
}

namespace {

bool ReplaceSurfaces(IModeler* modeller, int n, IFace2* const* faces, ISurface* const* surfaces,
                     const long* flags)
{
    if (!modeller) return false;
    VARIANT_BOOL done = 0;
    // Success needs the call to return S_OK and the host to confirm through the flag as well.
    return modeller->IReplaceFaceSurfaces(n, faces, surfaces, flags, mil_linear_tolerance, &done) == S_OK &&
           done != 0;
}

}  // namespace

bool MIL_MODELER::ReplaceFaceSurface(const MILFace& face, const MILSurface& surface, unsigned char flag) const
{
    IFace2* faces[1] = {face.GetHostPtr()};
    ISurface* surfaces[1] = {surface.GetHostPtr()};
    const long flags[1] = {flag};
    return ReplaceSurfaces(GetModeller(), 1, faces, surfaces, flags);
}

// Faces and surfaces are paired by index and the face count rules, so the surface list, and the
// flags when given, must have at least as many entries. Null flags mean 0 for every face.
bool MIL_MODELER::ReplaceFaceSurfaces(const MILEntityList& faces, const MILEntityList& surfaces,
                                      const unsigned char* flags) const
{
    const int n = faces.GetCount();
    std::vector<IFace2*> f(static_cast<size_t>(n), nullptr);
    std::vector<ISurface*> s(static_cast<size_t>(n), nullptr);
    std::vector<long> k(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        f[static_cast<size_t>(i)] = static_cast<IFace2*>(faces.GetAt(i));
        s[static_cast<size_t>(i)] = static_cast<ISurface*>(surfaces.GetAt(i));
        k[static_cast<size_t>(i)] = flags ? flags[i] : 0;
    }
    return ReplaceSurfaces(GetModeller(), n, f.data(), s.data(), k.data());
}

bool MIL_MODELER::MakeSurfaceFromObject(IUnknown* object, const mil_position& point, MILSurface& out) const
{
    IModeler* modeller = GetModeller();
    if (!modeller) return false;
    ISurface* surface = nullptr;
    const HRESULT hr = modeller->ICreateSurfaceFromObject(object, point.x, point.y, point.z, &surface);
    // Unlike MakePlaneSurface, this assigns the output before testing the result, so after a
    // failed host call the caller's earlier surface is gone.
    out = Adopt<MILSurface>(surface);
    return hr == S_OK && !out.IsNull();
}

bool MIL_MODELER::MakeBodyFromValue(MDLBody& body, double value) const
{
    IModeler* modeller = GetModeller();
    if (!modeller || body.IsNull()) return false;
    IBody2* asked = nullptr;
    // The host is given the body through a freshly queried IBody2, held by its own handle for the
    // length of the call. The caller's body is replaced by the offset one only when the call
    // succeeds.
    if (body.GetHostPtr()->QueryInterface(IID_OF(IBody2), reinterpret_cast<void**>(&asked)) != S_OK || !asked)
        return false;
    const MDLBody source = Adopt<MDLBody>(asked);
    IBody2* made = nullptr;
    const HRESULT hr = modeller->ICreateOffsetBody(source.GetHostPtr(), value, 0, &made);
    MDLBody result = Adopt<MDLBody>(made);
    if (hr != S_OK) return false;
    body = result;
    return true;
}

// Succeeds only when the sheets join into exactly one body without an error; several bodies count
// as failure.
bool MIL_MODELER::StitchBodies(const MILEntityList& sheets, MDLBody& out, bool flag) const
{
    const int n = sheets.GetCount();
    if (n <= 0) return false;
    IModeler* modeller = GetModeller();
    std::vector<IUnknown*> items(static_cast<size_t>(n), nullptr);
    for (int i = 0; i < n; ++i) {
        auto* item = static_cast<IUnknown*>(sheets.GetAt(i));
        // Each queried pointer carries its own reference, released right after the host call. A
        // null list entry stays null in its slot, so positions are kept.
        if (item) item->QueryInterface(IID_OF(IUnknown), reinterpret_cast<void**>(&items[static_cast<size_t>(i)]));
    }
    long count = 0, error = 0;
    IBody2* bodies[100] = {};
    const HRESULT hr =
        modeller ? modeller->ICreateBodiesFromSheets(n, items.data(), flag ? 0 : 1, &count, bodies, &error) : E_POINTER;
    for (IUnknown* item : items)
        if (item) item->Release();
    // The bodies answered belong to this call: only the single one is kept.
    const long answered = count < 0 ? 0 : (count > 100 ? 100 : count);
    MDLBody single;
    for (long i = 0; i < answered; ++i) {
        if (!bodies[i]) continue;
        if (i == 0) single = bodies[0];
        bodies[i]->Release();
    }
    if (hr != S_OK || count != 1 || error != 0) {
        MILReportFailure("CV API Failure: [ IBody::ICreateBodiesFromSheets in MIL_MODELER::StitchBodies() ]", __FILE__,
                         __LINE__);
        return false;
    }
    if (single.IsNull()) return false;
    IBody2* asked = nullptr;
    if (single.GetHostPtr()->QueryInterface(IID_OF(IBody2), reinterpret_cast<void**>(&asked)) != S_OK || !asked)
        return false;
    out = asked;
    asked->Release();
    return true;
}

MILCurve MakeLineSegment(const mil_position& start, const mil_position& end)
{
    const double d = distance(start, end);
    // Points closer than the tolerance define no direction, so no line is made and no temporary
    // body is built.
    if (d > -mil_tiny_tolerance && d < mil_tiny_tolerance) return MILCurve();
    double s[3], v[3];
    Xyz(start, s);
    // The direction is the plain difference and is not normalised: from (1, 0, 0) to (4, 0, 0) the
    // host gets the start (1, 0, 0) and the vector (3, 0, 0).
    Xyz(end - start, v);
    const MIL_MODELER modeller = MIL_MODELER::ProcessWide();
    return CurveOf(modeller.MakePrimitiveBody(mil_position(0, 0, 0), mil_vector(0, 0, -1), 0.001, 0.001),
                   [&](IBody2* body, ICurve** curve) { return body->ICreateLine(s, v, curve); });
}

MILCurve MakeCircle(const mil_position& centre, const mil_vector& axis, double radius, const mil_position& point)
{
    // A full circle is asked for as an arc that starts and ends at the same point, so a null axis
    // or zero radius gives a null curve here too.
    return MIL_MODELER::ProcessWide().MakeArc(centre, axis, radius, point, point);
}

// The body is only asked for the offset surface and, unlike in CurveOf, is not discarded. The
// output changes only on success.
bool OffsetSurfaceOnBody(const MDLBody& body, const MILSurface& surface, double distance, MILSurface& out)
{
    IBody2* host = body.GetHostPtr();
    if (!host) return false;
    ISurface* offset = nullptr;
    const HRESULT hr = host->ICreateOffsetSurface(surface.GetHostPtr(), distance, &offset);
    MILSurface made = Adopt<MILSurface>(offset);
    if (hr != S_OK || made.IsNull()) return false;
    out = made;
    return true;
}

// Reaches the host's math utility through the running application and has it create the object.
// GetActiveObject only finds an instance that is already running and starts none, so without one
// the result is null. Interfaces on the way are released once the next has been asked for. The
// caller owns the returned object and must release it, as SilhouetteCurves does.
IUnknown* MILToHostMathPoint(double x, double y, double z)
{
    CLSID clsid{};
    if (CLSIDFromProgID("Corvane.Application", &clsid) != S_OK) return nullptr;
    IUnknown* running = nullptr;
    if (GetActiveObject(clsid, nullptr, &running) != S_OK || !running) return nullptr;
    IUnknown* unknown = nullptr;
    const HRESULT asked = running->QueryInterface(IID_OF(IUnknown), reinterpret_cast<void**>(&unknown));
    running->Release();
    if (asked != S_OK || !unknown) return nullptr;
    ICorvane* application = nullptr;
    unknown->QueryInterface(IID_OF(ICorvane), reinterpret_cast<void**>(&application));
    unknown->Release();
    if (!application) return nullptr;
    IMathUtility* factory = nullptr;
    application->GetMathUtility(&factory);
    application->Release();
    if (!factory) return nullptr;
    const double values[4] = {x, y, z, 0.0};
    IUnknown* object = nullptr;
    // An object that comes back with a failure code is released and nulled, so the caller never
    // receives it.
    if (factory->CreateMathObject(values, &object) != S_OK && object) {
        object->Release();
        object = nullptr;
    }
    factory->Release();
    return object;
}
