/*
 * Presents the comparison as a tree of nodes and a list of property rows. The Add methods hang
 * nodes on the tree through InsertNode, FillDetails walks the tree and has each property node
 * append its rows, and SelectItemNode moves highlighting from the old node to the new one, with
 * m_pLastNode as its memory. RunComparisons starts further face, volume or feature comparisons and
 * then selects the last root. Tree items own their nodes, so CloseWork or the destructor must free
 * them while the tree window exists. The node classes reach the tree through a static pointer,
 * which this page sets and clears.
 */
#include "compare/documents/qmprxResultDlgPage.h"

#include <algorithm>

#include "compare/documents/TextLookup.h"
#include "compare/documents/modPropertySet.h"
#include "compare/documents/qmprxApp.h"
#include "compare/documents/qmprxComparison.h"
#include "compare/documents/qmprxDoc.h"
#include "compare/documents/qmprxNodes.h"
#include "compare/documents/qmprxResultDlg.h"
#include "compare/documents/qmprxcvCmdParolex.h"
#include "compare/features/qmTreeNode.h"
#include "compare/features/qmsrvDiffSet.h"
#include "compare/features/qmsrvDoc.h"
#include "framework/CPathSplitter.h"
#include "compare/features/qmsrvCvAPI.h"
#include "compare/geometry/qmnvtCvAPI.h"
#include "compare/geometry/qmnvtFaceNode.h"
#include "featuremodel/qmsrvServices.h"
#include "framework/CCvAssemblyDoc.h"
#include "framework/CCvModelDoc.h"
#include "framework/CResHandleScope.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/Icon.h"
#include "ui/ResourceStrings.h"

namespace {

constexpr int kPrxPageIcon = 316;
constexpr int kPrxPropertyColumn = 405;
constexpr int kPrxVolumeQuestion = 2960;
constexpr int kPrxQuestionCaption = 492;

// Null without an application object or comparison; the methods here then show empty results or
// return.
qmprxComparison* PageComparison() { return g_pPRXApp ? g_pPRXApp->GetComparison() : nullptr; }

CCvModelDoc* PageWrapper(qmprxDoc* doc) { return doc ? doc->GetWrapper() : nullptr; }

// Set while the page's showing zooms, synchronises and arranges the compared windows.
bool g_prxPageShowing = false;

// The group records' first groups' name codes.
int GroupNameOf(const modPropertyDiff* record) { return record && record->m_pGroup1 ? record->m_pGroup1->GetGroupId() : 0; }

}  // namespace

BEGIN_MESSAGE_MAP(qmprxResultDlgPage, CResizeDialog)
  ON_WM_SIZE()
  ON_WM_CLOSE()
  ON_WM_CONTEXTMENU()
  ON_WM_HELPINFO()
  ON_COMMAND(IDHELP, &qmprxResultDlgPage::OnHelp)
  ON_WM_SHOWWINDOW()
  ON_NOTIFY(TVN_SELCHANGED, qmprxResultDlgPage::IDC_TREE, &qmprxResultDlgPage::OnSelChanged)
  ON_NOTIFY(NM_CLICK, qmprxResultDlgPage::IDC_TREE, &qmprxResultDlgPage::OnClickTree)
END_MESSAGE_MAP()

qmprxResultDlgPage::qmprxResultDlgPage() : CResizeDialog(IDD, nullptr, kResizeFlags) { qmNode::SetTreeCtrl(&m_tree); }

qmprxResultDlgPage::~qmprxResultDlgPage() {
  if (m_list.GetSafeHwnd()) m_list.ClearItems();
  // Nodes can be reached only through the tree's items, hence the handle test. After CloseWork the
  // item data are null and this walk deletes nothing.
  if (m_tree.GetSafeHwnd()) DeleteNodes(m_tree.GetRootItem());
  // Cleared only while it is still this page's tree, so that a page created later keeps its own.
  if (qmNode::GetTreeCtrl() == &m_tree) qmNode::SetTreeCtrl(nullptr);
  delete m_pJournal;
  m_pJournal = nullptr;
}

void qmprxResultDlgPage::DoDataExchange(CDataExchange* pDX) {
  CResizeDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TREE, m_tree);
  DDX_Control(pDX, IDC_DETAILS, m_list);
}

