/*
 * Runs the result dialog of one comparison: the tree of differences, the volume and face views
 * with their show toggles, the report, the saving of volume results and the journal lines. The
 * dialog works on a diff set whose documents do the actual colouring and showing, and its own
 * flags hold what the user has switched on. Opening it fills the tree, records the part materials
 * and starts the journal; showing and hiding it then switches the effects in the host windows on
 * and off. Closing it, or starting a new comparison, removes the tree nodes first and then deletes
 * the diff set, which takes the dialog's window along. A dialog that frees itself is gone at that
 * point, so those handlers go on with local copies only.
 */
#include "compare/geometry/CResultDlg.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/CDumpHtml.h"
#include "compare/geometry/CFaceDetails.h"
#include "compare/geometry/CNVTDialogOpenPartFiles.h"
#include "compare/geometry/CNvtToolTexts.h"
#include "compare/geometry/CPropertySheetOptions.h"
#include "compare/geometry/qmnvtEntitySelectionMgr.h"
#include "compare/geometry/qmnvtFaceNode.h"
#include "compare/geometry/qmnvtNodeAdder.h"
#include "compare/geometry/qmnvtcvCmdNuvanta.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/BstrArg.h"
#include "framework/CResHandleScope.h"
#include "journal/JournalManager.h"
#include "journal/qmMacrocvCmdObject.h"
#include "journal/qmMacrocvFile.h"
#include "platform/com/ComBase.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelView.h"
#include "platform/host/IPartDoc.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/Collections.h"
#include "platform/mfc/Icon.h"
#include "ui/qmRepWriter.h"
#include "platform/mfc/Image.h"
#include "platform/mfc/MessageQueue.h"
#include "platform/win/Shell.h"
#include "ui/qmMultiProgressDlg.h"

using halvory::com::ComPtr;

namespace {

// Texts of the language file.
constexpr int kRdStrNotRun = 213;
constexpr int kRdStrFailed = 214;
constexpr int kRdStrNotPossible = 215;
constexpr int kRdStrNoDifference = 2873;
constexpr int kRdStrTipTitle = 2907;
constexpr int kRdStrSaveTitle = 2837;
constexpr int kRdStrSaveFailed = 2841;
constexpr int kRdStrCaption = 2904;
constexpr UINT kRdSmallIcon = 154;
constexpr UINT kRdToggleIcon = 168;
// The balloon tip: anchored at its left middle, a warning.
constexpr long kRdTipAnchor = 6;
constexpr long kRdTipIcon = 2;
constexpr int kRdTipInset = 20;
// The window of a document other than the compared ones: minimised.
constexpr long kRdFrameMinimised = 2;
// The geometry compare tool's id in the coordination library and the journal.
constexpr long kRdToolId = 2;
constexpr const char* kRdJournalVariable = "cvHalvoryNuvanta";
constexpr const char* kRdJournalCaption = "Nuvanta";
constexpr int kRdResizeFlags = 1;
constexpr int kRdScrollStep = 2;
// The progress window's spinner line.
constexpr int kRdSpinnerLine = 387;

int g_liveResultDialogs = 0;
// Running the toggles and activating documents causes further show notifications.
bool g_resultShowBusy = false;

CAddInApp* RdApp() { return m_pTheApp; }
HINSTANCE RdResources() { return m_pTheApp ? m_pTheApp->GetResourceHandle() : nullptr; }
ICorvane* RdHost() { return m_pTheApp ? m_pTheApp->GetCVptr() : nullptr; }

void RdHideTip() {
  if (ICorvane* host = RdHost()) host->HideBubbleTooltip();
}

// Tree items carry their node as a plain pointer in the item data. An item whose node was deleted
// has 0 there, so callers must be ready for null.
qmBaseNode* RdNodeOf(CTreeCtrl& tree, HTREEITEM item) {
  return item ? reinterpret_cast<qmBaseNode*>(tree.GetItemData(item)) : nullptr;
}

bool RdIsFaceNode(const qmBaseNode* node) { return node && node->kind == 1; }

// Whether `ancestor` lies above `item` in the tree.
bool RdIsAncestor(CTreeCtrl& tree, HTREEITEM ancestor, HTREEITEM item) {
  if (!ancestor) return false;
  // The walk starts at the parent, so an item does not count as its own ancestor.
  for (HTREEITEM up = item ? tree.GetParentItem(item) : nullptr; up; up = tree.GetParentItem(up))
    if (up == ancestor) return true;
  return false;
}

// One coloured counter: its control, the setting with its colour, and the colour passed along for
// a missing setting.
struct RdCounter {
  int id;
  const char* setting;
  COLORREF missing;
};
// Colours are in COLORREF order, blue-green-red from the high byte down, so 0x0000FF is red. The
// position in this table is also the index of the counter's brush.
constexpr RdCounter kRdCounters[] = {
    {CResultDlg::IDC_COUNT_SAME, kNvtSameFacesColor, 0x808080},
    {CResultDlg::IDC_COUNT_NEW, kNvtNewFacesColor, 0x0000FF},
    {CResultDlg::IDC_COUNT_CHANGED, kNvtChangedFacesColor, 0x82FFFF},
    {CResultDlg::IDC_COUNT_PART1_SUB, kNvtPart1SubtractColor, 0xE10000},
    {CResultDlg::IDC_COUNT_PART2_SUB, kNvtPart2SubtractColor, 0x404080},
    {CResultDlg::IDC_COUNT_INTERSECT, kNvtIntersectBodyColor, 0x808000},
};

int RdCounterIndex(int id) {
  for (int i = 0; i < 6; ++i)
    if (kRdCounters[i].id == id) return i;
  // -1 tells callers that the control is not a counter; it must be tested before the value is used
  // as an index.
  return -1;
}

CString RdNumber(std::size_t n) {
  CString text;
  text.Format("%d", int(n));
  return text;
}

}  // namespace

CString AppendStatusText(const CString& caption, int status) {
  int id = 0;
  switch (status) {
    case DiffStatusNotRun: id = kRdStrNotRun; break;
    case DiffStatusFailed: id = kRdStrNotPossible; break;
    case DiffStatusNoFaces: id = kRdStrFailed; break;
    case DiffStatusNoDifference: id = kRdStrNoDifference; break;
    // Any other status, a finished comparison among them, leaves the caption without a remark.
    default: return caption;
  }
  const CString text = LoadToolString(id);
  // A string missing from the language file must not leave a trailing blank on the caption.
  return text.IsEmpty() ? caption : caption + " " + text;
}

COLORREF NvtCounterColour(int id) {
  const int i = RdCounterIndex(id);
  return i < 0 ? 0 : CAddInDoc::SettingsColour(kRdCounters[i].setting, kRdCounters[i].missing);
}

COLORREF NvtCounterTextColour(COLORREF background) {
  // The plain mean of the three channels picks the text colour. Red 0x0000FF gives 85 and so white
  // text, the grey 0x808080 gives 128 and so black text.
  const int mean = (int(GetRValue(background)) + int(GetGValue(background)) + int(GetBValue(background))) / 3;
  return mean <= 127 ? COLORREF(0xFFFFFF) : COLORREF(0x000000);
}

// ---- qmSubclassBtn -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(qmSubclassBtn, CButton)
  ON_WM_MOUSEMOVE()
  ON_MESSAGE(WM_MOUSEHOVER, &qmSubclassBtn::OnMouseHover)
  ON_MESSAGE(WM_MOUSELEAVE, &qmSubclassBtn::OnMouseLeave)
END_MESSAGE_MAP()

void qmSubclassBtn::OnMouseMove(UINT flags, CPoint point) {
  // Windows reports hover and leave once per request, so tracking is asked for at the first move
  // after the pointer enters. The flag stays set until the leave message, which also keeps a
  // second hover message from coming during the same stay.
  if (!m_bTracking) {
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.dwFlags = TME_HOVER | TME_LEAVE;
    track.hwndTrack = m_hWnd;
    track.dwHoverTime = 0;
    // If the request fails the flag stays false and the next mouse move tries again.
    m_bTracking = _TrackMouseEvent(&track) != FALSE;
  }
  CButton::OnMouseMove(flags, point);
}

LRESULT qmSubclassBtn::OnMouseHover(WPARAM, LPARAM) {
  if (m_pOwner) m_pOwner->ShowVolumeFailureTip();
  return Default();
}

LRESULT qmSubclassBtn::OnMouseLeave(WPARAM, LPARAM) {
  // Clearing the flag lets the next entry ask for tracking again; without it the tip would come up
  // only once.
  m_bTracking = false;
  RdHideTip();
  return Default();
}

