// Parameter comparison of two features: each call compares one parameter, adds 1 to *total
// when it compares and the result (1 or 0) to *equal, and on a difference appends a record to
// `list` when one is given. Without a list no text is looked up and no record is made. A
// comparison that yields -1 or -2 counts nothing.
#pragma once

#include "featuremodel/qmCompareInfo.h"

// The core step, the display name already a text. The int and CString forms store kind 0.
int CompareParamValues(const CString& name, modParam<int> a, modParam<int> b, qmCompareInfoList* list, double* total,
                       double* equal, const CString& qualifier = CString(), int* kind = nullptr);
int CompareParamValues(const CString& name, modParam<long> a, modParam<long> b, qmCompareInfoList* list,
                       double* total, double* equal, const CString& qualifier = CString(), int* kind = nullptr);
int CompareParamValues(const CString& name, modParam<double> a, modParam<double> b, qmCompareInfoList* list,
                       double* total, double* equal, const CString& qualifier = CString(), int* kind = nullptr);
int CompareParamValues(const CString& name, modParam<CString> a, modParam<CString> b, qmCompareInfoList* list,
                       double* total, double* equal, const CString& qualifier = CString(), int* kind = nullptr);
int CompareParamValues(const CString& name, modParam<qmposition> a, modParam<qmposition> b, qmCompareInfoList* list,
                       double* total, double* equal, const CString& qualifier = CString(), int* kind = nullptr);
// Text formats; the records show both values as "-".
int CompareParamValues(const CString& name, modParam<ITextFormat*> a, modParam<ITextFormat*> b,
                       qmCompareInfoList* list, double* total, double* equal, const CString& qualifier = CString(),
                       int* kind = nullptr);

// The same with the name (and the qualifier, where the form has one) as message numbers.
int CompareParam(int nameId, modParam<int> a, modParam<int> b, qmCompareInfoList* list, double* total, double* equal);
int CompareParam(int nameId, modParam<long> a, modParam<long> b, qmCompareInfoList* list, double* total,
                 double* equal, int qualifierId = 0, int* kind = nullptr);
int CompareParam(int nameId, modParam<short> a, modParam<short> b, qmCompareInfoList* list, double* total,
                 double* equal, int qualifierId = 0);
int CompareParam(int nameId, modParam<double> a, modParam<double> b, qmCompareInfoList* list, double* total,
                 double* equal, int qualifierId = 0, int* kind = nullptr);
int CompareParam(int nameId, modParam<bool> a, modParam<bool> b, qmCompareInfoList* list, double* total,
                 double* equal, int qualifierId = 0);
int CompareParam(int nameId, modParam<CString> a, modParam<CString> b, qmCompareInfoList* list, double* total,
                 double* equal, int qualifierId = 0);
// Positions: the qualifier argument is ignored.
int CompareParam(int nameId, modParam<qmposition> a, modParam<qmposition> b, qmCompareInfoList* list, double* total,
                 double* equal, int qualifierId = 0, int* kind = nullptr);

// Host enumeration values shown by name: only with operator 3 on a (else -1, nothing counted);
// on a difference the record holds the names of both values from the value table (an empty
// text for a value without an entry, or without a table).
int CompareMappedParamValues(const CString& name, modParam<int> a, modParam<int> b, qmCompareInfoList* list,
                             double* total, double* equal, const qmValueTextMap* valueTexts,
                             const CString& qualifier = CString());
int CompareMappedParamValues(const CString& name, modParam<long> a, modParam<long> b, qmCompareInfoList* list,
                             double* total, double* equal, const qmValueTextMap* valueTexts,
                             const CString& qualifier = CString());
int CompareMappedParamValues(const CString& name, modParam<short> a, modParam<short> b, qmCompareInfoList* list,
                             double* total, double* equal, const qmValueTextMap* valueTexts,
                             const CString& qualifier = CString());
int CompareMappedParamValues(const CString& name, modParam<bool> a, modParam<bool> b, qmCompareInfoList* list,
                             double* total, double* equal, const qmValueTextMap* valueTexts,
                             const CString& qualifier = CString());

// The long and bool forms look the qualifier up unless it is -1; int and short have none.
int CompareMappedParam(int nameId, modParam<int> a, modParam<int> b, qmCompareInfoList* list, double* total,
                       double* equal, const qmValueTextMap* valueTexts);
int CompareMappedParam(int nameId, modParam<short> a, modParam<short> b, qmCompareInfoList* list, double* total,
                       double* equal, const qmValueTextMap* valueTexts);
int CompareMappedParam(int nameId, modParam<long> a, modParam<long> b, qmCompareInfoList* list, double* total,
                       double* equal, const qmValueTextMap* valueTexts, int qualifierId = -1);
int CompareMappedParam(int nameId, modParam<bool> a, modParam<bool> b, qmCompareInfoList* list, double* total,
                       double* equal, const qmValueTextMap* valueTexts, int qualifierId = -1);
int CompareMappedParamByText(const CString& name, modParam<int> a, modParam<int> b, qmCompareInfoList* list,
                             double* total, double* equal, const qmValueTextMap* valueTexts);

// Two lists of names, order and letter case ignored: only with operator 3 on a (else -1). A
// difference records the names one side has more of than the other, joined by ", " in their
// sorted order ("-" for none). The caller's lists are not changed.
int CompareParam(int nameId, const modParam<qmNameList>& a, const modParam<qmNameList>& b, qmCompareInfoList* list,
                 double* total, double* equal);
// Two lists of host features, by their names (a feature that reports no name is left out).
int CompareParam(int nameId, const modParam<QMFpArray<IFeature*>>& a, const modParam<QMFpArray<IFeature*>>& b,
                 qmCompareInfoList* list, double* total, double* equal);