BOOL qmprxResultDlgPage::OnInitDialog() {
  CWaitCursor wait;
  // The base call runs DoDataExchange, which binds m_tree and m_list to their controls; everything
  // below needs them.
  CResizeDialog::OnInitDialog();
  if (CSettingsKey* common = qmsrvCvAPI::GetsrvCommonSettingsKey()) qmsrvCvAPI::RestoreValFromRegistry(common);
  {
    CResHandleScope resources;
    if (HICON icon = LoadIcon(AfxFindResourceHandle(kPrxPageIcon, ResourceKind::Icon), kPrxPageIcon)) SetIcon(icon, FALSE);
  }
  Add(IDC_DETAILS, 0, 0, 1, 1);
  qmNode::SetTreeCtrl(&m_tree);
  if (qmprxComparison* comparison = PageComparison())
    for (qmprxDoc* doc : {comparison->GetDocument1(), comparison->GetDocument2()})
      if (CCvModelDoc* wrapper = PageWrapper(doc)) wrapper->RedrawGraphics();
  SetUpColumns();
  m_list.SetExtendedStyle(LVS_EX_SUBITEMIMAGES);
  delete m_pJournal;
  m_pJournal = new qmprxJournalObjects;
  // The tree is hidden but remains the store of the nodes: the list is filled from it and
  // selection runs through it.
  m_tree.ShowWindow(SW_HIDE);
  if (CWnd* hidden = GetDlgItem(IDC_HIDDEN)) hidden->ShowWindow(SW_HIDE);
  if (HTREEITEM root = m_tree.GetRootItem()) m_tree.Expand(root, TVE_EXPAND);
  m_list.SetExtendedStyle(LVS_EX_SUBITEMIMAGES);
  return TRUE;
}

void qmprxResultDlgPage::SetUpColumns() {
  // Rows and columns are removed first, so a repeated call does not add a second set of three.
  m_list.ClearItems();
  while (m_list.GetColumnCount() > 0) m_list.DeleteColumn(0);
  CRect bounds;
  m_list.GetWindowRect(&bounds);
  const int width = bounds.Width() / 3;
  qmprxComparison* comparison = PageComparison();
  // A missing document gets an empty heading but keeps its column, so the second document's values
  // stay in column 2.
  CCvModelDoc* first = comparison ? PageWrapper(comparison->GetDocument1()) : nullptr;
  CCvModelDoc* second = comparison ? PageWrapper(comparison->GetDocument2()) : nullptr;
  CString heading;
  {
    CResHandleScope resources;
    heading = LoadResString(kPrxPropertyColumn);
  }
  m_list.InsertColumn(0, heading, LVCFMT_LEFT, width);
  m_list.InsertColumn(1, first ? first->GetTitle() : CString(), LVCFMT_LEFT, width);
  m_list.InsertColumn(2, second ? second->GetTitle() : CString(), LVCFMT_LEFT, width);
}

void qmprxResultDlgPage::OnSize(UINT type, int cx, int cy) {
  CResizeDialog::OnSize(type, cx, cy);
  // Sizes arrive before DoDataExchange has bound the list.
  if (!m_list.GetSafeHwnd()) return;
  CRect client;
  m_list.GetClientRect(&client);
  // Thirds of the client width, rounded down: 302 gives three columns of 100 and leaves 2 pixels
  // free.
  for (int column = 0; column < m_list.GetColumnCount(); ++column) m_list.SetColumnWidth(column, client.Width() / 3);
  Invalidate(TRUE);
  UpdateWindow();
}

// Links node and item in both directions and appends at the end, so the tree keeps the order of
// the calls. From here on the item owns the node, and DeleteNodes frees it. A null parent makes a
// root.
HTREEITEM qmprxResultDlgPage::InsertNode(const CString& text, HTREEITEM parent, qmBaseNode* node) {
  HTREEITEM item = m_tree.InsertItem(text, parent ? parent : TVI_ROOT, TVI_LAST);
  if (node) node->item = item;
  // Stored as a qmBaseNode pointer. Readers must cast back to exactly that type before any
  // dynamic_cast, as a derived type taken straight from the number could point to the wrong
  // address.
  m_tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(node));
  return item;
}

