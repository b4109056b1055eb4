// The automation object and the flat programming interface: Sorvik2's refusals as a table,
// the option bits, Close, the report written silently with its codes, the archives of the
// report attached to both documents, the last release, GetToolObject1, PerformDiff and Clean.
#include <filesystem>

#include "compare/features/qmSorvikResultDlg.h"
#include "compare/features/qmsrvApp.h"
#include "compare/features/qmsrvCvAPI.h"
#include "compare/features/qmsrvDiffSet.h"
#include "compare/features/qmsrvDoc.h"
#include "compare/features/qmsrvcvInterface.h"
#include "compare/features/tests/SorvikFixture.h"
#include "coordination/qmcvAdminInterface.h"
#include "featuremodel/qmsrvServices.h"
#include "framework/BstrArg.h"
#include "framework/FolderZip.h"
#include "platform/com/Dispatch.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IModelDoc2.h"
#include "ui/qmMultiProgressDlg.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;

PartFeature AutoSolid(PartFeature f) {
  f.madeBody = true;
  return f;
}

class SorvikAutomationTest : public SorvikStartedTest {
 protected:
  void SetUp() override {
    SorvikStartedTest::SetUp();
    std::tie(m_part1, m_part2) =
        OpenRevisions("codes.crvprt", {AutoSolid(BossFeature("Boss1"))}, {AutoSolid(BossFeature("Boss1", 0.02))});
    ASSERT_TRUE(m_part1 && m_part2);
    IDispatch* object = nullptr;
    ASSERT_EQ(SrvGetToolObject1(m_host.Get(), &object), S_OK);
    m_object = com::ComPtr<IDispatch>::Attach(object);
    ASSERT_EQ(m_object->QueryInterface(IID_OF(ISorvik), reinterpret_cast<void**>(m_sorvik.Put())), S_OK);
    fs::create_directories(m_dir / "reports");
  }
  void TearDown() override {
    m_sorvik.Reset();
    m_object.Reset();
    if (qmsrvApp* app = GetSRVApp()) app->DeleteAllDiffSets();
    qmMultiProgressIndicator::EnableWindow(false);
    SorvikStartedTest::TearDown();
  }
  long Sorvik2(const std::string& p1, const std::string& c1, const std::string& p2, const std::string& c2, long options,
               const std::string& report, bool archives = false, bool overwrite = true) {
    long result = -999;
    EXPECT_EQ(m_sorvik->Sorvik2(BstrArg(CString(p1.c_str())), BstrArg(CString(c1.c_str())), BstrArg(CString(p2.c_str())),
                                BstrArg(CString(c2.c_str())), options, BstrArg(CString(report.c_str())),
                                archives ? TRUE : FALSE, overwrite ? TRUE : FALSE, &result),
              S_OK);
    return result;
  }
  long Close() {
    long result = -999;
    EXPECT_EQ(m_sorvik->Close(&result), S_OK);
    return result;
  }
  qmsrvDiffSet* Current() { return GetSRVApp()->GetCurrentDiffSet(); }
  std::string Report(const std::string& name) { return (fs::path(m_dir / "reports") / name).string(); }
  // The report pages of an archive a document holds, unpacked; empty when it holds none.
  std::string Unpacked(qmsrvDoc* doc, const std::string& archive) {
    const CString stored = doc->GetAttachmentPath(CString(archive.c_str()));
    if (stored.IsEmpty()) return {};
    const std::string copy = m_dir / ("copy-" + std::to_string(m_unpacked) + ".hvr");
    const std::string folder = m_dir / ("unpacked-" + std::to_string(m_unpacked++));
    fs::create_directories(folder);
    com::ComPtr<IModelDocExtension> extension;
    IModelDoc2* model = doc->GetModelDoc2();
    model->GetExtension(extension.Put());
    model->Release();
    VARIANT_BOOL extracted = VARIANT_FALSE;
    extension->ExtractAttachment(BstrArg(stored), BstrArg(CString(copy.c_str())), &extracted);
    if (!extracted || UnzipToFolder(CString(copy.c_str()), CString(folder.c_str())) != 0) return {};
    return folder;
  }

  host::HostDocument* m_part1 = nullptr;
  host::HostDocument* m_part2 = nullptr;
  com::ComPtr<IDispatch> m_object;
  com::ComPtr<ISorvik> m_sorvik;
  int m_unpacked = 0;
};

