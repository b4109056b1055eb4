/*
 * Wraps the tree control's dispatch members as typed calls, hangs result nodes on its items as
 * tags, and turns clicks into activations of those nodes. Item handles and node pointers both
 * travel as 8-byte integers, and 0 means none for either. Once a sink is connected with Advise, a
 * click goes from the selected item through its tag to the node. The last clicked node, kept in
 * the driver, decides whether a repeated click activates again. Neither the driver nor the sink
 * owns the nodes.
 */
#include "ui/CKetrovaCtrlDriver.h"

#include <algorithm>
#include <cstdint>

#include "framework/CCvApp.h"
#include "framework/CCvModelDoc.h"
#include "framework/CvToolApp.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISelectionMgr.h"

using halvory::com::ComPtr;
using halvory::com::Variant;

namespace {

// Dispatch ids of the tree control's members and events.
enum : DISPID {
  // Calls go by number alone, so each value must match the control's own. The negative ones are
  // the stock ids that OLE gives to common control members, such as -501 for the back colour; the
  // positive ones are the control's own.
  kTextColor = 1, kAdd = 2, kClear = 3, kGetCount = 4, kGetChildren = 5, kGetChild = 6,
  kGetNext = 7, kGetSelectedItem = 8, kGetRootItem = 9, kSetLabelEdit = 10, kShowToolTips = 11,
  kSetStyle = 12, kRemoveStyle = 13, kItemText = 14, kBold = 15, kTag = 16, kGetPrevious = 17, kMoveUp = 18, kMoveDown = 19,
  kSelectItem = 20, kActivateTreeControl = 21, kSetStyleNonEx = 22,
  kBackColor = -501, kBorderStyle = -504, kFont = -512, kForeColor = -513, kEnabled = -514,
  kHWnd = -515, kAppearance = -520, kRefresh = -550, kAboutBox = -552,
};

Variant Item(LONGLONG item) { return Variant::Long64(item); }

// A failed conversion answers 0, the same as no item, so loops over siblings simply end. An empty
// variant gives 0 too, and the text "12" gives 12.
LONGLONG AsItem(const Variant& v) {
  Variant converted;
  if (FAILED(VariantChangeType(&converted, &v, 0, VT_I8))) return 0;
  return converted.llVal;
}

long AsLong(const Variant& v) {
  Variant converted;
  if (FAILED(VariantChangeType(&converted, &v, 0, VT_I4))) return 0;
  return converted.lVal;
}

// A number out of range fails the conversion and answers 0: 40000 does not fit VT_I2, so it is
// neither cut nor wrapped.
short AsShort(const Variant& v) {
  Variant converted;
  if (FAILED(VariantChangeType(&converted, &v, 0, VT_I2))) return 0;
  return converted.iVal;
}

// VARIANT_TRUE is -1, so the answer is brought to 1 or 0 and callers can compare it with TRUE.
BOOL AsBool(const Variant& v) {
  Variant converted;
  if (FAILED(VariantChangeType(&converted, &v, 0, VT_BOOL))) return FALSE;
  return converted.boolVal != VARIANT_FALSE ? TRUE : FALSE;
}

}  // namespace

// ---- CKetrovaCtrlDriver --------------------------------------------------------------------

CKetrovaCtrlDriver::CKetrovaCtrlDriver(IDispatch* control) : COleDispatchDriver(control, true), m_pControl(control) {}

OLE_COLOR CKetrovaCtrlDriver::GetTextColor() { return OLE_COLOR(AsLong(GetProperty(kTextColor))); }
// The colour is carried as a signed 32-bit number with its bits unchanged: 0x80000005, a system
// colour, goes out as -2147483643, and the cast in GetTextColor turns it back.
void CKetrovaCtrlDriver::SetTextColor(OLE_COLOR color) { SetProperty(kTextColor, Variant::Int(LONG(color))); }