void qmprxResultDlgPage::AddPropertySetNodes(modPropertySetDiff* set) {
  if (!set || set->m_groupDiffs.GetSize() == 0) return;
  // A set without a first property set is labelled with text 0 and still shown.
  HTREEITEM root = InsertNode(GetMessageText(set->m_pSet1 ? set->m_pSet1->GetNameId() : 0), nullptr, new qmNode);
  // The node is given the address of the record's own list, so keep the set alive as long as the
  // nodes may use it.
  for (modPropertyDiff* record : set->m_groupDiffs)
    if (record) InsertNode(GetMessageText(GroupNameOf(record)), root, new qmPropNode(&record->m_diffs));
  // FillDetails also walks the following siblings, but the new root is the last one, so just this
  // set's rows are added and earlier sets are not repeated.
  FillDetails(root);
  m_tree.SelectItem(m_tree.GetRootItem());
}

// Takes the first group that has differences and makes it a root of its own, without a set node
// above it. Later groups are ignored, and nothing is added if no group has any.
void qmprxResultDlgPage::AddFirstChangedPropertyNode(modPropertySetDiff* set) {
  if (!set) return;
  for (modPropertyDiff* record : set->m_groupDiffs) {
    if (!record || record->m_diffs.GetSize() == 0) continue;
    HTREEITEM root = InsertNode(GetMessageText(GroupNameOf(record)), nullptr, new qmPropNode(&record->m_diffs));
    FillDetails(root);
    m_tree.SelectItem(root);
    return;
  }
}

void qmprxResultDlgPage::AddGroupedPropertySetNodes(const int* groupIds, int count, modPropertySetDiff* set) {
  if (!set || set->m_groupDiffs.GetSize() == 0) return;
  HTREEITEM root = InsertNode(GetMessageText(set->m_pSet1 ? set->m_pSet1->GetNameId() : 0), nullptr, new qmNode);
  // Filled on first need and shared afterwards. With group ids {7, 9} and records 3, 7, 9, none of
  // them the heading's own id, 3 goes under the root, 7 creates the heading and goes below it, and
  // 9 joins it there.
  HTREEITEM heading = nullptr;
  for (modPropertyDiff* record : set->m_groupDiffs) {
    if (!record) continue;
    const int name = GroupNameOf(record);
    // Null group ids mean that nothing is grouped; the test comes first, so the search never sees
    // a null range.
    const bool grouped = groupIds && std::find(groupIds, groupIds + count, name) != groupIds + count;
    // A record that bears the heading's name becomes the heading itself, with its own differences,
    // for the grouped records after it.
    if (name == kGroupedHeading) {
      heading = InsertNode(GetMessageText(name), root, new qmPropNode(&record->m_diffs));
    } else if (grouped) {
      if (!heading) {
        CResHandleScope resources;
        heading = InsertNode(LoadResString(kGroupedHeading), root, new qmNode);
      }
      InsertNode(GetMessageText(name), heading, new qmPropNode(&record->m_diffs));
    } else {
      InsertNode(GetMessageText(name), root, new qmPropNode(&record->m_diffs));
    }
  }
  // Unlike AddPropertySetNodes, this leaves the selection as it was.
  FillDetails(root);
}

namespace {

constexpr int kPrxFeatureRoot = 1055;
constexpr int kPrxUniqueHeading = 1056;
constexpr int kPrxModifiedHeading = 1057;
constexpr int kPrxModifiedPair = 1058;
constexpr int kPrxUncomparedHeading = 1059;

// A document's title without its folder and extension.
CString PrxTitleStem(qmsrvDoc* doc) {
  if (!doc) return CString();
  CPathSplitter split(doc->GetTitle());
  return split.GetFileTitle();
}

CString PrxPageText(int id) {
  CResHandleScope resources;
  return LoadResString(id);
}

CString PrxNumbered(int number) {
  CString text;
  // The resource text is the format string, so it must contain one integer placeholder and no
  // other.
  text.Format(PrxPageText(kPrxModifiedPair).GetString(), number);
  return text;
}

CString PrxCounted(qmsrvDoc* doc, int count) {
  CString text;
  // Title stem "Bracket" with three features gives "Bracket: (3)".
  text.Format("%s: (%d)", PrxTitleStem(doc).GetString(), count);
  return text;
}

}  // namespace

