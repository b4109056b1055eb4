/*
 * Puts an inner tree window behind an OLE control and opens it to containers through a dispatch
 * map. A container's call reaches a handler in the map, which unpacks the arguments and calls a
 * member function; the members that take an item resolve its handle through ItemOf before they
 * touch the tree. In the other direction, the tree's notifications arrive at OnNotify, are handed
 * back to the tree and leave the control through the Fire functions. The tree is created while
 * WM_CREATE is handled, so a call before that finds no tree and gets a neutral answer.
 */
#include "treecontrol/CKetrovaCtrl.h"

#include <cstdint>

#include "platform/mfc/CDialog.h"

using halvory::com::DispatchCall;
using halvory::com::DispatchParams;
using halvory::com::Variant;

IMPLEMENT_DYNCREATE(CKetrovaCtrl, COleControl)

namespace {

// The child window id given to the inner tree. OnNotify recognises the tree by its window handle,
// not by this id.
constexpr UINT kTreeId = 1;

// The style members take a 16-bit style and widen it with its sign.
DWORD Widen(SHORT style) { return DWORD(LONG(style)); }

}  // namespace

// WM_NOTIFY has no entry here because OnNotify is a virtual override, not a mapped handler.
BEGIN_MESSAGE_MAP(CKetrovaCtrl, COleControl)
  ON_MESSAGE(WM_CREATE, &CKetrovaCtrl::OnCreateMessage)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CKetrovaCtrl::CKetrovaCtrl() {
  // Paired with the decrement in the destructor, so that LiveCount covers controls with and
  // without a window.
  ++s_live;
  InitializeIIDs(&DIID_IKetrova, &DIID_IKetrovaEvents);
}

// The window goes first, while this object and the tree object are both whole: destroying it also
// destroys the child tree window, and messages sent meanwhile can still reach live objects. If the
// window was never created, m_pTree is null and the delete does nothing.
CKetrovaCtrl::~CKetrovaCtrl() {
  if (m_hWnd) DestroyWindow();
  delete m_pTree;
  m_pTree = nullptr;
  --s_live;
}

// Window creation sends WM_CREATE before it returns, so OnCreateMessage has already run, and the
// tree is in place, when this succeeds. If the tree can't be made, the handler's -1 makes this
// call fail too.
BOOL CKetrovaCtrl::CreateControl(CWnd* parent, const RECT& rect, UINT id) {
  return CWnd::Create(ControlClassName(), "", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

// Answers 0 to let the creation of the window go on, or -1 to abort it.
LRESULT CKetrovaCtrl::OnCreateMessage(WPARAM, LPARAM) {
  CRect client;
  GetClientRect(&client);
  m_pTree = new CxTreeCtrl(this);
  if (!m_pTree->Create(CxTreeCtrl::kInnerStyle, client, this, kTreeId)) {
    // The pointer must not outlive the object: HasTree would read through it, and the destructor
    // would delete it a second time.
    delete m_pTree;
    m_pTree = nullptr;
    return -1;
  }
  return 0;
}

// Keeps the tree over the whole client area; cx and cy are the client size, hence the origin 0, 0.
// The guard covers a size message that comes while there is no tree window.
void CKetrovaCtrl::OnSize(UINT, int cx, int cy) {
  if (!HasTree()) return;
  m_pTree->MoveWindow(0, 0, cx, cy, TRUE);
  m_pTree->Invalidate();
}

BOOL CKetrovaCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  // The tree's notifications go back to the tree, which turns them into events.
  if (header && HasTree() && header->hwndFrom == m_pTree->GetSafeHwnd())
    return m_pTree->OnReflectedNotify(header, result);
  // Notifications from other windows, or without a header, take the base class's route.
  return COleControl::OnNotify(wParam, lParam, result);
}

// Items ---------------------------------------------------------------------------------------

HTREEITEM CKetrovaCtrl::ItemOf(LONGLONG handle) const {
  // 0 stands for "no item" in every member, so it is turned away before the lookup.
  if (!HasTree() || handle == 0) return nullptr;
  HTREEITEM item = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(handle));
  // Looked up among this tree's items, never followed.
  return m_pTree->IsItem(item) ? item : nullptr;
}