LONGLONG CKetrovaCtrlDriver::Add(const CString& text, LONGLONG parent, short image, short selectedImage) {
  return AsItem(InvokeHelper(kAdd, DISPATCH_METHOD,
                             {Variant::Text(text.view()), Item(parent), Variant::Short(image),
                              Variant::Short(selectedImage)}));
}
void CKetrovaCtrlDriver::Clear() { InvokeHelper(kClear, DISPATCH_METHOD); }
long CKetrovaCtrlDriver::GetCount() { return AsLong(InvokeHelper(kGetCount, DISPATCH_METHOD)); }
long CKetrovaCtrlDriver::GetChildren(LONGLONG item) {
  return AsLong(InvokeHelper(kGetChildren, DISPATCH_METHOD, {Item(item)}));
}
LONGLONG CKetrovaCtrlDriver::GetChild(LONGLONG item) {
  return AsItem(InvokeHelper(kGetChild, DISPATCH_METHOD, {Item(item)}));
}
LONGLONG CKetrovaCtrlDriver::GetNext(LONGLONG item) {
  return AsItem(InvokeHelper(kGetNext, DISPATCH_METHOD, {Item(item)}));
}
LONGLONG CKetrovaCtrlDriver::GetPrevious(LONGLONG item) {
  return AsItem(InvokeHelper(kGetPrevious, DISPATCH_METHOD, {Item(item)}));
}
LONGLONG CKetrovaCtrlDriver::GetSelectedItem() { return AsItem(InvokeHelper(kGetSelectedItem, DISPATCH_METHOD)); }
LONGLONG CKetrovaCtrlDriver::GetRootItem() { return AsItem(InvokeHelper(kGetRootItem, DISPATCH_METHOD)); }
void CKetrovaCtrlDriver::SetLabelEdit(BOOL edit) {
  InvokeHelper(kSetLabelEdit, DISPATCH_METHOD, {Variant::Bool(edit != FALSE)});
}
void CKetrovaCtrlDriver::ShowToolTips(BOOL show) {
  InvokeHelper(kShowToolTips, DISPATCH_METHOD, {Variant::Bool(show != FALSE)});
}
void CKetrovaCtrlDriver::SetStyle(short style) { InvokeHelper(kSetStyle, DISPATCH_METHOD, {Variant::Short(style)}); }
void CKetrovaCtrlDriver::RemoveStyle(short style) {
  InvokeHelper(kRemoveStyle, DISPATCH_METHOD, {Variant::Short(style)});
}
CString CKetrovaCtrlDriver::GetItemText(LONGLONG item) { return CString(GetProperty(kItemText, {Item(item)}).ToText()); }
void CKetrovaCtrlDriver::SetItemText(LONGLONG item, const CString& text) {
  SetProperty(kItemText, Variant::Text(text.view()), {Item(item)});
}
BOOL CKetrovaCtrlDriver::GetBold(LONGLONG item) { return AsBool(GetProperty(kBold, {Item(item)})); }
void CKetrovaCtrlDriver::SetBold(LONGLONG item, BOOL bold) {
  SetProperty(kBold, Variant::Bool(bold != FALSE), {Item(item)});
}
VARIANT CKetrovaCtrlDriver::GetTag(LONGLONG item) {
  Variant tag = GetProperty(kTag, {Item(item)});
  // Only the value field matters. A value that owns what it points at (a text, an object, an
  // array) is freed with the answer, so its field is no item data and must not be handed on.
  const VARTYPE type = VARTYPE(tag.vt & VT_TYPEMASK);
  // The array and by-reference flags are tested on the whole type because the mask strips them: an
  // array of VT_I4, 0x2003, is masked to plain 3.
  const bool owning = (tag.vt & (VT_ARRAY | VT_BYREF)) || type == VT_BSTR || type == VT_UNKNOWN ||
                      type == VT_DISPATCH || type == VT_VARIANT;
  // The result keeps the type VT_EMPTY, so the caller has nothing to free and must read llVal
  // without looking at the type.
  VARIANT raw;
  VariantInit(&raw);
  raw.llVal = owning ? 0 : tag.llVal;
  return raw;
}
void CKetrovaCtrlDriver::SetTag(LONGLONG item, const VARIANT& tag) {
  // The control keeps the value field whatever the type says; an empty type travels safely.
  Variant value;
  value.llVal = tag.llVal;
  SetProperty(kTag, value, {Item(item)});
}
void CKetrovaCtrlDriver::SelectItem(LONGLONG item) { InvokeHelper(kSelectItem, DISPATCH_METHOD, {Item(item)}); }
LONGLONG CKetrovaCtrlDriver::MoveUp() { return AsItem(InvokeHelper(kMoveUp, DISPATCH_METHOD)); }
LONGLONG CKetrovaCtrlDriver::MoveDown() { return AsItem(InvokeHelper(kMoveDown, DISPATCH_METHOD)); }
void CKetrovaCtrlDriver::ActivateTreeControl() { InvokeHelper(kActivateTreeControl, DISPATCH_METHOD); }
void CKetrovaCtrlDriver::SetStyleNonEx(short style) {
  InvokeHelper(kSetStyleNonEx, DISPATCH_METHOD, {Variant::Short(style)});
}
void CKetrovaCtrlDriver::Refresh() { InvokeHelper(kRefresh, DISPATCH_METHOD); }
void CKetrovaCtrlDriver::AboutBox() { InvokeHelper(kAboutBox, DISPATCH_METHOD); }
OLE_COLOR CKetrovaCtrlDriver::GetBackColor() { return OLE_COLOR(AsLong(GetProperty(kBackColor))); }
void CKetrovaCtrlDriver::SetBackColor(OLE_COLOR color) { SetProperty(kBackColor, Variant::Int(LONG(color))); }
OLE_COLOR CKetrovaCtrlDriver::GetForeColor() { return OLE_COLOR(AsLong(GetProperty(kForeColor))); }
void CKetrovaCtrlDriver::SetForeColor(OLE_COLOR color) { SetProperty(kForeColor, Variant::Int(LONG(color))); }
short CKetrovaCtrlDriver::GetBorderStyle() { return AsShort(GetProperty(kBorderStyle)); }
void CKetrovaCtrlDriver::SetBorderStyle(short style) { SetProperty(kBorderStyle, Variant::Short(style)); }
short CKetrovaCtrlDriver::GetAppearance() { return AsShort(GetProperty(kAppearance)); }
void CKetrovaCtrlDriver::SetAppearance(short appearance) { SetProperty(kAppearance, Variant::Short(appearance)); }
IDispatch* CKetrovaCtrlDriver::GetFont() {
  Variant font = GetProperty(kFont);
  if (font.vt != VT_DISPATCH || !font.pdispVal) return nullptr;
  // The local variant drops its reference on return, so the caller gets one of its own.
  font.pdispVal->AddRef();
  return font.pdispVal;
}
void CKetrovaCtrlDriver::SetFont(IDispatch* font) { SetProperty(kFont, Variant::Dispatch(font)); }
BOOL CKetrovaCtrlDriver::GetEnabled() { return AsBool(GetProperty(kEnabled)); }
void CKetrovaCtrlDriver::SetEnabled(BOOL enabled) { SetProperty(kEnabled, Variant::Bool(enabled != FALSE)); }
long CKetrovaCtrlDriver::GetHWnd() { return AsLong(GetProperty(kHWnd)); }
void CKetrovaCtrlDriver::SetHWnd(long window) { SetProperty(kHWnd, Variant::Int(window)); }

