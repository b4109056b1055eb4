// The symmetry report on real checks: the sample part and the generated mirror assembly checked
// through the page, the report written through the page's report button and its name dialog,
// and its pages read back: the option and result rows with the check's counts, the model's
// texts escaped, the location questions, the report options stored under the tool's own value
// names, the additional views, and the assembly document's own counts without a page.
#include <BRepPrimAPI_MakeBox.hxx>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "framework/BstrArg.h"
#include "framework/CCvModelDoc.h"
#include "framework/CHelpDispatcher.h"
#include "framework/CResHandleScope.h"
#include "platform/win/Shell.h"
#include "framework/tests/ModelDocFixture.h"
#include "platform/host/IBody2.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/win/Registry.h"
#include "tools/symmetry/MirelleExport.h"
#include "tools/symmetry/qmPMPageMirelle.h"
#include "tools/symmetry/qmmrlApp.h"
#include "tools/symmetry/qmmrlCvAsmDoc.h"
#include "tools/symmetry/qmmrlDoc.h"
#include "tools/symmetry/qmmrlReportDialogs.h"
#include "tools/symmetry/qmmrlReportGenerator.h"
#include "tools/symmetry/qmmrlSettings.h"
#include "tools/symmetry/tests/SymmetryFixture.h"
#include "ui/CKetrovaCtrlDriver.h"
#include "ui/HtmlText.h"
#include "ui/qmRepWriter.h"

namespace halvory::test {
namespace mrlreport {

namespace fs = std::filesystem;
using platform::DialogScript;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool HasRow(const std::vector<std::string>& rows, const std::string& wanted) {
  return std::find(rows.begin(), rows.end(), wanted) != rows.end();
}

std::string Joined(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& r : rows) text += r + "\n";
  return text;
}

class MirelleReportTest : public SymmetryTest {
 protected:
  void SetUp() override {
    SymmetryTest::SetUp();
    m_scriptScope = std::make_unique<platform::ScopedUserAgent>(m_script);
    RegisterPageControls();
    fs::create_directories(Repository());
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, GetMirelleReportKey(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                             nullptr),
              ERROR_SUCCESS);
    const std::string folder = Repository();
    RegSetValueEx(key, "ReportRepositoryPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.data()),
                  DWORD(folder.size()));
    RegCloseKey(key);
  }
  void TearDown() override {
    DeleteReportWriter();
    m_scriptScope.reset();
    SymmetryTest::TearDown();
  }
  std::string Repository() const { return m_dir / "reports"; }

  // The page opened on the active document and its check run against the named plane.
  void CheckAgainst(const char* plane) {
    ASSERT_EQ(StartTool(), 0);
    MirelleCommand();
    m_tool = ActiveToolDoc();
    ASSERT_NE(m_tool, nullptr);
    ASSERT_NE(m_tool->GetPage(), nullptr);
    SelectPlane(plane);
    m_tool->GetPage()->RunCheck();
    ASSERT_TRUE(m_tool->HasResults());
  }
  void SelectPlane(const char* plane) {
    host::HostDocument* doc = m_host->Active();
    ASSERT_NE(doc, nullptr);
    VARIANT_BOOL ok = VARIANT_FALSE;
    doc->SelectByID2(BstrArg(CString(plane)), BstrArg(CString("PLANE")), 0, 0, 0, VARIANT_FALSE, 0, &ok);
    ASSERT_TRUE(ok) << plane;
    m_tool->SetDefinedBy(kReferencePlane);
    m_tool->GetSelections().Refresh();
  }
  // The page's report button with the name dialog answered.
  void PressReport(const std::string& name, int open = 0, int store = 0) {
    m_script.ExpectDialog(
        DialogScript(CReportNameDlg::IDD).SetText(400, name).Check(404, open).Check(405, store).Click(IDOK));
    m_tool->GetPage()->OnButtonPressed(kMrlButtonReport);
    for (const std::string& p : m_script.Problems()) ADD_FAILURE() << p;
    EXPECT_EQ(m_script.Pending(), 0u);
  }
  std::string Details(const std::string& report) {
    const std::string bytes = ReadBytes(fs::path(Repository()) / report / "qmReport/details.htm");
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE") << report;
    return bytes.size() < 2 ? std::string() : halvory::ui::FromUtf16LE(std::string_view(bytes).substr(2));
  }
  std::vector<std::string> Rows(const std::string& report) {
    return ReportTableRows(fs::path(Repository()) / report / "qmReport/details.htm");
  }
  void NameView(const char* name) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    m_tool->GetModelDocWrapper()->GetModelDoc()->NameView(BstrArg(CString(name)), &ok);
    ASSERT_TRUE(ok) << name;
  }
  std::vector<CString> UserViews() {
    std::vector<CString> names;
    m_tool->GetModelDocWrapper()->GetUserViewNames(names);
    return names;
  }
  qmmrlSettings* Key() { return g_pToolApp->GetSettingsKey(); }

  qmmrlDoc* m_tool = nullptr;
  // The dialogs and message boxes of a test answered as scripted.
  platform::ScriptedUserAgent m_script;
  std::unique_ptr<platform::ScopedUserAgent> m_scriptScope;
};