// The inverse of ItemOf. A null item becomes 0, which is how the navigation members report that
// there is nothing further.
LONGLONG CKetrovaCtrl::HandleOf(HTREEITEM item) {
  return static_cast<LONGLONG>(reinterpret_cast<std::intptr_t>(item));
}

// Only a top byte of exactly 0x80 marks a system colour; for other values the low 24 bits are
// taken as the RGB value. So 0x80000005 has index 5 and gives white, while 0x02FF0000 loses its
// top byte and gives 0x00FF0000, which is blue, since red is the lowest byte.
COLORREF CKetrovaCtrl::TranslateColor(OLE_COLOR color) {
  if ((color & 0xFF000000u) != 0x80000000u) return color & 0x00FFFFFFu;
  // System colours of the default scheme, by index.
  switch (color & 0xFFu) {
    case 5:  return RGB(255, 255, 255);  // window
    case 8:  return RGB(0, 0, 0);        // window text
    case 13: return RGB(0, 120, 215);    // highlight
    case 14: return RGB(255, 255, 255);  // highlight text
    case 15: return RGB(240, 240, 240);  // button face
    case 17: return RGB(109, 109, 109);  // grey text
    // An index not listed here gives black.
    default: return RGB(0, 0, 0);
  }
}

OLE_COLOR CKetrovaCtrl::GetTextColor() { return HasTree() ? m_pTree->GetTextColor() : 0; }

void CKetrovaCtrl::SetTextColor(OLE_COLOR color) {
  // The tree gets the translated colour, so a system colour doesn't reach it as such: 0x8000000D,
  // index 13, is passed on as RGB(0, 120, 215).
  if (HasTree()) m_pTree->SetTextColor(TranslateColor(color));
  SetModifiedFlag();
}

// A root of 0 adds a top-level item, and the new item goes after its siblings. An unknown root is
// refused with 0 and does not fall back to the top level; a failed insertion also gives 0.
LONGLONG CKetrovaCtrl::Add(const CString& text, LONGLONG root, SHORT image, SHORT selectedImage) {
  if (!HasTree()) return 0;
  HTREEITEM parent = TVI_ROOT;
  if (root != 0) {
    parent = ItemOf(root);
    if (!parent) return 0;
  }
  return HandleOf(m_pTree->InsertItem(text, image, selectedImage, parent, TVI_LAST));
}

void CKetrovaCtrl::Clear() {
  if (HasTree()) m_pTree->DeleteAllItems();
}

LONG CKetrovaCtrl::GetCount() { return HasTree() ? LONG(m_pTree->GetCount()) : 0; }

// A yes or no answer, 1 or 0, not the number of children.
LONG CKetrovaCtrl::GetChildren(LONGLONG item) {
  HTREEITEM h = ItemOf(item);
  return h && m_pTree->ItemHasChildren(h) ? 1 : 0;
}

// Gives the first child only; its siblings follow through GetNext. As 0 is accepted and answered
// with 0, a container can loop until it gets 0 without testing the parent first.
LONGLONG CKetrovaCtrl::GetChild(LONGLONG item) {
  HTREEITEM h = ItemOf(item);
  return h ? HandleOf(m_pTree->GetNextItem(h, TVGN_CHILD)) : 0;
}

LONGLONG CKetrovaCtrl::GetNext(LONGLONG item) {
  HTREEITEM h = ItemOf(item);
  return h ? HandleOf(m_pTree->GetNextItem(h, TVGN_NEXT)) : 0;
}

LONGLONG CKetrovaCtrl::GetPrevious(LONGLONG item) {
  HTREEITEM h = ItemOf(item);
  return h ? HandleOf(m_pTree->GetNextItem(h, TVGN_PREVIOUS)) : 0;
}

LONGLONG CKetrovaCtrl::GetSelectedItem() { return HasTree() ? HandleOf(m_pTree->GetNextItem(nullptr, TVGN_CARET)) : 0; }

// The first top-level item; the other top-level items are reached from it with GetNext.
LONGLONG CKetrovaCtrl::GetRootItem() { return HasTree() ? HandleOf(m_pTree->GetNextItem(nullptr, TVGN_ROOT)) : 0; }

