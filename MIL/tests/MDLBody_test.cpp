/*
 * Exercises the face and edge listing of MDLBody and the entity request of MDLFace on a block body
 * from the test host. The fixture catches reported messages in a vector, and the tests make named
 * host requests fail or answer differently, then compare status, value, list contents and message
 * text. Reference counts on the body are the second measure: tests state them relative to the
 * count taken in SetUp, and TearDown expects that count again, so handles and lists must be gone
 * by then.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MIL/CV/MDL/MDLBody.h"
#include "MIL/CV/MDL/MDLFace.h"
#include "MIL/MILError.h"
#include "MIL/tests/MilHostBodies.h"
#include "platform/win/RequestLog.h"

namespace {

using halvory::test::ComPtr;
using halvory::test::RefCount;
namespace requestlog = halvory::platform::requestlog;

// The error callback is a plain function without access to the fixture, so it reaches the running
// test's vector through this pointer.
std::vector<std::string>* g_messages = nullptr;

int Keep(int level, const void* data)
{
    // Messages of other levels are dropped, though the callback still answers 1 for them.
    if (level == 0) g_messages->push_back(static_cast<const char*>(data));
    return 1;
}

class MDLBodyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the callback is installed, because Keep uses the pointer without a null
        // check.
        g_messages = &messages;
        MILSetErrorCallback(Keep, nullptr);
        body = halvory::test::MakeBlock();
        ASSERT_TRUE(body);
        base = RefCount(body.Get());
    }
    void TearDown() override
    {
        // The callback goes first, so no message can arrive at Keep once the pointer is null.
        MILSetErrorCallback(nullptr, nullptr);
        g_messages = nullptr;
        EXPECT_EQ(RefCount(body.Get()), base);
    }
    // The description of a message, between "MIL : " and the line feed.
    static std::string Description(const std::string& message)
    {
        // "MIL : Accessing Null Entity" followed by a line feed gives "Accessing Null Entity".
        // Without a line feed, find returns npos and substr stops at the end, so the whole rest
        // comes back.
        const std::string head = "MIL : ";
        if (message.rfind(head, 0) != 0) return "<bad head>";
        return message.substr(head.size(), message.find('\n') - head.size());
    }

    std::vector<std::string> messages;
    ComPtr<IBody2> body;
    ULONG base = 0;
};

TEST_F(MDLBodyTest, AllFacesAddsEveryFaceWithItsOwnReference)
{
    MILEntityList list;
    MILResult<int> all = MDLBody(body.Get()).GetAllFaces(list);
    EXPECT_EQ(all.status, MIL_STATUS_OK);
    EXPECT_EQ(all.value, 6);
    EXPECT_EQ(list.GetCount(), 6);
    // Each listed face keeps one count on the body, hence six more than the baseline.
    EXPECT_EQ(RefCount(body.Get()), base + 6);
    list.RemoveAll();
    EXPECT_TRUE(messages.empty());
}

TEST_F(MDLBodyTest, FailingRequestsReportTheirTextAndLeaveTheListAlone)
{
    // Each failure as GetAllFaces reports it and as FetchFaces (the check naming's fetch) does:
    // each names the call that met it.
    struct Case {
        const char* request;
        bool fetch;
        int status;
        const char* description;
    };
    const Case cases[] = {
        {"IBody2::GetFaceCount", false, MIL_STATUS_API_FAILURE, "CV API Failure: [ IBody::GetFaceCount in MDLBody::GetNumFaces() ]"},
        {"IBody2::EnumFaces", false, MIL_STATUS_API_FAILURE, "CV API Failure: [ IBody::EnumFaces in MDLBody::GetAllFaces() ]"},
        // The fetch step keeps the old layer's own wording.
        {"IEnumFaces2::Next", false, MIL_STATUS_API_FAILURE, "Corvane API Failure : [ IEnumFaces::Next() in MOD_BODY::all_faces() ]"},
        {"IBody2::GetFaceCount", true, MIL_STATUS_API_FAILURE, "CV API Failure: [ IBody::GetFaceCount in MDLBody::GetNumFaces() ]"},
        {"IBody2::EnumFaces", true, MIL_STATUS_API_FAILURE, "CV API Failure: [ IBody::EnumFaces in MDLBody::FetchFaces() ]"},
        {"IEnumFaces2::Next", true, MIL_STATUS_API_FAILURE, "CV API Failure: [ IEnumFaces::Next() in MDLBody::FetchFaces() ]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.request) + (c.fetch ? " fetched" : " listed"));
        messages.clear();
        requestlog::Scope log;
        requestlog::InjectFailure(c.request, E_FAIL, 1);
        MILEntityList list;
        std::vector<ComPtr<IFace2>> fetched;
        // Just one of the two containers is handed over; the other stays empty, so both emptiness
        // checks below hold for either kind of call.
        MILResult<int> all = c.fetch ? MDLBody(body.Get()).FetchFaces(fetched) : MDLBody(body.Get()).GetAllFaces(list);
        EXPECT_EQ(all.status, c.status);
        EXPECT_EQ(all.value, 0);
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_TRUE(fetched.empty());
        // An assertion, not an expectation, since messages[0] is read next.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(Description(messages[0]), c.description);
        // The line number is left out of the comparison, so edits to MDLBody.cpp do not break the
        // test.
        EXPECT_NE(messages[0].find("MDLBody.cpp>  Line <"), std::string::npos);
    }
}

// The face count decides the fetch: 0 asks nothing further; more faces than the enumerator
// gives (the block has six) is a failed fetch that keeps nothing.
TEST_F(MDLBodyTest, FaceCountDecidesTheFetch)
{
    struct Case {
        double count;
        int status;
        std::vector<std::string> requests;
        const char* reported;
    };
    const Case cases[] = {
        {0, MIL_STATUS_OK, {"IBody2::GetFaceCount"}, nullptr},
        {7, MIL_STATUS_API_FAILURE, {"IBody2::GetFaceCount", "IBody2::EnumFaces", "IEnumFaces2::Next"},
         "Corvane API Failure : [ IEnumFaces::Next() in MOD_BODY::all_faces() ]"},
    };
    for (const Case& c : cases) {
        messages.clear();
        requestlog::Scope log;
        requestlog::InjectAnswer("IBody2::GetFaceCount", c.count, 1);
        MILEntityList list;
        MILResult<int> all = MDLBody(body.Get()).GetAllFaces(list);
        EXPECT_EQ(all.status, c.status) << c.count;
        EXPECT_EQ(all.value, 0) << c.count;
        EXPECT_EQ(list.GetCount(), 0) << c.count;
        // Compares the requests in order and number: with a count of 0, an EnumFaces request would
        // fail here.
        EXPECT_EQ(requestlog::Names(), c.requests) << c.count;
        ASSERT_EQ(messages.size(), c.reported ? 1u : 0u) << c.count;
        if (c.reported) {
            EXPECT_EQ(Description(messages[0]), c.reported);
        }
    }
}

TEST_F(MDLBodyTest, NullHandlesReportOnce)
{
    MILEntityList list;
    EXPECT_EQ(MDLBody().GetAllFaces(list).status, MIL_STATUS_NULL_ENTITY);
    MILResult<MDLEntity> entity = MDLFace().GetEntity();
    EXPECT_EQ(entity.status, MIL_STATUS_NULL_ENTITY);
    EXPECT_TRUE(entity.value.IsNull());
    // The edges of no body: a null entity like every other query, not an empty success.
    const MILResult<int> edges = MDLBody().GetAllEdges(list);
    EXPECT_EQ(edges.status, MIL_STATUS_NULL_ENTITY);
    EXPECT_EQ(edges.value, 0);
    ASSERT_EQ(messages.size(), 3u);
    for (const std::string& m : messages) EXPECT_EQ(Description(m), "Accessing Null Entity");
    // Messages stand in call order, so the second one belongs to MDLFace::GetEntity.
    EXPECT_NE(messages[1].find("MDLFace.cpp>  Line <"), std::string::npos);
}

TEST_F(MDLBodyTest, FaceEntityIsCountedAndFailingEdgeRequestsStaySilent)
{
    auto faces = halvory::test::FacesOf(body.Get());
    {
        MILResult<MDLEntity> entity = MDLFace(faces[0].Get()).GetEntity();
        EXPECT_EQ(entity.status, MIL_STATUS_OK);
        EXPECT_FALSE(entity.value.IsNull());
        // Six counts from the faces held above and a seventh from the entity, which lets go at the
        // end of this block.
        EXPECT_EQ(RefCount(body.Get()), base + 6 + 1);
    }
    faces.clear();
    // Unlike a null handle, a failing edge request ends as an empty success: status OK, value 0,
    // no message.
    for (const char* request : {"IBody2Ex::GetEdgeCount", "IBody2Ex::IGetEdges"}) {
        requestlog::Scope log;
        requestlog::InjectFailure(request, E_FAIL, 1);
        MILEntityList list;
        MILResult<int> all = MDLBody(body.Get()).GetAllEdges(list);
        EXPECT_EQ(all.status, MIL_STATUS_OK) << request;
        EXPECT_EQ(all.value, 0) << request;
        EXPECT_EQ(list.GetCount(), 0) << request;
    }
    EXPECT_TRUE(messages.empty());
}

}  // namespace