// ---- CResultDlg --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CResultDlg, CResizeDialog)
  ON_NOTIFY(TVN_SELCHANGED, CResultDlg::IDC_TREE, &CResultDlg::OnSelChangedTree)
  ON_BN_CLICKED(CResultDlg::IDC_REPORT, &CResultDlg::OnReport)
  ON_BN_CLICKED(CResultDlg::IDC_SHOW_SAME, &CResultDlg::OnShowSame)
  ON_BN_CLICKED(CResultDlg::IDC_SHOW_NEW, &CResultDlg::OnShowNew)
  ON_BN_CLICKED(CResultDlg::IDC_SHOW_CHANGED, &CResultDlg::OnShowChanged)
  ON_BN_CLICKED(CResultDlg::IDC_SHOW_PART1_SUB, &CResultDlg::OnShowPart1Sub)
  ON_BN_CLICKED(CResultDlg::IDC_SHOW_PART2_SUB, &CResultDlg::OnShowPart2Sub)
  ON_BN_CLICKED(CResultDlg::IDC_SHOW_INTERSECT, &CResultDlg::OnShowIntersect)
  ON_BN_CLICKED(CResultDlg::IDC_FACE_VIEW, &CResultDlg::OnFaceView)
  ON_BN_CLICKED(CResultDlg::IDC_VOLUME_VIEW, &CResultDlg::OnVolumeView)
  ON_NOTIFY(NM_RCLICK, CResultDlg::IDC_TREE, &CResultDlg::OnRClickTree)
  ON_BN_CLICKED(CResultDlg::IDC_OPTIONS, &CResultDlg::OnOptions)
  ON_BN_CLICKED(CResultDlg::IDC_CLOSE, &CResultDlg::OnClose)
  ON_BN_CLICKED(CResultDlg::IDC_NEW_COMPARISON, &CResultDlg::OnNewComparison)
  ON_BN_CLICKED(CResultDlg::IDC_SAVE_VOLUME, &CResultDlg::OnSaveVolume)
  ON_WM_CLOSE()
  ON_WM_CONTEXTMENU()
  ON_NOTIFY(NM_CLICK, CResultDlg::IDC_TREE, &CResultDlg::OnClickTree)
  ON_WM_SHOWWINDOW()
  ON_BN_CLICKED(CResultDlg::IDC_HELP, &CResultDlg::OnHelp)
  ON_WM_HELPINFO()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CResultDlg::CResultDlg(CDiffSet* set, CWnd* parent)
    : CResizeDialog(IDD, parent, kRdResizeFlags), m_pDiffSet(set), m_volumeButton(this) {
  ++g_liveResultDialogs;
}

CResultDlg::~CResultDlg() {
  g_liveResultDialogs = 0;
  // DestroyWindow ends in PostNcDestroy, which deletes a dialog that frees itself. The flag has to
  // be cleared first, or the object would be deleted a second time from inside its own destructor.
  m_bFreeOnDestroy = false;
  if (GetSafeHwnd()) DestroyWindow();
  // Needed for a dialog without a window; where the window was destroyed just above, PostNcDestroy
  // has already cut this link and the pointer is null.
  if (m_pDiffSet && m_pDiffSet->GetResultDialog() == this) m_pDiffSet->SetResultDialog(nullptr);
  // The journal file must not keep lines that go with this dialog.
  JournalManager* manager = RdApp() ? RdApp()->GetJournalMgr() : nullptr;
  if (qmMacrocvFile* file = manager ? manager->GetFile() : nullptr)
    for (int i = 0; i < file->GetCount(); ++i)
      if (qmMacrocvObject* line = file->GetAt(i);
          line && (line == m_pToolVar || line == m_pGetToolCmd || line == m_pComment || line == m_pCloseCmd ||
                   line == m_pCompareCmd || line == m_pSaveCmd)) {
        // The file holds plain pointers to lines that are deleted below. One line found is enough,
        // because the whole file is reset.
        file->Reset();
        break;
      }
  // Only after the journal file has been dealt with. Commands that were never created are null,
  // which delete accepts.
  delete m_pToolVar;
  delete m_pGetToolCmd;
  delete m_pComment;
  delete m_pCloseCmd;
  delete m_pCompareCmd;
  delete m_pSaveCmd;
}

int CResultDlg::GetLiveCount() { return g_liveResultDialogs; }

void CResultDlg::DoDataExchange(CDataExchange* pDX) {
  CResizeDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TREE, m_tree);
  DDX_Check(pDX, IDC_KEEP_COLOURS, m_bKeepColours);
  DDX_Check(pDX, IDC_SAVE_VOLUME, m_bSaveVolume);
}

// The nodes have to go while the tree control still exists, since they are reached only through
// its items.
BOOL CResultDlg::DestroyWindow() {
  CResHandleScope scope(RdResources());
  // Nodes a close did not take go with the tree's items.
  DeleteAllNodes();
  return CResizeDialog::DestroyWindow();
}

void CResultDlg::PostNcDestroy() {
  // The comparison forgets this dialog; the dialog shows nothing more of it.
  if (m_pDiffSet && m_pDiffSet->GetResultDialog() == this) m_pDiffSet->SetResultDialog(nullptr);
  m_pDiffSet = nullptr;
  // Must stay the last statement, as no member may be touched afterwards.
  if (m_bFreeOnDestroy) delete this;
}

void CResultDlg::EnableItems(std::initializer_list<int> ids, BOOL enable) {
  // Ids without a control in the dialog are passed over, so callers can list controls freely.
  for (int id : ids)
    if (CWnd* item = GetDlgItem(id)) item->EnableWindow(enable);
}