// Adds exactly two entries, first document then second, even if a feature is null; its text is
// then just "@" and the title. AddFeatureResults relies on the two when it searches and numbers
// pairs.
void qmprxResultDlgPage::AddPairEntries(HTREEITEM parent, modFeature* first, modFeature* second, int type) {
  qmprxComparison* comparison = PageComparison();
  qmsrvDiffSet* set = comparison ? comparison->GetFeatureResults() : nullptr;
  qmsrvDoc* docs[2] = {set ? set->GetDocument1() : nullptr, set ? set->GetDocument2() : nullptr};
  modFeature* features[2] = {first, second};
  for (int i = 0; i < 2; ++i) {
    auto* node = new qmModifiedFeatNode(features[i], nullptr);
    node->type = type;
    const CString name = features[i] ? features[i]->GetName() : CString();
    InsertNode(name + "@" + PrxTitleStem(docs[i]), parent, node);
  }
}

void qmprxResultDlgPage::AddFeatureResults() {
  qmprxComparison* comparison = PageComparison();
  qmsrvDiffSet* set = comparison ? comparison->GetFeatureResults() : nullptr;
  if (!set) return;
  // qmTreeNode is told of the tree separately; the constructor set it through qmNode.
  qmTreeNode::SetTreeCtrl(&m_tree);
  HTREEITEM root = InsertNode(PrxPageText(kPrxFeatureRoot), nullptr, new qmTreeNode(nullptr, nullptr));
  qmsrvDoc* doc1 = set->GetDocument1();
  qmsrvDoc* doc2 = set->GetDocument2();
  // With a document missing, the bare root stays as the whole result.
  if (!doc1 || !doc2) return;
  // Unique features: both documents, also with none.
  HTREEITEM unique = InsertNode(PrxPageText(kPrxUniqueHeading), root, new qmTreeNode(nullptr, nullptr));
  for (qmsrvDoc* doc : {doc1, doc2}) {
    const qmsrvFeatureList features = doc->GetUniqueFeatures();
    HTREEITEM parent = InsertNode(PrxCounted(doc, features.GetSize()), unique, new qmTreeNode(nullptr, nullptr));
    for (modFeature* feature : features) {
      auto* node = new qmTreeNode(feature, nullptr);
      node->type = 2;
      InsertNode(feature ? feature->GetName() : CString(), parent, node);
    }
  }
  // Modified pairs, only when both lists pair up.
  const qmsrvFeatureList modified1 = doc1->GetModifiedFeatures();
  const qmsrvFeatureList modified2 = doc2->GetModifiedFeatures();
  // Entries with the same index form a pair, so lists of different length cannot be matched and
  // the heading is left out.
  if (modified1.GetSize() == modified2.GetSize()) {
    HTREEITEM heading = InsertNode(PrxPageText(kPrxModifiedHeading), root, new qmModifiedFeatNode(nullptr, nullptr));
    int number = 0;
    for (int i = 0; i < modified1.GetSize(); ++i) {
      // Features with a parent wait for the second loop. By then each modified top-level feature
      // has its pair, wherever it stands in the list, and the children can be hung below it.
      if (modified1[i] && modified1[i]->parent) continue;
      HTREEITEM pair = InsertNode(PrxNumbered(++number), heading, new qmModifiedFeatNode(nullptr, nullptr));
      AddPairEntries(pair, modified1[i], modified2[i], 1);
    }
    // Counts direct children only; the numbers of nested and late pairs are derived from it.
    auto children = [this](HTREEITEM item) {
      int count = 0;
      for (HTREEITEM child = m_tree.GetChildItem(item); child; child = m_tree.GetNextSiblingItem(child)) ++count;
      return count;
    };
    // True if the entry's node stands for this very feature, compared by pointer; a null feature
    // matches nothing.
    auto shows = [this](HTREEITEM entry, modFeature* feature) {
      auto* node = dynamic_cast<qmTreeNode*>(reinterpret_cast<qmBaseNode*>(m_tree.GetItemData(entry)));
      return node && feature && node->feature == feature;
    };
    for (int i = 0; i < modified1.GetSize(); ++i) {
      modFeature* parentFeature = modified1[i] ? modified1[i]->parent : nullptr;
      if (!parentFeature) continue;
      modFeature* parentFeature2 = modified2[i] ? modified2[i]->parent : nullptr;
      HTREEITEM found = nullptr;
      // Searches the pairs directly under the heading, not nested ones. A parent from either
      // document is enough, in either of the pair's two entries.
      for (HTREEITEM pair = m_tree.GetChildItem(heading); pair && !found; pair = m_tree.GetNextSiblingItem(pair)) {
        HTREEITEM first = m_tree.GetChildItem(pair);
        HTREEITEM second = first ? m_tree.GetNextSiblingItem(first) : nullptr;
        if ((first && (shows(first, parentFeature) || shows(first, parentFeature2))) ||
            (second && (shows(second, parentFeature) || shows(second, parentFeature2))))
          found = pair;
      }
      if (found) {
        // The pair's two entries are not counted: with 2 children the first nested pair gets
        // number 1, with 3 the next gets 2. The count is taken before the new item is inserted.
        HTREEITEM nested = InsertNode(PrxNumbered(children(found) - 1), found, new qmModifiedFeatNode(nullptr, nullptr));
        AddPairEntries(nested, modified1[i], modified2[i], 1);
      } else {
        // The parent has no pair yet, so it gets one now: after 4 pairs it becomes number 5. Its
        // entries have type 0 instead of 1, and a later child of the same parent finds this pair
        // in the search above.
        HTREEITEM pair = InsertNode(PrxNumbered(children(heading) + 1), heading, new qmModifiedFeatNode(nullptr, nullptr));
        AddPairEntries(pair, parentFeature, parentFeature2, 0);
        HTREEITEM nested = InsertNode(PrxNumbered(children(pair) - 1), pair, new qmModifiedFeatNode(nullptr, nullptr));
        AddPairEntries(nested, modified1[i], modified2[i], 1);
      }
    }
  }
  // Features not compared, by document, only where there are some.
  const qmsrvFeatureList uncompared1 = doc1->GetUnsupportedFeatures();
  const qmsrvFeatureList uncompared2 = doc2->GetUnsupportedFeatures();
  // The heading appears if one document has such features; a document without any is then skipped
  // below.
  if (uncompared1.GetSize() + uncompared2.GetSize() > 0) {
    HTREEITEM heading = InsertNode(PrxPageText(kPrxUncomparedHeading), root, new qmUnCmpFeatNode(nullptr, nullptr));
    for (qmsrvDoc* doc : {doc1, doc2}) {
      const qmsrvFeatureList features = doc->GetUnsupportedFeatures();
      if (features.GetSize() == 0) continue;
      HTREEITEM parent = InsertNode(PrxCounted(doc, features.GetSize()), heading, new qmUnCmpFeatNode(nullptr, nullptr));
      for (modFeature* feature : features) {
        auto* node = new qmUnCmpFeatNode(feature, nullptr);
        node->type = 4;
        InsertNode(feature ? feature->GetName() : CString(), parent, node);
      }
    }
  }
}

