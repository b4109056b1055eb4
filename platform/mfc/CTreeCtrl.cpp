/*
 * Holds a tree of items as a map from handle to node, with ordered handle lists for the roots and
 * for each node's children. Edits that affect the rows call LayoutChanged. A handle in a list
 * needs its entry in the map, since sorting and walking look it up with at(). Selecting and
 * expanding first ask the parent window, which can refuse or change the tree meanwhile, so nodes
 * are looked up again after that question. A handle that is not in the map makes a lookup fail
 * with null, FALSE, 0 or an empty text.
 */
#include "platform/mfc/CTreeCtrl.h"

#include "platform/mfc/UiState.h"

#include <algorithm>
#include <atomic>
#include <cstring>

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

namespace {

// Handles are unique across all trees of the process, so one tree never mistakes another
// tree's item for its own.
HTREEITEM NextHandle() { return reinterpret_cast<HTREEITEM>(0x54000000u + (halvory_ui_next_token() << 4)); }

// Reserved markers, not items: TVI_ROOT names the list of roots, the others a place among
// siblings.
bool IsSpecial(HTREEITEM h) {
  return h == TVI_ROOT || h == TVI_FIRST || h == TVI_LAST || h == TVI_SORT;
}

}  // namespace

CTreeCtrl::CTreeCtrl() = default;
CTreeCtrl::~CTreeCtrl() = default;

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("SysTreeView32", "", style, rect, parent, id);
}

void CTreeCtrl::ResetControlState() {
  m_items.clear();
  m_roots.clear();
  m_selected = m_dropHilite = nullptr;
  m_labelEdit = nullptr;
  m_labelItem = nullptr;
  m_endingLabelEdit = false;
  m_itemHeight = kDefaultItemHeight;
  m_indent = kDefaultIndent;
  LayoutChanged();
}

const CTreeCtrl::Node* CTreeCtrl::Find(HTREEITEM item) const {
  if (!item || IsSpecial(item)) return nullptr;
  auto it = m_items.find(item);
  return it == m_items.end() ? nullptr : &it->second;
}

CTreeCtrl::Node* CTreeCtrl::Find(HTREEITEM item) {
  return const_cast<Node*>(static_cast<const CTreeCtrl*>(this)->Find(item));
}

// Null and TVI_ROOT both mean the list of roots, so callers for which null is no item must check
// that themselves, as GetChildItem does. An unknown parent gives null. The pointer leads into the
// node and ends with it.
std::vector<HTREEITEM>* CTreeCtrl::ChildList(HTREEITEM parent) {
  if (!parent || parent == TVI_ROOT) return &m_roots;
  Node* n = Find(parent);
  return n ? &n->children : nullptr;
}

const std::vector<HTREEITEM>* CTreeCtrl::ChildList(HTREEITEM parent) const {
  return const_cast<CTreeCtrl*>(this)->ChildList(parent);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, HTREEITEM parent, HTREEITEM after) {
  return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after) {
  return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0, 0, parent, after);
}

// Finds the place first and changes the tree last, so a refused insert (unknown parent, or `after`
// not among its children) leaves nothing behind. Fields whose mask bit is clear keep the node's
// defaults.
HTREEITEM CTreeCtrl::InsertItem(UINT mask, LPCTSTR text, int image, int selectedImage, UINT state,
                                UINT stateMask, LPARAM param, HTREEITEM parent, HTREEITEM after) {
  std::vector<HTREEITEM>* siblings = ChildList(parent);
  if (!siblings) return nullptr;
  Node node;
  if (mask & TVIF_TEXT) node.text = text;
  if (mask & TVIF_IMAGE) node.image = image;
  if (mask & TVIF_SELECTEDIMAGE) node.selectedImage = selectedImage;
  if (mask & TVIF_STATE) node.state = state & stateMask;
  if (mask & TVIF_PARAM) node.data = DWORD_PTR(param);
  node.parent = (parent == TVI_ROOT) ? nullptr : parent;

  std::size_t at;
  if (after == TVI_LAST || !after) {
    at = siblings->size();
  } else if (after == TVI_FIRST) {
    at = 0;
  } else if (after == TVI_SORT) {
    // A binary search, so the siblings must already be in the byte order of Compare. The new item
    // goes behind equal texts: "b" among "a", "b", "c" lands at index 2.
    at = std::size_t(std::upper_bound(siblings->begin(), siblings->end(), node.text,
                                      [this](const CString& t, HTREEITEM h) {
                                        return t.Compare(m_items.at(h).text) < 0;
                                      }) -
                     siblings->begin());
  } else {
    auto pos = std::find(siblings->begin(), siblings->end(), after);
    if (pos == siblings->end()) return nullptr;  // not a child of this parent
    at = std::size_t(pos - siblings->begin()) + 1;
  }
  HTREEITEM h = NextHandle();
  m_items.emplace(h, std::move(node));
  siblings = ChildList(parent);  // the map may not move nodes, but stay strict
  siblings->insert(siblings->begin() + std::ptrdiff_t(at), h);
  LayoutChanged();
  return h;
}

