// The modeller holder and its single-call constructions, against the stand-in host's modeller.
// A recording modeller passes every request on to the real one and keeps the arguments that
// the tests hold against the layer's conversions.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MIL/CV/MIL_MODELER.h"
#include "MIL/Common/KMIL/MILEntities.h"
#include "MIL/MDLAttribDef.h"
#include "MIL/tests/MilHostBodies.h"
#include "MIL/tests/MilOcctShapes.h"
#include "MIL/tests/MilWrapperFixture.h"
#include "platform/host/ICurve.h"
#include "platform/host/ISurface.h"
#include "platform/host/geometry/BodyStore.h"

namespace milmodeler_test_file {
namespace {

using namespace halvory::test;
namespace requestlog = halvory::platform::requestlog;

// Puts itself between a holder and the host's modeller: each override forwards its arguments
// unchanged to the real modeller and returns that HRESULT as it came. Four overrides also keep
// something, and they do so before forwarding, so a request that the real modeller refuses is
// recorded too. A method added to IModeler needs a forwarding override here as well, or calls made
// through the recorder never reach the real modeller.
class RecordingModeler final : public halvory::com::ComObject<IModeler> {
public:
    RecordingModeler() { halvory::platform::CreateModeler(real.Put()); }
    ComPtr<IModeler> real;
    // Overwritten by each call, so they show only the latest box and cylinder request. The two
    // vectors below grow by one entry per call instead, and the tests read back() straight after
    // the call they check.
    std::vector<double> block, cylinder;
    std::vector<unsigned char> combineKinds;
    std::vector<long> stitchOptions;

