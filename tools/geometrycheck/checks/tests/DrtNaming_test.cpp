/*
 * Checks the life of the objects that a naming attaches to a body's edges and faces, which cache
 * lengths, areas, perimeters and flags. DrtNameBody creates them and stores a text on each host
 * entity that leads back to the object; the measuring functions fill the caches on demand, and
 * DrtUnnameBody removes objects, texts and definitions together. The naming is shared state: the
 * finders visit the body named at the moment, whichever body they are handed. The request log
 * counts calls to the host, which shows what came from a cache, and it can make chosen requests
 * fail.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "MIL/Common/KMIL/MILEdge.h"
#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/tests/MilHostBodies.h"
#include "MIL/tests/MilOcctShapes.h"
#include "tools/geometrycheck/checks/DrtShortEdgeChecks.h"
#include "tools/geometrycheck/checks/tests/CheckTest.h"

namespace {

using namespace halvory::test;
namespace requestlog = halvory::platform::requestlog;

// Whether the host still holds a text under the definition id on the entity.
bool HostHoldsText(IUnknown* object, long id)
{
    // The host hands over a string the caller has to free. SysFreeString accepts null, and
    // afterwards the pointer is only compared with null, never read.
    auto entity = EntityOf(object);
    BSTR text = nullptr;
    const HRESULT hr = entity->IGetStringAttribute(id, &text);
    SysFreeString(text);
    return hr == S_OK && text != nullptr;
}

using DrtNamingTest = CheckTest;

// Walks one block through naming, removal of single objects, a second naming and the unnaming, and
// asks both the tool's lookup and the host after each stage. The host is asked separately because
// a text could stay on an entity even when the lookup no longer finds an object.
TEST_F(DrtNamingTest, NamingCachesOnEveryEntityAndUnnamingLeavesNothingBehind)
{
    auto body = MakeBlock(10, 20, 30);
    const MILBody named(body.Get());
    // Taken before the edges and faces are collected, since the handles in those lists may hold
    // the body too. They are cleared again before the count is compared at the end.
    const ULONG base = RefCount(body.Get());
    auto edges = EdgesOf(body.Get());
    auto faces = FacesOf(body.Get());

    EXPECT_EQ(DrtNameBody(named).code, 0);
    EXPECT_STREQ(MILGetAttribPrefix(), "DRT_");
    EXPECT_EQ(DrtVisitedBodyCount(), 1);
    ASSERT_EQ(DrtRegisteredBodies().GetCount(), 1);
    EXPECT_EQ(DrtRegisteredBodies().GetAt(0), body.Get());
    ASSERT_NE(DrtEdgeNameDefinition(), nullptr);
    ASSERT_NE(DrtFaceNameDefinition(), nullptr);
    // The ids are kept as numbers because both definitions are null after the unnaming, when the
    // host is still asked about these ids.
    const long edgeId = DrtEdgeNameDefinition()->GetId();
    const long faceId = DrtFaceNameDefinition()->GetId();
    for (auto& edge : edges) {
        const DrtEdgeNameAttrib* attrib = DrtGetEdgeNameAttrib(MILEdge(edge.Get()));
        ASSERT_NE(attrib, nullptr);
        // -1 means not measured yet. A real length cannot be negative, so the mark never collides
        // with a result.
        EXPECT_EQ(attrib->GetLength(), -1.0);
        EXPECT_EQ(attrib->GetFlag(), 0);
        // Starts at 7 so that the 0 below must have been written by DrtEdgeFlag.
        unsigned char flag = 7;
        DrtEdgeFlag(MILEdge(edge.Get()), flag);
        EXPECT_EQ(flag, 0);
    }
    for (auto& face : faces) {
        const DrtFaceNameAttrib* attrib = DrtGetFaceNameAttrib(MILFace(face.Get()));
        ASSERT_NE(attrib, nullptr);
        EXPECT_EQ(attrib->GetArea(), -1.0);
        EXPECT_EQ(attrib->GetPerimeter(), -1.0);
    }
    // An object removed from one edge and one face is gone for them alone; the unnaming below
    // does not meet it again.
    DrtRemoveEdgeNameAttrib(MILEdge(edges[0].Get()));
    DrtRemoveFaceNameAttrib(MILFace(faces[0].Get()));
    EXPECT_EQ(DrtGetEdgeNameAttrib(MILEdge(edges[0].Get())), nullptr);
    EXPECT_EQ(DrtGetFaceNameAttrib(MILFace(faces[0].Get())), nullptr);
    EXPECT_FALSE(HostHoldsText(edges[0].Get(), edgeId));
    EXPECT_FALSE(HostHoldsText(faces[0].Get(), faceId));
    EXPECT_NE(DrtGetEdgeNameAttrib(MILEdge(edges[1].Get())), nullptr);
    EXPECT_NE(DrtGetFaceNameAttrib(MILFace(faces[1].Get())), nullptr);
    EXPECT_TRUE(HostHoldsText(edges[1].Get(), edgeId));

    // The same body named again is registered once.
    EXPECT_EQ(DrtNameBody(named).code, 0);
    EXPECT_EQ(DrtRegisteredBodies().GetCount(), 1);

    EXPECT_EQ(DrtUnnameBody(named).code, 0);
    EXPECT_EQ(MILGetAttribPrefix(), nullptr);
    EXPECT_EQ(DrtEdgeNameDefinition(), nullptr);
    EXPECT_EQ(DrtFaceNameDefinition(), nullptr);
    EXPECT_EQ(DrtVisitedBodyCount(), 0);
    EXPECT_EQ(DrtRegisteredBodies().GetCount(), 0);
    // Covers every edge, including the one whose object was removed earlier and the ones named
    // twice.
    for (auto& edge : edges) EXPECT_FALSE(HostHoldsText(edge.Get(), edgeId));
    for (auto& face : faces) EXPECT_FALSE(HostHoldsText(face.Get(), faceId));
    EXPECT_EQ(DrtGetEdgeNameAttrib(MILEdge(edges[0].Get())), nullptr);
    // An arbitrary start value that shows whether the failed call touches its output.
    double length = 123;
    EXPECT_EQ(DrtEdgeLength(MILEdge(edges[0].Get()), length), DrtNotNamed);
    EXPECT_EQ(length, 123);  // not named: the output is left alone
    edges.clear();
    faces.clear();
    EXPECT_EQ(RefCount(body.Get()), base);  // the naming kept no reference
}

// Every object of a naming is found again from its entity's text through the host alone: the
// text is the object's "%p" address with its document's marker, the document's text asked once
// for the edges and once for the faces.
TEST_F(DrtNamingTest, EachEntityHoldsItsObjectsAddressWithTheOwnersMarker)
{
    auto body = MakeBlock(10, 20, 30);
    // The owner must be in place before the naming, because its text becomes part of what is
    // stored on each entity.
    ObjectOwner owner(body.Get(), "Bracket.crvprt");
    auto edges = EdgesOf(body.Get());
    auto faces = FacesOf(body.Get());
    {
        requestlog::Scope log;
        ASSERT_EQ(DrtNameBody(MILBody(body.Get())).code, 0);
        EXPECT_EQ(requestlog::Count("IEntityOwner::GetOwnerText"), 2);
        // One text per entity: 12 edges and 6 faces of the block make 18.
        EXPECT_EQ(requestlog::Count("IEntity::ISetStringAttribute"), 18);
    }
    // Compares the stored text with one built here from the object's address, then looks the
    // object up through MILGetAttrib, so both the writing and the reading back are covered. A
    // failing ASSERT in a lambda leaves only the lambda, and the loops below go on to the next
    // entity.
    auto expect = [](IUnknown* entity, const MDLAttribDef* definition, const MILAttrib* attrib) {
        char address[32];
        std::snprintf(address, sizeof address, "%p", static_cast<const void*>(attrib));
        const MDLEntity e(EntityOf(entity).Get());
        BSTR text = nullptr;
        ASSERT_EQ(e.GetHostPtr()->IGetStringAttribute(definition->GetId(), &text), S_OK);
        EXPECT_EQ(halvory::com::ToString(text), std::string(address) + "/*Bracket.crvprt*/");
        SysFreeString(text);
        EXPECT_EQ(MILGetAttrib(e, definition), attrib);
    };
    for (auto& edge : edges) {
        const DrtEdgeNameAttrib* attrib = DrtGetEdgeNameAttrib(MILEdge(edge.Get()));
        ASSERT_NE(attrib, nullptr);
        expect(edge.Get(), DrtEdgeNameDefinition(), attrib);
    }
    for (auto& face : faces) {
        const DrtFaceNameAttrib* attrib = DrtGetFaceNameAttrib(MILFace(face.Get()));
        ASSERT_NE(attrib, nullptr);
        expect(face.Get(), DrtFaceNameDefinition(), attrib);
    }
    DrtUnnameBody(MILBody());
}

