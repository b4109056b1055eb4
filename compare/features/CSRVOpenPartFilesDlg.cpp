/*
 * Lets a user choose two part documents, or takes two given by a caller without a window, checks
 * that they can be compared, runs the feature comparison and shows its result. Either way a path
 * goes through BrowsePart, which opens the file and sets the side's document and name, and RunSRV
 * then works from these. A null parent makes the object silent for its whole life. While the
 * dialog is up the available documents are blocked; a started comparison and Cancel both unblock
 * them. Refusals travel as qmsrvError_e, the outcome of a comparison separately as
 * qmsrvDiffStatus_e.
 */
#include "compare/features/CSRVOpenPartFilesDlg.h"

#include <algorithm>
#include <chrono>

#include "compare/features/CSorvikCtrl.h"
#include "compare/features/qmOptSheet.h"
#include "compare/features/qmSorvikResultDlg.h"
#include "compare/features/qmsrvApp.h"
#include "compare/features/qmsrvDiffSet.h"
#include "compare/features/qmsrvDoc.h"
#include "compare/features/qmsrvProgress.h"
#include "compare/features/qmsrvReportNameDlg.h"
#include "featuremodel/qmsrvServices.h"
#include "framework/BstrArg.h"
#include "framework/CPathSplitter.h"
#include "framework/CResHandleScope.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/Icon.h"
#include "ui/ResourceStrings.h"
#include "ui/qmMultiProgressDlg.h"

namespace {

constexpr int kOpenSmallIcon = 316;
constexpr int kOpenFileFilter = 348;
constexpr int kOpenCaption = 1236;
constexpr UINT kOpenHelpCommand = 15;
// The drop-down list is this much wider than its widest entry (the arrow and the frame).
constexpr int kOpenDropDownExtra = 22;
// The host's open reported that another file of the name is open.
constexpr long kOpenSameNameError = 0x10000;
// Sent to the parent as a WM_COMMAND at the end of OnCancel, so the parent must handle the same
// number.
constexpr UINT kOpenEndCommand = 32769;

// The message string of a code; 0 for codes that show none.
int OpenMessageOf(qmsrvError_e err) {
  // srvAlreadyOpen is not listed and so shows nothing; BrowsePart passes srvSameNameElsewhere to
  // ShowMessage when it wants a text for that case.
  switch (err) {
    case srvPartNameEmpty: return 152;
    case srvSameDocument: return 181;
    case srvDocumentEmpty: return 212;
    case srvNotResolved: return 182;
    case srvSameNameElsewhere: return 665;
    case srvOpenCode8: return 974;
    case srvInComparison: return 183;
    case srvSketchActive: return 1100;
    default: return 0;
  }
}

// A combo box entry: the file name of the document's path, or its title when it has none.
CString OpenEntryText(CCvModelDoc* document) {
  const CString path = document->GetPathName();
  return path.IsEmpty() ? document->GetTitle() : CPathSplitter(path).GetFileName();
}

// A null document or a missing application counts as not compared, so callers test for null
// themselves.
bool OpenInAnyComparison(qmsrvDoc* document) {
  qmsrvApp* app = GetSRVApp();
  return app && document && app->FindDiffSetContaining(document) != nullptr;
}

}  // namespace

CString qmsrvUsageLine(double seconds, int kilobytes1, int kilobytes2) {
  CString line;
  line.Format("CMD:Sorvik OPTION:CompareTime=%0.3fsec OPTION:FileSizes=%dkb-%dkb", seconds, kilobytes1, kilobytes2);
  return line;
}