HTREEITEM CTreeCtrl::InsertItem(const TVINSERTSTRUCT* insert) {
  if (!insert) return nullptr;
  const TVITEM& i = insert->item;
  return InsertItem(i.mask, i.pszText, i.iImage, i.iSelectedImage, i.state, i.stateMask, i.lParam,
                    insert->hParent, insert->hInsertAfter);
}

// Removes the item and everything below it from the map, children first, and drops the selection,
// drop target and label edit that point at them. It does not unlink the item from its parent's
// list; DeleteItem does that beforehand.
void CTreeCtrl::Erase(HTREEITEM item) {
  auto it = m_items.find(item);
  if (it == m_items.end()) return;
  std::vector<HTREEITEM> children = it->second.children;
  for (HTREEITEM c : children) Erase(c);
  if (m_selected == item) m_selected = nullptr;
  if (m_dropHilite == item) m_dropHilite = nullptr;
  // The item under a running edit goes: the edit goes with it, unheard.
  if (m_labelItem == item && !m_endingLabelEdit) {
    // Posted, not sent: the edit closes later, when the two fields below are already clear.
    if (::IsWindow(m_labelEdit)) ::PostMessage(m_labelEdit, WM_CLOSE, 0, 0);
    m_labelEdit = nullptr;
    m_labelItem = nullptr;
  }
  m_items.erase(item);
  LayoutChanged();
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item) {
  if (!item) return FALSE;
  if (item == TVI_ROOT) {
    // The whole tree goes at once without Erase, so the running edit is ended here as well.
    if (m_labelItem && !m_endingLabelEdit) {
      if (::IsWindow(m_labelEdit)) ::PostMessage(m_labelEdit, WM_CLOSE, 0, 0);
      m_labelEdit = nullptr;
      m_labelItem = nullptr;
    }
    m_items.clear();
    m_roots.clear();
    m_selected = m_dropHilite = nullptr;
    LayoutChanged();
    return TRUE;
  }
  Node* n = Find(item);
  if (!n) return FALSE;
  // The parent's list is updated while the node still exists, since its parent field is gone after
  // Erase.
  std::vector<HTREEITEM>* siblings = ChildList(n->parent ? n->parent : TVI_ROOT);
  if (siblings) siblings->erase(std::remove(siblings->begin(), siblings->end(), item), siblings->end());
  Erase(item);
  return TRUE;
}

