/*
 * Answers, without a person, the requests that modal user interface makes. The message box
 * functions at the end fill in a request and pass it to the current agent, which picks an answer,
 * records an event and returns it. The default agent decides from the request alone. The scripted
 * agent looks only at the front of one queue shared by all kinds of request: a fitting entry is
 * removed and used, while one of another kind stays there and the request is noted as a problem.
 * Expectations must therefore be queued in the order the program will ask.
 */
#include "platform/mfc/UserAgent.h"

#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/UiState.h"


namespace halvory::platform {

namespace {

// The buttons of each message box type, in order.
std::vector<int> ButtonsOf(UINT type) {
  // The type word also carries icon, default button and modality bits, so it is masked first:
  // 0x124 (MB_YESNO, question icon, second button) gives 4, hence Yes and No.
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
      return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
      return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
      return {IDYES, IDNO};
    case MB_RETRYCANCEL:
      return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE:
      return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    // Unknown types get a lone OK button, so the list is never empty and DefaultMessageBoxAnswer
    // can fall back on index 0.
    default:
      return {IDOK};
  }
}

std::string g_appName;

// Supplies the verb for RunStep's "cannot ... control" message; page and custom steps return from
// RunStep before they would need one.
const char* KindName(DialogScript::Step::Kind kind) {
  switch (kind) {
    case DialogScript::Step::Kind::SetText:
      return "set text of";
    case DialogScript::Step::Kind::Check:
      return "check";
    case DialogScript::Step::Kind::Select:
      return "select in";
    case DialogScript::Step::Kind::Click:
      return "click";
    default:
      return "act on";
  }
}

}  // namespace

int DefaultMessageBoxAnswer(UINT type) {
  std::vector<int> buttons = ButtonsOf(type);
  // The default button bits become a zero-based index: 0x104 gives 1, which is IDNO for MB_YESNO.
  // An index past the last button, such as 0x200 with MB_OK, falls back to the first.
  std::size_t def = (type & MB_DEFMASK) >> 8;
  return buttons[def < buttons.size() ? def : 0];
}

// Lets the scripted agent refuse an answer the box does not offer, such as IDCANCEL for MB_YESNO.
bool IsMessageBoxAnswer(UINT type, int answer) {
  for (int b : ButtonsOf(type))
    if (b == answer) return true;
  return false;
}

std::vector<std::string> RecordingUserAgent::MessageBoxTexts() const {
  std::vector<std::string> texts;
  for (const auto& e : m_events)
    if (e.kind == UserAgentEvent::Kind::MessageBox) texts.push_back(e.text);
  return texts;
}

// Runs before anything acts on the dialog, so its event precedes those of message boxes opened
// from it. The result is not known yet; -1 stands in until DialogEnded fills it in.
void RecordingUserAgent::RecordDialog(CDialog& dialog) {
  UserAgentEvent e;
  e.kind = UserAgentEvent::Kind::Dialog;
  CString caption;
  dialog.GetWindowText(caption);
  e.text = caption.str();
  e.type = dialog.GetTemplateId();
  e.answer = -1;
  Record(std::move(e));
}

// Searches from the newest event back, because other events may have followed the dialog's own and
// an earlier run of the same template must keep its result. If no event matches, for instance
// after ClearEvents, nothing changes.
void RecordingUserAgent::DialogEnded(CDialog& dialog, INT_PTR result) {
  for (auto it = m_events.rbegin(); it != m_events.rend(); ++it)
    if (it->kind == UserAgentEvent::Kind::Dialog && it->type == dialog.GetTemplateId()) {
      it->answer = result;
      return;
    }
}

void RecordingUserAgent::TipShown(const ToolTipNotice& notice) {
  UserAgentEvent e;
  e.kind = UserAgentEvent::Kind::ToolTip;
  e.text = notice.text;
  e.type = UINT(notice.toolId);
  e.answer = notice.controlId;
  Record(std::move(e));
}

// DefaultUserAgent ---------------------------------------------------------------------------

int DefaultUserAgent::AnswerMessageBox(const MessageBoxRequest& request) {
  int answer = DefaultMessageBoxAnswer(request.type);
  // The values are positional (kind, text, caption, type, answer, path), so reordering the fields
  // of UserAgentEvent changes what this and the similar calls below record.
  Record({UserAgentEvent::Kind::MessageBox, request.text, request.caption, request.type, answer, {}});
  return answer;
}

void DefaultUserAgent::RunDialog(CDialog& dialog) {
  RecordDialog(dialog);
  // Sends the command an OK button would send, without looking for the button, so a dialog that
  // has none is handled too.
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  PumpMessages();
}

