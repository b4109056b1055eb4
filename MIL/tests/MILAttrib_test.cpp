/*
 * Checks how attribute objects are attached to an entity, looked up, detached and refused.
 * Constructing a Mark attaches it, and the entity then carries the object's printed address as the
 * attribute text, which lookups turn back into a pointer. The tests therefore compare that text,
 * write texts of their own, and switch the owner between attaching and looking up. A counter of
 * live Mark objects shows whether a call deleted the object or only removed the attribute.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "MIL/MILAttrib.h"
#include "MIL/tests/MilAttribFixture.h"

namespace {

using halvory::test::MilAttribTest;

int g_liveMarks = 0;

class Mark : public MOD_ATTRIB {
public:
    Mark(const MDLEntity& entity, const MDLAttribDef* def, int v) : MOD_ATTRIB(entity, def), value(v) { ++g_liveMarks; }
    ~Mark() override { --g_liveMarks; }
    int value;
};

class MILAttribTest : public MilAttribTest {
protected:
    void SetUp() override
    {
        MilAttribTest::SetUp();
        g_liveMarks = 0;
        def.reset(MOD_ATTRIB_DEF::Create("TRV_AFR_FACEDIFF_ATTRIBUTE", face));
        ASSERT_NE(def, nullptr);
    }
    std::unique_ptr<MOD_ATTRIB_DEF> def;
};

TEST_F(MILAttribTest, AttachedObjectsAreFoundAndDetached)
{
    auto* mark = new Mark(face, def.get(), 42);
    char expected[32];
    // The cast to MILAttrib* comes before the cast to void*, because the stored text is the
    // address of that base, which need not equal the address of the whole Mark.
    std::snprintf(expected, sizeof expected, "%p", static_cast<const void*>(static_cast<MILAttrib*>(mark)));
    EXPECT_EQ(Raw(face, def.get()), expected);
    EXPECT_EQ(MILGetAttrib(face, def.get()), mark);
    EXPECT_EQ(static_cast<Mark*>(MILGetAttrib(face, def.get()))->value, 42);

    MDLEntity other(halvory::test::EntityOf(faces[1].Get()).Get());
    EXPECT_EQ(MILGetAttrib(other, def.get()), nullptr);
    EXPECT_FALSE(MILRemoveAttrib(other, def.get()));

    bool removed = false;
    EXPECT_EQ(MILDetachAttrib(face, def.get(), false, &removed), mark);
    EXPECT_TRUE(removed);
    EXPECT_EQ(MILGetAttrib(face, def.get()), nullptr);
    EXPECT_EQ(g_liveMarks, 1);
    delete mark;

    new Mark(face, def.get(), 7);
    removed = false;
    // With the delete flag set the object is destroyed, so null comes back even on success; only
    // removed tells this from finding nothing attached.
    EXPECT_EQ(MILDetachAttrib(face, def.get(), true, &removed), nullptr);
    EXPECT_TRUE(removed);
    EXPECT_EQ(g_liveMarks, 0);
    EXPECT_EQ(MILGetAttrib(face, def.get()), nullptr);

    removed = false;
    EXPECT_EQ(MILDetachAttrib(face, def.get(), true, &removed), nullptr);
    EXPECT_FALSE(removed);

    auto* kept = new Mark(face, def.get(), 1);
    EXPECT_TRUE(MILRemoveAttrib(face, def.get()));
    EXPECT_EQ(g_liveMarks, 1);  // removing the attribute leaves the object alone
    delete kept;
}

TEST_F(MILAttribTest, TextsThatNameNoLiveObjectAreRefused)
{
    // An object deleted without being detached leaves its address behind.
    auto* gone = new Mark(MDLEntity(halvory::test::EntityOf(faces[2].Get()).Get()), def.get(), 0);
    char stale[32];
    std::snprintf(stale, sizeof stale, "%p", static_cast<const void*>(static_cast<MILAttrib*>(gone)));
    delete gone;

    Mark live(face, def.get(), 5);
    char liveText[32];
    std::snprintf(liveText, sizeof liveText, "%p", static_cast<const void*>(static_cast<MILAttrib*>(&live)));

    const std::string forged[] = {
        stale,
        "0x1234",
        "0xdeadbeef",
        std::string(liveText) + "x",
        " " + std::string(liveText) + " 1",
        "(nil)",
        "",
        "not an address",
    };
    MDLEntity target(halvory::test::EntityOf(faces[3].Get()).Get());
    for (const std::string& text : forged) {
        MILSetAttribText(text.c_str(), target, def.get());
        EXPECT_EQ(MILGetAttrib(target, def.get()), nullptr) << text;
        bool removed = false;
        EXPECT_EQ(MILDetachAttrib(target, def.get(), true, &removed), nullptr) << text;
        EXPECT_FALSE(removed) << text;
    }
    MILSetAttribText(liveText, target, def.get());
    EXPECT_EQ(MILGetAttrib(target, def.get()), &live);
    // live is on the stack, so it must be taken off with MILRemoveAttrib, which leaves the object
    // alone; detaching with the delete flag would delete a local variable.
    MILRemoveAttrib(target, def.get());
    MILRemoveAttrib(face, def.get());
}

TEST_F(MILAttribTest, AnObjectAttachedUnderOneOwnerIsNotFoundUnderAnother)
{
    // Declared outside the block so that the object outlives owner A. The null lookup under B then
    // comes from the change of owner, not from a deleted object.
    std::unique_ptr<Mark> mark;
    {
        halvory::test::TestOwner owner(body.Get(), "A");
        mark = std::make_unique<Mark>(face, def.get(), 1);
        EXPECT_EQ(MILGetAttrib(face, def.get()), mark.get());
    }
    halvory::test::TestOwner other(body.Get(), "B");
    EXPECT_EQ(MILGetAttrib(face, def.get()), nullptr);
    EXPECT_FALSE(MILRemoveAttrib(face, def.get()));
}

}  // namespace
