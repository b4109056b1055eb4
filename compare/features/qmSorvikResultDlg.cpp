/*
 * Runs the window that shows a feature comparison as two trees side by side with a details list
 * below. FillTrees builds matching rows from the documents' feature lists and links them, so that
 * selection and expansion in one tree can follow in the other. The item data of the trees holds
 * the nodes, which the window owns and must delete before the comparison goes, because they point
 * at its features. Selecting a node takes the old highlight off, empties the list and lets the
 * node fill it. Showing and hiding the window switches view synchronising and highlights on and
 * off, and closing it writes the journal before the comparison is deleted.
 */
#include "compare/features/qmSorvikResultDlg.h"

#include <utility>

#include "compare/features/qmOptSheet.h"
#include "compare/features/qmTreeNode.h"
#include "compare/features/qmsrvApp.h"
#include "compare/features/qmsrvDiffSet.h"
#include "compare/features/qmsrvDoc.h"
#include "compare/features/qmsrvReportNameDlg.h"
#include "compare/features/qmsrvSettings.h"
#include "compare/features/qmsrvcvCmdSorvik.h"
#include "coordination/qmcvAdminInterface.h"
#include "featuremodel/qmsrvServices.h"
#include "framework/CCvGraphicsView.h"
#include "framework/CPathSplitter.h"
#include "framework/CResHandleScope.h"
#include "journal/JournalManager.h"
#include "journal/qmMacrocvCmdObject.h"
#include "journal/qmMacrocvFile.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/Collections.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/Icon.h"
#include "platform/mfc/MessageQueue.h"
#include "ui/CAddViewInRep.h"
#include "ui/ResourceStrings.h"
#include "ui/qmRepWriter.h"

namespace {

// Texts of the window.
constexpr int kResultRootBoth = 1223;     // "%d ... %d": unique count, modified count
constexpr int kResultRootUnique = 1225;   // unique count
constexpr int kResultRootModified = 1226; // modified count
constexpr int kResultUncomparedRoot = 404;
constexpr int kResultColumnParameter = 405;
constexpr int kResultColumnDocument1 = 419;
constexpr int kResultColumnDocument2 = 420;
constexpr UINT kResultHelpTopic = 1005;
constexpr UINT kResultHelpCommand = 15;
constexpr UINT kResultSmallIcon = 316;
// The window's resize flags.
constexpr int kResultResizeFlags = 193;

// The journal record's names.
constexpr const char* kResultJournalVariable = "cvHalvorySorvik";
constexpr const char* kResultJournalCaption = "Sorvik";
constexpr int kResultSorvikTool = 1;

// Shared by every result window of the module: the show step's fitting and synchronising must
// not run again while it runs.
bool g_resultShowBusy = false;

// Loads from the current resource handle, so the caller holds a CResHandleScope for the tool's
// library.
CString ResultText(int id) { return LoadResString(id); }

CString ResultFormat(int id, std::initializer_list<qmsrvFormatArg> args) {
  return qmsrvFormatText(LoadResString(id), args);
}

std::string ResultHostName(IFeature* feature) {
  BSTR text = nullptr;
  // The name arrives as a BSTR that belongs to the caller and is freed below; freeing a null one
  // is allowed.
  if (feature) feature->GetName(&text);
  std::string name = halvory::com::ToString(text);
  SysFreeString(text);
  return name;
}

// The first index of `list` whose display name is `name` (case-sensitive); -1 when none.
int ResultFind(const qmsrvFeatureList& list, const CString& name) {
  for (int k = 0; k < list.GetSize(); ++k)
    if (list[k]->GetName() == name) return k;
  return -1;
}

// The sub-features of a host feature, each with a reference the caller releases.
std::vector<IFeature*> ResultSubFeatures(IFeature* feature) {
  std::vector<IFeature*> subs;
  IFeature* sub = nullptr;
  if (feature) feature->GetFirstSubFeature(&sub);
  while (sub) {
    // The reference moves into the vector without a Release. FillCompared releases each one after
    // it has looked at it, whether or not it gave a row.
    subs.push_back(sub);
    IFeature* next = nullptr;
    sub->GetNextSubFeature(&next);
    sub = next;
  }
  return subs;
}

qmTreeNode* ResultNodeOf(CTreeCtrl& tree, HTREEITEM item) {
  // Null also for an item whose data DeleteNodes has set to 0, which is how handlers notice that
  // the trees are being emptied.
  return item ? reinterpret_cast<qmTreeNode*>(tree.GetItemData(item)) : nullptr;
}

}  // namespace

// --- qmTreeCtrl -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(qmTreeCtrl, CTreeCtrl)
  ON_WM_VSCROLL()
  ON_WM_HSCROLL()
END_MESSAGE_MAP()

void qmTreeCtrl::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  // The base class scrolls first, so that the positions copied to the other tree are the new ones.
  CTreeCtrl::OnVScroll(code, pos, bar);
  MirrorToOther();
}

void qmTreeCtrl::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  CTreeCtrl::OnHScroll(code, pos, bar);
  MirrorToOther();
}

void qmTreeCtrl::MirrorToOther() {
  // The owner and side are set in OnInitDialog; until then scrolling stays within this tree.
  if (!owner) return;
  if (side == 1) owner->MirrorScroll(&owner->GetTree1(), &owner->GetTree2());
  if (side == 2) owner->MirrorScroll(&owner->GetTree2(), &owner->GetTree1());
}

// --- qmSorvikResultDlg ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(qmSorvikResultDlg, CResizeDialog)
  ON_COMMAND(qmSorvikResultDlg::IDC_OPTIONS, &qmSorvikResultDlg::OnOptions)
  ON_COMMAND(qmSorvikResultDlg::IDC_REPORT, &qmSorvikResultDlg::OnReport)
  ON_NOTIFY(TVN_SELCHANGED, qmSorvikResultDlg::IDC_TREE1, &qmSorvikResultDlg::OnSelChangedTree1)
  ON_NOTIFY(TVN_SELCHANGED, qmSorvikResultDlg::IDC_TREE2, &qmSorvikResultDlg::OnSelChangedTree2)
  ON_WM_CLOSE()
  ON_COMMAND(qmSorvikResultDlg::IDC_DETAILS_TOGGLE, &qmSorvikResultDlg::OnDetailsToggle)
  ON_COMMAND(qmSorvikResultDlg::IDC_CLOSE, &qmSorvikResultDlg::OnCloseCommand)
  ON_WM_SIZE()
  ON_NOTIFY(NM_CLICK, qmSorvikResultDlg::IDC_TREE1, &qmSorvikResultDlg::OnClickTree1)
  ON_NOTIFY(NM_CLICK, qmSorvikResultDlg::IDC_TREE2, &qmSorvikResultDlg::OnClickTree2)
  ON_COMMAND(qmSorvikResultDlg::IDC_SHOW_UNIQUE, &qmSorvikResultDlg::OnShowUnique)
  ON_COMMAND(qmSorvikResultDlg::IDC_SHOW_MODIFIED, &qmSorvikResultDlg::OnShowModified)
  ON_NOTIFY(TVN_ITEMEXPANDED, qmSorvikResultDlg::IDC_TREE1, &qmSorvikResultDlg::OnExpandedTree1)
  ON_NOTIFY(TVN_ITEMEXPANDED, qmSorvikResultDlg::IDC_TREE2, &qmSorvikResultDlg::OnExpandedTree2)
  ON_WM_CONTEXTMENU()
  ON_WM_SHOWWINDOW()
  ON_COMMAND(IDHELP, &qmSorvikResultDlg::OnHelp)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