// The order of the numbered steps matters. The tree and the compare type come before the steps
// that depend on them, the part materials are read before the volume view makes the bodies
// transparent, and the counters are filled before the dialog is marked as initialised.
BOOL CResultDlg::OnInitDialog() {
  CWaitCursor wait;
  CResHandleScope scope(RdResources());
  // 1.
  CResizeDialog::OnInitDialog();
  // The size at this moment is kept as the scroll range for ScrollBy.
  GetWindowRect(&m_initialRect);
  CAddInApp* app = RdApp();
  if (app) {
    HINSTANCE module = AfxFindResourceHandle(kRdSmallIcon, ResourceKind::Icon);
    if (module) SetIcon(LoadIcon(module, kRdSmallIcon), FALSE);
  }
  // 2. The tree.
  qmnvtFaceNode::SetTreeCtrl(&m_tree);
  if (m_pDiffSet) {
    qmnvtNodeAdder adder(&m_tree, m_pDiffSet);
    CDiffSet* current = app ? app->GetCurrentDiffSet() : nullptr;
    qmBaseNode* faceHeader = adder.AddFaceComparisonNode();
    // The heading is added in any case, but the entries under it only for a finished comparison,
    // so a failed one shows an empty group.
    if (current && current->m_FaceDiffStatus == DiffStatusDone) {
      adder.AddUniqueFaces(faceHeader);
      adder.AddModifiedFaces(faceHeader);
    }
    qmBaseNode* volumeHeader = adder.AddVolComparisonHeaderNode();
    if (current && current->m_VolDiffStatus == DiffStatusDone) adder.AddVolComparisonNodes(volumeHeader);
    // OnSelChangedTree needs a current node to compare with, so the face heading stands in until
    // the user selects something.
    m_pCurrentNode = faceHeader;
    if (auto* header = dynamic_cast<qmnvtVolDiffNode*>(volumeHeader)) header->HighLightVolumeSel(m_pDiffSet, true);
  }
  // 3.
  m_nCompareType = m_pDiffSet ? m_pDiffSet->m_DocType : 0;
  if (app && app->GetSelMgr()) app->GetSelMgr()->Clear();
  // 4.
  BeginJournal();
  // 5.
  EnableItems({IDC_SHOW_SAME, IDC_SHOW_NEW, IDC_SHOW_CHANGED, IDC_KEEP_COLOURS}, FALSE);
  // Start state of the volume view: its toggles can be used, those of the faces cannot.
  EnableItems({IDC_SHOW_PART1_SUB, IDC_SHOW_PART2_SUB, IDC_SHOW_INTERSECT, IDC_SAVE_VOLUME}, TRUE);
  // 6. Assemblies: the face group moves up under the volume group.
  if (m_nCompareType == 2) {
    // An assembly's results are saved through the result document, so the two check boxes for
    // saving into the compared documents are hidden.
    for (int id : {IDC_SAVE_DOC1, IDC_SAVE_DOC2})
      if (CWnd* item = GetDlgItem(id)) item->ShowWindow(SW_HIDE);
    CRect anchor;
    if (CWnd* save = GetDlgItem(IDC_SAVE_VOLUME)) {
      save->GetWindowRect(&anchor);
      ScreenToClient(&anchor);
      const int y0 = anchor.bottom;
      // Left edge of a control in client coordinates, the system SetWindowPos expects for a child
      // window. A missing control gives 0.
      auto leftOf = [this](int id) {
        CRect r;
        if (CWnd* w = GetDlgItem(id)) {
          w->GetWindowRect(&r);
          ScreenToClient(&r);
        }
        return r.left;
      };
      // Target of one control: its own column and its distance below the volume group.
      struct Move {
        int id, xFrom, dy;
      };
      // The columns are measured before anything moves, each from one control that stands for its
      // whole column.
      const int x1137 = leftOf(IDC_VOLUME_VIEW), x1154 = leftOf(IDC_SHOW_SAME), x1161 = leftOf(IDC_COUNT_SAME),
                x1171 = leftOf(IDC_LABEL_SAME), x1160 = anchor.left;
      // Distances count from the lower edge of the save check box. With that edge at 200 the face
      // view button lands at 210, the three rows at 230, 260 and 290, and the box for keeping
      // colours at 320.
      const Move moves[] = {
          {IDC_FACE_VIEW, x1137, 10},   {IDC_SHOW_SAME, x1154, 30},     {IDC_COUNT_SAME, x1161, 30},
          {IDC_LABEL_SAME, x1171, 30},  {IDC_SHOW_NEW, x1154, 60},      {IDC_COUNT_NEW, x1161, 60},
          {IDC_LABEL_NEW, x1171, 60},   {IDC_SHOW_CHANGED, x1154, 90},  {IDC_COUNT_CHANGED, x1161, 90},
          {IDC_LABEL_CHANGED, x1171, 90}, {IDC_KEEP_COLOURS, x1160, 120},
      };
      for (const Move& m : moves)
        if (CWnd* item = GetDlgItem(m.id)) item->SetWindowPos(nullptr, m.xFrom, y0 + m.dy, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    }
  }
  // 7.
  EnableItems({IDC_SAVE_DOC1, IDC_SAVE_DOC2, IDC_LABEL_SAME, IDC_LABEL_NEW, IDC_LABEL_CHANGED}, FALSE);
  EnableItems({IDC_LABEL_PART1_SUB, IDC_LABEL_PART2_SUB, IDC_LABEL_INTERSECT}, TRUE);
  // 8. Icons.
  m_icons.Create(16, 16, ILC_COLOR32, 4, 4);
  if (HICON icon = LoadIcon(AfxFindResourceHandle(kRdToggleIcon, ResourceKind::Icon), kRdToggleIcon)) {
    if (const halvory::platform::Image* picture = GetIconImage(icon); picture && !picture->Empty()) {
      // The icon's picture as a 32-bit bitmap (b, g, r, a) for the list.
      std::vector<std::uint8_t> bits(picture->Bytes());
      // Red and blue change places, because the bitmap wants blue first. The bound of i + 3 keeps
      // the loop inside whole four-byte pixels.
      for (std::size_t i = 0; i + 3 < bits.size(); i += 4) std::swap(bits[i], bits[i + 2]);
      CBitmap bitmap;
      if (bitmap.CreateBitmap(picture->Width(), picture->Height(), 1, 32, bits.data())) m_icons.Add(&bitmap);
    }
    for (int id : {IDC_SHOW_SAME, IDC_SHOW_NEW, IDC_SHOW_CHANGED, IDC_SHOW_PART1_SUB, IDC_SHOW_PART2_SUB,
                   IDC_SHOW_INTERSECT})
      if (auto* button = dynamic_cast<CButton*>(GetDlgItem(id))) button->SetIcon(icon);
  }
  // 9. Bold counters.
  if (CWnd* first = GetDlgItem(IDC_COUNT_SAME); first && first->GetFont()) {
    // The bold font is the counter's own font with only the weight changed, so size and face still
    // match the dialog. It is a member because the controls go on using the font without copying
    // it.
    LOGFONT font{};
    first->GetFont()->GetLogFont(&font);
    font.lfWeight = FW_BOLD;
    m_boldFont.CreateFontIndirect(&font);
    for (int id : {IDC_COUNT_SAME, IDC_COUNT_NEW, IDC_COUNT_CHANGED, IDC_COUNT_PART2_SUB, IDC_COUNT_PART1_SUB,
                   IDC_COUNT_INTERSECT})
      if (CWnd* item = GetDlgItem(id)) item->SetFont(&m_boldFont);
  }
  // 10. The materials that undo the transparency later.
  CheckDlgButton(IDC_VOLUME_VIEW, BST_CHECKED);
  if (m_pDiffSet && m_nCompareType == 1) {
    // Nine values per document, read now because the volume view changes how the bodies look.
    // OnFaceView later has the diff set put the materials back.
    std::vector<double>* materials[] = {&m_pDiffSet->m_Doc1Material, &m_pDiffSet->m_Doc2Material};
    CAddInDoc* docs[] = {m_pDiffSet->GetDoc1(), m_pDiffSet->GetDoc2()};
    for (int i = 0; i < 2; ++i) {
      IPartDoc* part = docs[i] ? docs[i]->GetPartDoc() : nullptr;
      double values[9] = {};
      // If the values cannot be read, the diff set's list stays as it was instead of being filled
      // with zeros.
      if (part && SUCCEEDED(part->GetMaterialPropertyValues(values))) materials[i]->assign(values, values + 9);
    }
  }
  // 11.
  OnVolumeView();
  // 12. Counters.
  if (m_pDiffSet) {
    CAddInDoc* doc2 = m_pDiffSet->GetDoc2();
    // The first count comes from the diff set and the second from document 2, since the two kinds
    // of subtraction bodies are kept in different places.
    SetDlgItemText(IDC_COUNT_PART1_SUB, RdNumber(m_pDiffSet->GetAmBBodies().size()));
    SetDlgItemText(IDC_COUNT_PART2_SUB, RdNumber(doc2 ? doc2->GetSubtractBodies().size() : 0));
    SetDlgItemText(IDC_COUNT_INTERSECT, RdNumber(m_pDiffSet->GetCommonBodies().size()));
  }
  ShowFaceCounts();
  // 13.
  m_bShowChanged = 1;
  // Flag and check mark are set directly, not through OnShowChanged. No face is coloured while the
  // volume view is up; OnFaceView reads the flag and does it later.
  CheckDlgButton(IDC_SHOW_CHANGED, BST_CHECKED);
  // 14.
  m_volumeButton.SubclassDlgItem(IDC_VOLUME_VIEW, this);
  // The button keeps the check of the view it stands for.
  m_volumeButton.SetCheck(m_bVolumeView ? BST_CHECKED : BST_UNCHECKED);
  if (m_pDiffSet) {
    // The remark is added to whatever caption the button has at the moment, so running this twice
    // would add it twice.
    CString caption;
    GetDlgItemText(IDC_VOLUME_VIEW, caption);
    SetDlgItemText(IDC_VOLUME_VIEW, AppendStatusText(caption, m_pDiffSet->m_VolDiffStatus));
    GetDlgItemText(IDC_FACE_VIEW, caption);
    SetDlgItemText(IDC_FACE_VIEW, AppendStatusText(caption, m_pDiffSet->m_FaceDiffStatus));
  }
  // 15.
  FitDocumentChecks();
  // From here on OnVolumeView may take the focus; its call from within this method must not.
  m_bInitialised = true;
  // FALSE tells Windows not to set the focus to the first control itself.
  return FALSE;
}

void CResultDlg::ShowFaceCounts() {
  CAddInDoc* doc1 = m_pDiffSet ? m_pDiffSet->GetDoc1() : nullptr;
  CAddInDoc* doc2 = m_pDiffSet ? m_pDiffSet->GetDoc2() : nullptr;
  // A new face exists in one document only, so both lists are added: 3 in the first and 2 in the
  // second show 5. The same and the changed faces are counted from document 1 alone.
  const int newFaces = (doc1 ? doc1->GetNewFaces().GetSize() : 0) + (doc2 ? doc2->GetNewFaces().GetSize() : 0);
  SetDlgItemText(IDC_COUNT_SAME, RdNumber(doc1 ? doc1->GetSameFaces().GetSize() : 0));
  SetDlgItemText(IDC_COUNT_NEW, RdNumber(newFaces));
  SetDlgItemText(IDC_COUNT_CHANGED, RdNumber(doc1 ? doc1->GetChangedFaces().GetSize() : 0));
}

// Puts each document's title behind the caption of its check box and widens the box to match. The
// title is added to the present caption, so this may run only once per dialog.
void CResultDlg::FitDocumentChecks() {
  if (!m_pDiffSet) return;
  const std::pair<int, CAddInDoc*> checks[] = {{IDC_SAVE_DOC1, m_pDiffSet->GetDoc1()},
                                               {IDC_SAVE_DOC2, m_pDiffSet->GetDoc2()}};
  for (const auto& [id, doc] : checks) {
    CWnd* item = GetDlgItem(id);
    if (!item || !doc) continue;
    CString caption;
    item->GetWindowText(caption);
    caption += doc->GetTitle();
    CRect rect;
    item->GetWindowRect(&rect);
    if (CDC* dc = item->GetDC()) {
      const CSize size = dc->GetTextExtent(caption);
      // The device context goes back right after measuring, before the control is resized.
      item->ReleaseDC(dc);
      item->SetWindowPos(nullptr, 0, 0, size.cx + 10, rect.Height(), SWP_NOMOVE | SWP_NOZORDER);
    }
    item->SetWindowText(caption);
  }
}

// ---- Views -------------------------------------------------------------------------------------

void CResultDlg::OnVolumeView() {
  RdHideTip();
  // Leaves early if the volume view is already up, so a repeated click does not switch the bodies
  // and windows again.
  if (m_bVolumeView) return;
  m_bVolumeView = true;
  CWaitCursor wait;
  CheckDlgButton(IDC_VOLUME_VIEW, BST_CHECKED);
  CheckDlgButton(IDC_FACE_VIEW, BST_UNCHECKED);
  EnableItems({IDC_SHOW_SAME, IDC_SHOW_NEW, IDC_SHOW_CHANGED, IDC_KEEP_COLOURS, IDC_COUNT_SAME, IDC_COUNT_NEW,
               IDC_COUNT_CHANGED},
              FALSE);
  EnableItems({IDC_SHOW_PART1_SUB, IDC_SHOW_PART2_SUB, IDC_SHOW_INTERSECT, IDC_COUNT_PART1_SUB, IDC_COUNT_PART2_SUB,
               IDC_COUNT_INTERSECT, IDC_SAVE_VOLUME},
              TRUE);
  // The document boxes follow the save box: they come back only if saving is still ticked, the
  // same rule as in OnSaveVolume.
  if (m_bSaveVolume) EnableItems({IDC_SAVE_DOC1, IDC_SAVE_DOC2}, TRUE);
  EnableItems({IDC_LABEL_SAME, IDC_LABEL_NEW, IDC_LABEL_CHANGED}, FALSE);
  EnableItems({IDC_LABEL_PART1_SUB, IDC_LABEL_PART2_SUB, IDC_LABEL_INTERSECT}, TRUE);
  if (m_pDiffSet && m_nCompareType == 1) {
    // Only part comparisons take this path. The compared bodies become see-through before the
    // result bodies are shown with the current toggles.
    m_pDiffSet->MakeBodiesTransparent();
    ApplyResultColours();
  }
  if (CAddInApp* app = RdApp()) app->MinOtherThanDiffWindows(true);
  // During initialisation the window is not ready to take the focus, and OnInitDialog makes the
  // first call here.
  if (m_bInitialised) SetFocus();
}

void CResultDlg::OnFaceView() {
  if (!m_bVolumeView) return;
  m_bVolumeView = false;
  CWaitCursor wait;
  CheckDlgButton(IDC_FACE_VIEW, BST_CHECKED);
  CheckDlgButton(IDC_VOLUME_VIEW, BST_UNCHECKED);
  // The document boxes are disabled without being cleared, so their ticks are still there when the
  // user goes back to the volume view.
  EnableItems({IDC_SHOW_PART1_SUB, IDC_SHOW_PART2_SUB, IDC_SHOW_INTERSECT, IDC_SAVE_VOLUME, IDC_SAVE_DOC1,
               IDC_SAVE_DOC2, IDC_COUNT_PART1_SUB, IDC_COUNT_PART2_SUB, IDC_COUNT_INTERSECT},
              FALSE);
  EnableItems({IDC_SHOW_SAME, IDC_SHOW_NEW, IDC_SHOW_CHANGED, IDC_KEEP_COLOURS, IDC_COUNT_SAME, IDC_COUNT_NEW,
               IDC_COUNT_CHANGED, IDC_LABEL_SAME, IDC_LABEL_NEW, IDC_LABEL_CHANGED},
              TRUE);
  EnableItems({IDC_LABEL_PART1_SUB, IDC_LABEL_PART2_SUB, IDC_LABEL_INTERSECT}, FALSE);
  if (m_pDiffSet) {
    // Undoes the volume view first, materials and result bodies, and only then colours the faces,
    // so the colours go onto the normal look of the parts.
    m_pDiffSet->RestoreBodyMaterials();
    m_pDiffSet->ShowIntersectBodies(false);
    m_pDiffSet->ShowPart2SubtractBodies(false);
    m_pDiffSet->ShowPart1SubtractBodies(false);
    for (CAddInDoc* doc : {m_pDiffSet->GetDoc1(), m_pDiffSet->GetDoc2()}) {
      if (!doc) continue;
      // All three kinds are set, also those that are off, so colour left from an earlier state is
      // removed. The flags are untouched by the volume view and bring back the user's last choice.
      doc->ColourChangedFaces(m_bShowChanged != 0);
      doc->ColourNewFaces(m_bShowNew != 0);
      doc->ColourSameFaces(m_bShowSame != 0);
    }
  }
  if (CAddInApp* app = RdApp()) app->MinOtherThanDiffWindows(false);
  SetFocus();
}

void CResultDlg::ApplyResultColours() {
  if (!m_pDiffSet) return;
  m_pDiffSet->ShowIntersectBodies(m_bShowIntersect != 0);
  m_pDiffSet->ShowPart2SubtractBodies(m_bShowPart2Sub != 0);
  m_pDiffSet->ShowPart1SubtractBodies(m_bShowPart1Sub != 0);
  // The volume view shows bodies, not faces, so any face colours are taken off here.
  RestoreAllFaceColours();
}

// Takes the colours off in both documents but leaves the toggle flags alone; OnFaceView needs them
// to restore the display.
void CResultDlg::RestoreAllFaceColours() {
  if (!m_pDiffSet) return;
  for (CAddInDoc* doc : {m_pDiffSet->GetDoc1(), m_pDiffSet->GetDoc2()}) {
    if (!doc) continue;
    doc->ColourChangedFaces(false);
    doc->ColourNewFaces(false);
    doc->ColourSameFaces(false);
  }
}

// ---- Toggles -----------------------------------------------------------------------------------

void CResultDlg::RunToggle(int button) {
  // The handlers reverse their toggle and do not set it. A caller that wants a kind on must make
  // sure its flag is 0 beforehand.
  switch (button) {
    case IDC_SHOW_SAME: OnShowSame(); break;
    case IDC_SHOW_NEW: OnShowNew(); break;
    case IDC_SHOW_CHANGED: OnShowChanged(); break;
    case IDC_SHOW_PART1_SUB: OnShowPart1Sub(); break;
    case IDC_SHOW_PART2_SUB: OnShowPart2Sub(); break;
    case IDC_SHOW_INTERSECT: OnShowIntersect(); break;
    default: break;
  }
}

void CResultDlg::ColourFaceKind(int button, bool on) {
  if (!m_pDiffSet) return;
  for (CAddInDoc* doc : {m_pDiffSet->GetDoc1(), m_pDiffSet->GetDoc2()}) {
    if (!doc) continue;
    // Any button other than the two named here is treated as the one for changed faces.
    if (button == IDC_SHOW_SAME) doc->ColourSameFaces(on);
    else if (button == IDC_SHOW_NEW) doc->ColourNewFaces(on);
    else doc->ColourChangedFaces(on);
  }
}

// The three face toggles exclude each other, and their handlers call one another to ensure it.
// This ends by itself: the flag is reversed first, and a handler that turns its kind off calls no
// other. With "changed" on, a click on "same" sets the same flag, runs OnShowChanged, which clears
// its flag and colours, and then colours the same faces.
void CResultDlg::OnShowSame() {
  CWaitCursor wait;
  m_bShowSame = !m_bShowSame;
  CheckDlgButton(IDC_SHOW_SAME, m_bShowSame);
  if (m_bShowSame) {
    if (m_bShowNew) OnShowNew();
    if (m_bShowChanged) OnShowChanged();
  }
  // Comes last, so the colours of the kind just switched off are gone before the new ones are
  // applied.
  ColourFaceKind(IDC_SHOW_SAME, m_bShowSame != 0);
}

// Same pattern as OnShowSame: reverse the flag, switch the other two kinds off if they are on,
// then colour.
void CResultDlg::OnShowNew() {
  CWaitCursor wait;
  m_bShowNew = !m_bShowNew;
  CheckDlgButton(IDC_SHOW_NEW, m_bShowNew);
  if (m_bShowNew) {
    if (m_bShowSame) OnShowSame();
    if (m_bShowChanged) OnShowChanged();
  }
  ColourFaceKind(IDC_SHOW_NEW, m_bShowNew != 0);
}

void CResultDlg::OnShowChanged() {
  CWaitCursor wait;
  m_bShowChanged = !m_bShowChanged;
  CheckDlgButton(IDC_SHOW_CHANGED, m_bShowChanged);
  // Turning the kind off skips this block, which keeps the mutual calls from going round in
  // circles.
  if (m_bShowChanged) {
    if (m_bShowSame) OnShowSame();
    if (m_bShowNew) OnShowNew();
  }
  ColourFaceKind(IDC_SHOW_CHANGED, m_bShowChanged != 0);
}

namespace {

// What a volume toggle shows in the diff set: part comparisons show kind 1 with the first
// subtraction operation, assemblies with the second (the two swap their colours there).
void RdShowKind(CDiffSet* set, int button, bool show) {
  if (!set) return;
  // Read from the diff set itself, so the swap holds wherever the call comes from.
  const bool assembly = set->m_DocType == 2;
  switch (button) {
    case CResultDlg::IDC_SHOW_PART1_SUB:
      if (assembly) set->ShowPart2SubtractBodies(show);
      else set->ShowPart1SubtractBodies(show);
      break;
    case CResultDlg::IDC_SHOW_PART2_SUB:
      if (assembly) set->ShowPart1SubtractBodies(show);
      else set->ShowPart2SubtractBodies(show);
      break;
    default: set->ShowIntersectBodies(show); break;
  }
}

}  // namespace

// In part comparisons the volume kinds are switched independently. In assemblies only one can be
// chosen at a time, and with none chosen all three are shown.
void CResultDlg::OnShowPart1Sub() {
  CWaitCursor wait;
  m_bShowPart1Sub = !m_bShowPart1Sub;
  CheckDlgButton(IDC_SHOW_PART1_SUB, m_bShowPart1Sub);
  if (m_nCompareType != 2) {
    RdShowKind(m_pDiffSet, IDC_SHOW_PART1_SUB, m_bShowPart1Sub != 0);
    // With this kind hidden, the other subtraction kind is shown once more if its toggle is still
    // on.
    if (!m_bShowPart1Sub && m_bShowPart2Sub) RdShowKind(m_pDiffSet, IDC_SHOW_PART2_SUB, true);
    return;
  }
  if (m_bShowPart1Sub) {
    // Switched off this way, the other handler finds its flag at 0 and shows all three kinds for a
    // moment. The loop below then narrows the display to this one, so it has to run after these
    // calls.
    if (m_bShowPart2Sub) OnShowPart2Sub();
    if (m_bShowIntersect) OnShowIntersect();
  }
  // Without a result document the flags and check marks still change, but there is nothing to show
  // yet.
  if (!m_pDiffSet || !m_pDiffSet->GetResultDoc()) return;
  // With the toggle on, the condition holds only for this kind; with it off, it holds for all
  // three, which is the full result.
  for (int kind : {IDC_SHOW_PART1_SUB, IDC_SHOW_PART2_SUB, IDC_SHOW_INTERSECT})
    RdShowKind(m_pDiffSet, kind, !m_bShowPart1Sub || kind == IDC_SHOW_PART1_SUB);
}

// Mirror of OnShowPart1Sub, with the two subtraction kinds exchanged.
void CResultDlg::OnShowPart2Sub() {
  CWaitCursor wait;
  m_bShowPart2Sub = !m_bShowPart2Sub;
  CheckDlgButton(IDC_SHOW_PART2_SUB, m_bShowPart2Sub);
  if (m_nCompareType != 2) {
    RdShowKind(m_pDiffSet, IDC_SHOW_PART2_SUB, m_bShowPart2Sub != 0);
    if (!m_bShowPart2Sub && m_bShowPart1Sub) RdShowKind(m_pDiffSet, IDC_SHOW_PART1_SUB, true);
    return;
  }
  if (m_bShowPart2Sub) {
    if (m_bShowPart1Sub) OnShowPart1Sub();
    if (m_bShowIntersect) OnShowIntersect();
  }
  if (!m_pDiffSet || !m_pDiffSet->GetResultDoc()) return;
  for (int kind : {IDC_SHOW_PART1_SUB, IDC_SHOW_PART2_SUB, IDC_SHOW_INTERSECT})
    RdShowKind(m_pDiffSet, kind, !m_bShowPart2Sub || kind == IDC_SHOW_PART2_SUB);
}

// Common bodies do not depend on the subtraction toggles in part comparisons, so nothing has to be
// shown again there. In assemblies it follows the one-at-a-time rule of the other two.
void CResultDlg::OnShowIntersect() {
  CWaitCursor wait;
  m_bShowIntersect = !m_bShowIntersect;
  CheckDlgButton(IDC_SHOW_INTERSECT, m_bShowIntersect);
  if (m_nCompareType != 2) {
    RdShowKind(m_pDiffSet, IDC_SHOW_INTERSECT, m_bShowIntersect != 0);
    return;
  }
  if (m_bShowIntersect) {
    if (m_bShowPart1Sub) OnShowPart1Sub();
    if (m_bShowPart2Sub) OnShowPart2Sub();
  }
  if (!m_pDiffSet || !m_pDiffSet->GetResultDoc()) return;
  for (int kind : {IDC_SHOW_PART1_SUB, IDC_SHOW_PART2_SUB, IDC_SHOW_INTERSECT})
    RdShowKind(m_pDiffSet, kind, !m_bShowIntersect || kind == IDC_SHOW_INTERSECT);
}

void CResultDlg::OnSaveVolume() {
  // Brings the save box into its member first, as the lines below decide by it.
  UpdateData(TRUE);
  if (m_nCompareType == 1) EnableItems({IDC_SAVE_DOC1}, m_bSaveVolume ? TRUE : FALSE);
  EnableItems({IDC_SAVE_DOC2}, m_bSaveVolume ? TRUE : FALSE);
  if (!m_bSaveVolume) {
    // A disabled box would still count as ticked when ProposeSaveVolumeResults reads it, so the
    // ticks are removed along with the save choice.
    CheckDlgButton(IDC_SAVE_DOC1, BST_UNCHECKED);
    CheckDlgButton(IDC_SAVE_DOC2, BST_UNCHECKED);
  }
}

// ---- Tree --------------------------------------------------------------------------------------

HTREEITEM CResultDlg::HitItemAtCursor() {
  // The click notifications carry no position, so the item is found from the cursor. Both the
  // cursor and the tree's window rectangle are in screen coordinates, and their difference is the
  // point inside the tree.
  POINT cursor{};
  GetCursorPos(&cursor);
  CRect window;
  m_tree.GetWindowRect(&window);
  UINT flags = 0;
  const HTREEITEM item = m_tree.HitTest(CPoint(cursor.x - window.left, cursor.y - window.top), &flags);
  // Only a hit on the icon, the label or the state icon counts. The empty space to the right of a
  // label or the indent before it gives null.
  return item && (flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)) ? item : nullptr;
}

