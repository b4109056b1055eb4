// Items that hold a list of values: keyed (each value with its name, such as custom properties
// or sheets by name) or unkeyed (values by position). The item does not own its entries: the
// group that filled it deletes them.
#pragma once

#include "compare/documents/PropItem.h"
#include "framework/QMFpArray.h"

// One entry of a list: its value and its name (empty in unkeyed lists).
template <class T>
struct qmNamedEntry {
    T value;
    CString name;
};

// Pairs the entries of two lists by name, ignoring case. The shorter list (B when both are as
// long) is walked in order; each of its entries takes the first entry of the other list with
// its name. The four output lists are emptied first; matchedA and matchedB are parallel, in the
// walked list's order; onlyA and onlyB keep their lists' order. An entry of the other list may
// be taken again by a later entry of the same name. E has a CString member `name`.
template <class E>
void MatchEntriesByName(const QMFpArray<E*>& a, const QMFpArray<E*>& b, QMFpArray<E*>& matchedA,
                        QMFpArray<E*>& matchedB, QMFpArray<E*>& onlyA, QMFpArray<E*>& onlyB)
{
    matchedA.RemoveAll();
    matchedB.RemoveAll();
    onlyA.RemoveAll();
    onlyB.RemoveAll();
    const bool outerIsA = a.GetSize() < b.GetSize();
    const QMFpArray<E*>& outer = outerIsA ? a : b;
    const QMFpArray<E*>& inner = outerIsA ? b : a;
    QMFpArray<E*>& matchedOuter = outerIsA ? matchedA : matchedB;
    QMFpArray<E*>& matchedInner = outerIsA ? matchedB : matchedA;
    QMFpArray<E*>& onlyOuter = outerIsA ? onlyA : onlyB;
    QMFpArray<E*>& onlyInner = outerIsA ? onlyB : onlyA;
    for (E* entry : inner)
        onlyInner.Add(entry);
    for (E* entry : outer) {
        E* match = nullptr;
        for (E* candidate : inner)
            if (candidate->name.CompareNoCase(entry->name) == 0) {
                match = candidate;
                break;
            }
        if (!match) {
            onlyOuter.Add(entry);
            continue;
        }
        matchedOuter.Add(entry);
        matchedInner.Add(match);
        onlyInner.Remove(match);
    }
}

// Comparison flags of an array item.
enum ArrayPropItemFlags {
    ArrayCompareCounts = 1,      // compare the two entry counts
    ArrayReportUnmatched = 2,    // keyed: report the names only one side has
};

template <class T>
class ArrayPropItem : public PropItem {
public:
    using Entry = qmNamedEntry<T>;
    using EntryList = QMFpArray<Entry*>;

    // An array the group fills in place.
    ArrayPropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller, const int* values, int count,
                  int docTypes, int flags = 0, bool keyed = false)
        : PropItem(id, doc, conditionKind, controller, values, count, docTypes), m_nFlags(flags), m_bKeyed(keyed)
    {
    }
    // A keyed array that takes the entries over (as SetValues does).
    ArrayPropItem(int id, CCvModelDoc* doc, int docTypes, EntryList& entries, int flags)
        : PropItem(id, doc, 0, nullptr, nullptr, -1, docTypes), m_nFlags(flags), m_bKeyed(true)
    {
        SetValues(entries);
    }

    // Takes the source's entries over: the item holds the same pointers, with the source's
    // capacity and growth step, and the source is left empty.
    void SetValues(EntryList& source)
    {
        EntryList taken(source.GetCapacity(), source.GetGrowStep());
        for (Entry* entry : source)
            taken.Add(entry);
        m_entries = taken;
        source.RemoveAll();
    }

    EntryList& GetEntries() { return m_entries; }
    int GetFlags() const { return m_nFlags; }
    bool IsKeyed() const { return m_bKeyed; }

    bool Compare(PropItem* other, double& total, double& equal, qmCompareInfoList* list) override;

protected:
    EntryList m_entries;
    int m_nFlags;
    bool m_bKeyed;
};

// The comparisons of one entry value; the name and the record's texts only with a list.
int CompareArrayValues(const CString& name, long value1, long value2, qmCompareInfoList* list, double& total,
                       double& equal);
int CompareArrayValues(const CString& name, const CString& value1, const CString& value2, qmCompareInfoList* list,
                       double& total, double& equal);
// The item's text followed by " [ <key> ]" (keyed) or "[<position>]" (unkeyed); the key is
// taken as it stands, never as a format.
CString ArrayEntryName(int itemId, const CString& key);
CString ArrayEntryName(int itemId, int position);
// The names joined, each followed by ",   ", with trailing commas and blanks trimmed.
template <class E>
CString JoinEntryNames(const QMFpArray<E*>& entries)
{
    CString text;
    for (E* entry : entries)
        text += entry->name + ",   ";
    text.TrimRight(", ");
    return text;
}

template <class T>
bool ArrayPropItem<T>::Compare(PropItem* other, double& total, double& equal, qmCompareInfoList* list)
{
    auto* that = dynamic_cast<ArrayPropItem<T>*>(other);
    if (!that || !CanCompareItems(this, that))
        return true;
    const double total0 = total;
    const double equal0 = equal;
    if (m_nFlags & ArrayCompareCounts) {
        const CString name = list ? GetMessageText(m_nId) + " " + GetMessageText(152) : CString();
        CompareParamValues(name, modParam<int>(m_entries.GetSize()), modParam<int>(that->m_entries.GetSize()), list,
                           &total, &equal);
    }
    if (m_bKeyed) {
        EntryList matched1, matched2, only1, only2;
        MatchEntriesByName(m_entries, that->m_entries, matched1, matched2, only1, only2);
        for (int i = 0; i < matched1.GetSize(); ++i)
            CompareArrayValues(list ? ArrayEntryName(m_nId, matched1[i]->name) : CString(), matched1[i]->value,
                               matched2[i]->value, list, total, equal);
        if (m_nFlags & ArrayReportUnmatched) {
            const CString name = list ? GetMessageText(1662) + " " + GetMessageText(m_nId) : CString();
            CompareArrayValues(name, JoinEntryNames(only1), JoinEntryNames(only2), list, total, equal);
        }
    } else {
        const int common = m_entries.GetSize() < that->m_entries.GetSize() ? m_entries.GetSize() : that->m_entries.GetSize();
        for (int i = 0; i < common; ++i)
            CompareArrayValues(list ? ArrayEntryName(m_nId, i + 1) : CString(), m_entries[i]->value,
                               that->m_entries[i]->value, list, total, equal);
    }
    return total - total0 == equal - equal0;
}
