/*
 * Wraps the controls of a host property page in objects that record their id, caption, options and
 * tip first and hold the host's interfaces once added. AddHostControl creates the host control and
 * asks it for the interface of its kind; group boxes do this in AddToPage. From then on setters
 * and getters pass straight through, while before it they skip the host call and give a fixed
 * answer. States and texts set too early are therefore lost, so the order is construct, add, then
 * set; number ranges and group titles are stored and can be given earlier. Strings travel as
 * temporary BSTRs, and the destructors release the interfaces.
 */
#include "ui/qmPMPageCtrl.h"

#include "platform/host/ISelectionMgr.h"

namespace {

// A host string made from a CString for the length of one call.
class HostText {
 public:
  // As a temporary in a call's arguments it lives until the full expression ends, so the string is
  // freed only after the host has returned.
  explicit HostText(const CString& text) : m_text(SysAllocStringFrom(text.view())) {}
  ~HostText() { SysFreeString(m_text); }
  // A copy would free the same BSTR twice.
  HostText(const HostText&) = delete;
  HostText& operator=(const HostText&) = delete;
  // Lends the string without giving it up: the receiver must not free it.
  operator BSTR() const { return m_text; }

 private:
  BSTR m_text;
};

// Takes ownership of `text`: the characters are copied out and the BSTR is freed, so the caller
// must not use it again.
CString TakeText(BSTR text) {
  CString s(halvory::com::ToString(text));
  SysFreeString(text);
  return s;
}

// True goes out as 1, not as the -1 of VARIANT_TRUE.
SHORT Flag(bool on) { return on ? 1 : 0; }

}  // namespace

// ---- qmPMPageCtrl --------------------------------------------------------------------------

qmPMPageCtrl::qmPMPageCtrl(int id, short type, const CString& caption, short alignment, long options,
                           const CString& tip)
    : m_nId(id), m_nType(type), m_strCaption(caption), m_nAlignment(alignment), m_nOptions(options), m_strTip(tip) {}

qmPMPageCtrl::~qmPMPageCtrl() {
  // Runs after the destructors of the derived classes, so the general interface is the last to be
  // released.
  if (m_pControl) m_pControl->Release();
}

bool qmPMPageCtrl::AddHostControl(IPropertyManagerPage2* page, IPropertyManagerPageGroup* group,
                                  REFIID kindIid, void** kind) {
  // A second add is refused, since it would overwrite the held interface and leak its reference.
  // When both parents are given, the page is used.
  if ((!page && !group) || m_pControl) return false;
  HostText caption(m_strCaption);
  HostText tip(m_strTip);
  HRESULT hr = page ? page->AddControl(m_nId, m_nType, caption, m_nAlignment, m_nOptions, tip, &m_pControl)
                    : group->AddControl(m_nId, m_nType, caption, m_nAlignment, m_nOptions, tip, &m_pControl);
  if (FAILED(hr) || !m_pControl) return false;
  // Success means that the host made the control. If it does not offer the kind interface, `kind`
  // is left null and the calls specific to the kind do nothing, while the general ones such as
  // SetTip still work.
  m_pControl->QueryInterface(kindIid, kind);
  return true;
}

void qmPMPageCtrl::SetVisible(bool visible) {
  if (m_pControl) m_pControl->SetVisible(Flag(visible));
}

void qmPMPageCtrl::SetBackgroundColor(long color) {
  if (m_pControl) m_pControl->SetBackgroundColor(color);
}

void qmPMPageCtrl::SetEnabled(bool enabled) {
  if (m_pControl) m_pControl->SetEnabled(Flag(enabled));
}

void qmPMPageCtrl::SetLeft(short left) {
  if (m_pControl) m_pControl->SetLeft(left);
}

void qmPMPageCtrl::SetWidth(short width) {
  if (m_pControl) m_pControl->SetWidth(width);
}

void qmPMPageCtrl::SetTop(short top) {
  if (m_pControl) m_pControl->SetTop(top);
}

void qmPMPageCtrl::SetTip(const CString& tip) {
  if (m_pControl) m_pControl->SetTip(HostText(tip));
}

