// The application object, the command and its enable rule, and the journal bracket of the
// tool's document wrappers.
#include "tools/symmetry/qmmrlApp.h"

#include <filesystem>
#include <functional>

#include "coordination/qmcvAdminInterface.h"
#include "platform/host/IAssemblyDoc.h"
#include "platform/host/IComponent2.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/app/HostPropertyManager.h"
#include "tools/symmetry/MirelleExport.h"
#include "tools/symmetry/qmmrlDoc.h"
#include "tools/symmetry/tests/SymmetryFixture.h"

namespace halvory::test {

namespace {

// Counts the pages not yet closed. The host's list can still hold closed ones, so its size alone
// would not tell how many are open.
int LivePages(host::HostApplication& app) {
  int n = 0;
  for (host::HostPropertyPage* page : app.PropertyPages().Pages())
    if (!page->Closed()) ++n;
  return n;
}

}  // namespace

// One start of the tool serves the whole table. Each row begins with no document open and no other
// tool running, a state the end of the loop body restores.
TEST_F(SymmetryTest, TheEnableRuleAsATable) {
  const std::string surfacePart = WritePart("surface.crvprt", 0, 2);
  ASSERT_EQ(StartTool(), 0);
  struct Case {
    const char* what;
    // The lambdas capture by reference, which holds because they run inside this function, while
    // surfacePart and admin still exist.
    std::function<void()> arrange;
    int enabled;
  };
  qmcvAdminInterface* admin = GetAdmin();
  const std::vector<Case> cases = {
      {"no document", [] {}, 0},
      {"a part with a solid body", [&] { OpenSample("bracket.crvprt"); }, 1},
      {"an assembly with solid bodies", [&] { OpenSample("bracket-pin.crvasm"); }, 1},
      {"a drawing", [&] { OpenSample("bracket.crvdrw"); }, 0},
      {"a part with surface bodies only", [&] { Open(surfacePart); }, 0},
      {"an assembly without components",
       [&] {
         com::ComPtr<IModelDoc2> created;
         m_host->NewDocument(host::kDocAssembly, created.Put());
       },
       0},
      {"an assembly whose components hold no solid body",
       [&] {
         com::ComPtr<IModelDoc2> created;
         m_host->NewDocument(host::kDocAssembly, created.Put());
         com::ComPtr<IAssemblyDoc> assembly;
         created->QueryInterface(IID_OF(IAssemblyDoc), reinterpret_cast<void**>(assembly.Put()));
         com::ComPtr<IComponent2> component;
         // The strings are input arguments, so by COM's rule they stay the caller's and are freed
         // here after the call.
         BSTR path = SysAllocStringFrom(surfacePart), configuration = SysAllocStringFrom("");
         EXPECT_EQ(assembly->AddComponent5(path, configuration, 0, 0, 0, component.Put()), S_OK);
         SysFreeString(path);
         SysFreeString(configuration);
       },
       0},
      {"another tool of the suite running",
       [&] {
         OpenSample("bracket.crvprt");
         // The part alone would enable the command, as the second row shows, so the expected 0 can
         // come only from the other tool. The loop takes the mark back.
         admin->SetToolRunning(3);
       },
       0},
      {"a sketch being edited",
       [&] {
         host::HostDocument* part = OpenSample("bracket.crvprt");
         // A failing ASSERT inside a lambda returns from the lambda only. The test is marked as
         // failed, but the loop still goes on to check the enable state for this row.
         ASSERT_TRUE(part->SelectByName("Sketch2", "SKETCH", false, 0));
         VARIANT_BOOL ok = VARIANT_FALSE;
         // EditSketch is given no sketch, it works on the selection; that is why Sketch2 has to be
         // selected first.
         part->AsModelDoc2()->EditSketch(&ok);
         ASSERT_EQ(ok, VARIANT_TRUE);
       },
       0},
      {"a locked document",
       [&] {
         long errors = 0, warnings = 0;
         std::string reason;
         const std::string copy = m_dir / "locked.crvprt";
         // A copy in m_dir is opened read-only, not the sample itself, and overwrite_existing lets
         // the copy succeed over a file left by an earlier run.
         std::filesystem::copy_file(std::string(HALVORY_BINARY_DIR) + "/samples/bracket.crvprt", copy,
                                    std::filesystem::copy_options::overwrite_existing);
         ASSERT_NE(m_host->Open(copy, 0, host::kOpenSilent | host::kOpenReadOnly, "", errors, warnings, reason),
                   nullptr);
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    EXPECT_EQ(MirelleEnableState(), c.enabled);
    // Done after every row although only one sets the mark, so a row can be added or moved without
    // carrying state into the next. The documents are then closed from the back until the host has
    // none.
    admin->ReSetToolRunning(3);
    while (!m_host->Documents().empty()) m_host->CloseDocument(m_host->Documents().back().Get());
  }
}

TEST_F(SymmetryTest, TheCommandOpensThePageOnTheActivePartOrAssemblyOnly) {
  ASSERT_EQ(StartTool(), 0);
  MirelleCommand();  // no document: nothing happens
  EXPECT_EQ(LivePages(*m_host), 0);

  OpenSample("bracket.crvdrw");
  MirelleCommand();  // drawings get no wrapper
  EXPECT_EQ(LivePages(*m_host), 0);

  OpenSample("bracket.crvprt");
  MirelleCommand();
  ASSERT_EQ(LivePages(*m_host), 1);
  host::HostPropertyPage* page = m_host->PropertyPages().Find();
  EXPECT_EQ(page->Title(), "Symmetry Check");
  EXPECT_TRUE(page->Shown());
  EXPECT_EQ(page->Options(), 4110);
  EXPECT_EQ(m_host->StatusText(), "Symmetry Check");

  OpenAssemblySample();
  MirelleCommand();
  // The part's page stays open beside the new one. Both bear the same title, so Find() without one
  // must give the newer page: control 31 exists on assembly pages only.
  EXPECT_EQ(LivePages(*m_host), 2);
  EXPECT_NE(m_host->PropertyPages().Find()->FindControl(31), nullptr);
}

TEST_F(SymmetryTest, ActivatingAnotherDocumentKeepsTheCurrentOne) {
  // Opened before the tool starts, so that there already is a current document to keep when
  // pin.crvprt becomes the active one.
  OpenSample("bracket.crvprt");
  ASSERT_EQ(StartTool(), 0);
  CCvModelDoc* current = g_pToolApp->GetCurrentDoc();
  ASSERT_NE(current, nullptr);
  OpenSample("pin.crvprt");
  EXPECT_EQ(g_pToolApp->GetCurrentDoc(), current);
}

TEST_F(SymmetryTest, StandardViewNamesAndIds) {
  ASSERT_EQ(StartTool(), 0);
  struct View {
    const char* id;
    const char* name;
  };
  for (View v : {View{"1", "Right"}, View{"2", "Front"}, View{"6", "Back"}, View{"9", "Left"}, View{"8", "Dimetric"}}) {
    // The start value shows whether a lookup wrote anything: an id or name that isn't known leaves
    // the string as it was, as "10" does below.
    CString name = "unchanged", id = "unchanged";
    g_pToolApp->GetViewNameById(v.id, name);
    g_pToolApp->GetViewIdByName(v.name, id);
    EXPECT_EQ(name, v.name);
    EXPECT_EQ(id, v.id);
  }
  CString name = "unchanged";
  g_pToolApp->GetViewNameById("10", name);
  EXPECT_EQ(name, "unchanged");
}

// Every tool wrapper brackets the host's journal while it lives: opened when the first is
// made, closed when it goes, even for a wrapper that never ran Start.
TEST_F(SymmetryTest, ToolWrappersBracketTheJournal) {
  OpenSample("bracket.crvprt");
  // Measured after the document is open, so that entries made by opening it don't count as the
  // bracket's opening.
  const size_t before = m_host->Journal().size();
  ASSERT_EQ(StartTool(), 0);
  const size_t opened = m_host->Journal().size();
  EXPECT_GT(opened, before);
  EndTool();
  // Closing the bracket adds to the journal and doesn't remove the opening entries, so the size
  // has to grow a second time.
  EXPECT_GT(m_host->Journal().size(), opened);
}

}  // namespace halvory::test