BEGIN_MESSAGE_MAP(CSRVOpenPartFilesDlg, CDialog)
  ON_BN_CLICKED(CSRVOpenPartFilesDlg::IDC_BROWSE_PART1, &CSRVOpenPartFilesDlg::OnBrowsePart1)
  ON_BN_CLICKED(CSRVOpenPartFilesDlg::IDC_BROWSE_PART2, &CSRVOpenPartFilesDlg::OnBrowsePart2)
  ON_CBN_SELCHANGE(CSRVOpenPartFilesDlg::IDC_PART1, &CSRVOpenPartFilesDlg::OnSelchangeComboPart1)
  ON_CBN_SELCHANGE(CSRVOpenPartFilesDlg::IDC_PART2, &CSRVOpenPartFilesDlg::OnSelchangeComboPart2)
  ON_CBN_EDITCHANGE(CSRVOpenPartFilesDlg::IDC_PART1, &CSRVOpenPartFilesDlg::OnEditchangeComboPart1)
  ON_CBN_EDITCHANGE(CSRVOpenPartFilesDlg::IDC_PART2, &CSRVOpenPartFilesDlg::OnEditchangeComboPart2)
  ON_CBN_SELCHANGE(CSRVOpenPartFilesDlg::IDC_RECENT_PAIRS, &CSRVOpenPartFilesDlg::OnSelchangeComboMru)
  ON_BN_CLICKED(CSRVOpenPartFilesDlg::IDC_OPTIONS, &CSRVOpenPartFilesDlg::OnButtonOptionInfiledlg)
  ON_BN_CLICKED(IDHELP, &CSRVOpenPartFilesDlg::OnHelp)
  ON_WM_HELPINFO()
  ON_WM_CTLCOLOR()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_SIZE()
  ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CSRVOpenPartFilesDlg::CSRVOpenPartFilesDlg(CWnd* parent, const CString& part1Name, const CString& part2Name,
                                           const CString& part1Path, const CString& part2Path,
                                           const CString& configuration1, const CString& configuration2)
    : CDialog(IDD, parent), m_bSilent(parent == nullptr) {
  m_background.CreateSolidBrush(kBackground);
  // With a parent the six strings are ignored: the names and paths come from the user's choices
  // instead.
  if (!m_bSilent) return;
  m_strPart1Name = part1Name;
  m_strPart2Name = part2Name;
  m_strPart1Path = part1Path;
  m_strPart2Path = part2Path;
  m_strConfiguration1 = configuration1;
  m_strConfiguration2 = configuration2;
  // RunSilent creates no window, so OnInitDialog, which otherwise collects the list, does not do
  // it.
  CollectAvailableDocuments();
}

CSRVOpenPartFilesDlg::~CSRVOpenPartFilesDlg() {
  // The pairs are heap strings owned by the dialog.
  for (CString* pair : m_recentPairs) delete pair;
  m_recentPairs.clear();
  // The window is destroyed while this class's members still exist, since messages sent during
  // destruction can still reach the handlers here.
  if (GetSafeHwnd()) DestroyWindow();
}

void CSRVOpenPartFilesDlg::CollectAvailableDocuments() {
  m_availableDocs.clear();
  if (qmsrvApp* app = GetSRVApp()) app->GetUnUsedPartDocs(m_availableDocs);
}

// Only the two names travel between the boxes and the members. Paths, configurations and document
// pointers are not touched by UpdateData, so each handler has to keep them in step itself.
void CSRVOpenPartFilesDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_CBString(pDX, IDC_PART1, m_strPart1Name);
  DDX_CBString(pDX, IDC_PART2, m_strPart2Name);
}

BOOL CSRVOpenPartFilesDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CResHandleScope resources(SrvResources());
  if (GetSRVApp())
    if (HINSTANCE module = AfxFindResourceHandle(kOpenSmallIcon, ResourceKind::Icon))
      SetIcon(LoadIcon(module, kOpenSmallIcon), FALSE);
  // The order matters: the boxes are filled from the list collected here, the drop-down widths are
  // measured from the filled boxes, and the blocking walks the same list.
  CollectAvailableDocuments();
  PopulateComboBox(IDC_PART1);
  PopulateComboBox(IDC_PART2);
  ResizeComboDropDown(IDC_PART1);
  ResizeComboDropDown(IDC_PART2);
  BlockAllOpenDocuments();
  // This first size is what Scroll and OnSize later measure against.
  GetWindowRect(&m_rcInitial);
  return TRUE;
}

void CSRVOpenPartFilesDlg::PopulateComboBox(int id) {
  auto* box = dynamic_cast<CComboBox*>(GetDlgItem(id));
  if (!box) return;
  box->ResetContent();
  for (CCvModelDoc* document : m_availableDocs) {
    const CString text = OpenEntryText(document);
    // The first document with a given text takes the entry. FindStringExact ignores case, so texts
    // that differ only in case count as one.
    if (box->FindStringExact(-1, text) != CB_ERR) continue;
    // The pointer is stored as a CCvModelDoc* and must be cast back to exactly that type before
    // the dynamic_cast in the selection handlers. The box does not own the document.
    box->SetItemData(box->AddString(text), reinterpret_cast<DWORD_PTR>(document));
  }
}

