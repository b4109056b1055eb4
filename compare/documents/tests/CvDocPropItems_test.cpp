// The property items bound to the host, read from real host documents and compared pairwise:
// one table of cases per value type, the conditions between items, the hatch pattern and the
// summary texts.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "compare/documents/CvDocPropItems.h"
#include "compare/documents/tests/DocumentCompareFixture.h"
#include "framework/BstrArg.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDocServices.h"
#include "platform/host/IPartDoc.h"
#include "platform/host/ITextFormat.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace {

// Checks the property items by writing preferences and properties into two host documents,
// building one item per document, and reading and comparing the pair. The setters write through
// the host model, Read takes the value from there, and Compare reports the units counted, the
// units equal and a record for a difference. An item must be read before it is compared, and a
// parent item before the items that depend on it. The tests share the two fixture documents, so a
// value set for one comparison stays there until the test writes it again.
class CvDocPropItemsTest : public DocumentCompareTest {
 protected:
  // The host's answer in ok is dropped here and in the other setters, so a refused write shows up
  // only as a failed expectation on the item.
  void SetToggle(CCvModelDoc* doc, long id, bool on) {
    VARIANT_BOOL ok = 0;
    doc->GetModelDoc()->SetUserPreferenceToggle(id, on ? VARIANT_TRUE : VARIANT_FALSE, &ok);
  }
  void SetInt(CCvModelDoc* doc, long id, long value) {
    VARIANT_BOOL ok = 0;
    doc->GetModelDoc()->SetUserPreferenceIntegerValue(id, value, &ok);
  }
  void SetDouble(CCvModelDoc* doc, long id, double value) {
    VARIANT_BOOL ok = 0;
    doc->GetModelDoc()->SetUserPreferenceDoubleValue(id, value, &ok);
  }
  void SetText(CCvModelDoc* doc, long id, const char* value) {
    VARIANT_BOOL ok = 0;
    doc->GetModelDoc()->SetUserPreferenceTextValue(id, BstrArg(value), &ok);
  }

  // Takes the results of one comparison. It owns the records that Compare appends and deletes them
  // at the end, so it is passed by reference: a copy holding the same pointers would delete them
  // twice. Use a fresh one per comparison so that the counts start at 0.
  struct Outcome {
    double total = 0, equal = 0;
    bool same = false;
    qmCompareInfoList records;
    ~Outcome() {
      for (int i = 0; i < records.GetSize(); ++i) delete records[i];
    }
  };
  // Reads both items and compares the first with the second.
  void ReadAndCompare(PropItem* a, PropItem* b, Outcome& out) {
    // Only the two items themselves are read here. If they hang on a parent item, the caller must
    // have read that parent already, or the condition is tested against an unread value.
    a->Read();
    b->Read();
    out.same = a->Compare(b, out.total, out.equal, &out.records);
  }
};

// Holds just 0 and 1 on purpose: rows that store 5 use it to reach a value without a text.
const qmValueTextMap kShades{{0, kMsgSheets}, {1, kMsgDetail}};