qmSorvikResultDlg::qmSorvikResultDlg(qmsrvDiffSet* comparison, CWnd* parent)
    : CResizeDialog(IDD, parent, kResultResizeFlags), m_pDetailsList(new qmsorvikListCtrl), m_pComparison(comparison) {
  m_pDetailsList->drawMode = 1;
  qmTreeNode::SetTreeCtrl(&m_tree1);
}

qmSorvikResultDlg::~qmSorvikResultDlg() {
  // A window still standing goes first (its end deletes the details list).
  if (GetSafeHwnd()) DestroyWindow();
  delete m_pJournalVariable;
  delete m_pCmdGetTool;
  delete m_pCmdSorvik;
  // The comment object is entered in the journal file twice, as its opening and closing line, but
  // it is one object and is deleted once.
  delete m_pComment;
  delete m_pCmdClose;
  // The nodes are the window's; a window destroyed without closing leaves them here.
  DeleteNodes();
  // Reached with a list only when the window was never created. Otherwise PostNcDestroy has
  // deleted the list already and set the pointer to null.
  if (m_pDetailsList && !m_pDetailsList->GetSafeHwnd()) {
    delete m_pDetailsList;
    m_pDetailsList = nullptr;
  }
}

void qmSorvikResultDlg::PostNcDestroy() {
  // The list's own window is gone by now, as a child of this one; what remains is the C++ object.
  // The null keeps the destructor from deleting it a second time.
  delete m_pDetailsList;
  m_pDetailsList = nullptr;
}

void qmSorvikResultDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Control(pDX, IDC_TREE1, m_tree1);
  DDX_Control(pDX, IDC_TREE2, m_tree2);
  DDX_Check(pDX, IDC_SAVE_COLOURS, m_bSaveColours);
  DDX_Text(pDX, IDC_CAPTION2, m_strCaption2);
  DDX_Text(pDX, IDC_CAPTION1, m_strCaption1);
}

BOOL qmSorvikResultDlg::OnInitDialog() {
  // The base call runs the first data exchange, which attaches m_tree1 and m_tree2 to their
  // controls. The tree calls below need those windows.
  CResizeDialog::OnInitDialog();
  CResHandleScope resources(SrvResources());
  CString tooltips[2];
  MakeCaptions(tooltips);
  m_toolTip.Create(this);
  m_toolTip.Activate(TRUE);
  if (CWnd* caption1 = GetDlgItem(IDC_CAPTION1)) m_toolTip.AddTool(caption1, tooltips[0]);
  if (CWnd* caption2 = GetDlgItem(IDC_CAPTION2)) m_toolTip.AddTool(caption2, tooltips[1]);
  qmsrvApp* app = GetSRVApp();
  if (app && app->GetCommonSettingsKey()) app->GetCommonSettingsKey()->LoadFromRegistry();
  if (app) {
    HINSTANCE module = AfxFindResourceHandle(kResultSmallIcon, ResourceKind::Icon);
    if (module) SetIcon(LoadIcon(module, kResultSmallIcon), FALSE);
  }
  // Has to come before FillTrees, which takes the root items' images from m_rootImages.
  CreateTreeIcons(m_treeIcons, m_rootImages);
  for (qmTreeCtrl* tree : {&m_tree1, &m_tree2}) {
    tree->SetImageList(m_treeIcons.GetImageList(CAlphaImageList::kNormal), TVSIL_NORMAL);
    tree->owner = this;
    tree->SetItemHeight(SHORT(tree->GetItemHeight() + 2));
  }
  m_tree1.side = 1;
  m_tree2.side = 2;
  // Kept before anything is resized: CreateDetailsList makes this size the smallest the window may
  // have.
  GetWindowRect(&m_rcInitialRect);
  FillTrees();
  CreateDetailsList();
  Add(IDC_CAPTION1, 0, 0, 0.5f, 0);
  Add(IDC_CAPTION2, 0.5f, 0, 1, 0);
  Add(IDC_TREE1, 0, 0, 0.5f, 0.5f);
  Add(IDC_TREE2, 0.5f, 0, 1, 0.5f);
  Add(IDC_DETAILS, 0, 0.5f, 1, 1);
  Add(IDC_SAVE_COLOURS, 0, 0.5f, 0, 0.5f);
  BeginJournal();
  qmsrvDoc* document1 = m_pComparison ? m_pComparison->GetDocument1() : nullptr;
  qmsrvDoc* document2 = m_pComparison ? m_pComparison->GetDocument2() : nullptr;
  // One temporary copy, on either side, is enough to disable the box for saving colours.
  if ((document1 && document1->IsTempCopy()) || (document2 && document2->IsTempCopy()))
    if (CWnd* box = GetDlgItem(IDC_SAVE_COLOURS)) box->EnableWindow(FALSE);
  // Puts the captions made by MakeCaptions into their controls; until now they exist only in the
  // members.
  UpdateData(FALSE);
  return TRUE;
}

void qmSorvikResultDlg::MakeCaptions(CString tooltips[2]) {
  qmsrvDoc* documents[2] = {m_pComparison ? m_pComparison->GetDocument1() : nullptr,
                            m_pComparison ? m_pComparison->GetDocument2() : nullptr};
  CString* captions[2] = {&m_strCaption1, &m_strCaption2};
  for (int d = 0; d < 2; ++d) {
    qmsrvDoc* document = documents[d];
    // A missing document leaves its caption and tooltip as they were.
    if (!document) continue;
    const CString configuration = document->GetActiveConfigurationName();
    // An ordinary document titled "Arm" with configuration "Default" gives the caption
    // "Arm(Default)" and its full path with " (Default)" as tooltip. A temporary copy is shown
    // under the file name and path of its original, so the user does not see the copy's name.
    if (!document->IsTempCopy()) {
      *captions[d] = document->GetTitle() + "(" + configuration + ")";
      tooltips[d] = document->GetPathName() + " (" + configuration + ")";
    } else {
      const CString original = document->GetOriginalPath();
      *captions[d] = CPathSplitter(original).GetFileName() + "(" + configuration + ")";
      tooltips[d] = original + " (" + configuration + ")";
    }
  }
}

