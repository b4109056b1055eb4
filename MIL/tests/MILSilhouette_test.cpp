// Silhouette curves of real bodies and the planar regions they bound, against the analytic
// shadow of each body. A modeller that hands the outline loops out in reverse order shows that
// the outer region is found by its box, not by the host's order.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include "MIL/CV/MIL_MODELER.h"
#include "MIL/Common/KMIL/MILEntities.h"
#include "MIL/MDLAttribDef.h"
#include "MIL/tests/MilHostBodies.h"
#include "MIL/tests/MilOcctShapes.h"
#include "MIL/tests/MilWrapperFixture.h"
#include "platform/host/ICurve.h"
#include "platform/host/IModeler.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/geometry/BodyStore.h"

namespace milsilhouette_test_file {
namespace {

using namespace halvory::test;
namespace requestlog = halvory::platform::requestlog;

constexpr double kPi = 3.14159265358979323846;

// Passes every request to the host's modeller; the outline curves come back last first, or in
// order with every curve (or every other one) turned round.
class ReversingModeler final : public halvory::com::ComObject<IModeler> {
public:
    // kLastFirst changes only the order of the curves; the two turning modes keep the order and
    // replace curves by their reverses.
    enum Mode { kLastFirst, kEveryOtherTurned, kEveryCurveTurned };
    explicit ReversingModeler(Mode m = kLastFirst) : mode(m) { halvory::platform::CreateModeler(real.Put()); }
    ComPtr<IModeler> real;
    Mode mode;

