// The control as the loader drives it: connect (a host, something else, no language file),
// start with the compare dialog filling the control, Cancel, Escape and command 32769 ending the
// tool, message 241 while a comparison is held, the result dialog in the compare dialog's place
// freed once; and the module file: its exports and its registration.
#include <dlfcn.h>

#include <filesystem>
#include <fstream>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/CNVTDialogOpenPartFiles.h"
#include "compare/geometry/CNuvantaCtrl.h"
#include "compare/geometry/CNvtToolTexts.h"
#include "compare/geometry/CResultDlg.h"
#include "compare/geometry/qmnvtcvInterface.h"
#include "compare/geometry/tests/NuvantaFixture.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/tests/ToolCtrlDriver.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Dispatch.h"
#include "platform/host/IModelDoc.h"
#include "platform/mfc/Controls.h"
#include "platform/win/Shell.h"
#include "platform/win/Registry.h"
#include "ui/qmMultiProgressDlg.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
using com::Variant;

// A window standing in for a comparison's result dialog: its button 1152 brings the compare
// dialog back; it counts how often it is freed.
class ResultWindow : public CWnd {
 public:
  static int s_freed;
  ResultWindow() = default;
  ~ResultWindow() override { ++s_freed; }
  bool Make(CWnd* parent) {
    return Create(nullptr, "", WS_CHILD, CRect(0, 0, 100, 100), parent, 0) &&
           m_back.Create("New", WS_CHILD | WS_VISIBLE | WS_DISABLED, CRect(0, 0, 10, 10), this,
                         CNuvantaCtrl::kResultNewComparison);
  }
  CButton m_back;
};
int ResultWindow::s_freed = 0;

class NuvantaControlTest : public NuvantaTest, protected ToolCtrlDriver<CNuvantaCtrl> {
 protected:
  void SetUp() override {
    NuvantaTest::SetUp();
    ASSERT_TRUE(m_outer.CreateEx(WS_EX_DLGMODALFRAME, nullptr, "", WS_VISIBLE, 0, 0, 400, 800, nullptr, 0));
    ASSERT_TRUE(m_pane.CreateEx(WS_EX_DLGMODALFRAME, nullptr, "", WS_CHILD | WS_VISIBLE, 0, 0, 400, 800,
                                m_outer.GetSafeHwnd(), 0));
    MakeControl(DIID__DNuvantaEvents, &m_pane);
  }
  void TearDown() override {
    ReleaseControl();
    m_pane.DestroyWindow();
    m_outer.DestroyWindow();
    NuvantaTest::TearDown();
  }
  // The control let go as the loader's pane does, the tool's marks taken back.
  void ReleaseControl() {
    if (!m_control) return;
    ToolCtrlDriver::ReleaseControl();
    if (qmcvAdminInterface* admin = qmcvAdminInterface::Create()) {
      admin->UnSkipPlayBack(2, m_host.Get());
      admin->ReSetToolRunning(2);
      admin->ExternalRelease();
    }
  }
  bool Connect() { return Call(CNuvantaCtrl::kDispConnect, {Variant::Unknown(static_cast<ICorvane*>(m_host.Get()))}); }
  bool Start() { return Call(CNuvantaCtrl::kDispStart, {}); }
  CNVTDialogOpenPartFiles* Dialog() const { return m_control->GetCompareDialog(); }
  static long Blocking(host::HostDocument* doc) {
    long state = -1;
    doc->AsModelDoc()->GetBlockingState(&state);
    return state;
  }
  // Both plates opened, the control connected and started.
  void StartOnPlates() {
    m_plateA = Open(CopySample("plate-a.crvprt"));
    m_plateB = Open(CopySample("plate-b.crvprt"));
    ASSERT_TRUE(m_plateA && m_plateB);
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(Start());
    ASSERT_NE(Dialog(), nullptr);
  }
  // A key press that reaches the control through its in-place object; the answer.
  HRESULT PressKey(UINT key) {
    MSG msg{};
    msg.hwnd = Dialog() ? Dialog()->GetSafeHwnd() : m_control->GetSafeHwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    com::ComPtr<IOleInPlaceActiveObject> active;
    EXPECT_EQ(m_dispatch->QueryInterface(IID_OF(IOleInPlaceActiveObject), reinterpret_cast<void**>(active.Put())), S_OK);
    return active ? active->TranslateAccelerator(&msg) : E_FAIL;
  }

