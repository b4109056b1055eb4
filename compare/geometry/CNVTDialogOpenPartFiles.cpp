/*
 * Lets two documents be picked, opened and compared, either in a dialog or, without a parent
 * window, from the values given to the constructor. A pick comes from the lists through
 * OnSelchange or from a file through BrowsePart, and ends up in part1Doc or part2Doc. Both ways
 * meet in RunNVT, which refuses unfit pairs and hands the rest to Parolex; that aligns the bodies,
 * runs the driver, moves the bodies back, logs the run and shows the result. Open documents are
 * blocked while the dialog is up, and the block is lifted before a comparison or on cancel.
 */
#include "compare/geometry/CNVTDialogOpenPartFiles.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/CNuvantaDriver.h"
#include "compare/geometry/CNvtProgress.h"
#include "compare/geometry/CNuvantaCtrl.h"
#include "compare/geometry/CNvtToolTexts.h"
#include "compare/geometry/CPropertySheetOptions.h"
#include "compare/geometry/CResultDlg.h"
#include "compare/geometry/CVolumeResultSave.h"
#include "compare/geometry/NuvantaIds.h"
#include "controls/DialogHelpers.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/BstrArg.h"
#include "framework/CCvPreferenceToggle.h"
#include "framework/CPathSplitter.h"
#include "framework/CResHandleScope.h"
#include "platform/com/ComBase.h"
#include "platform/host/IAssemblyDoc.h"
#include "platform/host/IBody2.h"
#include "platform/host/IComponent2.h"
#include "platform/host/IConfiguration.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/Shell.h"
#include "ui/qmMultiProgressDlg.h"

using halvory::com::ComPtr;

namespace {

constexpr int kOdStrAssemblyNoAlignment = 4;
constexpr int kOdStrFileFilter = 28;
constexpr int kOdStrTooManyComponents = 2903;
constexpr int kOdStrNoCoordinateSystem = 2905;
constexpr int kOdStrPickBothFirst = 2906;
constexpr int kOdStrBodyCheck = 40004;
constexpr UINT kOdEndCommand = 32769;
// The host's open reported another open file of the name in another folder.
constexpr long kOdSameNameOtherFolder = 0x10000;
constexpr long kOdToggleOpenOption = 25;

HINSTANCE OdResources() { return m_pTheApp ? m_pTheApp->GetResourceHandle() : nullptr; }

int OdAsk(const CString& text, UINT type) {
  CResHandleScope scope(OdResources());
  return MessageBox(nullptr, text, LoadToolString(kNvtStrWarningCaption), type);
}

// A label of the document lists: the file name of the host path, or the title without one.
CString OdLabel(CAddInDoc* doc) {
  const CString path = doc->GetPathName();
  return path.IsEmpty() ? doc->GetTitle() : CPathSplitter(path).GetFileName();
}

bool OdInComparison(CAddInDoc* doc) { return m_pTheApp && doc && m_pTheApp->FindDiffSetContaining(doc); }

// Counts from the root component of the active configuration. If the model, configuration or root
// is missing the count stays 0, so the document adds nothing to the total that RunNVT tests.
int OdComponentCount(CAddInDoc* doc) {
  int count = 0;
  IModelDoc* model = doc->GetModelDoc();
  ComPtr<IConfiguration> configuration;
  if (model) model->GetActiveConfiguration(configuration.Put());
  ComPtr<IComponent2> root;
  if (configuration) configuration->GetRootComponent3(VARIANT_TRUE, root.Put());
  if (root) doc->CountPartAndAssemblyComponents(count, root.Get());
  return count;
}

// The first solid body of the document that the host flags (the flag that also stops the
// geometry check); false when none answers yes.
bool OdBodyFlagged(CAddInDoc* doc) {
  CAddInDoc::BodyList bodies;
  doc->GetBodies(0, bodies);
  bool flagged = false;
  // The loop runs on after a hit because it also releases the bodies in the list; the flag only
  // stops further queries.
  for (IBody2* body : bodies) {
    ComPtr<IBody2Ex> ex;
    VARIANT_BOOL yes = VARIANT_FALSE;
    if (!flagged && body && SUCCEEDED(body->QueryInterface(IID_OF(IBody2Ex), reinterpret_cast<void**>(ex.Put()))) &&
        ex && SUCCEEDED(ex->IsTemporaryBody(&yes)) && yes != VARIANT_FALSE)
      flagged = true;
    if (body) body->Release();
  }
  return flagged;
}

// Whole kilobytes, rounded down: 1023 bytes give 0 and 2048 give 2. An empty path, or a file that
// cannot be opened or measured, also gives 0.
unsigned OdKilobytes(const CString& path) {
  if (path.IsEmpty()) return 0;
  std::FILE* file = std::fopen(path.str().c_str(), "rb");
  if (!file) return 0;
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fclose(file);
  return size > 0 ? unsigned(size / 1024) : 0;
}

CString OdFileType(const CString& path) {
  CString type = CPathSplitter(path).GetExtension();
  type.MakeLower();
  return type;
}

}  // namespace

// With types prt and prt, 1.5 seconds and sizes 2048 and 100, the line reads CMD:Nuvanta
// OPTION:FileTypes=prt-prt OPTION:CompareTime=1.500sec OPTION:FileSizes=2048kb-100kb.
CString NvtUsageLine(const CString& type1, const CString& type2, double seconds, unsigned kilobytes1,
                     unsigned kilobytes2) {
  CString time, sizes;
  time.Format("%0.3fsec", seconds);
  sizes.Format("%ukb-%ukb", kilobytes1, kilobytes2);
  return CString("CMD:Nuvanta") + " OPTION:FileTypes=" + type1 + "-" + type2 + " OPTION:CompareTime=" + time +
         " OPTION:FileSizes=" + sizes;
}

