// The ready-made angle edit: its own angle unit and an optional spin control.
#pragma once

#include "controls/qmCvAngleUnit.h"
#include "controls/qmCvUnitEdit.h"

class qmCvAngleEdit : public qmCvUnitEdit<qmCvAngleUnit> {
  DECLARE_DYNAMIC(qmCvAngleEdit)
};