// Label editing and tool tips are tree styles: the tree reads them from its window style (in
// the extended style the same bits would make the window topmost or a tool window).
void CKetrovaCtrl::SetLabelEdit(bool edit) {
  if (!HasTree()) return;
  // ModifyStyle takes the bits to remove first and the bits to add second.
  if (edit)
    m_pTree->ModifyStyle(0, CxTreeCtrl::kStyleEditLabels);
  else
    m_pTree->ModifyStyle(CxTreeCtrl::kStyleEditLabels, 0);
}

void CKetrovaCtrl::ShowToolTips(bool show) {
  if (!HasTree()) return;
  // The style bit is a negative one, so showing the tips removes it and hiding them adds it.
  if (show)
    m_pTree->ModifyStyle(CxTreeCtrl::kStyleNoToolTips, 0);
  else
    m_pTree->ModifyStyle(0, CxTreeCtrl::kStyleNoToolTips);
}

// Adds to the extended style and leaves the bits already set. Because of the sign, 0x0200 stays
// 0x00000200, but -32768 (0x8000) widens to 0xFFFF8000 and takes in all the upper bits as well.
void CKetrovaCtrl::SetStyle(SHORT style) {
  if (HasTree()) m_pTree->ModifyStyleEx(0, Widen(style));
}

void CKetrovaCtrl::RemoveStyle(SHORT style) {
  if (HasTree()) m_pTree->ModifyStyleEx(Widen(style), 0);
}

// Works on the plain window style, unlike SetStyle. RemoveStyle does not undo it, as that clears
// extended bits.
void CKetrovaCtrl::SetStyleNonEx(SHORT style) {
  if (HasTree()) m_pTree->ModifyStyle(0, Widen(style));
}

CString CKetrovaCtrl::GetItemText(LONGLONG item) {
  HTREEITEM h = ItemOf(item);
  return h ? m_pTree->GetItemText(h) : CString();
}

void CKetrovaCtrl::SetItemText(LONGLONG item, const CString& text) {
  HTREEITEM h = ItemOf(item);
  if (!h) return;
  m_pTree->SetItemText(h, text);
  SetModifiedFlag();
}

bool CKetrovaCtrl::GetBold(LONGLONG item) {
  HTREEITEM h = ItemOf(item);
  return h && (m_pTree->GetItemState(h, TVIS_BOLD) & TVIS_BOLD) != 0;
}

void CKetrovaCtrl::SetBold(LONGLONG item, bool bold) {
  HTREEITEM h = ItemOf(item);
  if (!h) return;
  // The last argument is the mask of bits to change: a state of 0 under it clears bold and leaves
  // selection, expansion and the other states alone.
  m_pTree->SetItemState(h, bold ? TVIS_BOLD : 0, TVIS_BOLD);
  SetModifiedFlag();
}

VARIANT CKetrovaCtrl::GetTag(LONGLONG item) {
  VARIANT tag;
  VariantInit(&tag);
  // The type stays empty; containers read the value field directly.
  if (HTREEITEM h = ItemOf(item)) tag.llVal = LONGLONG(m_pTree->GetItemData(h));
  return tag;
}

void CKetrovaCtrl::SetTag(LONGLONG item, const VARIANT& tag) {
  HTREEITEM h = ItemOf(item);
  if (!h) return;
  // The type of the variant is not consulted, so the caller must have filled the whole 64-bit
  // value field. Only the number is stored: if it is a pointer, the container keeps its target
  // alive. A tag set with llVal 42 comes back from GetTag as 42.
  m_pTree->SetItemData(h, DWORD_PTR(tag.llVal));
  SetModifiedFlag();
}

LONGLONG CKetrovaCtrl::MoveUp() { return HasTree() ? HandleOf(m_pTree->MoveUp()) : 0; }

LONGLONG CKetrovaCtrl::MoveDown() { return HasTree() ? HandleOf(m_pTree->MoveDown()) : 0; }

void CKetrovaCtrl::SelectItem(LONGLONG item) {
  if (!HasTree()) return;
  // 0 clears the selection on purpose, whereas an unknown handle leaves it as it is.
  if (item == 0) {
    m_pTree->Select(nullptr, TVGN_CARET);
    return;
  }
  if (HTREEITEM h = ItemOf(item)) m_pTree->Select(h, TVGN_CARET);
}