BOOL qmSorvikResultDlg::PreTranslateMessage(MSG* msg) {
  // Relayed before the base class, which may consume the message; the tooltip needs the mouse
  // messages to time its display. The window tests cover messages that arrive before creation or
  // after the end.
  if (GetSafeHwnd() && m_toolTip.GetSafeHwnd()) m_toolTip.RelayEvent(msg);
  return CResizeDialog::PreTranslateMessage(msg);
}

// --- Filling ----------------------------------------------------------------------------------

void qmSorvikResultDlg::DeleteNodes() {
  // The current nodes are forgotten first: a tree may report a change of its caret item while
  // its items go.
  m_pCurrentNode1 = nullptr;
  m_pCurrentNode2 = nullptr;
  for (qmTreeCtrl* tree : {&m_tree1, &m_tree2}) {
    // The handles are collected first, and the nodes are deleted while their items still stand,
    // since the item data is the one place that leads to them.
    std::vector<HTREEITEM> items = tree->AllItems();
    for (HTREEITEM item : items) {
      delete ResultNodeOf(*tree, item);
      // A selection change reported during DeleteAllItems then finds no node instead of a deleted
      // one.
      tree->SetItemData(item, 0);
    }
  }
  m_tree1.DeleteAllItems();
  m_tree2.DeleteAllItems();
}

qmTreeNode* qmSorvikResultDlg::InsertNode(qmTreeCtrl& tree, qmTreeNode* parent, qmTreeNode* node, const CString& text,
                                          int image) {
  // A missing parent, or one without an item, puts the row at the top level.
  const HTREEITEM under = parent && parent->item ? parent->item : TVI_ROOT;
  // Image 0 is a real kind image (kind 1 has it), so it is used only for a node with a feature.
  // For other nodes 0 or less means an item with text only.
  const HTREEITEM item = image > 0 || (image == 0 && node->feature) ? tree.InsertItem(text, image, image, under, TVI_LAST)
                                                                     : tree.InsertItem(text, under, TVI_LAST);
  node->item = item;
  // From here the item data owns the node in practice: DeleteNodes finds it there and deletes it.
  tree.SetItemData(item, DWORD_PTR(node));
  return node;
}

qmTreeNode* qmSorvikResultDlg::AddGroupNode(qmTreeCtrl& tree, qmTreeNode* parent, const CString& text, int image) {
  auto* node = new qmTreeNode(nullptr, nullptr);
  node->type = qmNodeGroup;
  // An image index of 0 gives an item with its text only.
  return InsertNode(tree, parent, node, text, image > 0 ? image : -1);
}

namespace {

// A feature row's text and image: the given text or the feature's display name; the kind's
// image, or text only for a kind without one.
CString ResultFeatureText(modFeature* feature, const CString& text) {
  // A given text wins over the feature's own name. FillCompared uses this to show a sub-feature as
  // "Sketch1" where the feature itself is listed as "Sketch1@Extrude1".
  return text.IsEmpty() && feature ? feature->GetName() : text;
}

int ResultFeatureImage(modFeature* feature) { return feature ? GetKindImage(feature->GetFeatureType()) : -1; }

}  // namespace

qmTreeNode* qmSorvikResultDlg::AddUniqueNode(qmTreeCtrl& tree, qmTreeNode* parent, modFeature* feature,
                                             const CString& text) {
  auto* node = new qmTreeNode(feature, nullptr);
  node->type = qmNodeUnique;
  return InsertNode(tree, parent, node, ResultFeatureText(feature, text), ResultFeatureImage(feature));
}

qmTreeNode* qmSorvikResultDlg::AddModifiedNode(qmTreeCtrl& tree, qmTreeNode* parent, modFeature* feature,
                                               const CString& text) {
  // The feature may be null when the second document's list has no entry at the pair's index. The
  // row then still shows the given text, without an image, and keeps the two trees level.
  auto* node = new qmModifiedFeatNode(feature, nullptr);
  node->type = qmNodeModified;
  return InsertNode(tree, parent, node, ResultFeatureText(feature, text), ResultFeatureImage(feature));
}

qmTreeNode* qmSorvikResultDlg::AddUncomparedNode(qmTreeCtrl& tree, qmTreeNode* parent, modFeature* feature,
                                                 const CString& text) {
  auto* node = new qmUnCmpFeatNode(feature, nullptr);
  node->type = qmNodeUncompared;
  return InsertNode(tree, parent, node, ResultFeatureText(feature, text), ResultFeatureImage(feature));
}

qmTreeNode* qmSorvikResultDlg::AddUncomparedRoot(qmTreeCtrl& tree, const CString& text, int image) {
  auto* node = new qmUnCmpFeatNode(nullptr, nullptr);
  // Typed as a group like the compared root, although its class is that of the uncompared rows.
  node->type = qmNodeGroup;
  return InsertNode(tree, nullptr, node, text, image > 0 ? image : -1);
}

void qmSorvikResultDlg::Link(qmTreeNode* a, qmTreeNode* b) {
  if (!a || !b) return;
  // Item handles are stored, not node pointers, and they end with their items. Each FillTrees
  // therefore links its new rows afresh.
  a->partner = b->item;
  b->partner = a->item;
}