// The sample part under a document name that needs escaping: the title, the options and the
// three face counts of the check (those the tree shows), the picture of the current view and
// nothing of the other form (no component rows, no body row on a one-body part).
TEST_F(MirelleReportTest, APartReportHoldsTheChecksFaceCountsAndOptions) {
  const std::string path = m_dir / "hole & <co>.crvprt";
  fs::copy_file(CopySample("symmetric-hole.crvprt"), path);
  ASSERT_NE(Open(path), nullptr);
  ASSERT_NO_FATAL_FAILURE(CheckAgainst("Right Plane"));
  const int unique = m_tool->GetUniqueFaceCount(), symmetric = m_tool->GetSymmetricFaceCount(),
            unsymmetric = m_tool->GetUnsymmetricFaceCount();
  ASSERT_GT(unique + symmetric + unsymmetric, 0);
  CKetrovaCtrlDriver* tree = m_tool->GetPage()->GetTreeDriver();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetItemText(m_tool->GetPage()->GetRootRows()[0]).str(), "Unique faces (" + std::to_string(unique) + ")");

  PressReport("Hole & co's");
  const std::string html = Details("Hole & co's");
  const std::vector<std::string> rows = Rows("Hole & co's");
  EXPECT_TRUE(HasRow(rows, "Report name|Hole &amp; co&#39;s")) << Joined(rows);
  EXPECT_NE(html.find("hole &amp; &lt;co&gt;.crvprt"), std::string::npos) << "the document's path, escaped";
  EXPECT_EQ(html.find("<co>"), std::string::npos);
  for (const std::string& row :
       {std::string("Plane of symmetry defined by|A plane"), std::string("Symmetry|The model is not symmetric about the plane"),
        "Unique faces|" + std::to_string(unique), "Symmetric faces|" + std::to_string(symmetric),
        "Unsymmetric faces|" + std::to_string(unsymmetric)})
    EXPECT_TRUE(HasRow(rows, row)) << row << "\n" << Joined(rows);
  for (const char* label : {"Colour of unique faces", "Colour of symmetric faces", "Colour of unsymmetric faces"})
    EXPECT_NE(html.find(label), std::string::npos) << label;
  for (const char* absent : {"Colour of symmetric components", "Treat sub-assemblies", "Body checked", "Mirror pairs"})
    EXPECT_EQ(html.find(absent), std::string::npos) << absent;
  // Only the current view.
  EXPECT_TRUE(fs::exists(fs::path(Repository()) / "Hole & co's/qmReport/Jpeg/Current.jpg"));
  EXPECT_FALSE(fs::exists(fs::path(Repository()) / "Hole & co's/qmReport/Jpeg/1.jpg"));
  EXPECT_EQ(GetReportWriter(), nullptr);
}