void CKetrovaCtrl::ActivateTreeControl() {
  if (HasTree()) m_pTree->SetFocus();
}

// Both windows are invalidated, since the tree covers the control's client area and repaints
// separately.
void CKetrovaCtrl::Refresh() {
  Invalidate();
  if (HasTree()) m_pTree->Invalidate();
}

void CKetrovaCtrl::AboutBox() {
  // The control keeps no resource file: its About box is built in code.
  RunControlAboutBox("Ketrova");
}

// Events --------------------------------------------------------------------------------------

void CKetrovaCtrl::FireEvent(DISPID id, std::initializer_list<Variant> args) { COleControl::FireEvent(id, args); }

void CKetrovaCtrl::FireNodeClick() { FireEvent(eventidNodeClick); }
// The handle goes out in the 64-bit form the members accept, so a sink can pass it straight back,
// for instance to GetItemText.
void CKetrovaCtrl::FireExpand(LONGLONG item) { FireEvent(eventidExpand, {Variant::Long64(item)}); }
void CKetrovaCtrl::FireCollapse(LONGLONG item) { FireEvent(eventidCollapse, {Variant::Long64(item)}); }
void CKetrovaCtrl::FireDblClick() { FireEvent(eventidDblClick); }

// Dispatch map --------------------------------------------------------------------------------

namespace {

// The cast is unchecked. It holds because the handlers belong to this class's map, so the target
// must be a CKetrovaCtrl.
CKetrovaCtrl& Self(CCmdTarget& target) { return static_cast<CKetrovaCtrl&>(target); }

// Handlers of the map; the table has converted every declared argument to its type.
using Handler = halvory::platform::DispatchMap::Handler;

// Wraps a function without a result as a map handler and keeps a copy of it, as the handler
// outlives this call. The handler reports S_OK whatever happened, so a refused item handle shows
// only in the returned value, not as a dispatch error.
template <class F>
Handler Do(F f) {
  return [f](CCmdTarget& t, DispatchCall& c) -> HRESULT {
    f(Self(t), c);
    return S_OK;
  };
}

}  // namespace

const halvory::platform::DispatchMap* CKetrovaCtrl::GetDispatchMap() const { return &GetThisDispatchMap(); }