// Every refusal before a comparison, in the order the checks run; none keeps a comparison.
TEST_F(SorvikAutomationTest, RefusalsAsATable) {
  const std::string a = m_part1->Path(), b = m_part2->Path();
  const std::string missing = m_dir / "missing.crvprt";
  const std::string roundabout = m_dir / "rev.1/../rev.1/codes.crvprt";
  host::HostDocument* empty = OpenFeaturePart("empty.crvprt", {});
  ASSERT_NE(empty, nullptr);
  struct Case {
    const char* what;
    std::string p1, c1, p2, c2;
    long options;
    long code;
  } const cases[] = {
      {"no path 1", "", "", b, "", 2, 6002},
      {"no path 2", a, "", "", "", 2, 6003},
      {"one path twice", a, "", a, "", 2, 4},
      {"one path in one configuration", a, "Default", a, "default", 2, 28},
      {"two spellings of one file", a, "", roundabout, "", 2, 4},
      {"options above 3", a, "", b, "", 4, 6005},
      {"a missing file 1", missing, "", b, "", 2, 6002},
      {"a missing file 2", a, "", missing, "", 2, 6003},
      {"no such configuration 1", a, "Nope", b, "", 2, 6009},
      {"no such configuration 2", a, "", b, "Nope", 2, 6010},
      {"a name and a path of one part", a, "", "codes", "", 2, 6011},
      {"a name no document has", "nothing", "", b, "", 2, 6002},
      {"an empty part", a, "", empty->Path(), "", 2, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Sorvik2(c.p1, c.c1, c.p2, c.c2, c.options, Report("refused")), c.code);
    EXPECT_TRUE(GetSRVApp()->GetDiffSets().empty());
    EXPECT_FALSE(fs::exists(Report("refused")));
  }
  // Another tool of the suite runs.
  qmcvAdminInterface* admin = GetSRVApp()->GetQMAdmin();
  admin->SetToolRunning(3);
  EXPECT_EQ(Sorvik2(a, "", b, "", 2, Report("refused")), 24);
  admin->ReSetToolRunning(3);
}

// The option bits: 0 and 2 write the report, 1 shows the window, 3 both. Close answers 23 while
// the window shows and 6008 without a comparison; closing the window ends the comparison.
TEST_F(SorvikAutomationTest, OptionsDecideReportAndWindow) {
  const std::string a = m_part1->Path(), b = m_part2->Path();
  struct Case {
    long options;
    bool report, window;
  } const cases[] = {{0, true, false}, {1, false, true}, {2, true, false}, {3, true, true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string report = Report("options" + std::to_string(n++));
    EXPECT_EQ(Sorvik2(a, "", b, "", c.options, report), 0);
    EXPECT_FALSE(qmMultiProgressIndicator::IsWindowEnabled()) << "no progress window for macros";
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->GetDocument1()->GetModifiedCount(), 1);
    EXPECT_EQ(fs::exists(fs::path(report) / "qmReportIndex.htm"), c.report);
    auto* window = dynamic_cast<qmSorvikResultDlg*>(Current()->GetResultWindow());
    EXPECT_EQ(window != nullptr, c.window);
    if (window) {
      EXPECT_TRUE(window->IsWindowVisible());
      EXPECT_EQ(window->GetParent(), nullptr);
      EXPECT_EQ(Close(), 23);
      // The user closes it: the comparison goes, and the window with it.
      window->SendMessage(WM_COMMAND, qmSorvikResultDlg::IDC_CLOSE, 0);
      EXPECT_TRUE(GetSRVApp()->GetDiffSets().empty());
      EXPECT_EQ(Close(), 6008);
    } else {
      EXPECT_EQ(Close(), 0);
      EXPECT_EQ(Close(), 6008) << "Close twice";
    }
    EXPECT_TRUE(qmMultiProgressIndicator::IsWindowEnabled());
  }
  // Sorvik is Sorvik2 without configurations, with archives and overwriting.
  long result = -1;
  ASSERT_EQ(m_sorvik->Sorvik(BstrArg(CString(a.c_str())), BstrArg(CString(b.c_str())), 2,
                             BstrArg(CString(Report("plain").c_str())), &result),
            S_OK);
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(Unpacked(Current()->GetDocument1(), "codes.crvprt.hvr").empty());
  EXPECT_EQ(Close(), 0);
  // Late-bound callers reach the same methods by name.
  com::Variant answer;
  ASSERT_EQ(com::InvokeByName(m_object.Get(), "Close", DISPATCH_METHOD, {}, &answer), S_OK);
  EXPECT_EQ(answer.lVal, 6008);
}

