// One numeric parameter of a find/replace dialog: an edit with its spin control and label and,
// when the dialog searches (mode 0), a comparison button cycling through less than, greater
// than and equal to (CompareButton.h). The group turns what the user entered into a parameter
// value with its comparison operator: the search model of a find, or the value a replacement
// writes (mode 1, where an emptied edit leaves the parameter unchanged).
#pragma once

#include "controls/qmCvRVNEdit.h"
#include "controls/qmRVNEdit.h"
#include "controls/qmSpinCtrl.h"
#include "featuremodel/modParam.h"
#include "platform/mfc/Controls.h"

class qmCvRVNEditGroup {
 public:
  static constexpr int kSearch = 0;
  static constexpr int kReplace = 1;

  qmCvRVNEditGroup() = default;
  qmCvRVNEditGroup(const qmCvRVNEditGroup&) = delete;
  qmCvRVNEditGroup& operator=(const qmCvRVNEditGroup&) = delete;
  virtual ~qmCvRVNEditGroup() = default;

  // Stores the dialog, the mode, the range (limits with their kinds, the range message) and
  // the dialog item ids; value 0, comparison state 2.
  virtual void Init(CWnd* parent, int mode, double minimum, int lowKind, double maximum, int highKind,
                    int messageId, int editId, int spinId, int buttonId, int labelId);
  // Sets the edit up for the tool application's current document; nothing without one.
  virtual void AttachEdit() = 0;
  // Mode 0: shows the comparison state on the button.
  virtual void RefreshComparison();
  // Subclasses the spin control and the edit, exchanges the value through the edit and, in
  // mode 0, subclasses the comparison button.
  virtual void DoDataExchange(CDataExchange* pDX);
  // The edit, the spin control, the button (mode 0) and the label, found by id in the dialog.
  virtual void Show(int show);
  virtual void Enable(bool enable);
  // true empties the edit's text and marks it empty; false clears the mark.
  virtual void SetEmpty(bool empty);
  virtual bool IsEmpty();
  virtual void ShowComparison();
  virtual void CycleComparison();
  virtual modParam<double> GetDoubleParam();
  virtual modParam<long> GetLongParam();
  // Value 0 with the operator of a parameter nobody entered: 0 in mode 0, 7 in mode 1, 3 else.
  virtual modParam<double> GetUnsetParam();

  // The window text of the edit item of the dialog; empty when it has none.
  CString GetEditText() const;
  double GetValue() const { return m_dValue; }
  // The value the next data exchange shows (a dialog's loading operation sets it).
  void SetValue(double value) { m_dValue = value; }
  int GetComparisonState() const { return m_nState; }
  // The comparison the next data exchange shows (a pick's criteria set it).
  void SetComparisonState(int state) { m_nState = state; }
  int GetMode() const { return m_nMode; }
  CButton& GetButton() { return m_button; }

 protected:
  virtual CEdit& Edit() = 0;
  virtual CSpinButtonCtrl& Spin() = 0;
  virtual void ExchangeValue(CDataExchange* pDX) = 0;
  virtual void MarkEmpty(bool empty) = 0;
  // The operator of the group's parameter (see the mode and the comparison state).
  int ParamOperator();
  IModelDoc2* CurrentDocument() const;

  double m_dValue = 0.0;
  int m_nState = 2;
  CButton m_button;
  double m_dMinimum = 0.0;
  double m_dMaximum = 0.0;
  int m_nLowKind = 0;
  int m_nHighKind = 0;
  int m_nMessageId = 0;
  CWnd* m_pParent = nullptr;
  int m_nMode = kSearch;
  int m_nEditId = 0;
  int m_nSpinId = 0;
  int m_nButtonId = 0;
  int m_nLabelId = 0;
};

// The length and angle groups: a unit-aware edit in the document's units.
template <class Edit_>
class qmCvRVNUnitGroup : public qmCvRVNEditGroup {
 public:
  void AttachEdit() override;
  bool IsEmpty() override { return m_edit.IsEmpty(); }
  Edit_& GetEdit() { return m_edit; }
  qmSpinCtrl& GetSpin() { return m_spin; }

 protected:
  CEdit& Edit() override { return m_edit; }
  CSpinButtonCtrl& Spin() override { return m_spin; }
  void ExchangeValue(CDataExchange* pDX) override { m_edit.ExchangeValue(pDX, &m_dValue); }
  void MarkEmpty(bool empty) override { m_edit.SetEmpty(empty); }

  Edit_ m_edit;
  qmSpinCtrl m_spin;
};

class qmCvRVNLenGroup : public qmCvRVNUnitGroup<qmCvRVNLenEdit> {};
class qmCvRVNAngGroup : public qmCvRVNUnitGroup<qmCvRVNAngEdit> {};

// The plain number group: step 1, default decimals, no suffix.
class qmCvRVNNumberGroup : public qmCvRVNEditGroup {
 public:
  void AttachEdit() override;
  // The same for integers.
  virtual void AttachIntegerEdit();
  bool IsEmpty() override { return m_edit.IsEmpty(); }
  qmRVNEdit& GetEdit() { return m_edit; }
  qmRVNspinCtrl& GetSpin() { return m_spin; }

 protected:
  CEdit& Edit() override { return m_edit; }
  CSpinButtonCtrl& Spin() override { return m_spin; }
  void ExchangeValue(CDataExchange* pDX) override { m_edit.ExchangeValue(pDX, &m_dValue); }
  void MarkEmpty(bool empty) override { m_edit.SetEmpty(empty); }

  qmRVNEdit m_edit;
  qmRVNspinCtrl m_spin;
};
