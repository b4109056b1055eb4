// The hole-wizard grid's tests: a small page model on the page host of a modeless sheet, over
// a block part whose units (millimetres and degrees, two decimals) the grid shows and reads.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "featurefind/dialogs/CPageInfo.h"
#include "featurefind/dialogs/cvUIHoleWzdSheet.h"
#include "featurefind/dialogs/tests/DialogFixture.h"

namespace halvory::test {

// A page model of three rows, as a hole-wizard page builds them:
//   row 0  "End" [image -1] / "EndCondition" (Any, Blind, Through; on Any) / "Hole Depth" 8 mm
//   row 1  "Hole" [0] / "Hole Dia." 5 mm / an empty label [0]
//   row 2  "Sink" [-1] / "C'Sink Angle" 90 degrees / "Drill Angle" 118 degrees
// Lengths 0 to 1000 m, angles 0 to pi; every number cell has a compare button and image 0, every
// cell the page's mode. UpdateRows only counts its calls.
class SmallHolePage : public CPageInfo {
 public:
  explicit SmallHolePage(int mode);
  void UpdateRows() override { ++updates; }
  CEditDoubleCell* Number(int row, int column) const { return static_cast<CEditDoubleCell*>(GetCell(row, column)); }
  CComboCell* Choice() const { return static_cast<CComboCell*>(GetCell(0, 1)); }
  int updates = 0;
};

class HoleGridTest : public DialogTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Shows the record's page in a modeless sheet, as a hole-wizard sheet would in `mode`; the
  // fixture keeps the record until the next one is shown.
  void Show(std::unique_ptr<CPageInfo> record, int mode);
  // A fresh SmallHolePage of the mode, changed by `prepare` before it is shown.
  SmallHolePage& ShowSmall(int mode, const std::function<void(SmallHolePage&)>& prepare = {});
  void Hide();
  CEditableListCtrl& Grid() { return *m_page->GetGrid(); }
  // A user's click in the middle of a cell of the grid.
  void ClickCell(int row, int column);
  // The focus moves to the page: an open editor commits; posted messages run.
  void FocusElsewhere();
  // The window class name of the focused window ("" for none).
  static std::string FocusedKind();

  host::HostDocument* m_doc = nullptr;
  std::unique_ptr<CPageInfo> m_record;
  std::unique_ptr<CPropertySheet> m_sheet;
  std::unique_ptr<cvUIHoleWzdPage> m_page;
};

}  // namespace halvory::test
