// The coordination object against the stand-in host: blocking states and journal lines land
// on real host documents, and failed host requests leave the recorded state as it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coordination/qmcvAdminInterface.h"
#include "platform/host/RequestLog.h"
#include "platform/host/app/HostObjects.h"

namespace halvory::test {
namespace {

using halvory::com::ComPtr;
namespace requestlog = halvory::platform::requestlog;

class CoordinationWithHost : public ::testing::Test {
 protected:
  void SetUp() override {
    m_app = new halvory::host::HostApplication;
    for (long type : {halvory::host::kDocPart, halvory::host::kDocAssembly, halvory::host::kDocPart}) {
      ComPtr<IModelDoc2> doc;
      ASSERT_EQ(m_app->NewDocument(type, doc.Put()), S_OK);
      m_docs.push_back(doc.As<IModelDoc>());
      ASSERT_TRUE(m_docs.back());
    }
    m_admin = GetAdmin();
  }
  void TearDown() override {
    m_admin->ExternalRelease();
    m_docs.clear();
    m_app->Shutdown();
    m_app->Release();
  }

  // Blocking states of the first part, the assembly and the second (active) part.
  std::vector<long> States() {
    std::vector<long> states;
    for (const auto& doc : m_docs) {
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

using States = std::vector<long>;

TEST_F(CoordinationWithHost, BlocksReachTheHostDocuments) {
  m_admin->ModifyBlock(5, m_app);
  EXPECT_EQ(States(), (States{0, 0, 2}));
  m_admin->ModifyBlock(4, m_app);
  EXPECT_EQ(States(), (States{0, 0, 2}));
  m_admin->ModifyUnBlock(4, m_app);
  EXPECT_EQ(States(), (States{0, 0, 2}));
  m_admin->ModifyUnBlock(5, m_app);
  EXPECT_EQ(States(), (States{0, 0, 0}));

  // Only part documents take the partial lock.
  m_admin->PartialModifyBlock(6, m_app);
  EXPECT_EQ(States(), (States{3, 0, 3}));
  m_admin->ModifyBlock(4, m_app);
  EXPECT_EQ(States(), (States{0, 0, 2}));
  m_admin->ModifyUnBlock(4, m_app);
  EXPECT_EQ(States(), (States{3, 0, 3}));
  m_admin->PartialModifyUnBlock(6, m_app);
  EXPECT_EQ(States(), (States{0, 0, 0}));
}

TEST_F(CoordinationWithHost, BracketLinesLandInTheRecordedMacro) {
  m_admin->SkipPlayBack(5, m_app);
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

TEST_F(CoordinationWithHost, FailedHostRequestsLeaveTheRecordAsItIs) {
  requestlog::Scope scope;
  // Without an active document the block is recorded and nothing is locked; the block's
  // owner still ends it.
  requestlog::InjectFailure("ICorvane::GetActiveDoc");
  m_admin->ModifyBlock(5, m_app);
  EXPECT_EQ(States(), (States{0, 0, 0}));
  requestlog::ClearInjections();
  m_admin->ModifyBlock(7, m_app);  // refused: 5 holds
  m_admin->ModifyUnBlock(7, m_app);
  m_admin->PartialModifyBlock(6, m_app);  // refused as well
  EXPECT_EQ(States(), (States{0, 0, 0}));
  m_admin->ModifyUnBlock(5, m_app);
  EXPECT_EQ(States(), (States{0, 0, 0}));

  // Documents whose type cannot be read are no part documents.
  requestlog::InjectFailure("IModelDoc::GetType");
  m_admin->PartialModifyBlock(6, m_app);
  EXPECT_EQ(States(), (States{0, 0, 0}));
  requestlog::ClearInjections();
  m_admin->PartialModifyUnBlock(6, m_app);

  // A journal that refuses lines does not keep the bracket from opening or closing.
  requestlog::InjectFailure("ICorvane::RecordLine");
  m_admin->SkipPlayBack(3, m_app);
  m_admin->UnSkipPlayBack(3, m_app);
  requestlog::ClearInjections();
  EXPECT_TRUE(Journal().empty());
  m_admin->SkipPlayBack(2, m_app);
  EXPECT_EQ(Journal().size(), 2u);
  m_admin->UnSkipPlayBack(2, m_app);
  EXPECT_EQ(Journal().size(), 4u);

  // The requests of one partial block, in order: the enumerator, then each document's type
  // and, for parts, the lock.
  requestlog::Clear();
  m_admin->PartialModifyBlock(6, m_app);
  std::vector<std::string> blocking;
  for (const std::string& name : requestlog::Names())
    if (name.rfind("IModelDoc::", 0) == 0 || name.rfind("ICorvane::", 0) == 0) blocking.push_back(name);
  EXPECT_EQ(blocking, (std::vector<std::string>{"ICorvane::EnumDocuments2", "IModelDoc::GetType",
                                                "IModelDoc::SetBlockingState", "IModelDoc::GetType",
                                                "IModelDoc::GetType", "IModelDoc::SetBlockingState"}));
  m_admin->PartialModifyUnBlock(6, m_app);
  EXPECT_EQ(States(), (States{0, 0, 0}));
}

}  // namespace
}  // namespace halvory::test