// A tag of 0 gives null. Any other number is taken as a node's address, so tags in a tree read
// this way must come from SetNode, and a node must live as long as its item can be clicked.
CKetrovaResultNode* CKetrovaCtrlDriver::GetNode(LONGLONG item) {
  VARIANT tag = GetTag(item);
  return reinterpret_cast<CKetrovaResultNode*>(static_cast<std::intptr_t>(tag.llVal));
}

void CKetrovaCtrlDriver::SetNode(LONGLONG item, CKetrovaResultNode* node) {
  VARIANT tag;
  VariantInit(&tag);
  tag.llVal = static_cast<LONGLONG>(reinterpret_cast<std::intptr_t>(node));
  SetTag(item, tag);
}

// ---- CKetrovaResultNode --------------------------------------------------------------------

bool CKetrovaResultNode::AddUniqueToList(std::vector<IEntity*>& list, IEntity* entity) {
  // Identity is the pointer itself. The list takes no reference, so the entities must stay alive
  // while it is used.
  if (std::find(list.begin(), list.end(), entity) != list.end()) return false;
  list.push_back(entity);
  return true;
}

// Collects depth first. A node with child items adds only what its descendants add, even if it has
// an entity itself; a node without children, or one with no tree or no item handle yet, adds its
// own.
void CKetrovaResultNode::WalkTreeItems(std::vector<IEntity*>& list) {
  CKetrovaCtrlDriver* tree = GetTreeDriver();
  if (tree && m_hItem && tree->GetChildren(m_hItem)) {
    // The recursion goes from node to node, so a child item without a node is passed over with
    // everything below it.
    for (LONGLONG child = tree->GetChild(m_hItem); child; child = tree->GetNext(child))
      if (CKetrovaResultNode* node = tree->GetNode(child)) node->WalkTreeItems(list);
  } else if (m_pEntity) {
    AddUniqueToList(list, m_pEntity);
  }
}

// ---- CKetrovaEventSink ---------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKetrovaEventSink, CCmdTarget)

BEGIN_DISPATCH_MAP(CKetrovaEventSink, CCmdTarget)
  DISP_METHOD(1, "NodeClick", &CKetrovaEventSink::OnNodeClick)
  DISP_METHOD(2, "Expand", &CKetrovaEventSink::OnExpand)
  DISP_METHOD(3, "Collapse", &CKetrovaEventSink::OnCollapse)
  DISP_METHOD(-602, "KeyDown", &CKetrovaEventSink::OnKeyDown)
  DISP_METHOD(-604, "KeyUp", &CKetrovaEventSink::OnKeyUp)
  DISP_METHOD(-603, "KeyPress", &CKetrovaEventSink::OnKeyPress)
  DISP_METHOD(-605, "MouseDown", &CKetrovaEventSink::OnMouseDown)
  DISP_METHOD(-606, "MouseMove", &CKetrovaEventSink::OnMouseMove)
  DISP_METHOD(-607, "MouseUp", &CKetrovaEventSink::OnMouseUp)
  DISP_METHOD(-600, "Click", &CKetrovaEventSink::OnClick)
  DISP_METHOD(-601, "DblClick", &CKetrovaEventSink::OnDblClick)