TEST_F(CvDocPropItemsTest, EachValueTypeReadsAndComparesByItsRule) {
  struct Case {
    const char* what;
    // Called with k = 0 for the first document and 1 for the second, so one lambda gives both
    // values: 10 + k stores 10 and 11.
    std::function<void(CCvModelDoc*, int)> set;  // the value of document 0 or 1
    // Returns a new item that the loop's unique_ptr takes over.
    std::function<PropItem*(CCvModelDoc*)> make;
    // The expected answer of Compare is not listed, as it follows from these two: true when they
    // are equal.
    double total, equal;
    const char *first, *second;  // the record's value texts ("" no record)
    int tag;
  };
  // Each row has its own preference id, 500 to 510, so no row sees a value left by another. The
  // 1e-10 row shows that doubles are compared with a tolerance: 0.5 and 0.5000000001 count as
  // equal. The record texts of the colours are the decimal forms of the stored numbers: 0x00030201
  // is 3 * 65536 + 2 * 256 + 1 = 197121. A value the table lacks gives an empty text for an enum
  // but "-1" for a picture.
  const Case cases[] = {
      {"toggles", [&](CCvModelDoc* d, int k) { SetToggle(d, 500, k == 0); },
       [](CCvModelDoc* d) { return new CvDocTogglePropItem(kMsgHidden, d, 0, nullptr, nullptr, 0, 7, 500); }, 1, 0,
       "", "", 0},
      {"longs", [&](CCvModelDoc* d, int k) { SetInt(d, 501, 10 + k); },
       [](CCvModelDoc* d) { return new CvDocLongPropItem(kMsgUnits, d, 0, nullptr, nullptr, 0, 7, 501); }, 1, 0,
       "10", "11", 0},
      {"doubles 1e-10 apart", [&](CCvModelDoc* d, int k) { SetDouble(d, 502, 0.5 + k * 1e-10); },
       [](CCvModelDoc* d) { return new CvDocDoublePropItem(kMsgUnits, d, 0, nullptr, nullptr, 0, 7, 1, 502); }, 1, 1,
       "", "", 0},
      {"zero double with a unit", [&](CCvModelDoc* d, int k) { SetDouble(d, 503, k * 0.25); },
       [](CCvModelDoc* d) { return new CvDocDoublePropItem(kMsgUnits, d, 0, nullptr, nullptr, 0, 7, 1, 503); }, 1, 0,
       "-", "0.250000", 1},
      {"zero double without a unit", [&](CCvModelDoc* d, int k) { SetDouble(d, 504, k * 0.25); },
       [](CCvModelDoc* d) { return new CvDocZeroDoublePropItem(kMsgUnits, d, 0, nullptr, nullptr, 0, 7, 0, 504); }, 1,
       0, "0.000000", "0.250000", 0},
      {"texts in another case", [&](CCvModelDoc* d, int k) { SetText(d, 505, k ? "ISO" : "iso"); },
       [](CCvModelDoc* d) { return new CvDocStringPropItem(kMsgDetail, d, 0, nullptr, nullptr, 0, 7, 505, false); },
       1, 1, "", "", 0},
      {"texts in another case, case-sensitive", [&](CCvModelDoc* d, int k) { SetText(d, 506, k ? "ISO" : "iso"); },
       [](CCvModelDoc* d) { return new CvDocStringPropItem(kMsgDetail, d, 0, nullptr, nullptr, 0, 7, 506, true); },
       1, 0, "iso", "ISO", 0},
      {"enum texts", [&](CCvModelDoc* d, int k) { SetInt(d, 507, k == 0 ? 0 : 1); },
       [](CCvModelDoc* d) { return new CvDocEnumPropItem(kMsgColour, d, 0, nullptr, nullptr, 0, 7, &kShades, 507); },
       1, 0, "Sheets", "Detail", 0},
      {"enum value the table lacks", [&](CCvModelDoc* d, int k) { SetInt(d, 508, k == 0 ? 0 : 5); },
       [](CCvModelDoc* d) { return new CvDocEnumPropItem(kMsgColour, d, 0, nullptr, nullptr, 0, 7, &kShades, 508); },
       1, 0, "Sheets", "", 0},
      {"pictures", [&](CCvModelDoc* d, int k) { SetInt(d, 509, k == 0 ? 1 : 5); },
       [](CCvModelDoc* d) { return new CvDocBitMapPropItem(kMsgColour, d, 0, nullptr, nullptr, 0, 7, &kShades, 509); },
       1, 0, "3004", "-1", 8},
      {"colours", [&](CCvModelDoc* d, int k) { SetInt(d, 510, k == 0 ? 0x00030201 : 0x00030202); },
       [](CCvModelDoc* d) { return new CvDocColorPropItem(kMsgColour, d, 0, nullptr, nullptr, 0, 7, 510); }, 2, 0,
       "197121", "197122", 7},
  };
  for (const Case& c : cases) {
    // Both documents are set before the items read them; the items hold what Read found, not a
    // live view of the preference.
    c.set(m_part, 0);
    c.set(m_part2, 1);
    std::unique_ptr<PropItem> a(c.make(m_part)), b(c.make(m_part2));
    Outcome out;
    ReadAndCompare(a.get(), b.get(), out);
    EXPECT_EQ(out.total, c.total) << c.what;
    EXPECT_EQ(out.equal, c.equal) << c.what;
    // For example, the longs give 0 of 1 and must answer false, while the close doubles give 1 of
    // 1 and must answer true.
    EXPECT_EQ(out.same, c.total == c.equal) << c.what;
    // With both texts empty the records are not looked at, so such a row checks the counts alone.
    // One empty text is still compared, as for the enum value without an entry.
    if (*c.first || *c.second) {
      ASSERT_GE(out.records.GetSize(), 1) << c.what;
      EXPECT_EQ(out.records[0]->GetValueText(0), CString(c.first)) << c.what;
      EXPECT_EQ(out.records[0]->GetValueText(1), CString(c.second)) << c.what;
      EXPECT_EQ(out.records[0]->kind, c.tag) << c.what;
    }
  }
}

