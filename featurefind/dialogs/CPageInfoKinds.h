// The parameter pages of the hole-wizard sheets, one per family of hole types: counterbore,
// countersink, simple hole, tap and pipe tap. Each builds its fixed rows (an end condition, a
// depth, a diameter, a drill angle and the family's own values), decides which cells may be
// edited from the end condition (find pages) or from the holes found (replace pages), and moves
// values between its cells and a hole model:
//   - GetFindCriteria turns the cells into the criteria of the hole-wizard list's find model;
//   - FillFromHole copies a hole selected in the model into a find page;
//   - PrepareReplace fills a replace page from the first hole found, ApplyReplaceValues writes
//     the page's values into a copy of each hole found.
// A hole's values are addressed by the names of the hole-wizard table; the diameter and depth
// cells stand for the blind or the through names as the end condition says.
#pragma once

#include <vector>

#include "featurefind/dialogs/CPageInfo.h"

class modFeature;
struct IWizardHoleFeatureData2;

// How a page kind is laid out and filled from a hole.
struct cvUIHolePageLayout {
  struct Cell {
    enum Kind { kLabel, kChoice, kNumber } kind;
    int message;       // a label's text (0: empty)
    int image;         // a label's image (-1: none)
    const char* name;  // a choice's or number's name
  };
  struct Place {
    int row;
    int column;
  };
  // How the drill-angle cell is filled: the angle read, compare state 3; 0 with state 2; the
  // angle read with state 2.
  enum Drill { kDrillRead, kDrillZero, kDrillLoose };
  struct Value {
    const char* name;  // the hole-wizard table's name
    Place at;
  };
  struct Fill {
    int first;  // hole-type codes first..last
    int last;
    std::vector<Value> values;
    Drill drill;
    // The countersink cells (row 3) take 0 with state 2.
    bool zeroCountersink;
    // Types 43 to 45: the diameter and depth read under the through names on status 1, the
    // countersink cells' states from the statuses.
    bool byStatus;
  };

  int title;
  int picture;
  int rows;
  Cell cells[4][3];
  Place drillAngle;
  // The lower bound of the drill angle on replace pages.
  double drillAngleMinimum;
  std::vector<Fill> fills;
};

class CPageInfoHoleKind : public CPageInfo {
 public:
  // The page's rows for mode 1 (find) or 2 (replace), with title, picture, image strip 352, an
  // empty image list and the flags set to true, true, false.
  void BuildRows(int mode);
  // Find: the depth cell is editable for the blind or the no-change end condition, the drill
  // angle for all but the through and the "any" ones; replace: as the holes found said.
  void UpdateRows() override;
  // The criteria of the page (`pageIndex` 0 counterbore ... 4 pipe tap) into the find model.
  void GetFindCriteria(modFeature* findModel, int pageIndex);
  // A replace page from the first hole found; several, anyBlind and anyNotThrough tell of all.
  void PrepareReplace(modFeature* firstHole, bool several, bool anyBlind, bool anyNotThrough);
  // The page's values into a hole model holding a copy of a found hole's values (depths only
  // into blind holes).
  void ApplyReplaceValues(modFeature* hole);
  // A find page from the hole-wizard data of a selected hole; a code the page does not handle
  // leaves it unchanged.
  void FillFromHole(IWizardHoleFeatureData2* hole);
  // The same as though the hole were of hole-type code `type`.
  void FillFromHole(IWizardHoleFeatureData2* hole, int type);

  CComboCell* EndConditionCell() const;
  CEditDoubleCell* DepthCell() const { return Number(0, 2); }
  CEditDoubleCell* DrillAngleCell() const { return Number(m_layout.drillAngle.row, m_layout.drillAngle.column); }
  const cvUIHolePageLayout& Layout() const { return m_layout; }

 protected:
  explicit CPageInfoHoleKind(const cvUIHolePageLayout& layout) : m_layout(layout) {}

 private:
  CEditDoubleCell* Number(int row, int column) const;
  // The diameter and depth cells named for the blind or the through values of an end condition.
  void Relabel(int endCondition);
  // The number cells, row by row.
  std::vector<CEditDoubleCell*> Numbers() const;
  const cvUIHolePageLayout& m_layout;
};

class CPageInfoCounterBore : public CPageInfoHoleKind {
 public:
  CPageInfoCounterBore();
};

class CPageInfoCounterSink : public CPageInfoHoleKind {
 public:
  CPageInfoCounterSink();
};

class CPageInfoHole : public CPageInfoHoleKind {
 public:
  CPageInfoHole();
};

class CPageInfoTap : public CPageInfoHoleKind {
 public:
  CPageInfoTap();
};

class CPageInfoPTap : public CPageInfoHoleKind {
 public:
  CPageInfoPTap();
};

namespace cvUIHolePages {
inline constexpr double kPi = 3.141592653589793;
// Just under one degree: the smallest replacement angle.
inline constexpr double kSmallestAngle = 0.01745329;
inline constexpr double kSmallestLength = 1e-6;
inline constexpr double kLargestLength = 1000.0;
// The end-condition items: 2812 (find) or 2813 (replace), then codes 0 to 5.
inline constexpr int kAnyEndCondition = 2812;
inline constexpr int kNoChange = 2813;
inline constexpr int kBlind = 2743;
inline constexpr int kRangeMessage = 2810;
// Whether an end-condition code is a through one.
inline bool IsThrough(int endCondition) { return endCondition == 1 || endCondition == 2; }
// A string of the tool's language library.
CString ToolString(int id);
// The comparison operator of a compare-button state: 1 greater, 2 less, anything else equal.
int StateOperator(int state);
// A value of a selected hole by its hole-wizard table name, with the host's status; 0 (status
// 0) when the host gives none.
double ReadHoleValue(IWizardHoleFeatureData2* hole, const char* name, long* status = nullptr);
}  // namespace cvUIHolePages