    HRESULT ICreateBodyFromBox(const double* v, IBody2** body) override
    {
        // The array arrives as a bare pointer, so the length is fixed here: three numbers for a
        // point, three for the axis, three for the extents.
        block.assign(v, v + 9);
        return real->ICreateBodyFromBox(v, body);
    }
    HRESULT ICreateBodyFromCyl(const double* v, IBody2** body) override
    {
        // Eight numbers, one fewer than for a box: point, axis, radius and height.
        cylinder.assign(v, v + 8);
        return real->ICreateBodyFromCyl(v, body);
    }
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
    HRESULT ICreateBodiesFromSheets(long n, IUnknown* const* s, long option, long* count, IBody2** bodies,
                                    long* error) override
    {
        // Kept because the layer turns the bool argument of StitchBodies into this number: true is
        // expected to arrive as 0 and false as 1.
        stitchOptions.push_back(option);
        return real->ICreateBodiesFromSheets(n, s, option, count, bodies, error);
    }
    HRESULT ICombineBodies(long n, IBody2* const* b, unsigned char kind, unsigned char flag, VARIANT_BOOL* status,
                           IBody2** body) override
    {
        // Kept as sent, after the layer's conversion, so a kind that the layer does not know can
        // be seen arriving as 255.
        combineKinds.push_back(kind);
        return real->ICombineBodies(n, b, kind, flag, status, body);
    }
    HRESULT ICreateWireBody(long n, IUnknown* const* items, long option, IBody2** body) override
    {
        return real->ICreateWireBody(n, items, option, body);
    }
    HRESULT ICreateSurfaceFromObject(IUnknown* o, double x, double y, double z, ISurface** s) override
    {
        return real->ICreateSurfaceFromObject(o, x, y, z, s);
    }
    HRESULT SetValues(long n, const long* ids, const double* values, unsigned char* answer) override
    {
        return real->SetValues(n, ids, values, answer);
    }
    HRESULT ResetValues(long n, const long* ids, unsigned char* answer) override
    {
        return real->ResetValues(n, ids, answer);
    }
    HRESULT ICreateBodyFromTopology(long a, long b, const long* c, const double* d, const double* e, const double* f,
                                    ICurve* const* g, ISurface* const* h, long i, const long* j, const long* k,
                                    const long* l, IBody2** m) override
    {
        return real->ICreateBodyFromTopology(a, b, c, d, e, f, g, h, i, j, k, l, m);
    }
    HRESULT IProjectCurve(ICurve* c, ISurface* s, const double* d, ICurve** p) override
    {
        return real->IProjectCurve(c, s, d, p);
    }
    HRESULT ITwoListOperation(long na, IUnknown* const* a, long nb, IUnknown* const* b, long option, long* counts,
                              VARIANT_BOOL* done) override
    {
        return real->ITwoListOperation(na, a, nb, b, option, counts, done);
    }
    HRESULT IGetTwoListResults(const long* c, IUnknown** g0, IUnknown** g1, IUnknown** g2, IUnknown** g3) override
    {
        return real->IGetTwoListResults(c, g0, g1, g2, g3);
    }
    HRESULT IReplaceFaceSurfaces(long n, IFace2* const* f, ISurface* const* s, const long* flags, double tol,
                                 VARIANT_BOOL* done) override
    {
        return real->IReplaceFaceSurfaces(n, f, s, flags, tol, done);
    }
    HRESULT IGetSilhouetteCurves(VARIANT b, IUnknown* d, double t, VARIANT* c, VARIANT* o, VARIANT* l,
                                 long* n) override
    {
        return real->IGetSilhouetteCurves(b, d, t, c, o, l, n);
    }
    HRESULT ICreateOffsetBody(IBody2* b, double d, long o, IBody2** r) override
    {
        return real->ICreateOffsetBody(b, d, o, r);
    }
    HRESULT ICreateBodyFromDocument(IUnknown* doc, long r1, long r2, VARIANT_BOOL c, VARIANT_BOOL s, double w,
                                    VARIANT_BOOL r, VARIANT_BOOL r3, IBody2** b) override
    {
        return real->ICreateBodyFromDocument(doc, r1, r2, c, s, w, r, r3, b);
    }
    HRESULT ICreatePlanarSheet(const double* v, IBody2** b) override { return real->ICreatePlanarSheet(v, b); }
};

// The tests read RefCount() after this returns and compare differences against it, so they do not
// depend on the count that a new object starts with.
ComPtr<RecordingModeler> NewRecorder() { return ComPtr<RecordingModeler>::Attach(new RecordingModeler); }

// Leaves no process-wide state behind for the next test. The process-wide modeller outlives the
// holders that set it, so destroying a test's locals is not enough.
class MILModelerTest : public MilWrapperTest {
protected:
    void TearDown() override
    {
        // A modeller left in place would keep its slot, since a later holder does not replace it.
        // The next test that expects ProcessModeller() to be null or its own modeller would then
        // fail.
        MIL_MODELER::ClearModeller();
        MILFreeCacheAttribs();  // transforms define the cache's attributes
        MilWrapperTest::TearDown();
    }
};

// Follows the process-wide slot by reference counts: the first holder with a real modeller fills
// it, later ones leave it alone, and only ClearModeller() empties it for the next holder.
TEST_F(MILModelerTest, ProcessWideModellerLifetime)
{
    auto a = NewRecorder();
    auto b = NewRecorder();
    const ULONG aRefs = a->RefCount(), bRefs = b->RefCount();
    {
        // A holder built on null must not claim the slot; otherwise the holder `first` below would
        // not become the process-wide one.
        const MIL_MODELER none(nullptr);
        EXPECT_TRUE(none.IsNull());
        EXPECT_TRUE(none.IsDocumentNull());
        EXPECT_EQ(MIL_MODELER::ProcessModeller(), nullptr);
    }
    {
        const MIL_MODELER first(a.Get());
        EXPECT_EQ(a->RefCount(), aRefs + 2);  // the holder's and the process-wide reference
        const MIL_MODELER second(b.Get());
        // One reference only, the holder's own: the slot is already taken by a, so b is not
        // counted a second time.
        EXPECT_EQ(b->RefCount(), bRefs + 1);
        EXPECT_EQ(MIL_MODELER::ProcessModeller(), a.Get());
    }
    // The holders are gone; the process-wide modeller stays, counted.
    EXPECT_EQ(MIL_MODELER::ProcessModeller(), a.Get());
    // Of the two references added above, the holder's went with its scope and the slot's is left.
    // b had only the holder's, so it is back at its starting count.
    EXPECT_EQ(a->RefCount(), aRefs + 1);
    EXPECT_EQ(b->RefCount(), bRefs);
    MIL_MODELER::ClearModeller();
    EXPECT_EQ(MIL_MODELER::ProcessModeller(), nullptr);
    EXPECT_EQ(a->RefCount(), aRefs);
    MIL_MODELER::ClearModeller();  // nothing left to clear
    EXPECT_EQ(a->RefCount(), aRefs);
    {
        // The slot is empty again, so b, passed over while a held it, is now taken.
        const MIL_MODELER third(b.Get());
        EXPECT_EQ(MIL_MODELER::ProcessModeller(), b.Get());
    }
    EXPECT_EQ(b->RefCount(), bRefs + 1);
    MIL_MODELER::ClearModeller();
    EXPECT_EQ(b->RefCount(), bRefs);
}

// Checks that a holder without a modeller answers each call with false or a null body and sends
// the host nothing.
TEST_F(MILModelerTest, ModellerValueAndNullModeller)
{
    auto a = NewRecorder();
    const MIL_MODELER modeller(a.Get());
    EXPECT_TRUE(modeller.SetModellerValue(1e-5));
    EXPECT_TRUE(modeller.ResetModellerValue());
    // Without a modeller: false, and nothing is asked.
    const MIL_MODELER none(nullptr);
    // Empties the log so that the check at the end sees only requests made through the null
    // holder.
    requestlog::Clear();
    EXPECT_FALSE(none.SetModellerValue(1e-5));
    EXPECT_FALSE(none.ResetModellerValue());
    EXPECT_TRUE(none.MakePrimitiveBody(mil_position(), mil_vector(0, 0, 1), 1, 1).IsNull());
    EXPECT_TRUE(none.MakeBlockFromBox(mil_vector(0, 0, 1), mil_box(mil_position(), mil_position(1, 1, 1))).IsNull());
    MILEntityList bodies;
    EXPECT_TRUE(none.CombineBodies(bodies, 1, 0).IsNull());
    EXPECT_TRUE(requestlog::Names().empty());
}

// Checks the conversion from a box and a direction to the host's nine numbers, then measures the
// built body to show that the host reads them the same way.
TEST_F(MILModelerTest, BlockFromBoxSendsTheTopCentreAndExtents)
{
    auto recorder = NewRecorder();
    const MIL_MODELER modeller(recorder.Get());
    const MDLBody block = modeller.MakeBlockFromBox(mil_vector(0, 0, 1), mil_box(mil_position(0, 0, 0), mil_position(2, 4, 6)));
    ASSERT_FALSE(block.IsNull());
    // For the box from (0, 0, 0) to (2, 4, 6) along +z, the point is the middle in x and y and the
    // top in z: (1, 2, 6). The axis (0, 0, 1) and the sizes 2, 4, 6 follow.
    EXPECT_EQ(recorder->block, (std::vector<double>{1, 2, 6, 0, 0, 1, 2, 4, 6}));
    // The body must fill the box that was asked for. The host builds from the sent point against
    // the axis, so z runs from 6 down to 0; sending the bottom centre would shift the block by its
    // height.
    const mil_box made = block.GetBox().value;
    EXPECT_NEAR(made.x.low, 0, 1e-9);
    EXPECT_NEAR(made.x.high, 2, 1e-9);
    EXPECT_NEAR(made.y.low, 0, 1e-9);
    EXPECT_NEAR(made.y.high, 4, 1e-9);
    EXPECT_NEAR(made.z.low, 0, 1e-9);
    EXPECT_NEAR(made.z.high, 6, 1e-9);
    EXPECT_NEAR(VolumeOf(block.GetHostPtr()), 48, 1e-9);

    const MDLBody cylinder = modeller.MakePrimitiveBody(mil_position(1, 2, 3), mil_vector(0, 0, 1), 2, 5);
    // Unlike the box, the cylinder's point is sent as given, without moving it along the axis.
    // Radius 2 and height 5 come last, which gives the volume pi * 4 * 5.
    EXPECT_EQ(recorder->cylinder, (std::vector<double>{1, 2, 3, 0, 0, 1, 2, 5}));
    EXPECT_NEAR(VolumeOf(cylinder.GetHostPtr()), M_PI * 4 * 5, 1e-6);
}

// Checks which kind number reaches the host for each requested kind, then how a list of sheets is
// sewn and what happens when the result is not one body.
TEST_F(MILModelerTest, CombineKindsAndStitching)
{
    auto recorder = NewRecorder();
    const MIL_MODELER modeller(recorder.Get());
    struct Row {
        int kind;
        unsigned char sent;
        double volume;  // of the answer, 0 for none
    };
    // [0, 2]^3 and [0, 2] x [0, 2] x [-1, 1]: they share half of each.
    const Row rows[] = {{1, 1, 12}, {2, 2, 4}, {3, 3, 4}, {7, 255, 0}, {0, 255, 0}, {-1, 255, 0}};
    // Each body has volume 8 and the overlap is 2 x 2 x 1 = 4, so joining gives 8 + 8 - 4 = 12,
    // while cutting and intersecting both give 4. Volume alone cannot tell kinds 2 and 3 apart;
    // the recorded kind does.
    for (const Row& r : rows) {
        MILEntityList bodies;
        const ComPtr<IBody2> a = BodyOfShape(OcctBox(2, 2, 2));
        const ComPtr<IBody2> b = MakeBlock(2, 2, 2);  // [-1, 1] x [-1, 1] x [-2, 0]
        // Moving by (1, 1, 1) brings this block to [0, 2] x [0, 2] x [-1, 1]. The cast to a const
        // reference allows the address of the returned transform to be taken, and a temporary
        // lives until the full expression ends, so the pointer is valid during the call.
        ASSERT_TRUE(MILBody(b.Get()).Transform(&static_cast<const mil_transform&>(
                                                   mil_transform::translation(mil_vector(1, 1, 1))))
                        .value);
        bodies.Add(a.Get());
        bodies.Add(b.Get());
        const MDLBody combined = modeller.CombineBodies(bodies, r.kind, 0);
        EXPECT_EQ(recorder->combineKinds.back(), r.sent) << r.kind;
        EXPECT_EQ(combined.IsNull(), r.volume == 0) << r.kind;
        if (!combined.IsNull()) {
            EXPECT_NEAR(VolumeOf(combined.GetHostPtr()), r.volume, 1e-6) << r.kind;
        }
        // Locals are destroyed in reverse order, so a and b go before the list does; emptying it
        // first means that it holds no entries by then.
        bodies.RemoveAll();
    }

    // The six faces of a block as sheets sew into one solid.
    const ComPtr<IBody2> block = BodyOfShape(OcctBox(1, 2, 3));
    MILEntityList sheets;
    // Holds the sheet bodies while the list is given only their host pointers. The first one is
    // used again further down, so this must last until the end of the test.
    std::vector<MILBody> keep;
    for (const ComPtr<IFace2>& f : FacesOf(block.Get())) {
        keep.push_back(MILFace(f.Get()).CreateSheetBody());
        sheets.Add(keep.back().GetHostPtr());
    }
    MDLBody out;
    // The sewn faces enclose the block, so the volume is 1 * 2 * 3 = 6; sheets merely gathered
    // together would enclose nothing.
    ASSERT_TRUE(modeller.StitchBodies(sheets, out, true));
    EXPECT_EQ(recorder->stitchOptions.back(), 0);
    EXPECT_NEAR(VolumeOf(out.GetHostPtr()), 6, 1e-6);
    // An empty list: false, no request, no report.
    MILEntityList none;
    requestlog::Clear();
    EXPECT_FALSE(modeller.StitchBodies(none, out, true));
    EXPECT_TRUE(requestlog::Names().empty());
    EXPECT_EQ(Reported(), Texts{});
    // Two sheets apart give two bodies: reported, false, out as it was.
    MILEntityList apart;
    const ComPtr<IBody2> far = BodyOfShape(OcctRectangleSheet(50, 50));
    apart.Add(keep.front().GetHostPtr());
    apart.Add(far.Get());
    // A second handle to the sewn solid, compared after the failing call to show that a refused
    // stitch does not overwrite the caller's body.
    const MDLBody before = out;
    EXPECT_FALSE(modeller.StitchBodies(apart, out, false));
    EXPECT_EQ(recorder->stitchOptions.back(), 1);
    EXPECT_EQ(out, before);
    // The empty list above reported nothing, so the single text expected here belongs to the
    // stitch that gave two bodies.
    EXPECT_EQ(Reported(), Texts{"CV API Failure: [ IBody::ICreateBodiesFromSheets in MIL_MODELER::StitchBodies() ]"});
    sheets.RemoveAll();
    apart.RemoveAll();
}

// Separates input that the layer turns away without asking the host from input it passes on, and
// checks the curves and surfaces made by length, area and position. No arguments are compared, so
// the real modeller is used directly.
TEST_F(MILModelerTest, CurvesAndSurfaces)
{
    ComPtr<IModeler> real;
    ASSERT_EQ(halvory::platform::CreateModeler(real.Put()), S_OK);
    const MIL_MODELER modeller(real.Get());

    // Segments: closer than 1e-8 nothing is asked.
    requestlog::Clear();
    EXPECT_TRUE(MakeLineSegment(mil_position(0, 0, 0), mil_position(1e-9, 0, 0)).IsNull());
    EXPECT_TRUE(requestlog::Names().empty());
    // Ten times the limit, so the request must go out. Only the log is checked, not whether a
    // curve came back.
    const MILCurve tiny = MakeLineSegment(mil_position(0, 0, 0), mil_position(1e-7, 0, 0));
    EXPECT_TRUE(Logged("IBody2::ICreateLine"));
    const MILCurve segment = MakeLineSegment(mil_position(1, 1, 1), mil_position(4, 5, 1));
    ASSERT_FALSE(segment.IsNull());
    double s = 0, e = 0;
    bool closed, periodic;
    ASSERT_TRUE(segment.GetEndParams(s, e, closed, periodic).value);
    // The ends differ by (3, 4, 0), so the length is 5. The parameters come from the curve itself,
    // which spares the test from assuming how the host parametrises a line.
    EXPECT_NEAR(segment.GetLength(s, e).value, 5, 1e-9);
    EXPECT_EQ(segment.PointAt(s), mil_position(1, 1, 1));

    // Arcs and circles: a zero axis or radius asks nothing; a negative radius is the host's.
    requestlog::Clear();
    EXPECT_TRUE(modeller.MakeArc(mil_position(), mil_vector(0, 0, 0), 1, mil_position(1, 0, 0), mil_position(0, 1, 0)).IsNull());
    EXPECT_TRUE(modeller.MakeArc(mil_position(), mil_vector(0, 0, 1), 0.0, mil_position(1, 0, 0), mil_position(0, 1, 0)).IsNull());
    EXPECT_TRUE(requestlog::Names().empty());
    // Only the request matters here, so the answer is dropped: the layer's own check stops a
    // radius of zero, not a negative one.
    modeller.MakeArc(mil_position(), mil_vector(0, 0, 1), -1.0, mil_position(1, 0, 0), mil_position(0, 1, 0));
    EXPECT_TRUE(Logged("IBody2::ICreateArc"));
    // A quarter of a circle of radius 2 is 2 * pi / 2 = pi long. The length also fixes the
    // direction: going the other way round the axis from the same start to the same end would give
    // 3 * pi.
    const MILCurve quarter = modeller.MakeArc(mil_position(), mil_vector(0, 0, 1), 2, mil_position(2, 0, 0), mil_position(0, 2, 0));
    ASSERT_FALSE(quarter.IsNull());
    ASSERT_TRUE(quarter.GetEndParams(s, e, closed, periodic).value);
    EXPECT_NEAR(quarter.GetLength(s, e).value, M_PI, 1e-9);
    const MILCurve circle = MakeCircle(mil_position(0, 0, 1), mil_vector(0, 0, 1), 3, mil_position(3, 0, 1));
    ASSERT_FALSE(circle.IsNull());
    ASSERT_TRUE(circle.GetEndParams(s, e, closed, periodic).value);
    EXPECT_TRUE(closed);
    EXPECT_NEAR(circle.GetLength(s, e).value, 6 * M_PI, 1e-9);
    EXPECT_EQ(circle.CurveType(), 1);

    const mil_position points[4] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}};
    const int four = 4;
    const MILCurve through = modeller.MakeCurveThroughPoints(&four, points);
    ASSERT_FALSE(through.IsNull());
    // The curve has to pass through the points themselves, not merely near them as a fitted curve
    // might.
    for (const mil_position& p : points) EXPECT_TRUE(through.IsPointOn(p).value);
    EXPECT_TRUE(modeller.MakeCurveThroughPoints(&four, nullptr).IsNull());