// Depth first, a parent before its children, through the item and all its later siblings. Only
// property nodes write rows. Rows are appended, so clear the list before filling it again from the
// first root.
void qmprxResultDlgPage::FillDetails(HTREEITEM item) {
  qmprxComparison* comparison = PageComparison();
  for (; item; item = m_tree.GetNextSiblingItem(item)) {
    auto* node = dynamic_cast<qmPropNode*>(reinterpret_cast<qmBaseNode*>(m_tree.GetItemData(item)));
    if (node) {
      CString heading = m_tree.GetItemText(item);
      // Ancestor texts are put in front from the inside out: group "Mass" under root "Summary"
      // becomes " Summary - Mass".
      for (HTREEITEM up = m_tree.GetParentItem(item); up; up = m_tree.GetParentItem(up))
        heading = m_tree.GetItemText(up) + " - " + heading;
      heading = " " + heading;
      const int row = m_list.InsertItem(m_list.GetItemCount(), heading);
      // Marks the row as a heading, to tell it from the value rows that the node appends below it.
      m_list.SetItemData(row, kPrxHeadingRow);
      qmptrWrapper results;
      if (comparison) {
        // The node classes read these cells by position: feature results in 0, geometry results in
        // 1. Both stay unset without a comparison.
        results.cells[0] = comparison->GetFeatureResults();
        results.cells[1] = comparison->GetGeometryResults();
      }
      node->OnSelected(results, &m_list);
    }
    if (HTREEITEM child = m_tree.GetChildItem(item)) FillDetails(child);
  }
}