const halvory::platform::DispatchMap& CKetrovaCtrl::GetThisDispatchMap() {
  // Built once, on the first call, and shared by all controls. The handlers therefore capture no
  // control and receive it as an argument on each call.
  static const halvory::platform::DispatchMap map = [] {
    // Built on the base class's map, to which this class's members are added.
    halvory::platform::DispatchMap m(COleControl::GetThisDispatchMap());
    m.Property(
        dispidTextColor, "TextColor", Do([](CKetrovaCtrl& s, DispatchCall& c) { c.SetResult(LONG(s.GetTextColor())); }),
        Do([](CKetrovaCtrl& s, DispatchCall& c) { s.SetTextColor(OLE_COLOR(c.PutValue()->lVal)); }), VT_I4);
    // Arguments are numbered in declared order: text, parent handle, image, selected image.
    m.Method(dispidAdd, "Add", {VT_BSTR, VT_I8, VT_I2, VT_I2}, Do([](CKetrovaCtrl& s, DispatchCall& c) {
               c.SetResult(s.Add(halvory::com::ToString(c.Arg(0)->bstrVal), c.Arg(1)->llVal, c.Arg(2)->iVal,
                                 c.Arg(3)->iVal));
             }));
    m.Method(dispidClear, "Clear", {}, Do([](CKetrovaCtrl& s, DispatchCall&) { s.Clear(); }));
    m.Method(dispidGetCount, "GetCount", {}, Do([](CKetrovaCtrl& s, DispatchCall& c) { c.SetResult(s.GetCount()); }));
    m.Method(dispidGetChildren, "GetChildren", {VT_I8},
             Do([](CKetrovaCtrl& s, DispatchCall& c) { c.SetResult(s.GetChildren(c.Arg(0)->llVal)); }));
    m.Method(dispidGetChild, "GetChild", {VT_I8},
             Do([](CKetrovaCtrl& s, DispatchCall& c) { c.SetResult(s.GetChild(c.Arg(0)->llVal)); }));
    m.Method(dispidGetNext, "GetNext", {VT_I8},
             Do([](CKetrovaCtrl& s, DispatchCall& c) { c.SetResult(s.GetNext(c.Arg(0)->llVal)); }));
    m.Method(dispidGetSelectedItem, "GetSelectedItem", {},
             Do([](CKetrovaCtrl& s, DispatchCall& c) { c.SetResult(s.GetSelectedItem()); }));
    m.Method(dispidGetRootItem, "GetRootItem", {},
             Do([](CKetrovaCtrl& s, DispatchCall& c) { c.SetResult(s.GetRootItem()); }));
    // VARIANT_TRUE is -1, not 1, so flags are compared with VARIANT_FALSE.
    m.Method(dispidSetLabelEdit, "SetLabelEdit", {VT_BOOL},
             Do([](CKetrovaCtrl& s, DispatchCall& c) { s.SetLabelEdit(c.Arg(0)->boolVal != VARIANT_FALSE); }));
    m.Method(dispidShowToolTips, "ShowToolTips", {VT_BOOL},
             Do([](CKetrovaCtrl& s, DispatchCall& c) { s.ShowToolTips(c.Arg(0)->boolVal != VARIANT_FALSE); }));
    m.Method(dispidSetStyle, "SetStyle", {VT_I2}, Do([](CKetrovaCtrl& s, DispatchCall& c) { s.SetStyle(c.Arg(0)->iVal); }));
    m.Method(dispidRemoveStyle, "RemoveStyle", {VT_I2},
             Do([](CKetrovaCtrl& s, DispatchCall& c) { s.RemoveStyle(c.Arg(0)->iVal); }));
    // A property with a parameter: the item handle is Arg(0) for both reading and writing, and the
    // new text comes separately through PutValue.
    m.Property(
        dispidItemText, "ItemText",
        Do([](CKetrovaCtrl& s, DispatchCall& c) { c.SetResult(s.GetItemText(c.Arg(0)->llVal).view()); }),
        Do([](CKetrovaCtrl& s, DispatchCall& c) {
          s.SetItemText(c.Arg(0)->llVal, halvory::com::ToString(c.PutValue()->bstrVal));
        }),
        VT_BSTR, DispatchParams{VT_I8});
    m.Property(
        dispidBold, "Bold", Do([](CKetrovaCtrl& s, DispatchCall& c) { c.SetResultBool(s.GetBold(c.Arg(0)->llVal)); }),
        Do([](CKetrovaCtrl& s, DispatchCall& c) { s.SetBold(c.Arg(0)->llVal, c.PutValue()->boolVal != VARIANT_FALSE); }),
        VT_BOOL, DispatchParams{VT_I8});
    m.Property(
        dispidTag, "Tag",
        Do([](CKetrovaCtrl& s, DispatchCall& c) {
          Variant tag;
          // The variant is passed on as GetTag built it, not unpacked into a number, because
          // containers expect the value field under an empty type.
          VARIANT raw = s.GetTag(c.Arg(0)->llVal);
          tag.Attach(raw);
          c.SetResult(std::move(tag));
        }),
        Do([](CKetrovaCtrl& s, DispatchCall& c) { s.SetTag(c.Arg(0)->llVal, *c.PutValue()); }), VT_VARIANT,
        DispatchParams{VT_I8});
    m.Method(dispidGetPrevious, "GetPrevious", {VT_I8},
             Do([](CKetrovaCtrl& s, DispatchCall& c) { c.SetResult(s.GetPrevious(c.Arg(0)->llVal)); }));
    m.Method(dispidMoveUp, "MoveUp", {}, Do([](CKetrovaCtrl& s, DispatchCall& c) { c.SetResult(s.MoveUp()); }));
    m.Method(dispidMoveDown, "MoveDown", {}, Do([](CKetrovaCtrl& s, DispatchCall& c) { c.SetResult(s.MoveDown()); }));
    m.Method(dispidSelectItem, "SelectItem", {VT_I8},
             Do([](CKetrovaCtrl& s, DispatchCall& c) { s.SelectItem(c.Arg(0)->llVal); }));
    m.Method(dispidActivateTreeControl, "ActivateTreeControl", {},
             Do([](CKetrovaCtrl& s, DispatchCall&) { s.ActivateTreeControl(); }));
    m.Method(dispidSetStyleNonEx, "SetStyleNonEx", {VT_I2},
             Do([](CKetrovaCtrl& s, DispatchCall& c) { s.SetStyleNonEx(c.Arg(0)->iVal); }));

    // Stock members.
    m.Method(dispidRefresh, "Refresh", {}, Do([](CKetrovaCtrl& s, DispatchCall&) { s.Refresh(); }));
    m.Method(dispidAboutBox, "AboutBox", {}, Do([](CKetrovaCtrl& s, DispatchCall&) { s.AboutBox(); }));
    // Kept as given and not translated, so a system colour reads back unchanged: the default
    // 0x80000005 appears in the signed result as -2147483643.
    m.Property(
        dispidBackColor, "BackColor", Do([](CKetrovaCtrl& s, DispatchCall& c) { c.SetResult(LONG(s.m_clrBackColor)); }),
        Do([](CKetrovaCtrl& s, DispatchCall& c) {
          s.m_clrBackColor = OLE_COLOR(c.PutValue()->lVal);
          s.SetModifiedFlag();
          s.Invalidate();
        }),
        VT_I4);
    m.Property(
        dispidForeColor, "ForeColor", Do([](CKetrovaCtrl& s, DispatchCall& c) { c.SetResult(LONG(s.m_clrForeColor)); }),
        Do([](CKetrovaCtrl& s, DispatchCall& c) {
          s.m_clrForeColor = OLE_COLOR(c.PutValue()->lVal);
          s.SetModifiedFlag();
          s.Invalidate();
        }),
        VT_I4);
    // No copy of the flag is kept; the window's own state is the value.
    m.Property(
        dispidEnabled, "Enabled", Do([](CKetrovaCtrl& s, DispatchCall& c) { c.SetResultBool(s.IsWindowEnabled() != FALSE); }),
        Do([](CKetrovaCtrl& s, DispatchCall& c) {
          s.EnableWindow(c.PutValue()->boolVal != VARIANT_FALSE);
          s.SetModifiedFlag();
        }),
        VT_BOOL);
    m.Property(
        dispidFont, "Font", Do([](CKetrovaCtrl& s, DispatchCall& c) { c.SetResult(s.m_pFont.Get()); }),
        Do([](CKetrovaCtrl& s, DispatchCall& c) {
          s.m_pFont = halvory::com::ComPtr<IDispatch>(c.PutValue()->pdispVal);
          s.SetModifiedFlag();
        }),
        VT_DISPATCH);
    // The empty handler stands where the setter would be, as the property is only for reading. It
    // gives the control's own window, not the inner tree's; the cast to LONG fits because Windows
    // keeps window handles within 32 significant bits.
    m.Property(dispidHWnd, "hWnd",
               Do([](CKetrovaCtrl& s, DispatchCall& c) {
                 c.SetResult(LONG(reinterpret_cast<std::intptr_t>(s.GetSafeHwnd())));
               }),
               Handler{}, VT_I4);
    // The value is recorded and the control marked as modified, but unlike the colours it asks for
    // no repaint. BorderStyle does the same.
    m.Property(
        dispidAppearance, "Appearance", Do([](CKetrovaCtrl& s, DispatchCall& c) { c.SetResultShort(s.m_sAppearance); }),
        Do([](CKetrovaCtrl& s, DispatchCall& c) {
          s.m_sAppearance = c.PutValue()->iVal;
          s.SetModifiedFlag();
        }),
        VT_I2);
    m.Property(
        dispidBorderStyle, "BorderStyle", Do([](CKetrovaCtrl& s, DispatchCall& c) { c.SetResultShort(s.m_sBorderStyle); }),
        Do([](CKetrovaCtrl& s, DispatchCall& c) {
          s.m_sBorderStyle = c.PutValue()->iVal;
          s.SetModifiedFlag();
        }),
        VT_I2);
    return m;
  }();
  return map;
}