BEGIN_MESSAGE_MAP(CNVTDialogOpenPartFiles, CResizeDialog)
  ON_BN_CLICKED(CNVTDialogOpenPartFiles::IDC_BROWSE_PART1, &CNVTDialogOpenPartFiles::OnBrowsePart1)
  ON_BN_CLICKED(CNVTDialogOpenPartFiles::IDC_BROWSE_PART2, &CNVTDialogOpenPartFiles::OnBrowsePart2)
  ON_CBN_SELCHANGE(CNVTDialogOpenPartFiles::IDC_RECENT_PAIRS, &CNVTDialogOpenPartFiles::OnSelchangeComboMru)
  ON_CBN_SELCHANGE(CNVTDialogOpenPartFiles::IDC_PART2, &CNVTDialogOpenPartFiles::OnSelchangeComboPart2)
  ON_CBN_SELCHANGE(CNVTDialogOpenPartFiles::IDC_PART1, &CNVTDialogOpenPartFiles::OnSelchangeComboPart1)
  ON_CBN_EDITCHANGE(CNVTDialogOpenPartFiles::IDC_PART1, &CNVTDialogOpenPartFiles::OnEditchangeComboPart1)
  ON_CBN_EDITCHANGE(CNVTDialogOpenPartFiles::IDC_PART2, &CNVTDialogOpenPartFiles::OnEditchangeComboPart2)
  ON_CBN_SELCHANGE(CNVTDialogOpenPartFiles::IDC_REF_CORSYS, &CNVTDialogOpenPartFiles::OnRefCmbSelChange)
  ON_CBN_SELCHANGE(CNVTDialogOpenPartFiles::IDC_MOD_CORSYS, &CNVTDialogOpenPartFiles::OnModCmbSelChange)
  ON_BN_CLICKED(CNVTDialogOpenPartFiles::IDC_OPTIONS, &CNVTDialogOpenPartFiles::OnButtonOptionInfiledlg)
  ON_BN_CLICKED(CNVTDialogOpenPartFiles::IDC_ALIGN, &CNVTDialogOpenPartFiles::OnAlignmentChecked)
  ON_BN_CLICKED(IDHELP, &CNVTDialogOpenPartFiles::OnHelp)
  ON_WM_HELPINFO()
  ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CNVTDialogOpenPartFiles::CNVTDialogOpenPartFiles(CWnd* parent, IModelDoc2* const doc1, IModelDoc2* const doc2,
                                                 const CString& name1, const CString& name2, const CString& path1,
                                                 const CString& path2, const CString& config1, const CString& config2,
                                                 int alignParts, const CString& refName, const CString& modName,
                                                 long options1, long options2, bool oneFile)
    : CResizeDialog(IDD, parent, 0), noParent(parent == nullptr) {
  // Under a parent window the caller's documents, names, paths and options are not taken over; the
  // picks are then made in the dialog.
  if (!noParent) return;
  hostDoc1 = doc1;
  hostDoc2 = doc2;
  part1Name = name1;
  part2Name = name2;
  part1Path = path1;
  part2Path = path2;
  part1Config = config1;
  part2Config = config2;
  align = alignParts;
  refCorSysName = refName;
  modCorSysName = modName;
  part1OpenOptions = options1;
  part2OpenOptions = options2;
  sameFile = oneFile;
  if (m_pTheApp) m_pTheApp->GetUnUsedPartDocs(unusedDocs);
}

CNVTDialogOpenPartFiles::~CNVTDialogOpenPartFiles() {
  // The list owns its strings, so they are freed here one by one.
  for (CString* pair : recentPairs) delete pair;
  recentPairs.clear();
  if (GetSafeHwnd()) DestroyWindow();
}

// UpdateData(TRUE) brings the two names and the alignment box into the members, UpdateData(FALSE)
// writes them to the controls. The paths are not exchanged.
void CNVTDialogOpenPartFiles::DoDataExchange(CDataExchange* pDX) {
  CResizeDialog::DoDataExchange(pDX);
  DDX_CBString(pDX, IDC_PART1, part1Name);
  DDX_CBString(pDX, IDC_PART2, part2Name);
  DDX_Check(pDX, IDC_ALIGN, align);
}

// ---- Initialisation and the document lists --------------------------------------------------------

BOOL CNVTDialogOpenPartFiles::OnInitDialog() {
  CResizeDialog::OnInitDialog();
  {
    CResHandleScope scope(OdResources());
    for (int id : {int(IDC_FRAME), int(IDC_PART1), int(IDC_PART2), int(IDC_LABEL_CORSYS), int(IDC_REF_CORSYS),
                   int(IDC_MOD_CORSYS)})
      Add(id, 0, 0, 1.0f, 0);
    for (int id : {int(IDC_BROWSE_PART1), int(IDC_BROWSE_PART2)}) Add(id, 1.0f, 0, 1.0f, 0);
    for (int id : {IDOK, IDCANCEL, int(IDC_OPTIONS), IDHELP}) Add(id, 0.5f, 0, 0.5f, 0);
  }
  if (m_pTheApp) {
    unusedDocs.clear();
    m_pTheApp->GetUnUsedPartDocs(unusedDocs);
  }
  iPopulateComboBox(IDC_PART1);
  iPopulateComboBox(IDC_PART2);
  for (int id : {int(IDC_PART1), int(IDC_PART2), int(IDC_REF_CORSYS), int(IDC_MOD_CORSYS)}) ResizeComboDropDown(id);
  ShowCoorSysRelatedControls(false);
  // RunNVT lifts this block once its first checks have passed, and OnCancel lifts it when the user
  // leaves.
  BlockAllOpenDocuments();
  GetWindowRect(&initialRect);
  return TRUE;
}

