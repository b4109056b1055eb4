// The application object: what Init makes and in which order, the document wrappers, the
// list of comparisons and the standard view names.
#include "compare/features/qmsrvApp.h"

#include <cstring>

#include "MIL/MDLAttribDef.h"
#include "compare/features/qmsrvDiffSet.h"
#include "compare/features/qmsrvDoc.h"
#include "compare/features/tests/SorvikFixture.h"
#include "featuremodel/qmsrvServices.h"
#include "framework/CvToolApp.h"
#include "journal/JournalManager.h"
#include "platform/host/IModelDoc2.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace {

// What the application holds when the host is asked for its open documents.
struct InitProbe {
  // Stays false if the enumeration is not seen, and marks the snapshot as taken so that later
  // enumerations cannot overwrite it with a more complete state.
  bool enumerated = false;
  bool settings = false, common = false, messages = false, views = false, prefix = false, journal = false;
};

// Called with the name of a host request while StartApp is still running; data is the InitProbe
// given to SetObserver. What it reads is therefore the half-built application, not the finished
// one.
void Observe(std::string_view name, void* data) {
  auto* probe = static_cast<InitProbe*>(data);
  if (name != "ICorvane::EnumDocuments2" || probe->enumerated) return;
  probe->enumerated = true;
  qmsrvApp* app = GetSRVApp();
  probe->settings = app->GetSettingsKey() != nullptr;
  probe->common = app->GetCommonSettingsKey() != nullptr;
  // A map that exists is not enough: when the language file is missing the map is still made, but
  // text 1 is empty.
  probe->messages = g_pSRVMsgMap != nullptr && !g_pSRVMsgMap->GetText(1).IsEmpty();
  CString front;
  // An unknown id leaves the name untouched, so front stays empty unless the view maps are already
  // filled.
  app->GetViewNameFromViewID("2", front);
  probe->views = !front.IsEmpty();
  probe->prefix = MILGetAttribPrefix() && std::strcmp(MILGetAttribPrefix(), "TRV_Sorvik") == 0;
  probe->journal = app->GetJournalManager() != nullptr;
}

TEST_F(SorvikTest, InitMakesEverythingBeforeTheDocumentsAndThenPrefixAndJournal) {
  // A prefix that is already set would make the probe see one before Init has set its own.
  MILFreeAttribPrefix();
  OpenPart("one.crvprt");
  InitProbe probe;
  platform::requestlog::SetObserver(&Observe, &probe);
  ASSERT_TRUE(StartApp());
  platform::requestlog::SetObserver(nullptr, nullptr);
  // Without this check the two EXPECT_FALSE lines below would pass on the probe's defaults, even
  // if the documents were not enumerated.
  ASSERT_TRUE(probe.enumerated);
  EXPECT_TRUE(probe.settings);
  EXPECT_TRUE(probe.common);
  EXPECT_TRUE(probe.messages);
  EXPECT_TRUE(probe.views);
  EXPECT_FALSE(probe.prefix) << "the prefix comes after the documents";
  EXPECT_FALSE(probe.journal) << "the journal manager comes last";

  qmsrvApp* app = GetSRVApp();
  EXPECT_EQ(g_pSRVApp, app);
  EXPECT_EQ(GetToolApp(), app);
  ASSERT_NE(MILGetAttribPrefix(), nullptr);
  EXPECT_STREQ(MILGetAttribPrefix(), "TRV_Sorvik");
  EXPECT_NE(app->GetJournalManager(), nullptr);
  EXPECT_EQ(app->GetDocList().size(), 1u);
  EXPECT_NE(dynamic_cast<qmsrvCvDoc*>(app->GetDocList().front()), nullptr);
  EXPECT_EQ(app->GetModuleBaseName(), "Sorvik");
  EXPECT_TRUE(m_agent.MessageBoxTexts().empty());
}