// The report's own codes pass through: 13 for a report folder that exists unless overwriting,
// 15 for a name no file can have. Added archives are the report just written, under each
// document's file name; an archive a document holds already answers 30 unless overwriting; a
// run without a report adds none.
TEST_F(SorvikAutomationTest, TheReportAndItsArchives) {
  const std::string a = m_part1->Path(), b = m_part2->Path();
  EXPECT_EQ(Sorvik2(a, "", b, "", 2, Report("first"), true, false), 0);
  for (qmsrvDoc* doc : {Current()->GetDocument1(), Current()->GetDocument2()}) {
    const std::string folder = Unpacked(doc, "codes.crvprt.hvr");
    ASSERT_FALSE(folder.empty());
    bool index = false;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      index = index || e.path().filename() == "qmReportIndex.htm";
    EXPECT_TRUE(index) << "the archive holds the report";
  }
  EXPECT_EQ(Close(), 0);
  EXPECT_EQ(Sorvik2(a, "", b, "", 2, Report("first"), false, false), 13);
  EXPECT_EQ(Close(), 0);
  EXPECT_EQ(Sorvik2(a, "", b, "", 2, Report("first"), false, true), 0);
  EXPECT_EQ(Close(), 0);
  EXPECT_EQ(Sorvik2(a, "", b, "", 2, Report("bad|name"), false, true), 15);
  EXPECT_EQ(Close(), 0);
  EXPECT_EQ(Sorvik2(a, "", b, "", 2, Report("second"), true, false), 30) << "the archives exist";
  EXPECT_EQ(Close(), 0);
  EXPECT_EQ(Sorvik2(a, "", b, "", 2, Report("third"), true, true), 0);
  EXPECT_EQ(Close(), 0);
  // Without a report there is nothing to pack.
  host::HostDocument* plain1 = OpenFeaturePart("rev.1/none.crvprt", {AutoSolid(CutFeature("Cut1"))});
  host::HostDocument* plain2 = OpenFeaturePart("rev.2/none.crvprt", {AutoSolid(BossFeature("Boss1"))});
  ASSERT_TRUE(plain1 && plain2);
  EXPECT_EQ(Sorvik2(plain1->Path(), "", plain2->Path(), "", 1, Report("unused"), true, true), 0);
  ASSERT_NE(Current(), nullptr);
  EXPECT_FALSE(Current()->GetDocument1()->HasAttachment("none.crvprt.hvr"));
  if (auto* window = dynamic_cast<qmSorvikResultDlg*>(Current()->GetResultWindow()))
    window->SendMessage(WM_COMMAND, qmSorvikResultDlg::IDC_CLOSE, 0);
}

// The last reference to the object takes a comparison without a window with it; the next
// GetToolObject1 makes a new object.
TEST_F(SorvikAutomationTest, TheLastReleaseEndsAComparisonWithoutAWindow) {
  EXPECT_EQ(Sorvik2(m_part1->Path(), "", m_part2->Path(), "", 2, Report("released")), 0);
  ASSERT_NE(Current(), nullptr);
  m_sorvik.Reset();
  m_object.Reset();
  EXPECT_EQ(qmsrvcvInterface::Peek(), nullptr);
  EXPECT_TRUE(GetSRVApp()->GetDiffSets().empty());
  IDispatch* again = nullptr;
  ASSERT_EQ(SrvGetToolObject1(m_host.Get(), &again), S_OK);
  m_object = com::ComPtr<IDispatch>::Attach(again);
  EXPECT_NE(qmsrvcvInterface::Peek(), nullptr);
}