void CSRVOpenPartFilesDlg::ResizeComboDropDown(CWnd* dialog, int id) {
  auto* box = dialog ? dynamic_cast<CComboBox*>(dialog->GetDlgItem(id)) : nullptr;
  if (!box) return;
  CDC* dc = box->GetDC();
  if (!dc) return;
  // The text is measured in the box's own font, as a fresh device context has another one
  // selected. The old font goes back before the context is released. A widest entry of 130 pixels
  // gives a list 152 wide; an empty box gives 22.
  CFont* old = dc->SelectObject(box->GetFont());
  int widest = 0;
  for (int i = 0; i < box->GetCount(); ++i) {
    CString text;
    box->GetLBText(i, text);
    widest = std::max(widest, int(dc->GetTextExtent(text).cx));
  }
  dc->SelectObject(old);
  box->ReleaseDC(dc);
  box->SetDroppedWidth(UINT(widest + kOpenDropDownExtra));
}

void CSRVOpenPartFilesDlg::BlockAllOpenDocuments() {
  for (CCvModelDoc* document : m_availableDocs) BlockDocument(document);
}

// Walks all documents the host enumerates, not m_availableDocs, so a document that left the list
// after it was blocked is reset too. Any nonzero state is reset, whoever set it.
void CSRVOpenPartFilesDlg::UnBlockAllOpenDocuments() {
  qmsrvApp* app = GetSRVApp();
  ICorvane* host = app ? app->GetCorvaneApp() : nullptr;
  if (!host) return;
  IEnumDocuments2* documents = nullptr;
  host->EnumDocuments2(&documents);
  if (!documents) return;
  documents->Reset();
  for (;;) {
    IModelDoc* document = nullptr;
    ULONG fetched = 0;
    // Anything but exactly one document ends the walk. Each document handed out carries a
    // reference, which is released on this path as well as at the end of the loop body.
    if (documents->Next(1, &document, &fetched) != S_OK || fetched != 1 || !document) {
      if (document) document->Release();
      break;
    }
    long state = 0;
    document->GetBlockingState(&state);
    if (state != 0) document->ResetBlockingState();
    document->Release();
  }
  documents->Release();
}

CPropertySheet* CSRVOpenPartFilesDlg::GetOptionsSheet(CWnd* parent) {
  // The caller is another tool (the document compare control): the sheet's templates are this
  // tool's.
  qmsrvApp* app = GetSRVApp();
  CResHandleScope resources(app ? app->GetResourceHandle() : AfxGetResourceHandle());
  auto* sheet = new qmOptSheet(parent, true);
  // A sheet whose window cannot be made is deleted here and the caller gets null. A returned sheet
  // is a child window of the given parent, and this class keeps no pointer to it.
  if (!sheet->Create(parent, WS_CHILD)) {
    delete sheet;
    return nullptr;
  }
  return sheet;
}

// --- Choosing ---------------------------------------------------------------------------------

void CSRVOpenPartFilesDlg::OnSelchangeComboPart1() {
  auto* box = dynamic_cast<CComboBox*>(GetDlgItem(IDC_PART1));
  const int selected = box ? box->GetCurSel() : CB_ERR;
  // No selection, or an entry that is not a qmsrvDoc, leaves the side without a document and its
  // name as it was.
  m_pDoc1 = selected == CB_ERR ? nullptr : dynamic_cast<qmsrvDoc*>(reinterpret_cast<CCvModelDoc*>(box->GetItemData(selected)));
  if (!m_pDoc1) return;
  BlockDocument(m_pDoc1);
  m_strPart1Name = m_pDoc1->GetTitle();
}

void CSRVOpenPartFilesDlg::OnSelchangeComboPart2() {
  auto* box = dynamic_cast<CComboBox*>(GetDlgItem(IDC_PART2));
  const int selected = box ? box->GetCurSel() : CB_ERR;
  m_pDoc2 = selected == CB_ERR ? nullptr : dynamic_cast<qmsrvDoc*>(reinterpret_cast<CCvModelDoc*>(box->GetItemData(selected)));
  if (!m_pDoc2) return;
  BlockDocument(m_pDoc2);
  m_strPart2Name = m_pDoc2->GetTitle();
}

