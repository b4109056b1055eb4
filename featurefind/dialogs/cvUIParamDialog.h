// What the find/replace tool's parameter dialogs share. Each feature type's dialog runs in one
// of two modes: 1 criteria (the values a search compares, each with the comparison its button
// shows) or 2 replacement (the values a replace writes; an edit left empty leaves that value of
// the features alone). A value row is a unit-aware edit with its spin control, shown in the
// active document's units and kept inside the row's range; the choice boxes and check boxes
// show and hide the rows that belong to the choice. The lists read the public members after OK.
#pragma once

#include <cmath>
#include <initializer_list>

#include "controls/qmCvRVNEdit.h"
#include "controls/qmRVNEdit.h"
#include "controls/qmSpinCtrl.h"
#include "featuremodel/modParam.h"
#include "platform/mfc/CDialog.h"

class CComboBox;
struct HELPINFO;
struct IModelDoc2;

// The values an edit accepts: each end with its kind (1 the end belongs to the range, 0 it does
// not; a slack of 1e-12 either way) and the message that names the range.
struct cvUIRange {
  double minimum;
  int lowKind;
  double maximum;
  int highKind;
  int messageId;
};

namespace cvUIRanges {
inline constexpr int kValueMessage = 2810;
inline constexpr int kAngleMessage = 2809;
inline constexpr double kPi = 3.14159265358979323846;
// 89 degrees.
inline constexpr double kDraftMaximum = 1.5533430342749532;
inline constexpr double kOneDegree = 0.017453292519943295;
inline constexpr cvUIRange kLengthCriteria{0.0, 1, 1000.0, 1, kValueMessage};
inline constexpr cvUIRange kLengthReplacement{1e-6, 1, 1000.0, 1, kValueMessage};
inline constexpr cvUIRange kThicknessCriteria{0.0, 1, 10000.0, 1, kValueMessage};
inline constexpr cvUIRange kThicknessReplacement{1e-6, 1, 10000.0, 1, kValueMessage};
inline constexpr cvUIRange kDraftCriteria{0.0, 1, kDraftMaximum, 1, kValueMessage};
// The extrude and hole drafts; the draft feature's own starts at pi / 10000.
inline constexpr cvUIRange kDraftReplacement{1e-8, 1, kDraftMaximum, 1, kValueMessage};
// The patterns' lengths to replace, angles to the full turn, and counts.
inline constexpr cvUIRange kOpenLengthReplacement{0.0, 0, 1000.0, 0, kAngleMessage};
inline constexpr cvUIRange kFullTurnCriteria{0.0, 1, 2 * kPi, 1, kValueMessage};
inline constexpr cvUIRange kCountCriteria{0.0, 1, 1000.0, 1, kValueMessage};
inline constexpr cvUIRange kCountReplacement{1.0, 1, 1000.0, 1, kValueMessage};
}  // namespace cvUIRanges

// A value the loading operations take from a feature: itself when finite, else -1, which no
// replacement range accepts, so that the edit starts empty (see cvUIParamDialog::FinishRow).
double cvUITakeValue(double value);

// Whether an edit's range accepts a value (a finite one).
template <class Edit>
bool cvUIIsAcceptable(Edit& edit, double value) {
  return std::isfinite(value) && edit.IsInRange(value);
}

// The parameter a yes/no box hands over: entry 0 (no condition, or no change) is not compared
// in the criteria mode and left alone in the replacement mode; 1 is yes, 2 no.
modParam<bool> cvUIYesNoParam(int index, int dialogMode);

// One value row whose controls the dialog holds itself.
template <class Edit, class Spin = qmSpinCtrl>
struct cvUIValueRow {
  cvUIValueRow(int edit, int spinControl) : editId(edit), spinId(spinControl) {}
  Edit edit;
  Spin spin;
  const int editId;
  const int spinId;
};
using cvUILengthRow = cvUIValueRow<qmCvRVNLenEdit>;
using cvUIAngleRow = cvUIValueRow<qmCvRVNAngEdit>;
// A count: a whole number without units.
using cvUINumberRow = cvUIValueRow<qmRVNEdit, qmRVNspinCtrl>;

class cvUIParamDialog : public CDialog {
 public:
  static constexpr int kCriteria = 1;
  static constexpr int kReplacement = 2;
  static constexpr int kHelpButton = 9;
  static constexpr int kHelpByContext = 15;
  static constexpr int kHelpFileString = 2679;
  static constexpr int kYesNoAny = 2918;
  static constexpr int kNoChange = 2813;
  // The entries the patterns' yes/no boxes get: any, off, on.
  static constexpr int kYesNoAnyEntry = 2881;
  static constexpr int kYesNoOffEntry = 2882;
  static constexpr int kYesNoOnEntry = 2883;

  // The topic of the current mode.
  UINT GetHelpTopic() const { return m_nMode == kReplacement ? m_nReplacementTopic : m_nCriteriaTopic; }