// A part of two solid bodies names the body checked, escaped.
TEST_F(MirelleReportTest, AMultiBodyPartNamesTheBodyChecked) {
  PartFile part;
  for (int i = 0; i < 2; ++i) {
    const int b = part.AddBody(BRepPrimAPI_MakeBox(gp_Pnt(-0.02, 0.1 * i, 0), 0.04, 0.03, 0.02).Shape(),
                               i == 0 ? "Left & <1>" : "Right");
    part.AddBodyFeature("Boss", "Boss" + std::to_string(i), b);
  }
  const std::string path = m_dir / "two.crvprt";
  part.Write(path);
  host::HostDocument* doc = Open(path);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(StartTool(), 0);
  MirelleCommand();
  m_tool = ActiveToolDoc();
  ASSERT_NE(m_tool, nullptr);
  ASSERT_TRUE(m_tool->IsMultiBody());
  IBody2* body = doc->Bodies().at(0).Get();
  body->AddRef();
  m_tool->SetBody(body);
  ASSERT_NO_FATAL_FAILURE(SelectPlane("Right Plane"));
  // The box is symmetric about the plane: the page says so and the report too.
  std::vector<std::string> said;
  m_host->SetMessageHandler([&said](const std::string& text, long, long) {
    said.push_back(text);
    return 1L;
  });
  m_tool->GetPage()->RunCheck();
  m_host->SetMessageHandler(nullptr);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("symmetric about Right Plane"), std::string::npos) << said[0];
  ASSERT_TRUE(m_tool->HasResults());
  ASSERT_TRUE(m_tool->IsFullySymmetric());
  PressReport("two");
  const std::vector<std::string> rows = Rows("two");
  EXPECT_TRUE(HasRow(rows, "Body checked|Left &amp; &lt;1&gt;")) << Joined(rows);
  EXPECT_TRUE(HasRow(rows, "Symmetry|The model is symmetric about the plane")) << Joined(rows);
}

// The assembly form: the pair and unpaired counts of the check, the component colours and the
// sub-assembly option as the options record holds it when the report is written (-1 on).
TEST_F(MirelleReportTest, AnAssemblyReportHoldsThePairCountsAndTheSubAssemblyOption) {
  ASSERT_NE(OpenMirrorAssemblySample(), nullptr);
  ASSERT_NO_FATAL_FAILURE(CheckAgainst("Right Plane"));
  EXPECT_EQ(m_tool->GetSymmetricPairCount(), 3);
  EXPECT_EQ(m_tool->GetUnsymmetricComponentCount(), 4);
  const struct {
    int flag;
    const char* shown;
  } cases[] = {{-1, "Yes"}, {0, "No"}, {1, "No"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag);
    g_pToolApp->GetSettings()->TreatSubAsmAsComponent = c.flag;
    const std::string name = "mirror " + std::to_string(c.flag);
    PressReport(name);
    const std::string html = Details(name);
    const std::vector<std::string> rows = Rows(name);
    for (const std::string& row :
         {std::string("Mirror pairs of components|3"), std::string("Components without a partner|4"),
          std::string("Treat sub-assemblies as components|") + c.shown, std::string("Plane of symmetry defined by|A plane")})
      EXPECT_TRUE(HasRow(rows, row)) << row << "\n" << Joined(rows);
    for (const char* label : {"Colour of symmetric components", "Colour of unsymmetric components"})
      EXPECT_NE(html.find(label), std::string::npos) << label;
    for (const char* absent : {"Colour of unique faces", "Unique faces|"})
      EXPECT_EQ(html.find(absent), std::string::npos) << absent;
  }
}

// The document's own check, run outside the page's check (no result tree takes the records),
// still counts the pairs and the components without a partner.
TEST_F(MirelleReportTest, TheAssemblyDocumentCountsItsPairsOutsideThePagesCheck) {
  ASSERT_NE(OpenMirrorAssemblySample(), nullptr);
  ASSERT_EQ(StartTool(), 0);
  MirelleCommand();
  m_tool = ActiveToolDoc();
  ASSERT_NE(m_tool, nullptr);
  ASSERT_NO_FATAL_FAILURE(SelectPlane("Right Plane"));
  ASSERT_TRUE(m_tool->RunCheck());
  ASSERT_EQ(m_tool->GetPage()->GetTreeDriver(), nullptr);
  EXPECT_EQ(m_tool->GetSymmetricPairCount(), 3);
  EXPECT_EQ(m_tool->GetUnsymmetricComponentCount(), 4);
}

