// Difference records: one parameter that differs between the features of a compared pair, with
// its display name, a qualifier, the display kind and the two values.
#pragma once

#include "featuremodel/modParam.h"

class qmCompareInfo {
public:
    qmCompareInfo() = default;
    virtual ~qmCompareInfo() = default;

    // The text of the value in document 1 (side 0) or document 2 (side 1); any other side
    // gives an empty text.
    virtual CString GetValueText(int side) = 0;

    CString name;
    CString qualifier;
    // How the compare control shows the values: 0 texts, 1 lengths, 3 angles, 4/6/8 no row,
    // 5 lengths in the second format, 7 colours, 9/10 positions, 11 texts with "-" as zero.
    int kind = 0;
};

// A difference between two typed values.
template <class T>
class qmTplCompareInfo : public qmCompareInfo {
public:
    qmTplCompareInfo(const modParam<T>& v1, const modParam<T>& v2) : value1(v1), value2(v2) {}

    CString GetValueText(int side) override
    {
        if (side == 0)
            return ParamValueText(value1.value);
        if (side == 1)
            return ParamValueText(value2.value);
        return CString();
    }

    modParam<T> value1;
    modParam<T> value2;
};

// A difference whose values are already texts.
class qmTplCompareStringInfo : public qmCompareInfo {
public:
    qmTplCompareStringInfo(const CString& t1, const CString& t2) : text1(t1), text2(t2) {}

    CString GetValueText(int side) override
    {
        if (side == 0)
            return text1;
        if (side == 1)
            return text2;
        return CString();
    }

    CString text1;
    CString text2;
};

using qmCompareInfoList = QMFpArray<qmCompareInfo*>;

// Fills in a new record and appends it to the list (which owns it from then on).
template <class R>
void qmAppendRecord(qmCompareInfoList* list, R* record, const CString& name, const CString& qualifier, int kind)
{
    record->name = name;
    record->qualifier = qualifier;
    record->kind = kind;
    if (list->Add(record) < 0)
        delete record;  // the list cannot grow: the record would be lost unowned
}
