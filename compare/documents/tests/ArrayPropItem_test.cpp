// List items: keyed and unkeyed comparisons with their counts and record names, the pairing of
// two lists by name, and the hand-over of entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compare/documents/ArrayPropItem.h"
#include "compare/documents/tests/DocumentCompareFixture.h"

namespace halvory::test {
namespace {

using ArrayPropItemTest = DocumentCompareTest;
using LongEntry = qmNamedEntry<long>;

// Entries made from (name, value) pairs; deleted with the holder, as a group deletes them.
template <class T>
class Entries {
 public:
  explicit Entries(std::vector<std::pair<const char*, T>> pairs) {
    for (auto& [name, value] : pairs) m_list.Add(new qmNamedEntry<T>{value, name});
    // The pointers are kept a second time because some tests pass List() to code that empties it.
    // The destructor goes through this copy, so entries that were handed over are still deleted,
    // once each.
    for (auto* e : m_list) m_owned.push_back(e);
  }
  ~Entries() {
    for (auto* e : m_owned) delete e;
  }
  // Returned by reference, not const, so that a constructor under test can empty the list itself.
  QMFpArray<qmNamedEntry<T>*>& List() { return m_list; }

 private:
  QMFpArray<qmNamedEntry<T>*> m_list;
  std::vector<qmNamedEntry<T>*> m_owned;
};

// Plain text copied out of a qmCompareInfo, so it stays usable after the record is deleted.
struct Record {
  std::string name, value1, value2;
};

// Turns the records into text and takes over their ownership: each one is deleted here, after a
// check that it carries no qualifier and kind 0. A caller must not hold on to pointers from the
// list.
std::vector<Record> TakeRecords(qmCompareInfoList& list) {
  std::vector<Record> out;
  for (qmCompareInfo* r : list) {
    out.push_back({r->name.str(), r->GetValueText(0).str(), r->GetValueText(1).str()});
    EXPECT_EQ(r->qualifier, "");
    EXPECT_EQ(r->kind, 0);
    delete r;
  }
  // The list still holds the deleted pointers at this point; emptying it lets the caller pass the
  // same list to another Compare.
  list.RemoveAll();
  return out;
}

void ExpectRecords(const std::vector<Record>& got, const std::vector<Record>& expected) {
  // A size mismatch has to leave the helper here, since the loop indexes both vectors by the size
  // of the first. ASSERT_EQ ends only this function; the calling test goes on.
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].name, expected[i].name) << i;
    EXPECT_EQ(got[i].value1, expected[i].value1) << i;
    EXPECT_EQ(got[i].value2, expected[i].value2) << i;
  }
}

struct LongCase {
  const char* what;
  std::vector<std::pair<const char*, long>> entries1, entries2;
  bool keyed;
  // As the table expects, 1 adds a comparison of the two counts, and 2 adds one for unmatched
  // names, in keyed lists only. With 0 only the paired entries are counted.
  int flags;
  // Comparisons made and those found equal. For "keyed: B and b differ" the total is 3: the counts
  // (2 and 2), the pair B/b and the unmatched names. Only the counts agree, so equal is 1. All
  // unmatched names together count as one comparison, also when there are none: two empty keyed
  // lists give 2 of 2.
  double total, equal;
  std::vector<Record> records;
};

