/*
 * Checks how text attributes are named, defined, written, read and removed on host entities. A
 * definition joins the global prefix to a name and asks the host for an identifier; texts are then
 * stored under that definition, followed by a marker when the entity has an owner. The request log
 * shows how often the host was really asked, and injected failures stand for a host that refuses.
 * Most tests use the fixture's body, face and prefix, and the cached curve and surface definitions
 * are global state that MILDefineCacheAttribs sets up and MILFreeCacheAttribs drops.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "MIL/CV/MDL/MDLBody.h"
#include "MIL/MDLAttribDef.h"
#include "MIL/tests/MilAttribFixture.h"

namespace {

using halvory::test::ComPtr;
using halvory::test::MilAttribTest;
namespace requestlog = halvory::platform::requestlog;

// Takes ownership of a text returned by the MILGet functions and frees it with delete[]. A null
// result becomes "<null>", so that a missing text can be told from a stored empty one.
std::string Taken(char* text)
{
    std::unique_ptr<char[]> owned(text);
    return text ? std::string(text) : std::string("<null>");
}

TEST(MILAttribPrefixTest, PrefixIsACopyUntilFreed)
{
    char name[] = "DRT_";
    MILSetAttribPrefix(name);
    // Changing the caller's buffer after the call shows whether the prefix was copied or merely
    // pointed to.
    name[0] = 'X';
    EXPECT_STREQ(MILGetAttribPrefix(), "DRT_");
    MILSetAttribPrefix("TRV_KX_");
    EXPECT_STREQ(MILGetAttribPrefix(), "TRV_KX_");
    MILFreeAttribPrefix();
    EXPECT_EQ(MILGetAttribPrefix(), nullptr);
    // Freeing twice is allowed; the second call finds no prefix.
    MILFreeAttribPrefix();
}

TEST_F(MilAttribTest, CacheDefinitionsArePrefixedAndTakenNamesGetADigit)
{
    ASSERT_TRUE(HostAccepts(face, prefix + "TRV_AFR_MIL_CURVE_ATTRIB_DEF"));  // taken beforehand
    requestlog::Scope log;
    MILDefineCacheAttribs(face);
    ASSERT_NE(MILCurveAttribDef(), nullptr);
    ASSERT_NE(MILSurfaceAttribDef(), nullptr);
    EXPECT_NE(MILCurveAttribDef()->GetId(), MILSurfaceAttribDef()->GetId());
    // Three requests for two definitions: the curve name is refused, the curve name with 1 is
    // accepted, and the surface name is accepted at once.
    EXPECT_EQ(requestlog::Names(), (std::vector<std::string>{"IEntity::IDefineStringAttribute",
                                                             "IEntity::IDefineStringAttribute",
                                                             "IEntity::IDefineStringAttribute"}));
    // The curve definition took the name with 1 appended, the surface one its own name.
    EXPECT_FALSE(HostAccepts(face, prefix + "TRV_AFR_MIL_CURVE_ATTRIB_DEF1"));
    EXPECT_FALSE(HostAccepts(face, prefix + "TRV_AFR_MIL_SURFACE_ATTRIB_DEF"));
    // Still free, so the surface definition did not use up a digit.
    EXPECT_TRUE(HostAccepts(face, prefix + "TRV_AFR_MIL_SURFACE_ATTRIB_DEF1"));

    const MDLAttribDef* curve = MILCurveAttribDef();
    MILDefineCacheAttribs(face);
    // A second call keeps the definitions that exist. The same pointer comes back, so pointers
    // held by callers stay good until MILFreeCacheAttribs.
    EXPECT_EQ(MILCurveAttribDef(), curve);
    MILFreeCacheAttribs();
    EXPECT_EQ(MILCurveAttribDef(), nullptr);
    EXPECT_EQ(MILSurfaceAttribDef(), nullptr);
}

TEST_F(MilAttribTest, ModDefinitionsNeedAPrefix)
{
    std::unique_ptr<MOD_ATTRIB_DEF> def(MOD_ATTRIB_DEF::Create("TRV_AFR_FACEDIFF_ATTRIBUTE", face));
    ASSERT_NE(def, nullptr);
    EXPECT_NE(def->GetId(), 0);
    // The host refuses the prefixed name because Create has already taken it.
    EXPECT_FALSE(HostAccepts(face, prefix + "TRV_AFR_FACEDIFF_ATTRIBUTE"));

    MILFreeAttribPrefix();
    requestlog::Scope log;
    EXPECT_EQ(MOD_ATTRIB_DEF::Create("TRV_AFR_FACEDIFF_ATTRIBUTE", face), nullptr);
    // Without a prefix Create gives up before it reaches the host, so no unprefixed name is ever
    // defined.
    EXPECT_TRUE(requestlog::Names().empty());
}

TEST_F(MilAttribTest, RefusedOrUnaskableDefinitionsGetNoIdentifier)
{
    MDLAttribDef nullEntity((prefix + "A").c_str(), MDLEntity());
    EXPECT_EQ(nullEntity.GetId(), 0);
    // Two requests will fail: the one for the name ending in B, then the curve request of the
    // first MILDefineCacheAttribs. The second MILDefineCacheAttribs meets a working host and shows
    // that a failed attempt can be repeated.
    requestlog::InjectFailure("IEntity::IDefineStringAttribute", E_FAIL, 2);
    MDLAttribDef failed((prefix + "B").c_str(), face);
    EXPECT_EQ(failed.GetId(), 0);
    MILDefineCacheAttribs(face);  // the host fails it: nothing is kept
    EXPECT_EQ(MILCurveAttribDef(), nullptr);
    MILDefineCacheAttribs(face);
    EXPECT_NE(MILCurveAttribDef(), nullptr);
    EXPECT_NE(MILSurfaceAttribDef(), nullptr);
}

TEST_F(MilAttribTest, TextsCarryTheOwnerMarker)
{
    std::unique_ptr<MDLAttribDef> def(MDLAttribDef::CreatePrefixed("TEXTS", face));
    {
        halvory::test::TestOwner owner(body.Get(), "Part1.crvprt");
        MILSetAttribText("plane 0 0 1", face, def.get());
        // The raw value holds the text and the marker together; MILGetAttribText checks the marker
        // against the current owner and strips it.
        EXPECT_EQ(Raw(face, def.get()), "plane 0 0 1/*Part1.crvprt*/");
        EXPECT_EQ(Taken(MILGetAttribText(face, def.get())), "plane 0 0 1");
    }
    {
        halvory::test::TestOwner other(body.Get(), "Part2.crvprt");
        // The stored marker names Part1 while the owner is now Part2, so the text counts as
        // absent, although it is still stored on the face.
        EXPECT_EQ(Taken(MILGetAttribText(face, def.get())), "<null>");
        MILSetAttribText("", face, def.get());
        // An empty text is stored as the marker alone and reads back as empty, not as null.
        EXPECT_EQ(Taken(MILGetAttribText(face, def.get())), "");
    }
    // Without an owner the text is stored and read as it is.
    MILSetAttribText("cyl", face, def.get());
    EXPECT_EQ(Raw(face, def.get()), "cyl");
    EXPECT_EQ(Taken(MILGetAttribText(face, def.get())), "cyl");
    EXPECT_TRUE(MILRemoveAttribText(face, def.get()));
    // The result tells whether there was a text to remove, so a repeat answers false.
    EXPECT_FALSE(MILRemoveAttribText(face, def.get()));
    EXPECT_EQ(Taken(MILGetAttribText(face, def.get())), "<null>");

    // With a null entity or a null definition, setting does nothing and reading answers null.
    MILSetAttribText("x", MDLEntity(), def.get());
    EXPECT_EQ(MILGetAttribText(MDLEntity(), def.get()), nullptr);
    MILSetAttribText("x", face, nullptr);
    EXPECT_EQ(MILGetAttribText(face, nullptr), nullptr);
}