    // Lets the real modeller answer first and then edits its curve array in place, so the caller
    // sees genuine host curves in an unusual order or sense. The result code, owners, loops and
    // count go back as the host gave them.
    HRESULT IGetSilhouetteCurves(VARIANT bodies, IUnknown* direction, double tolerance, VARIANT* curves,
                                 VARIANT* owners, VARIANT* loops, long* count) override
    {
        const HRESULT hr = real->IGetSilhouetteCurves(bodies, direction, tolerance, curves, owners, loops, count);
        void* data = nullptr;
        // The array is touched only after a full success with an array present. Access locks it,
        // and the matching SafeArrayUnaccessData below must be reached, since a locked array
        // cannot be destroyed by its owner.
        if (hr == S_OK && curves->parray && SafeArrayAccessData(curves->parray, &data) == S_OK) {
            auto* items = static_cast<IDispatch**>(data);
            const ULONG n = curves->parray->rgsabound[0].cElements;
            if (mode == kLastFirst) std::reverse(items, items + n);
            // The mode stands in the loop condition, so for kLastFirst the body does not run at
            // all.
            for (ULONG i = 0; mode != kLastFirst && i < n; ++i) {
                // Leaves the even positions alone: of four curves, those at 1 and 3 are turned.
                if (mode == kEveryOtherTurned && i % 2 == 0) continue;
                ComPtr<ICurve> curve;
                items[i]->QueryInterface(IID_OF(ICurve), reinterpret_cast<void**>(curve.Put()));
                ICurve* turned = nullptr;
                // A curve that cannot be reversed stays in its slot as it was, with its reference
                // intact.
                if (!curve || curve->IReverseCurve(&turned) != S_OK || !turned) continue;
                // Each slot owns one reference. The old curve's is given up here, and the one
                // returned by IReverseCurve moves into the slot, so no further AddRef is needed.
                // The local ComPtr still holds the old curve until the end of the pass.
                items[i]->Release();
                items[i] = reinterpret_cast<IDispatch*>(static_cast<IUnknown*>(turned));
            }
            SafeArrayUnaccessData(curves->parray);
        }
        return hr;
    }
    // From here on each request goes to the real modeller unchanged, so regions are built by the
    // host itself and a difference in the result can only come from the edited curves.
    HRESULT ICreateBodyFromBox(const double* v, IBody2** b) override { return real->ICreateBodyFromBox(v, b); }
    HRESULT ICreateBodyFromCyl(const double* v, IBody2** b) override { return real->ICreateBodyFromCyl(v, b); }
    HRESULT ICreateBodyFromObject(IUnknown* o, IBody2** b) override { return real->ICreateBodyFromObject(o, b); }
    HRESULT ICreatePlanarSurface(const double* r, const double* n, ISurface** s) override
    {
        return real->ICreatePlanarSurface(r, n, s);
    }
    HRESULT ICreateBsplineCurve(const std::int32_t* h, const double* k, const double* v, ICurve** c) override
    {
        return real->ICreateBsplineCurve(h, k, v, c);
    }
    HRESULT ICreateSheetFromSurface(ISurface* s, const double* uv, IBody2** b) override
    {
        return real->ICreateSheetFromSurface(s, uv, b);
    }
    HRESULT ICreateBodiesFromSheets(long n, IUnknown* const* s, long o, long* c, IBody2** b, long* e) override
    {
        return real->ICreateBodiesFromSheets(n, s, o, c, b, e);
    }
    HRESULT ICombineBodies(long n, IBody2* const* b, unsigned char k, unsigned char f, VARIANT_BOOL* s,
                           IBody2** out) override
    {
        return real->ICombineBodies(n, b, k, f, s, out);
    }
    HRESULT ICreateWireBody(long n, IUnknown* const* i, long o, IBody2** b) override
    {
        return real->ICreateWireBody(n, i, o, b);
    }
    HRESULT ICreateSurfaceFromObject(IUnknown* o, double x, double y, double z, ISurface** s) override
    {
        return real->ICreateSurfaceFromObject(o, x, y, z, s);
    }
    HRESULT SetValues(long n, const long* i, const double* v, unsigned char* a) override
    {
        return real->SetValues(n, i, v, a);
    }
    HRESULT ResetValues(long n, const long* i, unsigned char* a) override { return real->ResetValues(n, i, a); }
    HRESULT ICreateBodyFromTopology(long k, long n, const long* kinds, const double* t1, const double* t2,
                                    const double* p, ICurve* const* c, ISurface* const* s, long m, const long* pa,
                                    const long* ch, const long* se, IBody2** b) override
    {
        return real->ICreateBodyFromTopology(k, n, kinds, t1, t2, p, c, s, m, pa, ch, se, b);
    }
    HRESULT IProjectCurve(ICurve* c, ISurface* s, const double* d, ICurve** p) override
    {
        return real->IProjectCurve(c, s, d, p);
    }
    HRESULT ITwoListOperation(long na, IUnknown* const* a, long nb, IUnknown* const* b, long o, long* c,
                              VARIANT_BOOL* d) override
    {
        return real->ITwoListOperation(na, a, nb, b, o, c, d);
    }
    HRESULT IGetTwoListResults(const long* c, IUnknown** g0, IUnknown** g1, IUnknown** g2, IUnknown** g3) override
    {
        return real->IGetTwoListResults(c, g0, g1, g2, g3);
    }
    HRESULT IReplaceFaceSurfaces(long n, IFace2* const* f, ISurface* const* s, const long* k, double t,
                                 VARIANT_BOOL* d) override
    {
        return real->IReplaceFaceSurfaces(n, f, s, k, t, d);
    }
    HRESULT ICreateOffsetBody(IBody2* b, double d, long o, IBody2** out) override
    {
        return real->ICreateOffsetBody(b, d, o, out);
    }
    HRESULT ICreateBodyFromDocument(IUnknown* doc, long r1, long r2, VARIANT_BOOL c, VARIANT_BOOL s, double w,
                                    VARIANT_BOOL r, VARIANT_BOOL r3, IBody2** b) override
    {
        return real->ICreateBodyFromDocument(doc, r1, r2, c, s, w, r, r3, b);
    }
    HRESULT ICreatePlanarSheet(const double* v, IBody2** b) override { return real->ICreatePlanarSheet(v, b); }
};

// Sets up a running host and a MIL_MODELER over its real modeller. Tests that need edited curves
// wrap a ReversingModeler in a MIL_MODELER of their own.
class MILSilhouetteTest : public MilWrapperTest {
protected:
    void SetUp() override
    {
        MilWrapperTest::SetUp();
        app = halvory::host::CreateHostApplication();
        halvory::platform::CreateModeler(real.Put());
        holder = std::make_unique<MIL_MODELER>(real.Get());
    }
    void TearDown() override
    {
        requestlog::ClearInjections();
        // The wrapper goes first, then the modeller kept at class level, and only then the host
        // that both depend on.
        holder.reset();
        MIL_MODELER::ClearModeller();
        // One test shuts the host down itself, so this can be the second call on the same
        // application.
        app->Shutdown();
        app.Reset();
        MILFreeCacheAttribs();
        MilWrapperTest::TearDown();
    }
    // Areas in list order. The list hands out untyped pointers, so this holds only for lists
    // filled with bodies, as the region lists are.
    static std::vector<double> Areas(const MILEntityList& regions)
    {
        std::vector<double> out;
        for (int i = 0; i < regions.GetCount(); ++i) out.push_back(AreaOf(static_cast<IBody2*>(regions.GetAt(i))));
        return out;
    }
    ComPtr<halvory::host::HostApplication> app;
    ComPtr<IModeler> real;
    std::unique_ptr<MIL_MODELER> holder;
};

TopoDS_Shape PlateWithHole()
{
    // Spans x from -5 to 5 and y from -4 to 4, which gives a shadow of 80.
    const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(-5, -4, 0), 10, 8, 1).Shape();
    // The drill runs from z = -1 to z = 2 and so passes beyond both faces of the plate, which lies
    // between 0 and 1; ending flush with a face would leave coincident surfaces to cut. It covers
    // x from -1 to 3, well inside the plate, so the hole is a closed inner loop.
    const TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(1, 0, -1), gp_Dir(0, 0, 1)), 2, 3).Shape();
    return BRepAlgoAPI_Cut(plate, hole).Shape();
}

