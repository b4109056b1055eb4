// Two host text formats compared as typed values: the operator, missing formats, every place
// of the attribute order, the tolerance of the reals, the size mode rule and failed reads.
#include <gtest/gtest.h>

#include <functional>

#include "featuremodel/CompareParam.h"
#include "featuremodel/TextFormatCompare.h"
#include "platform/host/ITextFormat.h"
#include "platform/host/app/tests/HostFixture.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace textformat_test {

using com::ComPtr;
using Change = std::function<void(ITextFormat*)>;

// Two formats of a new part's document: the first and the second kind as the host hands them
// out (equal until a case changes them).
class TextFormatCompare : public HostTest {
 protected:
  // Attach takes over the reference NewDocument returned without adding another. A failed ASSERT
  // here keeps the test body from running on null formats.
  void SetUp() override {
    HostTest::SetUp();
    IModelDoc2* raw = nullptr;
    ASSERT_EQ(m_app->NewDocument(host::kDocPart, &raw), S_OK);
    m_doc = ComPtr<IModelDoc2>::Attach(raw);
    ComPtr<IModelDocTextFormats> formats;
    m_doc->QueryInterface(IID_OF(IModelDocTextFormats), reinterpret_cast<void**>(formats.Put()));
    ASSERT_TRUE(formats);
    formats->GetUserPreferenceTextFormat(0, m_f1.Put());
    formats->GetUserPreferenceTextFormat(1, m_f2.Put());
    ASSERT_TRUE(m_f1 && m_f2);
  }
  // The formats are released before their document, and the document before the host is torn down.
  void TearDown() override {
    m_f1.Reset();
    m_f2.Reset();
    m_doc.Reset();
    HostTest::TearDown();
  }

  ComPtr<IModelDoc2> m_doc;
  ComPtr<ITextFormat> m_f1, m_f2;
};

// The lambda keeps the pointer, not a copy of the text, so the name must outlive the change. The
// string literals used here do. Like the other makers below, it checks that the setter succeeded,
// so a case cannot pass because its change was refused.
Change Font(const char* name) {
  return [name](ITextFormat* f) { EXPECT_EQ(f->SetTypeFaceName(Bstr(name)), S_OK); };
}
Change Mode(short mode) {
  return [mode](ITextFormat* f) { EXPECT_EQ(f->SetSizeMode(mode), S_OK); };
}
Change Height(double h) {
  return [h](ITextFormat* f) { EXPECT_EQ(f->SetCharHeight(h), S_OK); };
}
Change Points(long p) {
  return [p](ITextFormat* f) { EXPECT_EQ(f->SetCharHeightInPts(p), S_OK); };
}
// Applies x first and then y. Both are copied into the result, so temporaries can be passed.
Change Both(Change x, Change y) {
  return [x, y](ITextFormat* f) {
    x(f);
    y(f);
  };
}

// An expected value of 1 means the formats compare as equal, 0 that they differ. An empty change
// leaves its format as handed out.
struct Case {
  const char* what;
  Change change1;  // applied to the first format (may be empty)
  Change change2;  // applied to the second
  int expected;
};