// Cancel in the name dialog writes nothing and leaves no writer; a bad name is refused with its
// message and the dialog comes back.
TEST_F(MirelleReportTest, CancelWritesNothingAndABadNameAsksAgain) {
  ASSERT_NE(OpenSample("symmetric-hole.crvprt"), nullptr);
  ASSERT_NO_FATAL_FAILURE(CheckAgainst("Right Plane"));
  m_script.ExpectDialog(DialogScript(CReportNameDlg::IDD).SetText(400, "never").Click(IDCANCEL));
  m_tool->GetPage()->OnButtonPressed(kMrlButtonReport);
  EXPECT_EQ(GetReportWriter(), nullptr);
  EXPECT_TRUE(fs::is_empty(Repository()));

  m_script.ExpectDialog(DialogScript(CReportNameDlg::IDD).SetText(400, "a:b").Click(IDOK));
  m_script.ExpectMessageBox(IDOK, "must not hold");
  m_script.ExpectDialog(DialogScript(CReportNameDlg::IDD).SetText(400, "Kept").Check(405, 1).Click(IDOK));
  m_tool->GetPage()->OnButtonPressed(kMrlButtonReport);
  for (const std::string& p : m_script.Problems()) ADD_FAILURE() << p;
  EXPECT_EQ(m_script.Pending(), 0u);
  EXPECT_FALSE(fs::exists(fs::path(Repository()) / "a:b"));
  EXPECT_TRUE(fs::exists(fs::path(Repository()) / "Kept/qmReport/details.htm"));
  EXPECT_TRUE(m_tool->GetModelDocWrapper()->HasAttachment("Kept.hvr")) << "the report's archive stored in the part";
  EXPECT_EQ(GetReportWriter(), nullptr);
}

// The questions before a report is written, by folder, archive in the model and the archive
// option; No answers false, Yes goes on and makes the folders.
TEST_F(MirelleReportTest, TheLocationQuestions) {
  ASSERT_NE(OpenSample("symmetric-hole.crvprt"), nullptr);
  ASSERT_NO_FATAL_FAILURE(CheckAgainst("Right Plane"));
  CCvModelDoc* wrapper = m_tool->GetModelDocWrapper();
  fs::create_directories(m_dir / "Held");
  std::ofstream(fs::path(m_dir / "Held") / "x.txt") << "x";
  ASSERT_EQ(wrapper->AttachFolderArchive(CString((m_dir / "Held").c_str())), 1);
  ASSERT_TRUE(wrapper->HasAttachment("Held.hvr"));
  struct Case {
    const char* name;
    bool folderExists;
    bool attach;
    const char* question;  // a part of the question's text; null: none asked
  };
  const Case cases[] = {
      {"Held", true, true, "Replace both"},
      {"Held", false, true, "already holds a report archive"},
      {"Other", true, true, "store it in the model"},
      {"Other", true, false, "exists. Replace it?"},
      {"Held", true, false, "exists. Replace it?"},
      {"Other", false, true, nullptr},
      {"Held", false, false, nullptr},
  };
  CreateReportWriter(GetMirelleReportKey(), "Symmetry Check");
  qmmrlReportGenerator report(m_tool, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.folderExists ? " exists" : " new") + (c.attach ? " attach" : ""));
    fs::remove_all(fs::path(Repository()) / c.name);
    if (c.folderExists) fs::create_directories(fs::path(Repository()) / c.name);
    if (c.question) {
      m_script.ExpectMessageBox(IDNO, c.question);
      EXPECT_FALSE(report.CheckReportTarget(c.attach, c.name));
      m_script.ExpectMessageBox(IDYES, c.question);
    }
    EXPECT_TRUE(report.CheckReportTarget(c.attach, c.name));
    EXPECT_TRUE(fs::exists(fs::path(Repository()) / c.name / "qmReport/Jpeg"));
    EXPECT_EQ(m_script.Pending(), 0u);
  }
  for (const std::string& p : m_script.Problems()) ADD_FAILURE() << p;
}

