// The document compare tool's application object on the stand-in host: its message and
// picture tables from the control's language file, the picture cache, the resource scopes,
// the document objects of each kind, the unit options of the common settings, and the host
// calls that arrange the compared windows and open the control's task pane.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "compare/documents/qmprxApp.h"
#include "compare/documents/qmprxComparison.h"
#include "compare/documents/qmprxDoc.h"
#include "compare/documents/tests/DocumentCompareFixture.h"
#include "compare/features/qmsrvApp.h"
#include "compare/features/qmsrvSettings.h"
#include "controls/qmBaseUnit.h"
#include "framework/CPathSplitter.h"
#include "framework/CResHandleScope.h"
#include "platform/host/app/HostAddInUi.h"
#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/Image.h"
#include "platform/testing/TestRegistry.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace {

class PrxAppTest : public DocumentCompareTest {
 protected:
  void TearDown() override {
    EndApp();
    DocumentCompareTest::TearDown();
  }

  // The control's language file: every string of the message table (less `skip`), the tool
  // tip and the pictures named in `bitmaps` (id -> width, height), each written beside it.
  void WriteLanguage(int skip, const std::vector<std::tuple<int, int, int>>& bitmaps) {
    // The fixture's application holds the file it wrote; the control reads this one afresh.
    m_app->FreeResourceDll();
    const std::string folder = m_loader->Folder() + "lang/english/";
    std::string strings = R"("438": "Document Compare", "2896": "Parolex.chm")";
    int count = 0;
    const qmprxCvMsgMap::Run* runs = qmprxCvMsgMap::Runs(count);
    for (int r = 0; r < count; ++r)
      for (int code = runs[r].firstCode; code <= runs[r].lastCode; ++code) {
        const int id = runs[r].firstString + code - runs[r].firstCode;
        if (id != skip) strings += ", \"" + std::to_string(id) + "\": \"text " + std::to_string(id) + "\"";
      }
    std::string pictures;
    for (const auto& [id, width, height] : bitmaps) {
      const std::string file = "b" + std::to_string(id) + ".bmp";
      std::string error;
      ASSERT_TRUE(platform::Image(width, height, {20, 40, 60, 255}).Save(folder + file, error, 24)) << error;
      pictures += std::string(pictures.empty() ? "" : ", ") + "\"" + std::to_string(id) + "\": \"" + file + "\"";
    }
    std::ofstream(folder + "ParolexCvResu.json") << "{\"strings\": {" << strings << "}, \"bitmaps\": {" << pictures
                                                  << "}}";
  }

  qmprxApp* StartApp() {
    m_prx = new qmprxApp;
    EXPECT_TRUE(m_prx->Init(m_host.Get()));
    return m_prx;
  }
  void EndApp() {
    if (!m_prx) return;
    m_prx->Terminate();
    m_prx = nullptr;
    SetToolApp(m_app);
  }
  // The tool's document object of a fixture document.
  qmprxDoc* DocOf(CCvModelDoc* fixtureDoc) {
    for (CCvModelDoc* wrapper : m_prx->GetDocList())
      if (wrapper->GetModelDoc() == fixtureDoc->GetModelDoc()) return qmprxDoc::FromWrapper(wrapper);
    return nullptr;
  }

  qmprxApp* m_prx = nullptr;
};

int CountTexts() {
  int texts = 0;
  for (int code = 0; code <= 2400; ++code) texts += g_pPRXMsgMap->GetText(code).IsEmpty() ? 0 : 1;
  return texts;
}

