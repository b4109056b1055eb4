// A Ketrova control made directly (as its factory makes it), driven only through its
// dispatch interface by dispatch id, with a sink that records the events it fires.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/ConnectionPoint.h"
#include "platform/com/Dispatch.h"
#include "treecontrol/CKetrovaCtrl.h"

namespace halvory::test {

using com::Variant;

// One event as the sink received it: its dispatch id and its arguments in the order Arg gives
// them.
struct FiredEvent {
  DISPID id;
  std::vector<LONGLONG> items;  // the I8 arguments
};

// Holds the reference that comes with creating the control and gives it up in the destructor.
// Setup runs in a fixed order: control, optional window, dispatch interface, then sink.
class KetrovaDriver {
 public:
  // `window` false leaves the control without its window (and so without its tree).
  explicit KetrovaDriver(bool window = true) : m_control(new CKetrovaCtrl) {
    if (window) {
      EXPECT_TRUE(m_control->CreateControl(nullptr, CRect(0, 0, 200, 200), 0));
    }
    // FALSE asks for the interface without an added reference, so m_dispatch is borrowed and is
    // not released here.
    m_dispatch = m_control->GetIDispatch(FALSE);
    m_sink = com::ComPtr<com::EventSink>::Attach(new com::EventSink(DIID_IKetrovaEvents, [this](com::DispatchCall& c) {
      FiredEvent e{c.Id(), {}};
      for (UINT i = 0; i < c.ArgCount(); ++i) e.items.push_back(c.Arg(i)->llVal);
      // Stored before onEvent runs, so a handler already finds the event in Events(). It receives
      // the local copy, which stays valid even if it clears the list.
      m_events.push_back(e);
      if (onEvent) onEvent(e);
      return S_OK;
    }));
    EXPECT_EQ(com::ConnectSink(m_dispatch, DIID_IKetrovaEvents, m_sink.Get(), m_point, m_cookie), S_OK);
  }
  ~KetrovaDriver() {
    // Disconnects the sink first, because its callback captures this driver.
    if (m_point) m_point->Unadvise(m_cookie);
    if (m_control) m_control->ExternalRelease();
  }
  // The sink's callback holds the address of this object, so a copy would leave events going to
  // the first driver.
  KetrovaDriver(const KetrovaDriver&) = delete;
  KetrovaDriver& operator=(const KetrovaDriver&) = delete;

  CKetrovaCtrl* Control() const { return m_control; }
  // Goes through m_control, so it must not be called after Forget().
  CxTreeCtrl* Tree() const { return m_control->GetTree(); }
  IDispatch* Dispatch() const { return m_dispatch; }
  // The driver no longer owns a reference (an event handler released it).
  void Forget() { m_control = nullptr; }

  // A failed call marks the test as failed but does not stop it; the caller then gets whatever
  // result holds.
  Variant Call(DISPID id, std::initializer_list<Variant> args = {}) {
    Variant result;
    EXPECT_EQ(com::InvokeMember(m_dispatch, id, DISPATCH_METHOD, args, &result), S_OK) << "dispid " << id;
    return result;
  }
  // These properties take the item handle as their index argument.
  Variant Get(DISPID id, LONGLONG item) {
    Variant result;
    EXPECT_EQ(com::InvokeMember(m_dispatch, id, DISPATCH_PROPERTYGET, {Variant::Long64(item)}, &result), S_OK)
        << "dispid " << id;
    return result;
  }
  void Put(DISPID id, LONGLONG item, const Variant& value) {
    EXPECT_EQ(com::PutProperty(m_dispatch, id, value, {Variant::Long64(item)}), S_OK) << "dispid " << id;
  }

  // Returns the new item's handle; a parent of 0 makes it a root item.
  LONGLONG Add(const std::string& text, LONGLONG parent = 0, SHORT image = 0, SHORT selectedImage = 0) {
    return Call(dispidAdd, {Variant::Text(text), Variant::Long64(parent), Variant::Short(image),
                            Variant::Short(selectedImage)})
        .llVal;
  }
  // Serves the navigation methods that take one handle and return one, where callers read 0 as the
  // end.
  LONGLONG Item(DISPID navigation, LONGLONG item) { return Call(navigation, {Variant::Long64(item)}).llVal; }
  std::string Text(LONGLONG item) { return Get(dispidItemText, item).ToText(); }
  void Select(LONGLONG item) { Call(dispidSelectItem, {Variant::Long64(item)}); }
  LONGLONG Selected() { return Call(dispidGetSelectedItem).llVal; }
  LONG Count() { return Call(dispidGetCount).lVal; }

  // Narrows to pointer width first, so the cast to a handle is between equal sizes.
  static HTREEITEM H(LONGLONG item) { return reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(item)); }

  std::vector<FiredEvent>& Events() { return m_events; }
  std::vector<DISPID> EventIds() const {
    std::vector<DISPID> ids;
    for (const FiredEvent& e : m_events) ids.push_back(e.id);
    return ids;
  }
  std::function<void(const FiredEvent&)> onEvent;

 private:
  CKetrovaCtrl* m_control;
  IDispatch* m_dispatch = nullptr;
  com::ComPtr<com::EventSink> m_sink;
  com::ComPtr<IConnectionPoint> m_point;
  DWORD m_cookie = 0;
  std::vector<FiredEvent> m_events;
};

}  // namespace halvory::test