// Refills one list from the documents not in use. The selection is lost on the way, so callers
// that want to keep it must save its text first and select it again.
void CNVTDialogOpenPartFiles::iPopulateComboBox(int id) {
  auto* box = dynamic_cast<CComboBox*>(GetDlgItem(id));
  if (!box) return;
  box->ResetContent();
  unusedDocs.clear();
  if (m_pTheApp) m_pTheApp->GetUnUsedPartDocs(unusedDocs);
  for (CAddInDoc* doc : unusedDocs) {
    const CString label = OdLabel(doc);
    // The first document of a label is the one listed.
    if (box->FindStringExact(-1, label) != CB_ERR) continue;
    // The document pointer travels as the item's data, and iOnSelChangeComboBox turns it back into
    // the pick. Taking the index from AddString keeps pointer and label together wherever the list
    // places the entry.
    box->SetItemData(box->AddString(label), reinterpret_cast<DWORD_PTR>(doc));
  }
}

// Both selections are saved as text before either list is refilled. A label that is no longer
// listed makes FindStringExact answer CB_ERR, and SetCurSel then leaves the list without a
// selection.
void CNVTDialogOpenPartFiles::PopulateComboBoxes() {
  CString selected[2];
  const int ids[2] = {IDC_PART1, IDC_PART2};
  for (int i = 0; i < 2; ++i)
    if (auto* box = dynamic_cast<CComboBox*>(GetDlgItem(ids[i])); box && box->GetCurSel() != CB_ERR)
      box->GetLBText(box->GetCurSel(), selected[i]);
  for (int i = 0; i < 2; ++i) {
    iPopulateComboBox(ids[i]);
    if (auto* box = dynamic_cast<CComboBox*>(GetDlgItem(ids[i])); box && !selected[i].IsEmpty())
      box->SetCurSel(box->FindStringExact(-1, selected[i]));
  }
}

void CNVTDialogOpenPartFiles::ResizeComboDropDown(int id) {
  FitComboDropDownWidth(dynamic_cast<CComboBox*>(GetDlgItem(id)), kCompareDropDownMargin);
}

CAddInDoc* CNVTDialogOpenPartFiles::iOnSelChangeComboBox(int id) {
  auto* box = dynamic_cast<CComboBox*>(GetDlgItem(id));
  const int selected = box ? box->GetCurSel() : CB_ERR;
  return selected == CB_ERR ? nullptr : reinterpret_cast<CAddInDoc*>(box->GetItemData(selected));
}

// The box and the member are cleared together, since the next UpdateData would otherwise carry the
// old state of one into the other. The earlier value is noted first, so the message appears only
// if alignment was really on.
void CNVTDialogOpenPartFiles::TurnAlignmentOff(bool tell) {
  CheckDlgButton(IDC_ALIGN, BST_UNCHECKED);
  const bool was = align != 0;
  align = 0;
  if (tell && was) OdAsk(LoadToolString(kOdStrAssemblyNoAlignment), MB_OK);
  ShowCoorSysRelatedControls(false);
}

void CNVTDialogOpenPartFiles::OnSelchange(int side) {
  // A reference to the side's own member, so a list without a selection also clears the earlier
  // pick.
  CAddInDoc*& doc = side == 1 ? part1Doc : part2Doc;
  doc = iOnSelChangeComboBox(side == 1 ? IDC_PART1 : IDC_PART2);
  if (!doc) return;
  // An assembly stays the pick but takes no part in alignment, so its coordinate systems are not
  // loaded. Its name reaches the member through the UpdateData in OnOK.
  if (doc->IsAssembly()) {
    TurnAlignmentOff(true);
    return;
  }
  doc->Lock();
  (side == 1 ? part1Name : part2Name) = doc->GetTitle();
  // The names must be loaded before the combo is updated, because UpdateCoOrSysComboBox moves them
  // into the box and empties the list.
  if (side == 1) GetRefCorSystemNames(refCorSysNames);
  else GetModCorSystemNames(modCorSysNames);
  UpdateCoOrSysComboBox(side == 1 ? IDC_REF_CORSYS : IDC_MOD_CORSYS);
}

void CNVTDialogOpenPartFiles::OnSelchangeComboMru() {
  auto* box = dynamic_cast<CComboBox*>(GetDlgItem(IDC_RECENT_PAIRS));
  const int selected = box ? box->GetCurSel() : CB_ERR;
  if (selected == CB_ERR) return;
  auto* pair = reinterpret_cast<CString*>(box->GetItemData(selected));
  if (!pair) return;
  // The pair is stored as two paths with a tab between them. For a.prt, tab, b.prt the tab is at
  // 5, so Left(5) gives a.prt and Mid(6) gives b.prt. An entry without a tab, or with one half
  // empty, changes nothing.
  const int tab = pair->Find('\t');
  if (tab < 0) return;
  const CString first = pair->Left(tab), second = pair->Mid(tab + 1);
  if (first.IsEmpty() || second.IsEmpty()) return;
  // The earlier documents do not belong to the new paths, so the picks are dropped with them.
  part1Doc = part2Doc = nullptr;
  part1Path = first;
  part2Path = second;
  UpdateData(FALSE);
}