TEST_F(PrxAppTest, TablesHoldEveryMessageAndPicture) {
  WriteLanguage(-1, {});
  StartApp();
  ASSERT_NE(g_pPRXMsgMap, nullptr);
  EXPECT_EQ(g_pPRXApp, m_prx);
  EXPECT_EQ(CountTexts(), 527);
  struct Case {
    int code;
    const char* text;
  } cases[] = {{1720, "text 11"}, {152, "text 2859"}, {1, "text 1"},     {1548, "text 811"},
               {2351, "text 2981"}, {2346, "text 2977"}, {1549, ""}, {1612, ""}};
  for (const Case& c : cases) EXPECT_EQ(g_pPRXMsgMap->GetText(c.code), CString(c.text)) << c.code;
  // The comparison helpers of the feature model library speak the control's texts.
  EXPECT_EQ(GetMessageText(152), CString("text 2859"));

  ASSERT_NE(g_pPRXResMap, nullptr);
  struct Picture {
    int code, bitmap;
  } pictures[] = {{1549, 321}, {1550, 317}, {1553, 320}, {1572, 323}, {1573, 322}, {1574, 324},
                  {1582, 332}, {1601, 333}, {1613, 345}};
  int count = 0;
  for (int code = 1500; code < 1700; ++code) {
    int bitmap = -1;
    count += g_pPRXResMap->Lookup(code, bitmap) ? 1 : 0;
  }
  EXPECT_EQ(count, 29);
  for (const Picture& p : pictures) {
    int bitmap = -1;
    EXPECT_TRUE(g_pPRXResMap->Lookup(p.code, bitmap)) << p.code;
    EXPECT_EQ(bitmap, p.bitmap) << p.code;
  }
  int none = 0;
  EXPECT_FALSE(g_pPRXResMap->Lookup(1500, none));
}

TEST_F(PrxAppTest, MissingStringLeavesItsCodeWithoutText) {
  WriteLanguage(11, {});
  StartApp();
  EXPECT_EQ(CountTexts(), 526);
  EXPECT_TRUE(g_pPRXMsgMap->GetText(1720).IsEmpty());
  qmprxCvMsgMap again;
  EXPECT_FALSE(again.LoadMessages()) << "one string missing";
}

TEST_F(PrxAppTest, PicturesAreScaledToTheListSizesOrKeptWhereTheResamplerDeclines) {
  // 331 wide, 341 narrow; 322 wide but both sides shrink; 340 narrow but wider and lower than
  // the target (declined); 330 wide, higher but narrower than the target (declined).
  WriteLanguage(-1, {{331, 40, 16}, {341, 10, 9}, {322, 100, 36}, {340, 30, 10}, {330, 20, 30}});
  StartApp();
  struct Case {
    int id, width, height;
  } cases[] = {{331, 50, 18}, {341, 23, 18}, {322, 50, 18}, {340, 30, 10}, {330, 20, 30}};
  EXPECT_EQ(g_prxBitmaps.size(), 5u);
  for (const Case& c : cases) {
    ASSERT_EQ(g_prxBitmaps.count(c.id), 1u) << c.id;
    BITMAP info{};
    ASSERT_NE(g_prxBitmaps[c.id]->GetBitmap(&info), 0) << c.id;
    EXPECT_EQ(info.bmWidth, c.width) << c.id;
    EXPECT_EQ(info.bmHeight, c.height) << c.id;
  }
  // Loading again replaces the pictures, it does not add to them.
  {
    CResHandleScope scope(m_prx->GetResourceHandle());
    ReloadBitmapCache();
  }
  EXPECT_EQ(g_prxBitmaps.size(), 5u);
  ClearBitmapCache();
}

