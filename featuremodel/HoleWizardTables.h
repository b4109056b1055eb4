// The fixed tables of hole-wizard holes: for each hole type 0-55 its ordered dimension names,
// the names that denote the same dimension across types, the message number of each name, the
// host definition value each name is bound to, and the hole category of a type. The hole-wizard
// reader keeps a hole's dimensions as one positional list read through these tables.
#pragma once

#include "framework/QMFpArray.h"
#include "platform/com/ComBase.h"
#include "platform/mfc/CString.h"

struct IWizardHoleFeatureData;

using qmHoleParamGetter = HRESULT (IWizardHoleFeatureData::*)(double*);
using qmHoleParamSetter = HRESULT (IWizardHoleFeatureData::*)(double);

// The number of hole types.
inline constexpr int kHoleTypeCount = 56;

// The entry of a hole type: the type in two digits, then its names, each followed by a comma
// (types 48 and 52 lack the last one). Empty for a type outside 0-55.
CString GetHoleTypeEntry(int type);
// True when one group of equivalent names holds both names (exact, case-sensitive). A name in
// no group is equivalent to nothing, itself included.
bool IsEquivalentHoleParamName(const CString& a, const CString& b);
// The position of the name, or of a name equivalent to it, among the type's names; -1 when the
// type has none.
int GetHoleParamIndex(int type, const CString& name);
// The names of list A (an entry: its leading token skipped) that list B has, equal or
// equivalent; each name of A counts once.
int CountMatchedHoleParamNames(const CString& listA, const CString& listB);
// The names of either type's entry without a counterpart in the other.
int CountUnmatchedHoleParams(int typeA, int typeB);
// Appends a new copy of each name of A's entry that B's entry has (equal or equivalent); the
// caller deletes the copies.
void GetCommonHoleParamNames(int typeA, int typeB, QMFpArray<CString*>* out);
// The dimension names of all hole types, each once, in the order of their message numbers (the
// name at position p has number 153 + p, "Diameter" to "Thread Angle"), each followed by a comma.
// Made when the library is loaded; never changes.
extern const CString HoleParamNameList;
// The message number of a dimension name (exact, case-sensitive); -1 for any other text.
int GetHoleParamNameId(const CString& name);
// The host definition's get and put of the value a name is bound to; null for any other text.
qmHoleParamGetter GetHoleParamGetter(const CString& name);
qmHoleParamSetter GetHoleParamSetter(const CString& name);
// The hole category of a type: 0 plain and the unabbreviated kinds (and any type outside
// 0-55), 1 counterbored, 2 countersunk, 3 plain with abbreviated names, 4 tapped, 5 tapped with
// a thread angle.
int GetHoleCategoryOfType(int type);