// Puts the dialog back to its earlier picks: a side that was opened from a copy is emptied, the
// other is selected again by name. The copy marks are cleared last, as the loop still needs them.
void CNVTDialogOpenPartFiles::FillComboboxesWithPreviousData() {
  for (int side : {1, 2}) {
    int& copied = side == 1 ? part1Copied : part2Copied;
    CAddInDoc*& doc = side == 1 ? part1Doc : part2Doc;
    auto* box = dynamic_cast<CComboBox*>(GetDlgItem(side == 1 ? IDC_PART1 : IDC_PART2));
    if (copied == 1) {
      // A copy opened under another name is not offered again.
      if (box) box->SetWindowText("");
      doc = nullptr;
    } else {
      if (box) box->SetCurSel(box->FindStringExact(-1, side == 1 ? part1Name : part2Name));
      // RunNVT unlocks both documents before comparing, so a pick that is kept has to be locked
      // again.
      if (doc) doc->Lock();
    }
  }
  part1Copied = part2Copied = 0;
}

// ---- Coordinate systems ------------------------------------------------------------------------

void CNVTDialogOpenPartFiles::GetRefCorSystemNames(std::list<CString>& names) {
  // Without a pick the list is left as it stands, not emptied.
  if (!part1Doc) return;
  names.clear();
  part1Doc->GetCoordinateSystemNames(names);
}

void CNVTDialogOpenPartFiles::GetModCorSystemNames(std::list<CString>& names) {
  if (!part2Doc) return;
  names.clear();
  part2Doc->GetCoordinateSystemNames(names);
}

void CNVTDialogOpenPartFiles::UpdateCoOrSysComboBox(int id) {
  auto* box = dynamic_cast<CComboBox*>(GetDlgItem(id));
  std::list<CString>& names = id == IDC_REF_CORSYS ? refCorSysNames : modCorSysNames;
  if (box) {
    box->EnableWindow(TRUE);
    box->ResetContent();
  }
  // The entry for no coordinate system comes from the same message that AlignPart compares with,
  // which is how that choice is recognised later.
  names.push_front(LoadToolString(kOdStrNoCoordinateSystem));
  if (box) {
    for (const CString& name : names) box->AddString(name);
    // The last entry is preselected. With two systems there are three entries and index 2 is
    // chosen; with none, index 0 is the entry for no coordinate system.
    box->SetCurSel(int(names.size()) - 1);
  }
  // The list only hands the names over to the box. If it were kept, the next call without a reload
  // would put a second entry for no coordinate system in front.
  names.clear();
}