// Cleans up after the node that was current and then hands over to the new one. The old node must
// still be alive here, since its kind and tree item are read.
void CResultDlg::OnSelChangedTree(NMHDR* header, LRESULT* result) {
  CWaitCursor wait;
  const HTREEITEM selected = header ? reinterpret_cast<NMTREEVIEW*>(header)->itemNew.hItem : m_tree.GetSelectedItem();
  qmnvtEntitySelectionMgr* selections = RdApp() ? RdApp()->GetSelMgr() : nullptr;
  // The highlight stays if the new selection lies above the old face in the tree. With a face
  // selected, going up to its group keeps the colour, going to another face removes it. The host's
  // selection is cleared either way.
  if (RdIsFaceNode(m_pCurrentNode)) {
    if (!RdIsAncestor(m_tree, selected, m_pCurrentNode->item))
      qmnvtFaceNode::RemoveHighlightColorForAllFaces(m_pDiffSet, m_pCurrentNode);
    if (selections) selections->Clear();
  }
  // Stored before OnSelected runs, so anything that looks at the current node during that call
  // sees the new one.
  m_pCurrentNode = RdNodeOf(m_tree, selected);
  if (m_pCurrentNode) m_pCurrentNode->OnSelected(qmnvtWrap(m_pDiffSet), nullptr);
  if (result) *result = 0;
}

