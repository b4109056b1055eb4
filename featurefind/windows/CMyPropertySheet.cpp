#include "featurefind/windows/CMyPropertySheet.h"

#include <cstring>

#include "controls/MyTreeCtrl.h"
#include "coordination/qmcvAdminInterface.h"
#include "featurefind/qmFeatureList.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/qmrvnPartDoc.h"
#include "featurefind/qmrvnSettings.h"
#include "platform/host/IFeature.h"
#include "platform/mfc/UserAgent.h"

CMyPropertySheet* g_pRVNSheet = nullptr;

namespace {

constexpr UINT kRvnMsgDocumentGone = 2706;

// The find page's categories and their feature types: string of the type, the host type names
// that map to it (those marked case-free compare without letter case) and the part document's
// list slot.
struct RvnPickRow {
  int category;
  int position;
  const char* hostType;
  bool ignoreCase;
  int slot;
};
constexpr RvnPickRow kRvnPickRows[] = {
    {0, 0, "Extrusion", false, 7},     {0, 0, "Boss", false, 7},           {0, 0, "BOSSThin", true, 7},
    {0, 1, "Revolution", false, 9},    {0, 1, "RevolutionThin", true, 9},  {0, 2, "Sweep", false, 11},
    {0, 3, "Blend", false, 13},        {1, 0, "Cut", false, 8},            {1, 0, "CutThin", true, 8},
    {1, 1, "RevCut", false, 10},       {1, 1, "RevCutThin", true, 10},     {1, 2, "SweepCut", false, 12},
    {1, 3, "BlendCut", false, 14},     {2, 0, "SketchHole", false, 0},     {2, 1, "HoleWzd", false, 1},
    {2, 2, "Fillet", false, 2},        {2, 3, "VarFillet", false, 3},      {2, 4, "Chamfer", false, 4},
    {2, 5, "Draft", false, 5},         {2, 6, "Rib", true, 6},             {2, 7, "Dome", true, 15},
    {2, 8, "Shell", false, 16},        {2, 9, "Scale", true, 17},          {3, 0, "LPattern", false, 18},
    {3, 1, "CirPattern", false, 19},   {3, 2, "CurvePattern", true, 20},   {3, 3, "MirrorPattern", false, 21},
    {3, 3, "MirrorSolid", false, 21},  {3, 4, "TablePattern", true, 22},   {3, 5, "SketchPattern", true, 23}};
constexpr int kRvnCategorySizes[] = {4, 4, 10, 6};

qmcvAdminInterface* RvnSheetAdmin() {
  qmrvnApp* app = GetRVNApp();
  return app ? app->GetQMAdmin() : nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CMyPropertySheet, CResizeDialog)
  ON_WM_CLOSE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CMyPropertySheet::CMyPropertySheet(CWnd* parent) : CResizeDialog(IDD, parent, 1) {
  if (qmcvAdminInterface* admin = RvnSheetAdmin()) admin->SetToolRunning(kToolId);
  if (qmrvnApp* app = GetRVNApp())
    if (qmrvnSettings* settings = app->GetSettings()) {
      m_nCategory = settings->GetCategoryIndex(int(std::size(kRvnCategorySizes)));
      m_nFeature = settings->GetFeatureIndex(kRvnCategorySizes[m_nCategory]);
      m_dVolumeTolerance = settings->GetVolumeTolerance();
      m_dSimplificationFactor = settings->GetSimplificationFactor();
      int option = 0, children = 0;
      settings->GetValue(kRvnSearchOption, option);
      settings->GetValue(kRvnUnsuppressChildren, children);
      m_nSearchOption = option;
      m_bUnsuppressChildren = children != 0;
    }
}

CMyPropertySheet::~CMyPropertySheet() {
  if (qmcvAdminInterface* admin = RvnSheetAdmin()) admin->ReSetToolRunning(kToolId);
  delete m_pTree;
  m_pTree = nullptr;
  if (g_pRVNSheet == this) g_pRVNSheet = nullptr;
}

void CMyPropertySheet::SetMode(int mode, bool assembly) {
  m_bAssembly = assembly;
  m_nMode = mode;
  m_pPartDoc = nullptr;
  m_pAssemblyDoc = nullptr;
  qmrvnApp* app = GetRVNApp();
  if (!app) return;
  qmrvnResourceScope scope;
  const bool partMode = !assembly && mode >= 0 && mode <= 3;
  const bool assemblyMode = assembly && mode == 3;
  if (!partMode && !assemblyMode) return;
  IModelDoc* active = nullptr;
  if (ICorvane* host = app->GetCorvaneApp()) host->GetActiveDoc(&active);
  CCvModelDoc* doc = app->SetCurrentDoc(active);
  if (partMode)
    m_pPartDoc = dynamic_cast<qmrvnCvPartDoc*>(doc);
  else
    m_pAssemblyDoc = doc;
}

BOOL CMyPropertySheet::CreateWindowFor(CWnd* parent) {
  qmrvnResourceScope scope;
  return Create(IDD, parent);
}

BOOL CMyPropertySheet::OnInitDialog() {
  CResizeDialog::OnInitDialog();
  qmrvnApp* app = GetRVNApp();
  if (qmcvAdminInterface* admin = RvnSheetAdmin()) {
    admin->ModifyBlock(kToolId, app->GetCorvaneApp());
    m_bBlocked = true;
  }
  m_pTree = new MyTreeCtrl;
  CRect area;
  GetClientRect(&area);
  m_pTree->Create(WS_CHILD | WS_VISIBLE, area, this, kIdResultTree);
  m_pTree->ResetTree();
  if (m_pPartDoc && m_pPartDoc->GetCurrentList() == nullptr) {
    // The current list follows the window's choice of type.
    for (const RvnPickRow& row : kRvnPickRows)
      if (row.category == m_nCategory && row.position == m_nFeature) {
        m_pPartDoc->SetCurrentList(m_pPartDoc->GetList(row.slot));
        break;
      }
  }
  return TRUE;
}

void CMyPropertySheet::StoreSettings() {
  qmrvnApp* app = GetRVNApp();
  qmrvnSettings* settings = app ? app->GetSettings() : nullptr;
  if (!settings) return;
  settings->SetValue(kRvnCategoryToFind, m_nCategory);
  settings->SetValue(kRvnFeatureToFind, m_nFeature);
  settings->SetValue(kRvnUnsuppressChildren, m_bUnsuppressChildren ? 1 : 0);
  settings->SetValue(kRvnVolumeTolerance, m_dVolumeTolerance);
}

void CMyPropertySheet::EndModifyBlock() {
  if (!m_bBlocked) return;
  m_bBlocked = false;
  qmrvnApp* app = GetRVNApp();
  if (qmcvAdminInterface* admin = RvnSheetAdmin()) admin->ModifyUnBlock(kToolId, app->GetCorvaneApp());
}

void CMyPropertySheet::OnCancel() {
  g_nRVNCancelRequested = 1;
  g_nRVNCancelled = 0;
  StoreSettings();
  if (!m_bBusy) {
    EndModifyBlock();
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, WPARAM(kCommandEndTool), 0);
  }
}