TEST_F(PrxAppTest, NestedResourceScopesRestoreTheOutermostHandleAlsoWhenUnwound) {
  WriteLanguage(-1, {});
  StartApp();
  const HINSTANCE before = AfxGetResourceHandle();
  ASSERT_NE(before, m_prx->GetResourceHandle());
  {
    CResHandleScope outer;
    EXPECT_EQ(AfxGetResourceHandle(), m_prx->GetResourceHandle());
    try {
      CResHandleScope middle;
      CResHandleScope inner;
      throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(AfxGetResourceHandle(), m_prx->GetResourceHandle());
  }
  EXPECT_EQ(AfxGetResourceHandle(), before);
}

TEST_F(PrxAppTest, OpenDocumentsBecomeDocumentObjectsOfTheirKind) {
  WriteLanguage(-1, {});
  StartApp();
  std::list<CCvModelDoc*> wrappers;
  EXPECT_EQ(m_prx->GetDocumentWrappers(wrappers), 4);
  struct Case {
    CCvModelDoc* doc;
    int kind;
  } cases[] = {{m_part, 0}, {m_part2, 0}, {m_assembly, 1}, {m_drawing, 2}};
  for (const Case& c : cases) {
    qmprxDoc* doc = DocOf(c.doc);
    ASSERT_NE(doc, nullptr) << c.kind;
    EXPECT_EQ(doc->GetKind(), c.kind);
    EXPECT_EQ(doc->GetWrapper()->GetDocKind(), c.kind);
  }
  // A compared document closed in the host goes with its wrapper; the comparison forgets it.
  m_prx->SetComparison(new qmprxComparison(DocOf(m_part), DocOf(m_part2)));
  const CString title = m_part2->GetTitle();
  BSTR name = SysAllocStringFrom(title.str());
  m_host->CloseDoc(name);
  SysFreeString(name);
  EXPECT_EQ(DocOf(m_part2), nullptr);
  EXPECT_EQ(m_prx->GetDocList().size(), 3u);
  EXPECT_EQ(m_prx->GetComparison()->GetDocument1(), DocOf(m_part));
  EXPECT_EQ(m_prx->GetComparison()->GetDocument2(), nullptr);
  EXPECT_EQ(m_prx->OnDocDestroyNotify(nullptr), 0);
}

TEST_F(PrxAppTest, UnitOptionsComeFromTheCommonSettingsWithinTheirRanges) {
  ScopedTestRegistry registry{m_folder / "registry.sqlite"};
  WriteLanguage(-1, {});
  StartApp();
  // Without the feature compare tool's key every value is -1.
  {
    std::unique_ptr<qmLengthUnitOpt> length(GetLengthUnitOpt());
    std::unique_ptr<qmAngleUnitOpt> angle(GetAngleUnitOpt());
    for (int value : {int(length->unitKind), int(length->fractionBase), int(length->fractionDenominator),
                      int(length->decimalPlaces), int(length->roundOff), int(angle->unitKind),
                      int(angle->decimalPlaces), int(angle->fractionBase), int(angle->roundOff)})
      EXPECT_EQ(value, -1);
  }
  auto* sorvik = new qmsrvApp;
  ASSERT_TRUE(sorvik->Init(m_host.Get()));
  CSettingsKey* key = sorvik->GetCommonSettingsKey();
  ASSERT_NE(key, nullptr);
  struct Case {
    const char* name;
    int stored, expected;
  } cases[] = {
      {kSrvLenUnit, 3, 3},          {kSrvLenUnit, 10, 10},         {kSrvLenUnit, 11, -1},
      {kSrvLenUnit, 70000, -1},     {kSrvLenUnitFractBase, 2, 2},  {kSrvLenUnitFractBase, 0, -1},
      {kSrvLenUnitFractDeno, 256, 256}, {kSrvLenUnitFractDeno, 1, -1}, {kSrvLenUnitFractDeno, 70000, -1},
      {kSrvLenUnitSigDigits, 8, 8}, {kSrvLenUnitSigDigits, 9, -1},  {kSrvAngUnit, 3, 3},
      {kSrvAngUnit, 4, -1},         {kSrvAngUnitSigDigits, 0, 0},   {kSrvAngUnitSigDigits, -5, -1},
  };
  for (const Case& c : cases) {
    key->SetValue(c.name, c.stored);
    std::unique_ptr<qmLengthUnitOpt> length(GetLengthUnitOpt());
    std::unique_ptr<qmAngleUnitOpt> angle(GetAngleUnitOpt());
    const std::string name = c.name;
    const int read = name == kSrvLenUnit             ? length->unitKind
                     : name == kSrvLenUnitFractBase  ? length->fractionBase
                     : name == kSrvLenUnitFractDeno  ? length->fractionDenominator
                     : name == kSrvLenUnitSigDigits  ? length->decimalPlaces
                     : name == kSrvAngUnit           ? angle->unitKind
                                                     : angle->decimalPlaces;
    EXPECT_EQ(read, c.expected) << c.name << " " << c.stored;
    EXPECT_EQ(angle->fractionBase, -1);
    EXPECT_EQ(angle->roundOff, -1);
  }
  sorvik->Terminate();
  SetToolApp(m_prx);
}

// The names of the host requests made while `run` runs, of the interfaces given.
template <class Run>
std::vector<std::string> PrxRequests(Run run, std::initializer_list<const char*> prefixes) {
  platform::requestlog::Scope scope;
  run();
  std::vector<std::string> kept;
  for (const std::string& name : platform::requestlog::Names())
    for (const char* prefix : prefixes)
      if (name.rfind(prefix, 0) == 0) kept.push_back(name);
  return kept;
}

TEST_F(PrxAppTest, ArrangingTheComparedWindowsIsOneSequenceOfHostCalls) {
  WriteLanguage(-1, {});
  StartApp();
  EXPECT_TRUE(PrxRequests([&] { m_prx->ArrangeComparedWindows(); }, {"ICorvane::", "IModelView::"}).empty())
      << "no comparison, nothing arranged";
  m_prx->SetComparison(new qmprxComparison(DocOf(m_part), DocOf(m_part2)));
  // The two compared documents and the two others, each with its view's window mode, then the
  // second and the first, and the first again after the tiling.
  const std::vector<std::string> calls =
      PrxRequests([&] { m_prx->ArrangeComparedWindows(); }, {"ICorvane::ActivateDoc", "IModelView::SetFrameState"});
  std::vector<std::string> expected;
  for (int doc = 0; doc < 4; ++doc) {
    expected.push_back("ICorvane::ActivateDoc3");
    expected.push_back("IModelView::SetFrameState");
  }
  expected.insert(expected.end(), 3, "ICorvane::ActivateDoc3");
  EXPECT_EQ(calls, expected);
  // The first compared document ends active.
  IModelDoc* active = nullptr;
  m_host->GetActiveDoc(&active);
  ASSERT_NE(active, nullptr);
  EXPECT_EQ(active, m_part->GetModelDoc());
  active->Release();
  // A comparison that lost a document arranges nothing.
  m_prx->GetComparison()->ForgetDocument(DocOf(m_part2));
  EXPECT_TRUE(PrxRequests([&] { m_prx->ArrangeComparedWindows(); }, {"ICorvane::"}).empty());
}

TEST_F(PrxAppTest, OpeningTheTaskPaneAsksTheHostInOrder) {
  WriteLanguage(-1, {});
  StartApp();
  const std::vector<std::string> calls = PrxRequests([&] { m_prx->OpenInTaskPane(); }, {"ICorvane::", "ITaskpaneView::"});
  const std::vector<std::string> expected = {"ICorvane::SetUserPreferenceToggle", "ICorvane::CreateTaskpaneView2",
                                             "ITaskpaneView::AddControl"};
  EXPECT_EQ(calls, expected);
  EXPECT_NE(m_prx->GetTaskPaneView(), nullptr);
  // The control's class is not registered here: no control, nothing connected.
  EXPECT_EQ(m_prx->GetPaneControl(), nullptr);
  // The pane's picture lies in the suite's data folder, as the loader puts it.
  bool found = false;
  for (host::HostTaskpaneView* pane : m_host->AddInUi().OpenPanes())
    found = found || pane->Bitmap() == std::string((GetDataFolder() + "/Parolex_tab.bmp").str());
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace halvory::test