// The two boxes are emptied when shown as well as when hidden, so they must be filled after this
// call, as OnAlignmentChecked does.
void CNVTDialogOpenPartFiles::ShowCoorSysRelatedControls(bool show) {
  for (int id : {int(IDC_REF_CORSYS), int(IDC_MOD_CORSYS)})
    if (auto* box = dynamic_cast<CComboBox*>(GetDlgItem(id))) {
      box->ShowWindow(show ? SW_SHOW : SW_HIDE);
      box->EnableWindow(show ? TRUE : FALSE);
      box->ResetContent();
    }
  for (int id : {int(IDC_LABEL_REF), int(IDC_LABEL_MOD), int(IDC_LABEL_CORSYS)})
    if (CWnd* label = GetDlgItem(id)) label->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// SetCurSel sends no change notice, so the change handlers miss an entry that was only
// preselected. Reading the boxes here picks it up just before the run; a box without a selection
// keeps the name already stored.
void CNVTDialogOpenPartFiles::SetRespCoordinateSystems() {
  for (int id : {int(IDC_REF_CORSYS), int(IDC_MOD_CORSYS)}) {
    auto* box = dynamic_cast<CComboBox*>(GetDlgItem(id));
    if (!box || box->GetCurSel() == CB_ERR) continue;
    CString text;
    box->GetLBText(box->GetCurSel(), text);
    (id == IDC_REF_CORSYS ? refCorSysName : modCorSysName) = text;
  }
}

void CNVTDialogOpenPartFiles::OnRefCmbSelChange() {
  if (auto* box = dynamic_cast<CComboBox*>(GetDlgItem(IDC_REF_CORSYS)); box && box->GetCurSel() != CB_ERR)
    box->GetLBText(box->GetCurSel(), refCorSysName);
}

void CNVTDialogOpenPartFiles::OnModCmbSelChange() {
  if (auto* box = dynamic_cast<CComboBox*>(GetDlgItem(IDC_MOD_CORSYS)); box && box->GetCurSel() != CB_ERR)
    box->GetLBText(box->GetCurSel(), modCorSysName);
}

void CNVTDialogOpenPartFiles::OnAlignmentChecked() {
  // The click changes only the control, so its new state has to be read into align before it is
  // tested below.
  UpdateData(TRUE);
  if (!part1Doc || !part2Doc) {
    OdAsk(LoadToolString(kOdStrPickBothFirst), MB_OK | MB_ICONWARNING);
    CheckDlgButton(IDC_ALIGN, BST_UNCHECKED);
    align = 0;
    return;
  }
  if (part1Doc->IsAssembly() || part2Doc->IsAssembly()) {
    CheckDlgButton(IDC_ALIGN, BST_UNCHECKED);
    align = 0;
    OdAsk(LoadToolString(kOdStrAssemblyNoAlignment), MB_OK);
    return;
  }
  if (align == 1) {
    ShowCoorSysRelatedControls(true);
    GetRefCorSystemNames(refCorSysNames);
    UpdateCoOrSysComboBox(IDC_REF_CORSYS);
    GetModCorSystemNames(modCorSysNames);
    UpdateCoOrSysComboBox(IDC_MOD_CORSYS);
  } else {
    refCorSysNames.clear();
    modCorSysNames.clear();
    ShowCoorSysRelatedControls(false);
  }
}

// ---- Browsing and opening ------------------------------------------------------------------------

void CNVTDialogOpenPartFiles::OnBrowse(int side) {
  CResHandleScope scope(OdResources());
  CWaitCursor wait;
  // Picking and opening a file can take long; the controls stay disabled until it ends, so that no
  // second browse or run starts in between.
  EnableControls(0);
  CString& path = side == 1 ? part1Path : part2Path;
  CString& configuration = side == 1 ? part1Config : part2Config;
  long& options = side == 1 ? part1OpenOptions : part2OpenOptions;
  ICorvane* host = m_pTheApp ? m_pTheApp->GetCVptr() : nullptr;
  CString chosen;
  if (host) {
    const CString filter = LoadToolString(kOdStrFileFilter);
    if (m_pTheApp->GetCommonSettings()) m_pTheApp->GetCommonSettings()->LoadFromRegistry();
    BSTR config = nullptr, display = nullptr, file = nullptr;
    host->GetOpenFileName2(BstrArg(CString()), BstrArg(CString()), BstrArg(filter), &options, &config, &display, &file);
    chosen = TakeBstr(file);
    configuration = TakeBstr(config);
    // The display name is not used, but the string still belongs to this method and must be freed.
    SysFreeString(display);
    if (!chosen.IsEmpty()) m_pTheApp->SetCurrentWorkingDirectory(chosen);
  }
  // If the user cancels, the path becomes empty. BrowsePart then answers without an error and
  // leaves the earlier document as the pick.
  path = chosen;
  const int other = side == 1 ? IDC_PART2 : IDC_PART1;
  if (BrowsePart(side) == qmErrNone) {
    // Refilling the lists drops the other side's selection, so its text is kept and selected
    // again. The browsed side gets its new name from UpdateData(FALSE) further down.
    CString kept;
    if (auto* box = dynamic_cast<CComboBox*>(GetDlgItem(other)); box && box->GetCurSel() != CB_ERR)
      box->GetLBText(box->GetCurSel(), kept);
    iPopulateComboBox(IDC_PART1);
    iPopulateComboBox(IDC_PART2);
    if (auto* box = dynamic_cast<CComboBox*>(GetDlgItem(other)); box && !kept.IsEmpty())
      box->SetCurSel(box->FindStringExact(-1, kept));
    ResizeComboDropDown(IDC_PART1);
    ResizeComboDropDown(IDC_PART2);
  }
  UpdateData(FALSE);
  wait.Restore();
  EnableControls(1);
  SetFocus();
  ShowWindow(SW_SHOW);
  if (CWnd* button = GetDlgItem(IDC_BROWSE_PART1)) button->SetFocus();
  CAddInDoc* doc = side == 1 ? part1Doc : part2Doc;
  if (!doc) return;
  if (doc->IsAssembly()) TurnAlignmentOff(true);
  if (side == 1) GetRefCorSystemNames(refCorSysNames);
  else GetModCorSystemNames(modCorSysNames);
  UpdateCoOrSysComboBox(side == 1 ? IDC_REF_CORSYS : IDC_MOD_CORSYS);
  doc->Lock();
}

qmError_e CNVTDialogOpenPartFiles::BrowsePart1() { return BrowsePart(1); }
qmError_e CNVTDialogOpenPartFiles::BrowsePart2() { return BrowsePart(2); }

qmError_e CNVTDialogOpenPartFiles::BrowsePart(int side) {
  CString& path = side == 1 ? part1Path : part2Path;
  const CString configuration = side == 1 ? part1Config : part2Config;
  CAddInDoc*& doc = side == 1 ? part1Doc : part2Doc;
  int& copied = side == 1 ? part1Copied : part2Copied;
  const long options = side == 1 ? part1OpenOptions : part2OpenOptions;
  CAddInDoc* const kept = doc;
  if (path.IsEmpty() || !m_pTheApp) return qmErrNone;
  // Cleared before opening, so that a failed attempt does not leave the previous document as the
  // pick under the new path. Only the case of a document already open puts it back.
  doc = nullptr;
  qmError_e code = noParent ? qmErrNone : m_pTheApp->iCheckIfDocWithSameNameExists(path, configuration);
  // Kept because the path can be changed by the copying below, while the wrapper must go on naming
  // the file that was asked for.
  const CString asked = path;
  const CString title = CPathSplitter(path).GetFileTitle();
  if (code == qmErrAlreadyOpen) {
    // The document open in that configuration stays the pick.
    doc = kept;
    if (!noParent) ShowError(qmErrSameNameOtherFolder, title, configuration);
    return code;
  }
  bool opened = true;
  if (code == qmErrOpenInOtherConfiguration || code == qmErrSameNameOtherFolder) {
    CString suffix = configuration;
    // If the copy fails, nothing is opened and the code from the name check stays, so the method
    // ends in ShowError with that reason.
    opened = m_pTheApp->CopyRenameFile(path, suffix) != 0;
    copied = opened ? 1 : 0;
    // The copy is a file of its own: it opens as any other.
    if (opened) code = qmErrNone;
  } else {
    copied = 0;
  }
  if (opened) {
    if (options == 1) {
      // Confined to this block, so the toggle object ends as soon as the document is open and does
      // not cover the later steps.
      CCvPreferenceToggle toggle(m_pTheApp->GetCVptr(), kOdToggleOpenOption, true);
      doc = iGetDoc(path, configuration, doc, code);
    } else {
      doc = iGetDoc(path, configuration, doc, code);
    }
    if (copied && doc) {
      // The wrapper keeps the file asked for, also as the one it was copied from: the copy is
      // closed and deleted when the comparison ends.
      doc->SetPath(asked);
      doc->SetOriginalPath(asked);
      m_pTheApp->SetCurrentWorkingDirectory(asked);
    }
    const CString& callers = side == 1 ? callersSource1 : callersSource2;
    if (noParent && doc) doc->TakeCallersCopyOf(callers, copied != 0);
    // A restricted document keeps its own code; validation could replace it with a less exact
    // reason.
    if (code != qmErrRestrictedDocument) ValidateDocForDiff(doc, code);
  }
  if (code == qmErrNone && doc) {
    (side == 1 ? part1Name : part2Name) = doc->GetTitle();
    unusedDocs.clear();
    m_pTheApp->GetUnUsedPartDocs(unusedDocs);
    return code;
  }
  ShowError(code, title, configuration);
  return code;
}

CAddInDoc* CNVTDialogOpenPartFiles::iGetDoc(const CString& path, const CString& configuration, CAddInDoc* document,
                                            qmError_e& code) {
  if (document || !m_pTheApp) return document;
  CWaitCursor wait;
  if (path == part1Path && hostDoc1) document = m_pTheApp->GetOpenDocument(path, hostDoc1);
  else if (hostDoc2) document = m_pTheApp->GetOpenDocument(path, hostDoc2);
  if (!document) {
    long errors = -1;
    document = m_pTheApp->OpenDoc(path, errors, code, configuration, noParent);
    // The host's own error value is turned into the tool's code, so that BrowsePart can report it
    // like other refusals.
    if (errors == kOdSameNameOtherFolder) code = qmErrSameNameOtherFolder;
  }
  // An empty configuration name leaves the document in the configuration it already has.
  if (document && !configuration.IsEmpty()) document->ShowConfiguration(configuration);
  return document;
}

// Writes the code only when it finds a reason to refuse, so an error from opening otherwise passes
// through. RunNVT tests for bodies and running comparisons again, because documents picked from
// the lists do not come through here.
void CNVTDialogOpenPartFiles::ValidateDocForDiff(CAddInDoc* document, qmError_e& code) {
  if (document && document->GetPartDoc()) {
    long type = 0;
    if (IModelDoc* model = document->GetModelDoc()) model->GetType(&type);
    if (type == 1 && document->HasNoBodies()) code = qmErrNoBodies;
    else if (OdInComparison(document)) code = qmErrInComparison;
  } else if (!document && code == qmErrNone) {
    // Gives a missing document a reason, so that BrowsePart does not report a failure with
    // qmErrNone.
    code = qmErrNotOpened;
  }
}

// ---- Blocking and controls ------------------------------------------------------------------------

void CNVTDialogOpenPartFiles::BlockAllOpenDocuments() {
  if (m_pTheApp) m_pTheApp->BlockAllOpenDocuments();
}

void CNVTDialogOpenPartFiles::UnBlockAllOpenDocuments() {
  if (m_pTheApp) m_pTheApp->UnBlockAllOpenDocuments();
}

void CNVTDialogOpenPartFiles::EnableControls(const int& enable) {
  for (int id : {int(IDC_BROWSE_PART1), int(IDC_BROWSE_PART2), int(IDC_OPTIONS), IDOK, IDCANCEL, IDHELP,
                 int(IDC_PART2), int(IDC_PART1), int(IDC_GROUP_1124), int(IDC_GROUP_1123)})
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(enable ? TRUE : FALSE);
}

void CNVTDialogOpenPartFiles::ShowError(qmError_e code, const CString& name, const CString& configuration) {
  const CString text = FormatErrorMessage(code, {name, configuration});
  // A code without a message text shows no box.
  if (!text.IsEmpty()) OdAsk(text, MB_OK | MB_ICONWARNING);
}

// ---- The run --------------------------------------------------------------------------------------

void CNVTDialogOpenPartFiles::OnOK() {
  // The base class's OnOK is not called, so accepting does not close the dialog by itself.
  if (UpdateData(TRUE)) RunNVT();
}

// Opens the sides that have a path and stops at the first failure. A side still without a document
// is then looked up by name among the known ones; if either is missing, the run is refused with
// qmErrNameEmpty.
qmError_e CNVTDialogOpenPartFiles::RunSilent() {
  if (!part1Path.IsEmpty())
    if (const qmError_e code = BrowsePart1(); code != qmErrNone) return code;
  if (!part2Path.IsEmpty())
    if (const qmError_e code = BrowsePart2(); code != qmErrNone) return code;
  if (!part1Doc && m_pTheApp) part1Doc = m_pTheApp->FindDoc(part1Name);
  if (!part2Doc && m_pTheApp) part2Doc = m_pTheApp->FindDoc(part2Name);
  return part1Doc && part2Doc ? RunNVT() : qmErrNameEmpty;
}

qmError_e CNVTDialogOpenPartFiles::Refuse(qmError_e code, CAddInDoc* about) {
  CString name;
  // The host's path is preferred, and the wrapper's own path serves for a document that has none
  // there.
  if (about) name = CPathSplitter(about->GetPathName().IsEmpty() ? about->GetPath() : about->GetPathName()).GetFileTitle();
  ShowError(code, name);
  // A refused pair is closed only when the dialog runs the comparison; in a silent run this method
  // leaves both documents open.
  if (!noParent && m_pTheApp)
    for (CAddInDoc* doc : {part1Doc, part2Doc})
      if (doc) m_pTheApp->ClosePartFile(doc);
  SetSameFileComparison(sameFile);
  return code;
}

qmError_e CNVTDialogOpenPartFiles::RunNVT() {
  if (part1Name.IsEmpty() || part2Name.IsEmpty()) return Refuse(qmErrNameEmpty);
  if (!part1Doc || !part2Doc) return Refuse(qmErrNotOpened);
  // The first of the two documents that fails a test, or null.
  auto first = [this](auto&& fails) -> CAddInDoc* {
    // If both documents fail the test, the first is returned, so the message names just that one.
    return fails(part1Doc) ? part1Doc : fails(part2Doc) ? part2Doc : nullptr;
  };
  if (CAddInDoc* doc = first([](CAddInDoc* d) { return d->IsEditingComponent(); })) return Refuse(qmErrEditingComponent, doc);
  int components = 0;
  for (CAddInDoc* doc : {part1Doc, part2Doc})
    if (doc->IsAssembly()) {
      if (m_pTheApp) m_pTheApp->ActivateDoc(doc);
      components += OdComponentCount(doc);
    }
  // The sum over both assemblies is tested, and parts add nothing to it. A total equal to the
  // limit passes without a question. Answering No returns before anything is unlocked, so the
  // dialog keeps its picks for another try.
  if (components > kComponentsWithoutQuestion &&
      OdAsk(LoadToolString(kOdStrTooManyComponents), MB_YESNO | MB_ICONQUESTION) == IDNO)
    return qmErrRunCancelled;
  part1Doc->Unlock();
  part2Doc->Unlock();
  UnBlockAllOpenDocuments();
  // Assemblies are saved as parts before their bodies are examined, so the body tests have to stay
  // below this step.
  for (CAddInDoc* doc : {part1Doc, part2Doc})
    if (doc->IsAssembly()) doc->SaveAssemblyAsPart();
  if (CAddInDoc* doc = first([](CAddInDoc* d) { return d->HasNoBodies(); })) return Refuse(qmErrNoBodies, doc);
  // The host models are compared, not the wrappers, so two wrappers of one model are refused as
  // well.
  if (part1Doc->GetModelDoc() == part2Doc->GetModelDoc()) return Refuse(qmErrSameDocument, part1Doc);
  if (CAddInDoc* doc = first(OdInComparison)) return Refuse(qmErrInComparison, doc);
  if (CAddInDoc* doc = first([](CAddInDoc* d) { return d->IsSketchActive(); })) return Refuse(qmErrSketchActive, doc);
  // This case has its own message and does not go through Refuse, so the documents are not closed.
  if (first(OdBodyFlagged)) {
    OdAsk(LoadToolString(kOdStrBodyCheck), MB_OK);
    return qmErrBodyCheck;
  }
  part1Doc->Unlock();
  part2Doc->Unlock();
  UnBlockAllOpenDocuments();
  const bool done = Parolex();
  if (m_pTheApp) m_pTheApp->SetCompareDialog(nullptr);
  SetSameFileComparison(sameFile);
  return done ? qmErrNone : qmErrRunCancelled;
}

// Answers true only if the bodies were moved. The caller must then keep the placement and apply it
// again after the comparison, since the bodies of the real document were changed. Choosing no
// coordinate system leaves both bodies and placement untouched.
bool CNVTDialogOpenPartFiles::AlignPart(CAddInDoc* doc, const CString& name, double (&placement)[16]) {
  if (name.CompareNoCase(LoadToolString(kOdStrNoCoordinateSystem)) == 0) return false;
  std::fill(std::begin(placement), std::end(placement), -1.0);
  // Attach takes over the reference that GetModelDoc2 hands out, and it is released when the
  // method ends.
  ComPtr<IModelDoc2> model = ComPtr<IModelDoc2>::Attach(doc->GetModelDoc2());
  if (!model || FAILED(model->GetCoordinateSystemTransformByName(BstrArg(name), placement))) return false;
  doc->ApplyInverseTransformToBodies(placement);
  return true;
}

bool CNVTDialogOpenPartFiles::Parolex() {
  if (!m_pTheApp) return false;
  CResHandleScope scope(OdResources());
  CString paths[2];
  CAddInDoc* docs[2] = {part1Doc, part2Doc};
  for (int i = 0; i < 2; ++i) {
    // A document without a host path is logged under the path its wrapper carries.
    paths[i] = docs[i]->GetPathName();
    if (paths[i].IsEmpty()) paths[i] = docs[i]->GetPath();
  }
  double transforms[2][16] = {};
  bool aligned[2] = {false, false};
  if (align == 1) {
    if (!noParent) SetRespCoordinateSystems();
    // An empty name on either side leaves both parts where they are. The entry for no coordinate
    // system is not empty, so one part can be aligned while the other stays.
    if (!refCorSysName.IsEmpty() && !modCorSysName.IsEmpty()) {
      aligned[0] = AlignPart(part1Doc, refCorSysName, transforms[0]);
      aligned[1] = AlignPart(part2Doc, modCorSysName, transforms[1]);
    }
  }
  qmnvtProgressWeights weights = {};
  SetupProgressWeights(weights);
  qmMultiProgressIndicator level(7, weights.step);
  const auto started = std::chrono::steady_clock::now();
  // AlignPart has already moved the bodies themselves, so the driver gets the identity and does
  // not align a second time.
  CDiffSet* set = NuvantaDriver(part1Doc, part2Doc, mil_transform::identity(), noParent);
  // Undoes AlignPart, also when the driver gave no result, and only for a document that was really
  // moved.
  for (int i = 0; i < 2; ++i)
    if (aligned[i]) docs[i]->ApplyTransformToBodies(transforms[i]);
  // The clock gives milliseconds, so 1500 becomes 1.5 seconds. Aligning the bodies beforehand is
  // not counted, moving them back is.
  const double seconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count() / 1000.0;
  m_usageLine = NvtUsageLine(OdFileType(paths[0]), OdFileType(paths[1]), seconds, OdKilobytes(paths[0]),
                             OdKilobytes(paths[1]));
  // The line is logged whether or not the driver produced a comparison.
  m_pTheApp->LogEventData(m_usageLine);
  if (set) {
    if (noParent) m_pTheApp->ClosePartDocsCorrespondingToAssemblies();
    else m_pTheApp->MinOtherThanDiffWindows(false);
  }
  // The result window shows the application's current comparison. The answer depends on the driver
  // alone, so a result window that cannot be created does not make the run count as failed.
  if (CDiffSet* current = m_pTheApp->GetCurrentDiffSet(); set && current) ShowResults(current);
  return set != nullptr;
}

void CNVTDialogOpenPartFiles::ShowResults(CDiffSet* set) {
  CWnd* parent = noParent ? m_pTheApp->GetParentWnd() : m_pTheApp->GetCtrlWnd();
  auto* dialog = new CResultDlg(set, parent);
  set->SetResultDialog(dialog);
  // Without the control nobody else frees the dialog: it goes with its window.
  if (noParent || !dynamic_cast<CNuvantaCtrl*>(parent)) dialog->SetFreeOnDestroy(true);
  if (!dialog->Create(noParent ? CResultDlg::IDD : CResultDlg::IDD_PANE, parent)) {
    // The comparison must forget the dialog before it is deleted, and freeing with the window is
    // switched off so that the dialog is not deleted twice.
    set->SetResultDialog(nullptr);
    dialog->SetFreeOnDestroy(false);
    delete dialog;
    return;
  }
  // In a silent run the dialog is created but neither placed nor shown from here.
  if (noParent) return;
  if (auto* control = dynamic_cast<CNuvantaCtrl*>(parent)) control->ShowResultDialog();
  // The control may have changed the dialog in the call above, so its window is checked before it
  // is placed and drawn.
  if (!dialog->GetSafeHwnd()) return;
  dialog->PlaceWindow();
  dialog->Invalidate(TRUE);
  dialog->UpdateWindow();
  dialog->ShowWindow(SW_SHOW);
  if (parent) {
    parent->Invalidate(TRUE);
    parent->UpdateWindow();
  }
}

// ---- Cancel, options, help, keys ----------------------------------------------------------------

void CNVTDialogOpenPartFiles::OnCancel() {
  // The locks and blocks set while picking are undone before the dialog closes, so the documents
  // are usable again afterwards.
  if (part1Doc) part1Doc->Unlock();
  if (part2Doc) part2Doc->Unlock();
  UnBlockAllOpenDocuments();
  if (m_pTheApp && m_pTheApp->GetQMAdmin()) m_pTheApp->GetQMAdmin()->PartialModifyUnBlock(2, m_pTheApp->GetCVptr());
  // The parent is looked up while the dialog still has its window, and is told with the end
  // command only after EndDialog.
  CWnd* parent = GetParent();
  EndDialog(IDCANCEL);
  if (parent) parent->SendMessage(WM_COMMAND, kOdEndCommand, 0);
}

void CNVTDialogOpenPartFiles::OnHelp() { ShowNuvantaHelp(kHelpTopic); }

void CNVTDialogOpenPartFiles::OnButtonOptionInfiledlg() { ShowNuvantaOptions(CPropertySheetOptions::kGeneralPage); }

BOOL CNVTDialogOpenPartFiles::OnHelpInfo(HELPINFO*) {
  OnHelp();
  return TRUE;
}

BOOL CNVTDialogOpenPartFiles::PreTranslateMessage(MSG* msg) {
  // The base class sees the message first, so Escape can still act as Cancel in the dialog. It is
  // then reported as handled, whatever the base class answered.
  const BOOL taken = CResizeDialog::PreTranslateMessage(msg);
  // The Escape key's code goes no further: the control ends the tool on Escape itself.
  if (msg && msg->wParam == VK_ESCAPE) return TRUE;
  return taken;
}