TEST_F(ArrayPropItemTest, LongArrays) {
  const LongCase cases[] = {
      {"keyed: a and c unmatched, B and b equal", {{"a", 1}, {"B", 2}}, {{"b", 2}, {"c", 3}}, true, 3, 3, 2,
       {{"Unmatched Sheets", "a", "c"}}},
      {"keyed: B and b differ", {{"a", 1}, {"B", 2}}, {{"b", 4}, {"c", 3}}, true, 3, 3, 1,
       {{"Sheets [ B ]", "2", "4"}, {"Unmatched Sheets", "a", "c"}}},
      {"keyed without flags", {{"a", 1}, {"B", 2}}, {{"b", 4}, {"c", 3}}, true, 0, 1, 0, {{"Sheets [ B ]", "2", "4"}}},
      {"keyed: counts differ, several unmatched", {{"x", 1}, {"y", 1}, {"z", 1}}, {{"Z", 1}}, true, 3, 3, 1,
       {{"Sheets count", "3", "1"}, {"Unmatched Sheets", "x,   y", ""}}},
      {"keys from documents stay as they are", {{"%s%n", 1}, {"50%", 1}}, {{"%S%N", 2}, {"%d", 1}}, true, 2, 2, 0,
       {{"Sheets [ %s%n ]", "1", "2"}, {"Unmatched Sheets", "50%", "%d"}}},
      {"two empty keyed arrays", {}, {}, true, 3, 2, 2, {}},
      {"unkeyed 3 against 5", {{"", 1}, {"", 2}, {"", 3}}, {{"", 1}, {"", 7}, {"", 3}, {"", 4}, {"", 5}}, false, 1,
       4, 2, {{"Sheets count", "3", "5"}, {"Sheets[2]", "2", "7"}}},
      {"unkeyed without flags", {{"", 1}, {"", 2}, {"", 3}}, {{"", 1}, {"", 7}, {"", 3}, {"", 4}, {"", 5}}, false, 0,
       3, 2, {{"Sheets[2]", "2", "7"}}},
      {"unkeyed names play no part", {{"p", 1}}, {{"q", 1}}, false, 3, 2, 2, {}},
  };
  for (const LongCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before the items, so the entries outlive the items that point to them.
    Entries<long> e1(c.entries1), e2(c.entries2);
    ArrayPropItem<long> item1(kMsgSheets, m_part, 0, nullptr, nullptr, -1, PropItemAllDocs, c.flags, c.keyed);
    ArrayPropItem<long> item2(kMsgSheets, m_part2, 0, nullptr, nullptr, -1, PropItemAllDocs, c.flags, c.keyed);
    for (auto* e : e1.List()) item1.GetEntries().Add(e);
    for (auto* e : e2.List()) item2.GetEntries().Add(e);
    qmCompareInfoList list;
    double total = 0, equal = 0;
    // The result is true exactly when every comparison made was equal, including the one for
    // unmatched names.
    EXPECT_EQ(item1.Compare(&item2, total, equal, &list), c.total == c.equal);
    EXPECT_EQ(total, c.total);
    EXPECT_EQ(equal, c.equal);
    ExpectRecords(TakeRecords(list), c.records);
    // Without a list: the same counts, no text looked up.
    const long lookups = m_messages.GetLookupCount();
    total = equal = 0;
    EXPECT_EQ(item1.Compare(&item2, total, equal, nullptr), c.total == c.equal);
    EXPECT_EQ(total, c.total);
    EXPECT_EQ(equal, c.equal);
    EXPECT_EQ(m_messages.GetLookupCount(), lookups);
  }
}

TEST_F(ArrayPropItemTest, TextArraysAndItemsThatCannotBeCompared) {
  Entries<CString> e1({{"Revision", "B"}, {"Material", "Steel"}}), e2({{"material", "steel"}, {"REVISION", "B"}});
  ArrayPropItem<CString> item1(kMsgProperties, m_part, PropItemAllDocs, e1.List(), 3);
  ArrayPropItem<CString> item2(kMsgProperties, m_part2, PropItemAllDocs, e2.List(), 3);
  EXPECT_TRUE(item1.IsKeyed());
  qmCompareInfoList list;
  double total = 0, equal = 0;
  EXPECT_FALSE(item1.Compare(&item2, total, equal, &list));
  // Four comparisons: the counts, the unmatched names and two pairs. Names pair without regard to
  // case but values are compared with it, so "Steel" and "steel" differ and 3 remain equal.
  EXPECT_EQ(total, 4);
  EXPECT_EQ(equal, 3);
  // The outer list is document 2's (the lists are as long): pairs come in its order.
  ExpectRecords(TakeRecords(list), {{"Custom properties [ Material ]", "Steel", "steel"}});

  // An item of another kind, another id, or a document the item does not apply to adds nothing.
  ArrayPropItem<long> longs(kMsgProperties, m_part2, 0, nullptr, nullptr, -1, PropItemAllDocs, 3, true);
  ArrayPropItem<CString> otherId(kMsgSheets, m_part2, 0, nullptr, nullptr, -1, PropItemAllDocs, 3, true);
  ArrayPropItem<CString> drawingOnly(kMsgProperties, m_part2, 0, nullptr, nullptr, -1, PropItemDrawing, 3, true);
  for (PropItem* other : std::initializer_list<PropItem*>{&longs, &otherId, &drawingOnly, nullptr}) {
    total = equal = 0;
    // With nothing compared the answer is true, so a caller has to look at the total to tell this
    // from real equality.
    EXPECT_TRUE(item1.Compare(other, total, equal, &list));
    EXPECT_EQ(total, 0);
    EXPECT_EQ(list.GetSize(), 0);
  }
}

struct MatchCase {
  const char* what;
  std::vector<const char*> a, b;
  // Entries named by list and position: "a0" is the first entry of A.
  std::vector<std::string> matchedA, matchedB, onlyA, onlyB;
};