// 0 stands for a control not added yet or a failed call; otherwise the host's own answer is passed
// on.
short qmPMPageCtrl::SetPictureLabel(long picture) {
  SHORT answer = 0;
  if (!m_pControl || FAILED(m_pControl->SetPictureLabel(picture, &answer))) return 0;
  return answer;
}

short qmPMPageCtrl::SetPictureLabelFiles(const CString& first, const CString& second) {
  SHORT answer = 0;
  // Both temporary strings outlive the call, as they belong to the same full expression.
  if (!m_pControl || FAILED(m_pControl->SetPictureLabelFiles(HostText(first), HostText(second), &answer)))
    return 0;
  return answer;
}

// ---- Label, check box, button, option button -------------------------------------------------

qmPMPageLabelCtrl::qmPMPageLabelCtrl(int id, const CString& caption)
    : qmPMPageKindCtrl(id, halvory::host::kPageLabel, caption, 1, 7, "") {}

// The text of a label is its caption on the host side; m_strCaption keeps the text given at
// construction.
void qmPMPageLabelCtrl::SetText(const CString& text) {
  if (m_pKindControl) m_pKindControl->SetCaption(HostText(text));
}

qmPMPageCheckCtrl::qmPMPageCheckCtrl(int id, const CString& caption, const CString& tip)
    : qmPMPageKindCtrl(id, halvory::host::kPageCheckbox, caption, 2, 7, tip) {}

void qmPMPageCheckCtrl::SetCaption(const CString& caption) {
  if (m_pKindControl) m_pKindControl->SetCaption(HostText(caption));
}

// The state goes out as it is, so the caller can pass more than on and off; GetChecked reads back
// only 1 as checked.
void qmPMPageCheckCtrl::SetChecked(short state) {
  if (m_pKindControl) m_pKindControl->SetState(state);
}

bool qmPMPageCheckCtrl::GetChecked() {
  SHORT state = 0;
  if (m_pKindControl) m_pKindControl->GetState(&state);
  // Any state other than 1, and a control not added yet, counts as unchecked.
  return state == 1;
}

qmPMPageBtnCtrl::qmPMPageBtnCtrl(int id, const CString& caption, const CString& tip)
    : qmPMPageKindCtrl(id, halvory::host::kPageButton, caption, 2, 7, tip) {}

void qmPMPageBtnCtrl::SetCaption(const CString& caption) {
  if (m_pKindControl) m_pKindControl->SetCaption(HostText(caption));
}

qmPMPageRadioBtnCtrl::qmPMPageRadioBtnCtrl(int id, const CString& caption, const CString& tip)
    : qmPMPageKindCtrl(id, halvory::host::kPageOption, caption, 2, 7, tip) {}

void qmPMPageRadioBtnCtrl::SetCaption(const CString& caption) {
  if (m_pKindControl) m_pKindControl->SetCaption(HostText(caption));
}

void qmPMPageRadioBtnCtrl::SetChecked(short state) {
  if (m_pKindControl) m_pKindControl->SetState(state);
}

bool qmPMPageRadioBtnCtrl::GetChecked() {
  SHORT state = 0;
  if (m_pKindControl) m_pKindControl->GetState(&state);
  return state == 1;
}

long qmPMPageRadioBtnCtrl::GetStyle() {
  // -1 remains when there is no host control to ask.
  long style = -1;
  if (m_pKindControl) m_pKindControl->GetStyle(&style);
  return style;
}

void qmPMPageRadioBtnCtrl::SetStyle(long style) {
  if (m_pKindControl) m_pKindControl->SetStyle(style);
}

// ---- Text box, list box, combo box ---------------------------------------------------------

qmPMPageTextBoxCtrl::qmPMPageTextBoxCtrl(int id, const CString& caption)
    : qmPMPageKindCtrl(id, halvory::host::kPageTextbox, caption, 1, 7, "") {}

// Answers true when the control has not been added: having nothing to do counts as success. True
// is therefore no proof that the host has the text; the other methods of this form follow the same
// rule.
bool qmPMPageTextBoxCtrl::SetText(const CString& text) {
  return !m_pKindControl || SUCCEEDED(m_pKindControl->SetText(HostText(text)));
}

