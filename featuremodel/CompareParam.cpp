/*
 * Compares one pair of parameter values per call and adds the outcome to running sums that the
 * caller owns. The public overloads only prepare texts and the record kind, then forward to one of
 * three cores: CountAndRecord for plain values, CompareMapped for values shown by name, and
 * CompareNameLists for lists of names. The cores write through total and equal without a null
 * check, so both must point to real numbers, while the list may be null. Since the sums are only
 * ever added to, a caller can chain many calls and relate equal to total at the end.
 */
#include "featuremodel/CompareParam.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/host/IFeature.h"

namespace {

// The core step shared by every typed form: compare, count, and on a difference with a list
// append a typed record.
template <class T>
int CountAndRecord(const CString& name, const modParam<T>& a, const modParam<T>& b, qmCompareInfoList* list,
                   double* total, double* equal, const CString& qualifier, int kind)
{
    // The typed Compare decides what counts as equal. A negative result leaves before the sums are
    // touched: three calls that yield 1, 0 and -1 add 2 to total and 1 to equal.
    const int r = modParam<T>::Compare(a, b);
    if (r < 0)
        return r;
    *total += 1;
    *equal += r;
    // The record is created only when it is needed and goes straight to qmAppendRecord; no pointer
    // to it is kept here.
    if (r == 0 && list)
        qmAppendRecord(list, new qmTplCompareInfo<T>(a, b), name, qualifier, kind);
    return r;
}

// Spares the message lookup when no record can be made; the empty name is then never shown,
// because every record needs the list.
CString ListText(int id, qmCompareInfoList* list)
{
    return list ? GetMessageText(id) : CString();
}

// Here 0 and negative ids mean no qualifier, which fits the default of 0 in the CompareParam
// forms. The mapped forms use -1 for that instead.
CString QualifierText(int id, qmCompareInfoList* list)
{
    return list && id > 0 ? GetMessageText(id) : CString();
}

// The name of a value from the value table: the text of its message, empty without an entry,
// with a negative id or without a table.
CString ValueName(const qmValueTextMap* valueTexts, int value)
{
    if (!valueTexts)
        return CString();
    // Searched with find so that an unknown value adds no entry to the shared table.
    auto it = valueTexts->find(value);
    return it != valueTexts->end() && it->second >= 0 ? GetMessageText(it->second) : CString();
}

// Serves int, long, short and bool alike. Only the operator of a is looked at; that of b plays no
// part.
template <class T>
int CompareMapped(const CString& name, const modParam<T>& a, const modParam<T>& b, qmCompareInfoList* list,
                  double* total, double* equal, const qmValueTextMap* valueTexts, const CString& qualifier)
{
    if (a.op != modParamOpEqual)
        return -1;
    // Plain equality of the raw values, without modParam's Compare. The value table affects only
    // the texts of the record, so two different values with the same name still count as a
    // difference.
    const int r = a.value == b.value ? 1 : 0;
    *total += 1;
    *equal += r;
    // The table is keyed by int, hence the casts: a bool is looked up as 0 or 1.
    if (r == 0 && list)
        qmAppendRecord(list, new qmTplCompareStringInfo(ValueName(valueTexts, int(a.value)), ValueName(valueTexts, int(b.value))),
                       name, qualifier, 0);
    return r;
}

// Case-insensitive order of names. Names equal but for case keep their order in the list
// (a stable sort), so the texts of a record are the same on every run.
bool NameBefore(const CString& x, const CString& y)
{
    // Must stay a strict less-than, as std::stable_sort requires; an order that also held for
    // equal names would break the sort.
    return x.CompareNoCase(y) < 0;
}

CString JoinNames(const std::vector<CString>& names)
{
    // The dash makes an empty side visible in the record: one list left with Rib1 and the other
    // with nothing gives "Rib1" and "-".
    if (names.empty())
        return "-";
    CString text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i)
            text += ", ";
        text += names[i];
    }
    return text;
}

// Takes both lists by value because matching uses them up: pairs are erased until only the
// unmatched names remain. The whole comparison counts once in total, however long the lists are,
// and two empty lists are equal.
int CompareNameLists(int nameId, std::vector<CString> first, std::vector<CString> second, qmCompareInfoList* list,
                     double* total, double* equal)
{
    const CString name = ListText(nameId, list);
    // Sorting comes before matching so that the names left over are already in the order in which
    // the record shows them.
    std::stable_sort(first.begin(), first.end(), NameBefore);
    std::stable_sort(second.begin(), second.end(), NameBefore);
    // Each name of the first list takes the first name of the second that equals it.
    for (bool matched = true; matched;) {
        // Each pass removes at most one pair and then starts again, since erasing shifts the
        // indexes; a pass without a match ends the loop. Duplicates count singly: Hole1, hole1,
        // Rib1 against HOLE1, Rib2 loses one pair and leaves "hole1, Rib1" and "Rib2".
        matched = false;
        for (size_t i = 0; i < first.size() && !matched; ++i)
            for (size_t j = 0; j < second.size(); ++j)
                if (first[i].CompareNoCase(second[j]) == 0) {
                    first.erase(first.begin() + std::ptrdiff_t(i));
                    second.erase(second.begin() + std::ptrdiff_t(j));
                    matched = true;
                    // Leaves the inner loop at once, because i and j no longer point at the
                    // compared names; the matched flag then stops the outer loop.
                    break;
                }
    }
    const int r = first.empty() && second.empty() ? 1 : 0;
    *total += 1;
    *equal += r;
    if (r == 0 && list)
        qmAppendRecord(list, new qmTplCompareInfo<CString>(modParam<CString>(JoinNames(first)),
                                                            modParam<CString>(JoinNames(second))),
                       name, CString(), 0);
    return r;
}