TEST_F(MILSilhouetteTest, RegionsMatchTheShadowOfEachBody)
{
    struct Case {
        const char* name;
        TopoDS_Shape shape;
        mil_vector direction;
        // An outer area is that of the filled outline: the plate counts 80, not 80 less the hole,
        // and the hole appears as an inner region of its own. Across its axis the cylinder of
        // radius 2 and height 5 shows a 4 x 5 rectangle.
        std::vector<double> outer, inner;  // areas
    } cases[] = {
        {"cylinder along its axis", OcctCylinder(2, 5), {0, 0, 1}, {4 * kPi}, {}},
        {"cylinder across its axis", OcctCylinder(2, 5), {1, 0, 0}, {20}, {}},
        {"plate with a hole", PlateWithHole(), {0, 0, 1}, {80}, {4 * kPi}},
    };
    // Attach takes over the reference the new object starts with instead of adding one. The
    // pointer is declared before the wrapper that uses it, so it is destroyed after it.
    ComPtr<ReversingModeler> reversing = ComPtr<ReversingModeler>::Attach(new ReversingModeler);
    const MIL_MODELER reversed(reversing.Get());
    for (const Case& c : cases) {
        // The cast gives both list elements one type, without which the list's type could not be
        // deduced.
        for (const MIL_MODELER* modeller : {static_cast<const MIL_MODELER*>(holder.get()), &reversed}) {
            SCOPED_TRACE(std::string(c.name) + (modeller == &reversed ? ", loops reversed" : ""));
            const ComPtr<IBody2> body = BodyOfShape(c.shape);
            ASSERT_TRUE(body);
            MILEntityList outer, inner;
            ASSERT_TRUE(modeller->ProjectedRegions(MDLBody(body.Get()), mil_position(0, 0, -7), c.direction, outer,
                                                   inner));
            const std::vector<double> o = Areas(outer), i = Areas(inner);
            ASSERT_EQ(o.size(), c.outer.size());
            ASSERT_EQ(i.size(), c.inner.size());
            // The tolerance grows with the area: 0.008 for the plate's 80.
            for (size_t k = 0; k < o.size(); ++k) EXPECT_NEAR(o[k], c.outer[k], 1e-4 * c.outer[k]);
            for (size_t k = 0; k < i.size(); ++k) EXPECT_NEAR(i[k], c.inner[k], 1e-4 * c.inner[k]);
            // The regions lie on the plane through the point, across the direction.
            for (int k = 0; k < outer.GetCount(); ++k) {
                const mil_box box = MILBody(static_cast<IBody2*>(outer.GetAt(k))).GetBox().value;
                // Projects the box's two corners on the direction. Equal values mean the region
                // has no thickness that way; this works because the directions used are coordinate
                // axes. The point (0, 0, -7) projects to -7 along z and to 0 along x, which is
                // what the checks below expect.
                const double lo = dot(mil_vector(box.x.low, box.y.low, box.z.low), c.direction);
                const double hi = dot(mil_vector(box.x.high, box.y.high, box.z.high), c.direction);
                EXPECT_NEAR(lo, c.direction.z != 0 ? -7 : 0, 1e-6);
                EXPECT_NEAR(hi, lo, 1e-6);
            }
        }
    }
}

