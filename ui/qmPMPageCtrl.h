// Wrappers of the controls on a tool's property-manager page. A wrapper remembers how its
// control is to be made (id, kind, caption, tip, alignment, option bits and the data of its
// kind), asks the host to make it when the page is built, keeps the host's interfaces of the
// made control and forwards typed operations to them. Until the control is added every
// operation does nothing and answers its fixed default.
#pragma once

#include "framework/QMFpArray.h"
#include "platform/host/IPropertyManagerPage2.h"
#include "platform/mfc/CString.h"

struct ISelectionMgr;

class qmPMPageCtrl {
 public:
  qmPMPageCtrl(int id, short type, const CString& caption, short alignment, long options,
               const CString& tip);
  virtual ~qmPMPageCtrl();
  qmPMPageCtrl(const qmPMPageCtrl&) = delete;
  qmPMPageCtrl& operator=(const qmPMPageCtrl&) = delete;

  virtual void SetVisible(bool visible);
  // True when the host made the control. A wrapper is added once: a second add answers false.
  virtual bool AddToPage(IPropertyManagerPage2* page) = 0;
  virtual bool AddToGroup(IPropertyManagerPageGroup* group) = 0;
  // COLORREF layout.
  virtual void SetBackgroundColor(long color);

  void SetEnabled(bool enabled);
  void SetLeft(short left);
  void SetWidth(short width);
  void SetTop(short top);
  void SetTip(const CString& tip);
  // The host's answer; 0 when the call failed or the control is not added.
  short SetPictureLabel(long picture);
  short SetPictureLabelFiles(const CString& first, const CString& second);

  int GetId() const { return m_nId; }
  short GetType() const { return m_nType; }
  long GetOptions() const { return m_nOptions; }
  const CString& GetCaption() const { return m_strCaption; }
  const CString& GetTip() const { return m_strTip; }
  bool IsAdded() const { return m_pControl != nullptr; }

 protected:
  // Asks the page (or group box) for the control and then the control for its kind's
  // interface, which may be refused (the kind operations then stay idle).
  bool AddHostControl(IPropertyManagerPage2* page, IPropertyManagerPageGroup* group, REFIID kindIid,
                      void** kind);

  int m_nId;
  IPropertyManagerPageControl* m_pControl = nullptr;
  short m_nType;
  CString m_strCaption;
  short m_nAlignment;
  long m_nOptions;
  CString m_strTip;
};

// The part every kind shares: its own interface, asked when the control is added.
template <class K>
class qmPMPageKindCtrl : public qmPMPageCtrl {
 public:
  using qmPMPageCtrl::qmPMPageCtrl;
  ~qmPMPageKindCtrl() override { ReleaseKind(); }
  bool AddToPage(IPropertyManagerPage2* page) override {
    return AddHostControl(page, nullptr, IID_OF(K), reinterpret_cast<void**>(&m_pKindControl));
  }
  bool AddToGroup(IPropertyManagerPageGroup* group) override {
    return AddHostControl(nullptr, group, IID_OF(K), reinterpret_cast<void**>(&m_pKindControl));
  }
  K* GetKindControl() const { return m_pKindControl; }

 protected:
  void ReleaseKind() {
    if (m_pKindControl) m_pKindControl->Release();
    m_pKindControl = nullptr;
  }
  K* m_pKindControl = nullptr;
};

class qmPMPageLabelCtrl : public qmPMPageKindCtrl<IPropertyManagerPageLabel> {
 public:
  qmPMPageLabelCtrl(int id, const CString& caption);
  void SetText(const CString& text);
};

class qmPMPageCheckCtrl : public qmPMPageKindCtrl<IPropertyManagerPageCheckbox> {
 public:
  qmPMPageCheckCtrl(int id, const CString& caption, const CString& tip);
  void SetCaption(const CString& caption);
  void SetChecked(short state);
  bool GetChecked();
};

class qmPMPageBtnCtrl : public qmPMPageKindCtrl<IPropertyManagerPageButton> {
 public:
  qmPMPageBtnCtrl(int id, const CString& caption, const CString& tip);
  void SetCaption(const CString& caption);
};

class qmPMPageRadioBtnCtrl : public qmPMPageKindCtrl<IPropertyManagerPageOption> {
 public:
  qmPMPageRadioBtnCtrl(int id, const CString& caption, const CString& tip);
  void SetCaption(const CString& caption);
  void SetChecked(short state);
  bool GetChecked();
  // The host's option style; -1 when not added. Style 1 starts a new group of options.
  long GetStyle();
  void SetStyle(long style);
};

class qmPMPageTextBoxCtrl : public qmPMPageKindCtrl<IPropertyManagerPageTextbox> {
 public:
  qmPMPageTextBoxCtrl(int id, const CString& caption);
  bool SetText(const CString& text);
  // The current text (the caller frees it).
  bool GetText(BSTR* text);
  bool SetStyle(long style);
};

class qmPMPageListBoxCtrl : public qmPMPageKindCtrl<IPropertyManagerPageListbox> {
 public:
  qmPMPageListBoxCtrl(int id, const CString& caption);
  bool Clear();
  bool SetItems(short count, BSTR* items);
  bool SetItem(const CString& item);
  short GetCurrentSelection();
  bool SetCurrentSelection(short index);
  bool SetHeight(short height);
  // Text of item `index` (the caller frees it).
  bool GetItemText(short index, BSTR* text);
  bool SetStyle(long style);
};

class qmPMPageComboCtrl : public qmPMPageKindCtrl<IPropertyManagerPageCombobox> {
 public:
  qmPMPageComboCtrl(int id, const CString& caption, const CString& tip);
  bool AddItems(int count, const CString* items);
  void SetCurrentSelection(short index);
  short GetCurrentSelection();
  // Item `index`; -1 gives the edit text. Empty when not added or past the last item.
  CString GetItemText(short index);
  CString SetEditText(const CString& text);
  bool DeleteItem(short index);
  virtual bool SetComboValue(long value);
};

