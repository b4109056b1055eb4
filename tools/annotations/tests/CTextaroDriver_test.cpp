// The page's text box through its driver: the Textaro stand-in registered as the loader does,
// created by its ProgID, searched and edited in characters, and what it was asked.
#include "platform/com/ClassRegistry.h"
#include "platform/win/Module.h"
#include "tools/annotations/CTextaroDriver.h"
#include "tools/annotations/tests/AnnotationsFixture.h"

namespace halvory::test {
namespace {

using LmtTextBox = AnnotationsTest;
using namespace halvory::outside;

// Loads the text box control from the install folder, registers and creates it through COM, and
// drives it through CTextaroDriver. The order matters: registration makes the ProgID resolvable,
// the class id creates the object, and the driver needs both its IUnknown and its IDispatch.
// Positions are counted in characters although the driver takes UTF-8. The control also keeps a
// record of the calls it received, which is read at the end.
TEST_F(LmtTextBox, FindSelectAndReplaceInCharacters) {
  HMODULE library = LoadLibrary(HALVORY_INSTALL_DIR "/Textaro.ocx");
  ASSERT_NE(library, nullptr);
  auto registerServer = reinterpret_cast<HRESULT (*)()>(GetProcAddress(library, "DllRegisterServer"));
  ASSERT_NE(registerServer, nullptr);
  ASSERT_EQ(registerServer(), S_OK);
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(kTextaroProgId, &clsid), S_OK);
  IUnknown* control = nullptr;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_OF(IUnknown), reinterpret_cast<void**>(&control)), S_OK);
  IDispatch* dispatch = nullptr;
  control->QueryInterface(IID_OF(IDispatch), reinterpret_cast<void**>(&dispatch));
  ASSERT_NE(dispatch, nullptr);
  CTextaroDriver box(control, dispatch);

  box.SetText("\xC3\x98" "10 \xC2\xB1" "0.1 Ma\xC3\x9F ab");
  // Ø, ± and ß take two bytes each in UTF-8, so the 18 bytes count as 15 characters.
  EXPECT_EQ(box.GetTextLength(), 15);
  struct Case {
    const wchar_t* find;
    unsigned flags;
    int from, to;
    long expected;
  };
  // A `to` of -1 searches to the end of the text. The whole word search for "a" fails because both
  // occurrences, at 10 and 13, sit inside longer words. The upward search fails because "ab"
  // starts at 13, outside 0 to 12.
  const Case cases[] = {
      {L"Ma\u00DF", kTextaroFindDown, 0, -1, 9},
      {L"MA\u00DF", kTextaroFindDown | kTextaroMatchCase, 0, -1, -1},
      {L"\u00B1" L"0.1", kTextaroFindDown, 0, -1, 4},
      {L"a", kTextaroFindDown | kTextaroWholeWord, 0, -1, -1},
      {L"ab", kTextaroFindDown | kTextaroWholeWord, 0, -1, 13},
      {L"ab", 0, 0, 12, -1},  // upward within the first 12 characters
  };
  for (const Case& c : cases) {
    TextaroFindRecord record;
    record.chrg = {c.from, c.to};
    record.lpstrText = c.find;
    EXPECT_EQ(box.FindText(c.flags, &record), c.expected);
    // The found range is looked at only after a hit; a miss is judged by the return value alone.
    if (c.expected >= 0) {
      EXPECT_EQ(record.chrgText.cpMin, c.expected);
    }
  }
  box.SetSel(0, 3);
  long start = -1, end = -1;
  box.GetSel(&start, &end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 3);
  box.ReplaceSel("\xC3\x98" "12", 0);
  EXPECT_EQ(box.GetText(), "\xC3\x98" "12 \xC2\xB1" "0.1 Ma\xC3\x9F ab");
  // The range 0 to -1 selects the whole text, so Clear leaves nothing.
  box.SetSel(0, -1);
  box.Clear();
  EXPECT_EQ(box.GetTextLength(), 0);
  box.HideSelection(1, 0);
  com::Variant requests = box.InvokeHelper(1000, DISPATCH_METHOD);
  const std::string record = com::ToString(requests.bstrVal);
  // Entries read as member number and arguments: 4(0,3) comes from SetSel(0, 3) and 5(1,0) from
  // HideSelection(1, 0).
  EXPECT_NE(record.find("4(0,3)"), std::string::npos) << record;
  EXPECT_NE(record.find("5(1,0)"), std::string::npos) << record;
}

}  // namespace
}  // namespace halvory::test