  CWnd m_outer, m_pane;
  host::HostDocument* m_plateA = nullptr;
  host::HostDocument* m_plateB = nullptr;
};

// Connected and started as the loader does: the application is the control's, the pane's
// frames lose their modal border, the tool runs, the compare dialog fills the control with each
// open part listed, its controls enabled and the documents blocked; drawing moves the dialog to
// the bounds; Help opens topic 1008; Cancel unblocks them and ends the tool once.
TEST_F(NuvantaControlTest, StartShowsTheCompareDialogAndCancelEnds) {
  StartOnPlates();
  ASSERT_NE(m_pTheApp, nullptr);
  EXPECT_EQ(m_pTheApp->GetCtrlWnd(), m_control);
  EXPECT_EQ(m_pane.GetExStyle() & WS_EX_DLGMODALFRAME, 0u);
  EXPECT_EQ(m_outer.GetExStyle() & WS_EX_DLGMODALFRAME, 0u);
  EXPECT_TRUE(m_pTheApp->GetQMAdmin()->GetToolRunning(2));
  EXPECT_EQ(m_pTheApp->GetCompareDialog(), Dialog());
  EXPECT_EQ(m_control->GetCurrentChild(), Dialog());
  EXPECT_TRUE(Dialog()->IsWindowVisible());
  EXPECT_EQ(Dialog()->GetParent(), m_control);
  for (int id : {int(CNVTDialogOpenPartFiles::IDC_PART1), int(CNVTDialogOpenPartFiles::IDC_PART2)}) {
    auto* box = dynamic_cast<CComboBox*>(Dialog()->GetDlgItem(id));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetCount(), 2);
    EXPECT_NE(box->FindStringExact(-1, "plate-a.crvprt"), CB_ERR);
    EXPECT_NE(box->FindStringExact(-1, "plate-b.crvprt"), CB_ERR);
  }
  for (int id : {IDOK, IDCANCEL, int(CNVTDialogOpenPartFiles::IDC_BROWSE_PART1)})
    EXPECT_TRUE(Dialog()->GetDlgItem(id)->IsWindowEnabled()) << id;
  EXPECT_NE(Blocking(m_plateA), 0);
  EXPECT_NE(Blocking(m_plateB), 0);

  EXPECT_EQ(DrawnPlace(Dialog(), RECT{5, 6, 205, 406}), CRect(5, 6, 205, 406));

  // Help: the tool's help file at the compare dialog's topic.
  platform::ClearHelpRequests();
  Dialog()->SendMessage(WM_COMMAND, MAKEWPARAM(IDHELP, BN_CLICKED), 0);
  const auto help = platform::HelpRequests();
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0].context, decltype(help[0].context)(1008));
  EXPECT_EQ(help[0].file, GetNuvantaHelpFilePath().str());
  EXPECT_NE(help[0].file.find("/lang/english/Nuvanta.chm"), std::string::npos) << help[0].file;

  Dialog()->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  EXPECT_EQ(m_ends, 1);
  EXPECT_EQ(Blocking(m_plateA), 0);
  EXPECT_EQ(Blocking(m_plateB), 0);
}

// The ways the tool is asked to close: Escape (handled by the control, documents unblocked),
// the command 32769; each fires EndNuvanta exactly once. Other keys go on to the class library.
TEST_F(NuvantaControlTest, EscapeAndTheEndCommandFireTheCloseEventOnce) {
  StartOnPlates();
  EXPECT_EQ(PressKey(VK_ESCAPE), S_OK) << "the key is the control's";
  EXPECT_EQ(m_ends, 1);
  EXPECT_EQ(Blocking(m_plateA), 0);
  EXPECT_EQ(Blocking(m_plateB), 0);
  EXPECT_EQ(PressKey(VK_RETURN), S_FALSE);
  EXPECT_EQ(m_ends, 1);
  m_control->SendMessage(WM_COMMAND, CNuvantaCtrl::kCommandEnd, 0);
  EXPECT_EQ(m_ends, 2);
  m_control->SendMessage(WM_COMMAND, CNuvantaCtrl::kCommandEnd + 1, 0);
  EXPECT_EQ(m_ends, 2) << "only 32769 ends the tool";
}