std::optional<std::string> DefaultUserAgent::ChooseFile(const FileDialogRequest& request) {
  Record({UserAgentEvent::Kind::FileDialog, request.title, {}, 0, IDCANCEL, {}});
  return std::nullopt;
}

std::optional<std::string> DefaultUserAgent::ChooseFolder(const FolderDialogRequest& request) {
  Record({UserAgentEvent::Kind::FolderDialog, request.title, {}, 0, IDCANCEL, {}});
  return std::nullopt;
}

UINT DefaultUserAgent::ChooseMenuItem(const MenuRequest& request) {
  UserAgentEvent e;
  e.kind = UserAgentEvent::Kind::Menu;
  // Joins the item texts with a bar, so items Open and Close are recorded as "Open|Close".
  for (const auto& item : request.items) e.text += (e.text.empty() ? "" : "|") + item.text;
  Record(std::move(e));
  return 0;
}

std::optional<COLORREF> DefaultUserAgent::ChooseColour(const ColourDialogRequest& request) {
  UserAgentEvent e;
  e.kind = UserAgentEvent::Kind::ColourDialog;
  e.answer = IDCANCEL;
  // Nothing is chosen, so the event keeps the colour the dialog opened on.
  e.colour = request.initial;
  Record(std::move(e));
  return std::nullopt;
}

// DialogScript ------------------------------------------------------------------------------

DialogScript& DialogScript::SetText(int id, std::string text) {
  // Positional again: kind, id, value, text, custom action. Each builder fills the slots RunStep
  // reads for its kind and returns the script for chaining.
  m_steps.push_back({Step::Kind::SetText, id, 0, std::move(text), {}});
  return *this;
}
DialogScript& DialogScript::Check(int id, int state) {
  m_steps.push_back({Step::Kind::Check, id, state, {}, {}});
  return *this;
}
DialogScript& DialogScript::Select(int id, int index) {
  m_steps.push_back({Step::Kind::Select, id, index, {}, {}});
  return *this;
}
DialogScript& DialogScript::Click(int id) {
  m_steps.push_back({Step::Kind::Click, id, 0, {}, {}});
  return *this;
}
DialogScript& DialogScript::SelectPage(int index) {
  // The page index travels in the value slot; the id stays 0 because the step addresses the
  // dialog, not a control.
  m_steps.push_back({Step::Kind::SelectPage, 0, index, {}, {}});
  return *this;
}
DialogScript& DialogScript::Do(Custom action) {
  m_steps.push_back({Step::Kind::Custom, 0, 0, {}, std::move(action)});
  return *this;
}

// ScriptedUserAgent -------------------------------------------------------------------------

ScriptedUserAgent& ScriptedUserAgent::ExpectMessageBox(int answer, std::string textPart) {
  // The answer cannot be checked yet, since the box's buttons are known only when it appears;
  // AnswerMessageBox does that.
  m_queue.emplace_back(MessageBoxAnswer{answer, std::move(textPart)});
  return *this;
}
ScriptedUserAgent& ScriptedUserAgent::ExpectDialog(DialogScript script) {
  m_queue.emplace_back(std::move(script));
  return *this;
}
ScriptedUserAgent& ScriptedUserAgent::ExpectFile(std::optional<std::string> path) {
  // An empty optional scripts a cancel, which differs from having no entry: it is consumed and
  // raises no problem.
  m_queue.emplace_back(FileAnswer{std::move(path), {}});
  return *this;
}
ScriptedUserAgent& ScriptedUserAgent::ExpectFile(std::string path, std::string configuration) {
  m_queue.emplace_back(FileAnswer{std::move(path), std::move(configuration)});
  return *this;
}

std::optional<FileChoice> UserAgent::ChooseModelFile(const FileDialogRequest& request) {
  // Going through the virtual ChooseFile lets an agent that overrides only that one serve model
  // files too, including its recording and its cancel.
  std::optional<std::string> path = ChooseFile(request);
  if (!path) return std::nullopt;
  return FileChoice{*path, {}};
}
ScriptedUserAgent& ScriptedUserAgent::ExpectFolder(std::optional<std::string> path) {
  m_queue.emplace_back(FolderAnswer{std::move(path)});
  return *this;
}

ScriptedUserAgent& ScriptedUserAgent::ExpectMenu(UINT id) {
  m_queue.emplace_back(MenuAnswer{id});
  return *this;
}

