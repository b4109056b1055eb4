// The plain numeric edit of the find/replace dialogs: a number without units, shown with a
// fixed number of decimals or as an integer, with an optional suffix (" %"), kept inside a
// range, stepped by its spin control, and, where the dialog allows it, left empty.
#pragma once

#include "platform/mfc/Controls.h"

class qmRVNspinCtrl;

// x truncated toward zero to a long: NaN gives 0, values beyond the range of long its ends.
long qmTruncateToLong(double x);

class qmRVNEdit : public CEdit {
  DECLARE_DYNAMIC(qmRVNEdit)

 public:
  static constexpr int kFixedPoint = 0;
  static constexpr int kInteger = 1;
  // Decimals beyond this are shown as this many.
  static constexpr int kMaxDecimals = 15;

  qmRVNEdit();

  virtual void EnableSpin(bool enable) {}
  virtual bool IsValueValid() { return IsInRange(m_dValue); }
  // Reads the window text (the suffix's characters trimmed from its end): an accepted number
  // in range becomes the value (true). An empty text of an edit that may stay empty marks it
  // empty and is accepted. Otherwise the window shows the value's text again.
  virtual bool Validate();
  virtual void ShowRangeMessage();
  virtual void StepValue(bool up);

  // Value, limits with their kinds (1 closed, 0 open), the range message (its two %s take the
  // minimum and the maximum), the spin control (coupled both ways; may be null), whether the
  // edit must hold a number, the spin step, the decimals (-1: the default fixed-point format)
  // and the suffix.
  void Init(double value, double minimum, int lowKind, double maximum, int highKind, int messageId,
            qmRVNspinCtrl* spin, bool required, double step, int decimals, CString suffix);
  // The same for integers: step 1, no suffix; the edit holds and shows whole numbers only (an
  // entry, a spin step or a loaded value truncated toward zero).
  void InitInteger(double value, double minimum, int lowKind, double maximum, int highKind, int messageId,
                   qmRVNspinCtrl* spin, bool required);
  // Saving copies the value out; loading stores it and shows its text.
  void ExchangeValue(CDataExchange* pDX, double* value);
  void SetEmpty(bool empty) { m_bEmpty = empty; }
  bool IsEmpty() const { return m_bEmpty; }
  bool IsRequired() const { return m_bRequired; }
  // One spin step: an empty edit that may stay empty only shows the value again.
  void Step(bool up);
  bool IsInRange(double x) const;
  double GetValue() const { return m_dValue; }
  int GetFormatKind() const { return m_nFormatKind; }

  // The text of x in the edit's format, with the suffix.
  CString Format(double x) const;
  // A decimal number with blanks and tabs around it; hexadecimal numbers, infinities and NaN
  // are refused, and so is a zero that is not written with a leading digit 0 (".0", "-0").
  static bool Parse(const CString& text, double* x);

  // Return: an unmodified edit or a valid text lets the key go on; a refused one shows the
  // range message and keeps the key.
  BOOL PreTranslateMessage(MSG* msg) override;

  DECLARE_MESSAGE_MAP()

 protected:
  void OnKillFocus();
  void OnDeltaPos(NMHDR* hdr, LRESULT* result);
  void OnDoubleClick();
  // An integer edit holds whole numbers: x truncated toward zero (see qmTruncateToLong).
  double WholeIfInteger(double x) const;
  // The window text with the suffix's characters trimmed from its end.
  CString TrimmedText() const;
  void ShowValueText() { SetWindowText(Format(m_dValue)); }

  CString m_strText;
  double m_dValue = 0.0;
  double m_dMaximum = 0.0;
  double m_dMinimum = 0.0;
  double m_dStep = 0.0;
  int m_nMessageId = 0;
  int m_nHighKind = 0;
  int m_nLowKind = 0;
  int m_nFormatKind = kFixedPoint;
  int m_nDecimals = -1;
  CString m_strSuffix;
  qmRVNspinCtrl* m_pSpin = nullptr;
  bool m_bEmpty = false;
  bool m_bRequired = true;
};

// The spin buttons of a plain numeric edit: each click steps the edit.
class qmRVNspinCtrl : public CSpinButtonCtrl {
  DECLARE_DYNAMIC(qmRVNspinCtrl)

 public:
  void SetEdit(qmRVNEdit* edit) { m_pEdit = edit; }
  qmRVNEdit* GetEdit() const { return m_pEdit; }

  DECLARE_MESSAGE_MAP()

 protected:
  void OnDeltaPos(NMHDR* hdr, LRESULT* result);

  qmRVNEdit* m_pEdit = nullptr;
};
