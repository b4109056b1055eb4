// The documents' text formats: copies handed out by kind, written back whole, refused when out
// of range, kept in the file.
#include <gtest/gtest.h>

#include <limits>

#include "platform/host/ITextFormat.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/HostTextFormats.h"
#include "platform/host/app/tests/HostFixture.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace {

using namespace halvory::host;
using com::ComPtr;

// Asks the document for its text-format interface through QueryInterface. If the document refuses,
// the pointer stays empty, and Format tests for that before calling through it.
template <class Doc>
ComPtr<IModelDocTextFormats> Formats(Doc* doc) {
  ComPtr<IModelDocTextFormats> formats;
  doc->QueryInterface(IID_OF(IModelDocTextFormats), reinterpret_cast<void**>(formats.Put()));
  return formats;
}

// Comes back empty both when the document lacks the interface and when it refuses the kind, since
// the HRESULT is dropped here. A test that cares must check the pointer before using it.
template <class Doc>
ComPtr<ITextFormat> Format(Doc* doc, long kind) {
  ComPtr<ITextFormat> format;
  if (auto formats = Formats(doc)) formats->GetUserPreferenceTextFormat(kind, format.Put());
  return format;
}

// The name starts null, so a getter that writes nothing hands Take a null string and not an
// uninitialised pointer.
std::string Font(ITextFormat* format) {
  BSTR name = nullptr;
  format->GetTypeFaceName(&name);
  return Take(name);
}

// Starts at -1.0, which is no height a test expects, so a getter that fails without writing shows
// up as a mismatch.
double Height(ITextFormat* format) {
  double h = -1.0;
  format->GetCharHeight(&h);
  return h;
}

