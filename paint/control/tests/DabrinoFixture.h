// What the paint control's tests share: the stand-in host with a stand-in loader library in a
// folder of the test's own and the control's language file beside it, the tool's application,
// a recording view, and parts made by the host's modeller (posts, domes, ribs, drafts).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "coordination/qmcvAdminInterface.h"
#include "framework/tests/ToolCtrlDriver.h"
#include "paint/control/CDabrinoCtrl.h"
#include "paint/control/moddbrParam.h"
#include "paint/control/qmdbrCvApp.h"
#include "paint/control/qmdbrCvSet.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Dispatch.h"
#include "platform/mfc/MessageQueue.h"
#include "platform/com/ComBase.h"
#include "platform/host/IFeature.h"
#include "platform/host/app/DocumentModel.h"
#include "platform/host/app/HostObjects.h"
#include "platform/mfc/UserAgent.h"
#include "platform/testing/TestFolder.h"
#include "platform/testing/TestRegistry.h"

class moddbrFeature;

namespace halvory::test {

// The text of resource string `id` in the control's language file ("" when it has none).
std::string DabrinoString(int id);

// The pane's view as the paint set sees it: which row is active, and what it was asked.
class RecordingView : public qmdbrPaintView {
 public:
  bool IsSourceRowActive() override { return sourceRowActive; }
  bool SelectTargetRow(int row) override;
  bool RefreshLists() override;
  bool RemoveTargetRow(int row) override;
  bool SetTargetCount(int count) override {
    targetCount = count;
    return true;
  }
  bool SetTargetTexts(std::vector<CString> texts) override {
    targetTexts = std::move(texts);
    return true;
  }
  bool SetSourceText(const CString& text) override {
    sourceText = text;
    return true;
  }
  bool sourceRowActive = true;
  std::vector<std::string> calls;
  int targetCount = -1;
  std::vector<CString> targetTexts;
  CString sourceText;
};

namespace paint_parts {
host::ParameterValue Num(double v);
host::ParameterValue Long(long v);
host::ParameterValue Bool(bool v);
// A feature of the type with its type's defaults and the given values, appended to `list`.
host::FeatureRecord& Add(host::DocumentModel& model, std::vector<host::FeatureRecord>& list, const std::string& type,
                         const std::string& name, const std::map<std::string, host::ParameterValue>& values = {});
// A feature with a profile sketch of its own.
host::FeatureRecord& WithSketch(host::DocumentModel& model, const std::string& type, const std::string& name,
                                const platform::SketchData& sketch,
                                const std::map<std::string, host::ParameterValue>& values);
// The model's feature of that name (a test failure and the first feature when it has none).
host::FeatureRecord& Named(host::DocumentModel& model, const char* name);
// A value of the host feature's definition, read anew (-1, false when it cannot be read).
double HostDouble(IFeature* feature, const char* name);
long HostLong(IFeature* feature, const char* name);
bool HostBool(IFeature* feature, const char* name);
// A rectangle in the plane z.
platform::SketchData Flat(double x0, double y0, double x1, double y1, double z);
// The edge where the sides made by two segments of a feature's profile meet.
platform::EntityReference SideEdge(long feature, int segmentA, int segmentB);
// A sketch in the plane z of points (x, y) only: where holes are placed, into the material below.
platform::SketchData PointsAt(double z, const std::vector<std::pair<double, double>>& points);
// A block 80 x 60 x 10 mm with `heights.size()` posts (r 5 mm, 10 mm high) in a row, a dome of
// each height on each post's top ("Dome1", ...).
host::DocumentModel DomeModel(const std::vector<double>& heights);
struct RibSpec {
  double thickness;
  bool draft;
  double draftAngle;
  bool draftOutward;
  bool bothSides;
  bool secondSide;
  long extrusionDirection;
  long extensionType;
};
// An L bracket (floor 60 x 80 x 5 mm, wall 5 mm thick, 45 mm high) with one rib per spec
// ("Rib1", ...) in the inner corner, each in its own upright plane.
host::DocumentModel RibModel(const std::vector<RibSpec>& ribs);
struct DraftSpec {
  long type;  // 0 neutral plane, 1 parting line
  double angle;
  long propagation;
};
// One plate with a block on it per draft: a neutral-plane draft turns a side of its block about
// the block's top, a parting-line draft the block's side at the line it meets the plate
// ("Draft1", ...).
host::DocumentModel DraftModel(const std::vector<DraftSpec>& drafts);
}  // namespace paint_parts

namespace paint_values {
moddbrParam* ParamOf(moddbrFeature* w, int id);
// The parameter's value in form T (a test failure and T() without one).
template <class T>
T ValueOf(moddbrFeature* w, int id) {
  moddbrParam* p = ParamOf(w, id);
  const T* v = p ? p->template ValueAs<T>() : nullptr;
  EXPECT_NE(v, nullptr) << "parameter " << id;
  return v ? *v : T();
}
// The parameter's state (a test failure and -1 without the parameter).
int StateOf(moddbrFeature* w, int id);
// The ids of the wrapper's parameters in list order; those with the listed flag; those enabled.
std::vector<int> IdsOf(moddbrFeature* w);
std::vector<int> ListedIdsOf(moddbrFeature* w);
// The ids of the wrapper's own block (those before the appearance parameters); of those, the
// ones the dialog shows (listed and active).
std::vector<int> OwnIdsOf(moddbrFeature* w);
std::vector<int> ShownOwnIdsOf(moddbrFeature* w);
}  // namespace paint_values

class DabrinoTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  bool StartApp();
  void EndApp();
  // Opens the set as the pane does, with `view` as its view.
  qmdbrCvSet* OpenSet(RecordingView& view);
  // The factory's wrapper of the named feature, prepared (null when none is made).
  std::unique_ptr<moddbrFeature> MadeWrapper(host::HostDocument* doc, const char* name);
  // A source painted onto one target as the pane paints it: its new values written when the
  // kinds agree, without the appearance; the host's answer.
  bool PaintOne(host::HostDocument* sourceDoc, const std::string& source, host::HostDocument* targetDoc,
                const std::string& target);
  // The host's status code of the named feature.
  static long ErrorOf(host::HostDocument* doc, const char* name);
  // Source and targets as the automation gives them: `source` of `sourceDoc` becomes the
  // source without the status check, each target is added as a pair.
  qmdbrCvSet* SetOf(RecordingView& view, host::HostDocument* sourceDoc, const std::string& source,
                    host::HostDocument* targetDoc, const std::vector<std::string>& targets);
  // The model written to `file` in the test's folder and opened.
  host::HostDocument* OpenModel(const std::string& file, host::DocumentModel& model);
  // A block with `posts` round posts "Post<k>" on it, made by the host's modeller and opened.
  host::HostDocument* OpenPostPart(const std::string& file, int posts);