void CResultDlg::OnClickTree(NMHDR*, LRESULT* result) {
  // Clicking the item that is already selected causes no selection change, so the node is told
  // again from here. A click on another item is left to OnSelChangedTree.
  if (const HTREEITEM hit = HitItemAtCursor(); hit && RdNodeOf(m_tree, hit) == m_pCurrentNode) {
    qmBaseNode* node = RdNodeOf(m_tree, m_tree.GetSelectedItem());
    // The unsigned cast turns a negative type into a large number, so just the types 0 and 1 pass.
    if (RdIsFaceNode(node) && unsigned(static_cast<qmnvtFaceNode*>(node)->GetFaceType()) <= 1u)
      node->OnSelected(qmnvtWrap(m_pDiffSet), nullptr);
    if (result) *result = 0;
    return;
  }
  if (!m_tree.GetSelectedItem() && result) *result = 0;
}

void CResultDlg::OnRClickTree(NMHDR*, LRESULT* result) {
  CResHandleScope scope(RdResources());
  // Works on the item under the cursor, which need not be the selected one.
  if (const HTREEITEM hit = HitItemAtCursor())
    if (qmBaseNode* node = RdNodeOf(m_tree, hit)) node->OnRMB(qmnvtWrap(m_pDiffSet));
  if (result) *result = 0;
}

