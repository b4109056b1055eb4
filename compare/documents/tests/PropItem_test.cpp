// The item contract: counts, records and results of long and string items, comparisons without
// a list, items that cannot be compared, applicability through controlling items (chains and
// the either-or of the two-condition items) and the document-type mask.
#include <gtest/gtest.h>

#include "compare/documents/PropItem.h"
#include "compare/documents/tests/DocumentCompareFixture.h"

namespace halvory::test {
namespace {

using PropItemTest = DocumentCompareTest;

// The records Compare adds belong to the caller, so each is deleted before the list is emptied;
// the same list then holds no dangling pointers.
void ClearRecords(qmCompareInfoList& list) {
  for (qmCompareInfo* r : list) delete r;
  list.RemoveAll();
}

TEST_F(PropItemTest, LongItemsCountRecordAndAnswer) {
  // The controlling items differ on purpose: the first holds 1, which is in this set, and the
  // second holds 0, which is not. A conditional pair therefore applies on the first side only.
  const int on[] = {1};
  LongPropItem controller1(kMsgDetail, m_part, 0, nullptr, nullptr, -1, PropItemAllDocs, 1);
  LongPropItem controller2(kMsgDetail, m_part2, 0, nullptr, nullptr, -1, PropItemAllDocs, 0);
  const struct {
    const char* what;
    int id2;
    CCvModelDoc* doc2;
    long value1, value2;
    bool conditional;  // the second item depends on a controlling option that is off
    bool withList;
    double total, equal;
    int records;
    // True also when the pair is skipped, as with other ids, where the total does not grow. Only
    // the total tells an equal pair from one that was never compared.
    bool result;
  } cases[] = {
      {"equal", kMsgUnits, nullptr, 4, 4, false, true, 1, 1, 0, true},
      {"different, with a list", kMsgUnits, nullptr, 3, 5, false, true, 1, 0, 1, false},
      {"different, without a list", kMsgUnits, nullptr, 3, 5, false, false, 1, 0, 0, false},
      {"other ids", kMsgSheets, nullptr, 3, 5, false, true, 0, 0, 0, true},
      {"applicable on one side only", kMsgUnits, nullptr, 3, 5, true, true, 0, 0, 0, true},
      {"a document kind the item does not apply to", kMsgUnits, m_drawing, 3, 5, false, true, 0, 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Kind 0 makes an item unconditional even though a controlling item is passed: the "equal"
    // case is counted although controller2 is off. The mask leaves out drawings, which is what the
    // m_drawing case relies on.
    LongPropItem item1(kMsgUnits, m_part, c.conditional ? 1 : 0, &controller1, on, 1, PropItemPart | PropItemAssembly,
                       c.value1);
    LongPropItem item2(c.id2, c.doc2 ? c.doc2 : m_part2, c.conditional ? 1 : 0, &controller2, on, 1,
                       PropItemPart | PropItemAssembly, c.value2);
    qmCompareInfoList list;
    // Starting above zero shows that Compare adds to the counts instead of setting them: a
    // differing pair must leave 11 and 7, an equal one 11 and 8.
    double total = 10, equal = 7;  // a group's counts so far
    const long lookups = m_messages.GetLookupCount();
    EXPECT_EQ(item1.Compare(&item2, total, equal, c.withList ? &list : nullptr), c.result);
    EXPECT_EQ(total, 10 + c.total);
    EXPECT_EQ(equal, 7 + c.equal);
    ASSERT_EQ(list.GetSize(), c.records);
    // Names are looked up for records only, so a comparison that just scores must leave the map's
    // lookup count alone.
    if (!c.withList) {
      EXPECT_EQ(m_messages.GetLookupCount(), lookups) << "a text was looked up without a list";
    }
    if (c.records) {
      EXPECT_EQ(list[0]->name, "Length unit");
      EXPECT_EQ(list[0]->qualifier, "");
      EXPECT_EQ(list[0]->kind, 0);
      EXPECT_EQ(list[0]->GetValueText(0), "3");
      EXPECT_EQ(list[0]->GetValueText(1), "5");
    }
    ClearRecords(list);
  }
  // A missing other item adds nothing.
  LongPropItem item(kMsgUnits, m_part, 0, nullptr, nullptr, -1, PropItemAllDocs, 3);
  double total = 0, equal = 0;
  EXPECT_TRUE(item.Compare(nullptr, total, equal, nullptr));
  EXPECT_EQ(total, 0);
}

// One expected number serves three checks: equal 1 means a true result and no record, equal 0 a
// false result and one record. "ISO" and "iso" give 0 with case and 1 without. Two empty strings
// still count as a compared, equal pair. Both items get the same case flag, so the table does not
// show what happens when the flags differ.
TEST_F(PropItemTest, StringItemsWithAndWithoutCase) {
  const struct {
    const char* value1;
    const char* value2;
    bool caseSensitive;
    double equal;
  } cases[] = {
      {"ISO", "ISO", true, 1}, {"ISO", "iso", true, 0}, {"ISO", "iso", false, 1},
      {"ISO", "ANSI", false, 0}, {"", "", true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value1) + " / " + c.value2 + (c.caseSensitive ? " (case)" : ""));
    StringPropItem item1(kMsgDetail, m_part, 0, nullptr, nullptr, -1, PropItemAllDocs, c.value1, c.caseSensitive);
    StringPropItem item2(kMsgDetail, m_part2, 0, nullptr, nullptr, -1, PropItemAllDocs, c.value2, c.caseSensitive);
    qmCompareInfoList list;
    double total = 0, equal = 0;
    EXPECT_EQ(item1.Compare(&item2, total, equal, &list), c.equal == 1);
    EXPECT_EQ(total, 1);
    EXPECT_EQ(equal, c.equal);
    ASSERT_EQ(list.GetSize(), c.equal == 1 ? 0 : 1);
    if (list.GetSize()) {
      EXPECT_EQ(list[0]->name, "Detail");
      EXPECT_EQ(list[0]->GetValueText(0), c.value1);
      EXPECT_EQ(list[0]->GetValueText(1), c.value2);
    }
    ClearRecords(list);
    // The lookup count is taken afresh because the comparison with a list may have raised it.
    const long lookups = m_messages.GetLookupCount();
    total = equal = 0;
    item1.Compare(&item2, total, equal, nullptr);
    EXPECT_EQ(m_messages.GetLookupCount(), lookups);
    EXPECT_EQ(total, 1);
  }
}

TEST_F(PropItemTest, ApplicabilityThroughControllingItems) {
  // Scheme (value 1 or 2) -> detail (applies under scheme 2; value 0 or 5) -> hidden lines
  // (applies under detail 5).
  const int two[] = {2};
  const int five[] = {5};
  // The length is passed separately, 2 for this set; the condition holds when the controlling
  // value is any one of them.
  const int oneOrThree[] = {1, 3};
  LongPropItem scheme(kMsgColour, m_part, 0, nullptr, nullptr, -1, PropItemAllDocs);
  LongPropItem detail(kMsgDetail, m_part, 1, &scheme, two, 1, PropItemAllDocs);
  LongPropItem hidden(kMsgHidden, m_part, 1, &detail, five, 1, PropItemAllDocs);
  LongPropItem orphan(kMsgUnits, m_part, 1, nullptr, two, 1, PropItemAllDocs);
  LongPropItem noValues(kMsgUnits, m_part, 1, &scheme, nullptr, -1, PropItemAllDocs);
  LongPropItem otherKind(kMsgUnits, m_part, 7, &scheme, two, 1, PropItemAllDocs);
  // Either condition: the scheme is 1 or 3, or the detail is 5.
  PropItemTwoConditions<LongPropItem> either(kMsgSheets, m_part, 1, &scheme, oneOrThree, 2, PropItemAllDocs);
  // The second condition also needs the detail itself to apply. With 2/5 it alone carries the
  // item, since 2 is not in {1, 3}. With 4/5 the detail still holds 5 but scheme 4 rules it out,
  // so neither condition holds.
  either.SetSecondCondition(&detail, five, 1);
  const struct {
    long scheme, detail;
    bool detailApplies, hiddenApplies, eitherApplies;
  } cases[] = {
      {2, 5, true, true, true},    // the whole chain holds
      {2, 0, true, false, false},  // the last link fails
      {1, 5, false, false, true},  // detail keeps 5 but does not apply itself: the chain fails
      {3, 0, false, false, true},  // the first condition of the two
      {4, 5, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.scheme) + "/" + std::to_string(c.detail));
    // The items are built once and only the values change, so IsApplicable must follow its
    // controlling items' current values on every call instead of remembering an earlier answer.
    scheme.SetValue(c.scheme);
    detail.SetValue(c.detail);
    EXPECT_TRUE(scheme.IsApplicable());
    EXPECT_EQ(detail.IsApplicable(), c.detailApplies);
    EXPECT_EQ(hidden.IsApplicable(), c.hiddenApplies);
    EXPECT_EQ(either.IsApplicable(), c.eitherApplies);
    EXPECT_FALSE(orphan.IsApplicable()) << "a missing controlling item";
    EXPECT_FALSE(noValues.IsApplicable()) << "a condition without values";
    EXPECT_EQ(otherKind.IsApplicable(), c.scheme == 2) << "any kind but 0 goes through the controlling item";
  }
  // A two-condition item whose second controlling item is missing keeps only its first.
  PropItemTwoConditions<LongPropItem> single(kMsgSheets, m_part, 1, &scheme, two, 1, PropItemAllDocs);
  // A missing second controlling item neither satisfies nor blocks: scheme 2 passes through the
  // first condition, and scheme 1 fails although a second set of values was given.
  single.SetSecondCondition(nullptr, five, 1);
  scheme.SetValue(2);
  EXPECT_TRUE(single.IsApplicable());
  scheme.SetValue(1);
  EXPECT_FALSE(single.IsApplicable());
}

// The items here are unconditional, so the mask alone decides. A wrapper around no document and a
// null wrapper match no kind, even under PropItemAllDocs, and asking about them must not crash.
TEST_F(PropItemTest, DocumentTypeMask) {
  CCvModelDoc none(nullptr);
  const struct {
    CCvModelDoc* doc;
    int mask;
    bool applies;
  } cases[] = {
      {m_part, PropItemPart, true},           {m_part, PropItemAssembly | PropItemDrawing, false},
      {m_assembly, PropItemAssembly, true},   {m_assembly, PropItemPart, false},
      {m_drawing, PropItemDrawing, true},     {m_drawing, PropItemPart | PropItemAssembly, false},
      {m_drawing, PropItemAllDocs, true},     {&none, PropItemAllDocs, false},
      {nullptr, PropItemAllDocs, false},
  };
  for (const auto& c : cases) {
    LongPropItem item(kMsgUnits, c.doc, 0, nullptr, nullptr, -1, c.mask);
    EXPECT_EQ(item.AppliesToDocType(), c.applies) << "mask " << c.mask << ", kind "
                                                   << (c.doc ? c.doc->GetDocKind() : -1);
  }
}

}  // namespace
}  // namespace halvory::test