void qmSorvikResultDlg::FillTrees() {
  // The old rows go before the comparison and its documents are tested, so the trees are left
  // empty when one of them is missing.
  DeleteNodes();
  if (!m_pComparison) return;
  qmsrvDoc* document1 = m_pComparison->GetDocument1();
  qmsrvDoc* document2 = m_pComparison->GetDocument2();
  if (!document1 || !document2) return;
  CString text1, text2;
  int image = 0;
  {
    CResHandleScope resources(SrvResources());
    const long unique1 = document1->GetUniqueCount(), unique2 = document2->GetUniqueCount();
    const long modified1 = document1->GetModifiedCount(), modified2 = document2->GetModifiedCount();
    // Mode 0 shows unique features, mode 1 modified ones, and any other value both. With 3 unique
    // and 4 modified features in document 1, the title gets 3 in mode 0, 4 in mode 1, and 3 then 4
    // in mode 2.
    if (m_nDisplayMode == 0) {
      text1 = ResultFormat(kResultRootUnique, {unique1});
      text2 = ResultFormat(kResultRootUnique, {unique2});
      image = m_rootImages.uniqueRoot;
    } else if (m_nDisplayMode == 1) {
      text1 = ResultFormat(kResultRootModified, {modified1});
      text2 = ResultFormat(kResultRootModified, {modified2});
      image = m_rootImages.modifiedRoot;
    } else {
      text1 = ResultFormat(kResultRootBoth, {unique1, modified1});
      text2 = ResultFormat(kResultRootBoth, {unique2, modified2});
      image = m_rootImages.bothRoot;
    }
  }
  qmTreeNode* root1 = AddGroupNode(m_tree1, nullptr, text1, image);
  qmTreeNode* root2 = AddGroupNode(m_tree2, nullptr, text2, image);
  Link(root1, root2);
  FillCompared(root1, root2);
  FillUncompared();
  // The roots become the current nodes without being selected. When the window is shown and
  // neither tree has a selection, OnShowWindow selects them.
  m_pCurrentNode1 = root1;
  m_pCurrentNode2 = root2;
  m_tree1.SetIndent(0);
  m_tree2.SetIndent(0);
  // The flag makes Expanded ignore what the window opens itself, and the earlier value is put back
  // afterwards, so an outer guard stays in force. The roots are expanded only now because an item
  // without children does not open.
  const bool mirroring = std::exchange(m_bMirroringExpansion, true);
  m_tree1.Expand(root1->item, TVE_EXPAND);
  m_tree2.Expand(root2->item, TVE_EXPAND);
  m_bMirroringExpansion = mirroring;
}

// Walks the host's features of document 1, so the rows follow that model's order and not the order
// of the result lists. A feature is looked up as modified, then as unique, then as unchanged with
// modified sub-features, and the first match that gives a row ends the search. A row on one side
// gets a row on the other, which keeps the trees level for mirrored scrolling. Both documents must
// exist; FillTrees tests them.
void qmSorvikResultDlg::FillCompared(qmTreeNode* root1, qmTreeNode* root2) {
  qmsrvDoc* document1 = m_pComparison->GetDocument1();
  qmsrvDoc* document2 = m_pComparison->GetDocument2();
  const qmsrvFeatureList modified1 = document1->GetModifiedFeatures();
  const qmsrvFeatureList modified2 = document2->GetModifiedFeatures();
  const qmsrvFeatureList unique1 = document1->GetUniqueFeatures();
  const qmsrvFeatureList unique2 = document2->GetUniqueFeatures();
  const qmsrvFeatureList same1 = document1->GetSameFeatures();
  const qmsrvFeatureList same2 = document2->GetSameFeatures();
  const bool modifiedRows = m_nDisplayMode == 1 || m_nDisplayMode == 2;
  const bool uniqueRows = m_nDisplayMode == 0 || m_nDisplayMode == 2;
  // Entry k of the two modified (and same) lists is one pair.
  auto pairOf = [](const qmsrvFeatureList& list, int k) { return k >= 0 && k < list.GetSize() ? list[k] : nullptr; };

  IFeature* feature = nullptr;
  if (IModelDoc* host = document1->GetModelDoc()) host->FirstFeature(&feature);
  while (feature) {
    const CString name(ResultHostName(feature).c_str());
    bool placed = false;
    if (modifiedRows) {
      // The index matters beyond the name: the partner is taken from the same position in the
      // second document's list, whatever it is called there.
      const int k = ResultFind(modified1, name);
      if (k >= 0) {
        qmTreeNode* row1 = AddModifiedNode(m_tree1, root1, modified1[k], name);
        qmTreeNode* row2 = AddModifiedNode(m_tree2, root2, pairOf(modified2, k), name);
        Link(row1, row2);
        for (IFeature* sub : ResultSubFeatures(feature)) {
          const CString subName(ResultHostName(sub).c_str());
          // The result lists name a sub-feature with its parent, as in "Sketch1@Extrude1", while
          // the host gives "Sketch1" alone. The longer form is needed to find it.
          const int j = ResultFind(modified1, subName + "@" + name);
          if (j >= 0) Link(AddModifiedNode(m_tree1, row1, modified1[j], subName),
                           AddModifiedNode(m_tree2, row2, pairOf(modified2, j), subName));
          sub->Release();
        }
        placed = true;
      }
    }
    if (!placed && uniqueRows) {
      const int k = ResultFind(unique1, name);
      if (k >= 0) {
        // The empty row opposite stands for the feature document 2 lacks and takes up the same
        // height.
        Link(AddUniqueNode(m_tree1, root1, unique1[k], name), AddGroupNode(m_tree2, root2, CString(), m_rootImages.uniqueRoot));
        placed = true;
      }
    }
    if (!placed && modifiedRows) {
      const int k = ResultFind(same1, name);
      if (k >= 0) {
        // An unchanged feature gets a row only for the sake of its modified sub-features. The
        // group pair is made when the first of them turns up, and without one the feature stays
        // out of the trees.
        qmTreeNode* group1 = nullptr;
        qmTreeNode* group2 = nullptr;
        for (IFeature* sub : ResultSubFeatures(feature)) {
          const CString subName(ResultHostName(sub).c_str());
          const int j = ResultFind(modified1, subName + "@" + name);
          if (j >= 0) {
            if (!group1) {
              modFeature* partner = pairOf(same2, k);
              group1 = AddGroupNode(m_tree1, root1, same1[k]->GetName(), m_rootImages.modifiedRoot);
              group2 = AddGroupNode(m_tree2, root2, partner ? partner->GetName() : CString(), m_rootImages.modifiedRoot);
              Link(group1, group2);
            }
            Link(AddModifiedNode(m_tree1, group1, modified1[j], subName),
                 AddModifiedNode(m_tree2, group2, pairOf(modified2, j), subName));
          }
          sub->Release();
        }
      }
    }
    // The next feature is asked of the current one, so it must be fetched before the current one
    // is released.
    IFeature* next = nullptr;
    feature->GetNextFeature(&next);
    feature->Release();
    feature = next;
  }
  // The walk covers document 1 alone, so features found only in document 2 are appended after it,
  // in the order of their list, each with an empty row on the left.
  if (uniqueRows)
    for (modFeature* f : unique2)
      Link(AddGroupNode(m_tree1, root1, CString(), m_rootImages.uniqueRoot), AddUniqueNode(m_tree2, root2, f, f->GetName()));
}