UINT ScriptedUserAgent::ChooseMenuItem(const MenuRequest& request) {
  UserAgentEvent e;
  e.kind = UserAgentEvent::Kind::Menu;
  for (const auto& item : request.items) e.text += (e.text.empty() ? "" : "|") + item.text;
  // Null when the queue is empty or its front is of another kind. The pointer refers into the
  // queue, so the entry must be read before pop_front.
  auto* expected = m_queue.empty() ? nullptr : std::get_if<MenuAnswer>(&m_queue.front());
  UINT answer = 0;
  if (!expected) {
    Problem("unexpected menu \"" + e.text + "\"");
  } else {
    // Id 0 means dismiss and needs no matching item; any other id must belong to an enabled one.
    bool offered = expected->id == 0;
    for (const auto& item : request.items)
      if (item.id == expected->id && item.enabled) offered = true;
    if (offered)
      answer = expected->id;
    else
      Problem("menu command " + std::to_string(expected->id) + " is not an enabled item of \"" + e.text + "\"");
    // Consumed even when the command was refused, so that one bad entry does not block those
    // behind it.
    m_queue.pop_front();
  }
  e.answer = answer;
  Record(std::move(e));
  return answer;
}

ScriptedUserAgent& ScriptedUserAgent::ExpectColour(std::optional<COLORREF> colour) {
  m_queue.emplace_back(ColourAnswer{colour});
  return *this;
}

std::optional<COLORREF> ScriptedUserAgent::ChooseColour(const ColourDialogRequest& request) {
  auto* expected = m_queue.empty() ? nullptr : std::get_if<ColourAnswer>(&m_queue.front());
  std::optional<COLORREF> answer;
  if (!expected) {
    Problem("unexpected colour dialog");
  } else {
    answer = expected->colour;
    m_queue.pop_front();
  }
  UserAgentEvent e;
  e.kind = UserAgentEvent::Kind::ColourDialog;
  e.answer = answer ? IDOK : IDCANCEL;
  e.colour = answer.value_or(request.initial);
  Record(std::move(e));
  return answer;
}

int ScriptedUserAgent::AnswerMessageBox(const MessageBoxRequest& request) {
  // Starting from the default button covers both an unexpected box and a scripted answer that is
  // not among its buttons.
  int answer = DefaultMessageBoxAnswer(request.type);
  auto* expected = m_queue.empty() ? nullptr : std::get_if<MessageBoxAnswer>(&m_queue.front());
  if (!expected) {
    Problem("unexpected message box: \"" + request.text + "\"");
  } else {
    // A text mismatch is only noted; the scripted answer is still used if the box offers it.
    if (!expected->textPart.empty() && request.text.find(expected->textPart) == std::string::npos)
      Problem("message box \"" + request.text + "\" does not contain \"" + expected->textPart + "\"");
    if (IsMessageBoxAnswer(request.type, expected->answer))
      answer = expected->answer;
    else
      Problem("answer " + std::to_string(expected->answer) + " is not a button of message box \"" + request.text + "\"");
    m_queue.pop_front();
  }
  Record({UserAgentEvent::Kind::MessageBox, request.text, request.caption, request.type, answer, {}});
  return answer;
}

void ScriptedUserAgent::RunStep(CDialog& dialog, const DialogScript::Step& step) {
  using Kind = DialogScript::Step::Kind;
  if (step.kind == Kind::Custom) {
    if (step.custom) step.custom(dialog);
    return;
  }
  if (step.kind == Kind::SelectPage) {
    if (!dialog.UserSelectPage(step.value)) Problem("cannot select page " + std::to_string(step.value));
    return;
  }
  CWnd* control = dialog.FindControlForUser(step.id);
  bool done = false;
  // Without such a control, OK and Cancel are sent as plain commands, as Enter and Esc would be.
  // The step then counts as done whatever the dialog makes of it; with a control present,
  // UserClick decides.
  if (!control && step.kind == Kind::Click && (step.id == IDOK || step.id == IDCANCEL)) {
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(WORD(step.id), BN_CLICKED), 0);
    done = true;
  } else if (control) {
    switch (step.kind) {
      case Kind::SetText:
        done = control->UserSetText(step.text.c_str());
        break;
      case Kind::Check:
        done = control->UserSetCheck(step.value);
        break;
      case Kind::Select:
        done = control->UserSelect(step.value);
        break;
      case Kind::Click:
        done = control->UserClick();
        break;
      default:
        break;
    }
  }
  if (!done)
    Problem(std::string("cannot ") + KindName(step.kind) + " control " + std::to_string(step.id) + " of dialog " +
            std::to_string(dialog.GetTemplateId()));
}