END_DISPATCH_MAP()

CKetrovaEventSink::CKetrovaEventSink() { EnableAutomation(); }

CKetrovaEventSink::CKetrovaEventSink(CKetrovaCtrlDriver* driver, IUnknown* control, const IID& eventIid)
    : m_pControl(control), m_eventIid(eventIid), m_pDriver(driver) {
  if (m_pControl) m_pControl->AddRef();
  EnableAutomation();
}

CKetrovaEventSink::~CKetrovaEventSink() {
  Unadvise();
  if (m_pControl) m_pControl->Release();
}

IUnknown* CKetrovaEventSink::GetInterfaceHook(const void* iid) {
  // The control's connection point asks for its event interface: this object's dispatch.
  if (iid && *static_cast<const IID*>(iid) == m_eventIid && IsAutomationEnabled()) return GetIDispatch(FALSE);
  return nullptr;
}

int CKetrovaEventSink::Advise() {
  if (!m_pControl || m_dwCookie) return 0;
  // The connection's reference is given back at once: the sink belongs to its page, which
  // deletes it; the connection must not keep it alive.
  DWORD cookie = 0;
  if (FAILED(halvory::com::ConnectSink(m_pControl, m_eventIid, GetIDispatch(FALSE), m_pPoint, cookie))) return 0;
  m_dwCookie = cookie;
  ExternalRelease();
  return 1;
}

int CKetrovaEventSink::Unadvise() {
  if (!m_pPoint || !m_dwCookie) return 0;
  // The point gives back the reference it took at Advise, which Advise returned already.
  ExternalAddRef();
  HRESULT hr = m_pPoint->Unadvise(m_dwCookie);
  // After a refusal the point has released nothing, so the reference added above is taken back
  // here. The cookie and the point are dropped either way, so a second call answers 0 and Advise
  // can connect again.
  if (FAILED(hr)) ExternalRelease();
  m_dwCookie = 0;
  m_pPoint.Reset();
  return SUCCEEDED(hr) ? 1 : 0;
}

void CKetrovaEventSink::OnNodeClick() { OnItemClick(); }

void CKetrovaEventSink::OnClick() { OnItemClick(); }

void CKetrovaEventSink::OnItemClick() {
  if (!m_pDriver) return;
  LONGLONG item = m_pDriver->GetSelectedItem();
  if (!item) return;
  CKetrovaResultNode* node = m_pDriver->GetNode(item);
  if (!node) return;
  // A node other than the last one is activated at once. A second click on the same node activates
  // a leaf again, but an inner node only when the host's selection no longer matches its entities,
  // which spares selecting a large subtree anew.
  if (node != m_pDriver->m_pLastNode) {
    node->Activate();
    m_pDriver->m_pLastNode = node;
  } else if (!m_pDriver->GetChildren(item) || SelectionDiffers(node)) {
    node->Activate();
  }
}

// Without an open document or a selection manager there is nothing to compare and the answer is
// false, so OnItemClick leaves the inner node alone.
bool CKetrovaEventSink::SelectionDiffers(CKetrovaResultNode* node) {
  CCvApp* app = GetToolApp();
  CCvModelDoc* wrapper = app ? app->GetActiveDoc() : nullptr;
  if (!wrapper) return false;
  ComPtr<IModelDoc2> document = ComPtr<IModelDoc2>::Attach(wrapper->GetModelDoc2());
  ComPtr<ISelectionMgr> manager;
  if (!document || FAILED(document->GetSelectionManager(manager.Put())) || !manager) return false;
  long count = 0;
  manager->GetSelectedObjectCount2(-1, &count);
  std::vector<IEntity*> entities;
  node->WalkTreeItems(entities);
  // The walk lists each entity once, so unequal counts settle it: three entities against two
  // selected objects differ. The max keeps a negative count from becoming a huge size_t.
  if (size_t(std::max(count, 0L)) != entities.size()) return true;
  // Selection indexes start at 1. With equal counts, one selected entity outside the node's list
  // is enough to differ; an object that cannot be fetched or has no IEntity is passed over and
  // does not count as a difference.
  for (long i = 1; i <= count; ++i) {
    ComPtr<IUnknown> object;
    if (FAILED(manager->GetSelectedObject6(i, -1, object.Put())) || !object) continue;
    ComPtr<IEntity> entity = object.As<IEntity>();
    if (!entity) continue;
    if (std::find(entities.begin(), entities.end(), entity.Get()) == entities.end()) return true;
  }
  return false;
}
