// The document comparison report: the summary blocks of one and of three groups byte for byte,
// the five-column blocks with their ready colour and picture cells (an escaped outside text is
// never taken for a cell, a "|" stays in its cell, an empty name or qualifier keeps its row),
// the value texts by tag, the whole report of a comparison of the plates (summary with the
// set and grand totals, sets that are none of the three left out, the comparison summary by
// the statuses, the body check, the detail tables with escaped values, the view pictures), and
// the report-name road's questions before a folder or archive is replaced as a table.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "compare/documents/modPropertySet.h"
#include "compare/documents/qmprxApp.h"
#include "compare/documents/qmprxComparison.h"
#include "compare/documents/qmprxDoc.h"
#include "compare/documents/qmprxNodes.h"
#include "compare/documents/qmprxReport.h"
#include "compare/documents/tests/DocumentCompareFixture.h"
#include "compare/geometry/qmnvtCvAPI.h"
#include "featuremodel/qmCompareInfo.h"
#include "featuremodel/qmsrvServices.h"
#include "framework/CSettingsKey.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/Registry.h"
#include "ui/ResourceStrings.h"
#include "ui/qmRepWriter.h"
#include "ui/qmReportElement.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;

// A group whose item count is the test's.
class CountedGroup : public modProperty {
 public:
  CountedGroup(int id, int count) : modProperty(id, nullptr, 7), m_count(count) {}
  int GetItemCount() override { return m_count; }

 private:
  int m_count;
};

qmCompareInfo* Text(const char* name, const char* v1, const char* v2, const char* qualifier = "") {
  auto* record = new qmTplCompareStringInfo(v1, v2);
  record->name = name;
  record->qualifier = qualifier;
  return record;
}

qmCompareInfo* Ints(int kind, int v1, int v2, const char* name = "Value") {
  auto* record = new qmTplCompareInfo<int>(modParam<int>(v1), modParam<int>(v2));
  record->kind = kind;
  record->name = name;
  return record;
}

qmCompareInfo* Number(int kind, double v1, double v2) {
  auto* record = new qmTplCompareInfo<double>(modParam<double>(v1), modParam<double>(v2));
  record->kind = kind;
  record->name = "Value";
  return record;
}

class PrxReportTest : public DocumentCompareAppTest {
 protected:
  void SetUp() override {
    m_bControlLanguage = true;
    DocumentCompareAppTest::SetUp();
    m_scope = std::make_unique<platform::ScopedUserAgent>(m_agent);
    DeleteReportWriter();
    ReportLocation() = qmReportLocation();
  }
  void TearDown() override {
    DeleteReportWriter();
    ReportLocation() = qmReportLocation();
    DocumentCompareAppTest::TearDown();
    m_scope.reset();
  }
  // The control's application with its own texts.
  void Start() {
    StartApp();
    g_pSRVMsgMap = g_pPRXMsgMap;
  }
  // A writer with its report folder made in the test's folder.
  void NewWriter(const std::string& name) {
    DeleteReportWriter();
    CreateReportWriter(HalvoryCommonSettingsPath(), "Compare Documents");
    int code = -1;
    ASSERT_TRUE(SetReportLocation(CString(m_folder / "reports"), CString(name), 1, code));
    ASSERT_EQ(code, 0);
  }
  // The repository the report-name road reads.
  void SetRepository(const std::string& folder) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, HalvoryCommonSettingsPath().GetString(), 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, "ReportRepositoryPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.data()),
                  DWORD(folder.size()));
    RegCloseKey(key);
  }
  static std::string Html(qmReportElement* section) { return section ? section->detailsHtml.str() : std::string(); }

  platform::ScriptedUserAgent m_agent;
  std::unique_ptr<platform::ScopedUserAgent> m_scope;
};