// Deletes the nodes of an item and everything below it, children first. The tree items themselves
// stay in place.
void CResultDlg::DeleteNodes(HTREEITEM item) {
  if (!item) return;
  for (HTREEITEM child = m_tree.GetChildItem(item); child; child = m_tree.GetNextSiblingItem(child))
    DeleteNodes(child);
  if (qmBaseNode* node = RdNodeOf(m_tree, item)) {
    // The item forgets its node before the node is deleted, so RdNodeOf gives null from now on
    // instead of a dangling pointer.
    m_tree.SetItemData(item, 0);
    if (node == m_pCurrentNode) m_pCurrentNode = nullptr;
    delete node;
  }
}

// May be called repeatedly: a second run finds only items with empty data. Closing, a new
// comparison and DestroyWindow all come through here.
void CResultDlg::DeleteAllNodes() {
  if (!m_tree.GetSafeHwnd()) return;
  for (HTREEITEM item = m_tree.GetRootItem(); item; item = m_tree.GetNextSiblingItem(item)) DeleteNodes(item);
  m_pCurrentNode = nullptr;
}

void CResultDlg::ShowFaceDetails() {
  CResHandleScope scope(RdResources());
  const HTREEITEM selected = m_tree.GetSelectedItem();
  const CString text = selected ? m_tree.GetItemText(selected) : CString();
  qmBaseNode* node = RdNodeOf(m_tree, selected);
  // Reads the shared settings again before the details are shown.
  if (CAddInApp* app = RdApp(); app && app->GetCommonSettings()) app->GetCommonSettings()->LoadFromRegistry();
  qmnvtCvFace* face1 = nullptr;
  qmnvtCvFace* face2 = nullptr;
  if (m_pDiffSet) {
    // A modified face is a pair node with children. If the selection is such a node it is used
    // directly, and if it is one of the children its parent is the pair.
    qmBaseNode* pair = selected && m_tree.ItemHasChildren(selected) ? node
                                                                    : RdNodeOf(m_tree, m_tree.GetParentItem(selected));
    qmnvtModifiedFaceNode::GetModifiedFaceFromPairNode(face1, face2, m_pDiffSet, pair);
  }
  CFaceDetails details(text, face1, face2);
  details.DoModal();
}

// ---- Showing and hiding --------------------------------------------------------------------------

void CResultDlg::OnShowWindow(BOOL show, UINT status) {
  CResizeDialog::OnShowWindow(show, status);
  // A status other than 0 means the window is shown or hidden because of another window, for
  // example its parent being minimised. Only a direct ShowWindow call should change the host
  // documents.
  if (status != 0 || !m_pDiffSet) return;
  CAddInApp* app = RdApp();
  // Hiding takes back what the dialog changed in the host: the tip, the face colours and the view
  // synchronisation. The toggle flags stay as they are.
  if (!show) {
    CWaitCursor wait;
    RdHideTip();
    if (m_bVolumeView && m_pDiffSet->GetResultDoc() && app) {
      // The result document is made active before its frame is minimised.
      app->ActivateDoc(m_pDiffSet->GetResultDoc());
      NvtSetDocumentFrame(m_pDiffSet->GetResultDoc(), kRdFrameMinimised);
    }
    for (CAddInDoc* doc : {m_pDiffSet->GetDoc1(), m_pDiffSet->GetDoc2()}) {
      if (!doc) continue;
      doc->ColourSameFaces(false);
      doc->ColourNewFaces(false);
      doc->ColourChangedFaces(false);
      // Redrawn once per document after all three kinds are off.
      doc->Redraw();
    }
    m_pDiffSet->m_bDoViewSynch = false;
    return;
  }
  // Nested notifications end here, so the steps below run once per real show.
  if (g_resultShowBusy) return;
  g_resultShowBusy = true;
  CWaitCursor wait;
  // The tip comes up by itself only at the first showing. Later it takes hovering over the volume
  // button or the menu command.
  if (!m_bTipShown) {
    m_bTipShown = true;
    ShowVolumeFailureTip();
  }
  m_pDiffSet->m_bDoViewSynch = true;
  if (!m_pDiffSet->GetResultDoc()) {
    m_pDiffSet->ShowVolumeResults();
    OnShowIntersect();
  }
  if (app) app->MinOtherThanDiffWindows(m_bVolumeView);
  if (m_nCompareType == 2) {
    const std::pair<int, int*> toggles[] = {
        {IDC_SHOW_SAME, &m_bShowSame}, {IDC_SHOW_NEW, &m_bShowNew}, {IDC_SHOW_CHANGED, &m_bShowChanged}};
    // Hiding removed the colours but kept the flags. Each flag that is on is set to 0 first, so
    // the handler reverses it to 1 and colours the faces again.
    for (const auto& [button, state] : toggles) {
      if (!*state) continue;
      *state = 0;
      RunToggle(button);
    }
  }
  SetFocus();
  // Has to be reached on every path after the guard is set; a return in between would block all
  // later show events.
  g_resultShowBusy = false;
}

// Shows the diff set's volume message as a balloon, and only for a volume comparison that failed
// in part. The hover handler, the first showing and the menu command can therefore call it without
// a test.
void CResultDlg::ShowVolumeFailureTip() {
  if (!NvtVolumeFailedInPart(m_pDiffSet)) return;
  ICorvane* host = RdHost();
  if (!host) return;
  CResHandleScope scope(RdResources());
  // Any tip still open is closed first, so two never overlap.
  host->HideBubbleTooltip();
  CRect window;
  GetWindowRect(&window);
  const CString empty;
  // Placed 20 pixels inside the left edge at half height: a window with its top at 100 and a
  // height of 400 gets the tip at 300.
  host->ShowBubbleTooltipAt2(window.left + kRdTipInset, window.top + window.Height() / 2, kRdTipAnchor,
                             BstrArg(LoadToolString(kRdStrTipTitle)), BstrArg(m_pDiffSet->GetVolumeMessage()),
                             kRdTipIcon, BstrArg(empty), BstrArg(empty), 0, 0, BstrArg(empty), 0);
}

// ---- Volume results ------------------------------------------------------------------------------

void CResultDlg::TakeSaveOutcome(int outcome) {
  // Turns the outcome of a save into whether the result document may be closed: 0 keeps it open, 2
  // lets it close, 3 lets it close and warns the user, and any other value leaves the earlier
  // decision.
  if (!m_pDiffSet) return;
  switch (outcome) {
    case 0: m_pDiffSet->m_bCloseVolDoc = false; break;
    case 2: m_pDiffSet->m_bCloseVolDoc = true; break;
    case 3:
      m_pDiffSet->m_bCloseVolDoc = true;
      MessageBox(LoadToolString(kRdStrSaveFailed), LoadToolString(kRdStrCaption), MB_OK | MB_ICONWARNING);
      break;
    default: break;  // saved before
  }
}