TEST_F(HostTest, TextFormatsAreCopiesByKindUntilWrittenBack) {
  HostDocument* doc = OpenSample("pin.crvprt");
  ASSERT_TRUE(Formats(doc));
  for (long kind = 0; kind < kTextFormatKinds; ++kind) {
    ComPtr<ITextFormat> f = Format(doc, kind);
    ASSERT_TRUE(f) << kind;
    EXPECT_EQ(Font(f.Get()), "Century Gothic");
    // Heights are in metres and compared exactly. 0.0035 m is about 9.92 points, so the 10 points
    // expected below are not an exact conversion of it.
    EXPECT_EQ(Height(f.Get()), 0.0035);
    short mode = -1;
    long points = -1;
    f->GetSizeMode(&mode);
    f->GetCharHeightInPts(&points);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(points, 10);
  }
  // Kinds count from 0, so -1 and 9 lie on either side of the range. Both refusals must leave the
  // out pointer empty.
  ComPtr<ITextFormat> none;
  EXPECT_EQ(Formats(doc)->GetUserPreferenceTextFormat(9, none.Put()), E_INVALIDARG);
  EXPECT_EQ(Formats(doc)->GetUserPreferenceTextFormat(-1, none.Put()), E_INVALIDARG);
  EXPECT_FALSE(none);

  // A change of the copy stays with the copy until it is written back into one kind.
  ComPtr<ITextFormat> notes = Format(doc, 3);
  EXPECT_EQ(notes->SetTypeFaceName(Bstr("Arial")), S_OK);
  EXPECT_EQ(notes->SetBold(VARIANT_TRUE), S_OK);
  EXPECT_EQ(notes->SetCharHeight(0.005), S_OK);
  // Reads a fresh copy from the document, because the edited one would show Arial whether or not
  // the document had changed.
  EXPECT_EQ(Font(Format(doc, 3).Get()), "Century Gothic");
  // Starts true so that the getter has to write false for the check to pass: editing a copy must
  // not mark the document as changed.
  VARIANT_BOOL dirty = VARIANT_TRUE;
  doc->GetSaveFlag(&dirty);
  EXPECT_EQ(dirty, VARIANT_FALSE);
  VARIANT_BOOL ok = VARIANT_FALSE;
  // Two results come back: the HRESULT for the call itself and the flag for whether the format was
  // taken. Both are checked, as the next test has a case where they differ.
  ASSERT_EQ(Formats(doc)->SetUserPreferenceTextFormat(3, notes.Get(), &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  doc->GetSaveFlag(&dirty);
  EXPECT_EQ(dirty, VARIANT_TRUE);
  ComPtr<ITextFormat> again = Format(doc, 3);
  VARIANT_BOOL bold = VARIANT_FALSE;
  again->GetBold(&bold);
  EXPECT_EQ(Font(again.Get()), "Arial");
  EXPECT_EQ(bold, VARIANT_TRUE);
  EXPECT_EQ(Height(again.Get()), 0.005);
  EXPECT_EQ(Font(Format(doc, 2).Get()), "Century Gothic") << "another kind changed";

  // Saved and opened again, the document keeps what was written back.
  long errors = 0, warnings = 0;
  // The save has to come before the reload, which discards the document's state in memory and
  // reads the file again. Without it the Arial format would be lost.
  doc->Save3(0, &errors, &warnings, &ok);
  ASSERT_EQ(ok, VARIANT_TRUE);
  long reloadErrors = -1;
  doc->ReloadOrReplace(VARIANT_FALSE, nullptr, VARIANT_TRUE, &reloadErrors);
  ASSERT_EQ(reloadErrors, 0);
  EXPECT_EQ(Font(Format(doc, 3).Get()), "Arial");
  EXPECT_EQ(Height(Format(doc, 3).Get()), 0.005);
  // Kind 4 was never written back, so it must come through the file with the default font.
  EXPECT_EQ(Font(Format(doc, 4).Get()), "Century Gothic");
}

TEST_F(HostTest, TextFormatValuesOutOfRangeAreRefused) {
  HostDocument* doc = OpenSample("pin.crvprt");
  ComPtr<ITextFormat> f = Format(doc, 0);
  // The lambdas capture nothing and so convert to plain function pointers, which lets one table
  // hold calls to different setters.
  struct Case {
    const char* what;
    HRESULT (*set)(ITextFormat*);
  };
  const Case cases[] = {
      {"empty font", [](ITextFormat* x) { return x->SetTypeFaceName(Bstr("")); }},
      {"zero height", [](ITextFormat* x) { return x->SetCharHeight(0.0); }},
      {"height not finite", [](ITextFormat* x) { return x->SetCharHeight(std::numeric_limits<double>::infinity()); }},
      {"negative width", [](ITextFormat* x) { return x->SetWidthFactor(-1.0); }},
      {"zero spacing", [](ITextFormat* x) { return x->SetCharSpacingFactor(0.0); }},
      {"oblique a right angle", [](ITextFormat* x) { return x->SetObliqueAngle(1.5707963267948966); }},
      {"zero line spacing", [](ITextFormat* x) { return x->SetLineSpacing(0.0); }},
      {"size mode 2", [](ITextFormat* x) { return x->SetSizeMode(2); }},
      {"negative line length", [](ITextFormat* x) { return x->SetLineLength(-0.001); }},
      {"zero points", [](ITextFormat* x) { return x->SetCharHeightInPts(0); }},
  };
  // All cases run on the same copy. The font and height checks after the loop show that the
  // refused calls left those two values as they were.
  for (const Case& c : cases) EXPECT_EQ(c.set(f.Get()), E_INVALIDARG) << c.what;
  EXPECT_EQ(Font(f.Get()), "Century Gothic");
  EXPECT_EQ(Height(f.Get()), 0.0035);

  // A format whose values cannot all be read is not taken.
  EXPECT_EQ(f->SetCharHeight(0.01), S_OK);
  // Makes one getter fail while the document reads the format handed to it. The height was changed
  // to 0.01 just before, so a format taken in part would show in the document.
  platform::requestlog::InjectFailure("ITextFormat::GetLineSpacing", E_FAIL, 1);
  VARIANT_BOOL ok = VARIANT_TRUE;
  EXPECT_EQ(Formats(doc)->SetUserPreferenceTextFormat(0, f.Get(), &ok), S_OK);
  // A format that cannot be read is reported through the flag while the call returns S_OK. A bad
  // kind or a null format, checked at the end, is reported through the HRESULT.
  EXPECT_EQ(ok, VARIANT_FALSE);
  EXPECT_EQ(Height(Format(doc, 0).Get()), 0.0035);
  // Cleared before the last two calls so that their errors can come from the arguments alone.
  platform::requestlog::ClearInjections();
  EXPECT_EQ(Formats(doc)->SetUserPreferenceTextFormat(9, f.Get(), &ok), E_INVALIDARG);
  EXPECT_EQ(Formats(doc)->SetUserPreferenceTextFormat(0, nullptr, &ok), E_POINTER);
}

// A file's text formats: every member optional, each kind kept, the whole refused when a value
// is out of range.
TEST(DocumentFileTextFormats, ReadWrittenAndRefused) {
  // Ends in a comma inside an open object, so each case has to append its preferences and the
  // closing brace.
  const std::string head =
      R"({"format":"corvane-part","version":1,"configurations":[{"name":"Default"}],"activeConfiguration":"Default",)";
  DocumentModel m = DocumentModel::MakeNew(kDocPart);
  FileResult r = ParseDocumentText(
      head + R"("preferences":{"textFormats":{"8":{"font":"Courier","italic":true,"sizeMode":1,"points":14}}},"features":[]})",
      "fonts.crvprt", m);
  ASSERT_TRUE(r.ok) << r.message;
  // Must come before the lookup below: operator[] on a map inserts a default record for a missing
  // key and would hide that kind 8 was never read.
  ASSERT_EQ(m.preferences.textFormats.count(8), 1u);
  const TextFormatRecord& f = m.preferences.textFormats[8];
  EXPECT_EQ(f.font, "Courier");
  EXPECT_TRUE(f.italic);
  EXPECT_EQ(f.sizeMode, 1);
  EXPECT_EQ(f.points, 14);
  // The file gives points but no height, so the height keeps its default and is not worked out
  // from the 14 points.
  EXPECT_EQ(f.height, TextFormatRecord().height);
  DocumentModel back = DocumentModel::MakeNew(kDocPart);
  ASSERT_TRUE(ParseDocumentText(FormatDocumentText(m), "again.crvprt", back).ok);
  EXPECT_EQ(back.preferences.textFormats, m.preferences.textFormats);

  // The second text is the place the error message must name. A wrong sizeMode or a bold of the
  // wrong type is reported at the member itself, a zero height or an empty font at the kind that
  // holds it.
  const std::pair<const char*, const char*> bad[] = {
      {R"({"9":{}})", "/preferences/textFormats/9"},
      {R"({"0":{"height":0}})", "/preferences/textFormats/0"},
      {R"({"0":{"sizeMode":2}})", "/preferences/textFormats/0/sizeMode"},
      {R"({"0":{"font":""}})", "/preferences/textFormats/0"},
      {R"({"0":{"bold":1}})", "/preferences/textFormats/0/bold"},
      {R"({"0":"Arial"})", "/preferences/textFormats/0"},
  };
  for (const auto& [formats, place] : bad) {
    DocumentModel x = DocumentModel::MakeNew(kDocPart);
    FileResult refused =
        ParseDocumentText(head + R"("preferences":{"textFormats":)" + formats + R"(},"features":[]})", "bad.crvprt", x);
    EXPECT_FALSE(refused.ok) << formats;
    EXPECT_NE(refused.message.find(place), std::string::npos) << refused.message;
    // A refused file must not leave formats behind in the model it was being read into.
    EXPECT_TRUE(x.preferences.textFormats.empty()) << formats;
  }
}

}  // namespace
}  // namespace halvory::test