// What a connect is refused for, as a table: an object that is not the host, and a host whose
// language file is missing (its message shown). Nothing is kept, and destroying the control
// afterwards deletes nothing a second time.
TEST_F(NuvantaControlTest, ARefusedConnectKeepsNoApplication) {
  struct Case {
    const char* what;
    bool host;
    bool languageFile;
    const char* message;  // the message shown, or null
  } const cases[] = {
      {"not the host", false, true, nullptr},
      {"no language file", true, false, "Nuvanta: Resource DLL could not be found."},
  };
  const fs::path language = fs::path(InstallFolder()) / "lang" / "english" / "NuvantaCvResu.json";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.languageFile) fs::rename(language, language.string() + ".away");
    m_agent.ClearEvents();
    auto notTheHost = com::ComPtr<com::EventSink>::Attach(
        new com::EventSink(DIID__DNuvantaEvents, [](com::DispatchCall&) { return S_OK; }));
    const bool connected =
        c.host ? Connect() : Call(CNuvantaCtrl::kDispConnect, {Variant::Unknown(static_cast<IUnknown*>(notTheHost.Get()))});
    EXPECT_FALSE(connected);
    EXPECT_EQ(m_pTheApp, nullptr);
    EXPECT_FALSE(Start()) << "nothing to start";
    EXPECT_EQ(Dialog(), nullptr);
    const std::vector<std::string> shown = m_agent.MessageBoxTexts();
    EXPECT_EQ(shown, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    if (!c.languageFile) fs::rename(language.string() + ".away", language);
  }
  ReleaseControl();
  EXPECT_EQ(m_pTheApp, nullptr);
}

// An application the automation object made before the pane opened becomes the control's (one
// application hears the host), and goes with the control.
TEST_F(NuvantaControlTest, TheAutomationObjectsApplicationBecomesTheControls) {
  IDispatch* object = nullptr;
  ASSERT_EQ(NvtGetToolObject2(m_host.Get(), &object), S_OK);
  ASSERT_NE(object, nullptr);
  CAddInApp* made = m_pTheApp;
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetCtrlWnd(), nullptr);
  EXPECT_TRUE(Connect());
  EXPECT_EQ(m_pTheApp, made);
  EXPECT_EQ(made->GetCtrlWnd(), m_control);
  object->Release();
  ReleaseControl();
  EXPECT_EQ(m_pTheApp, nullptr);
}

// A start while a comparison is held: message 241, FALSE, no dialog. The comparison keeps the
// tool marked running, so the loader's close of the pane (it closes the recording bracket of a
// running tool only) closes the bracket the start opened. Without the comparison it starts.
TEST_F(NuvantaControlTest, AHeldComparisonRefusesTheStartWithMessage241) {
  m_plateA = Open(CopySample("plate-a.crvprt"));
  m_plateB = Open(CopySample("plate-b.crvprt"));
  ASSERT_TRUE(Connect());
  auto* set = new CDiffSet(true, nullptr);
  set->SetDocs(WrapperOf(m_plateA), WrapperOf(m_plateB));
  m_pTheApp->AddDiffSet(set);
  const std::size_t journal = m_host->Journal().size();
  m_agent.ClearEvents();
  EXPECT_FALSE(Start());
  ASSERT_FALSE(LoadToolString(241).IsEmpty());
  EXPECT_EQ(m_agent.MessageBoxTexts(), std::vector<std::string>{LoadToolString(241).str()});
  EXPECT_EQ(Dialog(), nullptr);
  qmcvAdminInterface* admin = m_pTheApp->GetQMAdmin();
  ASSERT_TRUE(admin->GetToolRunning(2));
  std::vector<std::string> lines = m_host->Journal();
  ASSERT_GT(lines.size(), journal);
  EXPECT_EQ(lines[journal], kSkipOpenComment);
  admin->UnSkipPlayBack(2, m_host.Get());
  lines = m_host->Journal();
  EXPECT_EQ(lines.back(), kSkipCloseComment);

  m_pTheApp->DeleteDiffSet(set);
  m_agent.ClearEvents();
  EXPECT_TRUE(Start());
  EXPECT_TRUE(m_agent.MessageBoxTexts().empty());
  EXPECT_NE(Dialog(), nullptr);
  EXPECT_TRUE(admin->GetToolRunning(2));
}