void qmSorvikResultDlg::FillUncompared() {
  qmsrvDoc* document1 = m_pComparison->GetDocument1();
  qmsrvDoc* document2 = m_pComparison->GetDocument2();
  const qmsrvFeatureList uncompared1 = document1->GetUnsupportedFeatures();
  const qmsrvFeatureList uncompared2 = document2->GetUnsupportedFeatures();
  // Both lists must be empty to leave the roots out. If one side has uncompared features, both
  // trees get a root, and the other side's title counts 0.
  if (uncompared1.GetSize() == 0 && uncompared2.GetSize() == 0) return;
  CResHandleScope resources(SrvResources());
  qmTreeNode* root1 = AddUncomparedRoot(m_tree1, ResultFormat(kResultUncomparedRoot, {long(uncompared1.GetSize())}),
                                        m_rootImages.uncomparedRoot);
  qmTreeNode* root2 = AddUncomparedRoot(m_tree2, ResultFormat(kResultUncomparedRoot, {long(uncompared2.GetSize())}),
                                        m_rootImages.uncomparedRoot);
  Link(root1, root2);
  // These rows are not linked to each other: the two lists are independent and may differ in
  // length, so selecting one of them moves nothing in the other tree.
  for (modFeature* f : uncompared1) AddUncomparedNode(m_tree1, root1, f, f->GetName());
  for (modFeature* f : uncompared2) AddUncomparedNode(m_tree2, root2, f, f->GetName());
  const bool mirroring = std::exchange(m_bMirroringExpansion, true);
  m_tree1.Expand(root1->item, TVE_EXPAND);
  m_tree2.Expand(root2->item, TVE_EXPAND);
  m_bMirroringExpansion = mirroring;
}

// --- Details list -----------------------------------------------------------------------------

void qmSorvikResultDlg::CreateDetailsList() {
  m_minSize = CSize(m_rcInitialRect.Width(), m_rcInitialRect.Height());
  CRect window;
  GetWindowRect(&window);
  SetWindowPos(nullptr, 0, 0, window.Width(), window.Height(), SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
  if (!m_pDetailsList) return;
  const int w = window.Width(), h = window.Height();
  // The list takes the lower half of the window with a small margin. A window of 1000 by 800 gives
  // left 20, top 408, right 980 and bottom 792.
  const CRect rect(int(w * 0.02), int(h * 0.51), int(w * 0.98), int(h * 0.99));
  if (!m_pDetailsList->GetSafeHwnd()) {
    // The owner-draw style is what brings DrawItem into play, and the show-selection style keeps
    // the selected row highlighted while a tree has the focus.
    m_pDetailsList->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS |
                               LVS_REPORT,
                           rect, this, IDC_DETAILS);
  } else {
    // Made again over the list that stands: it keeps its window and takes the place anew.
    m_pDetailsList->MoveWindow(&rect);
  }
  m_pDetailsList->SetExtendedStyle(m_pDetailsList->GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES |
                                   LVS_EX_GRIDLINES);
  m_pDetailsList->SetFont(GetFont());
  CreateDetailsColumns();
}

void qmSorvikResultDlg::CreateDetailsColumns() {
  // Stays in force to the end of the method, so the headings come from the tool's own library.
  CResHandleScope resources(SrvResources());
  while (m_pDetailsList->GetColumnCount() > 0) m_pDetailsList->DeleteColumn(0);
  CRect client;
  m_pDetailsList->GetWindowRect(&client);
  // A starting width of a quarter each, 240 for a list 960 wide; the next OnSize spreads the
  // columns to thirds of the client area.
  const int width = client.Width() / 4;
  const int headings[3] = {kResultColumnParameter, kResultColumnDocument1, kResultColumnDocument2};
  for (int c = 0; c < 3; ++c) m_pDetailsList->InsertColumn(c, ResultText(headings[c]), LVCFMT_LEFT, width, c);
}

void qmSorvikResultDlg::OnSize(UINT type, int cx, int cy) {
  CResizeDialog::OnSize(type, cx, cy);
  // Size messages also arrive while the dialog is being created, before the list has a window.
  if (!m_pDetailsList || !m_pDetailsList->GetSafeHwnd()) return;
  CRect client;
  m_pDetailsList->GetClientRect(&client);
  LVCOLUMN column{};
  column.mask = LVCF_WIDTH;
  // Whole-number division: a client width of 955 gives three columns of 318 and leaves one pixel
  // over.
  for (int c = 0; m_pDetailsList->GetColumn(c, &column); ++c) m_pDetailsList->SetColumnWidth(c, client.Width() / 3);
  UpdateWindow();
}

// --- Selection, clicks, expansion, scrolling --------------------------------------------------

void qmSorvikResultDlg::OnSelChangedTree1(NMHDR* header, LRESULT* result) { SelectionChanged(1, header, result); }

void qmSorvikResultDlg::OnSelChangedTree2(NMHDR* header, LRESULT* result) { SelectionChanged(2, header, result); }

void qmSorvikResultDlg::SelectionChanged(int side, NMHDR* header, LRESULT* result) {
  qmTreeCtrl& tree = TreeOf(side);
  qmTreeCtrl& other = TreeOf(side == 1 ? 2 : 1);
  // Nodes look their children up in the tree set here, so it must be the side being handled before
  // a node is asked to do anything.
  qmTreeNode::SetTreeCtrl(&tree);
  CWaitCursor wait;
  // Keeps further clicks out while highlights and rows change; the last line of the method enables
  // the window again.
  EnableWindow(FALSE);
  qmTreeNode* node = ResultNodeOf(tree, tree.GetSelectedItem());
  // A reference to the member for this side, so the assignment further down replaces the
  // remembered node itself.
  qmTreeNode*& current = CurrentNodeOf(side);
  qmsrvDoc* document = m_pComparison ? (side == 1 ? m_pComparison->GetDocument1() : m_pComparison->GetDocument2()) : nullptr;
  qmsrvDoc* otherDocument =
      m_pComparison ? (side == 1 ? m_pComparison->GetDocument2() : m_pComparison->GetDocument1()) : nullptr;
  // No node (the items are going, or nothing is selected any more): nothing to show.
  if (node && m_pComparison) {
    // The old node's marks have to go before the new node sets its own. With relation 2 the old
    // subtree is switched off in both documents. With relation 1 or 3 this side's document is
    // cleared list by list, its modified features only if both documents have equally many.
    if (current && current->kind == 2 && document) {
      const int relation = qmTreeNode::GetRelation(node, current);
      if (relation == 2) {
        current->HighlightTree(qmptrWrapper::OfComparison(m_pComparison), false,
                               qmptrWrapper::OfDocument(m_pComparison->GetDocument1()));
        current->HighlightTree(qmptrWrapper::OfComparison(m_pComparison), false,
                               qmptrWrapper::OfDocument(m_pComparison->GetDocument2()));
      } else if (relation == 1 || relation == 3) {
        for (modFeature* f : document->GetUniqueFeatures()) document->ColourFeature(0xFFFFFF, f, false);
        document->ClearSelection();
        if (otherDocument && document->GetModifiedCount() == otherDocument->GetModifiedCount())
          for (modFeature* f : document->GetModifiedFeatures()) document->ColourFeature(0xFFFFFF, f, false);
      }
      document->ClearSelection();
    }
    // Emptied before OnSelected, which is handed the list to fill; leftover rows would mix with
    // the new ones.
    if (m_pDetailsList && m_pDetailsList->GetSafeHwnd()) m_pDetailsList->DeleteAllRows();
    node->OnSelected(qmptrWrapper::OfComparison(m_pComparison), m_pDetailsList);
    current = node;
    const auto* change = reinterpret_cast<const NMTREEVIEW*>(header);
    // The action is 0 when code made the selection and nonzero for mouse or keyboard. Selecting
    // the partner therefore comes back here with 0 and goes no further, so the trees do not keep
    // selecting each other.
    if (change && change->action != 0 && node->partner) {
      // When this moves the other tree's selection, the nested call empties the details list and
      // lets the partner fill it. The list then holds the partner's rows, not those of the node
      // clicked.
      other.SelectItem(node->partner);
      tree.SelectItem(node->item);
    }
  }
  if (result) *result = 0;
  EnableWindow(TRUE);
}