// With no edge to name, no edge definition is made, and the face functions must still work without
// one.
TEST_F(DrtNamingTest, ABodyWithoutEdgesGetsOnlyFaceObjects)
{
    auto body = BodyOfShape(OcctSphere(3));
    ASSERT_TRUE(body);
    DrtNameBody(MILBody(body.Get()));
    EXPECT_EQ(DrtEdgeNameDefinition(), nullptr);
    ASSERT_NE(DrtFaceNameDefinition(), nullptr);
    auto faces = FacesOf(body.Get());
    ASSERT_EQ(faces.size(), 1u);
    // The perimeter starts at -5 so that the 0 expected below has to be written: a face without
    // edges counts as measured with perimeter 0, not as a failure.
    double perimeter = -5, area = 0;
    EXPECT_EQ(DrtFacePerimeter(MILFace(faces[0].Get()), perimeter), DrtMeasured);
    EXPECT_EQ(perimeter, 0.0);
    EXPECT_EQ(DrtFaceArea(MILFace(faces[0].Get()), area), DrtMeasured);
    // The area of a sphere of radius 3 is 4 * pi * 9, about 113.1.
    EXPECT_NEAR(area, 4 * 3.14159265358979 * 9, 1e-6);
    DrtUnnameBody(MILBody());
    EXPECT_EQ(DrtFaceNameDefinition(), nullptr);
    EXPECT_EQ(MILGetAttribPrefix(), nullptr);
}

