// A single-line edit that holds one value in system units, shows it in a document's units
// through a unit object, takes typed text with or without units, keeps the value inside a
// range with open or closed ends, and names the range in a message when a text is refused.
// A spin control steps the value; a slider moves it along a logarithmic scale of the range.
#pragma once

#include "platform/mfc/Controls.h"

class qmBaseUnit;
class qmSliderCtrl;
class qmSpinCtrl;

// Whether x lies in [minimum, maximum] with each end closed (kind 1) or open (kind 0), with a
// slack of 1e-12; any other kind lets no value in.
bool qmIsInRange(double x, double minimum, int lowKind, double maximum, int highKind);
// A range message: `format` (a translated text) with its first %s the minimum and its second
// the maximum; "%%" is one percent sign and every other conversion stays as written.
CString qmFillRangeFormat(const CString& format, const CString& minimum, const CString& maximum);
// The two ends of a range as a range message names them: with unit names at eight decimals,
// the units' own decimal places given back after.
void qmRangeTexts(qmBaseUnit& units, double minimum, double maximum, CString& low, CString& high);

class qmEdit : public CEdit {
  DECLARE_DYNAMIC(qmEdit)

 public:
  qmEdit();
  ~qmEdit() override;

  virtual void EnableSpin(bool enable) {}
  // Takes the value from the coupled slider's position.
  virtual void OnSliderMoved();
  virtual bool IsValueValid() { return IsInRange(m_dValue); }
  // Reads the window text: an accepted text in range becomes the value (true); otherwise the
  // value stays. Either way the window shows the value's text afterwards.
  virtual bool Validate();
  virtual void ShowRangeMessage();
  // One spin step up or down; a step out of the range is ignored silently.
  virtual void Step(bool up);

  // The unit (not owned), value, limits with their kinds (1 closed, 0 open; anything else
  // lets no value in) and the resource string of the range message: a format whose two %s
  // take the minimum and the maximum text.
  void Setup(qmBaseUnit* unit, double value, double minimum, int lowKind, double maximum, int highKind,
             int messageId);
  void SetLimitKinds(int lowKind, int highKind, int messageId);
  // Saving copies the value out; loading stores it, shows it and moves the slider.
  void ExchangeValue(CDataExchange* pDX, double* value);
  bool IsInRange(double x);
  void StepUp() { Step(true); }
  void StepDown() { Step(false); }
  void SetSlider(qmSliderCtrl* slider) { m_pSlider = slider; }

  // Return: an unmodified edit or a valid text lets the key go on; a refused one shows the
  // range message and keeps the key.
  BOOL PreTranslateMessage(MSG* msg) override;

  DECLARE_MESSAGE_MAP()

 protected:
  void OnKillFocus();
  // The length and angle edits: the message format from the tool's language resources (made
  // current for the load and the box), in the application's message box.
  void ShowToolRangeMessage();
  // Couples a spin control both ways (null leaves none).
  void CoupleSpin(qmSpinCtrl* spin, qmSpinCtrl*& slot);
  // The texts of the limits, formatted with eight decimals.
  void RangeTexts(CString& minimum, CString& maximum);
  // The message text: `format` with its first %s the minimum and its second the maximum.
  static CString FillRangeFormat(const CString& format, const CString& minimum, const CString& maximum);
  void ShowValueText();
  void MoveSliderToValue();
  // The slider's scale needs finite limits with 0 < minimum < maximum.
  bool HasLogScale() const;

  qmSliderCtrl* m_pSlider = nullptr;
  qmBaseUnit* m_pUnit = nullptr;
  CString m_strText;
  double m_dValue = 0.0;
  double m_dMaximum = 0.0;
  double m_dMinimum = 0.0;
  int m_nMessageId = 0;
  int m_nHighKind = 0;
  int m_nLowKind = 0;
};