TEST_F(CvDocPropItemsTest, ColourCountsTwiceWithItsTexts) {
  // This text is appended to the item's name in the second record, giving "Colour scheme as text".
  m_messages.SetAt(kPrxMsgColourText, "as text");
  // The lowest byte is red, then green, then blue: 0x00302010 is 0x10, 0x20, 0x30 and so reads
  // (16,32,48). The other document differs in red alone, which gives 17.
  SetInt(m_part, 520, 0x00302010);
  SetInt(m_part2, 520, 0x00302011);
  CvDocColorPropItem a(kMsgColour, m_part, 0, nullptr, nullptr, 0, 7, 520), b(kMsgColour, m_part2, 0, nullptr,
                                                                                 nullptr, 0, 7, 520);
  Outcome out;
  ReadAndCompare(&a, &b, out);
  // One differing colour leaves two records, one with the colours and one with their components as
  // text, in step with the two units it counts.
  ASSERT_EQ(out.records.GetSize(), 2);
  EXPECT_EQ(out.records[0]->name, CString("Colour scheme"));
  EXPECT_EQ(out.records[0]->kind, PropItemTwoColours);
  EXPECT_EQ(out.records[1]->name, CString("Colour scheme as text"));
  EXPECT_EQ(out.records[1]->GetValueText(0), CString(" (16,32,48)"));
  EXPECT_EQ(out.records[1]->GetValueText(1), CString(" (17,32,48)"));
  // Equal colours: two units, both equal, no record.
  SetInt(m_part2, 520, 0x00302010);
  Outcome same;
  // The same two items are read again, so this also shows that Read replaces the value kept from
  // the earlier comparison.
  ReadAndCompare(&a, &b, same);
  EXPECT_EQ(same.total, 2);
  EXPECT_EQ(same.equal, 2);
  EXPECT_EQ(same.records.GetSize(), 0);
}