// Saves the volume results the way the check boxes ask for. The answer is 1 in each case, also
// without a diff set and after a failed save, so the caller learns nothing about success from it.
int CResultDlg::ProposeSaveVolumeResults() {
  CResHandleScope scope(RdResources());
  UpdateData(TRUE);
  if (!m_pDiffSet) return 1;
  CDiffSet* set = m_pDiffSet;
  // Part results are saved only after a finished volume comparison and only while the volume view
  // is chosen.
  if (m_nCompareType == 1 && set->m_VolDiffStatus == DiffStatusDone && IsDlgButtonChecked(IDC_FACE_VIEW) == 0) {
    // The displayed result bodies are taken away before anything is saved into the compared
    // documents.
    set->ShowIntersectBodies(false);
    set->ShowPart2SubtractBodies(false);
    set->ShowPart1SubtractBodies(false);
    const bool intoFirst = IsDlgButtonChecked(IDC_SAVE_DOC1) != 0;
    const bool intoSecond = IsDlgButtonChecked(IDC_SAVE_DOC2) != 0;
    // What is saved follows the show toggles: a kind that is switched off on screen is left out.
    bool bma = m_bShowPart2Sub != 0, amb = m_bShowPart1Sub != 0, common = m_bShowIntersect != 0;
    if (intoFirst) TakeSaveOutcome(set->SaveResultsToDoc1(bma, amb, common, intoSecond));
    if (intoSecond) TakeSaveOutcome(set->SaveResultsToDoc2(bma, amb, common));
  } else if (m_nCompareType == 2 && set->GetResultDoc() && set->m_VolDiffStatus == DiffStatusDone) {
    if (m_bSaveVolume) {
      // Set before the save, and then corrected by TakeSaveOutcome if the outcome asks for
      // closing.
      set->m_bCloseVolDoc = false;
      {
        qmMultiProgressIndicator progress(set->CountResultBodies());
        if (qmMultiProgressDlg* window = qmMultiProgressIndicator::GetWindow()) {
          long frame = 0;
          // Attach takes over the reference that came with the pointer, so it is released at the
          // end of the block without an extra AddRef.
          ComPtr<IFrame> host = ComPtr<IFrame>::Attach(RdApp() ? RdApp()->GetFramePtr() : nullptr);
          if (host && SUCCEEDED(host->GetHWnd(&frame)))
            window->CenterWindow(CWnd::FromHandle(reinterpret_cast<HWND>(static_cast<intptr_t>(frame))));
          progress.SetTitle(LoadToolString(kRdStrSaveTitle));
          window->SetDlgItemText(kRdSpinnerLine, "");
        }
      }
      TakeSaveOutcome(set->SaveResultsToVolDoc());
      // A macro saves the results again under the result document's name (once a dialog).
      JournalManager* manager = RdApp() ? RdApp()->GetJournalMgr() : nullptr;
      if (!m_pSaveCmd && manager && manager->GetFile()) {
        m_pSaveCmd = new qmnvtcvCmdSaveVolDiff(m_pToolVar);
        // The journal file gets the pointer, but the dialog still owns the command and deletes it
        // in its destructor.
        manager->GetFile()->AddObject(m_pSaveCmd);
      }
    } else {
      // Not saving means the result document can be closed with the comparison.
      set->m_bCloseVolDoc = true;
    }
  }
  return 1;
}

void CResultDlg::DiscardVolumeResults() {
  if (m_pDiffSet) m_pDiffSet->m_bCloseVolDoc = true;
}

// Makes sure the results are shown before a report is written. If the dialog is visible in the
// volume view the document stays as it is; otherwise it is activated and minimised.
void CResultDlg::PrepareVolumeResults() {
  if (!m_pDiffSet) return;
  m_pDiffSet->ShowVolumeResults();
  if (IsWindowVisible() && IsDlgButtonChecked(IDC_FACE_VIEW) == 0) return;
  CAddInDoc* result = m_pDiffSet->GetResultDoc();
  if (!result || !RdApp()) return;
  RdApp()->ActivateDoc(result);
  NvtSetDocumentFrame(result, kRdFrameMinimised);
}

// ---- Report, options, help -------------------------------------------------------------------------

void CResultDlg::OnReport() {
  CResHandleScope scope(RdResources());
  // Hiding also runs OnShowWindow, which removes the face colours from the documents, and showing
  // the dialog afterwards goes through the same method again.
  ShowWindow(SW_HIDE);
  CreateHtmlReport(0, CString(), CString(), 0, 0);
  ShowWindow(SW_SHOWNORMAL);
}

// Used by the report button with empty texts and by the silent report command with the sender's
// values. It returns 1 whether or not a report was written.
int CResultDlg::CreateHtmlReport(int mode, CString text1, CString text2, int option1, int option2) {
  PrepareVolumeResults();
  // A report that was written leaves the global writer for this dialog to delete; the
  // comparison's journal line names that report and whether its archive was stored.
  CDumpHtml report(m_pDiffSet);
  if (report.CreateReport(mode, text1, text2, option1, option2)) {
    if (m_pCompareCmd) {
      // Path and archive flag are copied into the journal command before the writer is deleted
      // below.
      m_pCompareCmd->reportPath = GetReportPath();
      m_pCompareCmd->attach = report.GetAttach();
    }
    DeleteReportWriter();
  }
  // The report may have changed the active document, so the result document is activated and
  // minimised again, also after a failed report.
  if (m_pDiffSet && m_pDiffSet->GetResultDoc() && RdApp()) {
    RdApp()->ActivateDoc(m_pDiffSet->GetResultDoc());
    NvtSetDocumentFrame(m_pDiffSet->GetResultDoc(), kRdFrameMinimised);
  }
  return 1;
}

void CResultDlg::OnOptions() {
  // The focus is remembered because the modal sheet takes it away.
  CWnd* focus = CWnd::GetFocus();
  ShowNuvantaOptions(CPropertySheetOptions::kColourPage);
  // The counters repaint in the colours the sheet may have changed.
  for (int id : {IDC_COUNT_SAME, IDC_COUNT_NEW, IDC_COUNT_CHANGED, IDC_COUNT_PART1_SUB, IDC_COUNT_PART2_SUB,
                 IDC_COUNT_INTERSECT})
    if (CWnd* item = GetDlgItem(id)) {
      // Repainting asks OnCtlColor for the brush again, and that reads the colour from the
      // settings afresh.
      item->Invalidate(TRUE);
      item->UpdateWindow();
    }
  if (focus && focus->GetSafeHwnd()) focus->SetFocus();
}

void CResultDlg::OnHelp() {
  ShowNuvantaHelp(kHelpTopic);
}

BOOL CResultDlg::OnHelpInfo(HELPINFO*) {
  OnHelp();
  return TRUE;
}

// ---- Scrolling and colours -----------------------------------------------------------------------

void CResultDlg::ScrollBy(int bar, UINT code, int track) {
  // A reference, so the shared code below changes the stored offset of the chosen direction.
  LONG& offset = bar == SB_HORZ ? m_scrollOffset.x : m_scrollOffset.y;
  const int extent = bar == SB_HORZ ? m_initialRect.Width() : m_initialRect.Height();
  int d = 0;
  switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP: d = -kRdScrollStep; break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN: d = kRdScrollStep; break;
    // The thumb reports an absolute position, so the step is its distance from the present offset:
    // thumb at 50 with offset 30 gives 20.
    case SB_THUMBTRACK: d = track - int(offset); break;
    default: break;
  }
  // Keeps the new offset between 0 and the extent. With an extent of 300 and an offset of 299, a
  // step down of 2 becomes 1; at 300 it becomes 0 and nothing is done.
  d = std::clamp(d, -int(offset), extent - int(offset));
  if (d == 0) return;
  offset += d;
  // The contents move against the offset: scrolling down by 2 shifts them up by 2.
  if (bar == SB_HORZ) ScrollWindow(-d, 0);
  else ScrollWindow(0, -d);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_POS;
  info.nPos = int(offset);
  SetScrollInfo(bar, &info, TRUE);
  UpdateWindow();
}

void CResultDlg::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  // The position is meaningful only while the thumb is dragged; ScrollBy ignores it for the other
  // codes.
  ScrollBy(SB_HORZ, code, int(pos));
  CWnd::OnHScroll(code, pos, bar);
}

void CResultDlg::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  ScrollBy(SB_VERT, code, int(pos));
  CWnd::OnVScroll(code, pos, bar);
}

HBRUSH CResultDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  // The base class goes first, so its brush serves for every control that is not a counter.
  HBRUSH brush = CResizeDialog::OnCtlColor(dc, wnd, ctlColor);
  const int id = wnd ? wnd->GetDlgCtrlID() : 0;
  if (ctlColor == CTLCOLOR_STATIC) {
    if (dc) dc->SetBkMode(TRANSPARENT);
    if (const int i = RdCounterIndex(id); i >= 0) {
      const COLORREF colour = NvtCounterColour(id);
      // The brush is made anew at each request so that a changed setting shows at once. It is kept
      // in a member because Windows uses it after this method has returned, and the old one is
      // deleted first so that none pile up.
      m_counterBrushes[i].DeleteObject();
      m_counterBrushes[i].CreateSolidBrush(colour);
      if (dc) dc->SetTextColor(NvtCounterTextColour(colour));
      brush = m_counterBrushes[i];
    }
  }
  // Red text marks a volume comparison that failed in part, the same condition under which the tip
  // appears.
  if (id == IDC_VOLUME_VIEW && dc && NvtVolumeFailedInPart(m_pDiffSet)) dc->SetTextColor(0x0000FF);
  return brush;
}

// ---- Commands, closing, new comparison -----------------------------------------------------------