TEST_F(PrxReportTest, SummaryBlocksSpanTheirRowsAndFillMissingCells) {
  EXPECT_EQ(BuildRowSpanBlock("File Properties", {"Custom Properties"}, {" 2 "}, {" Document 1: 3, Document 2: 4 "}).str(),
            "<tr>\r\n<td rowspan=\"1\"><p align=\"center\"><strong>File Properties</strong></td>\r\n"
            "<td><a >Custom Properties</a></td>\r\n<td><a > 2 </a></td>\r\n"
            "<td><a > Document 1: 3, Document 2: 4 </a></td>\r\n</tr>\r\n");
  // Three rows: the later ones open with "<tr> " and close with "</tr> "; the first has no end
  // tag of its own; a list shorter than the names gives empty cells, pieces beyond them none.
  EXPECT_EQ(BuildRowSpanBlock("General", {"Part", "Assembly", "Drawing"}, {" 1 "}, {}).str(),
            "<tr>\r\n<td rowspan=\"3\"><p align=\"center\"><strong>General</strong></td>\r\n"
            "<td><a >Part</a></td>\r\n<td><a > 1 </a></td>\r\n<td>&nbsp;</td>\r\n"
            "<tr> \r\n<td><a >Assembly</a></td>\r\n<td>&nbsp;</td>\r\n<td>&nbsp;</td>\r\n</tr> \r\n"
            "<tr> \r\n<td><a >Drawing</a></td>\r\n<td>&nbsp;</td>\r\n<td>&nbsp;</td>\r\n</tr> \r\n");
  EXPECT_EQ(BuildRowSpanBlock("None", {}, {" 1 "}, {" 2 "}).str(), "");
}

TEST_F(PrxReportTest, FiveColumnBlocksKeepEachValueInItsRow) {
  const CString red = "<td bgcolor = \"#FF0000\"> &nbsp;</td>" + CString(kPrxColourMarker);
  const CString green = "<td bgcolor = \"#00FF00\"> &nbsp;</td>" + CString(kPrxColourMarker);
  const CString picture = "<td align=middle><IMG align=center src=\"jpeg//refBMP_-1.bmp\">&nbsp;</td>" +
                          CString(kPrxBitmapMarker);
  // An outside text that ends in a marker is no cell: it was escaped and starts no tag.
  const CString posing = "&lt;td&gt;" + CString(kPrxColourMarker);
  EXPECT_EQ(BuildMarkedRowSpanBlock("Colors", {"Background", "", "Pattern"}, {red, "a|b", picture},
                                    {green, "c", posing}, {"", "q"})
                .str(),
            "<tr>\r\n<td rowspan=\"3\"><p align=\"center\"><strong>Colors</strong></td>\r\n"
            "<td><a >Background</a></td>\r\n<td bgcolor = \"#FF0000\"> &nbsp;</td>\r\n"
            "<td bgcolor = \"#00FF00\"> &nbsp;</td>\r\n<td>&nbsp;</td>\r\n"
            "<tr> \r\n<td>&nbsp;</td>\r\n<td><a >a|b</a></td>\r\n<td><a >c</a></td>\r\n<td><a >q</a></td>\r\n"
            "</tr> \r\n"
            "<tr> \r\n<td><a >Pattern</a></td>\r\n"
            "<td align=middle><IMG align=center src=\"jpeg//refBMP_-1.bmp\">&nbsp;</td>\r\n"
            "<td><a >&lt;td&gt;UNITS_COLOR</a></td>\r\n<td>&nbsp;</td>\r\n</tr> \r\n");
  EXPECT_EQ(BuildMarkedRowSpanBlock("One", {"Only"}, {"1"}, {}, {}).str(),
            "<tr>\r\n<td rowspan=\"1\"><p align=\"center\"><strong>One</strong></td>\r\n"
            "<td><a >Only</a></td>\r\n<td><a >1</a></td>\r\n<td>&nbsp;</td>\r\n<td>&nbsp;</td>\r\n</tr>\r\n");
}