TEST_F(CvDocPropItemsTest, TextFormatsDifferByTheirProperties) {
  m_messages.SetAt(kPrxMsgTextFormat, "Font");
  // The format comes with a reference that this test has to release, as does the interface queried
  // below.
  ITextFormat* format = m_part->GetUserPreferenceTextFormat(2);
  ASSERT_NE(format, nullptr);
  format->SetBold(VARIANT_TRUE);
  IModelDocTextFormats* formats = nullptr;
  m_part->GetModelDoc()->QueryInterface(IID_OF(IModelDocTextFormats), reinterpret_cast<void**>(&formats));
  ASSERT_NE(formats, nullptr);
  VARIANT_BOOL ok = 0;
  // Stores the bold format as kind 2 of the first document only; the second keeps its own, and
  // that is the whole difference between the items.
  formats->SetUserPreferenceTextFormat(2, format, &ok);
  formats->Release();
  format->Release();
  CvDocTextFPropItem a(kMsgDetail, m_part, 0, nullptr, nullptr, 0, 7, 2), b(kMsgDetail, m_part2, 0, nullptr,
                                                                                nullptr, 0, 7, 2);
  Outcome out;
  ReadAndCompare(&a, &b, out);
  EXPECT_EQ(out.total, 1);
  EXPECT_EQ(out.equal, 0);
  ASSERT_EQ(out.records.GetSize(), 1);
  // The record says that the formats differ but not in what: both value texts are a dash, and the
  // message set above arrives as the qualifier.
  EXPECT_EQ(out.records[0]->GetValueText(0), CString("-"));
  EXPECT_EQ(out.records[0]->GetValueText(1), CString("-"));
  EXPECT_EQ(out.records[0]->qualifier, CString("Font"));
  EXPECT_EQ(out.records[0]->name, CString("Detail"));
  // Kind 3 untouched in both: equal.
  CvDocTextFPropItem c(kMsgDetail, m_part, 0, nullptr, nullptr, 0, 7, 3), d(kMsgDetail, m_part2, 0, nullptr,
                                                                                nullptr, 0, 7, 3);
  Outcome same;
  ReadAndCompare(&c, &d, same);
  EXPECT_EQ(same.equal, 1);
}

TEST_F(CvDocPropItemsTest, ConditionsDecideWhatIsReadAndCounted) {
  // The parent values under which a child applies, passed to the items together with their number.
  const int on[] = {1};
  // Parent on in the first document, off in the second: the children count nothing.
  SetToggle(m_part, 530, true);
  SetToggle(m_part2, 530, false);
  // The values differ deliberately: were the children compared in spite of the parent that is off,
  // the total would be 1 and not 0.
  SetInt(m_part, 531, 4);
  SetInt(m_part2, 531, 9);
  CvDocTogglePropItem parentA(kMsgHidden, m_part, 0, nullptr, nullptr, 0, 7, 530);
  CvDocTogglePropItem parentB(kMsgHidden, m_part2, 0, nullptr, nullptr, 0, 7, 530);
  CvDocLongPropItem childA(kMsgUnits, m_part, 1, &parentA, on, 1, 7, 531);
  CvDocLongPropItem childB(kMsgUnits, m_part2, 1, &parentB, on, 1, 7, 531);
  // The children's conditions look at the values held by the parents, and ReadAndCompare does not
  // read those.
  parentA.Read();
  parentB.Read();
  Outcome out;
  ReadAndCompare(&childA, &childB, out);
  EXPECT_EQ(out.total, 0);
  // Preference 531 holds 9 in this document, so the 0 proves that Read left the value alone.
  EXPECT_EQ(childB.GetValue(), 0) << "an item that is not applicable keeps its value";
  // The "2" items: either parent suffices.
  CvDocTogglePropItem otherA(kMsgSheets, m_part, 0, nullptr, nullptr, 0, 7, 532);
  CvDocTogglePropItem otherB(kMsgSheets, m_part2, 0, nullptr, nullptr, 0, 7, 532);
  SetToggle(m_part2, 532, true);
  otherA.Read();
  otherB.Read();
  CvDocTogglePropItem2 twoA(kMsgDetail, m_part, 1, &parentA, on, 1, 7, 533);
  CvDocTogglePropItem2 twoB(kMsgDetail, m_part2, 1, &parentB, on, 1, 7, 533);
  // The second condition has to be in place before the items are read, since it decides whether
  // they apply.
  twoA.SetSecondCondition(&otherA, on, 1);
  twoB.SetSecondCondition(&otherB, on, 1);
  Outcome either;
  ReadAndCompare(&twoA, &twoB, either);
  // twoA applies through parentA and twoB through otherB. With the first condition alone twoB
  // would drop out and the total would be 0, as for the children above.
  EXPECT_EQ(either.total, 1) << "first parent in one document, second parent in the other";
  // An item for drawings only is not read in a part.
  CvDocLongPropItem drawingOnly(kMsgUnits, m_part, 0, nullptr, nullptr, 0, PropItemDrawing, 531);
  // The preference is the one set to 4 in this part above, so reading it would give 4 instead of
  // 0.
  drawingOnly.Read();
  EXPECT_EQ(drawingOnly.GetValue(), 0);
}