TEST_F(DrtNamingTest, EachEdgeIsMeasuredOncePerNaming)
{
    auto body = MakeBlock(10, 20, 30);
    DrtNameBody(MILBody(body.Get()));
    auto faces = FacesOf(body.Get());
    // Opened after the faces are listed and kept to the end of the test, so the counts below add
    // up across both namings.
    requestlog::Scope log;

    double first = 0, again = 0;
    ASSERT_EQ(DrtFacePerimeter(MILFace(faces[0].Get()), first), DrtMeasured);
    // A rectangular face has four edges, and each one costs one length request. Asking again below
    // adds none, as the perimeter is cached.
    EXPECT_EQ(requestlog::Count("ICurve::GetLength"), 4);
    DrtFacePerimeter(MILFace(faces[0].Get()), again);
    EXPECT_EQ(again, first);
    EXPECT_EQ(requestlog::Count("ICurve::GetLength"), 4);

    // All six perimeters: twelve edges, each measured once although every edge has two faces.
    double total = 0;
    for (auto& face : faces) {
        double p = 0;
        DrtFacePerimeter(MILFace(face.Get()), p);
        total += p;
    }
    EXPECT_EQ(requestlog::Count("ICurve::GetLength"), 12);
    // The faces come in equal pairs with perimeters 2 * (10 + 20) = 60, 2 * (10 + 30) = 80 and 2 *
    // (20 + 30) = 100, which gives 480 in all.
    EXPECT_NEAR(total, 2 * (60 + 80 + 100), 1e-9);

    // A new naming measures again.
    DrtUnnameBody(MILBody());
    DrtNameBody(MILBody(body.Get()));
    DrtFacePerimeter(MILFace(faces[0].Get()), again);
    // The 12 requests of the first naming plus 4 for the one face asked now. A length kept from
    // the old naming would leave the count lower.
    EXPECT_EQ(requestlog::Count("ICurve::GetLength"), 16);
}

