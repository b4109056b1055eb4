// Sections of a dialog's controls that a header control (a check box, say) opens and closes:
// closing hides the section's controls and moves every control below it up by the section's
// height, opening shows them and moves the rest down again, so the dialog never shows a gap.
// The resizable dialog's stored rectangles follow the moved controls, so its layout keeps them
// where they were put.
//
// A section is the run of sibling windows that follow its header in window order, up to and
// including its last control. The owning dialog fills the three maps, keyed by header id.
#pragma once

#include <map>

class CResizeDialog;

class CCollapsibleSections {
 public:
  explicit CCollapsibleSections(CResizeDialog* dialog) : m_pDialog(dialog) {}

  // Opens or closes the section of `header`. False when the header has no section end or no
  // open state, or the dialog has no such control; true otherwise (also when the section is
  // in that state already, which changes nothing).
  bool ShowSection(int header, bool open);
  bool IsOpen(int header) const;

  // Header id -> id of the section's last control.
  std::map<int, int> m_sectionEnds;
  // Header id -> whether the section is open.
  std::map<int, bool> m_openStates;
  // Header id -> a control inside the section that toggling neither shows nor hides.
  std::map<int, int> m_keptControls;

 private:
  CResizeDialog* m_pDialog;
};