void qmprxResultDlgPage::RefreshDetails() {
  CWaitCursor wait;
  HTREEITEM selected = m_tree.GetSelectedItem();
  auto* node = selected ? reinterpret_cast<qmBaseNode*>(m_tree.GetItemData(selected)) : nullptr;
  if (!node) return;
  // For a node of kind 0 the whole list is rebuilt, since it holds the rows of every property node
  // and not just those of the selected one.
  if (node->kind == 0) {
    m_list.ClearItems();
    FillDetails(m_tree.GetRootItem());
    return;
  }
  qmprxComparison* comparison = PageComparison();
  qmptrWrapper results;
  if (comparison) {
    results.cells[0] = comparison->GetFeatureResults();
    results.cells[1] = comparison->GetGeometryResults();
  }
  node->OnSelected(results, &m_list);
}

void qmprxResultDlgPage::OnSelChanged(NMHDR* header, LRESULT* result) {
  if (result) *result = 0;
  auto* change = reinterpret_cast<NMTREEVIEW*>(header);
  // The old node comes from the notification's lParam, which is the item data set by InsertNode;
  // the new one is passed as an item, because its ancestors are needed too.
  SelectItemNode(change ? reinterpret_cast<qmBaseNode*>(change->itemOld.lParam) : nullptr,
                 change ? change->itemNew.hItem : nullptr);
}

// Handles a click on the node that is already current, for which the tree sends no selection
// change. A click on another node returns early and is left to OnSelChanged.
void qmprxResultDlgPage::OnClickTree(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  POINT cursor{};
  // NM_CLICK brings no position with it, so the cursor is read and converted to the tree's
  // coordinates.
  GetCursorPos(&cursor);
  m_tree.ScreenToClient(&cursor);
  UINT where = 0;
  const HTREEITEM hit = m_tree.HitTest(CPoint(cursor), &where);
  if (!hit || !(where & TVHT_ONITEM)) return;
  auto* node = reinterpret_cast<qmBaseNode*>(m_tree.GetItemData(hit));
  if (!node || node != m_pLastNode) return;
  if (node->kind == 1) {
    // With several children a repeated click on a node of kind 1 does nothing; with one or none
    // the node is selected again, without the list.
    if (node->GetChildCount() > 1) return;
    qmprxComparison* comparison = PageComparison();
    qmptrWrapper results;
    if (comparison) {
      results.cells[0] = comparison->GetFeatureResults();
      results.cells[1] = comparison->GetGeometryResults();
    }
    node->OnSelected(results, nullptr);
  } else if (node->kind == 2) {
    // Old and new are the same node here: SelectItemNode removes the feature highlighting and then
    // has the node apply its selection anew.
    SelectItemNode(node, hit);
  }
}

void qmprxResultDlgPage::OnShowWindow(BOOL show, UINT status) {
  CResizeDialog::OnShowWindow(show, status);
  // Only the page's own show and hide calls, not those of its parent's showing.
  if (status != 0) return;
  qmprxComparison* comparison = PageComparison();
  if (!show) {
    // View synchronisation is on only while the page is shown, so turning to another tab ends it.
    if (comparison) comparison->m_bViewSynchronisation = false;
    return;
  }
  // Zooming and arranging windows can bring further show messages to the page; the flag keeps them
  // from starting this work again.
  if (g_prxPageShowing) return;
  g_prxPageShowing = true;
  CCvModelDoc* first = comparison ? PageWrapper(comparison->GetDocument1()) : nullptr;
  CCvModelDoc* second = comparison ? PageWrapper(comparison->GetDocument2()) : nullptr;
  // Both wrappers can exist only with a comparison, so it is used below without another test.
  if (first && second) {
    first->ZoomToFit();
    second->ZoomToFit();
    if (CCvGraphicsView* view = first->GetActiveView()) {
      // Turned on only if the first document has an active view to serve as the model; otherwise
      // the flag keeps its value.
      comparison->m_bViewSynchronisation = true;
      comparison->SyncViews(view);
    }
    first->UpdateActiveViewDisplay();
    second->UpdateActiveViewDisplay();
  }
  if (g_pPRXApp) g_pPRXApp->ArrangeComparedWindows();
  g_prxPageShowing = false;
}