TEST_F(CvDocPropItemsTest, HatchPatternAndSummaryTexts) {
  struct Case {
    const char* text;
    bool toggle;
    // The text is tested first, in any case of letters: "none" gives 0 whatever the toggle says.
    // For another text the toggle decides, 1 when on and 2 when off; an empty text does not count
    // as "none", so with the toggle off it gives 2.
    int value;
  } cases[] = {{"None", true, 0}, {"NONE", false, 0}, {"none", true, 0}, {"ANSI31", true, 1}, {"", false, 2}};
  for (const Case& c : cases) {
    SetText(m_part, kPrxPrefHatchPattern, c.text);
    SetToggle(m_part, kPrxPrefHatchToggle, c.toggle);
    // Takes no preference id, unlike the other items: it combines the pattern text and the toggle,
    // so both must be set before Read.
    CvDocHatchPatternPropItem item(kMsgColour, m_part, 0, nullptr, nullptr, 0, 7, &kShades);
    item.Read();
    EXPECT_EQ(item.GetValue(), c.value) << c.text;
  }
  VARIANT_BOOL ok = 0;
  IModelDoc2* doc2 = m_part->GetModelDoc2();
  // Only the first document gets an author. The second then reads as an empty text, which counts
  // as a difference and not as something to skip.
  doc2->AddCustomInfo(BstrArg(""), BstrArg("Author"), BstrArg("R. Vale"), &ok);
  doc2->Release();
  CvFileSummaryPropItem author(kMsgDetail, m_part, 7, 2), other(kMsgDetail, m_part2, 7, 2);
  Outcome out;
  ReadAndCompare(&author, &other, out);
  EXPECT_EQ(author.GetValue(), CString("R. Vale"));
  EXPECT_EQ(out.equal, 0);
  ASSERT_EQ(out.records.GetSize(), 1);
  EXPECT_EQ(out.records[0]->GetValueText(1), CString(""));
}

// The type texts expected below come from here: a property left as text reads "Detail", one set to
// kCustomInfoNumber reads "Sheets".
const qmValueTextMap kPropertyTypes{{30, kMsgDetail}, {3, kMsgSheets}};