void qmSorvikResultDlg::OnClickTree1(NMHDR*, LRESULT* result) { Clicked(1, result); }

void qmSorvikResultDlg::OnClickTree2(NMHDR*, LRESULT* result) { Clicked(2, result); }

void qmSorvikResultDlg::Clicked(int side, LRESULT* result) {
  qmTreeCtrl& tree = TreeOf(side);
  qmTreeNode::SetTreeCtrl(&tree);
  CWaitCursor wait;
  POINT cursor{};
  GetCursorPos(&cursor);
  CRect window;
  tree.GetWindowRect(&window);
  UINT where = 0;
  const HTREEITEM hit = tree.HitTest(CPoint(cursor.x - window.left, cursor.y - window.top), &where);
  // A click on the expand button or on empty space gives no node and changes nothing. A click on
  // another row differs from the current node and is left to SelectionChanged.
  qmTreeNode* clicked = hit && (where & TVHT_ONITEM) ? ResultNodeOf(tree, hit) : nullptr;
  if (result) *result = 0;
  const HTREEITEM caret = tree.GetSelectedItem();
  if (!caret) return;
  // The row that is selected already: no selection change follows, so it is repeated here.
  if (clicked && clicked == CurrentNodeOf(side) && m_pComparison) {
    if (m_pDetailsList && m_pDetailsList->GetSafeHwnd()) m_pDetailsList->DeleteAllRows();
    if (qmTreeNode* node = ResultNodeOf(tree, caret)) {
      node->OnSelected(qmptrWrapper::OfComparison(m_pComparison), m_pDetailsList);
      CurrentNodeOf(side) = node;
    }
  }
}

void qmSorvikResultDlg::OnExpandedTree1(NMHDR* header, LRESULT* result) { Expanded(1, header, result); }

void qmSorvikResultDlg::OnExpandedTree2(NMHDR* header, LRESULT* result) { Expanded(2, header, result); }

