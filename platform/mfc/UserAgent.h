// The user agent: whoever answers what a person would answer. Every modal run (message
// boxes, DoModal, file and folder dialogs) asks the process's current agent. Tests install a
// ScriptedUserAgent with the answers and actions they expect; without one, a DefaultUserAgent
// takes the default button, OKs dialogs and cancels file and folder choices. Both record
// everything they were shown.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/mfc/CString.h"
#include "platform/mfc/UiTypes.h"

class CDialog;

namespace halvory::platform {

struct MessageBoxRequest {
  std::string text;
  std::string caption;
  UINT type = MB_OK;
};

struct FileDialogRequest {
  bool open = true;  // false: a save dialog
  std::string title;
  std::string defaultExtension;
  std::string fileName;
  std::string filter;  // "Text (*.txt)|*.txt||"
  std::string initialFolder;
  DWORD flags = 0;
};

// A file the user chose in a file chooser that also offers the model's configurations (the
// host's open-file dialog); an empty configuration: the one the file opens in.
struct FileChoice {
  std::string path;
  std::string configuration;
};

struct MenuChoice {
  UINT id = 0;
  std::string text;
  bool enabled = true;
  bool checked = false;
  // The item's own check-mark images (SetMenuItemBitmaps); null: the system's marks.
  HBITMAP checkedBitmap = nullptr;
  HBITMAP uncheckedBitmap = nullptr;
};

// A pop-up menu's commands (separators and sub-menus left out).
struct MenuRequest {
  std::vector<MenuChoice> items;
  // Where the menu opens, in screen coordinates.
  POINT at{0, 0};
};

struct FolderDialogRequest {
  std::string title;
  std::string startFolder;
};

// A tool tip that showed its tip: the tool's window (and its control id), the tool id (0: the
// whole window) and the text shown.
struct ToolTipNotice {
  HWND window = nullptr;
  int controlId = 0;
  UINT_PTR toolId = 0;
  std::string text;
};

// The standard colour dialog: the colour it opens on and its CC_ flags.
struct ColourDialogRequest {
  COLORREF initial = 0;
  DWORD flags = 0;
};

class UserAgent {
 public:
  virtual ~UserAgent() = default;
  // Answers IDOK, IDCANCEL, IDYES, IDNO, ... (one of the buttons of the box's type).
  virtual int AnswerMessageBox(const MessageBoxRequest& request) = 0;
  // Acts on a dialog whose window and controls exist and whose OnInitDialog has run: fills
  // fields, checks buttons, presses a button. Ending the dialog is up to the actions; a
  // dialog left open afterwards is cancelled by DoModal.
  virtual void RunDialog(CDialog& dialog) = 0;
  // Told how the dialog ended (its DoModal result).
  virtual void DialogEnded(CDialog& dialog, INT_PTR result) {}
  // The chosen path, or nothing for cancel.
  virtual std::optional<std::string> ChooseFile(const FileDialogRequest& request) = 0;
  virtual std::optional<std::string> ChooseFolder(const FolderDialogRequest& request) = 0;
  // A model file with its configuration (the host's open-file dialog); by default the file
  // ChooseFile answers, in the configuration it opens in.
  virtual std::optional<FileChoice> ChooseModelFile(const FileDialogRequest& request);
  // The command picked from a pop-up menu; 0 dismisses it.
  virtual UINT ChooseMenuItem(const MenuRequest& request) { return 0; }
  // The chosen colour, or nothing for cancel.
  virtual std::optional<COLORREF> ChooseColour(const ColourDialogRequest& request) { return std::nullopt; }
  // Told of every tool tip shown (nothing to answer).
  virtual void TipShown(const ToolTipNotice& notice) {}
};

// The default button of a message box type (MB_DEFBUTTONn picks among the type's buttons).
int DefaultMessageBoxAnswer(UINT type);
// Whether `answer` is one of the buttons of the box type.
bool IsMessageBoxAnswer(UINT type, int answer);

// What an agent was asked and what it answered.
struct UserAgentEvent {
  // ToolTip: text the tip, type the tool id, answer the tool window's control id.
  enum class Kind { MessageBox, Dialog, FileDialog, FolderDialog, Menu, ColourDialog, ToolTip };
  Kind kind = Kind::MessageBox;
  std::string text;     // message text; dialog caption; file/folder dialog title; menu texts
  std::string caption;  // message box caption
  UINT type = 0;        // message box type; dialog template id
  INT_PTR answer = 0;   // button / DoModal result / IDOK or IDCANCEL for file, folder, colour
  std::string path;     // chosen file or folder
  COLORREF colour = 0;  // colour dialog: the colour it opened on, then the chosen one on OK
};

class RecordingUserAgent : public UserAgent {
 public:
  const std::vector<UserAgentEvent>& Events() const { return m_events; }
  std::vector<std::string> MessageBoxTexts() const;
  void ClearEvents() { m_events.clear(); }
  void DialogEnded(CDialog& dialog, INT_PTR result) override;
  void TipShown(const ToolTipNotice& notice) override;

 protected:
  void Record(UserAgentEvent event) { m_events.push_back(std::move(event)); }
  void RecordDialog(CDialog& dialog);