TEST_F(SorvikTest, OnlyPartDocumentsAreWrapped) {
  OpenPart("one.crvprt");
  com::ComPtr<IModelDoc2> assembly, drawing;
  m_host->NewDocument(host::kDocAssembly, assembly.Put());
  m_host->NewDocument(host::kDocDrawing, drawing.Put());
  ASSERT_TRUE(StartApp());
  ASSERT_EQ(GetSRVApp()->GetDocList().size(), 1u);
  // Opened after the start, so this wrapper comes from the application following the host, not
  // from the enumeration in Init.
  OpenPart("two.crvprt");
  EXPECT_EQ(GetSRVApp()->GetDocList().size(), 2u);
}

TEST_F(SorvikTest, AMissingLanguageFileIsReportedAndTheToolStillStarts) {
  RemoveLanguageFile();
  ASSERT_TRUE(StartApp());
  const auto texts = m_agent.MessageBoxTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("SorvikCvResu"), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find(": Resource DLL could not be found."), std::string::npos) << texts[0];
  // The message map is made even without its file and answers with empty texts.
  ASSERT_NE(g_pSRVMsgMap, nullptr);
  EXPECT_TRUE(g_pSRVMsgMap->GetText(1).IsEmpty());
  EXPECT_NE(GetSRVApp()->GetSettingsKey(), nullptr);
  EXPECT_NE(GetSRVApp()->GetJournalManager(), nullptr);
}

TEST_F(SorvikTest, ClosingADocumentOfAComparisonDeletesThatComparisonOnly) {
  host::HostDocument* one = OpenPart("one.crvprt");
  OpenPart("two.crvprt");
  OpenPart("three.crvprt");
  ASSERT_TRUE(StartApp());
  qmsrvApp* app = GetSRVApp();
  std::vector<qmsrvDoc*> docs;
  for (CCvModelDoc* d : app->GetDocList()) docs.push_back(dynamic_cast<qmsrvDoc*>(d));
  ASSERT_EQ(docs.size(), 3u);
  // Looked up by its host document, so the test does not depend on the order of the document list.
  qmsrvDoc* first = dynamic_cast<qmsrvDoc*>(app->FindDoc(static_cast<IModelDoc*>(one)));
  ASSERT_NE(first, nullptr);
  // Two slots are enough: docs holds three entries and first is one of them.
  qmsrvDoc* others[2] = {nullptr, nullptr};
  int n = 0;
  for (qmsrvDoc* d : docs)
    if (d != first) others[n++] = d;

  EXPECT_FALSE(app->IsDiffListEmpty()) << "no comparison: false, as the name does not say";
  // Made with new because the application deletes the comparisons it holds. The two share
  // others[0], so closing one document must not take the second comparison along.
  auto* withFirst = new qmsrvDiffSet(first, others[0]);
  auto* withoutFirst = new qmsrvDiffSet(others[0], others[1]);
  app->AddDiffSet(withFirst);
  app->AddDiffSet(withoutFirst);
  EXPECT_TRUE(app->IsDiffListEmpty()) << "comparisons held: true, as stated";
  // The comparison added last becomes the current one.
  EXPECT_EQ(app->GetCurrentDiffSet(), withoutFirst);
  // Asked with first and others[1] because each belongs to one comparison; others[0] is in both
  // and would not tell them apart.
  EXPECT_EQ(app->FindDiffSetContaining(first), withFirst);
  EXPECT_EQ(app->FindDiffSetContaining(others[1]), withoutFirst);
  EXPECT_EQ(app->FindDiffSetContaining(nullptr), nullptr);

  // Deletes withFirst through the application, so that pointer must not be used afterwards.
  m_host->CloseDocument(one);
  ASSERT_EQ(app->GetDiffSets().size(), 1u);
  EXPECT_EQ(app->GetDiffSets().front(), withoutFirst);
  EXPECT_EQ(app->GetCurrentDiffSet(), withoutFirst);
  EXPECT_EQ(app->GetDocList().size(), 2u);
}

