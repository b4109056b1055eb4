// Driving the result tree (the Ketrova control on a tool page) by dispatch id, the result
// nodes the tools hang on its items, and the sink that turns a click on an item into a
// selection of the item's model entities in the host.
#pragma once

#include <vector>

#include "platform/com/ConnectionPoint.h"
#include "platform/host/IEntity.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CString.h"
#include "ui/OleDispatchDriver.h"

class CKetrovaResultNode;

class CKetrovaCtrlDriver : public COleDispatchDriver {
 public:
  CKetrovaCtrlDriver() = default;
  // Takes over one reference on the control's dispatch interface.
  explicit CKetrovaCtrlDriver(IDispatch* control);

  OLE_COLOR GetTextColor();
  void SetTextColor(OLE_COLOR color);
  LONGLONG Add(const CString& text, LONGLONG parent, short image, short selectedImage);
  void Clear();
  long GetCount();
  long GetChildren(LONGLONG item);
  LONGLONG GetChild(LONGLONG item);
  LONGLONG GetNext(LONGLONG item);
  LONGLONG GetPrevious(LONGLONG item);
  LONGLONG GetSelectedItem();
  LONGLONG GetRootItem();
  void SetLabelEdit(BOOL edit);
  void ShowToolTips(BOOL show);
  void SetStyle(short style);
  void RemoveStyle(short style);
  CString GetItemText(LONGLONG item);
  void SetItemText(LONGLONG item, const CString& text);
  BOOL GetBold(LONGLONG item);
  void SetBold(LONGLONG item, BOOL bold);
  // The item's data travels in the variant's 8-byte value field, whatever its type.
  VARIANT GetTag(LONGLONG item);
  void SetTag(LONGLONG item, const VARIANT& tag);
  void SelectItem(LONGLONG item);
  // Move the selected item with its subtree before its previous (after its next) sibling and
  // answer its new handle; an item with no such sibling stays and answers its own handle.
  LONGLONG MoveUp();
  LONGLONG MoveDown();
  // Gives the tree window the keyboard focus.
  void ActivateTreeControl();
  // Adds window style bits to the tree window (0x20 keeps the selection shown without focus).
  void SetStyleNonEx(short style);
  void Refresh();
  void AboutBox();
  OLE_COLOR GetBackColor();
  void SetBackColor(OLE_COLOR color);
  OLE_COLOR GetForeColor();
  void SetForeColor(OLE_COLOR color);
  short GetBorderStyle();
  void SetBorderStyle(short style);
  short GetAppearance();
  void SetAppearance(short appearance);
  IDispatch* GetFont();  // the caller releases it
  void SetFont(IDispatch* font);
  BOOL GetEnabled();
  void SetEnabled(BOOL enabled);
  long GetHWnd();
  void SetHWnd(long window);

  // Result nodes kept as item tags (in-process pointers).
  CKetrovaResultNode* GetNode(LONGLONG item);
  void SetNode(LONGLONG item, CKetrovaResultNode* node);

  IDispatch* m_pControl = nullptr;                // the same control, for the event sink
  CKetrovaResultNode* m_pLastNode = nullptr;      // activated by the last click
};

// What a tool hangs on a tree item. Entities are kept as the host's entity interface
// (IEntity), which is how the host's selection is compared with them.
class CKetrovaResultNode {
 public:
  virtual ~CKetrovaResultNode() = default;
  // Selects and highlights the node's entities in the host.
  virtual void Activate() = 0;
  // Adds the entities of the node's subtree to the list (each once).
  virtual void WalkTreeItems(std::vector<IEntity*>& list);
  // The driver of the tree the node lives in.
  virtual CKetrovaCtrlDriver* GetTreeDriver() = 0;

  // Appends the pointer unless the list has it already; true when it was appended.
  static bool AddUniqueToList(std::vector<IEntity*>& list, IEntity* entity);

  LONGLONG m_hItem = 0;         // the node's tree item
  IEntity* m_pEntity = nullptr;  // the node's entity, null for inner nodes; not owned
};

class CKetrovaEventSink : public CCmdTarget {
  DECLARE_DYNCREATE(CKetrovaEventSink)

 public:
  CKetrovaEventSink();
  // Keeps one reference on the control's IUnknown; the driver is not owned.
  CKetrovaEventSink(CKetrovaCtrlDriver* driver, IUnknown* control, const IID& eventIid);
  ~CKetrovaEventSink() override;

  // Connects to the control's events; 0 when the control or its event point is missing.
  int Advise();
  int Unadvise();
  DWORD GetCookie() const { return m_dwCookie; }

  // Events (dispatch ids of the control's event interface).
  void OnNodeClick();
  void OnExpand(LONGLONG item) {}
  void OnCollapse(LONGLONG item) {}
  // Key codes come by reference (a VT_I2 | VT_BYREF variant).
  void OnKeyDown(VARIANT* key, short shift) {}
  void OnKeyUp(VARIANT* key, short shift) {}
  void OnKeyPress(VARIANT* key) {}
  void OnMouseDown(short button, short shift, long x, long y) {}
  void OnMouseMove(short button, short shift, long x, long y) {}
  void OnMouseUp(short button, short shift, long x, long y) {}
  void OnClick();
  void OnDblClick() {}

  // Whether the host's selection differs from the node's entities.
  bool SelectionDiffers(CKetrovaResultNode* node);

  DECLARE_DISPATCH_MAP()

 protected:
  IUnknown* GetInterfaceHook(const void* iid) override;
  // What NodeClick and Click do: here, activating the selected item's result node.
  virtual void OnItemClick();
  CKetrovaCtrlDriver* GetDriver() const { return m_pDriver; }

 private:

  IUnknown* m_pControl = nullptr;
  IID m_eventIid{};
  DWORD m_dwCookie = 0;
  CKetrovaCtrlDriver* m_pDriver = nullptr;
  halvory::com::ComPtr<IConnectionPoint> m_pPoint;
};