    // A plane, its sheet over a parameter box, its offset on a body.
    MILSurface plane;
    ASSERT_TRUE(modeller.MakePlaneSurface(mil_position(0, 0, 2), mil_vector(0, 0, 1), plane));
    EXPECT_EQ(plane.SurfaceType(), 0);
    MDLBody sheet;
    // The parameter box is 3 by 2 and the area is expected to be 6, so the plane's parameters must
    // measure model lengths.
    ASSERT_TRUE(modeller.MakeSheetFromSurface(plane, mil_par_box(mil_interval(0, 3), mil_interval(0, 2)), sheet));
    EXPECT_NEAR(MILFace(sheet.GetFirstFace().value).GetArea().value, 6, 1e-9);
    MILSurface offset;
    ASSERT_TRUE(OffsetSurfaceOnBody(sheet, plane, 1.5, offset));
    mil_position lifted;
    // From (1, 1, 10) the closest point on a level plane lies straight below, so its z is the
    // plane's height: 2 plus the offset 1.5 along the normal +z, which is 3.5.
    ASSERT_TRUE(offset.ClosestPoint(mil_position(1, 1, 10), lifted));
    EXPECT_NEAR(lifted.z, 3.5, 1e-9);
    EXPECT_FALSE(OffsetSurfaceOnBody(MDLBody(), plane, 1.5, offset));
    MILSurface fromObject;
    EXPECT_TRUE(modeller.MakeSurfaceFromObject(plane.GetHostPtr(), mil_position(), fromObject));
    EXPECT_EQ(fromObject.SurfaceType(), 0);
    // Covers the refused calls above as well: their null or false answers come without a report.
    EXPECT_EQ(Reported(), Texts{});
}

