// The process-wide coordination object driving the stand-in host through a tool's sequence of
// blocks and brackets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coordination/qmcvAdminInterface.h"
#include "platform/win/RequestLog.h"
#include "platform/host/app/HostObjects.h"

namespace halvory::test {
namespace {

using halvory::com::ComPtr;
namespace requestlog = halvory::platform::requestlog;

// Runs each test against a new host with three documents, and reads results back through the
// host's own interface rather than from the coordination object's fields.
class CoordinationWithHost : public ::testing::Test {
 protected:
  void SetUp() override {
    m_app = new halvory::host::HostApplication;
    // The assembly sits between the two parts, so a partial lock that ignored the document type
    // would show up as a middle value other than 0.
    for (long type : {halvory::host::kDocPart, halvory::host::kDocAssembly, halvory::host::kDocPart}) {
      ComPtr<IModelDoc2> doc;
      ASSERT_EQ(m_app->NewDocument(type, doc.Put()), S_OK);
      m_docs.push_back(doc.As<IModelDoc>());
      ASSERT_TRUE(m_docs.back());
    }
    m_admin = GetAdmin();
  }
  void TearDown() override {
    // Gives up the object's first reference, which ends it. The next SetUp then gets a new object
    // with no block, bracket or running flag left from this test.
    m_admin->ExternalRelease();
    m_docs.clear();
    m_app->Shutdown();
    m_app->Release();
  }

  // Blocking states of the first part, the assembly and the second (active) part.
  std::vector<long> BlockingStates() {
    std::vector<long> states;
    for (const auto& doc : m_docs) {
      // A failed read stays visible as -1, which differs from the unlocked state 0.
      long state = -1;
      doc->GetBlockingState(&state);
      states.push_back(state);
    }
    return states;
  }
  std::vector<std::string> Journal() {
    std::vector<std::string> lines;
    long count = 0;
    m_app->GetRecordedLineCount(&count);
    for (long i = 0; i < count; ++i) {
      BSTR line = nullptr;
      m_app->GetRecordedLine(i, &line);
      lines.push_back(halvory::com::ToString(line));
      SysFreeString(line);
    }
    return lines;
  }

  halvory::host::HostApplication* m_app = nullptr;
  std::vector<ComPtr<IModelDoc>> m_docs;
  qmcvAdminInterface* m_admin = nullptr;
};

using Locks = std::vector<long>;

TEST_F(CoordinationWithHost, BlocksReachTheHostDocuments) {
  m_admin->ModifyBlock(5, m_app);
  EXPECT_EQ(BlockingStates(), (Locks{0, 0, 2}));
  // Type 5 already holds the full lock on the active document, so 4 takes over the record without
  // a document call.
  m_admin->ModifyBlock(4, m_app);
  EXPECT_EQ(BlockingStates(), (Locks{0, 0, 2}));
  // The lock is reset and then set again for the waiting type 5, so the state ends at 2.
  m_admin->ModifyUnBlock(4, m_app);
  EXPECT_EQ(BlockingStates(), (Locks{0, 0, 2}));
  m_admin->ModifyUnBlock(5, m_app);
  EXPECT_EQ(BlockingStates(), (Locks{0, 0, 0}));

  // Only part documents take the partial lock.
  m_admin->PartialModifyBlock(6, m_app);
  EXPECT_EQ(BlockingStates(), (Locks{3, 0, 3}));
  // Type 6 waits while its locks on both parts are lifted and the active part alone goes to 2.
  m_admin->ModifyBlock(4, m_app);
  EXPECT_EQ(BlockingStates(), (Locks{0, 0, 2}));
  // Ending 4 brings 6 back through PartialModifyBlock, which locks both parts again.
  m_admin->ModifyUnBlock(4, m_app);
  EXPECT_EQ(BlockingStates(), (Locks{3, 0, 3}));
  m_admin->PartialModifyUnBlock(6, m_app);
  EXPECT_EQ(BlockingStates(), (Locks{0, 0, 0}));
}

TEST_F(CoordinationWithHost, BracketLinesLandInTheRecordedMacro) {
  m_admin->SkipPlayBack(5, m_app);
  // Bracket 5 is already open, so opening and closing 1 writes nothing. Only the two opening and
  // two closing lines of 5 remain.
  m_admin->SkipPlayBack(1, m_app);
  m_admin->UnSkipPlayBack(1, m_app);
  m_admin->UnSkipPlayBack(5, m_app);
  EXPECT_EQ(Journal(), (std::vector<std::string>{
                           "'--------------------Block Recording--------------------",
                           "#IF 0 THEN",
                           "#END IF",
                           "'--------------------UnBlock Recording------------------",
                       }));
}

TEST_F(CoordinationWithHost, PartialBlockCollectsThePartsThenLocksThem) {
  requestlog::Scope scope;
  m_admin->PartialModifyBlock(6, m_app);
  std::vector<std::string> requests;
  // Keeps the requests on documents and the application, so calls on other interfaces, such as the
  // enumerator, do not affect the expected order.
  for (const std::string& name : requestlog::Names())
    if (name.rfind("IModelDoc::", 0) == 0 || name.rfind("ICorvane::", 0) == 0) requests.push_back(name);
  // All documents are collected first, then the parts among them are locked.
  EXPECT_EQ(requests, (std::vector<std::string>{"ICorvane::EnumDocuments2", "IModelDoc::GetType",
                                                "IModelDoc::GetType", "IModelDoc::GetType",
                                                "IModelDoc::SetBlockingState", "IModelDoc::SetBlockingState"}));
  m_admin->PartialModifyUnBlock(6, m_app);
  EXPECT_EQ(BlockingStates(), (Locks{0, 0, 0}));
}

}  // namespace
}  // namespace halvory::test