// The result dialog of the current comparison takes the compare dialog's place (its button back
// to the compare dialog enabled) and is freed exactly once when the control goes, whether the
// comparison is still held then or was deleted before (it destroyed the window only).
class NuvantaResultDialog : public NuvantaControlTest, public ::testing::WithParamInterface<bool> {};

TEST_P(NuvantaResultDialog, TakesThePlaceAndIsFreedOnce) {
  const bool deletedFirst = GetParam();
  StartOnPlates();
  ResultWindow::s_freed = 0;
  auto* window = new ResultWindow;
  ASSERT_TRUE(window->Make(m_control));
  auto* set = new CDiffSet(true, nullptr);
  set->SetDocs(WrapperOf(m_plateA), WrapperOf(m_plateB));
  set->SetResultDialog(window);
  m_pTheApp->AddDiffSet(set);
  m_control->ShowResultDialog();
  EXPECT_EQ(m_control->GetCurrentChild(), window);
  EXPECT_EQ(m_control->GetResultDialog(), window);
  EXPECT_FALSE(Dialog()->IsWindowVisible());
  EXPECT_TRUE(window->m_back.IsWindowEnabled());
  if (deletedFirst) {
    m_pTheApp->DeleteDiffSet(set);
    EXPECT_EQ(window->GetSafeHwnd(), nullptr) << "the comparison destroys the window";
    EXPECT_EQ(ResultWindow::s_freed, 0);
  }
  ReleaseControl();
  EXPECT_EQ(ResultWindow::s_freed, 1);
  EXPECT_EQ(m_pTheApp, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Comparison, NuvantaResultDialog, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "deleted_first" : "held"); });

// A comparison run from the pane: its result dialog (template 328) takes the compare dialog's
// place with the way back enabled; the way back shows the compare dialog again with the plates
// free; a second run gives a new dialog (the first one freed); its Close ends the tool.
TEST_F(NuvantaControlTest, TheComparisonsResultDialogAndTheWayBack) {
  StartOnPlates();
  qmMultiProgressIndicator::EnableWindow(false);
  auto compare = [&] {
    ASSERT_TRUE(Dialog()->GetDlgItem(CNVTDialogOpenPartFiles::IDC_PART1)->UserSelect(0));
    ASSERT_TRUE(Dialog()->GetDlgItem(CNVTDialogOpenPartFiles::IDC_PART2)->UserSelect(1));
    Dialog()->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  };
  compare();
  auto* first = dynamic_cast<CResultDlg*>(m_control->GetResultDialog());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(m_control->GetCurrentChild(), first);
  EXPECT_EQ(first->GetParent(), m_control);
  EXPECT_TRUE(first->IsWindowVisible());
  EXPECT_FALSE(Dialog()->IsWindowVisible());
  EXPECT_EQ(first->GetCompareDialog(), Dialog());
  EXPECT_TRUE(first->GetDlgItem(CResultDlg::IDC_NEW_COMPARISON)->IsWindowEnabled());
  EXPECT_EQ(CResultDlg::GetLiveCount(), 1);

  ASSERT_TRUE(first->GetDlgItem(CResultDlg::IDC_NEW_COMPARISON)->UserClick());
  EXPECT_TRUE(Dialog()->IsWindowVisible());
  EXPECT_EQ(first->GetSafeHwnd(), nullptr);
  EXPECT_FALSE(m_pTheApp->IsDiffListEmpty()) << "the comparison is gone";
  auto* box = dynamic_cast<CComboBox*>(Dialog()->GetDlgItem(CNVTDialogOpenPartFiles::IDC_PART1));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetCount(), 2);
  EXPECT_EQ(m_ends, 0);

  compare();
  auto* second = dynamic_cast<CResultDlg*>(m_control->GetResultDialog());
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->IsWindowVisible());
  ASSERT_TRUE(second->GetDlgItem(CResultDlg::IDC_CLOSE)->UserClick());
  platform::PumpMessages();
  EXPECT_EQ(m_ends, 1) << "the posted 32769 ends the tool";
  EXPECT_FALSE(m_pTheApp->IsDiffListEmpty());
}