// Without a host control `*text` is left untouched although the answer is true, so the caller sets
// it to null first. A string received belongs to the caller, who frees it with SysFreeString.
bool qmPMPageTextBoxCtrl::GetText(BSTR* text) {
  return !m_pKindControl || SUCCEEDED(m_pKindControl->GetText(text));
}

bool qmPMPageTextBoxCtrl::SetStyle(long style) {
  return !m_pKindControl || SUCCEEDED(m_pKindControl->SetStyle(style));
}

qmPMPageListBoxCtrl::qmPMPageListBoxCtrl(int id, const CString& caption)
    : qmPMPageKindCtrl(id, halvory::host::kPageListbox, caption, 1, 7, "") {}

bool qmPMPageListBoxCtrl::Clear() {
  return !m_pKindControl || SUCCEEDED(m_pKindControl->Clear());
}

// Replaces the whole list. A failed clear does not stop the add, but the answer is then false even
// if the add succeeds. `items` must hold `count` strings, which remain the caller's.
bool qmPMPageListBoxCtrl::SetItems(short count, BSTR* items) {
  bool ok = Clear();
  if (m_pKindControl && FAILED(m_pKindControl->AddItems(count, items))) ok = false;
  return ok;
}

bool qmPMPageListBoxCtrl::SetItem(const CString& item) {
  HostText text(item);
  // The array only borrows the BSTR; `text` owns it and lives until SetItems has returned.
  BSTR items[1] = {text};
  return SetItems(1, items);
}

short qmPMPageListBoxCtrl::GetCurrentSelection() {
  // -1 means no selection known, as 0 is already the first item.
  SHORT index = -1;
  if (m_pKindControl) m_pKindControl->GetCurrentSelection(&index);
  return index;
}

bool qmPMPageListBoxCtrl::SetCurrentSelection(short index) {
  return !m_pKindControl || SUCCEEDED(m_pKindControl->SetCurrentSelection(index));
}

bool qmPMPageListBoxCtrl::SetHeight(short height) {
  return !m_pKindControl || SUCCEEDED(m_pKindControl->SetHeight(height));
}

// Same contract as the text box's GetText: preset `*text` to null, and free what comes back.
bool qmPMPageListBoxCtrl::GetItemText(short index, BSTR* text) {
  return !m_pKindControl || SUCCEEDED(m_pKindControl->GetItemText(index, text));
}

bool qmPMPageListBoxCtrl::SetStyle(long style) {
  return !m_pKindControl || SUCCEEDED(m_pKindControl->SetStyle(style));
}

qmPMPageComboCtrl::qmPMPageComboCtrl(int id, const CString& caption, const CString& tip)
    : qmPMPageKindCtrl(id, halvory::host::kPageCombobox, caption, 2, 7, tip) {}

// Appends to what the box already holds, unlike SetItems of the list box, which clears first. A
// failed item does not stop the rest, and the answer is true in every case.
bool qmPMPageComboCtrl::AddItems(int count, const CString* items) {
  if (!m_pKindControl || !items) return true;
  for (int i = 0; i < count; ++i) {
    // One string is made and freed per pass, so a long list does not hold all its BSTRs at once.
    HostText text(items[i]);
    BSTR one[1] = {text};
    m_pKindControl->AddItems(1L, one);
  }
  return true;
}

void qmPMPageComboCtrl::SetCurrentSelection(short index) {
  if (m_pKindControl) m_pKindControl->SetCurrentSelection(index);
}

short qmPMPageComboCtrl::GetCurrentSelection() {
  SHORT index = -1;
  if (m_pKindControl) m_pKindControl->GetCurrentSelection(&index);
  return index;
}

// An empty result can mean no control, a failed call or an item with empty text.
CString qmPMPageComboCtrl::GetItemText(short index) {
  BSTR text = nullptr;
  if (!m_pKindControl || FAILED(m_pKindControl->GetItemText(index, &text))) return CString();
  return TakeText(text);
}

CString qmPMPageComboCtrl::SetEditText(const CString& text) {
  if (m_pKindControl) m_pKindControl->SetEditText(HostText(text));
  // Hands back the argument, not what the host now shows.
  return text;
}