TEST_F(CvDocPropItemsTest, CustomPropertiesByNameValueAndType) {
  struct Property {
    const char* name;
    const char* value;
    long type;  // 0: left as text
  };
  // The rows show the order of the rules. Names must match, ignoring case, or nothing is counted
  // at all. Then the values are compared with case, and a difference is recorded with the values.
  // Values that agree but have different types are recorded with the type texts and the qualifier
  // instead.
  struct Case {
    const char* what;
    Property first, second;
    double total, equal;
    const char *value1, *value2, *qualifier;
  } cases[] = {
      {"same text", {"Material", "Steel", 0}, {"material", "Steel", 0}, 1, 1, "", "", ""},
      {"value differs in case", {"Material", "Steel", 0}, {"Material", "STEEL", 0}, 1, 0, "Steel", "STEEL", ""},
      {"type differs", {"Mass", "12", kCustomInfoNumber}, {"Mass", "12", 0}, 1, 0, "Sheets", "Detail", "Qualified"},
      {"other names count nothing", {"Material", "Steel", 0}, {"Finish", "Steel", 0}, 0, 0, "", "", ""},
  };
  // Set for all rows, yet the row with differing values expects an empty qualifier: the text
  // belongs to type differences alone.
  m_messages.SetAt(kPrxMsgCustomType, "Qualified");
  for (const Case& c : cases) {
    CCvModelDoc* docs[] = {m_part, m_part2};
    const Property* props[] = {&c.first, &c.second};
    for (int k = 0; k < 2; ++k) {
      IModelDoc2* doc2 = docs[k]->GetModelDoc2();
      VARIANT_BOOL ok = 0;
      // Rows reuse names such as "Material" on the same documents, so the old property goes first
      // and the new one starts with its own value and type. The answer is overwritten by the next
      // call because there may be nothing to delete yet.
      doc2->DeleteCustomInfo(BstrArg(""), BstrArg(props[k]->name), &ok);
      doc2->AddCustomInfo(BstrArg(""), BstrArg(props[k]->name), BstrArg(props[k]->value), &ok);
      ASSERT_TRUE(ok) << c.what;
      if (props[k]->type) {
        doc2->SetCustomInfoType(BstrArg(""), BstrArg(props[k]->name), props[k]->type, &ok);
        ASSERT_TRUE(ok) << c.what;
      }
      doc2->Release();
    }
    CvFileCustomPropItem a(kMsgProperties, m_part, 7, 0, c.first.name, &kPropertyTypes);
    CvFileCustomPropItem b(kMsgProperties, m_part2, 7, 0, c.second.name, &kPropertyTypes);
    Outcome out;
    ReadAndCompare(&a, &b, out);
    EXPECT_EQ(out.total, c.total) << c.what;
    EXPECT_EQ(out.equal, c.equal) << c.what;
    // An empty first value means that the row expects no difference to look at, so only its counts
    // are checked.
    if (*c.value1) {
      ASSERT_EQ(out.records.GetSize(), 1) << c.what;
      EXPECT_EQ(out.records[0]->name, CString(c.first.name)) << c.what;
      EXPECT_EQ(out.records[0]->GetValueText(0), CString(c.value1)) << c.what;
      EXPECT_EQ(out.records[0]->GetValueText(1), CString(c.value2)) << c.what;
      EXPECT_EQ(out.records[0]->qualifier, CString(c.qualifier)) << c.what;
    }
  }
  // A property the document lacks: empty value, type -1.
  CvFileCustomPropItem missing(kMsgProperties, m_part, 7, 0, "Nothing", &kPropertyTypes);
  missing.Read();
  EXPECT_EQ(missing.GetType(), -1);
  EXPECT_TRUE(missing.GetValue().IsEmpty());
}

TEST_F(CvDocPropItemsTest, ExternalReferencesOfTheDocumentCompareByPosition) {
  m_messages.SetAt(kPrxMsgExternalRefs, "References");
  m_messages.SetAt(kPrxMsgExternalRefOf, "Of");
  IModelDocServices* services[2] = {};
  CCvModelDoc* docs[] = {m_part, m_part2};
  for (int k = 0; k < 2; ++k)
    docs[k]->GetModelDoc()->QueryInterface(IID_OF(IModelDocServices), reinterpret_cast<void**>(&services[k]));
  // The array starts out null, so a query that failed is caught here before the pointers are used.
  ASSERT_TRUE(services[0] && services[1]);
  VARIANT_BOOL ok = 0;
  services[0]->AddExternalReference(nullptr, BstrArg("base.crvprt"), BstrArg("/models/base.crvprt"), kExternalRefInContext, &ok);
  ASSERT_TRUE(ok);
  services[0]->AddExternalReference(nullptr, BstrArg("skin.crvprt"), BstrArg("/models/skin.crvprt"), kExternalRefBroken, &ok);
  services[1]->AddExternalReference(nullptr, BstrArg("base.crvprt"), BstrArg("/other/base.crvprt"), kExternalRefLocked, &ok);
  // Refused for its empty name, so the first document still has two references when the item reads
  // it.
  services[0]->AddExternalReference(nullptr, BstrArg(""), BstrArg("/x"), 0, &ok);
  EXPECT_FALSE(ok) << "a reference has a name";

  CvExternalRefPropItem a(kMsgDetail, m_part, 7, nullptr, true, "Part1"), b(kMsgDetail, m_part2, 7, nullptr, true, "Part1");
  // Before Read the count is -1, which keeps "not read yet" apart from a document with 0
  // references.
  EXPECT_EQ(a.GetReferenceCount(), -1);
  Outcome out;
  ReadAndCompare(&a, &b, out);
  // Here the answer is true although only 1 of 2 units is equal, so a caller must compare the
  // counts to learn of a difference.
  EXPECT_TRUE(out.same) << "the item answers true; the counts tell";
  EXPECT_EQ(a.GetReferenceCount(), 2);
  // The statuses are kept beside the texts and are not counted: the first references have 0 and 2,
  // yet the total below covers just name and path.
  EXPECT_EQ(a.GetStatuses(), (std::vector<int>{0, 3}));
  EXPECT_EQ(b.GetStatuses(), (std::vector<int>{2}));
  // Each reference gives two texts, name then path, so two references make four and index 3 is the
  // path of the second.
  ASSERT_EQ(a.GetTexts()->GetEntries().GetSize(), 4);
  EXPECT_EQ(a.GetTexts()->GetEntries()[3]->value, CString("/models/skin.crvprt"));
  // Positions 1 and 2 of the shorter list: the names agree, the paths differ.
  EXPECT_EQ(out.total, 2);
  // The second document has one reference, hence two positions: "base.crvprt" agrees, the paths do
  // not. The first document's "skin.crvprt" has no counterpart and is not counted.
  EXPECT_EQ(out.equal, 1);
  ASSERT_EQ(out.records.GetSize(), 1);
  EXPECT_EQ(out.records[0]->qualifier, CString("Of Part1"));
  EXPECT_EQ(out.records[0]->GetValueText(1), CString("/other/base.crvprt"));

  // A feature of another document is no source of this one.
  EXPECT_EQ(m_part->GetExternalReferenceCount(m_part2->GetModelDoc()), -1);
  for (IModelDocServices* s : services) s->Release();
}