// Typed text no longer stands for the document chosen before. Until an entry is selected or a file
// is browsed, RunSRV answers srvNotResolved for this side.
void CSRVOpenPartFilesDlg::OnEditchangeComboPart1() { m_pDoc1 = nullptr; }

void CSRVOpenPartFilesDlg::OnEditchangeComboPart2() { m_pDoc2 = nullptr; }

void CSRVOpenPartFilesDlg::OnSelchangeComboMru() {
  auto* box = dynamic_cast<CComboBox*>(GetDlgItem(IDC_RECENT_PAIRS));
  if (!box || box->GetCurSel() == CB_ERR) return;
  CString pair;
  box->GetLBText(box->GetCurSel(), pair);
  // An entry is two paths with a tab between them, split at the first tab. An entry without a tab,
  // or with nothing on one side of it, changes nothing.
  const int tab = pair.Find('\t');
  if (tab < 0) return;
  const CString first = pair.Left(tab), second = pair.Mid(tab + 1);
  if (first.IsEmpty() || second.IsEmpty()) return;
  m_pDoc1 = nullptr;
  m_pDoc2 = nullptr;
  m_strPart1Path = first;
  m_strPart2Path = second;
  UpdateData(FALSE);
}

// --- Browsing ---------------------------------------------------------------------------------

bool CSRVOpenPartFilesDlg::GetFileName(CString& path, CString& configuration) {
  qmsrvApp* app = GetSRVApp();
  ICorvane* host = app ? app->GetCorvaneApp() : nullptr;
  if (!host) return false;
  CString filter;
  {
    CResHandleScope resources(SrvResources());
    filter = LoadResString(kOpenFileFilter);
  }
  long options = 0;
  BSTR chosenConfiguration = nullptr, display = nullptr, file = nullptr;
  host->GetOpenFileName2(BstrArg(CString()), BstrArg(CString()), BstrArg(filter), &options, &chosenConfiguration, &display,
                         &file);
  // The texts are copied before their BSTRs are freed; SysFreeString accepts the null ones. Both
  // outputs are overwritten even when the chooser was cancelled, which is why OnBrowse passes
  // local strings and not the members.
  path = halvory::com::ToString(file).c_str();
  configuration = halvory::com::ToString(chosenConfiguration).c_str();
  SysFreeString(chosenConfiguration);
  SysFreeString(display);
  SysFreeString(file);
  if (path.IsEmpty()) return false;
  app->SetCurrentWorkingDirectory(path);
  return true;
}

void CSRVOpenPartFilesDlg::OnBrowsePart1() { OnBrowse(1); }

void CSRVOpenPartFilesDlg::OnBrowsePart2() { OnBrowse(2); }

void CSRVOpenPartFilesDlg::OnBrowse(int side) {
  CWaitCursor wait;
  const int off = 0, on = 1;
  // With the controls off, neither a second browse nor OK can start while the chooser is up or the
  // file is being opened.
  EnableControls(off);
  CString path, configuration;
  // A cancelled chooser leaves the part as it was.
  if (GetFileName(path, configuration)) {
    (side == 1 ? m_strPart1Path : m_strPart2Path) = path;
    (side == 1 ? m_strConfiguration1 : m_strConfiguration2) = configuration;
    // Only srvOK means that BrowsePart collected the list anew, so only then do the boxes need
    // filling.
    if (BrowsePart(side) == srvOK) {
      PopulateComboBox(IDC_PART1);
      PopulateComboBox(IDC_PART2);
      ResizeComboDropDown(IDC_PART1);
      ResizeComboDropDown(IDC_PART2);
    }
    // Filling a box clears its text as well, so the names are written back afterwards.
    UpdateData(FALSE);
  }
  wait.Restore();
  EnableControls(on);
  SetFocus();
  ShowWindow(SW_SHOW);
  if (CWnd* button = GetDlgItem(IDC_BROWSE_PART1)) button->SetFocus();
  // A document opened just now was not there when OnInitDialog blocked the others.
  if (qmsrvDoc* document = side == 1 ? m_pDoc1 : m_pDoc2) BlockDocument(document);
}