bool qmPMPageComboCtrl::DeleteItem(short index) {
  // Preset to a failure value, so true needs both a successful call and a status of 0 written by
  // the host.
  SHORT status = -1;
  if (!m_pKindControl) return false;
  return SUCCEEDED(m_pKindControl->DeleteItem(index, &status)) && status == 0;
}

// The value is set as the host control's style. Unlike the list box's SetStyle, this answers false
// while the control has not been added.
bool qmPMPageComboCtrl::SetComboValue(long value) {
  return m_pKindControl && SUCCEEDED(m_pKindControl->SetStyle(value));
}

// ---- Number boxes --------------------------------------------------------------------------

qmPMPageNumCtrl::qmPMPageNumCtrl(int id, const CString& tip, long unitKind, double maximum, double minimum,
                                 double increment, long rangeFlag)
    : qmPMPageKindCtrl(id, halvory::host::kPageNumberbox, "", 2, 7, tip),
      m_nUnitKind(unitKind),
      m_dMaximum(maximum),
      m_dMinimum(minimum),
      m_dIncrement(increment),
      m_nRangeFlag(rangeFlag) {}

// The values are stored before the host is asked, so a range given too early is kept for
// ApplyRange. False then only says that the host has not received it. The maximum comes before the
// minimum; both are doubles, so a swap compiles unnoticed.
bool qmPMPageNumCtrl::SetRange(long unitKind, double maximum, double minimum, double increment, long rangeFlag) {
  m_nUnitKind = unitKind;
  m_dMaximum = maximum;
  m_dMinimum = minimum;
  m_dIncrement = increment;
  m_nRangeFlag = rangeFlag;
  return m_pKindControl &&
         SUCCEEDED(m_pKindControl->SetRange(unitKind, maximum, minimum, increment, SHORT(rangeFlag)));
}

// Sends the stored range once more, for use after the host control has been created.
bool qmPMPageNumCtrl::ApplyRange() {
  return SetRange(m_nUnitKind, m_dMaximum, m_dMinimum, m_dIncrement, m_nRangeFlag);
}

bool qmPMPageNumCtrl::SetIncrement(double increment) {
  // Written as a negation so that NaN is refused along with 0 and negative values; the stored
  // increment then stays as it was.
  if (!(increment > 0)) return false;
  return SetRange(m_nUnitKind, m_dMaximum, m_dMinimum, increment, m_nRangeFlag);
}

double qmPMPageNumCtrl::GetValue() {
  // -1.0 also answers for a missing control, so in a range that reaches below zero it cannot be
  // told from a real value.
  double value = -1.0;
  if (m_pKindControl) m_pKindControl->GetValue(&value);
  return value;
}

bool qmPMPageNumCtrl::SetValue(double value) {
  return !m_pKindControl || SUCCEEDED(m_pKindControl->SetValue(value));
}

qmPMPageIntegerNumCtrl::qmPMPageIntegerNumCtrl(int id, const CString& tip, double maximum, double minimum,
                                               double increment, long rangeFlag)
    : qmPMPageNumCtrl(id, tip, halvory::host::kNumberInteger, maximum, minimum, increment, rangeFlag) {
  // No host control can exist during construction, so this only stores the values; they reach the
  // host through a later ApplyRange or SetRange. The other three number boxes do the same with
  // their own unit kind.
  SetRange(m_nUnitKind, m_dMaximum, m_dMinimum, m_dIncrement, m_nRangeFlag);
}

qmPMPageDoubleNumCtrl::qmPMPageDoubleNumCtrl(int id, const CString& tip, double maximum, double minimum,
                                             double increment, long rangeFlag)
    : qmPMPageNumCtrl(id, tip, halvory::host::kNumberDouble, maximum, minimum, increment, rangeFlag) {
  SetRange(m_nUnitKind, m_dMaximum, m_dMinimum, m_dIncrement, m_nRangeFlag);
}

qmPMPageLinNumCtrl::qmPMPageLinNumCtrl(int id, const CString& tip, double maximum, double minimum,
                                       double increment, long rangeFlag)
    : qmPMPageNumCtrl(id, tip, halvory::host::kNumberLength, maximum, minimum, increment, rangeFlag) {
  SetRange(m_nUnitKind, m_dMaximum, m_dMinimum, m_dIncrement, m_nRangeFlag);
}