TEST_F(PrxReportTest, ValuesBecomeReportTextByTheirTag) {
  Start();
  NewWriter("values");
  const std::string images = GetReportImageFolder().str();
  struct Case {
    const char* what;
    std::unique_ptr<qmCompareInfo> record;
    const char* value1;
    const char* value2;
  } cases[] = {
      {"packed red and blue", std::unique_ptr<qmCompareInfo>(Ints(7, 0x0000FF, 0xFF0000)),
       "<td bgcolor = \"#FF0000\"> &nbsp;</td>UNITS_COLOR", "<td bgcolor = \"#0000FF\"> &nbsp;</td>UNITS_COLOR"},
      {"an unmapped and a mapped picture", std::unique_ptr<qmCompareInfo>(Ints(8, 99999, 1549)),
       "<td align=middle><IMG align=center src=\"jpeg//refBMP_-1.bmp\">&nbsp;</td>UNITS_BITMAP",
       "<td align=middle><IMG align=center src=\"jpeg//modBMP_321.bmp\">&nbsp;</td>UNITS_BITMAP"},
      {"empty texts", std::unique_ptr<qmCompareInfo>(Text("Title", "", "x")), "-", "x"},
      {"markup in a value", std::unique_ptr<qmCompareInfo>(Text("Title", "<script>", "a & b")), "&lt;script&gt;",
       "a &amp; b"},
      {"an inverse length stays as it is", std::unique_ptr<qmCompareInfo>(Text("Per", "0.5", "2")), "0.5", "2"},
  };
  cases[4].record->kind = 2;
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    CString v1 = c.record->GetValueText(0), v2 = c.record->GetValueText(1);
    FormatPropertyValues(*c.record, v1, v2);
    EXPECT_EQ(v1.str(), c.value1);
    EXPECT_EQ(v2.str(), c.value2);
  }
  // A picture the table does not know has its cell but no file; so has one whose bitmap the
  // language library lacks.
  EXPECT_FALSE(fs::exists(images + "/refBMP_-1.bmp"));
  EXPECT_FALSE(fs::exists(images + "/modBMP_321.bmp"));

  // Numbers of a unit take the unit's text, as the details list shows them.
  std::unique_ptr<qmCompareInfo> length(Number(1, 0.01, 0.012));
  CString v1 = length->GetValueText(0), v2 = length->GetValueText(1);
  FormatPropertyValues(*length, v1, v2);
  CString list[2];
  PrxRecordValueTexts(*length, list);
  EXPECT_EQ(v1, list[0]);
  EXPECT_EQ(v2, list[1]);
  EXPECT_NE(v1.Find("10"), -1) << v1.str();
}

class PrxComparisonReportTest : public PrxReportTest {
 protected:
  void SetUp() override {
    PrxReportTest::SetUp();
    OpenSample("plate-a.crvprt");
    OpenSample("plate-b.crvprt");
    Start();
    StartCompareTools();
    g_pSRVMsgMap = g_pPRXMsgMap;
    m_comparison = CreateComparison(DocOf(m_host->FindDocument("plate-a.crvprt")),
                                    DocOf(m_host->FindDocument("plate-b.crvprt")));
    // The sets and groups stand for the documents' own; their records are the comparison's.
    const int sets[] = {kPrxSetFile, kPrxSetGeneral, kPrxSetDocument, 9999};
    for (int id : sets) m_sets.push_back(std::make_unique<modPropertySet>(id, nullptr, 7));
    auto pair = [this](int set) {
      auto* record = new modPropertySetDiff(m_sets[size_t(set)].get(), m_sets[size_t(set)].get());
      m_comparison->GetPropertyPairs().Add(record);
      return record;
    };
    auto group = [this](modPropertySetDiff* set, int id, int count1, int count2,
                        std::vector<qmCompareInfo*> records) {
      m_groups.push_back(std::make_unique<CountedGroup>(id, count1));
      m_groups.push_back(std::make_unique<CountedGroup>(id, count2));
      auto* record = new modPropertyDiff(m_groups[m_groups.size() - 2].get(), m_groups.back().get());
      for (qmCompareInfo* r : records) record->m_diffs.Add(r);
      set->m_groupDiffs.Add(record);
    };
    group(pair(0), 2028, 3, 4, {Text("Title", "<script>", "Bracket|reinforced"), Text("", "A", "B", "Rev")});
    modPropertySetDiff* general = pair(1);
    group(general, 2010, 5, 5, {Text("Mass", "1", "2")});
    group(general, 2029, 5, 5, {});
    group(general, 2030, 2, 2, {Text("Sheets", "1", "2"), Text("Views", "3", "4")});
    modPropertySetDiff* document = pair(2);
    group(document, 2014, 4, 4, {Ints(7, 0x0000FF, 0x00FF00, "Background")});
    group(document, 2024, 4, 4, {});
    group(pair(3), 2010, 1, 1, {Text("Elsewhere", "1", "2")});
  }
  void TearDown() override {
    EndComparison(true);
    m_groups.clear();
    m_sets.clear();
    PrxReportTest::TearDown();
  }
  std::string Summary(const std::string& name) {
    NewWriter(name);
    WriteComparisonReport(m_comparison, CString(name));
    return Html(GetReportWriter()->summary);
  }