void qmSorvikResultDlg::Expanded(int side, NMHDR* header, LRESULT* result) {
  if (result) *result = 0;
  // An action of 0, a missing header or the guard flag ends the handling here.
  const auto* change = reinterpret_cast<const NMTREEVIEW*>(header);
  // What the window expands itself is not mirrored back.
  if (!change || change->action == 0 || m_bMirroringExpansion) return;
  qmTreeCtrl& tree = TreeOf(side);
  qmTreeCtrl& other = TreeOf(side == 1 ? 2 : 1);
  bool& flag = side == 1 ? m_bExpand1 : m_bExpand2;
  qmTreeNode* node = ResultNodeOf(tree, change->itemNew.hItem);
  // Null for a row without a counterpart; its expansion stays on its own side.
  const HTREEITEM partner = node ? node->partner : nullptr;
  // Read from the tree after the change, so it tells what the item is now.
  const bool expanded = (tree.GetItemState(change->itemNew.hItem, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
  // Opening or closing the partner may notify this same handler, which then leaves at the guard
  // above.
  m_bMirroringExpansion = true;
  if (expanded && !flag) {
    flag = true;
    if (partner) other.Expand(partner, TVE_EXPAND);
  } else if (!expanded && flag) {
    flag = false;
    if (partner) other.Expand(partner, TVE_COLLAPSE);
  }
  m_bMirroringExpansion = false;
}

void qmSorvikResultDlg::MirrorScroll(CTreeCtrl* source, CTreeCtrl* target) {
  if (!source || !target) return;
  // Positions are copied, not steps, so a difference between the trees does not add up. Setting a
  // scroll position sends no scroll message, so the target does not mirror back.
  const int h = source->GetScrollPos(SB_HORZ);
  const int v = source->GetScrollPos(SB_VERT);
  target->SetScrollPos(SB_HORZ, h, TRUE);
  target->SetScrollPos(SB_VERT, v, TRUE);
  target->ScrollWindow(h, v);
  target->SendMessage(WM_SETREDRAW, TRUE, 0);
  target->UpdateWindow();
}

void qmSorvikResultDlg::RefreshDetails() {
  if (!m_pComparison) return;
  // Both sides are run so that both nodes repaint their colours. Each pass empties the list, so
  // with a selection in both trees it ends up with the rows of tree 2.
  for (qmTreeCtrl* tree : {&m_tree1, &m_tree2}) {
    qmTreeNode* node = ResultNodeOf(*tree, tree->GetSelectedItem());
    if (!node) continue;
    qmTreeNode::SetTreeCtrl(tree);
    if (m_pDetailsList && m_pDetailsList->GetSafeHwnd()) m_pDetailsList->DeleteAllRows();
    node->OnSelected(qmptrWrapper::OfComparison(m_pComparison), m_pDetailsList);
  }
}

// --- Show and hide ----------------------------------------------------------------------------

void qmSorvikResultDlg::OnShowWindow(BOOL show, UINT status) {
  CResizeDialog::OnShowWindow(show, status);
  // A nonzero status means the message came from a change to another window, such as a minimised
  // owner, and not from a ShowWindow call. Highlights and synchronising stay as they are then.
  if (status != 0) return;
  qmsrvDoc* document1 = m_pComparison ? m_pComparison->GetDocument1() : nullptr;
  qmsrvDoc* document2 = m_pComparison ? m_pComparison->GetDocument2() : nullptr;
  if (show) {
    if (m_pComparison && !g_resultShowBusy) {
      g_resultShowBusy = true;
      if (document1 && document2) {
        // Both models are fitted before synchronising starts, so the view passed on below already
        // has its final size. Without an active view in document 1 synchronising is not switched
        // on here.
        document1->ZoomToFit();
        document2->ZoomToFit();
        if (CCvGraphicsView* view = document1->GetActiveView()) {
          m_pComparison->SetDoViewSynch(true);
          m_pComparison->SyncroniseViews(view);
        }
        document1->UpdateActiveViewDisplay();
        document2->UpdateActiveViewDisplay();
      }
      if (qmsrvApp* app = GetSRVApp()) app->MinOtherThanDiffWindows();
      g_resultShowBusy = false;
    }
    // A window shown again keeps its selection and only repaints it. On the first show nothing is
    // selected, so the root nodes are, and SelectionChanged does the rest.
    if (m_tree1.GetSelectedItem() || m_tree2.GetSelectedItem()) {
      RefreshDetails();
    } else {
      if (m_pCurrentNode1) m_tree1.SelectItem(m_pCurrentNode1->item);
      if (m_pCurrentNode2) m_tree2.SelectItem(m_pCurrentNode2->item);
    }
    return;
  }
  if (m_pCurrentNode1 && m_pCurrentNode2 && document1 && document2) {
    // Each node is switched off in both documents, since a selection may have marked features in
    // either one. The tree is changed between the two nodes because each finds its children in its
    // own tree.
    qmTreeNode::SetTreeCtrl(&m_tree1);
    m_pCurrentNode1->HighlightTree(qmptrWrapper::OfComparison(m_pComparison), false, qmptrWrapper::OfDocument(document1));
    m_pCurrentNode1->HighlightTree(qmptrWrapper::OfComparison(m_pComparison), false, qmptrWrapper::OfDocument(document2));
    qmTreeNode::SetTreeCtrl(&m_tree2);
    m_pCurrentNode2->HighlightTree(qmptrWrapper::OfComparison(m_pComparison), false, qmptrWrapper::OfDocument(document1));
    m_pCurrentNode2->HighlightTree(qmptrWrapper::OfComparison(m_pComparison), false, qmptrWrapper::OfDocument(document2));
    document1->ClearSelection();
    document2->ClearSelection();
  }
  // The counterpart of the switch made on showing: the two models can be turned separately while
  // the window is hidden.
  if (m_pComparison) m_pComparison->SetDoViewSynch(false);
}

// --- Commands ---------------------------------------------------------------------------------

BOOL qmSorvikResultDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Answered without any action; TRUE tells the sender that the window may close.
  if (wParam == kMayCloseCommand) return TRUE;
  // The low word alone is compared here, so the upper half does not matter; the two other commands
  // must match in full.
  if (LOWORD(wParam) == 16) {
    // Closing may delete this window: nothing of it is touched afterwards.
    CloseWindow();
    return TRUE;
  }
  if (wParam == kSilentReportCommand) {
    SilentReport(lParam);
    return TRUE;
  }
  return CResizeDialog::OnCommand(wParam, lParam);
}

void qmSorvikResultDlg::SilentReport(LPARAM arrayPointer) {
  const auto* elements = reinterpret_cast<const CPtrArray*>(arrayPointer);
  // The sender passes pointers to a name, a path and two numbers, in this order. Too few elements
  // or a null among them raises the exception before any report work starts, so the dereferencing
  // below has what it needs.
  if (!elements || elements->GetSize() < 4) AfxThrowInvalidArgException();
  const auto* name = static_cast<const CString*>(elements->GetAt(0));
  const auto* path = static_cast<const CString*>(elements->GetAt(1));
  const auto* quorlin = static_cast<const int*>(elements->GetAt(2));
  const auto* show = static_cast<const int*>(elements->GetAt(3));
  if (!name || !path || !quorlin || !show) AfxThrowInvalidArgException();
  RunReport(true, *name, *path, *quorlin, *show);
}

void qmSorvikResultDlg::OnReport() {
  CResHandleScope resources(SrvResources());
  // Hiding runs the hide step of OnShowWindow, which takes the highlights off both models before
  // the report is made. The show call afterwards puts the selection's highlight back.
  ShowWindow(SW_HIDE);
  RunReport(false, CString(), CString(), 0, 0);
  ShowWindow(SW_SHOWNORMAL);
}

int qmSorvikResultDlg::RunReport(bool silent, CString name, CString path, int addToQuorlin, int show) {
  if (m_pComparison) m_pComparison->OutputHTMLReport(silent, name, path, addToQuorlin, show);
  // This record went into the journal file when the window opened and is written when it closes.
  // Filling it here gets the path and the archive choice into the journal; a later report replaces
  // the values of an earlier one.
  if (m_pCmdSorvik) {
    m_pCmdSorvik->reportPath = GetReportPath();
    m_pCmdSorvik->addArchives = m_pComparison && m_pComparison->GetAddToQuorlinFlag() != 0;
  }
  // Comes last, after the report's path has been read.
  DeleteReportWriter();
  return 1;
}

void qmSorvikResultDlg::OnOptions() {
  CResHandleScope resources(SrvResources());
  CWnd* focus = CWnd::GetFocus();
  // The handle is kept instead of the pointer, since MFC may hand out a temporary object that is
  // gone by the time the sheet closes.
  const HWND focusWindow = focus ? focus->GetSafeHwnd() : nullptr;
  qmOptSheet sheet(nullptr, false);
  // Opens the sheet at its colour page, which has index 1 because the sheet is not embedded.
  sheet.SetActivePage(1);
  sheet.DoModal();
  // The sheet may have outlived the window that had the focus.
  if (focusWindow && ::IsWindow(focusWindow))
    if (CWnd* back = CWnd::FromHandle(focusWindow)) back->SetFocus();
}

void qmSorvikResultDlg::OnHelp() {
  halvory::ui::ShowHelpTopic(kResultHelpTopic, GetSorvikHelpFilePath(), kResultHelpCommand);
}

BOOL qmSorvikResultDlg::OnHelpInfo(HELPINFO*) {
  OnHelp();
  return TRUE;
}

// Taking the message without passing it on keeps it from travelling to the parent window.
void qmSorvikResultDlg::OnContextMenu(CWnd*, CPoint) {}

void qmSorvikResultDlg::OnDetailsToggle() {
  UpdateData(TRUE);
  if (m_bDetailsShown != 1) return;
  // The list may stand already; it is then moved into place and its columns are made anew. The
  // rows are filled again from the selection in the left tree, and stay as they are when nothing
  // is selected there.
  CreateDetailsList();
  qmTreeNode::SetTreeCtrl(&m_tree1);
  if (qmTreeNode* node = ResultNodeOf(m_tree1, m_tree1.GetSelectedItem()); node && m_pComparison) {
    m_pDetailsList->DeleteAllRows();
    node->OnSelected(qmptrWrapper::OfComparison(m_pComparison), m_pDetailsList);
  }
}

void qmSorvikResultDlg::OnShowUnique() {
  UpdateData(TRUE);
  // At least one kind stays shown. With both flags set the mode is 2, with unique alone 0; with
  // unique off, modified is switched on if need be and the mode is 1.
  if (m_bShowUnique) {
    m_nDisplayMode = m_bShowModified ? 2 : 0;
  } else {
    m_bShowModified = 1;
    m_nDisplayMode = 1;
  }
  // The refill makes new nodes and clears the selection, so the roots are the current nodes
  // afterwards.
  FillTrees();
  UpdateData(FALSE);
}

void qmSorvikResultDlg::OnShowModified() {
  // The mirror image of the rule for unique features: when both flags are off, unique is switched
  // back on and the mode becomes 0.
  if (m_bShowUnique) {
    m_nDisplayMode = m_bShowModified ? 2 : 0;
  } else if (m_bShowModified) {
    m_nDisplayMode = 1;
  } else {
    m_bShowUnique = 1;
    m_nDisplayMode = 0;
  }
  FillTrees();
  UpdateData(FALSE);
}

// --- Close and journal ------------------------------------------------------------------------

void qmSorvikResultDlg::OnClose() { CloseWindow(); }

void qmSorvikResultDlg::OnCloseCommand() { CloseWindow(); }

void qmSorvikResultDlg::ForgetComparison() {
  // The nodes point at the comparison's features, so they go before the pointer is dropped. With
  // the pointer null, a later selection, refresh or show does nothing with the comparison.
  DeleteNodes();
  m_pComparison = nullptr;
}

void qmSorvikResultDlg::CloseWindow() {
  // Has to be first, while the comparison, the records and the application's journal are still in
  // place.
  WriteJournal();
  // Fetches the state of the colour box, which is passed to the comparison two steps further down
  // and could not be read once the window is gone.
  UpdateData(TRUE);
  // Only the list's window ends here; its object remains until PostNcDestroy, and the handlers
  // test the window before they use the list.
  if (m_pDetailsList && m_pDetailsList->GetSafeHwnd()) m_pDetailsList->DestroyWindow();
  if (m_pComparison) m_pComparison->SetSaveFeatureColors(m_bSaveColours != 0);
  // A window its comparison owns (none of the control's) ends with it; the comparison must not
  // delete the window whose close is under way.
  bool deleteSelf = false;
  if (m_pComparison && m_pComparison->GetResultWindow() == this) {
    // Ownership is asked before the link is cut. Cutting it then keeps DeleteDiffSet from reaching
    // this window through the comparison.
    deleteSelf = m_pComparison->OwnsResultWindow();
    m_pComparison->SetResultWindow(nullptr);
  }
  qmsrvApp* app = GetSRVApp();
  if (app && app->GetCurrentDiffSet()) {
    qmsrvDiffSet* current = app->GetCurrentDiffSet();
    // The nodes point into the comparison's features, which go with it.
    if (current == m_pComparison) {
      DeleteNodes();
      m_pComparison = nullptr;
    }
    // The application's current comparison is deleted even when it is not the one this window
    // shows.
    app->DeleteDiffSet(current);
  }
  // WriteJournal ends by having playback skipped again; this lifts it for good, now that the tool
  // is finished.
  if (app && app->GetQMAdmin()) app->GetQMAdmin()->UnSkipPlayBack(kResultSorvikTool, app->GetCorvaneApp());
  if (deleteSelf) {
    // The object deletes itself, so the method must return at once. DestroyWindow comes first and
    // runs PostNcDestroy on an object that is still whole.
    DestroyWindow();
    delete this;
    return;
  }
  // The control may destroy this window while it handles the command: nothing of the window
  // is touched afterwards.
  if (app && app->GetCtrlWnd()) {
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, kToolDoneCommand, 0);
  }
}

