// The value texts of a difference record as the result window's details list and the report
// show them. Lengths, angles, volumes and points are formatted by the host in the tool's unit
// options, through unit objects bound to the host application, so no document's own unit
// preferences change.
#pragma once

#include "featuremodel/modParam.h"
#include "platform/mfc/CString.h"
#include "platform/win/WinTypes.h"

class qmCompareInfo;

// The record's two typed values, when it carries values of that type: numbers (lengths,
// angles, volumes), colours or positions. False leaves the outputs unchanged.
bool qmsrvRecordNumbers(qmCompareInfo& record, double values[2]);
bool qmsrvRecordColours(qmCompareInfo& record, COLORREF colours[2]);
bool qmsrvRecordPositions(qmCompareInfo& record, qmposition positions[2]);

// The two value texts (document 1, document 2) by the record's tag: 1 lengths, 3 angles, 9
// points, 10 planar points in the tool's units, 5 volumes when `volumes` is set; tag 11's "-"
// stands for zero and reads "0.000000". Any other tag, and a record without typed values of
// its tag, gives the record's own texts.
void qmsrvRecordValueTexts(qmCompareInfo& record, bool volumes, CString texts[2]);
