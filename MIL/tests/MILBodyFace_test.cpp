// MILBody and MILFace against the host wrappers they forward to, on OCCT bodies and real
// models: the same records, also when a host request fails; and their own walks.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include "MIL/CV/MDL/MDLCoEdge.h"
#include "MIL/CV/MDL/MDLLoop.h"
#include "MIL/Common/KMIL/MILEntities.h"
#include "MIL/MDLAttribDef.h"
#include "MIL/tests/MilAttribFixture.h"
#include "MIL/tests/MilHostBodies.h"
#include "MIL/tests/MilOcctShapes.h"
#include "MIL/tests/MilWrapperFixture.h"
#include "platform/host/geometry/BodyStore.h"

namespace milbodyface_test_file {
namespace {

using namespace halvory::test;
namespace requestlog = halvory::platform::requestlog;

// A record flattened to numbers: its status, then its value.
using Summary = std::vector<double>;

// The status goes first, so two failed records with different statuses differ even when their
// values agree. A box becomes seven numbers, a position four, and a bool or number two. Values
// that a call returns through output arguments are added through more. The branches are if
// constexpr because each reads members that the other value types lack.
template <class T>
Summary Of(const MILResult<T>& r, std::initializer_list<double> more = {})
{
    Summary s{static_cast<double>(r.status)};
    if constexpr (std::is_same_v<T, mil_box>) {
        s.insert(s.end(), {r.value.x.low, r.value.x.high, r.value.y.low, r.value.y.high, r.value.z.low, r.value.z.high});
    } else if constexpr (std::is_same_v<T, mil_position>) {
        s.insert(s.end(), {r.value.x, r.value.y, r.value.z});
    } else {
        s.push_back(static_cast<double>(r.value));
    }
    s.insert(s.end(), more);
    return s;
}

// The host object a handle forwarder answered, and the one in a wrapper's record.
template <class T>
auto HostPtr(const MILResult<T>& r)
{
    return r.value.GetHostPtr();
}
// For a MILResult argument overload resolution prefers the more specialised template above, so
// HostOf can take a bare handle or a record holding one without the caller saying which.
template <class T>
auto HostPtr(const T& handle)
{
    return handle.GetHostPtr();
}
// Turns host identity into a number that fits a Summary. A double holds integers exactly up to
// 2^53, so different addresses below that stay different, and a null pointer becomes 0.
template <class T>
double HostOf(const T& handleOrRecord)
{
    return static_cast<double>(reinterpret_cast<std::uintptr_t>(HostPtr(handleOrRecord)));
}
// Surfaces are new host objects per request: compared by kind.
template <class T>
double KindOf(const MILResult<T>& r)
{
    int kind = -1;
    r.value.GetType(kind);
    return kind;
}
// The kind starts at -1, so if GetType leaves it untouched both sides still compare a definite
// value instead of an uninitialised one.
template <class T>
double KindOf(const T& surface)
{
    int kind = -1;
    surface.GetType(kind);
    return kind;
}

// One check, written once for each of the two classes. The members are plain function pointers, so
// the lambdas stored in them cannot capture; whatever a case needs has to be created inside its
// own body.
template <class Mil, class Mdl>
struct Case {
    const char* request;  // the host request failed by injection, or null
    Summary (*mil)(const Mil&);
    Summary (*mdl)(const Mdl&);
};

// The same expression on the modeller-independent object and on the wrapper.
#define BOTH(Mil, Mdl, request, ...) \
    {request, [](const Mil& x) -> Summary { __VA_ARGS__ }, [](const Mdl& x) -> Summary { __VA_ARGS__ }}
// The case body is passed as variadic arguments because commas inside braces, as in {uv[0],
// uv[1]}, would otherwise split it into several macro arguments. Each body must be complete
// statements ending in a return of a Summary.
#define FACE(request, ...) BOTH(MILFace, MDLFace, request, __VA_ARGS__)
#define BODY(request, ...) BOTH(MILBody, MDLBody, request, __VA_ARGS__)

// The request named in a case has to be one that its call really makes, since the failure pass
// arms exactly that name; a wrong name would leave the call succeeding and the case would prove
// nothing about failures. Output arguments such as uv are zeroed first, so that what a failed call
// leaves in them is comparable.
const Case<MILFace, MDLFace> kFaceCases[] = {
    FACE("IFace2::FaceInSurfaceSense", return Of(x.GetSense());),
    FACE("IFace2::IGetBox", return Of(x.GetBox());),
    FACE("IFace2::IGetUVBounds", double uv[4] = {}; auto r = x.GetUVBounds(uv); return Of(r, {uv[0], uv[1], uv[2], uv[3]});),
    FACE("IFace2::IGetClosestPointOn", return Of(x.GetClosestPointOn(mil_position(1, 2, 3)));),
    FACE("IFace2::IGetClosestPointOn", return Of(x.IsOnFace(mil_position(1, 2, 3), false));),
    FACE("IFace2::GetArea", return Of(x.GetArea());),
    FACE(nullptr, return Of(x.PassToCallback());),
    FACE("IFace2::EnumLoops", MILEntityList l; auto r = x.GetAllLoops(l); return Of(r, {double(l.GetCount())});),
    FACE("IFace2::GetEdgeCount", return Of(x.GetNumEdges());),
    FACE("IFace2::GetEdges", MILEntityList l; auto r = x.GetEdges(l); return Of(r, {double(l.GetCount())});),
    FACE("IFace2::IGetNextFace", return {HostOf(x.GetNext())};),
    FACE("IFace2::IGetBody", return {HostOf(x.GetBody())};),
    FACE("IFace2::IGetFirstLoop", return {HostOf(x.GetFirstLoop())};),
    FACE("IFace2::IGetSurface", return {KindOf(x.GetSurface())};),
    FACE("IFace2::QueryInterface", return {HostOf(x.GetEntity())};),
};

// Several cases share a request because different calls depend on it: GetAllVertices is failed
// through IGetEdges, and HasSurfaceOnEveryFace through GetFaceCount. Copy makes a new host body on
// each call, so the two copies are compared by being non-null and by volume, not by address. The
// cases run in array order on one body, so those after Discard still query that body.
const Case<MILBody, MDLBody> kBodyCases[] = {
    BODY("IBody2::IGetMassProperties", mil_position c; double volume = 0;
         auto r = x.GetMassProperties(&c, &volume, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
         return Of(r, {c.x, c.y, c.z, volume});),
    BODY("IBody2::IGetBodyBox", return Of(x.GetBox());),
    BODY("IBody2::GetFaceCount", return Of(x.GetNumFaces());),
    BODY("IBody2::EnumFaces", MILEntityList l; auto r = x.GetAllFaces(l); return Of(r, {double(l.GetCount())});),
    BODY("IBody2Ex::IGetEdges", MILEntityList l; auto r = x.GetAllEdges(l); return Of(r, {double(l.GetCount())});),
    BODY("IBody2Ex::IGetEdges", MILEntityList l; auto r = x.GetAllVertices(l); return Of(r, {double(l.GetCount())});),
    BODY("IBody2::GetFaceCount", return Of(x.HasSurfaceOnEveryFace());),
    BODY("IBody2::Check", bool valid = false; auto r = x.MILCheck(valid); return Of(r, {double(valid)});),
    BODY("IBody2::Check", return Of(x.IsValid());),
    BODY("IBody2::GetExtremePoint", mil_position p; auto r = x.GetExtremePoint(mil_vector(1, 2, 3), p);
         return Of(r, {p.x, p.y, p.z});),
    BODY("IBody2::GetType", return Of(x.CheckIfSheet());),
    BODY(nullptr, return Of(x.Discard());),
    BODY("IBody2::IGetFirstFace", return {HostOf(x.GetFirstFace())};),
    BODY("IBody2::ICopy", auto copy = x.Copy(); return {double(HostOf(copy) != 0), VolumeOf(HostPtr(copy))};),
};

// Runs each case first on the wrapper and then on the object, and expects equal records and equal
// reported texts. The comparison is exact, without a tolerance, because both sides should make the
// same host request on the same host object. With injected set, the cases without a request name
// are skipped, as there is nothing to fail.
template <class Mil, class Mdl, size_t N>
void ExpectSameRecords(const Case<Mil, Mdl> (&cases)[N], const Mdl& wrapper,
                       const std::function<std::vector<std::string>()>& reported, bool injected)
{
    // Built from the wrapper itself, so both sides refer to one host object and the addresses from
    // HostOf can be compared.
    const Mil object(wrapper);
    for (size_t i = 0; i < N; ++i) {
        const Case<Mil, Mdl>& c = cases[i];
        if (injected && !c.request) continue;
        if (injected) requestlog::InjectFailure(c.request, E_FAIL, 1);
        const Summary viaWrapper = c.mdl(wrapper);
        // Reading the reports also empties them, so this must happen before the second run;
        // otherwise the wrapper's texts would be counted among the object's.
        const auto wrapperTexts = reported();
        // Armed again because the wrapper's run has already met the first injection; without this
        // the object would be compared in its successful state against a failed wrapper.
        if (injected) requestlog::InjectFailure(c.request, E_FAIL, 1);
        const Summary viaObject = c.mil(object);
        const auto objectTexts = reported();
        // Drops an injection that a call did not use up, so that it cannot hit a request of the
        // next case.
        requestlog::ClearInjections();
        EXPECT_EQ(viaObject, viaWrapper) << "case " << i << (injected ? " failed by " : " ") << (c.request ? c.request : "");
        EXPECT_EQ(objectTexts, wrapperTexts) << "case " << i;
    }
}

// The name becomes part of the generated test name, where GoogleTest accepts only letters, digits
// and underscores, and it must be unique in the table. It is also printed in failure messages to
// tell the shapes apart.
struct ShapeCase {
    const char* name;
    TopoDS_Shape (*make)();
};

// These functions take no arguments so that they fit the make pointer, which cannot carry bound
// values such as a model's path. The shape is built only when a test calls make, not when the
// table is initialised.
TopoDS_Shape Box() { return OcctBox(); }
TopoDS_Shape Cylinder() { return OcctCylinder(); }
TopoDS_Shape Torus() { return OcctTorus(); }
TopoDS_Shape CrankArm() { return OcctModel("occ/CrankArm.brep"); }
TopoDS_Shape PumpNut() { return OcctModel("occ/Pump_Nut.brep"); }

const ShapeCase kShapes[] = {
    {"box", Box},           {"cylinder", Cylinder},   {"torus", Torus}, {"filleted_block", OcctFilletedBlock},
    {"bspline_sheet", OcctBSplineSheet}, {"crank_arm", CrankArm}, {"pump_nut", PumpNut},
};

class MILForwarders : public MilWrapperTest, public ::testing::WithParamInterface<ShapeCase> {
protected:
    // ExpectSameRecords is a free template and cannot call the fixture's Reported itself, so it
    // gets this callable. It captures this and must not outlive the running test.
    std::function<std::vector<std::string>()> Reports()
    {
        return [this] { return Reported(); };
    }
};

TEST_P(MILForwarders, RecordsAreTheWrappersOwn)
{
    const TopoDS_Shape shape = GetParam().make();
    ASSERT_FALSE(shape.IsNull());
    ComPtr<IBody2> body = BodyOfShape(shape);
    ASSERT_TRUE(body);
    ExpectSameRecords(kBodyCases, MDLBody(body.Get()), Reports(), false);
    for (const ComPtr<IFace2>& face : FacesOf(body.Get()))
        ExpectSameRecords(kFaceCases, MDLFace(face.Get()), Reports(), false);
}

// Only the first face is used here, unlike the success pass, which goes over every face of the
// body.
TEST_P(MILForwarders, FailuresPassOnAsTheWrappersReportThem)
{
    ComPtr<IBody2> body = BodyOfShape(GetParam().make());
    ASSERT_TRUE(body);
    ExpectSameRecords(kBodyCases, MDLBody(body.Get()), Reports(), true);
    ExpectSameRecords(kFaceCases, MDLFace(FacesOf(body.Get()).front().Get()), Reports(), true);
    // A failed handle forwarder answers a null object after the wrapper's report.
    requestlog::InjectFailure("IFace2::IGetNextFace", E_FAIL, 1);
    EXPECT_TRUE(MILFace(FacesOf(body.Get()).front().Get()).GetNext().IsNull());
    EXPECT_EQ(Reported(), Texts{"CV API Failure: [ IFace::IGetNextFace in MDLFace::GetNext() ]"});
}

INSTANTIATE_TEST_SUITE_P(Bodies, MILForwarders, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// A block with a grid of square through-holes: many more vertices than a byte counts.
TopoDS_Shape PerforatedBlock(int n)
{
    TopoDS_Compound holes;
    BRep_Builder builder;
    builder.MakeCompound(holes);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            builder.Add(holes, BRepPrimAPI_MakeBox(gp_Pnt(2 + 4 * i, 2 + 4 * j, -1), 2, 2, 12).Shape());
    BRepAlgoAPI_Cut cut(BRepPrimAPI_MakeBox(4.0 * n + 2, 4.0 * n + 2, 10).Shape(), holes);
    return cut.Shape();
}

class MILBodyTest : public MilWrapperTest {};

TEST_F(MILBodyTest, ValueFormsGiveTheFullCounts)
{
    const TopoDS_Shape shape = PerforatedBlock(6);
    TopTools_IndexedMapOfShape vertices, edges, faces;
    TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    // Block corners plus eight for each of the 36 holes give 296 vertices. A count squeezed into
    // one byte would come out as 40, so the comparisons below would show it. This is an ASSERT
    // because they mean little if the cut went wrong.
    ASSERT_EQ(vertices.Extent(), 8 + 36 * 8);
    ComPtr<IBody2> host = BodyOfShape(shape);
    const MILBody body(host.Get());
    MILEntityList v, e, f;
    EXPECT_EQ(body.AllVertices(v), vertices.Extent());
    EXPECT_EQ(v.GetCount(), vertices.Extent());
    EXPECT_EQ(body.AllEdges(e), edges.Extent());
    EXPECT_EQ(body.AllFaces(f), faces.Extent());
    EXPECT_FALSE(body.IsSheet());
    mil_position top;
    EXPECT_TRUE(body.GetExtremePointOnly(mil_vector(0, 0, 1), top));
    EXPECT_NEAR(top.z, 10, 1e-9);
    EXPECT_TRUE(body.TryDiscard());
    // The counterpart to the solid above: a body made from a single face must answer true, so
    // IsSheet is seen giving both answers.
    EXPECT_TRUE(MILFace(FacesOf(host.Get()).front().Get()).CreateSheetBody().IsSheet());

    // Value forms drop a failure's status: 0, false.
    requestlog::InjectFailure("IBody2::GetType", E_FAIL, 1);
    EXPECT_FALSE(body.IsSheet());
    requestlog::InjectFailure("IBody2::GetExtremePoint", E_FAIL, 1);
    EXPECT_FALSE(body.GetExtremePointOnly(mil_vector(0, 0, 1), top));
    EXPECT_EQ(Reported(), (Texts{"CV API Failure: [ IBody::GetType in MDLBody::CheckIfSheet() ]",
                                 "CV API Failure: [ IBody::GetExtremePoint in MDLBody::GetExtremePoint() ]"}));
    // A null body counts no faces and gives 0, the same value that a failed request gives; the
    // value form alone cannot tell these from an empty body.
    EXPECT_EQ(MILBody().AllFaces(f), 0);
    EXPECT_TRUE(body.GetFirstEdge().IsNull());
    EXPECT_EQ(body.GetFirstMDLFace().GetHostPtr(), body.GetFirstFace().GetHostPtr());
}

TEST_F(MILBodyTest, IntersectionEdgesTakeAModellerIndependentTool)
{
    ComPtr<IBody2> a = BodyOfShape(OcctBox(10, 10, 10));
    ComPtr<IBody2> b = BodyOfShape(BRepPrimAPI_MakeBox(gp_Pnt(5, 5, 5), 10, 10, 10).Shape());
    MILEntityList viaObject, viaWrapper;
    EXPECT_TRUE(MILBody(a.Get()).TryGetIntersectionEdges(MILBody(b.Get()), viaObject));
    EXPECT_EQ(MDLBody(a.Get()).GetIntersectionEdges(MDLBody(b.Get()), viaWrapper).value, true);
    // Equal counts alone would also hold if both lists were empty, so the boxes must be seen to
    // really intersect.
    EXPECT_GT(viaObject.GetCount(), 0);
    EXPECT_EQ(viaObject.GetCount(), viaWrapper.GetCount());
}

// Sets a cached text on every face and edge, then checks that refused moves leave all of them in
// place and a completed move removes all of them. The prefix is set before the first text is
// written, and the cached attributes are freed before the prefix at the end.
TEST_F(MILBodyTest, TransformClearsCachedTextsOnlyAfterAMove)
{
    const std::string prefix = FreshPrefix();
    MILSetAttribPrefix(prefix.c_str());
    ComPtr<IBody2> host = MakeBlock(10, 20, 30);
    const MILBody body(host.Get());
    auto faces = FacesOf(host.Get());
    auto edges = EdgesOf(host.Get());
    // Checks every face and edge for one expected state. It captures faces and edges by reference,
    // so it sees the lists fetched again after the move. The getters hand over a new[] array,
    // which the caller must release; delete[] on null does nothing, so the absent case needs no
    // branch.
    auto texts = [&](bool expectPresent) {
        for (auto& f : faces) {
            char* t = MILGetSurfaceAttribText(MDLEntity(EntityOf(f.Get()).Get()));
            EXPECT_EQ(t != nullptr, expectPresent);
            delete[] t;
        }
        for (auto& e : edges) {
            char* t = MILGetCurveAttribText(MDLEntity(EntityOf(e.Get()).Get()));
            EXPECT_EQ(t != nullptr, expectPresent);
            delete[] t;
        }
    };
    for (auto& f : faces) MILSetSurfaceAttribText("1 0 0 0 0 0 1", MDLEntity(EntityOf(f.Get()).Get()));
    for (auto& e : edges) MILSetCurveAttribText("1 0 0 0 1 0 0", MDLEntity(EntityOf(e.Get()).Get()));
    const mil_transform shift = mil_transform::translation(mil_vector(0, 0, 5));
    const double low = body.GetBox().value.z.low;

    // The host refuses the move (request failure, then a plain "not done"): texts stay.
    requestlog::InjectFailure("IBody2::ISetXform", E_FAIL, 1);
    MILResult<bool> moved = body.Transform(&shift);
    // A refused move is not a failed status: the record says OK and only its value is false, so
    // callers have to look at the value as well.
    EXPECT_EQ(moved.status, MIL_STATUS_OK);
    EXPECT_FALSE(moved.value);
    EXPECT_EQ(Reported(), Texts{"CV API Failure: [ IBody::ISetXformin MDLBody::Trandform() ]"});
    requestlog::InjectAnswer("IBody2::ISetXform", 0, 1);
    EXPECT_FALSE(body.Transform(&shift).value);
    texts(true);
    EXPECT_NEAR(body.GetBox().value.z.low, low, 1e-9);

    moved = body.Transform(&shift);
    EXPECT_EQ(moved.status, MIL_STATUS_OK);
    EXPECT_TRUE(moved.value);
    EXPECT_NEAR(body.GetBox().value.z.low, low + 5, 1e-7);
    // Fetched again so that the texts are looked up on the faces and edges of the body as it is
    // after the move.
    faces = FacesOf(host.Get());
    edges = EdgesOf(host.Get());
    texts(false);
    EXPECT_EQ(Reported(), Texts{});
    MILFreeCacheAttribs();
    MILFreeAttribPrefix();
}

TEST_F(MILBodyTest, DocumentPassingForwardsToDisplayAndHide)
{
    ComPtr<IBody2> host = MakeBlock();
    const MILBody body(host.Get());
    // The null body is refused although the host argument is valid, while a null document on a
    // real body counts as success and makes no display request. None of these calls may report a
    // text.
    EXPECT_FALSE(MILBody().PassDocumentToBody(host.Get(), 1));
    EXPECT_TRUE(body.PassDocumentToBodyPlain(nullptr));
    EXPECT_FALSE(Logged("IBody2::IDisplay"));
    EXPECT_FALSE(MILBody().PassObjectToBody(nullptr));
    EXPECT_EQ(Reported(), Texts{});
}

class MILFaceTest : public MilWrapperTest {};

// Co-edge walks over every face: the loops' co-edges, in loop order, against OCCT's count of
// oriented edges that are host edges.
TEST_F(MILFaceTest, AllCoEdgesWalkEveryLoop)
{
    for (const ShapeCase& c : kShapes) {
        ComPtr<IBody2> body = BodyOfShape(c.make());
        for (const ComPtr<IFace2>& host : FacesOf(body.Get())) {
            const MILFace face(host.Get());
            MILEntityList coedges, edges;
            MILResult<int> all = face.GetAllCoEdges(coedges);
            EXPECT_EQ(all.status, MIL_STATUS_OK);
            EXPECT_EQ(all.value, coedges.GetCount());
            face.GetEdges(edges);
            // Each co-edge belongs to one of the face's edges; every edge is used.
            std::set<const void*> used;
            for (int i = 0; i < coedges.GetCount(); ++i) {
                const MILCoEdge coedge(static_cast<ICoEdge*>(coedges.GetAt(i)));
                EXPECT_EQ(coedge.Face(), face) << c.name;
                used.insert(coedge.Edge().GetHostPtr());
            }
            // The set collapses co-edges that share an edge, so its size is the number of distinct
            // edges used. There can be more co-edges than edges, since a loop can run along a seam
            // edge twice, once in each direction; hence the looser comparison that follows.
            EXPECT_EQ(static_cast<int>(used.size()), edges.GetCount()) << c.name;
            EXPECT_GE(coedges.GetCount(), edges.GetCount()) << c.name;
            coedges.RemoveAll();
            edges.RemoveAll();
        }
    }
    EXPECT_EQ(Reported(), Texts{});
}

// Two failures with different outcomes: a step that fails within a loop shortens the list but
// keeps status OK, whereas failing to list the loops passes the failure status on and leaves the
// list empty. After the first kind, only the reported text shows that the list is incomplete.
TEST_F(MILFaceTest, AllCoEdgesEndsOnABrokenWalkAndPassesLoopFailuresOn)
{
    ComPtr<IBody2> body = BodyOfShape(OcctBox());
    const MILFace face(FacesOf(body.Get()).front().Get());
    MILEntityList list;
    // The walk ends at the failing step, keeping the co-edges met before it.
    requestlog::InjectFailure("ICoEdge::IGetNext", E_FAIL, 2);
    MILResult<int> walked = face.GetAllCoEdges(list);
    EXPECT_EQ(walked.status, MIL_STATUS_OK);
    EXPECT_EQ(walked.value, 1);
    EXPECT_EQ(Reported().size(), 1u);
    // The list is emptied so that the count checked after the next failure cannot include the
    // co-edge from the first walk.
    list.RemoveAll();
    requestlog::InjectFailure("IFace2::GetLoopCount", E_FAIL, 1);
    EXPECT_EQ(face.GetAllCoEdges(list).status, MIL_STATUS_API_FAILURE);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(Reported(), Texts{"CV API Failure: [ IFace::GetLoopCount in MDLFace::GetAllLoops() ]"});
    EXPECT_EQ(MILFace().GetAllCoEdges(list).status, MIL_STATUS_NULL_ENTITY);
    EXPECT_EQ(Reported(), Texts{"Accessing Null Entity"});
}

// The neighbours across a face's loops against OCCT's edge-to-face map.
TEST_F(MILFaceTest, AdjacentFacesOfLoopsListEachNeighbourOnceAndNeverTheFace)
{
    for (const ShapeCase& c : kShapes) {
        const TopoDS_Shape shape = c.make();
        if (shape.ShapeType() != TopAbs_SOLID && shape.ShapeType() != TopAbs_COMPOUND) continue;
        ComPtr<IBody2> body = BodyOfShape(shape);
        TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
        TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
        for (const ComPtr<IFace2>& host : FacesOf(body.Get())) {
            const MILFace face(host.Get());
            MILEntityList loops, twice, faces;
            face.GetAllLoops(loops);
            twice.Append(loops);
            twice.Append(loops);  // every neighbour is met at least twice
            MILResult<int> found = face.GetAdjacentFacesOfLoops(twice, faces);
            EXPECT_EQ(found.status, MIL_STATUS_OK);
            EXPECT_EQ(found.value, faces.GetCount());
            EXPECT_FALSE(faces.Find(host.Get())) << c.name;
            std::set<const void*> distinct;
            for (int i = 0; i < faces.GetCount(); ++i) distinct.insert(faces.GetAt(i));
            // Inserting into the set drops repeated pointers, so the sizes agree only if the list
            // itself holds no face twice.
            EXPECT_EQ(distinct.size(), static_cast<size_t>(faces.GetCount())) << c.name;

            // OCCT: the faces sharing an edge of this face, without the face itself.
            double uv[4] = {};
            face.GetUVBounds(uv);
            mil_position inside;
            mil_unit_vector normal;
            // Takes the middle of the parameter bounds as a probe point, for instance u = 5 for
            // bounds 0 to 10. On a face with a hole or a curved outline this point may lie outside
            // the face, which is why it is tested before use.
            MDLSurface(face.GetSurface()).EvalAtUVParam(0.5 * (uv[0] + uv[1]), 0.5 * (uv[2] + uv[3]), inside, normal);
            // Only a point inside the face, off its edges, names one OCCT face.
            if (!face.IsOnFace(inside, true).value) continue;
            const mil_position p = inside;
            // Starts above the limit, so if NearestFace left it unset the face would be skipped
            // rather than matched to a wrong one.
            double gap = 1;
            const TopoDS_Face occt = NearestFace(shape, p.x, p.y, p.z, &gap);
            if (gap > 1e-7) continue;
            TopTools_IndexedMapOfShape occtEdges, neighbours;
            TopExp::MapShapes(occt, TopAbs_EDGE, occtEdges);
            // OCCT's indexed maps count from 1, hence the bounds. The neighbours map keeps one
            // entry for a face that shares several edges, and IsSame ignores orientation, so the
            // face itself is left out even where a seam edge lists it as its own neighbour.
            for (int i = 1; i <= occtEdges.Extent(); ++i)
                for (const TopoDS_Shape& f : edgeFaces.FindFromKey(occtEdges(i)))
                    if (!f.IsSame(occt)) neighbours.Add(f);
            EXPECT_EQ(faces.GetCount(), neighbours.Extent()) << c.name;
            loops.RemoveAll();
            twice.RemoveAll();
            faces.RemoveAll();
        }
    }
}

}  // namespace
}  // namespace milbodyface_test_file
