// What add-ins show in the stand-in host: the command manager of each add-in with its command
// groups and items, and the task panes with their controls. cvhost and the tests read them
// here, press items and ask their enable states as the host's window would.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/com/ComBase.h"
#include "platform/com/Dispatch.h"
#include "platform/host/ICommandManager.h"
#include "platform/host/ITaskpaneView.h"
#include "platform/win/WinTypes.h"

struct MSG;

namespace halvory::host {

class HostApplication;
using com::ComPtr;

struct CommandItemRecord {
  bool separator = false;
  std::string name, hint, toolTip, callback, enableCallback;
  long position = -1;
  long imageIndex = -1;
  long userId = 0;
  long option = 0;
};

class HostCommandGroup final : public com::ComObject<ICommandGroup> {
 public:
  HostCommandGroup(long userId, std::string title, std::string toolTip, std::string hint, long position)
      : m_userId(userId), m_title(std::move(title)), m_toolTip(std::move(toolTip)), m_hint(std::move(hint)),
        m_position(position) {}
  // A removed group answers no more requests.
  void Detach() { m_removed = true; }

  long UserId() const { return m_userId; }
  const std::string& Title() const { return m_title; }
  const std::string& ToolTip() const { return m_toolTip; }
  const std::string& Hint() const { return m_hint; }
  long Position() const { return m_position; }
  const std::map<long, long>& Options() const { return m_options; }
  long DocumentTypes() const { return m_documentTypes; }
  bool HideInMenus() const { return m_hideInMenus; }
  bool HideInToolbar() const { return m_hideInToolbar; }
  const std::string& SmallIconList() const { return m_smallIconList; }
  const std::string& LargeIconList() const { return m_largeIconList; }
  const std::string& SmallMainIcon() const { return m_smallMainIcon; }
  const std::string& LargeMainIcon() const { return m_largeMainIcon; }
  const std::vector<CommandItemRecord>& Items() const { return m_items; }
  bool Active() const { return m_active; }
  const CommandItemRecord* FindItem(long userId) const;

  HRESULT SetOption(long option, long value) override;
  HRESULT SetDocumentTypes(long bits) override;
  HRESULT SetHideInMenus(VARIANT_BOOL hide) override;
  HRESULT SetHideInToolbar(VARIANT_BOOL hide) override;
  HRESULT SetSmallIconList(BSTR path) override;
  HRESULT SetLargeIconList(BSTR path) override;
  HRESULT SetSmallMainIcon(BSTR path) override;
  HRESULT SetLargeMainIcon(BSTR path) override;
  HRESULT AddCommandItem2(BSTR name, long position, BSTR hint, BSTR toolTip, long imageIndex, BSTR callback,
                          BSTR enableCallback, long userId, long menuToolbarOption, long* index) override;
  HRESULT AddSpacer(long position, long* index) override;
  HRESULT Activate(VARIANT_BOOL* ok) override;

 private:
  long Insert(CommandItemRecord item);
  long m_userId;
  std::string m_title, m_toolTip, m_hint;
  long m_position;
  std::map<long, long> m_options;
  long m_documentTypes = 0;
  bool m_hideInMenus = false, m_hideInToolbar = false;
  std::string m_smallIconList, m_largeIconList, m_smallMainIcon, m_largeMainIcon;
  std::vector<CommandItemRecord> m_items;
  bool m_active = false;
  bool m_removed = false;
};

class HostCommandManager final : public com::ComObject<ICommandManager> {
 public:
  explicit HostCommandManager(long cookie) : m_cookie(cookie) {}
  long Cookie() const { return m_cookie; }
  const std::vector<ComPtr<HostCommandGroup>>& Groups() const { return m_groups; }
  HostCommandGroup* FindGroup(long userId) const;
  void DetachAll();

  HRESULT CreateCommandGroup(long userId, BSTR title, BSTR toolTip, BSTR hint, long position,
                             ICommandGroup** group) override;
  HRESULT RemoveCommandGroup(long userId, VARIANT_BOOL* ok) override;
  HRESULT GetCommandGroup(long userId, ICommandGroup** group) override;