qmsrvError_e CSRVOpenPartFilesDlg::BrowsePart1() { return BrowsePart(1); }

qmsrvError_e CSRVOpenPartFilesDlg::BrowsePart2() { return BrowsePart(2); }

qmsrvError_e CSRVOpenPartFilesDlg::BrowsePart(int side) {
  qmsrvApp* app = GetSRVApp();
  CString& path = side == 1 ? m_strPart1Path : m_strPart2Path;
  const CString& configuration = side == 1 ? m_strConfiguration1 : m_strConfiguration2;
  qmsrvDoc*& document = side == 1 ? m_pDoc1 : m_pDoc2;
  CString& name = side == 1 ? m_strPart1Name : m_strPart2Name;
  qmsrvError_e err = srvOK;
  // An empty path is no error: there is nothing to open, and the side keeps its document.
  if (path.IsEmpty() || !app) return srvOK;
  const CString title = CPathSplitter(path).GetFileTitle();
  qmsrvDoc* const old = document;
  document = nullptr;
  // A silent run skips this check and goes straight to the opening, where GetDoc can still report
  // srvSameNameElsewhere from the host's answer.
  if (!m_bSilent) err = qmsrvError_e(app->CheckIfDocWithSameNameExists(path, configuration));
  bool copied = false;
  const CString original = path;
  if (err == srvAlreadyOpen) {
    // The open document of that path and configuration stays the part's document.
    document = old;
    if (!m_bSilent) ShowMessage(srvSameNameElsewhere, title, configuration);
  } else {
    bool failed = false;
    if (err == srvSameDocument || err == srvSameNameElsewhere) {
      CString suffix = configuration;
      // Zero means that no copy could be made. The opening is then skipped, err keeps the code
      // that asked for the copy, and the side ends without a document. The suffix is a variable of
      // its own, so the configuration member stays as chosen.
      if (app->MakeUniqueFileName(path, suffix) == 0) {
        failed = true;
      } else {
        // The copy is a file of its own: it is compared as any other part.
        copied = true;
        err = srvOK;
      }
    }
    if (!failed) {
      document = GetDoc(path, configuration, document, err);
      if (copied && document) {
        document->SetOriginalPath(original);
        app->SetCurrentWorkingDirectory(original);
      }
      const CString& callers = side == 1 ? m_strCallersSource1 : m_strCallersSource2;
      if (m_bSilent && document) document->TakeCallersCopyOf(callers, copied);
      // This code goes to the message as it is; the validation could replace it with one about the
      // document's state.
      if (err != srvOpenCode8) {
        ValidateDocForDiff(document, err);
        if (err == srvOK) {
          name = document->GetTitle();
          // The document may have been opened just now, so the list is collected again before
          // OnBrowse fills the boxes from it.
          CollectAvailableDocuments();
        }
      }
    }
  }
  // The srvAlreadyOpen branch has dealt with its own message. The title was taken before any copy
  // was made, so the text names the chosen file.
  if (err != srvOK && err != srvAlreadyOpen) ShowMessage(err, title);
  return err;
}

qmsrvDoc* CSRVOpenPartFilesDlg::GetDoc(const CString& path, const CString& configuration, qmsrvDoc* document,
                                       qmsrvError_e& err) {
  qmsrvApp* app = GetSRVApp();
  if (document || !app) return document;
  CWaitCursor wait;
  int hostErrors = -1;
  int code = int(err);
  CCvModelDoc* opened = app->OpenPartDoc(path, &hostErrors, &code, configuration, m_bSilent);
  err = qmsrvError_e(code);
  // The value -1 has every bit set and would pass the bit test, so it is excluded first as the
  // mark for no answer. An answer of 0x10001 contains 0x10000 and replaces whatever code the
  // application gave; 0x1 leaves that code alone.
  if (hostErrors != -1 && (long(hostErrors) & kOpenSameNameError) != 0) err = srvSameNameElsewhere;
  document = dynamic_cast<qmsrvDoc*>(opened);
  if (document && !configuration.IsEmpty()) document->ActivateConfiguration(configuration);
  return document;
}