TEST_F(CvDocPropItemsTest, ExternalReferenceCountsAreReadOnlyAsFarAsTheHostFilled) {
  IModelDocServices* services = nullptr;
  m_part->GetModelDoc()->QueryInterface(IID_OF(IModelDocServices), reinterpret_cast<void**>(&services));
  ASSERT_NE(services, nullptr);
  VARIANT_BOOL ok = 0;
  // The one real reference; it fixes how much room the lists below are given.
  services->AddExternalReference(nullptr, BstrArg("a"), BstrArg("/a"), 1, &ok);
  services->Release();
  // Both lists are reused by all the calls below, so each call must replace what the one before
  // left in them.
  std::vector<CString> texts;
  std::vector<int> statuses;
  // A count below 0 is none.
  platform::requestlog::InjectAnswer("IModelDocServices::GetExternalReferenceCount", -4, 1);
  // Passing null asks for the references of the document itself.
  EXPECT_EQ(m_part->GetExternalReferenceCount(nullptr), 0);
  // A host that claims more than it was given room for, or wrote nothing at all.
  platform::requestlog::InjectAnswer("IModelDocServices::ListExternalReferences", 50, 1);
  // The host claims 50, but there was room for one, so the answer is cut to 1. Trusting the claim
  // would read past the end of the lists.
  EXPECT_EQ(m_part->ListExternalReferences(nullptr, texts, statuses), 1);
  EXPECT_EQ(texts, (std::vector<CString>{"", ""})) << "nothing written, nothing read";
  // The status was preset to -1, so an entry the host never wrote can be told from a real status
  // such as 0.
  EXPECT_EQ(statuses, std::vector<int>{-1});
  platform::requestlog::InjectAnswer("IModelDocServices::ListExternalReferences", -3, 1);
  // A negative answer counts as none, and the two empty texts from the call before must be gone as
  // well.
  EXPECT_EQ(m_part->ListExternalReferences(nullptr, texts, statuses), 0);
  EXPECT_TRUE(texts.empty());
  // Each injected answer lasts for one call, so this one reaches the host and returns the real
  // reference.
  EXPECT_EQ(m_part->ListExternalReferences(nullptr, texts, statuses), 1);
  EXPECT_EQ(texts, (std::vector<CString>{"a", "/a"}));
  EXPECT_EQ(statuses, std::vector<int>{1});
}

}  // namespace
}  // namespace halvory::test