TEST_F(SorvikTest, TheComparisonListKeepsItsCurrentOneAndItsUnusedDocuments) {
  OpenPart("one.crvprt");
  OpenPart("two.crvprt");
  OpenPart("three.crvprt");
  ASSERT_TRUE(StartApp());
  qmsrvApp* app = GetSRVApp();
  std::vector<qmsrvDoc*> docs;
  for (CCvModelDoc* d : app->GetDocList()) docs.push_back(dynamic_cast<qmsrvDoc*>(d));
  std::list<CCvModelDoc*> unused;
  EXPECT_EQ(app->GetUnUsedPartDocs(unused), 3);

  auto* a = new qmsrvDiffSet(docs[0], docs[1]);
  // On the stack and not added, so the application must not delete it. It also does not make
  // docs[2] count as used, since that depends on the application's own list.
  qmsrvDiffSet stranger(docs[1], docs[2]);
  app->AddDiffSet(a);
  // The call returns the length of the whole list, not the number it added: one unused document
  // gives 1 after clearing, and the same call repeated without clearing gives 2.
  unused.clear();
  ASSERT_EQ(app->GetUnUsedPartDocs(unused), 1);
  EXPECT_EQ(unused.front(), docs[2]);
  // Appends to what the list holds.
  EXPECT_EQ(app->GetUnUsedPartDocs(unused), 2);

  app->DeleteDiffSet(&stranger);  // not in the list: nothing happens
  EXPECT_EQ(app->GetDiffSets().size(), 1u);
  EXPECT_EQ(app->GetCurrentDiffSet(), a);
  // Without an argument the current comparison is deleted, and here none takes its place.
  app->DeleteDiffSet();
  EXPECT_TRUE(app->GetDiffSets().empty());
  EXPECT_EQ(app->GetCurrentDiffSet(), nullptr);

  app->AddDiffSet(new qmsrvDiffSet(docs[0], docs[1]));
  app->AddDiffSet(new qmsrvDiffSet(docs[1], docs[2]));
  app->DeleteAllDiffSets();
  EXPECT_FALSE(app->IsDiffListEmpty());
  EXPECT_EQ(app->GetCurrentDiffSet(), nullptr);
}

TEST_F(SorvikTest, StandardViewsByIdAndByName) {
  ASSERT_TRUE(StartApp());
  qmsrvApp* app = GetSRVApp();
  // View id and the id of its string. The string ids do not follow the view ids (\"1\" is 171,
  // \"2\" is 168), so each pair is spelled out.
  const std::pair<const char*, int> views[] = {{"1", 171}, {"2", 168}, {"3", 173}, {"4", 174}, {"5", 175},
                                               {"6", 169}, {"7", 172}, {"8", 176}, {"9", 170}};
  for (const auto& [id, stringId] : views) {
    // A marker value: a lookup that finds nothing leaves its output as it was, so a miss shows up
    // as this text.
    CString name = "unchanged";
    app->GetViewNameFromViewID(id, name);
    EXPECT_EQ(name.str(), ShippedString(stringId)) << id;
    CString back = "unchanged";
    app->GetViewIDFromViewName(name, back);
    EXPECT_EQ(back.str(), id);
  }
  // The id must match as a whole: \"7,\" is not taken for \"7\", and \"10\" is not taken for
  // \"1\".
  for (const char* unknown : {"10", "0", "", "7,"}) {
    CString name = "unchanged";
    app->GetViewNameFromViewID(unknown, name);
    EXPECT_EQ(name.str(), "unchanged") << unknown;
  }
  CString id = "unchanged";
  app->GetViewIDFromViewName("No such view", id);
  EXPECT_EQ(id.str(), "unchanged");
  // Takes the name first, then the id. The variable id still holds the marker here, so reading
  // \"12\" proves that the new entry was found.
  app->SetViewMaps("Section", "12");
  app->GetViewIDFromViewName("Section", id);
  EXPECT_EQ(id.str(), "12");
}

TEST_F(SorvikTest, WithoutTheCommonKeyThereAreNoUnitOptions) {
  // Constructed but not started, so no settings keys exist and the unit options must answer null
  // instead of reading through a missing key.
  auto* app = new qmsrvApp;
  EXPECT_EQ(app->GetLengthUnitOpt(), nullptr);
  EXPECT_EQ(app->GetAngleUnitOpt(), nullptr);
  EXPECT_EQ(app->GetSettingsKey(), nullptr);
  // Both global pointers must be null afterwards, or later code would reach a deleted application.
  delete app;
  EXPECT_EQ(g_pSRVApp, nullptr);
  EXPECT_EQ(GetToolApp(), nullptr);
}

}  // namespace
}  // namespace halvory::test