  qmprxComparison* m_comparison = nullptr;
  std::vector<std::unique_ptr<modPropertySet>> m_sets;
  std::vector<std::unique_ptr<modProperty>> m_groups;
};

TEST_F(PrxComparisonReportTest, TheReportSumsTheThreeSetsAndShowsTheirDetails) {
  DiffStatus faces = DiffStatus(-1);
  m_comparison->RunFaceComparison(faces);
  ASSERT_EQ(faces, DiffStatusDone);
  const std::string summary = Summary("plates");
  const std::string expected[] = {
      BuildRowSpanBlock("File Properties", {"Custom Properties"}, {" 2 "}, {" Document 1: 3, Document 2: 4 "}).str(),
      "<tr> <td bgcolor=\"#33ccff\"> <p align=\"center\"><strong>Total</strong> </td> <td bgcolor=\"#33ccff\"> "
      "<strong>1</strong> </td> <td bgcolor=\"#33ccff\"> <strong>2</strong> </td> <td bgcolor=\"#33ccff\"> "
      "<strong>Document 1: 3 , Document 2: 4</strong> </td> </tr>",
      BuildRowSpanBlock("General Properties", {"Part", "Assembly", "Drawing"}, {" 1 ", " 0 ", " 2 "},
                        {" 5 ", " 5 ", " 2 "})
          .str(),
      "<strong>3</strong> </td> <td bgcolor=\"#33ccff\"> <strong>3</strong> </td> <td bgcolor=\"#33ccff\"> "
      "<strong>Document 1: 12 , Document 2: 12</strong>",
      "<tr> <td bgcolor=\"#ffff00\"> <p align=\"center\"><strong>All sets</strong> </td> <td bgcolor=\"#ffff00\"> "
      "<strong>6</strong> </td> <td bgcolor=\"#ffff00\"> <strong>6</strong> </td> <td bgcolor=\"#ffff00\"> "
      "&nbsp; </td> </tr>",
      MakeReportLabelRow("Geometry: faces|Differences found").str(),
      MakeReportLabelRow("Geometry: volumes|Not run").str(),
      MakeReportLabelRow("Features|Not run").str(),
      qmnvtCvAPI::ModelCheckHTMLReport("plate-a.crvprt", "plate-b.crvprt", true).str(),
  };
  size_t at = 0;
  for (const std::string& piece : expected) {
    SCOPED_TRACE(piece);
    const size_t found = summary.find(piece, at);
    ASSERT_NE(found, std::string::npos) << summary;
    at = found + piece.size();
  }
  EXPECT_EQ(summary.find("Elsewhere"), std::string::npos);

  const std::string details = Html(GetReportWriter()->highLevel);
  // Four columns: the titles in the header, values escaped, a "|" in its cell, an empty
  // qualifier as a blank.
  qmReportElement cells;
  EXPECT_NE(details.find(cells.HeaderRowHtml(std::vector<CString>{"Property", "plate-a.crvprt", "plate-b.crvprt",
                                                                  "Remark"})
                             .str()),
            std::string::npos);
  EXPECT_NE(details.find(cells.LabelRowHtml(std::vector<CString>{"Title ", "&lt;script&gt; ", "Bracket|reinforced ",
                                                                 "&nbsp;\r\n "})
                             .str()),
            std::string::npos)
      << details;
  EXPECT_NE(details.find(cells.LabelRowHtml(std::vector<CString>{" ", "A ", "B ", "Rev "}).str()), std::string::npos);
  // Five columns: the colours as cells without their marker; a group without records adds no
  // rows.
  EXPECT_NE(details.find("<td bgcolor = \"#FF0000\"> &nbsp;</td>\r\n<td bgcolor = \"#00FF00\"> &nbsp;</td>\r\n"),
            std::string::npos);
  EXPECT_EQ(details.find(kPrxColourMarker), std::string::npos);
  EXPECT_EQ(details.find("<strong>Detailing</strong>"), std::string::npos);
  // The sets in their order: file, general, document.
  EXPECT_LT(details.find("File Properties"), details.find("General Properties"));
  EXPECT_LT(details.find("General Properties"), details.find("Document Properties"));
  EXPECT_EQ(details.find("Elsewhere"), std::string::npos);

  const std::string views = Html(GetReportWriter()->view);
  EXPECT_NE(views.find("plate-a.crvprt (Document 1)"), std::string::npos) << views;
  EXPECT_NE(views.find("Current2.jpg"), std::string::npos);
}

