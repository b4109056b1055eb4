// cvhost's user acting while a command runs: Escape or a click on a button at a chosen message
// pump of the commands that follow, as a person would press a key or Cancel between two steps of
// a long run (the paint run, the bend drawings).
#include <algorithm>
#include <vector>

#include "apps/cvhost/ScriptRunner.h"
#include "platform/mfc/MessageQueue.h"
#include "platform/mfc/UiState.h"

namespace halvory::cvhost {

// Plans user input for a later message pump and plays it from inside the pump. An at-pump line
// turns its relative number into an absolute one and stores it; a pump observer then compares each
// pump's number with the plan and presses the key or clicks the button. The observer cannot fail a
// script line, so problems are stored with the entry until CheckPlannedInput reports them, which
// makes sense only after the commands meant to pump have run.
const char* const kInputHelp =
    "  at-pump <n> escape              press Escape at the n-th message pump of the commands that\n"
    "                                  follow (pumps are counted from this line)\n"
    "  at-pump <n> click <id>|<text>   click the button with that control id or caption there\n";

struct ScriptRunner::InputPlan {
  struct Planned {
    unsigned pump = 0;  // absolute pump number
    unsigned relative = 0;
    std::string action;  // "escape" or "click"
    std::string target;
    int line = 0;
    bool done = false;
    std::string problem;
  };

  // The observer gets a raw pointer to this plan, so the plan must stay at its address while
  // registered. The observer that was there before is kept, to be called in turn and put back by
  // the destructor.
  explicit InputPlan(std::ostream& out) : m_out(out) {
    m_previous = platform::SetPumpObserver(&Observe, this, &m_previousContext);
  }
  ~InputPlan() { platform::SetPumpObserver(m_previous, m_previousContext); }
  static void Delete(InputPlan* plan) { delete plan; }

  // Entries due at the same pump act in the order of their script lines; afterwards the earlier
  // observer hears of the pump too.
  static void Observe(void* context, unsigned pump) {
    auto* plan = static_cast<InputPlan*>(context);
    for (Planned& p : plan->m_planned)
      if (!p.done && p.pump == pump) plan->Act(p);
    if (plan->m_previous) plan->m_previous(plan->m_previousContext, pump);
  }

  void Act(Planned& p) {
    // Set before acting, so a click that finds no button is reported as its own problem and not as
    // a pump that never came.
    p.done = true;
    if (p.action == "escape") {
      platform::QueueKey(VK_ESCAPE);
      m_out << "message pump " << p.relative << ": Escape\n";
      return;
    }
    CWnd* button = FindButton(p.target);
    if (!button || !platform::QueueClick(button->GetSafeHwnd())) {
      p.problem = "at message pump " + std::to_string(p.relative) + " no button \"" + p.target + "\" could be clicked";
      return;
    }
    m_out << "message pump " << p.relative << ": click \"" << p.target << "\"\n";
  }

  // The newest visible, enabled button (window classes compare without case) with that control
  // id (a number) or caption.
  static CWnd* FindButton(const std::string& target) {
    // A target that reads as a whole number is always a control id, so a button captioned "12"
    // cannot be found by its caption.
    long id = 0;
    const bool byId = ParseLong(target, id);
    // The first call only asks for the number of windows; the second fills the list and cuts it to
    // what was delivered.
    std::vector<void*> handles(halvory_ui_windows(nullptr, 0));
    handles.resize(halvory_ui_windows(handles.data(), handles.size()));
    for (auto it = handles.rbegin(); it != handles.rend(); ++it) {
      CWnd* wnd = CWnd::FromHandle(static_cast<HWND>(*it));
      if (!wnd || wnd->GetClassName().CompareNoCase("Button") != 0 || !wnd->IsWindowVisible() ||
          !wnd->IsWindowEnabled())
        continue;
      CString caption;
      wnd->GetWindowText(caption);
      // The mnemonic mark is dropped, so "&Cancel" matches the target "Cancel".
      caption.Remove('&');
      if (byId ? wnd->GetDlgCtrlID() == int(id) : caption == target.c_str()) return wnd;
    }
    return nullptr;
  }

  // The host's own loop takes what waits before the plan's pumps are counted.
  static void IdleHost() {
    // Messages are only peeked at, so a waiting WM_QUIT stays in the queue for the loop it is
    // meant for.
    MSG m{};
    while (PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE) && m.message != WM_QUIT) AfxPumpMessage();
  }

  std::ostream& m_out;
  std::vector<Planned> m_planned;
  platform::PumpObserver m_previous = nullptr;
  void* m_previousContext = nullptr;
};

bool ScriptRunner::RunInputCommand(const std::vector<std::string>& words, int line, bool& handled) {
  handled = false;
  if (words[0] != "at-pump") return true;
  handled = true;
  const char* usage = "usage: at-pump <n> escape|click <id or text>";
  long pump = 0;
  if (words.size() < 3) return Fail(line, usage);
  if (!ParseLong(words[1], pump) || pump < 1)
    return Fail(line, "the message pump \"" + words[1] + "\" is not a whole number from 1 on");
  const std::string& action = words[2];
  if (!((action == "escape" && words.size() == 3) || (action == "click" && words.size() == 4))) return Fail(line, usage);
  if (!m_inputPlan) m_inputPlan = {new InputPlan(m_out), &InputPlan::Delete};
  // Must run before the count is read below; otherwise messages already waiting would use up the
  // pumps meant for the next commands.
  InputPlan::IdleHost();
  InputPlan::Planned planned;
  planned.relative = unsigned(pump);
  // With 40 pumps so far, `at-pump 3` is stored as pump 43.
  planned.pump = platform::MessagePumpCount() + planned.relative;
  planned.action = action;
  if (action == "click") planned.target = words[3];
  planned.line = line;
  m_inputPlan->m_planned.push_back(planned);
  return true;
}

bool ScriptRunner::CheckPlannedInput(int line) {
  if (!m_inputPlan) return true;
  // Failures carry the line of the at-pump command, not the line being run. `pump - relative`
  // gives back the count at planning time: planned at 40 for the 5th pump and now at 43, the
  // message says 3 times.
  for (const InputPlan::Planned& p : m_inputPlan->m_planned) {
    if (!p.problem.empty()) return Fail(p.line, p.problem);
    if (!p.done)
      return Fail(p.line, "message pump " + std::to_string(p.relative) + " never came: the commands after line " +
                              std::to_string(p.line) + " pumped " +
                              std::to_string(platform::MessagePumpCount() - (p.pump - p.relative)) + " times");
  }
  (void)line;
  return true;
}

}  // namespace halvory::cvhost