 private:
  long m_cookie;
  std::vector<ComPtr<HostCommandGroup>> m_groups;
};

// A task pane has a window of its own (kPaneWidth x kPaneHeight at first) in which it sites its
// control: the control's window becomes a child of the pane's window with the pane's client
// bounds, follows the pane's size and is asked to draw; key messages of the pane's windows pass
// the control's pre-translation first. Deleting the pane closes the control (its window goes)
// before the pane lets the control go.
class HostTaskpaneView final : public com::ComObject<ITaskpaneView> {
 public:
  static constexpr int kPaneWidth = 300;
  static constexpr int kPaneHeight = 700;
  HostTaskpaneView(long number, std::string bitmap, std::string toolTip);
  ~HostTaskpaneView() override;
  long Number() const { return m_number; }
  // The pane's window (null once the pane is deleted).
  HWND Window() const { return m_window; }
  // The control's window, when the control sited itself in the pane.
  HWND ControlWindow() const;
  // The user resizing the pane: the control follows and is asked to draw again.
  bool UserResize(int width, int height);
  // How often the pane asked its control to draw.
  int DrawRequests() const { return m_drawRequests; }
  // Called by the pane's window: its size changed; a key message waits for the control.
  void OnPaneSize();
  bool TranslateForControl(MSG* msg, HWND* asked);
  const std::string& Bitmap() const { return m_bitmap; }
  const std::string& ToolTip() const { return m_toolTip; }
  const std::string& ProgId() const { return m_progId; }
  bool Deleted() const { return m_deleted; }
  IUnknown* Control() const { return m_control.Get(); }
  // The host's own close of the pane (at shut-down): the control is let go.
  void Drop();

  HRESULT AddControl(BSTR progId, BSTR licenseKey, IUnknown** control) override;
  HRESULT DeleteView(VARIANT_BOOL* ok) override;
  HRESULT GetControl(IUnknown** control) override;

 private:
  void Redraw();
  long m_number;
  std::string m_bitmap, m_toolTip, m_progId;
  ComPtr<IUnknown> m_control;
  bool m_deleted = false;
  HWND m_window = nullptr;
  int m_drawRequests = 0;
};

class HostAddInUi {
 public:
  explicit HostAddInUi(HostApplication* app) : m_app(app) {}
  HostAddInUi(const HostAddInUi&) = delete;
  HostAddInUi& operator=(const HostAddInUi&) = delete;
  ~HostAddInUi();

  // The manager of an add-in's cookie, made on first use.
  HostCommandManager* ManagerOf(long cookie);
  const std::vector<ComPtr<HostCommandManager>>& Managers() const { return m_managers; }
  // Every pane ever created, oldest first (deleted ones included).
  const std::vector<ComPtr<HostTaskpaneView>>& Panes() const { return m_panes; }
  std::vector<HostTaskpaneView*> OpenPanes() const;
  HostTaskpaneView* NewPane(std::string bitmap, std::string toolTip);

  // Presses an item of a group of the add-in with `cookie`: calls the item's callback by name
  // on the add-in's automation object. False with the reason in `error`.
  bool Press(long cookie, long groupId, long itemUserId, std::string& error);
  // The item's enable state as the host asks it: its enable callback's answer (1 enabled,
  // 0 greyed), 1 without an enable callback, -1 when the callback cannot be called.
  long EnableState(long cookie, const CommandItemRecord& item);

  bool commandInProgress = false;
  struct HelpCall {
    std::string file;
    long topic;
  };
  std::vector<HelpCall> helpCalls;

  // At the host's shut-down: groups stop answering, panes let go of their controls.
  void DropAll();
  // An add-in that was unloaded: its command groups leave the window and stop answering.
  void Forget(long cookie);

 private:
  HostApplication* m_app;
  std::vector<ComPtr<HostCommandManager>> m_managers;
  std::vector<ComPtr<HostTaskpaneView>> m_panes;
};

}  // namespace halvory::host