qmPMPageAngNumCtrl::qmPMPageAngNumCtrl(int id, const CString& tip, double maximum, double minimum,
                                       double increment, long rangeFlag)
    : qmPMPageNumCtrl(id, tip, halvory::host::kNumberAngle, maximum, minimum, increment, rangeFlag) {
  SetRange(m_nUnitKind, m_dMaximum, m_dMinimum, m_dIncrement, m_nRangeFlag);
}

// ---- Selection box -------------------------------------------------------------------------

qmPMPageSelectionBoxCtrl::qmPMPageSelectionBoxCtrl(int id, const CString& caption,
                                                   ISelectionMgr* selectionManager, long mark)
    : qmPMPageKindCtrl(id, halvory::host::kPageSelectionbox, caption, 1, 7, ""),
      m_pSelectionManager(selectionManager),
      m_nMark(mark) {
  // The manager is used long after construction, in GetSelections, so the box holds its own
  // reference until its destructor. Null is accepted and makes GetSelections add nothing.
  if (m_pSelectionManager) m_pSelectionManager->AddRef();
}

qmPMPageSelectionBoxCtrl::~qmPMPageSelectionBoxCtrl() {
  // The kind interface goes first, then the manager; the general interface last (base).
  ReleaseKind();
  if (m_pSelectionManager) m_pSelectionManager->Release();
}

bool qmPMPageSelectionBoxCtrl::SetHeight(short height) {
  return !m_pKindControl || SUCCEEDED(m_pKindControl->SetHeight(height));
}

void qmPMPageSelectionBoxCtrl::SetMark(long mark) {
  if (m_pKindControl) m_pKindControl->SetMark(mark);
}

bool qmPMPageSelectionBoxCtrl::SetSingleEntityOnly(short single) {
  return !m_pKindControl || SUCCEEDED(m_pKindControl->SetSingleEntityOnly(single));
}

bool qmPMPageSelectionBoxCtrl::SetSelectionFilters(short count, long* types) {
  return !m_pKindControl || SUCCEEDED(m_pKindControl->SetSelectionFilters(count, types));
}

// 0 answers for a missing control; otherwise the result is what the host wrote.
short qmPMPageSelectionBoxCtrl::SetSelectionColor(short use, long color) {
  SHORT answer = 0;
  if (m_pKindControl) m_pKindControl->SetSelectionColor(use, color, &answer);
  return answer;
}

bool qmPMPageSelectionBoxCtrl::SetSelectionFocus() {
  return !m_pKindControl || SUCCEEDED(m_pKindControl->SetSelectionFocus());
}

short qmPMPageSelectionBoxCtrl::HasSelectionFocus() {
  SHORT focus = 0;
  if (m_pKindControl) m_pKindControl->HasFocus(&focus);
  return focus;
}

bool qmPMPageSelectionBoxCtrl::SetMultipleBoxSelect(long allow) {
  return !m_pKindControl || SUCCEEDED(m_pKindControl->SetMultipleBoxSelect(allow));
}

// The host box's own count, which needs no selection manager, unlike GetSelections.
long qmPMPageSelectionBoxCtrl::GetItemCount() {
  long count = 0;
  if (m_pKindControl) m_pKindControl->GetItemCount(&count);
  return count;
}

// Appends the selected objects that carry this box's mark. The array is not emptied first, so the
// answer is true also when it held entries before. Each object added carries a reference that
// passes to the array's user, who has to release it.
bool qmPMPageSelectionBoxCtrl::GetSelections(QMFpArray<IUnknown*>& selections) {
  if (m_pKindControl && m_pSelectionManager) {
    // Starts at -1, so a count the host does not write leaves the loop with nothing to do.
    long count = -1;
    m_pSelectionManager->GetSelectedObjectCount2(-1, &count);
    // Host indices start at 1. With a mark of 1 and three selections marked 1, 2 and 1, the first
    // and the third are taken. An entry whose mark cannot be read is skipped rather than ending
    // the walk.
    for (long i = 1; i <= count; ++i) {
      long mark = -1;
      if (FAILED(m_pSelectionManager->GetSelectedObjectMark(i, &mark)) || mark != m_nMark) continue;
      IUnknown* object = nullptr;
      if (SUCCEEDED(m_pSelectionManager->GetSelectedObject6(i, -1, &object)) && object) {
        // A full array gives the reference back rather than losing it.
        if (selections.Add(object) < 0) object->Release();
      }
    }
  }
  return selections.GetSize() > 0;
}