// The shorter list is walked, or B when both are as long, and each walked entry takes the first
// entry of the other list with its name, ignoring case. A taken entry stays available, so one
// entry can appear in several pairs. Position i of matchedA belongs to position i of matchedB. In
// the first case x finds X at b2 and Y finds y at b0, which leaves b1 over.
TEST(MatchEntriesByName, Table) {
  const MatchCase cases[] = {
      {"A shorter: walked in A's order", {"x", "Y"}, {"y", "z", "X"}, {"a0", "a1"}, {"b2", "b0"}, {}, {"b1"}},
      {"B shorter", {"p", "q", "r"}, {"R", "s"}, {"a2"}, {"b0"}, {"a0", "a1"}, {"b1"}},
      {"as long: B is walked", {"x", "y"}, {"Y", "X"}, {"a1", "a0"}, {"b0", "b1"}, {}, {}},
      {"as long: B's repeated name matches again", {"d", "e"}, {"D", "D"}, {"a0", "a0"}, {"b0", "b1"}, {"a1"}, {}},
      {"a repeated name matches again", {"d", "D"}, {"D", "e", "f"}, {"a0", "a1"}, {"b0", "b0"}, {}, {"b1", "b2"}},
      {"the first of two equal names is taken", {"g"}, {"h", "G", "g"}, {"a0"}, {"b1"}, {}, {"b0", "b2"}},
      {"nothing matches", {"u"}, {"v", "w"}, {}, {}, {"a0"}, {"b0", "b1"}},
      {"empty", {}, {}, {}, {}, {}, {}},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<LongEntry> storeA, storeB;
    for (const char* n : c.a) storeA.push_back({0, n});
    for (const char* n : c.b) storeB.push_back({0, n});
    QMFpArray<LongEntry*> a, b, matchedA, matchedB, onlyA, onlyB;
    // Addresses are taken only once both stores are full; a later push_back could move the entries
    // and leave these pointers dangling.
    for (auto& e : storeA) a.Add(&e);
    for (auto& e : storeB) b.Add(&e);
    // Each output list starts with a foreign entry. If the call did not clear its outputs, this
    // would show up as "?" in the labels.
    LongEntry junk{0, "junk"};
    for (auto* out : {&matchedA, &matchedB, &onlyA, &onlyB}) out->Add(&junk);
    MatchEntriesByName(a, b, matchedA, matchedB, onlyA, onlyB);
    // Entries are recognised by address because names repeat within a list, and a name alone could
    // not tell b0 from b1.
    auto label = [&](LongEntry* e) {
      for (size_t i = 0; i < storeA.size(); ++i)
        if (e == &storeA[i]) return "a" + std::to_string(i);
      for (size_t i = 0; i < storeB.size(); ++i)
        if (e == &storeB[i]) return "b" + std::to_string(i);
      return std::string("?");
    };
    auto labels = [&](QMFpArray<LongEntry*>& list) {
      std::vector<std::string> out;
      for (LongEntry* e : list) out.push_back(label(e));
      return out;
    };
    EXPECT_EQ(labels(matchedA), c.matchedA);
    EXPECT_EQ(labels(matchedB), c.matchedB);
    EXPECT_EQ(labels(onlyA), c.onlyA);
    EXPECT_EQ(labels(onlyB), c.onlyB);
    EXPECT_EQ(a.GetSize(), int(c.a.size())) << "an input list changed";
    EXPECT_EQ(b.GetSize(), int(c.b.size())) << "an input list changed";
  }
}

TEST_F(ArrayPropItemTest, SetValuesTakesThePointersOver) {
  Entries<long> made({{"s1", 1}, {"s2", 2}, {"s3", 3}, {"s4", 4}, {"s5", 5}});
  QMFpArray<LongEntry*> source(4, 2);
  for (auto* e : made.List()) source.Add(e);
  // Read before the hand-over, which empties the source.
  const int capacity = source.GetCapacity();
  const int step = source.GetGrowStep();
  // Spare room beyond the five entries is needed here: otherwise a list allocated to fit its size
  // would pass the capacity check below as well.
  ASSERT_GT(capacity, 5);
  ArrayPropItem<long> item(kMsgSheets, m_drawing, 0, nullptr, nullptr, -1, PropItemDrawing);
  // This entry lives on the stack, so SetValues has to drop the old pointer without deleting it.
  // The size of 5 afterwards shows that old entries are replaced, not added to.
  LongEntry stale{9, "stale"};
  item.GetEntries().Add(&stale);
  item.SetValues(source);
  ASSERT_EQ(item.GetEntries().GetSize(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(item.GetEntries()[i], made.List()[i]);
  EXPECT_EQ(item.GetEntries().GetCapacity(), capacity);
  EXPECT_EQ(item.GetEntries().GetGrowStep(), step);
  EXPECT_EQ(source.GetSize(), 0) << "the source still lists the entries it handed over";
  // The keyed constructor takes its entries over in the same way.
  Entries<long> more({{"k", 1}});
  ArrayPropItem<long> keyed(kMsgSheets, m_drawing, PropItemDrawing, more.List(), 0);
  EXPECT_TRUE(keyed.IsKeyed());
  ASSERT_EQ(keyed.GetEntries().GetSize(), 1);
  EXPECT_EQ(keyed.GetEntries()[0]->name, "k");
  EXPECT_EQ(more.List().GetSize(), 0);
}

}  // namespace
}  // namespace halvory::test