// A writer of many texts stores on each entity what MILSetAttribText stores there, whatever
// owner the entity has, of whatever length the texts are, and asks an owner object for its text
// once however many entities it owns (again where it gave none).
TEST_F(MilAttribTest, AWriterStoresWhatSetAttribTextStores)
{
    // Two definitions on the same entities: one is written text by text with MILSetAttribText, the
    // other through the writer, and the raw values are compared afterwards.
    std::unique_ptr<MDLAttribDef> single(MDLAttribDef::CreatePrefixed("SINGLE", face));
    std::unique_ptr<MDLAttribDef> many(MDLAttribDef::CreatePrefixed("MANY", face));
    auto edges = halvory::test::EdgesOf(body.Get());
    std::vector<MDLEntity> entities;
    for (auto& f : faces) entities.emplace_back(halvory::test::EntityOf(f.Get()).Get());
    for (auto& e : edges) entities.emplace_back(halvory::test::EntityOf(e.Get()).Get());
    // Six faces and twelve edges of the block; the expected counts of 18 below rest on this.
    ASSERT_EQ(entities.size(), 18u);
    // Texts of three lengths in turn, so that the string kept for the host changes length.
    const std::string texts[] = {"0x5a5a", "0x12345678", "", "0x5b5b"};

    enum Owner { kNone, kObjectEach, kOneObject, kOneObjectFailing };
    struct Case {
        const char* name;
        Owner owner;
        const char* marker;  // the marker every text carries
        int ownerTexts;      // requests for the owner's text while the writer writes them all
    };
    // The writer can reuse an owner's text as long as it meets the same owner object. New objects
    // each time cost 18 requests and one shared object costs 1, but a failed request leaves
    // nothing to reuse and is repeated for each entity.
    const Case cases[] = {
        {"no owner", kNone, "", 0},
        {"a new owner object each time", kObjectEach, "/*Part1.crvprt*/", 18},
        {"one owner object", kOneObject, "/*Part2.crvprt*/", 1},
        {"an owner object without text, asked again each time", kOneObjectFailing, "", 18},
    };
    for (const Case& c : cases) {
        std::unique_ptr<halvory::test::TestOwner> each;
        std::unique_ptr<halvory::test::ObjectOwner> one;
        if (c.owner == kObjectEach) each = std::make_unique<halvory::test::TestOwner>(body.Get(), "Part1.crvprt");
        if (c.owner != kNone && c.owner != kObjectEach)
            one = std::make_unique<halvory::test::ObjectOwner>(body.Get(), "Part2.crvprt");
        // The reference texts are written under the same failure, so both definitions end up with
        // bare texts.
        if (c.owner == kOneObjectFailing) requestlog::InjectFailure("IEntityOwner::GetOwnerText");
        for (size_t i = 0; i < entities.size(); ++i)
            MILSetAttribText(texts[i % 4].c_str(), entities[i], single.get());
        {
            requestlog::Scope log;
            if (c.owner == kOneObjectFailing) requestlog::InjectFailure("IEntityOwner::GetOwnerText");
            MILAttribTextWriter writer(many.get());
            for (size_t i = 0; i < entities.size(); ++i) writer.Write(texts[i % 4], entities[i].GetHostPtr());
            const auto names = requestlog::Names();
            EXPECT_EQ(std::count(names.begin(), names.end(), "IEntityOwner::GetOwnerText"), c.ownerTexts) << c.name;
            // Reusing the owner's text must not merge or skip writes: each entity still gets its
            // own request, the empty texts included.
            EXPECT_EQ(std::count(names.begin(), names.end(), "IEntity::ISetStringAttribute"), 18) << c.name;
        }
        for (size_t i = 0; i < entities.size(); ++i) {
            // Compared with the literal expectation first, then with the other definition, so that
            // a mistake common to both ways of writing would still show.
            EXPECT_EQ(Raw(entities[i], many.get()), texts[i % 4] + c.marker) << c.name << ", entity " << i;
            EXPECT_EQ(Raw(entities[i], many.get()), Raw(entities[i], single.get())) << c.name << ", entity " << i;
        }
        requestlog::ClearInjections();
    }

    // An entity whose owner is not the one the writer met before takes its own owner's marker.
    auto other = halvory::test::MakeBlock(1, 2, 3);
    const MDLEntity otherFace(halvory::test::EntityOf(halvory::test::FacesOf(other.Get())[0].Get()).Get());
    halvory::test::ObjectOwner first(body.Get(), "First.crvprt");
    halvory::test::ObjectOwner second(other.Get(), "Second.crvprt");
    // One writer goes from the first body to the second and back. A writer that kept the first
    // owner's text without comparing owners would put the wrong marker on otherFace.
    MILAttribTextWriter writer(many.get());
    writer.Write("0x1", face.GetHostPtr());
    writer.Write("0x2", otherFace.GetHostPtr());
    writer.Write("0x3", entities[1].GetHostPtr());
    EXPECT_EQ(Raw(face, many.get()), "0x1/*First.crvprt*/");
    EXPECT_EQ(Raw(otherFace, many.get()), "0x2/*Second.crvprt*/");
    EXPECT_EQ(Raw(entities[1], many.get()), "0x3/*First.crvprt*/");
    EXPECT_EQ(Taken(MILGetAttribText(otherFace, many.get())), "0x2");

    // Nothing for a null entity or definition.
    writer.Write("0x4", nullptr);
    MILAttribTextWriter none(nullptr);
    none.Write("0x5", face.GetHostPtr());
    // Neither call touched the face: its text is still the one from the first write.
    EXPECT_EQ(Raw(face, many.get()), "0x1/*First.crvprt*/");
}