HTREEITEM CTreeCtrl::GetRootItem() const { return m_roots.empty() ? nullptr : m_roots.front(); }

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const {
  const Node* n = Find(item);
  return n ? n->parent : nullptr;
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const {
  const std::vector<HTREEITEM>* children = ChildList(item);
  // ChildList(nullptr) gives the roots, so the Find is what makes a null item answer null.
  if (!children || (item != TVI_ROOT && !Find(item))) return nullptr;
  return children->empty() ? nullptr : children->front();
}

HTREEITEM CTreeCtrl::GetChildItemAt(HTREEITEM item, int n) const {
  const std::vector<HTREEITEM>* children = ChildList(item);
  if (!children || n < 0 || (item != TVI_ROOT && !Find(item))) return nullptr;
  return std::size_t(n) < children->size() ? (*children)[std::size_t(n)] : nullptr;
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const {
  const Node* n = Find(item);
  if (!n) return nullptr;
  const std::vector<HTREEITEM>* siblings = ChildList(n->parent ? n->parent : TVI_ROOT);
  // A walk over the children asks for the item the step before gave: no search then.
  std::size_t at = 0;
  // The remembered place is a hint, checked against the live list; if it no longer fits, the
  // search finds the item.
  if (m_siblingList == siblings && m_siblingIndex < siblings->size() && (*siblings)[m_siblingIndex] == item)
    at = m_siblingIndex;
  else
    at = std::size_t(std::find(siblings->begin(), siblings->end(), item) - siblings->begin());
  if (at + 1 >= siblings->size()) return nullptr;
  // Remembers the place of the answer: with children A, B, C, asking for the one after A stores 1,
  // and the next question, for B, hits at once. A loop over n children thus takes about n steps,
  // not n squared.
  m_siblingList = siblings;
  m_siblingIndex = at + 1;
  return (*siblings)[at + 1];
}

HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM item) const {
  const Node* n = Find(item);
  if (!n) return nullptr;
  const std::vector<HTREEITEM>* siblings = ChildList(n->parent ? n->parent : TVI_ROOT);
  auto pos = std::find(siblings->begin(), siblings->end(), item);
  return (pos == siblings->end() || pos == siblings->begin()) ? nullptr : *(pos - 1);
}

std::vector<HTREEITEM> CTreeCtrl::AllItems() const {
  std::vector<HTREEITEM> out;
  // Gives parents before their children, siblings in order. The top of the stack is its end, so
  // lists are pushed in reverse: with roots A and C and B below A, it holds C, A, then C, B, and
  // the output is A, B, C.
  std::vector<HTREEITEM> stack(m_roots.rbegin(), m_roots.rend());
  while (!stack.empty()) {
    HTREEITEM h = stack.back();
    stack.pop_back();
    out.push_back(h);
    const Node& n = m_items.at(h);
    stack.insert(stack.end(), n.children.rbegin(), n.children.rend());
  }
  return out;
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) const {
  switch (code) {
    case TVGN_ROOT:
      return GetRootItem();
    case TVGN_NEXT:
      return GetNextSiblingItem(item);
    case TVGN_PREVIOUS:
      return GetPrevSiblingItem(item);
    case TVGN_PARENT:
      return GetParentItem(item);
    case TVGN_CHILD:
      return GetChildItem(item);
    case TVGN_CARET:
      return m_selected;
    case TVGN_DROPHILITE:
      return m_dropHilite;
    case TVGN_FIRSTVISIBLE: {
      const std::vector<Row>& rows = Rows();
      // The vertical scroll position counts rows, so it is also the index of the top row; Select
      // scrolls by the same measure.
      const int top = GetScrollPos(SB_VERT);
      return top >= 0 && top < int(rows.size()) ? rows[std::size_t(top)].item : nullptr;
    }
    case TVGN_LASTVISIBLE:
      return Rows().empty() ? nullptr : Rows().back().item;
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
      // Visible: every ancestor expanded.
      const int at = RowOf(item);
      if (at < 0) return nullptr;
      const std::vector<Row>& rows = Rows();
      const int next = code == TVGN_NEXTVISIBLE ? at + 1 : at - 1;
      return next >= 0 && next < int(rows.size()) ? rows[std::size_t(next)].item : nullptr;
    }
    default:
      return nullptr;
  }
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const {
  const Node* n = Find(item);
  return n && !n->children.empty() ? TRUE : FALSE;
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const {
  const Node* n = Find(item);
  return n ? n->text : CString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCTSTR text) {
  Node* n = Find(item);
  if (!n) return FALSE;
  n->text = text;
  LayoutChanged();
  return TRUE;
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
  const Node* n = Find(item);
  if (!n) return FALSE;
  image = n->image;
  selectedImage = n->selectedImage;
  return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage) {
  Node* n = Find(item);
  if (!n) return FALSE;
  n->image = image;
  n->selectedImage = selectedImage;
  return TRUE;
}

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT stateMask) const {
  const Node* n = Find(item);
  return n ? (n->state & stateMask) : 0;
}

BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT stateMask) {
  Node* n = Find(item);
  if (!n) return FALSE;
  // Bits outside the mask stay: 0x2020 with state 0 and mask 0xF000 becomes 0x0020. Unlike Expand,
  // this sends no notification.
  n->state = (n->state & ~stateMask) | (state & stateMask);
  // Other bits, such as the selection, leave the layout as it is.
  if (stateMask & (TVIS_EXPANDED | TVIS_STATEIMAGEMASK)) LayoutChanged();
  return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
  const Node* n = Find(item);
  return n ? n->data : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
  Node* n = Find(item);
  if (!n) return FALSE;
  n->data = data;
  return TRUE;
}

