// The paint wrappers of lofted bends (flag and length, and the division of a faceted bend) and
// sketched bends (position, direction, angle, radius and the bend's own allowance), and the
// bend-allowance group that every sheet-metal wrapper with an allowance of its own lists: the
// allowance type and the one value of each type, each value gated by a hidden flag of its type,
// so a value goes only between features whose allowances are of one type.
#pragma once

#include "paint/control/modCvdbrFeature.h"

class modCvBendAllowance;

// Ids of the wrappers' own parameters.
enum modCvdbrBendsId_e {
  // Sketched bends.
  kDbrSketchedBendPosition = 560,
  kDbrSketchedBendReversed = 561,
  kDbrSketchedBendAngle = 562,
  kDbrSketchedBendDefaultRadius = 563,
  kDbrSketchedBendRadius = 564,  // only while the default radius is off
  kDbrSketchedBendCustomAllowance = 565,
  kDbrSketchedBendAllowanceType = 566,
  kDbrSketchedBendTable = 567,
  kDbrSketchedBendKFactor = 568,
  kDbrSketchedBendAllowance = 569,
  kDbrSketchedBendDeduction = 570,
  kDbrSketchedBendIsTable = 571,      // hidden: own allowance of type 1
  kDbrSketchedBendIsKFactor = 572,    // hidden: type 2
  kDbrSketchedBendIsAllowance = 573,  // hidden: type 3
  kDbrSketchedBendIsDeduction = 574,  // hidden: type 4
  // Lofted bends.
  kDbrLoftedBendReversed = 631,
  kDbrLoftedBendThickness = 632,
  kDbrLoftedBendDivisionType = 633,
  kDbrLoftedBendDivisionValue = 634,  // the count of type 0, the length of type 1
  kDbrLoftedBendDivided = 635,        // hidden: the division flag
};

// The ids one wrapper gives its bend-allowance group, in list order.
struct DbrAllowanceIds {
  int type, isTable, table, isKFactor, kFactor, isAllowance, allowance, isDeduction, deduction;
};

// The group appended to `w`: the type by `typeRule` on `typeRelated`, then each hidden type flag
// before its value. Without a record the rows are built unlisted, so a feature without an
// allowance of its own shows none.
void DbrAddAllowanceRows(moddbrFeature* w, const DbrAllowanceIds& ids, int typeRule, int typeRelated,
                         const modCvBendAllowance* record);
// The record's type and values into the rows; a flag is set when `gate` holds and the type is
// its own. Without a record no row takes a value and the flags stay clear.
void DbrReadAllowance(moddbrFeature* w, const DbrAllowanceIds& ids, const modCvBendAllowance* record, bool gate);
// The rows' values and states into the record through its accessors (type, allowance, table,
// K-factor, deduction; a row without a value writes the field's zero); nothing without a record.
void DbrApplyAllowance(const moddbrFeature* w, const DbrAllowanceIds& ids, modCvBendAllowance* record);

class modCvdbrLoftedbend : public modCvdbrFeature {
 public:
  modCvdbrLoftedbend(IFeature* hostFeature, IModelDoc2* document);
  ~modCvdbrLoftedbend() override;
  // The division rows are listed only for a bend whose division flag is set.
  void BuildParams() override;
  void ReadValues() override;
  // The division value goes to the count (type 0) or the length (type 1) of the type the reader
  // holds; the division flag is never written.
  void ApplyValues() override;
};

class modCvdbrSketchedBend : public modCvdbrFeature {
 public:
  modCvdbrSketchedBend(IFeature* hostFeature, IModelDoc2* document);
  ~modCvdbrSketchedBend() override;
  void BuildParams() override;
  void ReadValues() override;
  void ApplyValues() override;
};