// The options behind the name dialog's options button: the add-views button follows the
// choice; OK stores "AdditionalViewsOpt" (the tool's own name), the picked standard views and
// the document's report views as "A@B@"; Cancel stores nothing.
TEST_F(MirelleReportTest, TheReportOptionsStoreTheToolsValues) {
  ASSERT_NE(OpenSample("symmetric-hole.crvprt"), nullptr);
  ASSERT_EQ(StartTool(), 0);
  MirelleCommand();
  m_tool = ActiveToolDoc();
  ASSERT_NE(m_tool, nullptr);
  NameView("A");
  NameView("B");
  m_tool->SetReportViews({"A", "B"});
  auto viewsButton = [](bool enabled, int line) {
    return [enabled, line](CDialog& d) {
      CWnd* button = d.GetDlgItem(qmmrlReportOptions::IDC_ADD_VIEWS_BUTTON);
      ASSERT_NE(button, nullptr) << "line " << line;
      EXPECT_EQ(bool(button->IsWindowEnabled()), enabled) << "line " << line;
      EXPECT_EQ(bool(d.IsDlgButtonChecked(qmtlvReportOptions::IDC_NO_ADDITIONAL_VIEWS)), !enabled) << "line " << line;
    };
  };
  auto runOptions = [&](DialogScript options, std::optional<DialogScript> picker) {
    m_script.ExpectDialog(DialogScript(CReportNameDlg::IDD).Click(CReportNameDlg::IDC_OPTIONS).Click(IDCANCEL));
    m_script.ExpectDialog(std::move(options));
    if (picker) m_script.ExpectDialog(std::move(*picker));
    CResHandleScope resources;
    qmmrlReportNameDlg dialog(GetMirelleReportKey(), m_tool, 1);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    for (const std::string& p : m_script.Problems()) ADD_FAILURE() << p;
    EXPECT_EQ(m_script.Pending(), 0u);
  };
  auto choose = [](std::vector<std::string> names) {
    return [names](CDialog& d) {
      CListCtrl& list = static_cast<CAddViewInRep&>(d).m_availableList;
      for (int i = 0; i < list.GetItemCount(); ++i) {
        bool wanted = false;
        for (const auto& n : names) wanted = wanted || list.GetItemText(i, 0) == n.c_str();
        list.SetItemState(i, wanted ? LVIS_SELECTED : 0, LVIS_SELECTED);
      }
    };
  };

  // Cancel after the picker: nothing stored.
  runOptions(DialogScript(qmmrlReportOptions::IDD)
                 .Do(viewsButton(false, __LINE__))
                 .Click(qmtlvReportOptions::IDC_ADDITIONAL_VIEWS)
                 .Do(viewsButton(true, __LINE__))
                 .Click(qmmrlReportOptions::IDC_ADD_VIEWS_BUTTON)
                 .Click(IDCANCEL),
             DialogScript(CAddViewInRep::IDD).Do(choose({"Front"})).Click(CAddViewInRep::IDC_ADD).Click(IDOK));
  int stored = 0;
  std::string text;
  EXPECT_FALSE(ReadRegistryString(kMrlViewIDList, text) && !text.empty()) << text;
  EXPECT_FALSE(ReadRegistryString(kMrlUserDefinedViewList, text) && !text.empty()) << text;

  // OK: the values under the tool's names, none under the geometry check's.
  runOptions(DialogScript(qmmrlReportOptions::IDD)
                 .Click(qmtlvReportOptions::IDC_ADDITIONAL_VIEWS)
                 .Click(qmmrlReportOptions::IDC_ADD_VIEWS_BUTTON)
                 .Click(qmtlvReportOptions::IDC_RESET)
                 .Do(viewsButton(false, __LINE__))
                 .Click(qmtlvReportOptions::IDC_ADDITIONAL_VIEWS)
                 .Click(IDOK),
             DialogScript(CAddViewInRep::IDD).Do(choose({"Front", "Top"})).Click(CAddViewInRep::IDC_ADD).Click(IDOK));
  ASSERT_TRUE(ReadRegistryInt(kMrlAdditionalViewsOpt, stored));
  EXPECT_EQ(stored, 1);
  EXPECT_FALSE(ReadRegistryInt("bAdditionalViewsOpt", stored));
  CString front, top;
  g_pToolApp->GetViewIdByName("Front", front);
  g_pToolApp->GetViewIdByName("Top", top);
  ASSERT_FALSE(front.IsEmpty());
  ASSERT_TRUE(ReadRegistryString(kMrlViewIDList, text));
  EXPECT_EQ(text, std::string(front.str()) + "," + top.str() + ",");
  ASSERT_TRUE(ReadRegistryString(kMrlUserDefinedViewList, text));
  EXPECT_EQ(text, "A@B@");

  // The first option again: 0 stored, the view list kept.
  runOptions(DialogScript(qmmrlReportOptions::IDD)
                 .Do(viewsButton(true, __LINE__))
                 .Click(qmtlvReportOptions::IDC_NO_ADDITIONAL_VIEWS)
                 .Do(viewsButton(false, __LINE__))
                 .Click(IDOK),
             std::nullopt);
  ASSERT_TRUE(ReadRegistryInt(kMrlAdditionalViewsOpt, stored));
  EXPECT_EQ(stored, 0);
  ASSERT_TRUE(ReadRegistryString(kMrlViewIDList, text));
  EXPECT_EQ(text, std::string(front.str()) + "," + top.str() + ",");
}