// The state of a document that did open replaces an earlier code. A missing document becomes
// srvNotResolved only when no more exact reason is known.
void CSRVOpenPartFilesDlg::ValidateDocForDiff(qmsrvDoc* document, qmsrvError_e& err) {
  if (document && document->IsEmpty())
    err = srvDocumentEmpty;
  else if (document && OpenInAnyComparison(document))
    err = srvInComparison;
  else if (!document && err == srvOK)
    err = srvNotResolved;
}

void CSRVOpenPartFilesDlg::EnableControls(const int& enable) {
  for (int id : {int(IDC_BROWSE_PART1), int(IDC_BROWSE_PART2), int(IDC_OPTIONS), IDOK, IDCANCEL, IDHELP, int(IDC_PART2),
                 int(IDC_PART1), int(IDC_LABEL_PART2), int(IDC_LABEL_PART1)})
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(enable ? TRUE : FALSE);
}

void CSRVOpenPartFilesDlg::ShowMessage(qmsrvError_e err, const CString& title, const CString& configuration) {
  const int id = OpenMessageOf(err);
  if (id == 0) return;
  CResHandleScope resources(SrvResources());
  CString text = LoadResString(id);
  // Without a title the text is shown as loaded, so only messages that need no arguments suit such
  // a call.
  if (!title.IsEmpty()) text = qmsrvFormatText(text, {title, configuration});
  MessageBox(text, LoadResString(kOpenCaption), MB_OK | MB_ICONEXCLAMATION);
}

// --- Running ----------------------------------------------------------------------------------

void CSRVOpenPartFilesDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  qmsrvDiffStatus_e status = srvDiffNotRun;
  // RunSRV closes the dialog itself once its checks pass. The base class's OnOK is not called, as
  // it would also close the dialog after a refusal.
  RunSRV(status);
}

qmsrvError_e CSRVOpenPartFilesDlg::RunSilent(qmsrvDiffStatus_e& status) {
  qmsrvApp* app = GetSRVApp();
  SrvMessageScope texts;
  // A path takes precedence over a name. The first side that fails ends the run, so the second
  // file is not opened after a failure of the first.
  if (!m_strPart1Path.IsEmpty())
    if (qmsrvError_e err = BrowsePart1(); err != srvOK) return err;
  if (!m_strPart2Path.IsEmpty())
    if (qmsrvError_e err = BrowsePart2(); err != srvOK) return err;
  // A side given by name alone is looked up among the titles. One not found stays null, and RunSRV
  // answers srvNotResolved.
  if (!m_pDoc1 && app) m_pDoc1 = dynamic_cast<qmsrvDoc*>(app->FindDocByTitle(m_strPart1Name));
  if (!m_pDoc2 && app) m_pDoc2 = dynamic_cast<qmsrvDoc*>(app->FindDocByTitle(m_strPart2Name));
  return RunSRV(status);
}

