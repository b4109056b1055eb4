// The document state of a check: the host settings and body visibility recorded and switched
// by Start and put back by the restores the page runs when it closes; the helpers of the state.
#include "tools/symmetry/qmmrlDoc.h"

#include <algorithm>
#include <map>

#include "platform/host/IBody2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IModelView.h"
#include "platform/host/IPartDoc.h"
#include "platform/host/app/HostPropertyManager.h"
#include "platform/win/RequestLog.h"
#include "tools/symmetry/MirelleExport.h"
#include "tools/symmetry/qmmrlApp.h"
#include "tools/symmetry/tests/SymmetryFixture.h"

namespace halvory::test {

namespace rl = platform::requestlog;
using com::ComPtr;

namespace {

// The host states a check switches, read from the host itself.
struct HostState {
  // The numbers in the names are the ids given to the host: app136 is the application's toggle
  // 136, doc13 the document's toggle 13, state6 the view's display state 6. The tests fill this
  // struct by position, so a field moved or inserted shifts the values in their initialisers.
  bool app136, doc13, doc196, doc197, doc32, doc33;
  long displayMode;  // which of 2..5 is on
  // viewFlag holds the view's dynamic highlight and extensionFlag the display of decals.
  bool state6, viewFlag, extensionFlag;
  // One entry per body, in the order of the document's Bodies().
  std::vector<bool> bodiesShown;

  // Compares every field, the vector included. A new field joins by itself, but ReadState has to
  // fill it, or both sides hold the same zero and compare equal.
  bool operator==(const HostState&) const = default;
};

// Lets a failed comparison print the fields by name. Toggles 197, 32 and 33 run together as three
// digits, so 100 means only 197 is on.
std::ostream& operator<<(std::ostream& os, const HostState& s) {
  os << "app136 " << s.app136 << " doc13 " << s.doc13 << " doc196 " << s.doc196 << " doc197/32/33 " << s.doc197
     << s.doc32 << s.doc33 << " mode " << s.displayMode << " state6 " << s.state6 << " view " << s.viewFlag
     << " extension " << s.extensionFlag << " shown";
  for (bool b : s.bodiesShown) os << ' ' << b;
  return os;
}

// Asks the host directly instead of the tool's own record, so an error in that record shows up as
// a difference. These reads are host requests too, which is why the tests copy the request names
// before calling it.
HostState ReadState(host::HostApplication& app, host::HostDocument* doc) {
  HostState s{};
  VARIANT_BOOL v = 0;
  app.GetUserPreferenceToggle(136, &v);
  s.app136 = v != 0;
  auto docToggle = [&](long id) {
    VARIANT_BOOL t = 0;
    doc->GetUserPreferenceToggle(id, &t);
    return t != 0;
  };
  s.doc13 = docToggle(13);
  s.doc196 = docToggle(196);
  s.doc197 = docToggle(197);
  s.doc32 = docToggle(32);
  s.doc33 = docToggle(33);
  ComPtr<IModelView> view;
  doc->GetActiveView(view.Put());
  // A later state overwrites an earlier one, so with 3 and 5 both on this gives 5; with none on it
  // stays 0.
  for (long m = 2; m <= 5; ++m) {
    VARIANT_BOOL on = 0;
    view->GetDisplayState(m, &on);
    if (on) s.displayMode = m;
  }
  view->GetDisplayState(6, &v);
  s.state6 = v != 0;
  view->GetDynamicHighlight(&v);
  s.viewFlag = v != 0;
  ComPtr<IModelDocExtension> extension;
  doc->GetExtension(extension.Put());
  extension->GetDisplayDecals(&v);
  s.extensionFlag = v != 0;
  for (const auto& body : doc->Bodies()) {
    doc->GetBodyVisible(body.Get(), &v);
    s.bodiesShown.push_back(v != 0);
  }
  return s;
}

// The host's answer in `ok` is dropped; a toggle that did not take shows up when the state is
// compared afterwards.
void SetDocToggle(host::HostDocument* doc, long id, bool on) {
  VARIANT_BOOL ok = 0;
  doc->SetUserPreferenceToggle(id, on ? VARIANT_TRUE : VARIANT_FALSE, &ok);
}

// Whether `wanted` occurs in `log` in this order (other requests between them).
bool InOrder(const std::vector<std::string>& log, const std::vector<std::string>& wanted) {
  auto at = log.begin();
  for (const std::string& w : wanted) {
    at = std::find(at, log.end(), w);
    if (at == log.end()) return false;
    // Steps past the match so that one log entry cannot serve two wanted names: for the log A, B,
    // A the list A, A is found but B, B is not.
    ++at;
  }
  return true;
}

long Count(const std::vector<std::string>& log, const std::string& name) {
  return std::count(log.begin(), log.end(), name);
}

}  // namespace

// A part with a shown solid, a solid the user hid and a surface body; the host settings are
// each the opposite of what the check wants. Start switches them all; the restores the page
// runs when it closes by the host (reason 4) or with its document (reason 5) put every one back.
TEST_F(SymmetryTest, StartSwitchesTheHostStatesAndTheRestoresPutThemBack) {
  // Two solids, one surface body and one hidden solid give the visibility {true, false, true}
  // expected below.
  const std::string path = WritePart("three.crvprt", 2, 1, 1);
  host::HostDocument* doc = Open(path);
  ASSERT_NE(doc, nullptr);
  for (long id : {13L, 196L, 197L, 32L, 33L}) SetDocToggle(doc, id, true);
  m_host->SetUserPreferenceToggle(136, VARIANT_FALSE);
  ComPtr<IModelView> view;
  doc->GetActiveView(view.Put());
  VARIANT_BOOL ok = 0;
  view->SetDisplayMode(4, &ok);
  // This call flips the state instead of setting it, so it relies on state 6 being off in a
  // freshly opened part.
  view->ToggleDisplayState(6, &ok);

  const HostState before = ReadState(*m_host, doc);
  const HostState expectedBefore{false, true, true, true, true, true, 4, true, true, true, {true, false, true}};
  // Also proves the starting values not set above, dynamic highlight and decals both on; without
  // them the switch to off would show nothing.
  ASSERT_EQ(before, expectedBefore);

  ASSERT_EQ(StartTool(), 0);
  rl::Scope log;
  MirelleCommand();
  const std::vector<std::string> started = rl::Names();
  // Every flag is the reverse of the one before, the mode goes from 4 to 2, and of the bodies only
  // the third, the surface, changes.
  const HostState during{true, false, false, false, false, false, 2, false, false, false, {true, false, false}};
  EXPECT_EQ(ReadState(*m_host, doc), during);
  EXPECT_TRUE(InOrder(started, {"IPartDoc::EnumBodies3", "IPartDoc::GetBodyVisible", "IPartDoc::HideBody",
                                "ICorvane::GetUserPreferenceToggle", "ICorvane::SetUserPreferenceToggle",
                                "IModelView::GetDisplayState", "IModelView::GetDynamicHighlight",
                                "IModelView::SetDynamicHighlight", "IModelDocExtension::GetDisplayDecals",
                                "IModelDocExtension::SetDisplayDecals", "IModelView::SetDisplayMode",
                                "IModelView::ToggleDisplayState", "ICorvane::CreatePropertyManagerPage"}));
  EXPECT_EQ(Count(started, "IPartDoc::HideBody"), 1) << "only the surface body is hidden";
  EXPECT_EQ(Count(started, "IPartDoc::ShowBody"), 0) << "the body the user hid stays hidden";

  qmmrlDoc* tool = ActiveToolDoc();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->GetSolidBodyCount(), 2);
  EXPECT_TRUE(tool->IsMultiBody());
  // The record covers all three bodies, while the solid count of 2 leaves out the surface body but
  // includes the hidden solid.
  EXPECT_EQ(tool->GetBodyStates().size(), 3u);

