// The host's command manager and task panes, as an add-in sees them.
#include <gtest/gtest.h>

#include "platform/com/Dispatch.h"
#include "platform/host/ICommandManager.h"
#include "platform/host/ITaskpaneView.h"
#include "platform/host/app/HostAddInUi.h"
#include "platform/host/app/tests/HostFixture.h"

namespace halvory::test {
namespace {

using com::ComPtr;

// An add-in's automation object: "Run" counts its calls, "Ask" answers `answer`.
class AddInObject final : public com::DispatchObject<AddInObject, IDispatch> {
 public:
  // Both fields are public so that a test can read the count and change the answer between two
  // calls.
  int runs = 0;
  LONG answer = 1;
  static const com::DispatchTable<AddInObject>& GetDispatchTable() {
    // Built once and shared by all instances; the handlers capture nothing and reach the object
    // through self.
    static const com::DispatchTable<AddInObject> table = [] {
      com::DispatchTable<AddInObject> t;
      t.Method(1, "Run", {}, [](AddInObject& self, com::DispatchCall&) {
        ++self.runs;
        return S_OK;
      });
      t.Method(2, "Ask", {}, [](AddInObject& self, com::DispatchCall& call) {
        call.SetResult(self.answer);
        return S_OK;
      });
      return t;
    }();
    return table;
  }
};

// Follows one group from creation through activation and presses to its removal, with a callback
// object registered under a cookie.
TEST(HostCommandManager, GroupsAndItemsOfAnAddIn) {
  auto app = host::CreateHostApplication();
  ComPtr<ICommandManager> manager;
  ASSERT_EQ(app->GetCommandManager(7, manager.Put()), S_OK);
  EXPECT_FALSE(manager);  // no add-in has that cookie

  // Attach takes over the reference that new created, without adding a second one.
  auto object = ComPtr<AddInObject>::Attach(new AddInObject);
  Bstr progId("Test.AddIn");
  long cookie = 0;
  ASSERT_EQ(app->SetAddInCallbackInfo(progId, 0, object.Get(), &cookie), S_OK);
  ASSERT_EQ(app->GetCommandManager(cookie, manager.Put()), S_OK);
  ASSERT_TRUE(manager);

  Bstr title("Tools"), empty(""), run("Run"), ask("Ask"), missing("NoSuchMethod");
  ComPtr<ICommandGroup> group, again;
  ASSERT_EQ(manager->CreateCommandGroup(100, title, empty, empty, 3, group.Put()), S_OK);
  // Asking again with an id in use gives back the same group, not a second one.
  ASSERT_EQ(manager->CreateCommandGroup(100, title, empty, empty, 3, again.Put()), S_OK);
  EXPECT_EQ(group.Get(), again.Get());
  VARIANT_BOOL ok = VARIANT_TRUE;
  group->Activate(&ok);
  EXPECT_EQ(ok, VARIANT_FALSE);  // nothing to show yet

  long index = -1;
  // Position -1 appends and 0 inserts at the front. Second, then First at 0, a spacer and Broken
  // therefore end as First, Second, spacer, Broken. Later lookups use the item's own id (2, 1 and
  // 3), not its position.
  group->AddCommandItem2(static_cast<BSTR>(Bstr("Second")), -1, empty, empty, 0, run, ask, 2, 3, &index);
  EXPECT_EQ(index, 0);
  group->AddCommandItem2(static_cast<BSTR>(Bstr("First")), 0, empty, empty, 1, run, empty, 1, 3, &index);
  EXPECT_EQ(index, 0);
  group->AddSpacer(-1, &index);
  group->AddCommandItem2(static_cast<BSTR>(Bstr("Broken")), -1, empty, empty, 2, missing, missing, 3, 3, &index);
  group->Activate(&ok);
  EXPECT_EQ(ok, VARIANT_TRUE);

  host::HostAddInUi& ui = app->AddInUi();
  // A plain pointer into the manager's group, used only before the group is removed below.
  host::HostCommandGroup* g = ui.ManagerOf(cookie)->FindGroup(100);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->Items().size(), 4u);
  EXPECT_EQ(g->Items()[0].name, "First");
  EXPECT_TRUE(g->Items()[2].separator);
  EXPECT_EQ(ui.EnableState(cookie, *g->FindItem(1)), 1);  // no enable callback
  // The enable state is asked of the object at the time of the call, so the new answer shows at
  // once: 0 for item 2.
  object->answer = 0;
  EXPECT_EQ(ui.EnableState(cookie, *g->FindItem(2)), 0);
  // Item 3 names an enable method the object lacks, which gives -1 and not 0.
  EXPECT_EQ(ui.EnableState(cookie, *g->FindItem(3)), -1);
  std::string error;
  // Item 2 runs "Run" once. The two presses after it fail for different reasons: item 3 has no
  // such method, and group 101 does not exist.
  EXPECT_TRUE(ui.Press(cookie, 100, 2, error));
  EXPECT_EQ(object->runs, 1);
  EXPECT_FALSE(ui.Press(cookie, 100, 3, error));
  EXPECT_FALSE(ui.Press(cookie, 101, 1, error));

