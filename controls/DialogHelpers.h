// Small functions shared by the find/replace dialogs and the compare controls' dialogs: a combo
// box's drop-down width fitted to its entries, the text of an enumeration value, the control's
// help file and a descending sort.
#pragma once

#include <initializer_list>
#include <map>

#include "platform/mfc/CString.h"

class CComboBox;
class CDataExchange;
class CPropertyPage;
class CWnd;
class qmMessageMap;

// The message table of the find/replace control: set by the control when it starts, null
// before (and after it is gone).
extern qmMessageMap* g_pRVNMsgMap;

// Sets the drop-down list's width to the widest entry, measured in a copy of the combo box's
// font, plus `margin` pixels (10 in the find/replace dialogs, 22 in the compare controls').
// Nothing for a null combo box.
inline constexpr int kDropDownMargin = 10;
inline constexpr int kCompareDropDownMargin = 22;
void FitComboDropDownWidth(CComboBox* combo, int margin = kDropDownMargin);

// The text of an enumeration value: the message id the map gives the value, in the control's
// message table. Empty without a map, for a value the map lacks, a negative id, or without a
// message table.
CString GetEnumText(int value, const std::map<int, int>* map);

// The control's help file: the suite's language folder followed by resource string 2679 of the
// tool's language resources.
CString GetHelpFilePath();

// Sorts the values, larger first. Nothing for a null array or a count of 0 or less.
void SortDescending(int* values, int count);

// Marks an options page modified; when the page shows inside a tab control of another dialog
// (a sheet embedded in that dialog's tab), that dialog's Apply button (12321) is enabled too.
void qmOptMarkModified(CPropertyPage& page);

// A whole number typed into edit `id` must lie in [lowest, highest]; outside it the user is told
// the range and the exchange fails (the dialog keeps its values).
void qmDDXTextInRange(CDataExchange* pDX, int id, int& value, int lowest, int highest);

// The compare tools' length-unit lists: the stored "LenUnit" code (the host's length-unit code)
// of each list position, and the position of a code (5 for a code the list lacks).
inline constexpr int kLengthUnitListCodes[] = {6, 7, 8, 0, 1, 2, 10, 9, 3, 4, 5};
inline constexpr int kUnknownLengthUnitListIndex = 5;
int qmLengthUnitListIndex(int unit);
// The code of a list position; 0 for none.
int qmLengthUnitOfListIndex(int index);

// Enables or disables the parent's controls of the ids (ids it lacks are skipped).
void qmEnableControls(CWnd& parent, std::initializer_list<int> ids, bool on);