// A null entry becomes an empty name and is kept, so it has to find an empty name on the other
// side to match.
std::vector<CString> NamesOf(const qmNameList& names)
{
    std::vector<CString> out;
    for (int i = 0; i < names.GetSize(); ++i)
        out.push_back(names[i] ? CString(names[i]) : CString());
    return out;
}

// Null features and failed name calls are skipped, so they neither match nor cause a difference.
std::vector<CString> FeatureNames(const QMFpArray<IFeature*>& features)
{
    std::vector<CString> out;
    for (int i = 0; i < features.GetSize(); ++i) {
        IFeature* f = features[i];
        // Reset for every feature, so that the free below gets either this feature's string or
        // null, which SysFreeString accepts.
        BSTR name = nullptr;
        if (f && SUCCEEDED(f->GetName(&name)) && name)
            out.push_back(CString(halvory::com::ToString(name)));
        // Runs for skipped features too; the string returned by the host belongs to the caller and
        // is freed once its text has been copied.
        SysFreeString(name);
    }
    return out;
}

}  // namespace

int CompareParamValues(const CString& name, modParam<int> a, modParam<int> b, qmCompareInfoList* list, double* total,
                       double* equal, const CString& qualifier, int*)
{
    return CountAndRecord(name, a, b, list, total, equal, qualifier, 0);
}

int CompareParamValues(const CString& name, modParam<long> a, modParam<long> b, qmCompareInfoList* list,
                       double* total, double* equal, const CString& qualifier, int* kind)
{
    // The kind is read through the pointer and only passed on to the record; a null pointer stands
    // for kind 0.
    return CountAndRecord(name, a, b, list, total, equal, qualifier, kind ? *kind : 0);
}

int CompareParamValues(const CString& name, modParam<double> a, modParam<double> b, qmCompareInfoList* list,
                       double* total, double* equal, const CString& qualifier, int* kind)
{
    return CountAndRecord(name, a, b, list, total, equal, qualifier, kind ? *kind : 0);
}

int CompareParamValues(const CString& name, modParam<CString> a, modParam<CString> b, qmCompareInfoList* list,
                       double* total, double* equal, const CString& qualifier, int*)
{
    return CountAndRecord(name, a, b, list, total, equal, qualifier, 0);
}

int CompareParamValues(const CString& name, modParam<qmposition> a, modParam<qmposition> b, qmCompareInfoList* list,
                       double* total, double* equal, const CString& qualifier, int* kind)
{
    return CountAndRecord(name, a, b, list, total, equal, qualifier, kind ? *kind : 0);
}

int CompareParamValues(const CString& name, modParam<ITextFormat*> a, modParam<ITextFormat*> b,
                       qmCompareInfoList* list, double* total, double* equal, const CString& qualifier, int* kind)
{
    // Whether two formats are equal is decided by the Compare of modParam for this pointer type;
    // nothing here looks into the formats.
    return CountAndRecord(name, a, b, list, total, equal, qualifier, kind ? *kind : 0);
}

int CompareParam(int nameId, modParam<int> a, modParam<int> b, qmCompareInfoList* list, double* total, double* equal)
{
    return CountAndRecord(ListText(nameId, list), a, b, list, total, equal, CString(), 0);
}

int CompareParam(int nameId, modParam<long> a, modParam<long> b, qmCompareInfoList* list, double* total,
                 double* equal, int qualifierId, int* kind)
{
    // Both texts are fetched before the comparison, so with a list given the lookups happen even
    // when the values turn out equal.
    return CountAndRecord(ListText(nameId, list), a, b, list, total, equal, QualifierText(qualifierId, list),
                          kind ? *kind : 0);
}

int CompareParam(int nameId, modParam<short> a, modParam<short> b, qmCompareInfoList* list, double* total,
                 double* equal, int qualifierId)
{
    return CountAndRecord(ListText(nameId, list), a, b, list, total, equal, QualifierText(qualifierId, list), 0);
}

int CompareParam(int nameId, modParam<double> a, modParam<double> b, qmCompareInfoList* list, double* total,
                 double* equal, int qualifierId, int* kind)
{
    return CountAndRecord(ListText(nameId, list), a, b, list, total, equal, QualifierText(qualifierId, list),
                          kind ? *kind : 0);
}

int CompareParam(int nameId, modParam<bool> a, modParam<bool> b, qmCompareInfoList* list, double* total,
                 double* equal, int qualifierId)
{
    return CountAndRecord(ListText(nameId, list), a, b, list, total, equal, QualifierText(qualifierId, list), 0);
}