void CMyPropertySheet::OnClose() { OnCancel(); }

void CMyPropertySheet::OnDestroy() {
  g_nRVNCancelRequested = 1;
  g_nRVNCancelled = 0;
  qmrvnApp* app = GetRVNApp();
  if (app && m_pPartDoc && app->GetCurrentDoc() == m_pPartDoc)
    if (qmFeatureList* list = m_pPartDoc->GetCurrentList()) {
      list->ClearFoundMarks(0);
      list->ResetSelected();
      list->DeleteFound();
      list->DeleteCandidates();
    }
  // A window destroyed without its close handling (the control going first) must not leave the
  // host's documents blocked for a tool that is gone.
  EndModifyBlock();
  if (m_pTree && m_pTree->GetSafeHwnd()) m_pTree->DestroyWindow();
  CResizeDialog::OnDestroy();
}

void CMyPropertySheet::PostNcDestroy() {
  if (g_pRVNSheet == this) g_pRVNSheet = nullptr;
  delete this;
}

void CMyPropertySheet::ReportStatus(int code, int value) {
  switch (code) {
    case 0:
    case 1:
    case 2:
    case 9:
    case 10:
      m_nFound = 0;
      m_nPosition = 0;
      break;
    case 3:
      m_nTotal = value;
      break;
    case 5:
      ++m_nPosition;
      break;
    case 6:
      ++m_nFound;
      break;
    default:
      break;
  }
}

void CMyPropertySheet::SetStatusText(const CString& text) {
  m_strStatus = text;
  if (CWnd* status = GetSafeHwnd() ? GetDlgItem(int(kIdStatusText)) : nullptr) status->SetWindowText(text.GetString());
}

CString CMyPropertySheet::GetStatusText() const { return m_strStatus; }

void CMyPropertySheet::TakePickedFeature(IFeature* feature) {
  if (!feature) return;
  BSTR raw = nullptr;
  feature->GetTypeName2(&raw);
  const CString type(raw ? halvory::com::ToString(raw) : std::string());
  SysFreeString(raw);
  BSTR name = nullptr;
  feature->GetName(&name);
  m_strPicked = CString(name ? halvory::com::ToString(name) : std::string());
  SysFreeString(name);
  for (const RvnPickRow& row : kRvnPickRows) {
    const bool same = row.ignoreCase ? type.CompareNoCase(row.hostType) == 0 : type == row.hostType;
    if (!same) continue;
    m_nCategory = row.category;
    m_nFeature = row.position;
    if (m_pPartDoc) m_pPartDoc->SetCurrentList(m_pPartDoc->GetList(row.slot));
    return;
  }
}

void CMyPropertySheet::ResetAfterDocumentClose(CCvModelDoc* doc) {
  if (m_pTree && m_pTree->GetSafeHwnd()) {
    m_pTree->ResetTree();
    m_pTree->EnableWindow(FALSE);
  }
  if (m_pPartDoc && m_pPartDoc == doc)
    if (qmFeatureList* list = m_pPartDoc->GetCurrentList()) {
      list->ResetSelected();
      list->DeleteFound();
      list->DeleteCandidates();
    }
  // The window never works on a document that is gone.
  if (doc == m_pPartDoc) m_pPartDoc = nullptr;
  if (doc == m_pAssemblyDoc) m_pAssemblyDoc = nullptr;
  qmrvnApp* app = GetRVNApp();
  if (app && app->GetCurrentDoc() != doc) {
    qmrvnResourceScope scope;
    CString text;
    text.LoadString(kRvnMsgDocumentGone);
    AfxMessageBox(text.GetString(), MB_OK | MB_ICONINFORMATION);
  }
}