// The module file: a control file that exports the application pointer (null before a
// connect), the programming interface and the tolerance functions, and nothing of its inside.
TEST(NuvantaModule, IsAControlFileWithItsExports) {
  EXPECT_EQ(fs::path(NUVANTA_LIBRARY).filename(), "libNuvanta.ocx.so");
  void* module = dlopen(NUVANTA_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  void* pointer = dlsym(module, "m_pTheApp");
  ASSERT_NE(pointer, nullptr) << "m_pTheApp is not exported";
  EXPECT_EQ(*static_cast<void**>(pointer), nullptr);
  for (const char* name : {"DllRegisterServer", "DllUnregisterServer", "DllGetClassObject", "DllCanUnloadNow",
                           "APISetPositionTol", "APISetAngularTol", "APIGetPositionTol", "APIGetAngularTol",
                           "_ZN10qmnvtCvAPI8IsLoadedEv"})
    EXPECT_NE(dlsym(module, name), nullptr) << name;
  EXPECT_EQ(dlsym(module, "_Z14NuvantaDriverP9CAddInDocS0_RK13mil_transformb"), nullptr);
  dlclose(module);
}

// Registration writes the classes with the values the container reads, and the type library;
// unregistering takes it all away again; a registry that refuses writes gets 0x80040200.
TEST_F(NuvantaTest, RegistrationWritesAndRemovesTheClassesAndTheTypeLibrary) {
  ASSERT_EQ(com::RegisterServer(NUVANTA_LIBRARY), S_OK);
  auto read = [](const std::string& key) -> std::string {
    HKEY h = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return "<missing>";
    char buffer[1024] = {};
    DWORD size = sizeof buffer, type = 0;
    const LSTATUS s = RegQueryValueEx(h, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(h);
    return s == ERROR_SUCCESS ? std::string(buffer) : "<no value>";
  };
  const std::string cls = "CLSID\\" + com::GuidToString(CLSID_Nuvanta);
  const std::string page = "CLSID\\" + com::GuidToString(CLSID_NuvantaPropPage);
  const std::string lib = "TypeLib\\" + com::GuidToString(LIBID_NuvantaLib) + "\\1.0";
  const std::string path = fs::canonical(NUVANTA_LIBRARY).string();
  const std::pair<std::string, std::string> expected[] = {
      {cls, "Nuvanta Control"},
      {cls + "\\ProgID", "NUVANTA.NuvantaCtrl.28"},
      {cls + "\\MiscStatus\\1", std::to_string(0x20191)},
      {cls + "\\TypeLib", com::GuidToString(LIBID_NuvantaLib)},
      {cls + "\\Version", "1.0"},
      {cls + "\\ToolboxBitmap32", path + ", 1"},
      {cls + "\\Control", ""},
      {"NUVANTA.NuvantaCtrl.28\\CLSID", com::GuidToString(CLSID_Nuvanta)},
      {page, "Nuvanta Property Page"},
      {"NUVANTA.NuvantaPropPage.1\\CLSID", com::GuidToString(CLSID_NuvantaPropPage)},
      {lib, "Nuvanta ActiveX Control module"},
      {"Interface\\" + com::GuidToString(DIID__DNuvanta), "_DNuvanta"},
      {"Interface\\" + com::GuidToString(DIID__DNuvantaEvents), "_DNuvantaEvents"},
  };
  for (const auto& [key, value] : expected) EXPECT_EQ(read(key), value) << key;
  CLSID clsid{};
  EXPECT_EQ(CLSIDFromProgID(kNuvantaProgId, &clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_Nuvanta);

  ASSERT_EQ(com::UnregisterServer(NUVANTA_LIBRARY), S_OK);
  for (const std::string& key : {cls, std::string(kNuvantaProgId), page, "TypeLib\\" + com::GuidToString(LIBID_NuvantaLib)})
    EXPECT_EQ(read(key), "<missing>") << key;
  EXPECT_EQ(CLSIDFromProgID(kNuvantaProgId, &clsid), CO_E_CLASSSTRING);

  // A registry that refuses every write: the type library's code, nothing claims success.
  {
    const fs::path bad = m_dir / "not-a-registry.sqlite";
    std::ofstream(bad, std::ios::binary) << "no database";
    ScopedTestRegistry refusing(bad.string());
    EXPECT_EQ(com::RegisterServer(NUVANTA_LIBRARY), HRESULT(0x80040200));
  }
  CoFreeUnusedLibraries();
}

}  // namespace
}  // namespace halvory::test
