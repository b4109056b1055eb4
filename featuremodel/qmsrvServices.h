// What the feature model library reaches of the control that hosts it: the tool's message map
// and the shared comparison tolerance. The hosting control sets the message map when it starts;
// until then every text is empty.
#pragma once

#include <initializer_list>
#include <map>
#include <variant>
#include <vector>

#include "framework/qmMessageMap.h"

// The hosting tool's message map; null before the tool has started.
extern qmMessageMap* g_pSRVMsgMap;

// The text of message id; an empty text without a map or for an id it does not hold.
CString GetMessageText(int id);

// The tolerance of every real-valued comparison of the library (and of the feature matching):
// two reals agree when each lies strictly within it of the other.
extern const double g_dCompareTolerance;

// A value table of the hosting tool: a host enumeration value -> the message id of its name.
using qmValueTextMap = std::map<int, int>;

class CCvApp;

// The hosting control's application object; the readers find the wrapper of a feature's
// document through it. Null before the control has started: no wrapper is found then. The
// feature compare control exports it; every deliverable binds its own copy (no interposition).
extern __attribute__((visibility("protected"))) CCvApp* g_pSRVApp;

// The value tables of the hosting control, by number: a host enumeration value -> the message id
// of its name. The control's application fills them when it starts (qmsrvFillValueTables); the
// first lookup fills them when nothing has, so the readers name values under any host. Tables
// are never removed: a reader may keep a reference to one. A number that holds no table
// answers an empty one.
const qmValueTextMap& qmsrvValueTable(int number);
// (Re)fills every table: each is emptied, then filled.
void qmsrvFillValueTables();
// The numbers that hold a table, ascending.
std::vector<int> qmsrvValueTableNumbers();

// Tables the shared comparisons name by purpose; the values are the table numbers.
enum qmsrvValueTable_e {
    qmsrvTableThinType = 2,             // 0-3
    qmsrvTableOnOffA = 16,              // 0, 1 (second wording)
    qmsrvTableEndReferenceKind = 30,    // 1-7
    qmsrvTableSelectionType = 51,       // selection types of reference entities
    qmsrvTableOnOff = 75,               // 1 on, 0 off
    qmsrvTableFlagWithCount = 85,       // 0, 1
    qmsrvTableStartCondition = 94,      // 0-3
};
const qmValueTextMap* qmsrvGetValueTable(qmsrvValueTable_e table);

// Message `id` used as a format with one integer: the first integer conversion (%d, %i, %u,
// with flags, width and a length letter) is filled with `value`, "%%" gives "%", and every
// other conversion, a second integer one included, is printed as it stands. The message
// texts come from resource files, so they are never handed to printf as formats.
CString FormatMessageInt(int id, long value);
CString FormatTextInt(const CString& text, long value);

// A format text filled with texts and numbers: the conversions in order take the arguments in
// order, %s (with flags and width) a text, %d, %i and %u (with flags, width and a length letter)
// a number; "%%" gives "%". A conversion whose argument is missing or of the other kind, one
// with a width of more than three digits, and every other conversion, is printed as written.
// FormatTextInt is this with one number.
using qmsrvFormatArg = std::variant<long, CString>;
CString qmsrvFormatText(const CString& format, std::initializer_list<qmsrvFormatArg> args);