qmsrvError_e CSRVOpenPartFilesDlg::RunSRV(qmsrvDiffStatus_e& status) {
  status = srvDiffNotRun;
  qmsrvApp* app = GetSRVApp();
  qmsrvError_e result = srvOK;
  if (m_strPart1Name.IsEmpty() || m_strPart2Name.IsEmpty()) result = srvPartNameEmpty;
  if (result == srvOK) {
    // The null test comes first because every later test uses both documents.
    if (!m_pDoc1 || !m_pDoc2)
      result = srvNotResolved;
    else if (m_pDoc1->IsEmpty() || m_pDoc2->IsEmpty())
      result = srvDocumentEmpty;
    else if (m_pDoc1 == m_pDoc2)
      result = srvSameDocument;
    else if (OpenInAnyComparison(m_pDoc1) || OpenInAnyComparison(m_pDoc2))
      result = srvInComparison;
    else if (m_pDoc1->IsSketchActive() || m_pDoc2->IsSketchActive())
      result = srvSketchActive;
  }
  if (result != srvOK || !app) {
    // Two good documents without an application are also answered with srvNotResolved.
    if (result == srvOK) result = srvNotResolved;
    // The dialog stays; the message carries no argument.
    ShowMessage(result);
    return result;
  }

  // The blocking ends only after all checks have passed: after a refusal the dialog stays open and
  // its documents stay blocked.
  UnblockDocument(m_pDoc1);
  UnblockDocument(m_pDoc2);
  UnBlockAllOpenDocuments();
  const int size1 = app->GetFileSize(m_pDoc1->GetPathName());
  const int size2 = app->GetFileSize(m_pDoc2->GetPathName());
  if (!m_bSilent) {
    // EndDialog only ends the modal loop later, when this handler returns, so the members are
    // still good to use below.
    EndDialog(IDOK);
    m_pDoc2->RefreshDisplay();
  }

  CResHandleScope resources(SrvResources());
  {
    int weights[3] = {kSrvProgressWeights[0], kSrvProgressWeights[1], kSrvProgressWeights[2]};
    qmMultiProgressIndicator level(3, weights);
    const auto started = std::chrono::steady_clock::now();
    auto* set = new qmsrvDiffSet(m_pDoc1, m_pDoc2);
    // A stopped comparison is not an error: the caller gets srvOK and reads srvDiffStopped from
    // status. It records no usage line. The set belongs to this method until AddDiffSet, so each
    // earlier return deletes it.
    if (!set->PerformFeatureDiff()) {
      status = srvDiffStopped;
      delete set;
      return srvOK;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    app->RecordToolCommand(qmsrvUsageLine(seconds, size1, size2));

    const int all1 = m_pDoc1->GetAllFeatures().GetSize(), all2 = m_pDoc2->GetAllFeatures().GetSize();
    const int same1 = m_pDoc1->GetSameFeatures().GetSize(), same2 = m_pDoc2->GetSameFeatures().GetSize();
    // No difference means that every feature on both sides is among the same ones. Counts of 12
    // and 12 with 12 and 12 the same qualify; 12 and 12 with 11 and 11 the same do not, nor do 12
    // and 13 with 12 and 12.
    if (all1 == all2 && same1 == same2 && all1 == same1 && all2 == same2) {
      status = srvDiffNoDifference;
      delete set;
      return srvOK;
    }
    status = srvDiffFound;
    // The colours are saved before the result dialog receives the set.
    set->SaveOrigColors();
    if (!m_bSilent) {
      m_pDoc1->ZoomToFit();
      if (CCvGraphicsView* view = m_pDoc1->GetActiveView()) set->SyncroniseViews(view);
      m_pDoc1->UpdateActiveViewDisplay();
      m_pDoc2->UpdateActiveViewDisplay();
    }
    // From here the application holds the set, and this method no longer deletes it.
    app->AddDiffSet(set);
    if (!m_bSilent) app->MinOtherThanDiffWindows();

    // A silent run creates its result dialog under the application's parent window and does not
    // show it here. Otherwise the control is the parent and is told which dialog it hosts.
    CWnd* parent = m_bSilent ? app->GetParentWnd() : static_cast<CWnd*>(app->GetCtrlWnd());
    auto* window = new qmSorvikResultDlg(set, parent);
    set->SetResultWindow(window, m_bSilent || !app->GetCtrlWnd());
    window->Create(qmSorvikResultDlg::IDD, parent);
    if (!m_bSilent) {
      window->ShowWindow(SW_SHOW);
      if (CSorvikCtrl* control = app->GetCtrlWnd()) control->SetHostedDialog(window);
      if (CWnd* main = AfxGetMainWnd()) main->ShowWindow(SW_SHOWMAXIMIZED);
    }
  }
  return srvOK;
}

void CSRVOpenPartFilesDlg::OnCancel() {
  UnblockDocument(m_pDoc1);
  UnblockDocument(m_pDoc2);
  UnBlockAllOpenDocuments();
  EndDialog(IDCANCEL);
  // The parent is told last, when the documents are free and the dialog has been ended.
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, kOpenEndCommand, 0);
}

void CSRVOpenPartFilesDlg::OnButtonOptionInfiledlg() {
  // The scope has to last through DoModal, as the sheet loads its page templates while it runs.
  CResHandleScope resources(SrvResources());
  qmOptSheet sheet(nullptr, false);
  sheet.SetActivePage(0);
  sheet.DoModal();
}

void CSRVOpenPartFilesDlg::OnHelp() {
  halvory::ui::ShowHelpTopic(kHelpTopic, GetSorvikHelpFilePath(), kOpenHelpCommand);
}