  // 1 criteria, 2 replacement; the list sets 2 on its replacement instance.
  int m_nMode = kCriteria;

 protected:
  cvUIParamDialog(UINT templateId, UINT criteriaTopic, UINT replacementTopic);

  bool IsReplacement() const { return m_nMode == kReplacement; }
  // The host document of the tool application's active document (one reference), or null.
  static IModelDoc2* ActiveHostDocument();

  // Sets a row's edit up before the window's data exchange: the document's units, the value,
  // the range, the spin control coupled both ways, and empty entries refused in the criteria
  // mode and accepted (and marked) in the replacement mode.
  template <class Edit>
  void ConfigureRow(cvUIValueRow<Edit>& row, IModelDoc2* doc, double value, const cvUIRange& range) {
    row.edit.Init(doc, value, range.minimum, range.lowKind, range.maximum, range.highKind, range.messageId, &row.spin,
                  !IsReplacement());
  }
  // The same for a count: whole numbers in the range.
  void ConfigureRow(cvUINumberRow& row, double value, const cvUIRange& range) {
    row.edit.InitInteger(value, range.minimum, range.lowKind, range.maximum, range.highKind, range.messageId, &row.spin,
                         !IsReplacement());
  }
  // The spin control and the edit bound to their items, the value exchanged through the edit.
  template <class Edit, class Spin>
  static void ExchangeRow(CDataExchange* pDX, cvUIValueRow<Edit, Spin>& row, double& value) {
    DDX_Control(pDX, row.spinId, row.spin);
    DDX_Control(pDX, row.editId, row.edit);
    row.edit.ExchangeValue(pDX, &value);
  }
  // The edit's text cleared and its empty mark set.
  template <class Edit, class Spin>
  static void EmptyRow(cvUIValueRow<Edit, Spin>& row) {
    if (row.edit.GetSafeHwnd()) row.edit.SetWindowText("");
    row.edit.SetEmpty(true);
  }
  // Whether the row hands a value over: its edit is neither marked empty nor without text, and
  // holds a value its range accepts.
  template <class Edit, class Spin>
  static bool HasValue(cvUIValueRow<Edit, Spin>& row) {
    if (row.edit.IsEmpty()) return false;
    CString text;
    row.edit.GetWindowText(text);
    return !text.IsEmpty() && IsAcceptable(row.edit, row.edit.GetValue());
  }
  // Replacement mode, after the data exchange: an edit that shows a value its range refuses
  // (one the feature gave that is not finite, or one no range of the mode allows) starts empty.
  template <class Edit, class Spin>
  void FinishRow(cvUIValueRow<Edit, Spin>& row, double value) {
    if (IsReplacement() && !IsAcceptable(row.edit, value)) EmptyRow(row);
  }
  template <class Edit>
  static bool IsAcceptable(Edit& edit, double value) {
    return cvUIIsAcceptable(edit, value);
  }

  CComboBox* Combo(int id) const;
  int ComboIndex(int id) const;
  void SelectIndex(int comboId, int index);
  bool IsChecked(int id) const;
  void SetChecked(int id, bool checked);
  void ShowItems(std::initializer_list<int> ids, bool show);
  void EnableItems(std::initializer_list<int> ids, bool enable);
  // The text of a string of the tool's language resources.
  static CString ToolText(int id);
  void SetTitle(int stringId) { SetWindowText(ToolText(stringId)); }
  void SetItemCaption(int id, int stringId);
  // Replaces the text of a box's first entry, keeping the selection.
  void ReplaceFirstEntry(int comboId, const CString& text);
  // Yes/no boxes: the first entry becomes string 2918 (criteria) or 2813 (replacement).
  void ReplaceYesNoFirstEntries(std::initializer_list<int> ids);
  // Deletes the first entry, selects `index`.
  void DeleteFirstEntry(int comboId, int index);
  // Appends string 2813, selects it and disables the box.
  void AppendNoChange(int comboId, bool disable = true);
  // The box's entries replaced by the strings, in order, and `index` selected.
  void FillEntries(int comboId, std::initializer_list<int> stringIds, int index);
  // The comparison button's caption from the state, and one click on it.
  void ShowCompareState(int buttonId, int* state);
  void CycleCompareState(int buttonId, int* state);

  // OK: the edit that has the focus loses it, which checks its entry as a click on OK would;
  // an entry it refuses keeps the dialog open with the edit focused. Then the data exchange,
  // the has-value flags (replacement mode) and the end with IDOK.
  void OnOK() override;
  // The replacement mode's has-value flags, taken at every OK.
  virtual void TakeHasValueFlags() {}
  // Help on the button and on F1: the mode's topic in the control's help file.
  void OnHelpCommand();
  BOOL OnHelpInfo(HELPINFO* info);
  DECLARE_MESSAGE_MAP()

 private:
  bool CommitFocusedEntry();

  UINT m_nCriteriaTopic;
  UINT m_nReplacementTopic;
};