 private:
  std::vector<UserAgentEvent> m_events;
};

class DefaultUserAgent : public RecordingUserAgent {
 public:
  int AnswerMessageBox(const MessageBoxRequest& request) override;
  // Presses OK (the default button).
  void RunDialog(CDialog& dialog) override;
  std::optional<std::string> ChooseFile(const FileDialogRequest& request) override;
  std::optional<std::string> ChooseFolder(const FolderDialogRequest& request) override;
  // Dismisses the menu (answers 0).
  UINT ChooseMenuItem(const MenuRequest& request) override;
  // Cancels the colour dialog.
  std::optional<COLORREF> ChooseColour(const ColourDialogRequest& request) override;
};

// Steps a scripted agent performs on a dialog, in order. A step that cannot be done (no such
// control, a disabled one, a control that does not take the action) is recorded as a
// problem and the script goes on.
class DialogScript {
 public:
  using Custom = std::function<void(CDialog&)>;
  struct Step {
    enum class Kind { SetText, Check, Select, Click, SelectPage, Custom };
    Kind kind;
    int id = 0;
    int value = 0;
    std::string text;
    Custom custom;
  };

  // Only a dialog of this template answers to the script (0: any dialog).
  explicit DialogScript(UINT templateId = 0) : m_templateId(templateId) {}
  DialogScript& SetText(int id, std::string text);
  DialogScript& Check(int id, int state = BST_CHECKED_VALUE);
  DialogScript& Select(int id, int index);
  // Presses a button; IDOK and IDCANCEL work even without a button (Enter and Esc).
  DialogScript& Click(int id);
  DialogScript& SelectPage(int index);
  DialogScript& Do(Custom action);

  UINT TemplateId() const { return m_templateId; }
  const std::vector<Step>& Steps() const { return m_steps; }

  static constexpr int BST_CHECKED_VALUE = 1;

 private:
  UINT m_templateId;
  std::vector<Step> m_steps;
};

class ScriptedUserAgent : public RecordingUserAgent {
 public:
  // Queue of expected requests, answered in order. `textPart`, when given, must occur in the
  // message box text.
  ScriptedUserAgent& ExpectMessageBox(int answer, std::string textPart = {});
  ScriptedUserAgent& ExpectDialog(DialogScript script);
  ScriptedUserAgent& ExpectFile(std::optional<std::string> path);
  // A file with the configuration the user chose with it (file choosers without
  // configurations get the path alone).
  ScriptedUserAgent& ExpectFile(std::string path, std::string configuration);
  ScriptedUserAgent& ExpectFolder(std::optional<std::string> path);
  // Picks command `id` (0: dismiss) from the next pop-up menu.
  ScriptedUserAgent& ExpectMenu(UINT id);
  // Picks `colour` in (nothing: cancels) the next colour dialog.
  ScriptedUserAgent& ExpectColour(std::optional<COLORREF> colour);

  int AnswerMessageBox(const MessageBoxRequest& request) override;
  void RunDialog(CDialog& dialog) override;
  std::optional<std::string> ChooseFile(const FileDialogRequest& request) override;
  std::optional<FileChoice> ChooseModelFile(const FileDialogRequest& request) override;
  std::optional<std::string> ChooseFolder(const FolderDialogRequest& request) override;
  UINT ChooseMenuItem(const MenuRequest& request) override;
  std::optional<COLORREF> ChooseColour(const ColourDialogRequest& request) override;

  // Requests nobody scripted, answers that did not fit and steps that could not be done.
  // A request without a matching script entry is answered as the default agent would.
  const std::vector<std::string>& Problems() const { return m_problems; }
  std::size_t Pending() const { return m_queue.size(); }

 private:
  struct MessageBoxAnswer {
    int answer;
    std::string textPart;
  };
  struct FileAnswer {
    std::optional<std::string> path;
    std::string configuration;
  };
  struct FolderAnswer {
    std::optional<std::string> path;
  };
  struct MenuAnswer {
    UINT id;
  };
  struct ColourAnswer {
    std::optional<COLORREF> colour;
  };
  using Entry = std::variant<MessageBoxAnswer, DialogScript, FileAnswer, FolderAnswer, MenuAnswer, ColourAnswer>;

  void Problem(std::string text) { m_problems.push_back(std::move(text)); }
  void RunStep(CDialog& dialog, const DialogScript::Step& step);

  std::deque<Entry> m_queue;
  std::vector<std::string> m_problems;
  DefaultUserAgent m_fallback;
};

// The process's current agent (a default agent until one is set).
UserAgent& CurrentUserAgent();
// Installs `agent` (null: back to the default) and answers the one it replaces.
UserAgent* SetUserAgent(UserAgent* agent);
void ResetUserAgent();

class ScopedUserAgent {
 public:
  explicit ScopedUserAgent(UserAgent& agent) : m_previous(SetUserAgent(&agent)) {}
  ~ScopedUserAgent() { SetUserAgent(m_previous); }
  ScopedUserAgent(const ScopedUserAgent&) = delete;
  ScopedUserAgent& operator=(const ScopedUserAgent&) = delete;

 private:
  UserAgent* m_previous;
};

// The caption AfxMessageBox gives its boxes (the application's name).
void SetAppName(std::string name);
const std::string& GetAppName();

}  // namespace halvory::platform

int AfxMessageBox(LPCTSTR text, UINT type = MB_OK, UINT helpId = 0);
// The text is string `idPrompt` of the current resource source. A missing string shows
// nothing and answers 0 (the reason is in halvory::platform::LastResourceError()).
int AfxMessageBox(UINT idPrompt, UINT type = MB_OK, UINT helpId = UINT(-1));
int MessageBox(HWND hWnd, LPCTSTR text, LPCTSTR caption, UINT type);
