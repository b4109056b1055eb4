// The ready-made length edit: its own length unit and an optional spin control.
#pragma once

#include "controls/qmCvLengthUnit.h"
#include "controls/qmCvUnitEdit.h"

class qmCvLengthEdit : public qmCvUnitEdit<qmCvLengthUnit> {
  DECLARE_DYNAMIC(qmCvLengthEdit)
};
