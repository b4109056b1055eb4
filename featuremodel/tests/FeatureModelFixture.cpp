/*
 * Gives the tests predictable texts by swapping the global map pointer g_pSRVMsgMap and restoring
 * the earlier one, so nested scopes must end in reverse order. The value tables lead from a value
 * to a message id, which that map turns into text. RecordList deletes its records, so they must
 * come from new.
 */
#include "featuremodel/tests/FeatureModelFixture.h"

namespace halvory::test {

bool TestMessageMap::LoadMessages()
{
    static const int kFormats[] = {203, 260, 918, 919, 1105, 1106, 1107};
    for (int id = 0; id <= 2000; ++id) {
        CString text;
        text.Format("m%d", id);
        // These ids get a placeholder for a number: id 203 reads "m203 %d", the others just their
        // id.
        for (int f : kFormats)
            if (f == id)
                text += " %d";
        SetAt(id, text);
    }
    return true;
}

MessageMapScope::MessageMapScope() : m_previous(g_pSRVMsgMap)
{
    m_map.LoadMessages();
    g_pSRVMsgMap = &m_map;
}

MessageMapScope::~MessageMapScope()
{
    g_pSRVMsgMap = m_previous;
}

ValueTables::ValueTables()
{
    onOff = {{1, 740}, {0, 741}};
    filletType = {{0, 418}, {1, 419}, {2, 420}, {3, 1108}};
    for (int v = 0; v <= 9; ++v)
        holeType[v] = 369 + v;
    holeType[10] = 411;
    draftType = {{0, 295}, {1, 296}, {3, 426}};
    selectionType = {{1, 860}, {2, 861}, {3, 862}, {4, 863}, {5, 864}, {6, 865}, {9, 866}, {10, 867}};
}

RecordList::~RecordList()
{
    for (int i = 0; i < m_list.GetSize(); ++i)
        delete m_list[i];
}

std::string Describe(qmCompareInfo* r)
{
    return std::string(r->name.GetString()) + "|" + r->qualifier.GetString() + "|" + std::to_string(r->kind) + "|" +
           r->GetValueText(0).GetString() + "|" + r->GetValueText(1).GetString();
}

}  // namespace halvory::test