// Builds the same wire once from edges and once from their curves, then copies a body and grows it
// by a distance. Empty lists and a null body are refused along the way.
TEST_F(MILModelerTest, WireBodiesBodiesFromObjectsAndValues)
{
    ComPtr<IModeler> real;
    ASSERT_EQ(halvory::platform::CreateModeler(real.Put()), S_OK);
    const MIL_MODELER modeller(real.Get());
    MILEntityList none;
    requestlog::Clear();
    EXPECT_TRUE(modeller.MakeWireBodyFromEdges(none).IsNull());
    EXPECT_TRUE(modeller.MakeWireBodyFromCurves(none).IsNull());
    EXPECT_TRUE(requestlog::Names().empty());

    const ComPtr<IBody2> block = BodyOfShape(OcctBox(1, 2, 3));
    MILEntityList edges, curves;
    MILFace top;
    // The point lies above the 1 x 2 x 3 block, so the closest face is the top one, 1 by 2, with
    // four edges and a perimeter of 6.
    MILBody(block.Get()).ClosestFace(mil_position(0.5, 1, 10), top);
    top.GetEdges(edges);
    // The list is given only host pointers, so the curve wrappers are held here until the wire
    // bodies have been made.
    std::vector<MILCurve> keep;
    for (int i = 0; i < edges.GetCount(); ++i) {
        keep.push_back(MILEdge(static_cast<IEdge*>(edges.GetAt(i))).Curve());
        curves.Add(keep.back().GetHostPtr());
    }
    // Both wires are built before the loop body first runs, and both must satisfy the same checks:
    // four edges with a total length of 1 + 2 + 1 + 2 = 6.
    for (const MDLBody& wire : {modeller.MakeWireBodyFromEdges(edges), modeller.MakeWireBodyFromCurves(curves)}) {
        ASSERT_FALSE(wire.IsNull());
        MILEntityList wireEdges;
        EXPECT_EQ(MILBody(wire).AllEdges(wireEdges), 4);
        double length = 0;
        for (int i = 0; i < wireEdges.GetCount(); ++i) length += MILEdge(static_cast<IEdge*>(wireEdges.GetAt(i))).GetLength().value;
        EXPECT_NEAR(length, 6, 1e-9);
        wireEdges.RemoveAll();
    }
    const MDLBody copy = modeller.MakeBodyFromObject(block.Get());
    EXPECT_NEAR(VolumeOf(copy.GetHostPtr()), 6, 1e-9);
    MDLBody grown = copy;
    ASSERT_TRUE(modeller.MakeBodyFromValue(grown, 0.5));
    // The call puts a new body into its argument instead of changing the shared one, so the copy
    // must still refer to the old body.
    EXPECT_NE(grown, copy);
    // The block's surface is 2 * (2 + 3 + 6) = 22, so moving the faces out by 0.5 adds 11 even
    // before edges and corners are filled. The volume must therefore exceed 17.
    EXPECT_GT(VolumeOf(grown.GetHostPtr()), 6 + 0.5 * 22);
    MDLBody nothing;
    EXPECT_FALSE(modeller.MakeBodyFromValue(nothing, 0.5));
    edges.RemoveAll();
    curves.RemoveAll();
    EXPECT_EQ(Reported(), Texts{});
}

