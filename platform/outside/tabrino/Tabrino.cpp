/*
 * Answers the bill-of-materials compare calls without comparing anything: a call appends a line to
 * one process-wide log and takes its code from a table that is filled by call name. Where no code
 * is set the call uses a default, which for documents and paths depends on their kind. A selection
 * dialog makes a result window when a run's code is 0 and keeps it until the caller takes it,
 * another run replaces it or the dialog goes. Log and table share one mutex, held only inside the
 * small helpers.
 */
#include "platform/outside/tabrino/Tabrino.h"

#include <map>
#include <mutex>
#include <vector>

#include "coordination/qmcvAdminInterface.h"
#include "framework/CCvModelDoc.h"
#include "framework/CPathSplitter.h"
#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/Collections.h"
#include "platform/mfc/Controls.h"

// Constructing an application does not set this; the destructor clears it.
CqmTabrinoApp* g_pBOMApp = nullptr;

namespace {

constexpr UINT kCommandClose = 16;
constexpr UINT kCommandMayClose = 32771;
constexpr UINT kCommandReport = 32772;

// Guards g_requests and g_answers together. It is not recursive, so Record and Answer must not be
// called while it is held.
std::mutex g_mutex;
std::string g_requests;
std::map<std::string, int> g_answers;

void Record(const std::string& line) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_requests += line + "\n";
}

// A bill of materials is had by assemblies and drawings: 6 for a part (kind 0), else 0.
int KindCode(int kind) { return kind == 0 ? 6 : 0; }

// Judges by the extension alone, in either case, without opening the file: "Frame.CRVASM" gives 0,
// a path with another extension or none gives 6.
int PathCode(const CString& path) {
  const CString extension = CPathSplitter(path).GetExtension();
  return extension.CompareNoCase(".crvasm") == 0 || extension.CompareNoCase(".crvdrw") == 0 ? 0 : 6;
}

// The lookup tests for presence, not value, so a set 0 still wins over a default of 6 or 1.
int Answer(const std::string& call, int otherwise = 0) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_answers.find(call);
  return it == g_answers.end() ? otherwise : it->second;
}

std::string ComboText(CComboBox* combo) {
  if (!combo) return "-";
  return std::to_string(combo->GetDlgCtrlID());
}

}  // namespace

std::string TabrinoRequests(bool reset) {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::string copy = g_requests;
  // Copying and clearing under one lock keeps a line from another thread from being lost in
  // between. The set answers go too and must be set again after a reset.
  if (reset) {
    g_requests.clear();
    g_answers.clear();
  }
  return copy;
}

void TabrinoSetAnswer(const std::string& call, int code) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_answers[call] = code;
}

// ---- Application -------------------------------------------------------------------------

CqmTabrinoApp::CqmTabrinoApp(CWnd* parent) : m_pParent(parent) { Record("CqmTabrinoApp"); }

CqmTabrinoApp::~CqmTabrinoApp() {
  Record("~CqmTabrinoApp");
  // The test keeps the end of a second application from clearing a global that points to the
  // first.
  if (g_pBOMApp == this) g_pBOMApp = nullptr;
}

bool CqmTabrinoApp::Init(ICorvane* app) {
  Record(std::string("Init(") + (app ? "host" : "null") + ")");
  // A null host fails whatever answer is set, and m_pHost changes only on success.
  if (!app || Answer("Init", 1) == 0) return false;
  m_pHost = app;
  return true;
}

void CqmTabrinoApp::SetParentWnd(CWnd* parent) {
  Record(std::string("SetParentWnd(") + (parent ? "window" : "null") + ")");
  m_pParent = parent;
}

qmcvAdminInterface* CqmTabrinoApp::GetQMAdmin() {
  if (!m_pAdmin) m_pAdmin = qmcvAdminInterface::Create();
  return m_pAdmin;
}

int CqmTabrinoApp::OnAppDestroyNotify() {
  Record("OnAppDestroyNotify");
  // The object must come from new, and the caller must not touch it after this call.
  delete this;
  return 1;
}

// ---- Result window -----------------------------------------------------------------------