// ---- ActiveX holder, bitmap button, slider -------------------------------------------------

qmPMPageActiveXCtrl::qmPMPageActiveXCtrl(int id, const CString& caption)
    : qmPMPageKindCtrl(id, halvory::host::kPageActiveX, caption, 1, 7, "") {}

bool qmPMPageActiveXCtrl::SetClassID(BSTR progId, BSTR second) {
  return !m_pKindControl || SUCCEEDED(m_pKindControl->SetClassID(progId, second));
}

// The reference obtained from the host passes to the caller, who releases it; null when the
// control has not been added.
IUnknown* qmPMPageActiveXCtrl::GetControl() {
  IUnknown* control = nullptr;
  if (m_pKindControl) m_pKindControl->GetControl(&control);
  return control;
}

bool qmPMPageActiveXCtrl::SetHeight(short height) {
  return !m_pKindControl || SUCCEEDED(m_pKindControl->SetHeight(height));
}

short qmPMPageActiveXCtrl::GetHeight() {
  // -1 cannot be mistaken for a real height.
  SHORT height = -1;
  if (m_pKindControl) m_pKindControl->GetHeight(&height);
  return height;
}

qmPMPageBmpBtnCtrl::qmPMPageBmpBtnCtrl(int id, long second, long third, long fourth, const CString& tip)
    : qmPMPageKindCtrl(id, halvory::host::kPageBitmapButton, "", 2, 7, tip) {
  // Fills slots 1 to 3 only; slot 0, the first bitmap, gets its value in SetBitmaps.
  m_nBitmapArgs[1] = second;
  m_nBitmapArgs[2] = third;
  m_nBitmapArgs[3] = fourth;
}

bool qmPMPageBmpBtnCtrl::SetBitmaps(long first, long second, long third, long fourth) {
  // Without a first bitmap or a host control nothing is stored, so the earlier arguments stay in
  // place.
  if (first == 0 || !m_pKindControl) return false;
  m_nBitmapArgs[0] = first;
  m_nBitmapArgs[1] = second;
  m_nBitmapArgs[2] = third;
  m_nBitmapArgs[3] = fourth;
  SHORT answer = 0;
  // The host has to answer -1, the value of VARIANT_TRUE, besides returning success. The new
  // arguments stay stored even when it refuses them.
  return SUCCEEDED(m_pKindControl->SetBitmaps(first, second, third, fourth, &answer)) && answer == -1;
}

qmPMPageSliderControl::qmPMPageSliderControl(int id, const CString& caption, const CString& tip)
    : qmPMPageKindCtrl(id, halvory::host::kPageSlider, caption, 2, 3, tip) {}

// The minimum comes first here, the opposite of the number boxes' SetRange. The answer starts at
// 0, so a call that fails without writing it gives false.
bool qmPMPageSliderControl::SetRange(long minimum, long maximum) {
  SHORT answer = 0;
  if (!m_pKindControl) return false;
  m_pKindControl->SetRange(minimum, maximum, &answer);
  return answer != 0;
}

// Without a host control both outputs keep their old contents, so the caller initialises them.
void qmPMPageSliderControl::GetRange(long* minimum, long* maximum) {
  if (m_pKindControl) m_pKindControl->GetRange(minimum, maximum);
}

long qmPMPageSliderControl::GetPosition() {
  // 0 is also a possible position, so it does not tell whether the control exists; the slider
  // getters below share this default.
  long position = 0;
  if (m_pKindControl) m_pKindControl->GetPosition(&position);
  return position;
}

void qmPMPageSliderControl::SetPosition(long position) {
  if (m_pKindControl) m_pKindControl->SetPosition(position);
}

long qmPMPageSliderControl::GetTickFrequency() {
  long value = 0;
  if (m_pKindControl) m_pKindControl->GetTickFrequency(&value);
  return value;
}