// A snapshot for notifications. It carries no text, so a handler has to ask for that with the
// handle; for null, as when nothing was selected before, the fields are zero.
TVITEM CTreeCtrl::Describe(HTREEITEM item) const {
  TVITEM t{};
  t.hItem = item;
  if (const Node* n = Find(item)) {
    t.mask = TVIF_HANDLE | TVIF_STATE | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    t.state = n->state;
    t.stateMask = 0xFFFFFFFFu;
    t.iImage = n->image;
    t.iSelectedImage = n->selectedImage;
    t.lParam = LPARAM(n->data);
    t.cChildren = n->children.empty() ? 0 : 1;
  }
  return t;
}

BOOL CTreeCtrl::GetItem(TVITEM* item) const {
  if (!item) return FALSE;
  const Node* n = Find(item->hItem);
  if (!n) return FALSE;
  if ((item->mask & TVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
    // cchTextMax counts the terminator: with 4, "Folder" is cut to "Fol" plus the terminator.
    int len = std::min(item->cchTextMax - 1, n->text.GetLength());
    std::memcpy(item->pszText, n->text.GetString(), std::size_t(len));
    item->pszText[len] = '\0';
  }
  if (item->mask & TVIF_IMAGE) item->iImage = n->image;
  if (item->mask & TVIF_SELECTEDIMAGE) item->iSelectedImage = n->selectedImage;
  if (item->mask & TVIF_STATE) item->state = n->state & item->stateMask;
  if (item->mask & TVIF_PARAM) item->lParam = LPARAM(n->data);
  if (item->mask & TVIF_CHILDREN) item->cChildren = n->children.empty() ? 0 : 1;
  return TRUE;
}

BOOL CTreeCtrl::SetItem(const TVITEM* item) {
  if (!item) return FALSE;
  Node* n = Find(item->hItem);
  if (!n) return FALSE;
  if (item->mask & TVIF_TEXT) n->text = item->pszText;
  if (item->mask & TVIF_IMAGE) n->image = item->iImage;
  if (item->mask & TVIF_SELECTEDIMAGE) n->selectedImage = item->iSelectedImage;
  if (item->mask & TVIF_STATE) n->state = (n->state & ~item->stateMask) | (item->state & item->stateMask);
  if (item->mask & TVIF_PARAM) n->data = DWORD_PTR(item->lParam);
  if (item->mask & (TVIF_TEXT | TVIF_STATE)) LayoutChanged();
  return TRUE;
}

BOOL CTreeCtrl::GetCheck(HTREEITEM item) const {
  // The state image index sits in bits 12 to 15: 2 (0x2000) is checked, 1 (0x1000) unchecked, and
  // 0 is an item without a check box, which also answers FALSE.
  return (GetItemState(item, TVIS_STATEIMAGEMASK) >> 12) == 2 ? TRUE : FALSE;
}

BOOL CTreeCtrl::SetCheck(HTREEITEM item, BOOL check) {
  return SetItemState(item, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), TVIS_STATEIMAGEMASK);
}

// Null clears the selection. The parent is asked with TVN_SELCHANGING, where a nonzero answer
// refuses, and told with TVN_SELCHANGED. Choosing the selected item again succeeds without a
// notification.
BOOL CTreeCtrl::ChangeSelection(HTREEITEM item, UINT action) {
  if (item && !Find(item)) return FALSE;
  if (item == m_selected) return TRUE;
  NMTREEVIEW nm{};
  nm.action = action;
  nm.itemOld = Describe(m_selected);
  nm.itemNew = Describe(item);
  nm.hdr.code = TVN_SELCHANGING;
  if (NotifyParent(nm.hdr) != 0) return FALSE;
  // The handler may have deleted either item meanwhile.
  if (item && !Find(item)) return FALSE;
  // m_selected is read anew: if the handler deleted the old item, Erase has set it to null and no
  // bit is cleared.
  if (Node* old = Find(m_selected)) old->state &= ~TVIS_SELECTED;
  // The field and the TVIS_SELECTED bit change together, because GetNextItem reports the one and
  // GetItemState the other.
  m_selected = item;
  if (Node* n = Find(item)) n->state |= TVIS_SELECTED;
  nm.hdr.code = TVN_SELCHANGED;
  NotifyParent(nm.hdr);
  return TRUE;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM item) { return ChangeSelection(item, TVC_UNKNOWN); }