  // After a check the solids come back as recorded while the surface body stays hidden.
  rl::Clear();
  // Nothing needs showing: the first solid is still visible, the second was recorded as hidden,
  // and the surface body is left alone when the argument is true.
  tool->RestoreBodyStates(true);
  EXPECT_EQ(Count(rl::Names(), "IPartDoc::ShowBody"), 0);

  // Closing: the body states, then the display settings.
  rl::Clear();
  tool->RestoreBodyStates(false);
  tool->RestoreDisplaySettings();
  const std::vector<std::string> restored = rl::Names();
  EXPECT_EQ(ReadState(*m_host, doc), before);
  // The single ShowBody is for the surface body. The hidden solid already matches its record, so
  // no HideBody is sent.
  EXPECT_EQ(Count(restored, "IPartDoc::ShowBody"), 1);
  EXPECT_EQ(Count(restored, "IPartDoc::HideBody"), 0);
  EXPECT_TRUE(InOrder(restored, {"IPartDoc::ShowBody", "ICorvane::SetUserPreferenceToggle",
                                 "IModelDoc::SetUserPreferenceToggle", "IModelView::SetDisplayMode",
                                 "IModelView::ToggleDisplayState", "IModelView::SetDynamicHighlight",
                                 "IModelDocExtension::SetDisplayDecals"}));
}