TEST_F(MILSilhouetteTest, EmptySilhouetteEllipsesAndNoHost)
{
    const ComPtr<IBody2> cylinder = BodyOfShape(OcctCylinder(2, 5));
    // The host answers nothing along the direction: the reverse direction's curves are used.
    {
        requestlog::Scope scope;
        requestlog::InjectAnswer("IModeler::IGetSilhouetteCurves", 0, 1);
        MILEntityList outer, inner;
        ASSERT_TRUE(holder->ProjectedRegions(MDLBody(cylinder.Get()), mil_position(0, 0, 0), mil_vector(0, 0, 1),
                                             outer, inner));
        // Two requests are expected: the one answered with nothing, and the one for the reverse
        // direction.
        long asked = 0;
        for (const std::string& n : requestlog::Names()) asked += n == "IModeler::IGetSilhouetteCurves";
        EXPECT_EQ(asked, 2);
        ASSERT_EQ(outer.GetCount(), 1);
        EXPECT_NEAR(AreaOf(static_cast<IBody2*>(outer.GetAt(0))), 4 * kPi, 1e-4 * 4 * kPi);
        EXPECT_EQ(inner.GetCount(), 0);
    }
    // Both directions empty: true with nothing made.
    requestlog::InjectAnswer("IModeler::IGetSilhouetteCurves", 0, 2);
    MILEntityList outer, inner;
    EXPECT_TRUE(holder->ProjectedRegions(MDLBody(cylinder.Get()), mil_position(0, 0, 0), mil_vector(0, 0, 1), outer,
                                         inner));
    EXPECT_EQ(outer.GetCount() + inner.GetCount(), 0);
    // Keeps injected answers away from the ellipse below, whose curves must come from the host.
    requestlog::ClearInjections();

    // An ellipse is none of the kinds converted: no region, and no failure.
    const ComPtr<IBody2> prism = BodyOfShape(OcctEllipticPrism());
    MILEntityList curves;
    // Shows first that the host does give an outline, so that the empty lists below come from the
    // curve's kind and not from a missing silhouette. The lists outer and inner are still empty
    // from the step before.
    ASSERT_TRUE(holder->SilhouetteCurves(MDLBody(prism.Get()), mil_vector(0, 0, 1), curves));
    EXPECT_EQ(MILCurve(static_cast<ICurve*>(curves.GetAt(0))).CurveType(), 2);
    EXPECT_TRUE(holder->ProjectedRegions(MDLBody(prism.Get()), mil_position(0, 0, 0), mil_vector(0, 0, 1), outer,
                                         inner));
    EXPECT_EQ(outer.GetCount() + inner.GetCount(), 0);

    // Without a running host there is no direction object: no curves.
    app->Shutdown();
    MILEntityList none;
    EXPECT_FALSE(holder->SilhouetteCurves(MDLBody(cylinder.Get()), mil_vector(0, 0, 1), none));
    EXPECT_EQ(none.GetCount(), 0);
}

// Only start-to-end joins chain: an outline whose every curve is turned round still closes
// (walked the other way), one whose neighbours meet only end to end or start to start does not:
// the host refuses a loop of one open curve (it made a sheet that could not be measured).
TEST_F(MILSilhouetteTest, CurvesJoinOnlyStartToEnd)
{
    // Seen along z the box shows a 4 x 3 rectangle: four lines and an area of 12.
    const ComPtr<IBody2> box = BodyOfShape(OcctBox(4, 3, 1));
    // Take the outline as A-B, B-C, C-D, D-A. With every curve turned it is B-A, C-B, D-C, A-D,
    // where each end is still another curve's start. With only the second and fourth turned it is
    // A-B, C-B, C-D, A-D: the starts are A and C, the ends B and D, and nothing joins.
    struct Case {
        const char* name;
        ReversingModeler::Mode mode;
        int regions;
        double area;
    } cases[] = {
        {"every curve turned", ReversingModeler::kEveryCurveTurned, 1, 12},
        {"every other curve turned", ReversingModeler::kEveryOtherTurned, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A modeller for each case, as the mode is given at construction.
        ComPtr<ReversingModeler> turning = ComPtr<ReversingModeler>::Attach(new ReversingModeler(c.mode));
        const MIL_MODELER modeller(turning.Get());
        MILEntityList curves;
        ASSERT_TRUE(modeller.SilhouetteCurves(MDLBody(box.Get()), mil_vector(0, 0, 1), curves));
        // Turning replaces curves and drops none, so a missing region below is down to the
        // joining.
        ASSERT_EQ(curves.GetCount(), 4);
        MILEntityList outer, inner;
        const bool answered =
            modeller.ProjectedRegions(MDLBody(box.Get()), mil_position(0, 0, -2), mil_vector(0, 0, 1), outer, inner);
        // The last curve left over is taken alone; open, it makes no region, and the failure
        // discards every region made.
        EXPECT_EQ(answered, c.regions == 1);
        EXPECT_EQ(outer.GetCount() + inner.GetCount(), c.regions);
        // The first region may be read only where one is expected; in the other case the list is
        // empty.
        if (c.regions) {
            EXPECT_NEAR(AreaOf(static_cast<IBody2*>(outer.GetAt(0))), c.area, 1e-6 * c.area);
        }
    }
}

}  // namespace
}  // namespace milsilhouette_test_file