// Ends the old selection before starting the new one: the list, then feature highlighting, then
// face highlighting. The new node is told last, so that nothing it highlights is wiped again.
void qmprxResultDlgPage::SelectItemNode(qmBaseNode* oldNode, HTREEITEM newItem) {
  auto* newNode = newItem ? reinterpret_cast<qmBaseNode*>(m_tree.GetItemData(newItem)) : nullptr;
  qmprxComparison* comparison = PageComparison();
  qmptrWrapper results;
  if (comparison) {
    results.cells[0] = comparison->GetFeatureResults();
    results.cells[1] = comparison->GetGeometryResults();
  }
  // Called only when the selection leaves the nodes of kind 0; moving between two of them leaves
  // the list alone.
  if (oldNode && oldNode->kind == 0 && newNode && newNode->kind != 0) oldNode->OnDeselected(results, &m_list);
  CWaitCursor wait;
  if (m_pLastNode && m_pLastNode->kind == 2 && comparison && comparison->GetFeatureResults())
    qmTreeNode::RemoveHighlightColorForAllFeat(comparison->GetFeatureResults());
  if (m_pLastNode && m_pLastNode->kind == 1 && newNode) {
    const HTREEITEM lastItem = m_pLastNode->item;
    // Three cases follow. Moving down from the last node keeps everything. Moving up to one of its
    // ancestors keeps the face highlighting but clears the loop selection. Moving elsewhere clears
    // both; so does selecting the same node again, as both walks start at a parent.
    bool lastIsAncestor = false, newIsAncestor = false;
    for (HTREEITEM up = m_tree.GetParentItem(newItem); up && !lastIsAncestor; up = m_tree.GetParentItem(up))
      lastIsAncestor = up == lastItem;
    for (HTREEITEM up = lastItem ? m_tree.GetParentItem(lastItem) : nullptr; up && !newIsAncestor;
         up = m_tree.GetParentItem(up))
      newIsAncestor = up == newItem;
    if (!lastIsAncestor) {
      if (!newIsAncestor)
        qmnvtFaceNode::RemoveHighlightColorForAllFaces(comparison ? comparison->GetGeometryResults() : nullptr, m_pLastNode);
      qmnvtFaceNode::ClearLoopSelection();
    }
  }
  m_pLastNode = newNode;
  // The list already holds every property row: a property node is told of its selection
  // without the list, which would get its rows a second time.
  if (newNode) newNode->OnSelected(results, newNode->kind == 0 ? nullptr : &m_list);
}

BOOL qmprxResultDlgPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  return CResizeDialog::OnNotify(wParam, lParam, result);
}

BOOL qmprxResultDlgPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The page has no objection to closing, so whether the result dialog closes depends on the other
  // tabs.
  if (LOWORD(wParam) == kCommandMayClose && HIWORD(wParam) == 0) return TRUE;
  // The work is finished here and the command still goes on to the base class.
  if (LOWORD(wParam) == kCommandClose && HIWORD(wParam) == 0) CloseWork();
  return CResizeDialog::OnCommand(wParam, lParam);
}

void qmprxResultDlgPage::OnClose() { CloseWork(); }

void qmprxResultDlgPage::CloseWork() {
  // Written first, while the nodes and the comparison's results are still there.
  if (m_pJournal) m_pJournal->Write();
  if (m_tree.GetSafeHwnd()) DeleteNodes(m_tree.GetRootItem());
  // The node it pointed to has just been deleted; a later click or selection must not compare with
  // it or read it.
  m_pLastNode = nullptr;
}

// Frees the children before their parent, and then the later siblings. The items themselves stay
// in the tree.
void qmprxResultDlgPage::DeleteNodes(HTREEITEM item) {
  for (; item; item = m_tree.GetNextSiblingItem(item)) {
    if (HTREEITEM child = m_tree.GetChildItem(item)) DeleteNodes(child);
    delete reinterpret_cast<qmBaseNode*>(m_tree.GetItemData(item));
    // With null in the item data, a second walk deletes nothing twice and late notifications find
    // no freed node.
    m_tree.SetItemData(item, 0);
  }
}

void qmprxResultDlgPage::MarkRun(int flag) {
  // Flags are added to those already set, so the record names every comparison run so far.
  if (m_pJournal) m_pJournal->compare->flags |= flag;
  // The result dialog's compare line is the one the journal file holds.
  for (CWnd* up = GetParent(); up; up = up->GetParent())
    if (auto* dialog = dynamic_cast<qmprxResultDlg*>(up)) {
      if (dialog->GetJournal()) dialog->GetJournal()->compare->flags |= flag;
      break;
    }
}

