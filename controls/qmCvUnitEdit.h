// What the ready-made length and angle edits share: an embedded unit of their kind, the
// optional spin control, and the range message from the tool's language resources.
#pragma once

#include "controls/qmEdit.h"
#include "controls/qmSpinCtrl.h"

struct IModelDoc2;

template <class Unit>
class qmCvUnitEdit : public qmEdit {
 public:
  // Attaches the document to the edit's unit, then sets the edit up with it.
  void Init(IModelDoc2* doc, double value, double minimum, int lowKind, double maximum, int highKind,
            int messageId) {
    m_unit.AttachDocument(doc);
    Setup(&m_unit, value, minimum, lowKind, maximum, highKind, messageId);
  }
  // The same, coupling the spin control both ways.
  void Init(IModelDoc2* doc, qmSpinCtrl* spin, double value, double minimum, int lowKind, double maximum,
            int highKind, int messageId) {
    Init(doc, value, minimum, lowKind, maximum, highKind, messageId);
    CoupleSpin(spin, m_pSpin);
  }
  void EnableSpin(bool enable) override {
    if (m_pSpin) m_pSpin->EnableWindow(enable ? TRUE : FALSE);
  }
  void ShowRangeMessage() override { ShowToolRangeMessage(); }

 protected:
  Unit m_unit;
  qmSpinCtrl* m_pSpin = nullptr;
};