// PerformDiff: a document no wrapper can be made for gives -1 and no comparison; two parts give
// the current comparison. Clean deletes the comparison it is given while the application holds
// it, nothing for one that is gone, the current one for none.
TEST_F(SorvikAutomationTest, PerformDiffAndClean) {
  com::ComPtr<IModelDoc2> drawing;
  ASSERT_EQ(m_host->NewDocument(3, drawing.Put()), S_OK);
  com::ComPtr<IModelDoc> drawingDoc = drawing.As<IModelDoc>();
  qmsrvDiffSet* set = reinterpret_cast<qmsrvDiffSet*>(0x1);
  qmsrvError_e error = srvOK;
  qmsrvCvAPI::PerformDiff(m_part1->AsModelDoc(), drawingDoc.Get(), set, false, false, error);
  EXPECT_EQ(set, nullptr);
  EXPECT_EQ(error, srvNoDocumentWrapper);

  error = srvOK;
  qmsrvDiffSet* first = nullptr;
  qmsrvCvAPI::PerformDiff(m_part1->AsModelDoc(), m_part2->AsModelDoc(), first, false, false, error);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(error, srvOK);
  EXPECT_EQ(Current(), first);
  EXPECT_TRUE(qmsrvCvAPI::IsSorvikRunning());
  EXPECT_EQ(qmsrvCvAPI::GetDoc1NumModifiedFeats(), 1);
  EXPECT_EQ(qmsrvCvAPI::GetDoc2NumModifiedFeats(), 1);
  EXPECT_EQ(qmsrvCvAPI::GetDoc1NumUniqueFeats(), 0);
  EXPECT_FALSE(qmsrvCvAPI::GetDiffSetDoViewSynch());
  EXPECT_TRUE(qmsrvCvAPI::SetDiffSetDoViewSynch(true));
  EXPECT_TRUE(qmsrvCvAPI::GetDiffSetDoViewSynch());

  host::HostDocument* third = OpenFeaturePart("rev.2/third.crvprt", {AutoSolid(CutFeature("Cut1"))});
  host::HostDocument* fourth = OpenFeaturePart("rev.1/third.crvprt", {AutoSolid(BossFeature("Boss1"))});
  ASSERT_TRUE(third && fourth);
  qmsrvDiffSet* second = nullptr;
  qmsrvCvAPI::PerformDiff(third->AsModelDoc(), fourth->AsModelDoc(), second, false, false, error);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Current(), second);
  // The first is given, not the current one: the first goes.
  qmsrvDiffSet* given = first;
  error = srvSketchActive;
  qmsrvCvAPI::Clean(given, error);
  EXPECT_EQ(given, nullptr);
  EXPECT_EQ(error, srvSketchActive) << "the error is not touched";
  ASSERT_EQ(GetSRVApp()->GetDiffSets().size(), 1u);
  EXPECT_EQ(GetSRVApp()->GetDiffSets().front(), second);
  // A pointer the application no longer holds deletes nothing.
  given = first;
  qmsrvCvAPI::Clean(given, error);
  EXPECT_EQ(GetSRVApp()->GetDiffSets().size(), 1u);
  given = nullptr;
  qmsrvCvAPI::Clean(given, error);
  EXPECT_TRUE(GetSRVApp()->GetDiffSets().empty());
  EXPECT_FALSE(qmsrvCvAPI::IsSorvikRunning());
  EXPECT_EQ(qmsrvCvAPI::GetDoc1NumModifiedFeats(), 0);
  EXPECT_FALSE(qmsrvCvAPI::SetDiffSetDoViewSynch(true));
}

// Without an application GetToolObject1 makes one; one that cannot start gives E_FAIL and
// leaves none. The settings values go through the interface's overloads.
TEST_F(SorvikAutomationTest, ToolObjectAndSettingsValues) {
  CSettingsKey* key = qmsrvCvAPI::GetsrvSettingsKey();
  ASSERT_NE(key, nullptr);
  int number = -1;
  qmsrvCvAPI::GetValue("NoSuchValue", number, key);
  EXPECT_EQ(number, -1);
  unsigned long colour = 0;
  qmsrvCvAPI::GetValue("NewFeatureColor", colour, key);
  EXPECT_EQ(colour, 0xFFul);
  qmsrvCvAPI::SetValue("NewFeatureColor", 0x00FF00ul, key);
  qmsrvCvAPI::GetValue("NewFeatureColor", colour, key);
  EXPECT_EQ(colour, 0x00FF00ul);
  CString folder;
  qmsrvCvAPI::GetValue("ReportRepositoryPath", folder, qmsrvCvAPI::GetsrvCommonSettingsKey());
  EXPECT_FALSE(folder.IsEmpty());
  qmsrvCvAPI::GetValue("ReportRepositoryPath", folder, nullptr);

  m_sorvik.Reset();
  m_object.Reset();
  EndApp();
  IDispatch* object = nullptr;
  EXPECT_EQ(SrvGetToolObject1(nullptr, &object), E_FAIL);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(g_pSRVApp, nullptr);
  ASSERT_EQ(SrvGetToolObject1(m_host.Get(), &object), S_OK);
  m_object = com::ComPtr<IDispatch>::Attach(object);
  EXPECT_NE(GetSRVApp(), nullptr);
}

}  // namespace
}  // namespace halvory::test