TEST_F(PrxComparisonReportTest, TheComparisonSummaryFollowsTheStatuses) {
  DiffStatus faces = DiffStatus(-1);
  m_comparison->RunFaceComparison(faces);
  CDiffSet* set = m_pTheApp->GetCurrentDiffSet();
  ASSERT_NE(set, nullptr);
  struct Case {
    DiffStatus face, volume;
    const char* faces;
    const char* volumes;
  } cases[] = {
      {DiffStatusDone, DiffStatusDone, "Differences found", "No differences"},
      {DiffStatusOther, DiffStatusOther, "&nbsp;", "Not compared"},
      {DiffStatusNoDifference, DiffStatusNothingInCommon, "No differences", "Nothing in common"},
      {DiffStatusFailed, DiffStatusNoFaces, "Comparison failed", "No faces to compare"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faces);
    set->m_FaceDiffStatus = c.face;
    set->m_VolDiffStatus = c.volume;
    const std::string summary = Summary("statuses");
    EXPECT_NE(summary.find(MakeReportLabelRow(CString("Geometry: faces|") + c.faces).str()), std::string::npos);
    EXPECT_NE(summary.find(MakeReportLabelRow(CString("Geometry: volumes|") + c.volumes).str()), std::string::npos);
  }
  // Without results of either tool the summary holds the properties table alone.
  EndComparison(false);
  m_comparison = CreateComparison(DocOf(m_host->FindDocument("plate-a.crvprt")),
                                  DocOf(m_host->FindDocument("plate-b.crvprt")));
  const std::string alone = Summary("alone");
  EXPECT_EQ(alone.find("Geometry: faces"), std::string::npos);
  EXPECT_EQ(alone.find(qmnvtCvAPI::ModelCheckHTMLReport("plate-a.crvprt", "plate-b.crvprt", true).str()),
            std::string::npos);
}

// The control's own language file: every code of its message table has a text, so the rows
// of a real comparison's report are named. The component counts follow the host's states
// (0 suppressed, 1 lightweight, 4 resolved).
TEST_F(PrxReportTest, EveryMessageOfTheTableHasATextOfTheLanguageFile) {
  Start();
  qmprxCvMsgMap messages;
  EXPECT_TRUE(messages.LoadMessages());
  int count = 0;
  const qmprxCvMsgMap::Run* runs = qmprxCvMsgMap::Runs(count);
  int codes = 0;
  for (int r = 0; r < count; ++r)
    for (int code = runs[r].firstCode; code <= runs[r].lastCode; ++code, ++codes)
      EXPECT_FALSE(GetMessageText(code).IsEmpty()) << code;
  EXPECT_EQ(codes, 527);
  struct Case {
    int code;
    const char* text;
  } cases[] = {{1, "Yes"},
               {2, "No"},
               {2313, "Suppressed components"},
               {2314, "Lightweight components"},
               {2347, "Resolved components"},
               {2270, "Suppressed top-level components"},
               {1504, "Millimeters"},
               {1514, "Microinches"}};
  for (const Case& c : cases) EXPECT_EQ(GetMessageText(c.code), CString(c.text)) << c.code;
}