// Splits two overlapping bodies into regions, then replaces a face's surface twice: with a plane
// it already lies on, and with one too far away.
TEST_F(MILModelerTest, TwoListOperationAndSurfaceReplacement)
{
    ComPtr<IModeler> real;
    ASSERT_EQ(halvory::platform::CreateModeler(real.Put()), S_OK);
    const MIL_MODELER modeller(real.Get());
    const ComPtr<IBody2> a = BodyOfShape(OcctBox(2, 2, 2));
    const ComPtr<IBody2> b = BodyOfShape(OcctBox(1, 1, 1));
    MILEntityList listA, listB, g0, g1, g2, g3;
    listA.Add(a.Get());
    listB.Add(b.Get());
    ASSERT_TRUE(modeller.RunTwoListOperation(listA, listB, g0, g1, g2, g3));
    // Option 3: the regions (A only, both, B only) and the intersection curves.
    double onlyA = 0, both = 0;
    for (int i = 0; i < g0.GetCount(); ++i) onlyA += VolumeOf(static_cast<IBody2*>(g0.GetAt(i)));
    for (int i = 0; i < g1.GetCount(); ++i) both += VolumeOf(static_cast<IBody2*>(g1.GetAt(i)));
    // The unit cube lies wholly inside the cube of side 2, so the shared region is 1 and what
    // remains of A is 8 - 1 = 7. Nothing belongs to B alone, hence the empty third group.
    EXPECT_NEAR(onlyA, 7, 1e-6);
    EXPECT_NEAR(both, 1, 1e-6);
    EXPECT_EQ(g2.GetCount(), 0);
    for (MILEntityList* l : {&listA, &listB, &g0, &g1, &g2, &g3}) l->RemoveAll();

    // A face put on the plane it lies on already keeps the body as it was.
    MILFace top;
    const MILBody body(a.Get());
    body.ClosestFace(mil_position(1, 1, 5), top);
    MILSurface same;
    // The top of the body [0, 2]^3 is at z = 2, so this plane coincides with it and the volume has
    // to stay 8.
    ASSERT_TRUE(modeller.MakePlaneSurface(mil_position(0, 0, 2), mil_vector(0, 0, 1), same));
    EXPECT_TRUE(modeller.ReplaceFaceSurface(top, same, 0));
    EXPECT_NEAR(body.GetVolume().value, 8, 1e-9);
    // One far off the face's edges is refused.
    MILSurface off;
    ASSERT_TRUE(modeller.MakePlaneSurface(mil_position(0, 0, 5), mil_vector(0, 0, 1), off));
    // Looks the top face up again, so that the second attempt starts from the body as the first
    // replacement left it.
    body.ClosestFace(mil_position(1, 1, 5), top);
    MILEntityList faces, surfaces;
    faces.Add(top.GetHostPtr());
    surfaces.Add(off.GetHostPtr());
    const unsigned char flags[1] = {0};
    // The plane at z = 5 is 3 above the edges of the top face. The answer must be false, and the
    // volume check that follows shows that a refused replacement leaves the body whole.
    EXPECT_FALSE(modeller.ReplaceFaceSurfaces(faces, surfaces, flags));
    EXPECT_NEAR(body.GetVolume().value, 8, 1e-9);
    faces.RemoveAll();
    surfaces.RemoveAll();
}

}  // namespace
}  // namespace milmodeler_test_file