  static com::ComPtr<IFeature> Feature(host::HostDocument* doc, const std::string& name);
  static void SelectFeature(host::HostDocument* doc, const std::string& name, bool append);
  // Picks the first face the feature made, as a user clicking it in the model.
  static void SelectFaceOf(host::HostDocument* doc, const std::string& name, bool append);
  static std::string NameOf(IFeature* feature);
  // The display names of the set's current targets; the source's.
  static std::vector<std::string> TargetNames(qmdbrCvSet* set);
  static std::string SourceName(qmdbrCvSet* set);
  // An array of the named features, each with a reference for the array (as a selection gives).
  static QMFpArray<IFeature*> Picks(host::HostDocument* doc, const std::vector<std::string>& names);

  std::string InstallFolder() const { return m_dir.Path() + "/crvHalvory"; }

  TestFolder m_dir;
  ScopedTestRegistry m_registry{m_dir / "registry.sqlite"};
  com::ComPtr<host::HostApplication> m_host;
  void* m_loader = nullptr;
  platform::DefaultUserAgent m_agent;
  platform::ScopedUserAgent* m_agentScope = nullptr;
};

// The control in a window of its own, as a pane makes it, with a sink counting EndDabrino.
class DabrinoControlTest : public DabrinoTest, protected ToolCtrlDriver<CDabrinoCtrl> {
 protected:
  void SetUp() override {
    DabrinoTest::SetUp();
    MakeControl();
  }
  void MakeControl() { ToolCtrlDriver::MakeControl(DIID__DDabrinoEvents); }
  void TearDown() override {
    ReleaseControl();
    DabrinoTest::TearDown();
  }
  // A further pane's control with its window (null when it cannot be made).
  static CDabrinoCtrl* NewControlWindow() {
    auto* control = new CDabrinoCtrl;
    if (!control->CWnd::Create("AfxOleControl", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 600), nullptr, 0)) {
      control->ExternalRelease();
      return nullptr;
    }
    return control;
  }
  // The control released as the loader's pane lets it go: its destructor ends the application.
  void ReleaseControl() {
    if (!m_control) return;
    // As the loader does when it deletes the pane: the skip and the running mark of tool 6 end.
    // The coordination object is process-wide; it is held across the application's teardown.
    qmcvAdminInterface* admin = Admin();
    if (admin) admin->ExternalAddRef();
    ToolCtrlDriver::ReleaseControl();
    if (qmdbrCvApp* app = GetDabrinoApp()) app->OnAppDestroyNotify();
    if (admin) {
      admin->UnSkipPlayBack(6, m_host.Get());
      admin->ReSetToolRunning(6);
      admin->ExternalRelease();
    }
  }
  bool Connect() {
    IUnknown* host = static_cast<ICorvane*>(m_host.Get());
    return Call(CDabrinoCtrl::kDispConnect, {com::Variant::Unknown(host)});
  }
  void Init() { Call(CDabrinoCtrl::kDispInit, {}); }
  qmcvAdminInterface* Admin() { return GetDabrinoApp() ? GetDabrinoApp()->GetQMAdmin() : nullptr; }
  void PressEscape() {
    MSG msg{};
    msg.hwnd = m_control->GetSafeHwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_ESCAPE;
    EXPECT_TRUE(m_control->PreTranslateMessage(&msg));
  }
  static void PumpMessages() {
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
  }
};

}  // namespace halvory::test
