// Shared pieces of the feature model tests: a message map whose text for id n is "m<n>" (the
// format messages carry "%d"), the hosting tool's value tables, and a difference list that
// deletes its records.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "featuremodel/qmCompareInfo.h"

namespace halvory::test {

class TestMessageMap : public qmMessageMap {
public:
    bool LoadMessages() override;
};

// Installs a TestMessageMap as the hosting tool's map for its lifetime.
class MessageMapScope {
public:
    MessageMapScope();
    ~MessageMapScope();
    TestMessageMap& Map() { return m_map; }

private:
    TestMessageMap m_map;
    qmMessageMap* m_previous;
};

// The value tables the hosting tool fills at start (on/off, fillet type, hole type, ...).
struct ValueTables {
    ValueTables();
    qmValueTextMap onOff, filletType, holeType, draftType, selectionType;
};

// A difference list that owns its records, as the pair's collector does.
class RecordList {
public:
    RecordList() = default;
    ~RecordList();
    RecordList(const RecordList&) = delete;
    RecordList& operator=(const RecordList&) = delete;
    qmCompareInfoList* Get() { return &m_list; }
    int Size() const { return m_list.GetSize(); }
    qmCompareInfo* At(int i) { return m_list[i]; }

private:
    qmCompareInfoList m_list;
};

// What a record shows: name, qualifier, kind and its two value texts, "|"-separated.
std::string Describe(qmCompareInfo* record);

}  // namespace halvory::test