BOOL CTreeCtrl::Select(HTREEITEM item, UINT code) {
  if (code == TVGN_CARET) return SelectItem(item);
  if (code == TVGN_DROPHILITE) return SelectDropTarget(item);
  if (code == TVGN_FIRSTVISIBLE) {
    const int row = RowOf(item);
    if (row < 0) return FALSE;
    ScrollTo(SB_VERT, row);
    return TRUE;
  }
  return FALSE;
}

BOOL CTreeCtrl::SelectDropTarget(HTREEITEM item) {
  // Null removes the highlight. Unlike with the selection, the parent is neither asked nor told.
  if (item && !Find(item)) return FALSE;
  if (Node* old = Find(m_dropHilite)) old->state &= ~TVIS_DROPHILITED;
  m_dropHilite = item;
  if (Node* n = Find(item)) n->state |= TVIS_DROPHILITED;
  return TRUE;
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) {
  Node* n = Find(item);
  if (!n) return FALSE;
  bool expanded = (n->state & TVIS_EXPANDED) != 0;
  // An unknown code keeps the present state and so ends as a success without a notification.
  bool want = code == TVE_EXPAND ? true : code == TVE_COLLAPSE ? false : code == TVE_TOGGLE ? !expanded : expanded;
  if (want == expanded) return TRUE;
  NMTREEVIEW nm{};
  nm.action = want ? TVE_EXPAND : TVE_COLLAPSE;
  nm.itemNew = Describe(item);
  nm.hdr.code = TVN_ITEMEXPANDING;
  if (NotifyParent(nm.hdr) != 0) return FALSE;
  // The handler may have deleted the item, which would leave `n` dangling.
  n = Find(item);
  if (!n) return FALSE;
  if (want)
    n->state |= TVIS_EXPANDED;
  else
    n->state &= ~TVIS_EXPANDED;
  LayoutChanged();
  // Described again, so TVN_ITEMEXPANDED carries the new expanded bit.
  nm.itemNew = Describe(item);
  nm.hdr.code = TVN_ITEMEXPANDED;
  NotifyParent(nm.hdr);
  return TRUE;
}

// Sorts one level, not the levels below; null or TVI_ROOT sorts the roots. Equal texts keep their
// order, and in byte order "Zeta" comes before "alpha". The result is the order that a TVI_SORT
// insert relies on.
BOOL CTreeCtrl::SortChildren(HTREEITEM item) {
  std::vector<HTREEITEM>* children = ChildList(item);
  if (!children || (item != TVI_ROOT && item && !Find(item))) return FALSE;
  std::stable_sort(children->begin(), children->end(), [this](HTREEITEM a, HTREEITEM b) {
    return m_items.at(a).text.Compare(m_items.at(b).text) < 0;
  });
  LayoutChanged();
  return TRUE;
}

CImageList* CTreeCtrl::SetImageList(CImageList* images, int type) {
  // A type other than TVSIL_STATE means the normal images. The old list is handed back, not
  // deleted.
  CImageList*& slot = type == TVSIL_STATE ? m_stateImages : m_normalImages;
  CImageList* old = slot;
  slot = images;
  LayoutChanged();
  return old;
}

CImageList* CTreeCtrl::GetImageList(int type) const {
  return type == TVSIL_STATE ? m_stateImages : m_normalImages;
}

bool CTreeCtrl::UserSelectItem(HTREEITEM item) {
  // Find refuses null too, so unlike SelectItem this cannot clear the selection; the parent sees
  // TVC_BYMOUSE as the action and can still refuse.
  if (!m_hWnd || !m_enabled || !Find(item)) return false;
  return ChangeSelection(item, TVC_BYMOUSE) != FALSE;
}