// Settings that were as the check wants them are neither switched nor written back.
TEST_F(SymmetryTest, SettingsAlreadyAsTheCheckWantsThemStayUntouched) {
  host::HostDocument* doc = OpenSample("bracket.crvprt");
  // Toggle 136, mode 2, highlight off and decals off are the values Start would switch to, so it
  // should find nothing to change in them.
  m_host->SetUserPreferenceToggle(136, VARIANT_TRUE);
  ComPtr<IModelView> view;
  doc->GetActiveView(view.Put());
  VARIANT_BOOL ok = 0;
  view->SetDisplayMode(2, &ok);
  view->SetDynamicHighlight(VARIANT_FALSE);
  ComPtr<IModelDocExtension> extension;
  doc->GetExtension(extension.Put());
  extension->SetDisplayDecals(VARIANT_FALSE);
  const HostState before = ReadState(*m_host, doc);

  ASSERT_EQ(StartTool(), 0);
  rl::Scope log;
  MirelleCommand();
  qmmrlDoc* tool = ActiveToolDoc();
  ASSERT_NE(tool, nullptr);
  tool->RestoreBodyStates(false);
  tool->RestoreDisplaySettings();
  const auto names = rl::Names();
  // The preference toggles are not in this list; for them only the state comparison below tells
  // that they ended as they began.
  for (const char* untouched : {"IModelView::SetDisplayMode", "IModelView::ToggleDisplayState",
                                "IModelView::SetDynamicHighlight", "IModelDocExtension::SetDisplayDecals",
                                "IPartDoc::HideBody", "IPartDoc::ShowBody"})
    EXPECT_EQ(Count(names, untouched), 0) << untouched;
  EXPECT_EQ(ReadState(*m_host, doc), before);
  EXPECT_EQ(tool->GetSolidBodyCount(), 1);
  EXPECT_FALSE(tool->IsMultiBody());
}

// With display states 5 and 3 both reported on, the last in the asking order (2, 5, 4, 3)
// wins: the check switches to 2 and the restore to 3.
TEST_F(SymmetryTest, DisplayStatesFiveAndThreeBothOnRecordThree) {
  host::HostDocument* doc = OpenSample("bracket.crvprt");
  ASSERT_EQ(StartTool(), 0);
  // The answers must be in place before the command, which asks the states while recording. Each
  // state found on replaces the one before, so the record goes 2, 5, 4 and ends at 3.
  rl::InjectAnswer("IModelView::GetDisplayState", 1, 4);  // states 2, 5, 4 and 3 all report on
  MirelleCommand();
  // Cleared before the test asks for states itself, so that the answers below come from the view
  // and not from the injection.
  rl::ClearInjections();
  ComPtr<IModelView> view;
  doc->GetActiveView(view.Put());
  VARIANT_BOOL on = 0;
  view->GetDisplayState(2, &on);
  EXPECT_EQ(on, VARIANT_TRUE);
  ActiveToolDoc()->RestoreDisplaySettings();
  view->GetDisplayState(3, &on);
  EXPECT_EQ(on, VARIANT_TRUE);
}

TEST_F(SymmetryTest, RenderValueSavedSwitchedToFiveAndRestored) {
  host::HostDocument* doc = OpenSample("bracket.crvprt");
  ComPtr<IModelView> view;
  doc->GetActiveView(view.Put());
  // Any value other than 5 would do; it makes both the switch to 5 and the return to 2 visible.
  view->SetRenderMode(2);
  ASSERT_EQ(StartTool(), 0);
  MirelleCommand();
  qmmrlDoc* tool = ActiveToolDoc();
  ASSERT_NE(tool, nullptr);
  {
    rl::Scope log;
    // Shows that the command alone does not save the render mode: only SaveViewRenderMode makes a
    // later restore write.
    tool->RestoreViewRenderMode();  // nothing saved yet: nothing written
    EXPECT_EQ(Count(rl::Names(), "IModelView::SetRenderMode"), 0);
  }
  tool->SaveViewRenderMode();
  long mode = -1;
  view->GetRenderMode(&mode);
  EXPECT_EQ(mode, 5);
  tool->RestoreViewRenderMode();
  view->GetRenderMode(&mode);
  EXPECT_EQ(mode, 2);
  EXPECT_FALSE(tool->IsViewDisplayState0());
  VARIANT_BOOL ok = 0;
  // The answer changes from false to true with no other call to the tool, so it follows the view's
  // present state and not a recorded one.
  view->ToggleDisplayState(0, &ok);
  EXPECT_TRUE(tool->IsViewDisplayState0());
}

