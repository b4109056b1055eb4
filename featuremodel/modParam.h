// Typed parameter values of the feature readers: a value with the operator that decides how it
// is compared with the value of the other feature, and the text a value shows in a difference
// record.
#pragma once

#include "featuremodel/qmsrvServices.h"
#include "framework/QMFpArray.h"
#include "platform/com/ComBase.h"
#include "platform/mfc/CString.h"

struct IEdge;
struct IFace;
struct IVertex;
struct IRefPlane;
struct IRefAxis;
struct ISketch;
struct ISketchPoint;
struct IReferenceCurve;
struct IFeature;
struct IBody2;
struct ITextFormat;

// The operator of a value: how it is compared with another value b, and whether it is set.
enum modParamOp {
    modParamOpNone = 0,          // no test: the comparison yields -1
    modParamOpLess = 1,          // value < b
    modParamOpGreater = 2,       // value > b
    modParamOpEqual = 3,         // the default
    modParamOpNotEqual = 4,
    modParamOpLessEqual = 5,
    modParamOpGreaterEqual = 6,
    modParamOpExcluded = 7,      // not set and not applied: any comparison yields -2
};

// A point in model space, in model units.
struct qmposition {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// A list of names as the host hands them out (system strings); the list owns them where the
// reader that fills it says so.
using qmNameList = QMFpArray<BSTR>;

template <class T>
class modParam {
public:
    modParam() : value(), op(modParamOpEqual) {}
    modParam(const T& v) : value(v), op(modParamOpEqual) {}
    modParam(const T& v, int oper) : value(v), op(oper) {}
    modParam(const modParam&) = default;
    modParam& operator=(const modParam&) = default;
    virtual ~modParam() = default;

    // Tests the value of a against the value of b with the operator of a: 1 the test holds,
    // 0 it does not, -1 operator 0 (not compared), -2 an operator the type does not support.
    static int Compare(modParam a, modParam b);

    T value;
    int op;
};

// Copies value and operator from `from` unless its operator excludes it (a copy of feature
// values takes only what the source holds).
template <class T>
void CopyUnlessExcluded(modParam<T>& to, const modParam<T>& from)
{
    if (from.op != modParamOpExcluded)
        to = from;
}

// Comparison of ordered values without tolerance (integers).
template <class V>
int qmCompareOrdered(const V& x, const V& y, int op)
{
    switch (op) {
    case modParamOpNone: return -1;
    case modParamOpLess: return x < y;
    case modParamOpGreater: return x > y;
    case modParamOpEqual: return x == y;
    case modParamOpNotEqual: return x != y;
    case modParamOpLessEqual: return x <= y;
    case modParamOpGreaterEqual: return x >= y;
    default: return -2;
    }
}

// Comparison of reals with the library's tolerance t: equality is the open interval (y - t,
// y + t); less-or-equal and greater-or-equal accept values within t on the far side.
int qmCompareReal(double x, double y, int op);

// Two reals agree: each lies strictly within the tolerance of the other.
inline bool qmSameReal(double x, double y)
{
    return qmCompareReal(x, y, modParamOpEqual) == 1;
}

template <>
inline int modParam<int>::Compare(modParam a, modParam b) { return qmCompareOrdered(a.value, b.value, a.op); }
template <>
inline int modParam<long>::Compare(modParam a, modParam b) { return qmCompareOrdered(a.value, b.value, a.op); }
template <>
inline int modParam<short>::Compare(modParam a, modParam b) { return qmCompareOrdered(a.value, b.value, a.op); }
template <>
inline int modParam<double>::Compare(modParam a, modParam b) { return qmCompareReal(a.value, b.value, a.op); }
template <>
int modParam<bool>::Compare(modParam a, modParam b);
template <>
int modParam<CString>::Compare(modParam a, modParam b);
// Positions: the three coordinates each equal within the tolerance; the operator is not
// consulted.
template <>
int modParam<qmposition>::Compare(modParam a, modParam b);
// Sketch points: only with operator 3 (else -1); x, y, z within the tolerance.
template <>
int modParam<ISketchPoint*>::Compare(modParam a, modParam b);
// Reference curves: only with operator 3 (else -1); segment by segment by their edge curves.
template <>
int modParam<IReferenceCurve*>::Compare(modParam a, modParam b);

// Text formats (featuremodel/TextFormatCompare.h): only with operator 3 (else -1); a missing
// format on either side counts as equal (1); else 1 when every attribute agrees, 0 when one
// differs or cannot be read.
template <>
int modParam<ITextFormat*>::Compare(modParam a, modParam b);

// The text of a value in a difference record.
CString ParamValueText(int value);
CString ParamValueText(long value);
CString ParamValueText(short value);
CString ParamValueText(bool value);
CString ParamValueText(double value);
CString ParamValueText(const CString& value);
CString ParamValueText(const qmposition& value);
// Entities, sketches and curves show no value: "-".
CString ParamValueText(IEdge*);
CString ParamValueText(IFace*);
CString ParamValueText(IVertex*);
CString ParamValueText(IRefPlane*);
CString ParamValueText(IRefAxis*);
CString ParamValueText(ISketch*);
CString ParamValueText(IReferenceCurve*);
CString ParamValueText(ITextFormat*);