TEST_F(TextFormatCompare, EveryPlaceOfTheOrderAndTheModeRule) {
  // Most attribute cases change one side only, so a 0 can come from that attribute alone. The
  // reals are equal at 0.5e-9 apart but not at 1e-9. The size cases depend on the mode: mode 0
  // looks at height and line length and ignores points, while mode 1 looks at points and ignores
  // height. For example, Height(0.005) on one side gives 0 in mode 0 and 1 in mode 1.
  const Case cases[] = {
      {"as handed out", nullptr, nullptr, 1},
      {"italic", [](ITextFormat* f) { f->SetItalic(VARIANT_TRUE); }, nullptr, 0},
      {"bold", nullptr, [](ITextFormat* f) { f->SetBold(VARIANT_TRUE); }, 0},
      {"width factor", [](ITextFormat* f) { f->SetWidthFactor(1.25); }, nullptr, 0},
      {"underline", [](ITextFormat* f) { f->SetUnderline(VARIANT_TRUE); }, nullptr, 0},
      {"character spacing", nullptr, [](ITextFormat* f) { f->SetCharSpacingFactor(1.1); }, 0},
      {"oblique angle", [](ITextFormat* f) { f->SetObliqueAngle(0.2); }, nullptr, 0},
      {"strikeout", [](ITextFormat* f) { f->SetStrikeout(VARIANT_TRUE); }, nullptr, 0},
      {"font name", Font("Arial"), Font("Arial Narrow"), 0},
      {"font name in another case", Font("Arial"), Font("aRIAL"), 1},
      {"vertical", [](ITextFormat* f) { f->SetVertical(VARIANT_TRUE); }, nullptr, 0},
      {"backwards", nullptr, [](ITextFormat* f) { f->SetBackwards(VARIANT_TRUE); }, 0},
      {"upside down", [](ITextFormat* f) { f->SetUpsideDown(VARIANT_TRUE); }, nullptr, 0},
      {"line spacing", [](ITextFormat* f) { f->SetLineSpacing(1.5); }, nullptr, 0},
      {"reals 0.5e-9 apart", [](ITextFormat* f) { f->SetObliqueAngle(0.5e-9); }, nullptr, 1},
      {"reals 1e-9 apart", [](ITextFormat* f) { f->SetObliqueAngle(1e-9); }, nullptr, 0},
      {"size modes differ", Mode(1), nullptr, 0},
      {"mode 0: heights differ, points agree", Height(0.005), nullptr, 0},
      {"mode 0: line lengths 1e-9 apart", [](ITextFormat* f) { f->SetLineLength(1e-9); }, nullptr, 0},
      {"mode 0: points differ, heights agree", Points(12), nullptr, 1},
      {"mode 1: heights differ, points agree", Both(Mode(1), Height(0.005)), Mode(1), 1},
      {"mode 1: points differ", Both(Mode(1), Points(12)), Mode(1), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The formats are fetched anew for each case, and the table relies on them coming without
    // earlier changes. "font name in another case" expects 1 although the cases before it set
    // italic, underline and others.
    ComPtr<IModelDocTextFormats> formats;
    m_doc->QueryInterface(IID_OF(IModelDocTextFormats), reinterpret_cast<void**>(formats.Put()));
    ComPtr<ITextFormat> f1, f2;
    formats->GetUserPreferenceTextFormat(0, f1.Put());
    formats->GetUserPreferenceTextFormat(1, f2.Put());
    if (c.change1) c.change1(f1.Get());
    if (c.change2) c.change2(f2.Get());
    // No operator is passed, and the expected 1 or 0 shows that the default one compares, since an
    // operator that does not would give -1.
    EXPECT_EQ(modParam<ITextFormat*>::Compare(modParam<ITextFormat*>(f1.Get()), modParam<ITextFormat*>(f2.Get())),
              c.expected);
    // The comparison is the same seen from the other side.
    EXPECT_EQ(modParam<ITextFormat*>::Compare(modParam<ITextFormat*>(f2.Get()), modParam<ITextFormat*>(f1.Get())),
              c.expected);
  }
}

TEST_F(TextFormatCompare, OperatorAndMissingFormats) {
  // The formats are made to differ, so a result of 1 below cannot come from equal contents but
  // only from the rule for missing formats.
  m_f2->SetBold(VARIANT_TRUE);
  using P = modParam<ITextFormat*>;
  // The result has three values: -1 when the first operand's operator does not ask for equality,
  // otherwise 1 or 0. A missing format on either side gives 1, even against a present one. The
  // last case shows that the operator is judged before that: both formats are missing, yet it
  // gives -1.
  const struct {
    const char* what;
    P a, b;
    int expected;
  } cases[] = {
      {"equal operator, formats differ", P(m_f1.Get(), 3), P(m_f2.Get(), 3), 0},
      {"not-equal operator", P(m_f1.Get(), 4), P(m_f2.Get(), 3), -1},
      {"no operator", P(m_f1.Get(), 0), P(m_f2.Get(), 3), -1},
      {"first missing", P(nullptr, 3), P(m_f2.Get(), 3), 1},
      {"second missing", P(m_f1.Get(), 3), P(nullptr, 3), 1},
      {"both missing", P(nullptr, 3), P(nullptr, 3), 1},
      {"missing, not-equal operator", P(nullptr, 4), P(nullptr, 3), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(P::Compare(c.a, c.b), c.expected);
    // The comparison helper counts only what compares, and records a difference with the
    // caller's qualifier and "-" for both values.
    qmCompareInfoList list;
    double total = 0, equal = 0;
    EXPECT_EQ(CompareParamValues("Note font", c.a, c.b, &list, &total, &equal, "font"), c.expected);
    // A result of -1 adds to neither count, 1 adds to both, and 0 adds to the total only.
    EXPECT_EQ(total, c.expected < 0 ? 0 : 1);
    EXPECT_EQ(equal, c.expected == 1 ? 1 : 0);
    // This is an ASSERT because the checks below read the first entry.
    ASSERT_EQ(list.GetSize(), c.expected == 0 ? 1 : 0);
    if (list.GetSize()) {
      EXPECT_EQ(list[0]->name, "Note font");
      EXPECT_EQ(list[0]->qualifier, "font");
      EXPECT_EQ(list[0]->GetValueText(0), "-");
      EXPECT_EQ(list[0]->GetValueText(1), "-");
    }
    // The list holds plain pointers, so the records are deleted here.
    for (qmCompareInfo* r : list) delete r;
  }
}

// A failed read makes the formats different, except the mode's, whose values count as read.
TEST_F(TextFormatCompare, FailedReads) {
  // Without the failure these pairs would mostly be equal, so a 0 has to come from the failed
  // read. The exception is the row that also changes the second height.
  const struct {
    const char* request;
    Change change;  // applied to both formats
    Change change2;  // then to the second
    int expected;
  } cases[] = {
      {"ITextFormat::GetItalic", nullptr, nullptr, 0},
      {"ITextFormat::GetBold", nullptr, nullptr, 0},
      {"ITextFormat::GetWidthFactor", nullptr, nullptr, 0},
      {"ITextFormat::GetLineSpacing", nullptr, nullptr, 0},
      {"ITextFormat::GetTypeFaceName", nullptr, nullptr, 0},
      {"ITextFormat::GetCharHeight", nullptr, nullptr, 0},
      {"ITextFormat::GetCharHeightInPts", Mode(1), nullptr, 0},
      // Both modes read as 0 (their start value): the heights of mode 0 decide.
      {"ITextFormat::GetSizeMode", Mode(1), Height(0.005), 0},
      {"ITextFormat::GetSizeMode", Mode(1), nullptr, 1},
      // Mode 1 takes no height: its failed read changes nothing.
      {"ITextFormat::GetCharHeight", Mode(1), nullptr, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.request) + (c.change2 ? " (changed)" : ""));
    if (c.change) {
      c.change(m_f1.Get());
      c.change(m_f2.Get());
    }
    if (c.change2) c.change2(m_f2.Get());
    // The failure is set only after the changes are made, so the setup runs normally and the
    // comparison meets it.
    platform::requestlog::InjectFailure(c.request, E_FAIL, 2);
    EXPECT_EQ(modParam<ITextFormat*>::Compare(modParam<ITextFormat*>(m_f1.Get()), modParam<ITextFormat*>(m_f2.Get())),
              c.expected);
    // Cleared before the next case, so that one failed request cannot affect another.
    platform::requestlog::ClearInjections();
    // Back to the formats as handed out.
    m_f1->SetSizeMode(0);
    // Only the size modes and the second height are put back, because the table changes nothing
    // else. A new case that changes another attribute needs its own reset here.
    m_f2->SetSizeMode(0);
    m_f2->SetCharHeight(0.0035);
  }
}

TEST_F(TextFormatCompare, AttributeHelpers) {
  // Only the width factor differs, so bold and line spacing can stand for equal attributes.
  m_f2->SetWidthFactor(1.5);
  EXPECT_TRUE(CompareShortAttribute(&ITextFormat::GetBold, m_f1.Get(), m_f2.Get()));
  // A null getter or a null format gives false, even when both formats are null. This is the
  // opposite of the full comparison, where a missing format counts as equal.
  EXPECT_FALSE(CompareShortAttribute(nullptr, m_f1.Get(), m_f2.Get()));
  EXPECT_FALSE(CompareShortAttribute(&ITextFormat::GetBold, nullptr, m_f2.Get()));
  EXPECT_FALSE(CompareShortAttribute(&ITextFormat::GetBold, m_f1.Get(), nullptr));
  EXPECT_FALSE(CompareRealAttribute(&ITextFormat::GetWidthFactor, m_f1.Get(), m_f2.Get()));
  EXPECT_TRUE(CompareRealAttribute(&ITextFormat::GetLineSpacing, m_f1.Get(), m_f2.Get()));
  EXPECT_FALSE(CompareRealAttribute(nullptr, m_f1.Get(), m_f2.Get()));
  EXPECT_FALSE(CompareRealAttribute(&ITextFormat::GetLineSpacing, nullptr, nullptr));
}

}  // namespace textformat_test
}  // namespace halvory::test