// Help of the options (button and F1) is topic 1073, of the name dialog 1078, both in the
// tool's help file.
TEST_F(MirelleReportTest, HelpTopicsOfBothDialogs) {
  ASSERT_NE(OpenSample("symmetric-hole.crvprt"), nullptr);
  ASSERT_EQ(StartTool(), 0);
  MirelleCommand();
  m_tool = ActiveToolDoc();
  ASSERT_NE(m_tool, nullptr);
  CHelpDispatcher::SetCorvanePtr(m_host.Get());
  CHelpDispatcher::SetAddinCookie(1);
  platform::ClearHelpRequests();
  m_script.ExpectDialog(DialogScript(CReportNameDlg::IDD).Click(CReportNameDlg::IDC_OPTIONS).Click(IDHELP).Click(IDCANCEL));
  m_script.ExpectDialog(DialogScript(qmmrlReportOptions::IDD)
                            .Click(IDHELP)
                            .Do([](CDialog& d) {
                              HELPINFO info{};
                              d.SendMessage(WM_HELP, 0, LPARAM(&info));
                            })
                            .Click(IDCANCEL));
  {
    CResHandleScope resources;
    qmmrlReportNameDlg dialog(GetMirelleReportKey(), m_tool, 1);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  }
  for (const std::string& p : m_script.Problems()) ADD_FAILURE() << p;
  const std::vector<platform::HelpRequest> requests = platform::HelpRequests();
  ASSERT_EQ(requests.size(), 3u);
  const unsigned long topics[] = {1073, 1073, 1078};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(requests[i].context, topics[i]) << i;
    EXPECT_NE(requests[i].file.find("/lang/english/Mirelle.chm"), std::string::npos) << requests[i].file;
  }
}