TEST_F(SymmetryTest, IsolatingABodyHidesEveryOtherBody) {
  // Three solids and a surface body, four entries in all; index 1 is the one left visible.
  host::HostDocument* doc = Open(WritePart("isolate.crvprt", 3, 1));
  ASSERT_EQ(StartTool(), 0);
  MirelleCommand();
  qmmrlDoc* tool = ActiveToolDoc();
  ASSERT_NE(tool, nullptr);
  EXPECT_TRUE(tool->IsolateBody(doc->Bodies()[1].Get()));
  HostState s = ReadState(*m_host, doc);
  EXPECT_EQ(s.bodiesShown, (std::vector<bool>{false, true, false, false}));
  EXPECT_FALSE(tool->IsolateBody(nullptr));
  // Not a body: a feature.
  ComPtr<IFeature> feature;
  // The parameter accepts a feature pointer as well as a body, so the compiler does not stop this
  // call and the method has to refuse it at run time.
  doc->FirstFeature(feature.Put());
  EXPECT_FALSE(tool->IsolateBody(feature.Get()));
  // Passing true brings back the two solids that isolating hid; the surface body, hidden since the
  // command, waits for the call with false.
  tool->RestoreBodyStates(true);
  s = ReadState(*m_host, doc);
  EXPECT_EQ(s.bodiesShown, (std::vector<bool>{true, true, true, false})) << "the surface body stays hidden until the page closes";
  tool->RestoreBodyStates(false);
  s = ReadState(*m_host, doc);
  EXPECT_EQ(s.bodiesShown, (std::vector<bool>{true, true, true, true}));
}

TEST_F(SymmetryTest, EnsureBodyTakesThePartsSolidBody) {
  host::HostDocument* doc = Open(WritePart("hidden.crvprt", 1, 0, 1));
  ASSERT_EQ(StartTool(), 0);
  MirelleCommand();
  qmmrlDoc* tool = ActiveToolDoc();
  ASSERT_NE(tool, nullptr);
  // The first call takes the part's only solid although it answers false, because that body is
  // hidden. The second answers true merely because a body is now set, so the order of these checks
  // matters.
  EXPECT_FALSE(tool->EnsureBody()) << "the body is hidden";
  EXPECT_EQ(tool->GetBody(), doc->Bodies()[0].Get());
  EXPECT_TRUE(tool->EnsureBody()) << "a body is set";
}

TEST_F(SymmetryTest, MaxAbsComponentAndTheNewestFeatureOfAType) {
  struct Case {
    double a, b, c, max;
  };
  // The sign is dropped before comparing: -7.5, 1, -2 gives 7.5, not 1. Exact comparison is fine
  // because the result is one of the inputs, at most with its sign changed.
  for (Case c : {Case{-3, 2, 3, 3}, Case{1, -5, 4, 5}, Case{0, 0, 0, 0}, Case{-7.5, 1, -2, 7.5}})
    EXPECT_EQ(qmmrlDoc::MaxAbsComponent(c.a, c.b, c.c), c.max);

  host::HostDocument* doc = OpenSample("bracket.crvprt");
  ComPtr<IModelDoc2> doc2;
  doc->QueryInterface(IID_OF(IModelDoc2), reinterpret_cast<void**>(doc2.Put()));
  // The newest of the part's reference planes, found ignoring case.
  std::string newestPlane;
  ComPtr<IFeature> f;
  doc->FirstFeature(f.Put());
  while (f) {
    BSTR type = nullptr, name = nullptr;
    f->GetTypeName2(&type);
    f->GetName(&name);
    // Each match overwrites the last, so the name left at the end is that of the last reference
    // plane in the feature order. TakeText uses up the string it is given; a name not passed to it
    // is freed here.
    if (TakeText(type) == "RefPlane") newestPlane = TakeText(name);
    else SysFreeString(name);
    // The next feature goes into its own pointer because `f` must stay alive while it is being
    // asked.
    ComPtr<IFeature> next;
    f->GetNextFeature(next.Put());
    f = next;
  }
  ASSERT_FALSE(newestPlane.empty());
  IFeature* found = qmmrlDoc::FindFeatureByType(doc2.Get(), "refplane");
  ASSERT_NE(found, nullptr);
  BSTR name = nullptr;
  found->GetName(&name);
  EXPECT_EQ(TakeText(name), newestPlane);
  // The feature comes back with a reference that belongs to the caller, hence the release. An
  // unknown type or a null document gives null, with nothing to release.
  found->Release();
  EXPECT_EQ(qmmrlDoc::FindFeatureByType(doc2.Get(), "NoSuchType"), nullptr);
  EXPECT_EQ(qmmrlDoc::FindFeatureByType(nullptr, "RefPlane"), nullptr);
}

}  // namespace halvory::test