CTabrinoResultWnd::CTabrinoResultWnd(const CString& bom) : m_bom(bom) {
  halvory::platform::DialogTemplate t;
  t.caption = "Bill of materials";
  t.rect = CRect(0, 0, 200, 300);
  t.styles = {"child"};
  halvory::platform::ControlTemplate list;
  list.id = 1001;
  list.kind = halvory::platform::ControlKind::ListBox;
  list.rect = CRect(0, 0, 200, 300);
  list.items = {("Bill of materials: " + bom).str()};
  t.controls.push_back(list);
  CreateFromTemplate(t, nullptr);
}

BOOL CTabrinoResultWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Compared with the whole wParam, where the two commands below look at the low word only.
  if (wParam == kCommandMayClose) {
    Record("MayClose");
    return Answer("MayClose", 1) ? TRUE : FALSE;
  }
  if (LOWORD(wParam) == kCommandClose) {
    Record("Close");
    return TRUE;
  }
  if (LOWORD(wParam) == kCommandReport) {
    std::string names;
    // lParam carries the address of an array whose first two entries must point to CString
    // objects; a null or shorter array is recorded as "Report()".
    if (auto* list = reinterpret_cast<CPtrArray*>(lParam); list && list->GetSize() >= 2)
      names = static_cast<CString*>(list->GetAt(0))->str() + "," + static_cast<CString*>(list->GetAt(1))->str();
    Record("Report(" + names + ")");
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// ---- Selection dialog --------------------------------------------------------------------

CSelectionsDlg::CSelectionsDlg(CWnd*) { Record("CSelectionsDlg"); }

CSelectionsDlg::~CSelectionsDlg() {
  Record("~CSelectionsDlg");
  delete m_pResult;
}

int CSelectionsDlg::SelChangeDoc(CComboBox* sideCombo, int side, int option, CCvModelDoc* doc) {
  Record("SelChangeDoc(" + ComboText(sideCombo) + "," + std::to_string(side) + "," + std::to_string(option) + "," +
         (doc ? "doc" : "null") + ")");
  // A null document counts like a part and gives 6 by default.
  return Answer("SelChangeDoc", doc ? KindCode(doc->GetDocKind()) : 6);
}

int CSelectionsDlg::SelChangeBOM(const CString& text, int side, CComboBox* bomCombo, int option, CCvModelDoc* doc) {
  Record("SelChangeBOM(" + text.str() + "," + std::to_string(side) + "," + ComboText(bomCombo) + "," +
         std::to_string(option) + "," + (doc ? "doc" : "null") + ")");
  return Answer("SelChangeBOM");
}

int CSelectionsDlg::BrowsePart1(const CString& path, const CString& configuration, long openOptions,
                                CComboBox* sideCombo, int option) {
  Record("BrowsePart1(" + path.str() + "," + configuration.str() + "," + std::to_string(openOptions) + "," +
         ComboText(sideCombo) + "," + std::to_string(option) + ")");
  return Answer("BrowsePart1", PathCode(path));
}

int CSelectionsDlg::BrowsePart2(const CString& path, const CString& configuration, long openOptions,
                                CComboBox* sideCombo, int option) {
  Record("BrowsePart2(" + path.str() + "," + configuration.str() + "," + std::to_string(openOptions) + "," +
         ComboText(sideCombo) + "," + std::to_string(option) + ")");
  return Answer("BrowsePart2", PathCode(path));
}

int CSelectionsDlg::RunSilent(const CString& bom) {
  Record("RunSilent(" + bom.str() + ")");
  const int code = Answer("RunSilent");
  if (code == 0) {
    // A window from an earlier run that nobody took is deleted here, so pointers to it end. A run
    // with another code leaves it in place.
    delete m_pResult;
    m_pResult = new CTabrinoResultWnd(bom);
  }
  return code;
}

CTabrinoResultWnd* CSelectionsDlg::TakeResultWindow() {
  CTabrinoResultWnd* window = m_pResult;
  // Clearing the member passes ownership to the caller, as the destructor would otherwise delete
  // the window. A second call gives null until another run succeeds.
  m_pResult = nullptr;
  return window;
}