// The objects of a naming start unmeasured whatever the naming before cached, failures included,
// though each naming's objects take the storage of the last one's.
TEST_F(DrtNamingTest, ANewNamingStartsUnmeasuredWhateverTheLastOneCached)
{
    auto body = MakeBlock(10, 20, 30);
    auto edges = EdgesOf(body.Get());
    auto faces = FacesOf(body.Get());
    ASSERT_EQ(edges.size(), 12u);
    ASSERT_EQ(faces.size(), 6u);
    struct Case {
        const char* name;
        const char* failing;  // request failed throughout the first naming, or none
    };
    // Each case dirties the caches in another way: with good values, with failed lengths that also
    // spoil the perimeters, and with failed areas.
    const Case cases[] = {{"measured", nullptr}, {"lengths failed", "ICurve::GetLength"},
                          {"areas failed", "IFace2::GetArea"}};
    for (const Case& c : cases) {
        DrtNameBody(MILBody(body.Get()));
        if (c.failing) requestlog::InjectFailure(c.failing);
        int failed = 0;
        for (auto& face : faces) {
            double value = 0;
            failed += DrtFaceArea(MILFace(face.Get()), value) == DrtMeasureFailed;
            failed += DrtFacePerimeter(MILFace(face.Get()), value) == DrtMeasureFailed;
        }
        // A failing request spoils one of the two measures on each of the six faces: the perimeter
        // when lengths fail, the area when areas fail. The other measure still succeeds, so the
        // count is 6 and not 12.
        EXPECT_EQ(failed, c.failing ? 6 : 0) << c.name;
        // Any value other than 0 would do; the second naming must show 0 again.
        for (auto& edge : edges) DrtGetEdgeNameAttrib(MILEdge(edge.Get()))->SetFlag(3);
        // Must come before the second naming is measured. A failure seen there can then only be
        // one left over in a cache, not a new one from the host.
        requestlog::ClearInjections();
        DrtUnnameBody(MILBody());

        DrtNameBody(MILBody(body.Get()));
        for (auto& edge : edges) {
            const DrtEdgeNameAttrib* attrib = DrtGetEdgeNameAttrib(MILEdge(edge.Get()));
            ASSERT_NE(attrib, nullptr) << c.name;
            // The raw fields are read before anything is measured in this naming; afterwards they
            // could hold fresh values and prove nothing about the start.
            EXPECT_EQ(attrib->GetLength(), -1.0) << c.name;
            EXPECT_EQ(attrib->GetFlag(), 0) << c.name;
            EXPECT_FALSE(attrib->failed) << c.name;
            double length = 0;
            EXPECT_EQ(DrtEdgeLength(MILEdge(edge.Get()), length), DrtMeasured) << c.name;
            // The order in which the host lists edges is not relied on, so a length may be any of
            // the block's three sides.
            EXPECT_TRUE(std::abs(length - 10) < 1e-9 || std::abs(length - 20) < 1e-9 || std::abs(length - 30) < 1e-9)
                << c.name << ": " << length;
        }
        double areas = 0, perimeters = 0;
        for (auto& face : faces) {
            const DrtFaceNameAttrib* attrib = DrtGetFaceNameAttrib(MILFace(face.Get()));
            ASSERT_NE(attrib, nullptr) << c.name;
            EXPECT_EQ(attrib->GetArea(), -1.0) << c.name;
            EXPECT_EQ(attrib->GetPerimeter(), -1.0) << c.name;
            EXPECT_FALSE(attrib->areaFailed || attrib->perimeterFailed) << c.name;
            double area = 0, perimeter = 0;
            EXPECT_EQ(DrtFaceArea(MILFace(face.Get()), area), DrtMeasured) << c.name;
            EXPECT_EQ(DrtFacePerimeter(MILFace(face.Get()), perimeter), DrtMeasured) << c.name;
            areas += area;
            perimeters += perimeter;
        }
        // The block's faces measure 10 * 20, 10 * 30 and 20 * 30, each twice, which gives 2200.
        EXPECT_NEAR(areas, 2 * (200 + 300 + 600), 1e-6) << c.name;
        EXPECT_NEAR(perimeters, 2 * (60 + 80 + 100), 1e-9) << c.name;
        DrtUnnameBody(MILBody());
    }
}

