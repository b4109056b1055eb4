/*
 * Builds the pieces the page tests run on. A page assembles its controls inside its constructor
 * and turns host callbacks into lines of a log the caller owns. The fixture opens a part in a
 * fresh host before each test and, after shutting it down, compares the count of live BSTRs with
 * the one taken at the start. The rest loads and registers control libraries and gives a tool
 * application its resources from a file written on the spot.
 */
#include "ui/tests/PageTestSupport.h"

#include <fstream>
#include <set>
#include <sstream>

#include "framework/CCvPartDoc.h"
#include "platform/com/ClassRegistry.h"
#include "platform/host/IBody2.h"
#include "platform/host/IFace2.h"
#include "platform/host/IPartDoc.h"
#include "platform/win/RequestLog.h"
#include "platform/lang/ResourceLibrary.h"
#include "platform/win/Module.h"

namespace halvory::test {

// ---- RecordingPage -------------------------------------------------------------------------

RecordingPage::RecordingPage(ICorvane* app, const CString& title, std::vector<std::string>& log,
                             ISelectionMgr* selection, bool build)
    : qmPMPropPage(app, title, 4108),
      m_options(kGroupOptions, "Options", 8),
      m_results(kGroupResults, "Results", 0),
      m_check(kCheck, "Sharp edges", "Look for sharp edges"),
      m_combo(kCombo, "Units", "Length units"),
      m_number(kNumber, "Thickness", 20000, 1e-8, 0.01, 1),
      m_selection(kSelection, "Faces", selection, 5),
      m_button(kButton, "Run", "Run the check"),
      m_optionA(kOptionA, "Fast", "Fast method"),
      m_optionB(kOptionB, "Exact", "Exact method"),
      m_text(kText, "Name"),
      m_list(kList, "Found"),
      m_slider(kSlider, "Scale", "Colour scale"),
      m_label(kLabel, "Ready"),
      m_log(log),
      m_bBuild(build) {
  // Called from the constructor body, when all members including m_bBuild are set. During
  // construction the call reaches this class's Create, never an override in a derived class.
  Create(app);
}

RecordingPage::~RecordingPage() { Log("destroyed"); }

void RecordingPage::Create(ICorvane* app) {
  // Without a host page, or with build false, the controls exist as members but are not added to a
  // page.
  if (!m_pPage || !m_bBuild) return;
  m_options.SetTitle("Check options");
  m_options.AddToPage(m_pPage);
  m_results.AddToPage(m_pPage);
  IPropertyManagerPageGroup* options = m_options.GetHostGroup();
  for (qmPMPageCtrl* c : std::initializer_list<qmPMPageCtrl*>{&m_check, &m_combo, &m_number, &m_selection,
                                                             &m_button, &m_optionA, &m_optionB, &m_text})
    c->AddToGroup(options);
  IPropertyManagerPageGroup* results = m_results.GetHostGroup();
  m_list.AddToGroup(results);
  m_slider.AddToGroup(results);
  m_label.AddToPage(m_pPage);
  const CString units[] = {"mm", "cm", "inch"};
  m_combo.AddItems(3, units);
  m_number.ApplyRange();
  long faces[] = {2};
  m_selection.SetSelectionFilters(1, faces);
  m_selection.SetMark(m_selection.GetMark());
  m_optionA.SetStyle(1);
  m_slider.SetRange(0, 10);
  m_options.SetExpanded(1);
  m_results.SetExpanded(1);
}

// An id below 0 and the value -1e300 mean "not given" and are left out: "number", 112 and 5 give
// "number 112 5". Values print with the stream's six significant digits, so 0.0123456789 is logged
// as 0.0123457.
void RecordingPage::Log(const std::string& what, int id, double value) {
  std::ostringstream line;
  line << what;
  if (id >= 0) line << " " << id;
  if (value != -1e300) line << " " << value;
  m_log.push_back(line.str());
}

void RecordingPage::OnAfterClose() {
  Log("after close");
  ReleaseStatusBar();
  // Must stay the last statement, since no member may be touched afterwards, and needs a page made
  // with new. The destructor then adds "destroyed" after "after close".
  if (m_bDeleteOnClose) delete this;
}

int RecordingPage::OnCloseReason1() {
  Log("close 1");
  return m_nReason1Answer;
}

void RecordingPage::OnHelp(short* handled) {
  Log("help");
  if (handled) *handled = 1;
}

void RecordingPage::OnGroupCheck(int id, short checked) {
  // As the tools do: the group's own state decides, not only the event's flag.
  Log("group check", id, m_options.IsChecked() ? 1 : 0);
}

void RecordingPage::OnCheckBoxChanged(int id, short checked) { Log("check", id, m_check.GetChecked() ? 1 : 0); }

void RecordingPage::OnButtonPressed(int id) { Log("button", id); }

// Logs what the control holds when the callback arrives, not the value passed in, so a test sees
// whether the control was already up to date.
void RecordingPage::OnNumberChanged(int id, double value) { Log("number", id, m_number.GetValue()); }

void RecordingPage::OnComboSelectionChanged(int id, int index) {
  Log("combo " + m_combo.GetItemText(short(index)).str(), id, index);
}

void RecordingPage::OnSelectionListChanged(int id, int count) { Log("selection", id, count); }

void RecordingPage::OnSliderChanged(int id, double value) { Log("slider", id, m_slider.GetPosition()); }

// ---- PageHostTest --------------------------------------------------------------------------

void PageHostTest::SetUp() {
  // Counted before the host exists, so that strings it creates and fails to free show up in
  // TearDown.
  m_strings = SysLiveStringCount();
  m_app = host::CreateHostApplication();
  long errors = 0, warnings = 0;
  std::string reason;
  m_doc = m_app->Open("/usr/share/opencascade/data/occ/CrankArm.brep", 0, 0, "", errors, warnings, reason);
  ASSERT_NE(m_doc, nullptr) << reason;
}

void PageHostTest::TearDown() {
  platform::requestlog::ClearInjections();
  // The host is shut down and released before the count, or strings it still holds would look like
  // leaks.
  m_app->Shutdown();
  m_app.Reset();
  if (m_countStrings) {
    EXPECT_EQ(SysLiveStringCount(), m_strings) << "a BSTR was not freed";
  }
}

host::HostPropertyPage* PageHostTest::HostPage(const std::string& title) const {
  return m_app->PropertyPages().Find(title);
}

// Looks at the first body only. The result is empty when that body or its faces cannot be had, and
// shorter than `count` when the faces run out.
std::vector<com::ComPtr<IEntity>> PageHostTest::Faces(size_t count) const {
  std::vector<com::ComPtr<IEntity>> out;
  com::ComPtr<IEnumBodies2> bodies;
  if (FAILED(m_doc->EnumBodies(0, bodies.Put())) || !bodies) return out;
  com::ComPtr<IBody2> body;
  long fetched = 0;
  if (FAILED(bodies->Next(1, body.Put(), &fetched)) || fetched != 1) return out;
  com::ComPtr<IEnumFaces2> faces;
  if (FAILED(body->EnumFaces(faces.Put())) || !faces) return out;
  while (out.size() < count) {
    com::ComPtr<IFace2> face;
    if (FAILED(faces->Next(1, face.Put(), &fetched)) || fetched != 1) break;
    out.push_back(face.As<IEntity>());
  }
  return out;
}

com::ComPtr<ISelectionMgr> PageHostTest::Selection() const {
  com::ComPtr<ISelectionMgr> manager;
  m_doc->GetSelectionManager(manager.Put());
  return manager;
}

// ---- Control libraries ---------------------------------------------------------------------

HRESULT RegisterControlLibrary(const std::string& path) {
  static std::set<std::string> loaded;
  // The insert succeeds only the first time a path is seen, so later calls skip the load but still
  // register. A failed load takes the path out again, which lets a later call retry.
  if (loaded.insert(path).second && !LoadLibrary(path.c_str())) {
    loaded.erase(path);
    return CO_E_DLLNOTFOUND;
  }
  return com::RegisterServer(path);
}

// ---- ResourceApp ---------------------------------------------------------------------------

ResourceApp::ResourceApp(const std::string& json, ICorvane* host) {
  const std::string path = m_folder / "ToolCvResu.json";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // next line loads it.
  std::ofstream(path) << json;
  m_hResource = platform::LoadResourceLibrary(path);
  if (host) Init(host);
}

// The loop ends only because each notification takes its document off m_docList.
ResourceApp::~ResourceApp() {
  while (!m_docList.empty()) OnDocDestroyNotify(m_docList.front());
}

CCvModelDoc* ResourceApp::CreateNewDoc(IModelDoc* doc) const { return new CCvPartDoc(doc); }

}  // namespace halvory::test
