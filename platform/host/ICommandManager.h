// The host's command manager: groups of commands that an add-in shows in the host's menus and
// toolbar. Each command names a method of the add-in's automation object as its callback and,
// optionally, a second method that answers whether the command is enabled; the host calls
// them by name through the object the add-in registered (ICorvane::SetAddInCallbackInfo).
#pragma once

#include "platform/com/ComBase.h"

struct ICommandGroup;

struct ICommandManager : IUnknown {
  HALVORY_IID("{4C7B1D2E-8F3A-4E61-9B0D-2A5C6E7F8091}")
  // A new, empty group with the add-in's own identifier. A group with that identifier that
  // already exists is answered instead (with its items).
  virtual HRESULT CreateCommandGroup(long userId, BSTR title, BSTR toolTip, BSTR hint,
                                     long position, ICommandGroup** group) = 0;
  // `ok` is true when a group with the identifier existed and is gone.
  virtual HRESULT RemoveCommandGroup(long userId, VARIANT_BOOL* ok) = 0;
  // Null (S_OK) when no group has the identifier.
  virtual HRESULT GetCommandGroup(long userId, ICommandGroup** group) = 0;
};

struct ICommandGroup : IUnknown {
  HALVORY_IID("{9E2A4B6C-1D3F-4A57-8C9E-0B1D2F3A4C5E}")
  // Display options by number; the host keeps the last value given for each.
  virtual HRESULT SetOption(long option, long value) = 0;
  // Bits of the document types (and the empty window) the group shows in.
  virtual HRESULT SetDocumentTypes(long bits) = 0;
  virtual HRESULT SetHideInMenus(VARIANT_BOOL hide) = 0;
  virtual HRESULT SetHideInToolbar(VARIANT_BOOL hide) = 0;
  // Image files: the items' strips (one image per index, side by side) and the group's icon.
  virtual HRESULT SetSmallIconList(BSTR path) = 0;
  virtual HRESULT SetLargeIconList(BSTR path) = 0;
  virtual HRESULT SetSmallMainIcon(BSTR path) = 0;
  virtual HRESULT SetLargeMainIcon(BSTR path) = 0;
  // Adds an item at `position` (-1: at the end); `index` receives its place. An empty
  // enable-callback name means the item is always enabled.
  virtual HRESULT AddCommandItem2(BSTR name, long position, BSTR hint, BSTR toolTip,
                                  long imageIndex, BSTR callback, BSTR enableCallback,
                                  long userId, long menuToolbarOption, long* index) = 0;
  virtual HRESULT AddSpacer(long position, long* index) = 0;
  // Shows the group; `ok` false when it has no items.
  virtual HRESULT Activate(VARIANT_BOOL* ok) = 0;
};
