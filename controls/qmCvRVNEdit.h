// The length and angle edits of the find/replace dialogs and of the hole-wizard grid: the
// unit-aware edits, which may be left empty where the dialog allows it (a replacement that
// leaves the parameter as it is).
#pragma once

#include "controls/qmCvAngleEdit.h"
#include "controls/qmCvLengthEdit.h"

struct IModelDoc2;

template <class Base>
class qmCvRVNUnitEdit : public Base {
 public:
  static constexpr int kInPlaceMessage = 2810;

  // Attaches the document to the unit, sets the edit up, couples the spin control both ways,
  // stores whether the edit must hold a value and clears the empty flag.
  void Init(IModelDoc2* document, double value, double minimum, int lowKind, double maximum, int highKind,
            int messageId, qmSpinCtrl* spin, bool required) {
    Base::Init(document, spin, value, minimum, lowKind, maximum, highKind, messageId);
    m_bRequired = required;
    m_bEmpty = false;
  }
  // The in-place editor of a grid: closed ends, the length range message, no spin control.
  void Init(IModelDoc2* document, double value, double minimum, double maximum, bool required) {
    Init(document, value, minimum, 1, maximum, 1, kInPlaceMessage, nullptr, required);
  }

  // An edit that may stay empty accepts an empty text (and marks itself empty) without
  // touching the value; every other text is validated as by the unit-aware edit.
  bool Validate() override {
    if (m_bRequired) return Base::Validate();
    m_bEmpty = false;
    CString text;
    this->GetWindowText(text);
    if (text.IsEmpty()) {
      m_bEmpty = true;
      return true;
    }
    return Base::Validate();
  }
  // Stepping an empty edit that may stay empty only shows the value again.
  void Step(bool up) override {
    m_bEmpty = false;
    CString text;
    this->GetWindowText(text);
    if (!m_bRequired && text.IsEmpty()) {
      this->ShowValueText();
      return;
    }
    Base::Step(up);
  }

  void SetEmpty(bool empty) { m_bEmpty = empty; }
  bool IsEmpty() const { return m_bEmpty; }
  bool IsRequired() const { return m_bRequired; }
  double GetValue() const { return this->m_dValue; }

 protected:
  bool m_bEmpty = false;
  bool m_bRequired = true;
};

class qmCvRVNLenEdit : public qmCvRVNUnitEdit<qmCvLengthEdit> {
  DECLARE_DYNAMIC(qmCvRVNLenEdit)
};

class qmCvRVNAngEdit : public qmCvRVNUnitEdit<qmCvAngleEdit> {
  DECLARE_DYNAMIC(qmCvRVNAngEdit)
};