// Additional views: the stored named views still in the document (a gone one dropped), then
// the standard views of the id list; an id without a name empties the section's list of views
// but its picture is still written, captioned with nothing. The view names are escaped and the
// temporary view that keeps the user's view is gone afterwards.
TEST_F(MirelleReportTest, AdditionalViewsFollowTheStoredChoice) {
  ASSERT_NE(OpenSample("symmetric-hole.crvprt"), nullptr);
  ASSERT_NO_FATAL_FAILURE(CheckAgainst("Right Plane"));
  NameView("Side & <A>");
  const std::vector<CString> viewsBefore = UserViews();
  CString standard;
  g_pToolApp->GetViewNameById("1", standard);
  ASSERT_FALSE(standard.IsEmpty());
  const struct {
    const char* ids;
    bool listed;
  } cases[] = {{"1,", true}, {"1,99,", false}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ids);
    Key()->SetValue(kMrlAdditionalViewsOpt, 1);
    Key()->SetValue(kMrlViewIDList, CString(c.ids));
    Key()->SetValue(kMrlUserDefinedViewList, CString("Gone@Side & <A>@"));
    const std::string name = "views" + std::to_string(n++);
    PressReport(name);
    std::vector<CString> reportViews;
    m_tool->CopyReportViews(reportViews);
    ASSERT_EQ(reportViews.size(), 1u) << "the view gone from the document is dropped";
    EXPECT_EQ(reportViews[0].str(), "Side & <A>");
    const std::string html = Details(name);
    EXPECT_EQ(html.find("<A>"), std::string::npos) << "the view's name is escaped";
    EXPECT_NE(html.find(">Side &amp; &lt;A&gt;<"), std::string::npos) << html;
    std::vector<CString> listed;
    qmmrlReportGenerator(m_tool, 0).GetReportViewNames(listed);
    if (c.listed) {
      ASSERT_EQ(listed.size(), 3u);
      EXPECT_EQ(listed[0].str(), "Current view");
      EXPECT_EQ(listed[1].str(), "Side & <A>");
      EXPECT_EQ(listed[2], standard);
    } else {
      EXPECT_TRUE(listed.empty()) << "view 99 has no name";
    }
    const fs::path images = fs::path(Repository()) / name / "qmReport/Jpeg";
    for (const char* file : {"Current.jpg", "Side & _A_.jpg", "1.jpg"})
      EXPECT_TRUE(fs::exists(images / file)) << file;
    EXPECT_EQ(fs::exists(images / "99.jpg"), !c.listed);
    EXPECT_NE(html.find(standard.str()), std::string::npos);
    EXPECT_EQ(UserViews(), viewsBefore) << "the temporary view is deleted";
  }
  // Without additional views only the current view.
  Key()->SetValue(kMrlAdditionalViewsOpt, 0);
  PressReport("plain");
  const fs::path images = fs::path(Repository()) / "plain/qmReport/Jpeg";
  EXPECT_TRUE(fs::exists(images / "Current.jpg"));
  EXPECT_FALSE(fs::exists(images / "1.jpg"));
  EXPECT_EQ(Details("plain").find("Side &amp;"), std::string::npos);
}

// Headless Chromium loads the assembly's report: the title block, the results with the counts,
// the picture of the current view and the options (last) in that order.
TEST_F(MirelleReportTest, ChromiumShowsTheAssemblyReport) {
  if (!fs::exists("/usr/bin/chromium")) {
    GTEST_SKIP() << "no Chromium";
  }
  ASSERT_NE(OpenMirrorAssemblySample(), nullptr);
  ASSERT_NO_FATAL_FAILURE(CheckAgainst("Right Plane"));
  PressReport("Seen & shown");
  const fs::path details = fs::path(Repository()) / "Seen & shown/qmReport/details.htm";
  const std::string dom = m_dir / "dom.html";
  const std::string command = "timeout 120 /usr/bin/chromium --headless --no-sandbox --disable-gpu --user-data-dir='" +
                              (m_dir / "profile") + "' --dump-dom 'file://" + details.string() + "' > '" + dom +
                              "' 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string text = ReadBytes(dom);
  std::size_t at = 0;
  for (const char* expected : {"Symmetry Check Report", "Report name", "Seen &amp; shown", "mirror-assembly.crvasm",
                               "Results", "Mirror pairs of components", "3", "Components without a partner", "4",
                               "Views", "Current view", "Current.jpg", "Options", "Plane of symmetry defined by",
                               "A plane", "Treat sub-assemblies as components", "No", "Colour of symmetric components"}) {
    const std::size_t found = text.find(expected, at);
    ASSERT_NE(found, std::string::npos) << expected << " after " << at << "\n" << text;
    at = found;
  }
}

}  // namespace mrlreport
}  // namespace halvory::test
