/*
 * Looks a comparison button's state up in one table that gives its caption, operator and next
 * state. The button functions use the caption lookup as their validity test, with 0 meaning no
 * state. Clicks from state 1 run through 3 and 2 back to 1.
 */
#include "controls/CompareButton.h"

#include "framework/CResHandleScope.h"
#include "platform/mfc/CWnd.h"

namespace {

struct CompareState {
  int state;
  int caption;
  int op;
  int next;
};

constexpr CompareState kStates[] = {
    {1, 2858, 2, 3},
    {2, 2857, 1, 1},
    {3, 2859, 3, 2},
};

const CompareState* Find(int state) {
  for (const CompareState& s : kStates)
    if (s.state == state) return &s;
  return nullptr;
}

}  // namespace

int CompareStateCaption(int state) {
  const CompareState* s = Find(state);
  return s ? s->caption : 0;
}

int NextCompareState(int state) {
  const CompareState* s = Find(state);
  return s ? s->next : state;
}

int CompareStateOperator(int state) {
  const CompareState* s = Find(state);
  return s ? s->op : 0;
}

void ShowCompareButton(CWnd* button, int* state) {
  if (!state) return;
  const int caption = CompareStateCaption(*state);
  if (!caption || !button || !button->GetSafeHwnd()) return;
  CString text;
  {
    CResHandleScope scope;
    text.LoadString(UINT(caption));
  }
  button->SetWindowText(text);
}

void CycleCompareButton(CWnd* button, int* state) {
  // A valid state moves on even without a button window; just the caption is skipped then.
  if (!state || !CompareStateCaption(*state)) return;
  *state = NextCompareState(*state);
  ShowCompareButton(button, state);
}