TEST_F(PrxReportTest, TheRowsOfARealComparisonAreNamed) {
  const char* pairs[][2] = {{"plate-a.crvprt", "plate-b.crvprt"},
                            {"bracket-pin.crvasm", "bracket-pin-b.crvasm"},
                            {"bracket.crvdrw", "bracket-b.crvdrw"}};
  // Opened where they lie, beside the parts the assemblies and drawings refer to.
  std::vector<host::HostDocument*> docs;
  for (const auto& pair : pairs)
    for (const char* name : pair) {
      long errors = 0, warnings = 0;
      std::string reason;
      docs.push_back(m_host->Open(std::string(HALVORY_SAMPLES_DIR) + "/" + name, 0, host::kOpenSilent, "", errors,
                                  warnings, reason));
      ASSERT_NE(docs.back(), nullptr) << name << ": " << reason;
    }
  Start();
  for (size_t i = 0; i < docs.size(); i += 2) {
    SCOPED_TRACE(pairs[i / 2][0]);
    host::HostDocument* a = docs[i];
    host::HostDocument* b = docs[i + 1];
    qmprxComparison* comparison = CreateComparison(DocOf(a), DocOf(b));
    ASSERT_NE(comparison, nullptr);
    comparison->CompareProperties();
    NewWriter("rows" + std::to_string(i));
    WriteComparisonReport(comparison, CString("rows"));
    const std::string details = Html(GetReportWriter()->highLevel);
    int records = 0;
    for (modPropertySetDiff* set : comparison->GetPropertyPairs())
      for (modPropertyDiff* group : set->m_groupDiffs)
        for (qmCompareInfo* record : group->m_diffs) {
          ++records;
          EXPECT_FALSE(record->name.IsEmpty()) << "a record of group " << group->m_pGroup1->GetGroupId();
          EXPECT_NE(details.find(EscapeReportText(record->name).str()), std::string::npos) << record->name.str();
        }
    EXPECT_GT(records, 1);
    EndComparison(false);
  }
}

// The report-name road's checks of one name: its questions before a folder or an archive is
// replaced, No asking again, and the folders made once a name passes.
TEST_F(PrxComparisonReportTest, ANameIsAskedAboutBeforeAFolderOrArchiveIsReplaced) {
  const std::string repository = m_folder / "repository";
  fs::create_directories(repository + "/taken - Compare Documents");
  SetRepository(repository);
  CCvModelDoc* doc1 = m_comparison->GetDocument1()->GetWrapper();
  const std::string packed = m_folder / "packed";
  fs::create_directories(packed);
  doc1->AttachFolderArchive(CString(packed), "held - Compare Documents.hvr");
  doc1->AttachFolderArchive(CString(packed), "taken - Compare Documents.hvr");
  struct Case {
    const char* name;
    int attach;
    bool nameOnly;
    int question;  // resource string, 0 for none
    int answer;
    bool passes;
  } cases[] = {
      {"a/b", 0, false, 1129, IDOK, false},
      {"fresh", 0, false, 0, 0, true},
      {"held", 1, false, 2909, IDNO, false},
      {"held", 1, false, 2909, IDYES, true},
      {"taken", 1, false, 2910, IDNO, false},
      {"taken", 0, false, 497, IDYES, true},
      {"taken", 0, false, 497, IDNO, false},
      {"taken", 0, true, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.question) + " " + std::to_string(c.answer));
    if (c.question) m_agent.ExpectMessageBox(c.answer, LoadResString(c.question).str());
    CreateReportWriter(HalvoryCommonSettingsPath(), "Compare Documents");
    const CString folder = CString(c.name) + " - Compare Documents";
    EXPECT_EQ(ValidateReportName(m_comparison, c.attach, folder, c.nameOnly), c.passes);
    EXPECT_EQ(m_agent.Pending(), 0u);
    if (c.passes && !c.nameOnly) {
      EXPECT_TRUE(fs::exists(repository + "/" + folder.str() + "/qmReport/Jpeg"));
    }
    DeleteReportWriter();
  }
  // The name, folder and attach option asked with existing folder and archive: 2911.
  fs::create_directories(repository + "/again - Compare Documents");
  m_agent.ExpectMessageBox(IDNO, LoadResString(2911).str());
  CreateReportWriter(HalvoryCommonSettingsPath(), "Compare Documents");
  EXPECT_FALSE(ValidateReportName(m_comparison, 1, "again - Compare Documents", false));
  EXPECT_EQ(m_agent.Pending(), 0u);
}

}  // namespace
}  // namespace halvory::test