class qmPMPageNumCtrl : public qmPMPageKindCtrl<IPropertyManagerPageNumberbox> {
 public:
  // Unit kinds: 1 integer, 2 plain double, 3 length, 4 angle.
  qmPMPageNumCtrl(int id, const CString& tip, long unitKind, double maximum, double minimum,
                  double increment, long rangeFlag);
  // Stores the range, then hands it to the host; true only when added and taken.
  bool SetRange(long unitKind, double maximum, double minimum, double increment, long rangeFlag);
  bool ApplyRange();
  // False, keeping the old step, for a step that is not above 0.
  bool SetIncrement(double increment);
  double GetValue();
  bool SetValue(double value);

  long GetUnitKind() const { return m_nUnitKind; }
  double GetMaximum() const { return m_dMaximum; }
  double GetMinimum() const { return m_dMinimum; }
  double GetIncrement() const { return m_dIncrement; }
  long GetRangeFlag() const { return m_nRangeFlag; }

 protected:
  long m_nUnitKind;
  double m_dMaximum;
  double m_dMinimum;
  double m_dIncrement;
  long m_nRangeFlag;
};

class qmPMPageIntegerNumCtrl : public qmPMPageNumCtrl {
 public:
  qmPMPageIntegerNumCtrl(int id, const CString& tip, double maximum, double minimum,
                         double increment, long rangeFlag);
};
class qmPMPageDoubleNumCtrl : public qmPMPageNumCtrl {
 public:
  qmPMPageDoubleNumCtrl(int id, const CString& tip, double maximum, double minimum,
                        double increment, long rangeFlag);
};
class qmPMPageLinNumCtrl : public qmPMPageNumCtrl {
 public:
  qmPMPageLinNumCtrl(int id, const CString& tip, double maximum, double minimum, double increment,
                     long rangeFlag);
};
class qmPMPageAngNumCtrl : public qmPMPageNumCtrl {
 public:
  qmPMPageAngNumCtrl(int id, const CString& tip, double maximum, double minimum, double increment,
                     long rangeFlag);
};

class qmPMPageSelectionBoxCtrl : public qmPMPageKindCtrl<IPropertyManagerPageSelectionbox> {
 public:
  // Takes one reference on the selection manager when it is not null.
  qmPMPageSelectionBoxCtrl(int id, const CString& caption, ISelectionMgr* selectionManager, long mark);
  ~qmPMPageSelectionBoxCtrl() override;
  bool SetHeight(short height);
  // Changes the host box's mark; GetSelections keeps filtering by the constructor's mark.
  void SetMark(long mark);
  bool SetSingleEntityOnly(short single);
  bool SetSelectionFilters(short count, long* types);
  short SetSelectionColor(short use, long color);
  bool SetSelectionFocus();
  short HasSelectionFocus();
  bool SetMultipleBoxSelect(long allow);
  long GetItemCount();
  // Appends the selected objects that carry the mark (the array takes the references).
  // True when the array holds anything afterwards, old elements included.
  bool GetSelections(QMFpArray<IUnknown*>& selections);
  long GetMark() const { return m_nMark; }

 protected:
  ISelectionMgr* m_pSelectionManager = nullptr;
  long m_nMark;
};

class qmPMPageActiveXCtrl : public qmPMPageKindCtrl<IPropertyManagerPageActiveX> {
 public:
  qmPMPageActiveXCtrl(int id, const CString& caption);
  bool SetClassID(BSTR progId, BSTR second);
  // The hosted control (the caller owns the reference); null when not added.
  IUnknown* GetControl();
  bool SetHeight(short height);
  short GetHeight();
};

class qmPMPageBmpBtnCtrl : public qmPMPageKindCtrl<IPropertyManagerPageBitmapButton> {
 public:
  qmPMPageBmpBtnCtrl(int id, long second, long third, long fourth, const CString& tip);
  bool SetBitmaps(long first, long second, long third, long fourth);
  const long* GetBitmapArgs() const { return m_nBitmapArgs; }

 protected:
  long m_nBitmapArgs[4] = {0, 0, 0, 0};
};

class qmPMPageSliderControl : public qmPMPageKindCtrl<IPropertyManagerPageSlider> {
 public:
  qmPMPageSliderControl(int id, const CString& caption, const CString& tip);
  bool SetRange(long minimum, long maximum);
  void GetRange(long* minimum, long* maximum);
  long GetPosition();
  void SetPosition(long position);
  long GetTickFrequency();
  void SetTickFrequency(long value);
  long GetPageSize();
  void SetPageSize(long value);
  long GetLineSize();
  void SetLineSize(long value);
  long GetStyle();
  void SetStyle(short value);
};

class qmPMPageGroupCtrl : public qmPMPageCtrl {
 public:
  // flags: 8 gives the title a check box (callers pass 8 or 0).
  qmPMPageGroupCtrl(int id, const CString& caption, long flags);
  ~qmPMPageGroupCtrl() override;
  bool AddToPage(IPropertyManagerPage2* page) override;
  // Groups do not nest.
  bool AddToGroup(IPropertyManagerPageGroup* group) override;
  void SetVisible(bool visible) override;
  void SetBackgroundColor(long color) override;
  void SetTitle(const CString& title);
  IPropertyManagerPageGroup* GetHostGroup() const { return m_pKindControl; }
  void SetExpanded(short expanded);
  bool IsExpanded();
  void SetChecked(short checked);
  bool IsChecked();

 protected:
  IPropertyManagerPageGroup* m_pKindControl = nullptr;
};