void ScriptedUserAgent::RunDialog(CDialog& dialog) {
  RecordDialog(dialog);
  auto* script = m_queue.empty() ? nullptr : std::get_if<DialogScript>(&m_queue.front());
  // Template 0 fits any dialog. A script for another template stays at the front of the queue.
  if (!script || (script->TemplateId() != 0 && script->TemplateId() != dialog.GetTemplateId())) {
    Problem("unexpected dialog " + std::to_string(dialog.GetTemplateId()));
    return;  // left open: DoModal cancels it
  }
  // The script is moved out and removed before its steps run, because a step may open a message
  // box or another dialog that is answered from the same queue. With a dialog script followed by a
  // scripted IDYES, the box raised by clicking OK must find IDYES at the front. Removing the entry
  // also ends the life of what `script` points to.
  DialogScript current = std::move(*script);
  m_queue.pop_front();
  // Taken before the steps, so the check below tests the window the script started on.
  HWND self = dialog.m_hWnd;
  for (const auto& step : current.Steps()) {
    // Checked before each step rather than after, so a last step that closes the dialog is no
    // problem, while steps left over are.
    if (dialog.HasEnded() || !IsWindow(self)) {
      Problem("dialog " + std::to_string(dialog.GetTemplateId()) + " ended before all steps ran");
      break;
    }
    RunStep(dialog, step);
    PumpMessages();
  }
}

std::optional<std::string> ScriptedUserAgent::ChooseFile(const FileDialogRequest& request) {
  auto* expected = m_queue.empty() ? nullptr : std::get_if<FileAnswer>(&m_queue.front());
  std::optional<std::string> answer;
  if (!expected) {
    Problem("unexpected file dialog \"" + request.title + "\"");
  } else {
    // Only the path can be returned here; a configuration scripted with it is dropped.
    // ChooseModelFile passes it on.
    answer = expected->path;
    m_queue.pop_front();
  }
  Record({UserAgentEvent::Kind::FileDialog, request.title, {}, 0, answer ? IDOK : IDCANCEL, answer.value_or("")});
  return answer;
}

std::optional<FileChoice> ScriptedUserAgent::ChooseModelFile(const FileDialogRequest& request) {
  auto* expected = m_queue.empty() ? nullptr : std::get_if<FileAnswer>(&m_queue.front());
  std::optional<FileChoice> answer;
  if (!expected) {
    Problem("unexpected file dialog \"" + request.title + "\"");
  } else {
    if (expected->path) answer = FileChoice{*expected->path, expected->configuration};
    m_queue.pop_front();
  }
  UserAgentEvent e{UserAgentEvent::Kind::FileDialog, request.title, {}, 0, answer ? IDOK : IDCANCEL,
                   answer ? answer->path : std::string()};
  // The configuration chosen with the file, as "path" then the configuration in the caption.
  if (answer) e.caption = answer->configuration;
  Record(std::move(e));
  return answer;
}

std::optional<std::string> ScriptedUserAgent::ChooseFolder(const FolderDialogRequest& request) {
  auto* expected = m_queue.empty() ? nullptr : std::get_if<FolderAnswer>(&m_queue.front());
  std::optional<std::string> answer;
  if (!expected) {
    Problem("unexpected folder dialog \"" + request.title + "\"");
  } else {
    answer = expected->path;
    m_queue.pop_front();
  }
  Record({UserAgentEvent::Kind::FolderDialog, request.title, {}, 0, answer ? IDOK : IDCANCEL, answer.value_or("")});
  return answer;
}

// The current agent -------------------------------------------------------------------------

UserAgent& CurrentUserAgent() {
  if (auto* agent = static_cast<UserAgent*>(halvory_ui_agent())) return *agent;
  // Created on first need and kept until the process ends, so its recorded events carry over
  // between calls.
  static DefaultUserAgent fallback;
  return fallback;
}

// Takes a plain pointer and no ownership: the agent must outlive its installation. The returned
// one, null for the default, can be passed back in to restore it, as ScopedUserAgent does.
UserAgent* SetUserAgent(UserAgent* agent) { return static_cast<UserAgent*>(halvory_ui_set_agent(agent)); }

void ResetUserAgent() { SetUserAgent(nullptr); }

void SetAppName(std::string name) { g_appName = std::move(name); }
const std::string& GetAppName() { return g_appName; }

}  // namespace halvory::platform

int AfxMessageBox(LPCTSTR text, UINT type, UINT) {
  return MessageBox(nullptr, text, halvory::platform::GetAppName().c_str(), type);
}

int AfxMessageBox(UINT idPrompt, UINT type, UINT) {
  CString text;
  // 0 is none of the button codes, so callers can tell a missing string from an answer.
  if (!text.LoadString(idPrompt)) return 0;
  return AfxMessageBox(text.GetString(), type);
}

int MessageBox(HWND, LPCTSTR text, LPCTSTR caption, UINT type) {
  halvory::platform::MessageBoxRequest request;
  request.text = text ? text : "";
  // Only a null caption becomes "Error"; an empty one, as AfxMessageBox passes before SetAppName
  // is called, stays empty.
  request.caption = caption ? caption : "Error";
  request.type = type;
  return halvory::platform::CurrentUserAgent().AnswerMessageBox(request);
}