// Follows the visited body through four states: none named, one named, another named over it, and
// none again.
TEST_F(DrtNamingTest, ChecksVisitOnlyTheBodyNamedNow)
{
    DrtParameters p;
    // An absolute bound of 100 lies far above the longest edge, 6, so every visited edge is
    // reported and the records show exactly which body was walked.
    p.SetThreshold(100);
    p.SetAbsolute(1);
    p.SetLengthTolerance(1e-8);
    DrtResultList<DrtShortEdge> results;

    // Nothing named yet: nothing visited.
    EXPECT_EQ(DrtFindShortEdgesOfBodies(p, results).code, 0);
    EXPECT_EQ(results.GetCount(), 0);

    auto a = MakeBlock(1, 2, 3);
    auto b = BodyOfShape(OcctBox(4, 5, 6));
    auto aEdges = EdgesOf(a.Get());
    DrtNameBody(MILBody(a.Get()));
    // A run that stopped without unnaming leaves a named: naming b unnames it first.
    DrtNameBody(MILBody(b.Get()));
    EXPECT_EQ(DrtRegisteredBodies().GetCount(), 1);
    EXPECT_EQ(DrtRegisteredBodies().GetAt(0), b.Get());
    for (auto& edge : aEdges) EXPECT_EQ(DrtGetEdgeNameAttrib(MILEdge(edge.Get())), nullptr);

    // Body a is passed while b is the one named. The twelve records must hold edges of b, which
    // the loop below checks by comparing host pointers.
    EXPECT_EQ(DrtFindShortEdges(MILBody(a.Get()), p, results).code, 0);
    ASSERT_EQ(results.GetCount(), 12);
    auto bEdges = EdgesOf(b.Get());
    for (int i = 0; i < results.GetCount(); ++i) {
        IEdge* edge = nullptr;
        results.GetAt(i)->GetEdge(edge);
        EXPECT_NE(std::find_if(bEdges.begin(), bEdges.end(), [&](auto& e) { return e.Get() == edge; }), bEdges.end());
    }
    DrtClearResults(results);

    // After unnaming a check visits nothing, not even the body it is handed.
    DrtUnnameBody(MILBody());
    int notified = 0;
    // The callback is a plain function pointer, so its lambda cannot capture the local counter. It
    // reaches it through this static pointer, which is valid to use only while this test runs.
    static int* counter = nullptr;
    counter = &notified;
    // Returning 1 lets a check go on, so a count of 0 at the end means that no phase was
    // announced, not that the run was stopped.
    DrtSetProgressCallback([](int, void*) -> unsigned char { ++*counter; return 1; }, nullptr);
    EXPECT_EQ(DrtFindShortEdges(MILBody(b.Get()), p, results).code, 0);
    DrtResultList<DrtSmallFace> small;
    EXPECT_EQ(DrtFindSmallFaces(MILBody(b.Get()), p, small).code, 0);
    EXPECT_EQ(results.GetCount(), 0);
    EXPECT_EQ(small.GetCount(), 0);
    EXPECT_EQ(notified, 0);
}

}  // namespace
