#include "coordination/qmcvAdminInterface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win/RequestLog.h"
#include "platform/host/app/HostObjects.h"

namespace halvory::test {
namespace {

// A coordination object of the test's own, outside the process-wide one, whose state the
// tables can read.
class AdminProbe : public qmcvAdminInterface {
 public:
  struct State {
    bool blocked;
    long type;
    long pending;
    bool skip;
    long skipId;
    friend bool operator==(const State&, const State&) = default;
  };
  // The values are matched to State by position. Type, pending type and skip id are all long, so a
  // changed order would compile and swap them silently.
  State Snapshot() const { return {m_bBlocked, m_lBlockType, m_lPendingType, m_bSkipActive, m_lSkipToolId}; }
};

std::ostream& operator<<(std::ostream& os, const AdminProbe::State& s) {
  return os << "{blocked " << s.blocked << ", type " << s.type << ", pending " << s.pending << ", skip "
            << s.skip << ", skipId " << s.skipId << "}";
}

enum class Call { Block, UnBlock, Partial, PartialUn, Skip, UnSkip, Running, NotRunning };

struct Step {
  Call call;
  long arg;
};

void Apply(AdminProbe& admin, const Step& step, ICorvane* app) {
  switch (step.call) {
    case Call::Block: admin.ModifyBlock(step.arg, app); break;
    case Call::UnBlock: admin.ModifyUnBlock(step.arg, app); break;
    case Call::Partial: admin.PartialModifyBlock(step.arg, app); break;
    case Call::PartialUn: admin.PartialModifyUnBlock(step.arg, app); break;
    case Call::Skip: admin.SkipPlayBack(step.arg, app); break;
    case Call::UnSkip: admin.UnSkipPlayBack(step.arg, app); break;
    case Call::Running: admin.SetToolRunning(step.arg); break;
    case Call::NotRunning: admin.ReSetToolRunning(step.arg); break;
  }
}

using State = AdminProbe::State;
// Here -1 stands for no block type, no displaced type and no bracket id, because 0 is a valid
// value for types and ids, as in Blocked(0) and kSkip0.
constexpr State kUnblocked{false, -1, -1, false, -1};
// The pending type is the block that type 4 pushed aside and will bring back: Blocked(4, 6) means
// 4 is in force and 6 waits behind it.
constexpr State Blocked(long type, long pending = -1) { return {true, type, pending, false, -1}; }

// The marker lines, written out as the recorded macro must hold them.
const std::string kOpen1 = "'--------------------Block Recording--------------------";
const std::string kOpen2 = "#IF 0 THEN";
const std::string kClose1 = "#END IF";
const std::string kClose2 = "'--------------------UnBlock Recording------------------";

// Open documents of every case: A the active part, B an assembly, C a second part.
struct Case {
  const char* name;
  std::vector<Step> setup;  // brings the object into the state `before`
  State before;
  Step call;
  State after;
  std::vector<std::string> changes;  // blocking-state requests the call made, in order
  std::vector<long> states;          // blocking states of A, B, C afterwards
  std::vector<std::string> journal;  // lines the call recorded
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

namespace requestlog = halvory::platform::requestlog;

// The stand-in host with three open documents: A a part, B an assembly, C a part; A is the
// active one.
class HostWithDocuments {
 public:
  HostWithDocuments() : m_app(new halvory::host::HostApplication) {
    for (long type : {halvory::host::kDocPart, halvory::host::kDocAssembly, halvory::host::kDocPart}) {
      halvory::com::ComPtr<IModelDoc2> doc;
      m_app->NewDocument(type, doc.Put());
    }
    // The first document is made active whatever NewDocument left active, so index 0 in States()
    // and RefCounts() is the document a full block acts on.
    if (!m_app->Documents().empty()) m_app->Activate(m_app->Documents().front().Get());
  }
  ~HostWithDocuments() {
    m_app->Shutdown();
    m_app->Release();
  }
  halvory::host::HostApplication* App() const { return m_app; }
  const std::vector<halvory::com::ComPtr<halvory::host::HostDocument>>& Docs() const { return m_app->Documents(); }
  std::vector<long> States() const {
    std::vector<long> states;
    for (const auto& doc : Docs()) {
      long state = -1;
      doc->AsModelDoc()->GetBlockingState(&state);
      states.push_back(state);
    }
    return states;
  }
  std::vector<ULONG> RefCounts() const {
    std::vector<ULONG> counts;
    for (const auto& doc : Docs()) counts.push_back(doc->RefCount());
    return counts;
  }

