/*
 * Toggles a section by walking the windows that follow its header in window order: first the
 * section's own controls are shown or hidden, then the windows below are shifted by the height
 * gained or lost. The window changes are gathered in one deferred batch, while the resizable
 * dialog's stored rectangles are updated as each new position is worked out. The open state is
 * written last, and a later call compares the wanted state with it.
 */
#include "compare/documents/CCollapsibleSections.h"

#include <vector>

#include "controls/CResizeDialog.h"

namespace {

CRect ClientRectOf(CWnd* dialog, CWnd* control) {
  CRect rect;
  control->GetWindowRect(&rect);
  dialog->ScreenToClient(&rect);
  return rect;
}

}  // namespace

bool CCollapsibleSections::IsOpen(int header) const {
  auto it = m_openStates.find(header);
  return it != m_openStates.end() && it->second;
}

bool CCollapsibleSections::ShowSection(int header, bool open) {
  if (!m_pDialog) return false;
  auto end = m_sectionEnds.find(header);
  if (end == m_sectionEnds.end()) return false;
  CWnd* headerWnd = m_pDialog->GetDlgItem(header);
  if (!headerWnd) return false;
  auto state = m_openStates.find(header);
  if (state == m_openStates.end()) return false;
  if (state->second == open) return true;

  const int last = end->second;
  auto keptIt = m_keptControls.find(header);
  CWnd* kept = keptIt == m_keptControls.end() ? nullptr : m_pDialog->GetDlgItem(keptIt->second);
  const UINT showFlag = open ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
  constexpr UINT kShowOnly = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;

  std::vector<CWnd*> following;
  for (CWnd* w = headerWnd->GetWindow(GW_HWNDNEXT); w; w = w->GetWindow(GW_HWNDNEXT)) following.push_back(w);
  bool lastFound = false;
  for (CWnd* w : following)
    if (w->GetDlgCtrlID() == last) lastFound = true;

  // DeferWindowPos may answer a new handle, or null when it fails, so the handle is stored after
  // each call and tested before the next.
  HDWP batch = BeginDeferWindowPos(int(following.size()));
  if (!lastFound) {
    // Without its end the section is everything after the header; nothing can be moved.
    for (CWnd* w : following)
      if (w != kept && batch) batch = DeferWindowPos(batch, *w, nullptr, 0, 0, 0, 0, showFlag | kShowOnly);
    if (batch) EndDeferWindowPos(batch);
    state->second = open;
    return true;
  }

  const CRect headerRect = ClientRectOf(m_pDialog, headerWnd);
  CRect lastRect;
  size_t i = 0;
  for (; i < following.size(); ++i) {
    CWnd* w = following[i];
    if (w != kept && batch) batch = DeferWindowPos(batch, *w, nullptr, 0, 0, 0, 0, showFlag | kShowOnly);
    if (w->GetDlgCtrlID() == last) {
      lastRect = ClientRectOf(m_pDialog, w);
      ++i;
      break;
    }
  }

  // The running values: the new bottom of the window moved last and its old top and bottom.
  bool moving = false;
  int runningBottom = headerRect.bottom;
  int previousOldBottom = 0;
  // A closed section below: the id of its last control and its header's values.
  int nestedLast = 0;
  int nestedNewBottom = 0, nestedOldBottom = 0;
  for (; i < following.size(); ++i) {
    CWnd* w = following[i];
    const CRect old = ClientRectOf(m_pDialog, w);
    int newTop;
    if (!moving) {
      // Windows beside the header stay where they are.
      if (old.top <= headerRect.bottom) continue;
      // Closing with the header's bottom at 40 and the section's at 100 puts a window from 110 at
      // 40 + (110 - 100) = 50; opening puts it back at 100 + (50 - 40) = 110.
      newTop = open ? lastRect.bottom + (old.top - headerRect.bottom) : headerRect.bottom + (old.top - lastRect.bottom);
      moving = true;
    } else {
      newTop = runningBottom + (old.top - previousOldBottom);
    }
    if (batch)
      batch = DeferWindowPos(batch, *w, nullptr, old.left, newTop, old.Width(), old.Height(),
                             SWP_NOZORDER | SWP_NOACTIVATE);
    m_pDialog->SetItemRect(w->GetDlgCtrlID(), float(old.left), float(newTop), float(old.right),
                           float(newTop + old.Height()));
    runningBottom = newTop + old.Height();
    previousOldBottom = old.bottom;

    const int id = w->GetDlgCtrlID();
    if (nestedLast != 0 && id == nestedLast) {
      // The next window keeps its distance to the nested header, not to its hidden controls.
      runningBottom = nestedNewBottom;
      previousOldBottom = nestedOldBottom;
      nestedLast = 0;
    } else if (nestedLast == 0) {
      // A closed section's hidden controls still have rectangles. The header's new and old bottoms
      // are kept here, so that the first window after that section is placed by its distance to
      // the header.
      auto nestedEnd = m_sectionEnds.find(id);
      auto nestedState = m_openStates.find(id);
      if (nestedEnd != m_sectionEnds.end() && nestedState != m_openStates.end() && !nestedState->second) {
        nestedLast = nestedEnd->second;
        nestedNewBottom = runningBottom;
        nestedOldBottom = old.bottom;
      }
    }
  }
  if (batch) EndDeferWindowPos(batch);
  state->second = open;
  return true;
}