BOOL CSRVOpenPartFilesDlg::OnHelpInfo(HELPINFO*) {
  OnHelp();
  return TRUE;
}

HBRUSH CSRVOpenPartFilesDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  if (ctlColor == CTLCOLOR_DLG || ctlColor == CTLCOLOR_STATIC) {
    // Labels draw their text without a background of their own, so the brush shows through. The
    // brush stays owned by the dialog; edit fields and lists keep their default colours.
    if (ctlColor == CTLCOLOR_STATIC && dc) dc->SetBkMode(TRANSPARENT);
    return HBRUSH(m_background);
  }
  return CDialog::OnCtlColor(dc, wnd, ctlColor);
}

// Handling the message and doing nothing keeps the default processing from passing it on to the
// parent.
void CSRVOpenPartFilesDlg::OnContextMenu(CWnd*, CPoint) {}

void CSRVOpenPartFilesDlg::Scroll(int bar, UINT code, UINT pos) {
  const int limit = bar == SB_HORZ ? m_rcInitial.Width() : m_rcInitial.Height();
  int& current = bar == SB_HORZ ? m_nHScrollPos : m_nVScrollPos;
  int delta = 0;
  // The vertical codes have the same values as the horizontal ones (SB_LINEUP equals SB_LINELEFT),
  // so one switch serves both bars. Codes not listed do not move the content.
  switch (code) {
    case SB_LINELEFT:
    case SB_PAGELEFT: delta = -2; break;
    case SB_LINERIGHT:
    case SB_PAGERIGHT: delta = 2; break;
    case SB_THUMBTRACK: delta = int(pos) - current; break;
    default: delta = 0; break;
  }
  // The step is cut to what the range allows. At position 1 a step of -2 would reach -1, is held
  // at 0 and becomes -1, so the content moves by exactly as much as the position does.
  delta = std::clamp(current + delta, 0, std::max(limit, 0)) - current;
  if (delta == 0) return;
  current += delta;
  if (bar == SB_HORZ)
    ScrollWindow(-delta, 0);
  else
    ScrollWindow(0, -delta);
  SetScrollPos(bar, current, TRUE);
  Invalidate(TRUE);
}

void CSRVOpenPartFilesDlg::OnHScroll(UINT code, UINT pos, CScrollBar*) { Scroll(SB_HORZ, code, pos); }

void CSRVOpenPartFilesDlg::OnVScroll(UINT code, UINT pos, CScrollBar*) { Scroll(SB_VERT, code, pos); }

void CSRVOpenPartFilesDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  for (int bar : {SB_HORZ, SB_VERT}) {
    const int initial = bar == SB_HORZ ? m_rcInitial.Width() : m_rcInitial.Height();
    const int now = bar == SB_HORZ ? cx : cy;
    int& position = bar == SB_HORZ ? m_nHScrollPos : m_nVScrollPos;
    // A first width of 400 and a new one of 300 give a range of 0 to 400 with a page of 300. At
    // 400 or more the range is 0, and Windows hides a bar whose page covers its range.
    const int maximum = now < initial ? initial : 0;
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = maximum;
    info.nPage = UINT(std::max(now, 0));
    position = std::clamp(position, 0, maximum);
    info.nPos = position;
    SetScrollInfo(bar, &info, TRUE);
  }
  // The content scrolls back to the left edge.
  if (m_nHScrollPos != 0) {
    // Scrolling to position 30 had moved the content 30 pixels left, so moving it by plus 30
    // undoes that. The stored position and the bar must follow, or the next scroll would start
    // from a wrong place.
    ScrollWindow(m_nHScrollPos, 0);
    m_nHScrollPos = 0;
    SetScrollPos(SB_HORZ, 0, TRUE);
  }
}

BOOL CSRVOpenPartFilesDlg::PreTranslateMessage(MSG* msg) {
  // The base class goes first, so that Escape still gets the dialog's own handling, which leads to
  // OnCancel, before it is reported as taken.
  const BOOL taken = CDialog::PreTranslateMessage(msg);
  // The Escape key's code never goes further: the control ends the tool on Escape itself.
  if (msg && msg->wParam == VK_ESCAPE) return TRUE;
  return taken;
}