TEST_F(MilAttribTest, CachedCurveAndSurfaceTexts)
{
    auto edges = halvory::test::EdgesOf(body.Get());
    ASSERT_FALSE(edges.empty());
    MDLEntity edge(halvory::test::EntityOf(edges[0].Get()).Get());
    EXPECT_EQ(Taken(MILGetSurfaceAttribText(face)), "<null>");
    MILSetSurfaceAttribText("PLANE", face);
    MILSetCurveAttribText("LINE", edge);
    EXPECT_EQ(Taken(MILGetSurfaceAttribText(face)), "PLANE");
    EXPECT_EQ(Taken(MILGetCurveAttribText(edge)), "LINE");
    EXPECT_EQ(Taken(MILGetCurveAttribText(face)), "<null>");  // the definitions are distinct

    // The texts follow a copy of the body.
    ComPtr<IBody2> copy;
    ASSERT_EQ(body->ICopy(copy.Put()), S_OK);
    // Faces of the copy are found by position, the first one answering to the original face.
    auto copied = halvory::test::FacesOf(copy.Get());
    MDLEntity copiedFace(halvory::test::EntityOf(copied[0].Get()).Get());
    EXPECT_EQ(Taken(MILGetSurfaceAttribText(copiedFace)), "PLANE");

    MILRemoveSurfaceAttrib(face);
    MILRemoveCurveAttrib(edge);
    EXPECT_EQ(Taken(MILGetSurfaceAttribText(face)), "<null>");
    EXPECT_EQ(Taken(MILGetCurveAttribText(edge)), "<null>");
}

