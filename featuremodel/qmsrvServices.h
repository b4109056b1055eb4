// What the feature model library reaches of the control that hosts it: the tool's message map
// and the shared comparison tolerance. The hosting control sets the message map when it starts;
// until then every text is empty.
#pragma once

#include <map>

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