  EXPECT_EQ(manager->RemoveCommandGroup(100, &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  // A second removal finds nothing and reports that through ok.
  manager->RemoveCommandGroup(100, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
  // A group the add-in still holds answers no more once removed.
  EXPECT_EQ(group->SetOption(1, 1), E_UNEXPECTED);
  app->Shutdown();
}

// The items of the test add-in's group 7, as the host's window shows them.
std::vector<std::string> TestGroupItems(host::HostApplication& app) {
  // Stays empty when no manager has the group, and would list an item twice if two managers had
  // it.
  std::vector<std::string> names;
  for (const auto& manager : app.AddInUi().Managers())
    if (host::HostCommandGroup* g = manager->FindGroup(7))
      for (const auto& item : g->Items()) names.push_back(item.name);
  return names;
}

// Loads, unloads and reloads a real add-in, holding on to one of its groups across the unload.
TEST(HostCommandManager, AnUnloadedAddInsGroupsLeaveWithIt) {
  auto app = host::CreateHostApplication();
  Bstr path(HALVORY_TEST_ADDIN);
  long result = -1;
  ASSERT_EQ(app->LoadAddIn(path, &result), S_OK);
  ASSERT_EQ(result, 0);
  EXPECT_EQ(TestGroupItems(*app), std::vector<std::string>{"Ping"});
  ComPtr<ICommandGroup> held;
  ComPtr<ICommandManager> manager;
  // Cookie 1 belongs to the first add-in of this new application.
  ASSERT_EQ(app->GetCommandManager(1, manager.Put()), S_OK);
  ASSERT_TRUE(manager);
  ASSERT_EQ(manager->GetCommandGroup(7, held.Put()), S_OK);
  ASSERT_TRUE(held);

  app->UnloadAddIn(path, &result);
  ASSERT_EQ(result, 0);
  EXPECT_TRUE(app->AddInUi().Managers().empty());
  EXPECT_EQ(held->SetOption(1, 1), E_UNEXPECTED) << "a group of an unloaded add-in answers no more";
  // Loaded again (with the same cookie), the add-in sets up its group afresh, not on top of
  // the old one.
  ASSERT_EQ(app->LoadAddIn(path, &result), S_OK);
  ASSERT_EQ(result, 0);
  // A group left over from the first load would show here as a second "Ping".
  EXPECT_EQ(TestGroupItems(*app), std::vector<std::string>{"Ping"});
  app->Shutdown();
}

// Covers a pane's life up to its deletion, then the command-in-progress flag.
TEST(HostTaskPanes, APaneHoldsOneControlUntilItIsDeleted) {
  auto app = host::CreateHostApplication();
  Bstr bitmap("/tmp/tab.bmp"), tip("Tip"), progId("No.Such.Control"), empty("");
  ComPtr<ITaskpaneView> view;
  ASSERT_EQ(app->CreateTaskpaneView2(bitmap, tip, view.Put()), S_OK);
  ASSERT_TRUE(view);
  ComPtr<IUnknown> control;
  // A control that cannot be created leaves the out pointer empty, and the pane stays open, as the
  // count of 1 shows.
  EXPECT_TRUE(FAILED(view->AddControl(progId, empty, control.Put())));
  EXPECT_FALSE(control);
  ASSERT_EQ(app->AddInUi().OpenPanes().size(), 1u);
  EXPECT_EQ(app->AddInUi().OpenPanes()[0]->ToolTip(), "Tip");
  VARIANT_BOOL ok = VARIANT_FALSE;
  view->DeleteView(&ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  // Deleting twice is harmless: the second call only reports VARIANT_FALSE.
  view->DeleteView(&ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
  // The view is still held here, but a deleted pane takes no more controls.
  EXPECT_EQ(view->AddControl(progId, empty, control.Put()), E_UNEXPECTED);
  EXPECT_TRUE(app->AddInUi().OpenPanes().empty());

  // Starts as true, so the false read back must come from the call.
  VARIANT_BOOL busy = VARIANT_TRUE;
  app->GetCommandInProgress(&busy);
  EXPECT_EQ(busy, VARIANT_FALSE);
  app->SetCommandInProgress(VARIANT_TRUE);
  app->GetCommandInProgress(&busy);
  EXPECT_EQ(busy, VARIANT_TRUE);
  app->Shutdown();
}

}  // namespace
}  // namespace halvory::test