// Runs the chosen comparisons in a fixed order: faces, volumes, features. False means that nothing
// was run, because there is no comparison or the user answered No.
bool qmprxResultDlgPage::RunComparisons(bool faces, bool volumes, bool features) {
  qmprxComparison* comparison = PageComparison();
  if (!comparison) return false;
  if (volumes) {
    // The components of both assemblies are added up: 300 and 250 count as 550. The question comes
    // only when the sum is above the limit, and a No also drops the face and feature runs asked
    // for in the same call.
    int components = 0;
    for (qmprxDoc* doc : {comparison->GetDocument1(), comparison->GetDocument2()})
      if (auto* assembly = dynamic_cast<CCvAssemblyDoc*>(PageWrapper(doc)); assembly && doc->GetKind() == qmprxDoc::kAssembly) {
        // Resets the stored component information before the count is read.
        assembly->ResetComponentInfo();
        components += assembly->GetComponentCount();
      }
    if (components > kVolumeComponentLimit) {
      CResHandleScope resources;
      if (MessageBox(LoadResString(kPrxVolumeQuestion), LoadResString(kPrxQuestionCaption), MB_YESNO) == IDNO)
        return false;
    }
  }
  // Moving to the first root goes through SelectItemNode, so highlighting of the former selection
  // can be removed before new results arrive.
  if (faces || volumes || features) m_tree.SelectItem(m_tree.GetRootItem());
  CWaitCursor wait;
  auto enable = [this](int id, BOOL on) {
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on);
  };
  // A document that was never saved has an empty path. The report button is enabled only when both
  // have one.
  auto bothHavePaths = [comparison] {
    CCvModelDoc* a = PageWrapper(comparison->GetDocument1());
    CCvModelDoc* b = PageWrapper(comparison->GetDocument2());
    return a && b && !a->GetPathName().IsEmpty() && !b->GetPathName().IsEmpty();
  };
  if (faces) {
    // Starts outside the values tested below, so a run that leaves the status untouched is judged
    // by whether results exist.
    DiffStatus status = DiffStatus(-1);
    comparison->RunFaceComparison(status);
    if (comparison->GetGeometryResults() && status != 1 && status != 2) {
      // Only a successful run disables its button; after status 1 or 2 it stays enabled for
      // another try.
      enable(IDC_RUN_FACES, FALSE);
      if (bothHavePaths()) enable(IDC_REPORT, TRUE);
      comparison->m_bFacesRan = true;
      MarkRun(qmprxcvCmdParolex::kFlagFaces);
    }
  }
  if (volumes) {
    qmnvtCvAPI::GetFaceDiffStatus();
    DiffStatus status = DiffStatus(-1);
    comparison->RunVolumeComparison(status);
    // As for faces, except that volumes do not enable the report button.
    if (comparison->GetGeometryResults() && status != 1 && status != 2) {
      enable(IDC_RUN_VOLUMES, FALSE);
      comparison->m_bVolumesRan = true;
      MarkRun(qmprxcvCmdParolex::kFlagVolumes);
    }
  }
  if (features) {
    comparison->RunFeatureComparison();
    // This run reports no status, so the existence of a result set decides.
    if (comparison->GetFeatureResults()) {
      enable(IDC_RUN_FEATURES, FALSE);
      if (bothHavePaths()) enable(IDC_REPORT, TRUE);
      comparison->m_bFeaturesOutcome = true;
      MarkRun(qmprxcvCmdParolex::kFlagFeatures);
    }
  }
  HTREEITEM last = nullptr;
  // InsertNode appends, so the last root is the newest result.
  for (HTREEITEM item = m_tree.GetRootItem(); item; item = m_tree.GetNextSiblingItem(item)) last = item;
  if (last) {
    m_tree.SelectItem(last);
    // Set here as well, because SelectItem sends no change when the item is already selected.
    m_pLastNode = reinterpret_cast<qmBaseNode*>(m_tree.GetItemData(last));
  }
  // True even if a run failed or none was asked for; success shows in the comparison's flags.
  return true;
}

void qmprxResultDlgPage::OnHelp() { ShowPrxHelp(kHelpTopic); }

BOOL qmprxResultDlgPage::OnHelpInfo(HELPINFO*) {
  OnHelp();
  return TRUE;
}

// Keeps the request from DefWindowProc, which would forward it to the parent.
void qmprxResultDlgPage::OnContextMenu(CWnd*, CPoint) {}