TEST_F(MilAttribTest, ClearingABodyRemovesEveryCachedText)
{
    auto edges = halvory::test::EdgesOf(body.Get());
    ASSERT_EQ(edges.size(), 12u);
    for (auto& f : faces) MILSetSurfaceAttribText("PLANE", MDLEntity(halvory::test::EntityOf(f.Get()).Get()));
    for (auto& e : edges) MILSetCurveAttribText("LINE", MDLEntity(halvory::test::EntityOf(e.Get()).Get()));
    ComPtr<IBody2> copy;
    // Copied before the clearing, so the copy carries the texts and can show that
    // MILClearCacheAttribs stays within the body it is given.
    ASSERT_EQ(body->ICopy(copy.Put()), S_OK);

    MILClearCacheAttribs(MDLBody(body.Get()));
    for (auto& f : faces)
        EXPECT_EQ(Taken(MILGetSurfaceAttribText(MDLEntity(halvory::test::EntityOf(f.Get()).Get()))), "<null>");
    for (auto& e : edges)
        EXPECT_EQ(Taken(MILGetCurveAttribText(MDLEntity(halvory::test::EntityOf(e.Get()).Get()))), "<null>");
    auto copiedEdges = halvory::test::EdgesOf(copy.Get());
    EXPECT_EQ(Taken(MILGetCurveAttribText(MDLEntity(halvory::test::EntityOf(copiedEdges[0].Get()).Get()))), "LINE");
    MILClearCacheAttribs(MDLBody());  // a null body has nothing to clear
}