BOOL CResultDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Besides the dialog's own controls, other windows steer it through these command numbers, and
  // for those the return value is the answer to the sender.
  switch (LOWORD(wParam)) {
    case kCommandClose: {
      // The window handle is copied because OnClose may delete this object. Afterwards only the
      // local copy may be used until the window is known to exist.
      const HWND self = m_hWnd;
      OnClose();
      // The dialog's window went with its comparison.
      if (!::IsWindow(self)) return TRUE;
      break;
    }
    case kCommandProposeSave: return ProposeSaveVolumeResults();
    case kCommandSilentReport: {
      // The sender's array of name, folder and two options; anything short of that is refused.
      const auto* args = reinterpret_cast<const CPtrArray*>(lParam);
      // The lengths and pointers are tested before anything is read through them, since the array
      // arrives as a bare message parameter.
      if (!args || args->GetSize() < 4) return FALSE;
      const auto* text1 = static_cast<const CString*>(args->GetAt(0));
      const auto* text2 = static_cast<const CString*>(args->GetAt(1));
      const auto* option1 = static_cast<const int*>(args->GetAt(2));
      const auto* option2 = static_cast<const int*>(args->GetAt(3));
      if (!text1 || !text2 || !option1 || !option2) return FALSE;
      // Both strings are passed by value, so the report works with its own copies and not with the
      // sender's.
      return CreateHtmlReport(1, *text1, *text2, *option1, *option2);
    }
    case kCommandPrepareVolume: PrepareVolumeResults(); return 1;
    case kNvtMenuFaceDetails: ShowFaceDetails(); return TRUE;
    case kNvtMenuVolumeFailure: ShowVolumeFailureTip(); return TRUE;
    default: break;
  }
  return CResizeDialog::OnCommand(wParam, lParam);
}

// Creates the journal commands in any case and puts them into the journal file if there is one.
// The later save command is built on the tool variable made here, so this must run before any
// save.
void CResultDlg::BeginJournal() {
  CAddInApp* app = RdApp();
  JournalManager* manager = app ? app->GetJournalMgr() : nullptr;
  m_pToolVar = new qmMacrocvDimObject(qmcvMacroVarObject, kRdJournalVariable);
  m_pGetToolCmd = new qmMacrocvCmdGetToolInterface(m_pToolVar, g_pMacroAddinVariable, int(kRdToolId));
  m_pComment = new qmMacrocvCommentObject(kRdJournalCaption, 0);
  m_pCloseCmd = new qmMacrocvCmdVoid(g_pMacroStatusVariable, m_pToolVar, "Close");
  m_pCompareCmd = new qmnvtcvCmdNuvanta(m_pToolVar);
  qmMacrocvFile* file = manager ? manager->GetFile() : nullptr;
  if (!file) return;
  // Lines of an earlier comparison are dropped before this one's are added.
  file->Reset();
  // The order is that of the finished macro: comment, add-in, tool, comparison. A save line may
  // follow later, and WriteJournal adds the closing lines.
  file->AddObject(m_pComment);
  file->AddObject(manager->GetAddinLine());
  file->AddObject(m_pGetToolCmd);
  file->AddObject(m_pCompareCmd);
}

void CResultDlg::WriteJournal() {
  CAddInApp* app = RdApp();
  JournalManager* manager = app ? app->GetJournalMgr() : nullptr;
  qmMacrocvFile* file = manager ? manager->GetFile() : nullptr;
  if (!file) return;
  // The close command comes after everything recorded so far, and the same comment line that opens
  // the block ends it.
  file->AddObject(m_pCloseCmd);
  file->AddObject(m_pComment);
  qmcvAdminInterface* admin = app->GetQMAdmin();
  // The file is written between these two calls, and the skip state is switched back on right
  // after.
  if (admin) admin->UnSkipPlayBack(kRdToolId, app->GetCVptr());
  file->WriteToJournal();
  if (admin) admin->SkipPlayBack(kRdToolId, app->GetCVptr());
}

// Ends the comparison. The order counts: read the controls, save while the diff set and its bodies
// exist, delete the nodes, write the journal, and only then delete the diff set.
void CResultDlg::OnClose() {
  CAddInApp* app = RdApp();
  {
    CWaitCursor wait;
    UpdateData(TRUE);
    const bool hasControl = app && app->GetCtrlWnd();
    // Saving on close is done only when the tool runs with a control window.
    if (hasControl) ProposeSaveVolumeResults();
    DeleteAllNodes();
    WriteJournal();
    // The choice has to be in the diff set before that is deleted below.
    if (m_pDiffSet) m_pDiffSet->m_bSaveFaceColors = m_bKeepColours != 0;
    if (hasControl)
      if (CWnd* parent = GetParent()) parent->PostMessage(WM_COMMAND, kCommandToolDone, 0);
    // Deleting the comparison destroys this window; a dialog that frees itself is gone then.
    CDiffSet* set = m_pDiffSet;
    // Copied now, because the object may no longer exist when the value is needed after
    // DeleteDiffSet.
    const bool freesItself = m_bFreeOnDestroy;
    if (app && set) app->DeleteDiffSet(set);
    // Members are touched only if the dialog does not free itself; otherwise this would write into
    // deleted memory.
    if (!freesItself) m_pDiffSet = nullptr;
  }
  // Uses the local application pointer and no member, since the dialog may already be gone.
  if (app && app->GetQMAdmin()) app->GetQMAdmin()->UnSkipPlayBack(kRdToolId, app->GetCVptr());
}

// Goes back to the dialog where the documents are chosen and drops this comparison. Unlike OnClose
// it writes no journal and offers no saving.
void CResultDlg::OnNewComparison() {
  CAddInApp* app = RdApp();
  // Taken into a local at the start, because it is still needed after the diff set and perhaps
  // this dialog are deleted.
  CWnd* compare = m_pCompareDialog;
  ShowWindow(SW_HIDE);
  if (compare && compare->GetSafeHwnd()) {
    compare->ShowWindow(SW_SHOW);
    compare->Invalidate(TRUE);
    compare->UpdateWindow();
  }
  UpdateData(TRUE);
  // Finished results that were not saved are marked for closing, so the result document does not
  // stay behind.
  if (m_pDiffSet && m_pDiffSet->GetResultDoc() && m_pDiffSet->m_VolDiffStatus == DiffStatusDone)
    DiscardVolumeResults();
  DeleteAllNodes();
  if (m_pDiffSet) m_pDiffSet->m_bSaveFaceColors = m_bKeepColours != 0;
  CDiffSet* set = m_pDiffSet;
  const bool freesItself = m_bFreeOnDestroy;
  if (app && set) app->DeleteDiffSet(set);
  if (!freesItself) m_pDiffSet = nullptr;
  // Runs after the old comparison is gone. Both lists are filled anew first and the earlier
  // choices are put in afterwards, as they need the filled lists.
  if (auto* dialog = dynamic_cast<CNVTDialogOpenPartFiles*>(compare); dialog && dialog->GetSafeHwnd()) {
    dialog->iPopulateComboBox(CNVTDialogOpenPartFiles::IDC_PART1);
    dialog->iPopulateComboBox(CNVTDialogOpenPartFiles::IDC_PART2);
    dialog->FillComboboxesWithPreviousData();
  }
}

// ---- Placing -------------------------------------------------------------------------------------

void CResultDlg::PlaceWindow() {
  // Puts the dialog at the right edge of the host's main window, level with the top of the model
  // view if one can be found. Without an application or a frame window it stays where it is.
  CAddInApp* app = RdApp();
  if (!app) return;
  CRect main;
  long frame = 0;
  ComPtr<IFrame> host = ComPtr<IFrame>::Attach(app->GetFramePtr());
  if (!host || FAILED(host->GetHWnd(&frame))) return;
  if (CWnd* window = CWnd::FromHandle(reinterpret_cast<HWND>(static_cast<intptr_t>(frame)))) window->GetWindowRect(&main);
  CRect self;
  GetWindowRect(&self);
  // The result document is preferred, and document 1 stands in when there is none.
  CAddInDoc* doc = m_pDiffSet ? (m_pDiffSet->GetResultDoc() ? m_pDiffSet->GetResultDoc() : m_pDiffSet->GetDoc1()) : nullptr;
  IModelDoc* model = doc ? doc->GetModelDoc() : nullptr;
  ComPtr<IModelView> view;
  // -1 stands for "no view window"; it remains if any step on the way to the handle fails.
  long viewWindow = -1;
  if (model && SUCCEEDED(model->GetActiveView(view.Put())) && view) view->GetViewHWnd(&viewWindow);
  CWnd* shown = viewWindow != -1 ? CWnd::FromHandle(reinterpret_cast<HWND>(static_cast<intptr_t>(viewWindow))) : nullptr;
  if (shown) {
    CRect viewRect;
    shown->GetWindowRect(&viewRect);
    // With the main window's right edge at 1920 and a dialog 400 wide, the left edge lands at
    // 1510. Without a view the margin of 10 is dropped and it lands at 1520, at the top of the
    // main window.
    SetWindowPos(nullptr, main.right - self.Width() - 10, viewRect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  } else {
    SetWindowPos(nullptr, main.right - self.Width(), main.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
}