 private:
  halvory::host::HostApplication* m_app;
};

// The blocking-state requests made since the log was cleared: "set" and "reset", in order.
std::vector<std::string> BlockingRequests() {
  // The log gives names only, without the document or the requested state, so the tables check
  // this list together with States() to tell which documents were locked and how.
  std::vector<std::string> changes;
  for (const std::string& name : requestlog::Names()) {
    if (name == "IModelDoc::SetBlockingState") changes.push_back("set");
    if (name == "IModelDoc::ResetBlockingState") changes.push_back("reset");
  }
  return changes;
}

class CoordinationTable : public ::testing::TestWithParam<Case> {};

TEST_P(CoordinationTable, CallMovesTheStateAsTabled) {
  const Case& c = GetParam();
  HostWithDocuments host;
  ASSERT_EQ(host.Docs().size(), 3u);
  ICorvane* app = host.App();
  AdminProbe admin;
  for (const Step& s : c.setup) Apply(admin, s, app);
  ASSERT_EQ(admin.Snapshot(), c.before);
  const std::vector<ULONG> refs = host.RefCounts();
  // Setup may already have recorded lines. In InnerCloseIsIgnored the opening of bracket 0 leaves
  // two, so the comparison starts at index 2 and finds nothing new.
  long journalBefore = 0;
  app->GetRecordedLineCount(&journalBefore);

  requestlog::Scope scope;
  Apply(admin, c.call, app);
  const std::vector<std::string> changes = BlockingRequests();
  EXPECT_EQ(admin.Snapshot(), c.after);
  EXPECT_EQ(changes, c.changes);
  EXPECT_EQ(host.States(), c.states);
  std::vector<std::string> journal(host.App()->Journal().begin() + journalBefore, host.App()->Journal().end());
  EXPECT_EQ(journal, c.journal);
  // Every document reference the object took was given back.
  EXPECT_EQ(host.RefCounts(), refs);
}

// These vectors must stay above the case tables: objects in one source file are initialized in
// order of definition, and the tables copy them while they are being built.
const std::vector<std::string> kNone;
// States as the host reports them: 0 is free, 2 is the lock of a full block on the active
// document, 3 the lock of a partial block on a part. The assembly is expected to stay at 0.
const std::vector<long> kFree{0, 0, 0};
const std::vector<long> kActiveLocked{2, 0, 0};
const std::vector<long> kPartsLocked{3, 0, 3};

// Full blocks lock the active document, except types 3 and 7, which lock nothing. Partial blocks
// lock the open parts; while tool 0 runs, partial types 0, 1, 2 and 8 count as 0. A block in force
// refuses others, apart from those folded types and type 4, which displaces another type. With
// partial 6 in force, Block 4 resets A and C and sets A, giving states 2, 0, 0 with 6 pending;
// UnBlock 4 then resets A and sets A and C, giving 3, 0, 3. Ending the pending type instead leaves
// 4 in force alone.
const Case kBlockCases[] = {
    {"FullBlockLocksTheActiveDocument", {}, kUnblocked, {Call::Block, 5}, Blocked(5), {"set"}, kActiveLocked, {}},
    {"Block3LocksNothing", {}, kUnblocked, {Call::Block, 3}, Blocked(3), kNone, kFree, {}},
    {"Block7LocksNothing", {}, kUnblocked, {Call::Block, 7}, Blocked(7), kNone, kFree, {}},
    {"PartialBlockLocksEveryOpenPart", {}, kUnblocked, {Call::Partial, 6}, Blocked(6), {"set", "set"}, kPartsLocked, {}},
    {"PartialBlockFoldsIntoDocumentCompare", {{Call::Running, 0}}, kUnblocked, {Call::Partial, 1}, Blocked(0),
     {"set", "set"}, kPartsLocked, {}},
    {"PartialBlockUnfoldedWithoutDocumentCompare", {}, kUnblocked, {Call::Partial, 8}, Blocked(8), {"set", "set"},
     kPartsLocked, {}},
    {"SecondBlockIsRefused", {{Call::Block, 3}}, Blocked(3), {Call::Block, 5}, Blocked(3), kNone, kFree, {}},
    {"UnblockOfAnotherTypeDoesNothing", {{Call::Block, 3}, {Call::Block, 5}}, Blocked(3), {Call::UnBlock, 5},
     Blocked(3), kNone, kFree, {}},
    {"UnblockWithoutBlockDoesNothing", {}, kUnblocked, {Call::UnBlock, 5}, kUnblocked, kNone, kFree, {}},
    {"PowerSelectionTakesOverAPartialBlock", {{Call::Partial, 6}}, Blocked(6), {Call::Block, 4}, Blocked(4, 6),
     {"reset", "reset", "set"}, kActiveLocked, {}},
    {"PowerSelectionTakesOverAFullBlock", {{Call::Block, 5}}, Blocked(5), {Call::Block, 4}, Blocked(4, 5), kNone,
     kActiveLocked, {}},
    {"PowerSelectionOver7LocksNothing", {{Call::Block, 7}}, Blocked(7), {Call::Block, 4}, Blocked(4, 7), kNone, kFree,
     {}},
    {"PowerSelectionTwiceIsRefused", {{Call::Block, 4}}, Blocked(4), {Call::Block, 4}, Blocked(4), kNone,
     kActiveLocked, {}},
    {"PowerSelectionEndsAndRestoresTheFullBlock", {{Call::Block, 5}, {Call::Block, 4}}, Blocked(4, 5),
     {Call::UnBlock, 4}, Blocked(5), {"reset", "set"}, kActiveLocked, {}},
    {"PowerSelectionEndsAndRestoresThePartialBlock", {{Call::Partial, 6}, {Call::Block, 4}}, Blocked(4, 6),
     {Call::UnBlock, 4}, Blocked(6), {"reset", "set", "set"}, kPartsLocked, {}},
    {"PowerSelectionEndsAndRestores3WithoutTouchingDocuments", {{Call::Block, 3}, {Call::Block, 4}}, Blocked(4, 3),
     {Call::UnBlock, 4}, Blocked(3), kNone, kFree, {}},
    {"Displaced7EndsAndPowerSelectionLocksNow", {{Call::Block, 7}, {Call::Block, 4}}, Blocked(4, 7),
     {Call::UnBlock, 7}, Blocked(4), {"set"}, kActiveLocked, {}},
    {"PowerSelectionAloneEnds", {{Call::Block, 7}, {Call::Block, 4}, {Call::UnBlock, 7}}, Blocked(4),
     {Call::UnBlock, 4}, kUnblocked, {"reset"}, kFree, {}},
    {"DisplacedFullBlockEndsWhilePowerSelectionHolds", {{Call::Block, 5}, {Call::Block, 4}}, Blocked(4, 5),
     {Call::UnBlock, 5}, Blocked(4), kNone, kActiveLocked, {}},
    {"DisplacedPartialBlockEndsWhilePowerSelectionHolds", {{Call::Partial, 6}, {Call::Block, 4}}, Blocked(4, 6),
     {Call::PartialUn, 6}, Blocked(4), kNone, kActiveLocked, {}},
    {"FoldedDisplacedBlockEnds", {{Call::Running, 0}, {Call::Partial, 0}, {Call::Block, 4}}, Blocked(4, 0),
     {Call::PartialUn, 2}, Blocked(4), kNone, kActiveLocked, {}},
    {"UnfoldedPartialBlockOverABlockIsRefused", {{Call::Partial, 6}}, Blocked(6), {Call::Partial, 2}, Blocked(6),
     kNone, kPartsLocked, {}},
    {"FoldedPartialBlockReplacesTheBlock", {{Call::Running, 0}, {Call::Block, 5}}, Blocked(5), {Call::Partial, 8},
     Blocked(0), {"set", "set"}, {3, 0, 3}, {}},
    {"FoldedPartialBlockLocksAgain", {{Call::Running, 0}, {Call::Partial, 0}}, Blocked(0), {Call::Partial, 1},
     Blocked(0), {"set", "set"}, kPartsLocked, {}},
    {"FoldedPartialUnblockEndsTheDocumentCompareBlock", {{Call::Running, 0}, {Call::Partial, 0}}, Blocked(0),
     {Call::PartialUn, 1}, kUnblocked, {"reset", "reset"}, kFree, {}},
    {"PartialUnblockEndsItsBlock", {{Call::Partial, 6}}, Blocked(6), {Call::PartialUn, 6}, kUnblocked,
     {"reset", "reset"}, kFree, {}},
    {"PartialUnblockOfAnotherTypeDoesNothing", {{Call::Partial, 6}}, Blocked(6), {Call::PartialUn, 2}, Blocked(6),
     kNone, kPartsLocked, {}},
    {"FullUnblockReleasesTheActiveDocument", {{Call::Block, 5}}, Blocked(5), {Call::UnBlock, 5}, kUnblocked,
     {"reset"}, kFree, {}},
    {"Unblock3TouchesNoDocument", {{Call::Block, 3}}, Blocked(3), {Call::UnBlock, 3}, kUnblocked, kNone, kFree, {}},
};

const State kSkip0{false, -1, -1, true, 0};
// The first id to open the bracket owns it, and further opens are neither counted nor stacked.
// After Skip 0 and Skip 1, UnSkip 1 changes nothing and UnSkip 0 writes the two closing lines. Ids
// are not bound to the 0 to 9 range of the running flags, as id 10 shows, and the bracket leaves
// blocks and documents alone.
const Case kSkipCases[] = {
    {"OpenWritesTheOpeningLines", {}, kUnblocked, {Call::Skip, 0}, kSkip0, kNone, kFree, {kOpen1, kOpen2}},
    {"OpenWithAnIdBeyondTheFlags", {}, kUnblocked, {Call::Skip, 10}, {false, -1, -1, true, 10}, kNone, kFree,
     {kOpen1, kOpen2}},
    {"InnerOpenIsIgnored", {{Call::Skip, 0}}, kSkip0, {Call::Skip, 1}, kSkip0, kNone, kFree, {}},
    {"SecondOpenOfTheSameIdIsIgnored", {{Call::Skip, 0}}, kSkip0, {Call::Skip, 0}, kSkip0, kNone, kFree, {}},
    {"InnerCloseIsIgnored", {{Call::Skip, 0}, {Call::Skip, 1}}, kSkip0, {Call::UnSkip, 1}, kSkip0, kNone, kFree, {}},
    {"OpenerClosesWithTheClosingLines", {{Call::Skip, 0}, {Call::Skip, 1}, {Call::UnSkip, 1}}, kSkip0,
     {Call::UnSkip, 0}, kUnblocked, kNone, kFree, {kClose1, kClose2}},
    {"CloseWithoutOpenDoesNothing", {}, kUnblocked, {Call::UnSkip, 0}, kUnblocked, kNone, kFree, {}},
    {"BracketAndBlockAreIndependent", {{Call::Block, 5}}, Blocked(5), {Call::Skip, 7}, {true, 5, -1, true, 7}, kNone,
     kActiveLocked, {kOpen1, kOpen2}},
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(BlockProtocol, CoordinationTable, ::testing::ValuesIn(kBlockCases), CaseName);
INSTANTIATE_TEST_SUITE_P(SkipBracket, CoordinationTable, ::testing::ValuesIn(kSkipCases), CaseName);

TEST(qmcvAdminInterface, MarkerLinesAreFixed) {
  EXPECT_EQ(kOpen1, kSkipOpenComment);
  EXPECT_EQ(kOpen2, kSkipOpenCondition);
  EXPECT_EQ(kClose1, kSkipCloseCondition);
  EXPECT_EQ(kClose2, kSkipCloseComment);
  // The two comment lines have equal length: a quote, 20 dashes, 15 characters of text and 20
  // dashes give 56, and the longer closing text of 17 characters is followed by 18 dashes.
  EXPECT_EQ(kOpen1.size(), 56u);
  EXPECT_EQ(kClose2.size(), 56u);
}

// Flags exist for ids 0 to 9, setting or clearing another id changes nothing, and asking for -1
// means any tool. The rows share one probe, so each starts from what the row before left: after 9
// and 0 are set, clearing 9 still leaves "any" true because of 0, and clearing 0 then makes it
// false.
TEST(qmcvAdminInterface, RunningFlagsKeepToTheirRange) {
  AdminProbe admin;
  const struct {
    Step step;
    long ask;
    bool answer;
    bool any;
  } rows[] = {
      {{Call::Running, 10}, 10, false, false}, {{Call::Running, -1}, -1, false, false},
      {{Call::Running, -2}, -2, false, false}, {{Call::Running, 9}, 9, true, true},
      {{Call::Running, 0}, 0, true, true},     {{Call::NotRunning, 9}, 9, false, true},
      {{Call::NotRunning, 0}, -1, false, false}, {{Call::Running, 4}, -1, true, true},
      {{Call::NotRunning, 11}, 4, true, true},  {{Call::NotRunning, 4}, 4, false, false},
  };
  for (const auto& r : rows) {
    Apply(admin, r.step, nullptr);
    EXPECT_EQ(admin.GetToolRunning(r.ask), r.answer) << "after id " << r.step.arg << ", asking " << r.ask;
    EXPECT_EQ(admin.GetToolRunning(-1), r.any);
    // No block is placed on this probe, so GetBlockStatus answers from the running flags here.
    EXPECT_EQ(admin.GetBlockStatus(), r.any);
  }
}

TEST(qmcvAdminInterface, WithoutHostAnswersTheStateStillChanges) {
  // A failed GetActiveDoc costs the full block its set and reset, leaving the four requests of the
  // partial block on A and C. A failed enumeration or type query costs the partial block its
  // requests, leaving two. When only recording fails, all six are made but no line is kept. Four
  // lines are the opening and closing pairs of one bracket.
  const struct {
    const char* what;
    const char* failing;  // the host request made to fail, or null for no application at all
    std::vector<std::string> changes;
    size_t lines;
  } hosts[] = {
      {"no application", nullptr, {}, 0},
      {"no active document", "ICorvane::GetActiveDoc", {"set", "set", "reset", "reset"}, 4},
      {"no document enumerator", "ICorvane::EnumDocuments2", {"set", "reset"}, 4},
      {"no document type", "IModelDoc::GetType", {"set", "reset"}, 4},
      {"journal refused", "ICorvane::RecordLine", {"set", "reset", "set", "set", "reset", "reset"}, 0},
  };
  for (const auto& h : hosts) {
    HostWithDocuments host;
    ICorvane* app = h.failing ? host.App() : nullptr;
    const std::vector<ULONG> refs = host.RefCounts();
    requestlog::Scope scope;
    if (h.failing) requestlog::InjectFailure(h.failing);
    std::vector<std::string> changes;
    {
      AdminProbe admin;
      admin.ModifyBlock(5, app);
      EXPECT_EQ(admin.Snapshot(), Blocked(5)) << h.what;
      admin.ModifyUnBlock(5, app);
      admin.PartialModifyBlock(6, app);
      EXPECT_EQ(admin.Snapshot(), Blocked(6)) << h.what;
      admin.PartialModifyUnBlock(6, app);
      EXPECT_EQ(admin.Snapshot(), kUnblocked) << h.what;
      admin.SkipPlayBack(3, app);
      EXPECT_EQ(admin.Snapshot(), (State{false, -1, -1, true, 3})) << h.what;
      admin.UnSkipPlayBack(3, app);
      EXPECT_EQ(admin.Snapshot(), kUnblocked) << h.what;
      changes = BlockingRequests();
    }
    // Without the active document the partial lock still reaches the parts, without the
    // enumerator the full lock still reaches the active document.
    EXPECT_EQ(changes, h.changes) << h.what;
    EXPECT_EQ(host.App()->Journal().size(), h.lines) << h.what;
    EXPECT_EQ(host.States(), (std::vector<long>{0, 0, 0})) << h.what;
    EXPECT_EQ(host.RefCounts(), refs) << h.what;
  }
}

// The process-wide object: created once, shared, and made anew after its final release.
TEST(qmcvAdminInterface, OneObjectUntilItsFinalRelease) {
  ASSERT_EQ(qmcvAdminInterface::m_pSelf, nullptr);
  EXPECT_EQ(qmcvAdminInterface::HasAutomationObjects(), 0);
  qmcvAdminInterface* admin = GetAdmin();
  ASSERT_NE(admin, nullptr);
  // Create and GetAdmin hand out the existing object without adding a reference: the count is
  // still 1 after three calls.
  EXPECT_EQ(qmcvAdminInterface::Create(), admin);
  EXPECT_EQ(GetAdmin(), admin);
  EXPECT_EQ(admin->GetRefCount(), 1);
  EXPECT_EQ(qmcvAdminInterface::HasAutomationObjects(), 0);

  // HasAutomationObjects looks for references beyond the first one, so it turns to 1 at two
  // references and back to 0 after the next release.
  admin->ExternalAddRef();
  EXPECT_EQ(qmcvAdminInterface::HasAutomationObjects(), 1);
  // Later checks rely on these three calls: the object must keep tool 2 past the next release, and
  // a new object must start without the tool, the block or the bracket.
  admin->SetToolRunning(2);
  admin->ModifyBlock(3, nullptr);
  admin->SkipPlayBack(1, nullptr);
  admin->ExternalRelease();
  EXPECT_EQ(qmcvAdminInterface::HasAutomationObjects(), 0);
  EXPECT_EQ(GetAdmin(), admin);
  EXPECT_TRUE(GetAdmin()->GetToolRunning(2));

  // Gives up the last reference, which clears m_pSelf; the admin pointer must not be used after
  // this.
  admin->ExternalRelease();
  EXPECT_EQ(qmcvAdminInterface::m_pSelf, nullptr);
  qmcvAdminInterface* fresh = GetAdmin();
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(fresh->GetToolRunning(-1));
  // A fresh object takes any block and opens any bracket.
  HostWithDocuments host;
  // Had block 3 or bracket 1 survived, this block would be refused and bracket 0 ignored, leaving
  // the document states at 0 and the journal empty.
  fresh->ModifyBlock(5, host.App());
  fresh->SkipPlayBack(0, host.App());
  EXPECT_EQ(host.States(), (std::vector<long>{2, 0, 0}));
  EXPECT_EQ(host.App()->Journal(), (std::vector<std::string>{kOpen1, kOpen2}));
  fresh->ModifyUnBlock(5, host.App());
  fresh->UnSkipPlayBack(0, host.App());
  fresh->ExternalRelease();
  EXPECT_EQ(qmcvAdminInterface::m_pSelf, nullptr);
}

TEST(qmcvAdminInterface, ReleasingAnotherObjectLeavesTheProcessObject) {
  qmcvAdminInterface* admin = GetAdmin();
  auto* other = new AdminProbe;
  other->ExternalRelease();
  // m_pSelf may be cleared only by the object it points to. Otherwise the next GetAdmin would make
  // a second process-wide object while the first is still in use.
  EXPECT_EQ(qmcvAdminInterface::m_pSelf, admin);
  admin->ExternalRelease();
}

TEST(qmcvAdminInterface, RegistrationFindsTheTypeLibraryBesideTheLibrary) {
  // The library finds its own file; the answer then depends only on the type library file.
  const bool present = std::filesystem::exists(std::string(HALVORY_INSTALL_DIR) + "/qmcvHalvory.tlb");
  // Registering is expected to fail with this code when the type library file is not there. The
  // value is too large for a positive HRESULT, a signed 32-bit type, hence the cast.
  EXPECT_EQ(DllRegisterServer(), present ? S_OK : static_cast<HRESULT>(0x80029C4Au));
  EXPECT_EQ(DllUnregisterServer(), S_OK);
}

}  // namespace
}  // namespace halvory::test