TEST_F(MilAttribTest, AllEdgesAddsOnlyTheMissingOnes)
{
    auto edges = halvory::test::EdgesOf(body.Get());
    const ULONG base = halvory::test::RefCount(body.Get());
    {
        MILEntityList list;
        // Two edges are in the list beforehand. GetAllEdges must recognise them and add the other
        // ten, giving 12 and not 14.
        list.Add(edges[3].Get());
        list.Add(edges[7].Get());
        MILResult<int> all = MDLBody(body.Get()).GetAllEdges(list);
        EXPECT_EQ(all.status, MIL_STATUS_OK);
        // The value is the length of the list afterwards, not the number of edges added.
        EXPECT_EQ(all.value, 12);
        EXPECT_EQ(list.GetCount(), 12);
        // One reference for each of the 12 items, including the two added by hand; they are all
        // released when the list goes out of scope.
        EXPECT_EQ(halvory::test::RefCount(body.Get()), base + 12);
        MILEntityList none;
        const MILResult<int> null = MDLBody().GetAllEdges(none);
        EXPECT_EQ(null.status, MIL_STATUS_NULL_ENTITY);
        EXPECT_EQ(null.value, 0);
    }
    EXPECT_EQ(halvory::test::RefCount(body.Get()), base);
}

}  // namespace

TEST_F(MilAttribTest, ANameDefinedBeforeGetsItsIdentifierBack)
{
    const std::string name = prefix + "REUSED";
    int first = 0;
    {
        MDLAttribDef def(name.c_str(), face);
        // The definition object dies here, yet its name and identifier must stay known for the
        // loop below.
        first = def.GetId();
    }
    // Zero means no identifier, and comparing the runs with it would prove nothing.
    ASSERT_NE(first, 0);
    requestlog::Scope log;
    for (int run = 0; run < 100; ++run) {
        std::unique_ptr<MOD_ATTRIB_DEF> def(MOD_ATTRIB_DEF::Create("REUSED", face));
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->GetId(), first);
    }
    // All 100 definitions were answered from what was remembered, without asking the host.
    EXPECT_TRUE(requestlog::Names().empty());
    // No further name was taken from the host; another name still gets its own identifier.
    EXPECT_TRUE(HostAccepts(face, name + "1"));
    MDLAttribDef other((prefix + "OTHER").c_str(), face);
    EXPECT_NE(other.GetId(), 0);
    EXPECT_NE(other.GetId(), first);
    // A null entity still answers no identifier.
    MDLAttribDef none(name.c_str(), MDLEntity());
    EXPECT_EQ(none.GetId(), 0);
}