void qmSorvikResultDlg::BeginJournal() {
  qmsrvApp* app = GetSRVApp();
  JournalManager* manager = app ? app->GetJournalManager() : nullptr;
  // The records are made even without a journal, because RunReport fills one of them and the
  // destructor deletes them. Without a file they are simply not entered.
  m_pJournalVariable = new qmMacrocvDimObject(qmcvMacroVarObject, kResultJournalVariable);
  m_pCmdGetTool = new qmMacrocvCmdGetToolInterface(m_pJournalVariable, g_pMacroAddinVariable, kResultSorvikTool);
  m_pCmdSorvik = new qmsrvcvCmdSorvik(g_pMacroStatusVariable, m_pJournalVariable);
  m_pComment = new qmMacrocvCommentObject(kResultJournalCaption, 0);
  m_pCmdClose = new qmMacrocvCmdVoid(g_pMacroStatusVariable, m_pJournalVariable, "Close");
  qmMacrocvFile* file = manager ? manager->GetFile() : nullptr;
  if (!file) return;
  // The file starts empty for this window, and the order of the calls is the order of the entries:
  // comment, add-in line, fetching the tool, then the comparison. The closing pair follows in
  // WriteJournal.
  file->Reset();
  file->AddObject(m_pComment);
  file->AddObject(manager->GetAddinLine());
  file->AddObject(m_pCmdGetTool);
  file->AddObject(m_pCmdSorvik);
}

void qmSorvikResultDlg::WriteJournal() {
  qmsrvApp* app = GetSRVApp();
  JournalManager* manager = app ? app->GetJournalManager() : nullptr;
  qmMacrocvFile* file = manager ? manager->GetFile() : nullptr;
  // A file implies that the application and the manager exist, so the application is used below
  // without another test.
  if (!file) return;
  file->AddObject(m_pCmdClose);
  file->AddObject(m_pComment);
  qmcvAdminInterface* admin = app->GetQMAdmin();
  // Skipping is lifted just for the write and set again straight after it, so the two calls must
  // stay around WriteToJournal.
  if (admin) admin->UnSkipPlayBack(kResultSorvikTool, app->GetCorvaneApp());
  file->WriteToJournal();
  if (admin) admin->SkipPlayBack(kResultSorvikTool, app->GetCorvaneApp());
}