void qmPMPageSliderControl::SetTickFrequency(long value) {
  if (m_pKindControl) m_pKindControl->SetTickFrequency(value);
}

long qmPMPageSliderControl::GetPageSize() {
  long value = 0;
  if (m_pKindControl) m_pKindControl->GetPageSize(&value);
  return value;
}

void qmPMPageSliderControl::SetPageSize(long value) {
  if (m_pKindControl) m_pKindControl->SetPageSize(value);
}

long qmPMPageSliderControl::GetLineSize() {
  long value = 0;
  if (m_pKindControl) m_pKindControl->GetLineSize(&value);
  return value;
}

void qmPMPageSliderControl::SetLineSize(long value) {
  if (m_pKindControl) m_pKindControl->SetLineSize(value);
}

long qmPMPageSliderControl::GetStyle() {
  long value = 0;
  if (m_pKindControl) m_pKindControl->GetStyle(&value);
  return value;
}

// Takes a short although GetStyle gives a long: a style read back and set again is cut to 16 bits.
void qmPMPageSliderControl::SetStyle(short value) {
  if (m_pKindControl) m_pKindControl->SetStyle(SHORT(value));
}

// ---- Group box -----------------------------------------------------------------------------

qmPMPageGroupCtrl::qmPMPageGroupCtrl(int id, const CString& caption, long flags)
    : qmPMPageCtrl(id, -1, caption, 1, flags + 4, "") {}

// The group interface is released here, before the base destructor releases the general one.
qmPMPageGroupCtrl::~qmPMPageGroupCtrl() {
  if (m_pKindControl) m_pKindControl->Release();
}

// The page has a call of its own for groups, so AddHostControl is not used. The options sent are
// the constructor's flags plus 4, a sum and not a bitwise or: flags of 2 give 6, but flags of 4
// give 8.
bool qmPMPageGroupCtrl::AddToPage(IPropertyManagerPage2* page) {
  if (!page || m_pKindControl) return false;
  HostText caption(m_strCaption);
  if (FAILED(page->AddGroupBox(m_nId, caption, m_nOptions, &m_pKindControl)) || !m_pKindControl) return false;
  // The general interface is fetched for the base class methods, such as SetTip. If the host does
  // not offer it, the group still counts as added and those methods do nothing.
  m_pKindControl->QueryInterface(IID_OF(IPropertyManagerPageControl), reinterpret_cast<void**>(&m_pControl));
  return true;
}

// Group boxes go directly on a page; a request to nest one in another group is refused and changes
// nothing.
bool qmPMPageGroupCtrl::AddToGroup(IPropertyManagerPageGroup*) { return false; }

// Goes through the group's own interface instead of the base class's general one, so it works even
// when the latter could not be obtained. SetBackgroundColor does the same.
void qmPMPageGroupCtrl::SetVisible(bool visible) {
  if (m_pKindControl) m_pKindControl->SetVisible(Flag(visible));
}

void qmPMPageGroupCtrl::SetBackgroundColor(long color) {
  if (m_pKindControl) m_pKindControl->SetBackgroundColor(color);
}

// Only stored: AddToPage sends it, so a title set after that does not reach the host.
void qmPMPageGroupCtrl::SetTitle(const CString& title) { m_strCaption = title; }

void qmPMPageGroupCtrl::SetExpanded(short expanded) {
  if (m_pKindControl) m_pKindControl->SetExpanded(expanded);
}

bool qmPMPageGroupCtrl::IsExpanded() {
  SHORT state = 0;
  if (m_pKindControl) m_pKindControl->GetExpanded(&state);
  // Only 1 counts as expanded; a group not added yet reads as collapsed.
  return state == 1;
}

void qmPMPageGroupCtrl::SetChecked(short checked) {
  if (m_pKindControl) m_pKindControl->SetChecked(checked);
}

// Reads the check state of the group itself, not of the controls inside it; before AddToPage the
// answer is false.
bool qmPMPageGroupCtrl::IsChecked() {
  SHORT state = 0;
  if (m_pKindControl) m_pKindControl->GetChecked(&state);
  return state == 1;
}