int CompareParam(int nameId, modParam<CString> a, modParam<CString> b, qmCompareInfoList* list, double* total,
                 double* equal, int qualifierId)
{
    return CountAndRecord(ListText(nameId, list), a, b, list, total, equal, QualifierText(qualifierId, list), 0);
}

// The qualifier has no name here but keeps its place in the argument list: a caller that wants to
// pass a kind must still fill it.
int CompareParam(int nameId, modParam<qmposition> a, modParam<qmposition> b, qmCompareInfoList* list, double* total,
                 double* equal, int, int* kind)
{
    return CountAndRecord(ListText(nameId, list), a, b, list, total, equal, CString(), kind ? *kind : 0);
}

int CompareMappedParamValues(const CString& name, modParam<int> a, modParam<int> b, qmCompareInfoList* list,
                             double* total, double* equal, const qmValueTextMap* valueTexts, const CString& qualifier)
{
    return CompareMapped(name, a, b, list, total, equal, valueTexts, qualifier);
}

int CompareMappedParamValues(const CString& name, modParam<long> a, modParam<long> b, qmCompareInfoList* list,
                             double* total, double* equal, const qmValueTextMap* valueTexts, const CString& qualifier)
{
    return CompareMapped(name, a, b, list, total, equal, valueTexts, qualifier);
}

int CompareMappedParamValues(const CString& name, modParam<short> a, modParam<short> b, qmCompareInfoList* list,
                             double* total, double* equal, const qmValueTextMap* valueTexts, const CString& qualifier)
{
    return CompareMapped(name, a, b, list, total, equal, valueTexts, qualifier);
}

int CompareMappedParamValues(const CString& name, modParam<bool> a, modParam<bool> b, qmCompareInfoList* list,
                             double* total, double* equal, const qmValueTextMap* valueTexts, const CString& qualifier)
{
    return CompareMapped(name, a, b, list, total, equal, valueTexts, qualifier);
}

int CompareMappedParam(int nameId, modParam<int> a, modParam<int> b, qmCompareInfoList* list, double* total,
                       double* equal, const qmValueTextMap* valueTexts)
{
    return CompareMapped(ListText(nameId, list), a, b, list, total, equal, valueTexts, CString());
}

int CompareMappedParam(int nameId, modParam<short> a, modParam<short> b, qmCompareInfoList* list, double* total,
                       double* equal, const qmValueTextMap* valueTexts)
{
    return CompareMapped(ListText(nameId, list), a, b, list, total, equal, valueTexts, CString());
}

int CompareMappedParam(int nameId, modParam<long> a, modParam<long> b, qmCompareInfoList* list, double* total,
                       double* equal, const qmValueTextMap* valueTexts, int qualifierId)
{
    // Only -1 means no qualifier, so an id of 0 is looked up here, unlike in QualifierText.
    // Passing 0 for "none", as the CompareParam forms allow, would ask for message 0.
    const CString qualifier = list && qualifierId != -1 ? GetMessageText(qualifierId) : CString();
    return CompareMapped(ListText(nameId, list), a, b, list, total, equal, valueTexts, qualifier);
}

int CompareMappedParam(int nameId, modParam<bool> a, modParam<bool> b, qmCompareInfoList* list, double* total,
                       double* equal, const qmValueTextMap* valueTexts, int qualifierId)
{
    const CString qualifier = list && qualifierId != -1 ? GetMessageText(qualifierId) : CString();
    return CompareMapped(ListText(nameId, list), a, b, list, total, equal, valueTexts, qualifier);
}

// Takes the display name as a ready text and has no qualifier; otherwise it gives the same result
// as the int form of CompareMappedParamValues.
int CompareMappedParamByText(const CString& name, modParam<int> a, modParam<int> b, qmCompareInfoList* list,
                             double* total, double* equal, const qmValueTextMap* valueTexts)
{
    return CompareMapped(name, a, b, list, total, equal, valueTexts, CString());
}

int CompareParam(int nameId, const modParam<qmNameList>& a, const modParam<qmNameList>& b, qmCompareInfoList* list,
                 double* total, double* equal)
{
    // Checked before the names are copied, so an unsuitable operator costs nothing and leaves the
    // sums as they were.
    if (a.op != modParamOpEqual)
        return -1;
    return CompareNameLists(nameId, NamesOf(a.value), NamesOf(b.value), list, total, equal);
}

int CompareParam(int nameId, const modParam<QMFpArray<IFeature*>>& a, const modParam<QMFpArray<IFeature*>>& b,
                 qmCompareInfoList* list, double* total, double* equal)
{
    // Tested before any feature is asked for its name, so a comparison that cannot be made causes
    // no calls to the host.
    if (a.op != modParamOpEqual)
        return -1;
    // The host is asked for the first list's names first.
    std::vector<CString> first = FeatureNames(a.value);
    // Both lists are fetched into locals because C++ does not fix the order in which function
    // arguments are evaluated; calls placed directly in the argument list could run in either
    // order.
    std::vector<CString> second = FeatureNames(b.value);
    return CompareNameLists(nameId, std::move(first), std::move(second), list, total, equal);
}
