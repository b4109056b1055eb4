// The paint tool's application against the stand-in host: its message table and value tables,
// its settings, its messages through the host, and the part documents that turn the host's
// selection into the paint set's source and targets on parts made by the host's modeller.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "coordination/qmcvAdminInterface.h"
#include "featuremodel/modFeatureKinds.h"
#include "featuremodel/qmsrvServices.h"
#include "paint/control/CDabrinoCtrl.h"
#include "paint/control/qmdbrCvApp.h"
#include "paint/control/qmdbrCvSet.h"
#include "paint/control/qmdbrMainDlg.h"
#include "paint/control/qmdbrSettings.h"
#include "paint/control/tests/DabrinoFixture.h"
#include "platform/host/IEntity.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IPartDoc.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/FeatureTypes.h"
#include "platform/host/app/HostObjects.h"
#include "platform/lang/ResourceLibrary.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Dispatch.h"
#include "platform/mfc/MessageQueue.h"
#include "platform/mfc/UserAgent.h"
#include "platform/testing/TestFolder.h"
#include "platform/testing/TestRegistry.h"
#include "platform/win/Module.h"

namespace fs = std::filesystem;

namespace halvory::test {
namespace {

// ---- Message table and value tables ----------------------------------------------------------

TEST(DabrinoMessageTable, HoldsOneHundredNinetyRowsOfDistinctNumbersAndStrings) {
  const auto& table = qmdbrcvMsgMap::Table();
  ASSERT_EQ(table.size(), 190u);
  // A set keeps one copy of equal values, so two rows sharing a number would leave 189 entries
  // here instead of 190.
  std::set<int> messages, strings;
  for (const auto& e : table) {
    messages.insert(e.messageId);
    strings.insert(e.stringId);
  }
  EXPECT_EQ(messages.size(), 190u);
  EXPECT_EQ(strings.size(), 190u);
  // Spot checks at the ends of ranges whose ids do not run with the numbers.
  const std::pair<int, int> expected[] = {{1, 1},     {47, 50},   {166, 180}, {167, 185}, {181, 201}, {279, 723},
                                          {412, 729}, {510, 698}, {511, 697}, {550, 904}, {745, 818}, {798, 765},
                                          {901, 846}, {1154, 868}, {1310, 121}, {1311, 122}};
  for (auto [message, string] : expected) {
    // Without this flag a number that is absent from the table would compare nothing and pass
    // unnoticed.
    bool found = false;
    for (const auto& e : table)
      if (e.messageId == message) {
        EXPECT_EQ(e.stringId, string) << message;
        found = true;
      }
    EXPECT_TRUE(found) << message;
  }
}

TEST(DabrinoMessageTable, ValueTablesNameOnlyMessagesTheTableHoldsSaveTwo) {
  BuildEnumTextMaps();
  std::set<int> held;
  for (const auto& e : qmdbrcvMsgMap::Table()) held.insert(e.messageId);
  std::set<int> missing;
  // The enumerators run from 0 without gaps and qmdbrMapCount comes last, so this loop visits each
  // value table once and takes in a newly added one by itself.
  for (int m = 0; m < qmdbrMapCount; ++m)
    for (auto [value, message] : GetEnumTextMap(qmdbrEnumMap_e(m)))
      if (!held.count(message)) missing.insert(message);
  // The second thin-wall type names message 276 and the fifth hem type 551, which the table
  // does not load: their texts read empty.
  EXPECT_EQ(missing, (std::set<int>{276, 551}));
}

TEST(DabrinoMessageTable, ValueTablesMapValuesAsTheWrappersRead) {
  BuildEnumTextMaps();
  struct Case {
    qmdbrEnumMap_e map;
    int value;
    int message;
  };
  const Case cases[] = {
      {qmdbrMapChamferOption, 1, 1},         {qmdbrMapChamferOption, 0, 2},     {qmdbrMapShellDirection, 1, 589},
      {qmdbrMapShellDirection, 0, 590},      {qmdbrMapSweepOrientation, 8, 1153}, {qmdbrMapSweepTangency, 1, 412},
      {qmdbrMapLoftTangency, 4, 1151},       {qmdbrMapThinType, 0, 279},        {qmdbrMapBreakCornerType, 1, 832},
      {qmdbrMapFlangePosition, 5, 704},      {qmdbrMapBendAllowanceType, 4, 745}, {qmdbrMapFlatCornerRelief, 2, 901},
  };
  for (const Case& c : cases) {
    const auto& map = GetEnumTextMap(c.map);
    auto it = map.find(c.value);
    // The search result must be checked with an assertion that ends the test, because the next
    // line reads through it and the end iterator cannot be read.
    ASSERT_NE(it, map.end()) << c.map << ":" << c.value;
    EXPECT_EQ(it->second, c.message) << c.map << ":" << c.value;
  }
  // Filling again keeps the tables where they are.
  const std::map<int, int>* before = &GetEnumTextMap(qmdbrMapOnOff);
  // The address taken before the second build must still be that of the table afterwards. Callers
  // may hold a reference across a rebuild, so the tables have to be emptied and filled in place,
  // not replaced.
  BuildEnumTextMaps();
  EXPECT_EQ(before, &GetEnumTextMap(qmdbrMapOnOff));
  EXPECT_EQ(GetEnumTextMap(qmdbrMapOnOff).size(), 2u);
  // qmdbrMapCount is one past the last table and so serves as a number outside the list.
  EXPECT_TRUE(GetEnumTextMap(qmdbrEnumMap_e(qmdbrMapCount)).empty());
}

TEST_F(DabrinoTest, InitPublishesEveryRowsTextFromTheLanguageFile) {
  ASSERT_TRUE(StartApp());
  qmdbrcvMsgMap* table = GetDabrinoApp()->GetMessageTable();
  ASSERT_NE(table, nullptr);
  // The global pointer and the application must lead to the same table, or message texts would be
  // read from another one than the application filled.
  EXPECT_EQ(g_pSRVMsgMap, table);
  for (const auto& e : qmdbrcvMsgMap::Table()) {
    // The expected text is looked up by string number and the actual one by message number. This
    // checks the pairing in each row as well as the loading; message 41, for instance, has to give
    // the text of string 44.
    const std::string text = DabrinoString(e.stringId);
    EXPECT_FALSE(text.empty()) << e.stringId;
    EXPECT_EQ(GetMessageText(e.messageId).str(), text) << e.messageId;
  }
  // Each row has just been shown to have a text, so an empty answer means that 790 is not in the
  // table.
  EXPECT_TRUE(GetMessageText(790).IsEmpty());
  EXPECT_EQ(GetMessageText(41).str(), "Blind");
  // The journal joins feature and document with string 513; the automation splits at "@".
  EXPECT_EQ(LoadToolString(513).str(), "@");
  EXPECT_TRUE(LoadToolString(99999).IsEmpty());
}

// Scopes of the language library nest: an inner scope of the same library takes the outer's load,
// each gives back the resource module it found, and the tool's strings load in every one.
TEST_F(DabrinoTest, LanguageScopesNestAndGiveBackTheModuleTheyFound) {
  ASSERT_TRUE(StartApp());
  const CString path = GetToolResourcePath();
  ASSERT_FALSE(path.IsEmpty());
  // A second request for the path must give the same answer, since every scope below depends on
  // it.
  EXPECT_EQ(GetToolResourcePath().str(), path.str());
  // Taken before any scope opens; this is the module that the outermost scope has to put back at
  // the end.
  const HINSTANCE before = AfxGetResourceHandle();
  {
    qmResLoader outer(path);
    const HINSTANCE library = AfxGetResourceHandle();
    EXPECT_TRUE(halvory::platform::IsResourceLibrary(library));
    {
      qmResLoader inner(path);
      EXPECT_EQ(AfxGetResourceHandle(), library);
      {
        // An empty path changes nothing.
        qmResLoader none{CString()};
        EXPECT_EQ(AfxGetResourceHandle(), library);
      }
      CString text;
      EXPECT_TRUE(text.LoadString(513));
      EXPECT_EQ(text.str(), "@");
    }
    // The inner scope has ended here while the outer one goes on. If the inner scope had unloaded
    // the library, the handle would still compare equal but would no longer name a loaded library,
    // so the next check and another string load follow.
    EXPECT_EQ(AfxGetResourceHandle(), library);
    EXPECT_TRUE(halvory::platform::IsResourceLibrary(library));
    CString text;
    EXPECT_TRUE(text.LoadString(513));
  }
  EXPECT_EQ(AfxGetResourceHandle(), before);
  EXPECT_EQ(LoadToolString(513).str(), "@");
}

TEST_F(DabrinoTest, AStringTheLanguageFileLacksLeavesItsNumberOut) {
  // The language file is changed on disk before the application starts, because the start is what
  // fills the message table.
  const fs::path file = fs::path(InstallFolder()) / "lang" / "english" / "DabrinoCvResu.json";
  nlohmann::json doc;
  {
    std::ifstream in(file);
    doc = nlohmann::json::parse(in);
  }
  // The file's keys are string numbers, not message numbers, so removing key 44 takes the text
  // away from message 41.
  doc["strings"].erase("44");   // message 41
  doc["strings"].erase("121");  // message 1310
  {
    // The block closes the stream, which writes out the buffered text before the application opens
    // the file.
    std::ofstream out(file);
    out << doc.dump(2);
  }
  // Two missing strings do not stop the start: the application comes up with the other 188
  // messages.
  ASSERT_TRUE(StartApp());
  qmdbrcvMsgMap* table = GetDabrinoApp()->GetMessageTable();
  EXPECT_TRUE(GetMessageText(41).IsEmpty());
  EXPECT_TRUE(GetMessageText(1310).IsEmpty());
  // The row after a missing one still loads, so a gap does not end the filling early.
  EXPECT_EQ(GetMessageText(42).str(), "Through all");
  // Fill reports the gaps by answering false although the table can be used. Its result therefore
  // means "complete", not "usable".
  EXPECT_FALSE(table->Fill());
}

TEST_F(DabrinoTest, MissingLanguageLibraryFailsInitAndPublishesNothing) {
  // The whole library is removed here, not single strings, and that does make the start fail.
  fs::remove(fs::path(InstallFolder()) / "lang" / "english" / "DabrinoCvResu.json");
  EXPECT_FALSE(StartApp());
  // The application object remains current after its failed start. Code that starts one must
  // therefore take it down itself, as DbrGetToolObject does with OnAppDestroyNotify.
  ASSERT_NE(GetDabrinoApp(), nullptr);
  EXPECT_EQ(GetDabrinoApp()->GetMessageTable(), nullptr);
  EXPECT_EQ(g_pSRVMsgMap, nullptr);
}

// ---- Settings -----------------------------------------------------------------------------------

TEST_F(DabrinoTest, SettingsStartAtTheirDefaultsAndAreWrittenBackAtTeardown) {
  ASSERT_TRUE(StartApp());
  qmdbrCvSettings* settings = GetDabrinoApp()->GetSettings();
  ASSERT_NE(settings, nullptr);
  // -1 is none of the expected values, so a read that leaves its variable untouched cannot pass
  // for the default 1.
  int details = -1, diameter = -1;
  CString version;
  settings->GetValue(kDbrDialogShowDetails, details);
  settings->GetValue(kDbrSimpleHoleDiameter, diameter);
  settings->GetValue(kDbrToolVersion, version);
  EXPECT_EQ(details, 1);
  EXPECT_EQ(diameter, 1);
  EXPECT_EQ(version.str(), "2020");
  EXPECT_EQ(GetDabrinoSettingsPath().str(), "Software\\Corvane\\CORVANE 2020\\Halvory\\Dabrino");
  // Two of the three values are changed and "Dialog Show details" is left alone, so the second
  // start has to show both a stored change and an unchanged default.
  settings->SetValue(kDbrSimpleHoleDiameter, 0);
  settings->SetValue(kDbrToolVersion, CString("2021"));
  EndApp();

  // The next start reads what the last one wrote.
  ASSERT_TRUE(StartApp());
  // The settings object belonged to the application that has ended, so the pointer must be fetched
  // again from the new one.
  settings = GetDabrinoApp()->GetSettings();
  diameter = -1;
  details = -1;
  settings->GetValue(kDbrSimpleHoleDiameter, diameter);
  settings->GetValue(kDbrDialogShowDetails, details);
  settings->GetValue(kDbrToolVersion, version);
  EXPECT_EQ(diameter, 0);
  EXPECT_EQ(details, 1);
  // The constructor's "2020" gives way to the stored "2021": defaults count only until a value has
  // been written.
  EXPECT_EQ(version.str(), "2021");
}

// ---- Messages through the host ------------------------------------------------------------------

TEST_F(DabrinoTest, ToolMessagesReachTheUserThroughTheHost) {
  ASSERT_TRUE(StartApp());
  // The host's list may already hold messages from the start, so the checks below count from this
  // position.
  const size_t before = m_host->Messages().size();
  ShowToolMessage(560);
  ShowToolMessage(592);
  ShowToolMessage(99999);  // missing: shown empty
  ShowHostMessage(CString("Post1@plate.crvprt cannot be painted."));
  const auto& shown = m_host->Messages();
  // This must end the test on a mismatch, because the loop reads four entries past the old size.
  ASSERT_EQ(shown.size(), before + 4);
  const std::string expected[] = {DabrinoString(560), DabrinoString(592), "", "Post1@plate.crvprt cannot be painted."};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(shown[before + i].text, expected[i]) << i;
    EXPECT_EQ(shown[before + i].icon, 2);
    EXPECT_EQ(shown[before + i].buttons, 2);
  }
  EXPECT_FALSE(expected[0].empty());
}

// ---- Selection ------------------------------------------------------------------------------------

TEST_F(DabrinoTest, TheActiveRowDecidesWhetherASelectionMakesTheSourceOrTargets) {
  ASSERT_TRUE(StartApp());
  host::HostDocument* doc = OpenPostPart("posts.crvprt", 3);
  ASSERT_NE(doc, nullptr);
  RecordingView view;
  // The set reports to the recording view, which also says which row is active. The recorded calls
  // show what a dialog would be told, and in what order.
  qmdbrCvSet* set = OpenSet(view);

  // The last argument says whether the pick is added to the selection; false replaces what was
  // selected.
  SelectFeature(doc, "Post1", false);
  EXPECT_EQ(SourceName(set), "Post1");
  EXPECT_EQ(set->GetTargetCount(), 0);
  // A new source is reported as its row first and the refresh second; for targets, checked below,
  // the refresh comes first.
  EXPECT_EQ(view.calls, (std::vector<std::string>{"select 0", "refresh"}));

  view.sourceRowActive = false;
  view.calls.clear();
  SelectFeature(doc, "Post2", false);
  SelectFeature(doc, "Post3", true);
  // Post2 is held already when the second selection also lists it.
  EXPECT_EQ(TargetNames(set), (std::vector<std::string>{"Post2", "Post3"}));
  // Post2 becomes target row 0 and Post3 row 1. The refresh has to come before the row is
  // selected, since the row must be in the list by then. A second entry for Post2 would have shown
  // up as a further pair of calls.
  EXPECT_EQ(view.calls, (std::vector<std::string>{"refresh", "select 0", "refresh", "select 1"}));
  EXPECT_EQ(SourceName(set), "Post1");
}

TEST_F(DabrinoTest, APickedFaceGivesItsFeatureWithoutANestedNotificationChangingTheSet) {
  ASSERT_TRUE(StartApp());
  host::HostDocument* doc = OpenPostPart("posts.crvprt", 2);
  ASSERT_NE(doc, nullptr);
  RecordingView view;
  qmdbrCvSet* set = OpenSet(view);

  SelectFaceOf(doc, "Post2", false);
  EXPECT_EQ(SourceName(set), "Post2");
  EXPECT_EQ(set->GetTargetCount(), 0);
  // One new source, reported once.
  EXPECT_EQ(view.calls, (std::vector<std::string>{"select 0", "refresh"}));

  // A face among other picks: with a target row active, its feature joins the targets.
  view.sourceRowActive = false;
  // Block's face replaces the earlier selection, yet the source stays: with a target row active, a
  // pick only adds to the targets.
  SelectFaceOf(doc, "Block", false);
  EXPECT_EQ(TargetNames(set), (std::vector<std::string>{"Block"}));
  // Both flags must be down again after the nested notifications. One left set would make the
  // application ignore later picks.
  EXPECT_FALSE(GetDabrinoApp()->IsSelNotifyRunning());
  EXPECT_FALSE(GetDabrinoApp()->IsBusy());
}

TEST_F(DabrinoTest, CollectTakesFeaturesAndFacesAndSkipsOtherObjects) {
  ASSERT_TRUE(StartApp());
  host::HostDocument* doc = OpenPostPart("posts.crvprt", 2);
  ASSERT_NE(doc, nullptr);
  auto* wrapper = dynamic_cast<qmdbrCvDoc*>(GetDabrinoApp()->GetActiveDoc());
  ASSERT_NE(wrapper, nullptr);
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, bool>> picks;  // feature name, face instead of feature
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"features", {{"Post1", false}, {"Post2", false}}, {"Post1", "Post2"}},
      {"face", {{"Post2", true}}, {"Post2"}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    // The cases share one document, so each has to begin with nothing selected; the "nothing" case
    // depends on this entirely.
    doc->AsModelDoc()->ClearSelection2(VARIANT_TRUE);
    // The first pick of a case replaces the selection and the following ones add to it.
    bool append = false;
    for (const auto& [name, face] : c.picks) {
      if (face)
        SelectFaceOf(doc, name, append);
      else
        SelectFeature(doc, name, append);
      append = true;
    }
    QMFpArray<IFeature*> features;
    wrapper->CollectSelectedFeatures(features);
    std::vector<std::string> names;
    for (IFeature* f : features) {
      names.push_back(NameOf(f));
      // Collecting hands out one reference for each feature, and the caller has to release it once
      // the name has been read.
      f->Release();
    }
    EXPECT_EQ(names, c.expected) << c.name;
  }
}

TEST_F(DabrinoTest, SelectByNameReplacesTheSelectionWithTheFeatureAndDeselectAllEmptiesIt) {
  ASSERT_TRUE(StartApp());
  host::HostDocument* doc = OpenPostPart("posts.crvprt", 2);
  ASSERT_NE(doc, nullptr);
  auto* wrapper = dynamic_cast<qmdbrCvDoc*>(GetDabrinoApp()->GetActiveDoc());
  ASSERT_NE(wrapper, nullptr);
  com::ComPtr<IFeature> post2 = Feature(doc, "Post2");
  // SelectFeatureByName takes a wrapper, not a text, so the wanted feature is wrapped first. The
  // name check below makes sure that the wrapper answers "Post2" before it is used.
  modUnsupportedFeat model(post2.Get(), doc->AsModelDoc());
  ASSERT_EQ(model.GetName().str(), "Post2");
  auto selectedNames = [&] {
    QMFpArray<IFeature*> features;
    wrapper->CollectSelectedFeatures(features);
    std::vector<std::string> names;
    for (IFeature* f : features) {
      names.push_back(NameOf(f));
      f->Release();
    }
    return names;
  };
  // Both flag values must have the same outcome. Post1 is selected at the start of each round so
  // that a call which merely added Post2 would be noticed.
  for (int flag : {1, 0}) {
    SCOPED_TRACE(flag);
    SelectFeature(doc, "Post1", false);
    EXPECT_EQ(wrapper->SelectFeatureByName(flag, &model), 1);
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"Post2"});
  }
  // A null wrapper is answered with 0, whereas a feature that could be selected gives 1.
  EXPECT_EQ(wrapper->SelectFeatureByName(1, nullptr), 0);
  wrapper->DeselectAll();
  EXPECT_TRUE(selectedNames().empty());
  // Nothing selected: clearing asks nothing and leaves nothing.
  wrapper->ClearHostSelection();
  EXPECT_TRUE(selectedNames().empty());
}

TEST_F(DabrinoTest, ASelectionWhileBusyOrWithTheSetClosedChangesNothing) {
  ASSERT_TRUE(StartApp());
  host::HostDocument* doc = OpenPostPart("posts.crvprt", 2);
  ASSERT_NE(doc, nullptr);
  RecordingView view;
  qmdbrCvSet* set = OpenSet(view);
  {
    qmdbrBusy busy(GetDabrinoApp());
    SelectFeature(doc, "Post1", false);
  }
  // The busy scope has ended by now and there is still no source: a selection made meanwhile is
  // dropped, not kept for later.
  EXPECT_FALSE(set->HasSource());
  // The set still exists and only its open flag is down, which is enough for the notification to
  // be ignored.
  GetDabrinoApp()->SetSetOpen(false);
  SelectFeature(doc, "Post2", false);
  EXPECT_FALSE(set->HasSource());
  EXPECT_TRUE(view.calls.empty());
}

TEST_F(DabrinoTest, ClosingADocumentDropsItsSourceAndTargetsOnlyWhenASourceExists) {
  ASSERT_TRUE(StartApp());
  host::HostDocument* first = OpenPostPart("first.crvprt", 2);
  host::HostDocument* second = OpenPostPart("second.crvprt", 2);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  RecordingView view;
  qmdbrCvSet* set = OpenSet(view);
  // The order of adding fixes the rows: row 0 is Post1 of the second document, row 1 is Post2 of
  // the first and row 2 is Post1 of the first. Two targets share a name, so the names alone do not
  // tell the documents apart.
  QMFpArray<IFeature*> picks = Picks(second, {"Post1"});
  set->AddTarget(picks, second->AsModelDoc2());
  picks = Picks(first, {"Post2", "Post1"});
  set->AddTarget(picks, first->AsModelDoc2());
  // AddTarget empties the array it is given, so the array can be filled again and there is nothing
  // left in it to release.
  EXPECT_EQ(picks.GetSize(), 0);
  ASSERT_EQ(set->GetTargetCount(), 3);

  // No source: the closing document's targets stay, still named, their features still held.
  m_host->CloseDocument(second);
  EXPECT_EQ(TargetNames(set), (std::vector<std::string>{"Post1", "Post2", "Post1"}));

  // With a source in the first document, closing it takes the source and its targets.
  QMFpArray<IFeature*> sourcePick = Picks(first, {"Block"});
  ASSERT_TRUE(set->SetSource(sourcePick, first->AsModelDoc2()));
  view.calls.clear();
  m_host->CloseDocument(first);
  EXPECT_FALSE(set->HasSource());
  // The Post1 that remains belongs to the second document, whose targets outlived its closing.
  EXPECT_EQ(TargetNames(set), (std::vector<std::string>{"Post1"}));
  // The source goes first (the lists are refreshed), then each of the document's targets.
  EXPECT_EQ(view.calls, (std::vector<std::string>{"refresh", "remove 1", "remove 1"}));
  EXPECT_FALSE(GetDabrinoApp()->IsBusy());
}


// ---- The control ------------------------------------------------------------------------------

TEST_F(DabrinoControlTest, ConnectWantsTheHostApplication) {
  // The loader may ask the control's methods by their names.
  for (const auto& [name, id] : {std::pair<const char*, DISPID>{"ConnectToDabrino", CDabrinoCtrl::kDispConnect},
                                 std::pair<const char*, DISPID>{"Init", CDabrinoCtrl::kDispInit}}) {
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
    DISPID byName = 0;
    EXPECT_EQ(m_dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &byName), S_OK) << name;
    EXPECT_EQ(byName, id) << name;
  }
  // A COM object that is not the host application; connecting to it must be refused without
  // leaving an application behind.
  com::ComPtr<com::EventSink> other = com::ComPtr<com::EventSink>::Attach(
      new com::EventSink(DIID__DDabrinoEvents, [](com::DispatchCall&) { return S_OK; }));
  EXPECT_FALSE(Call(CDabrinoCtrl::kDispConnect, {com::Variant::Unknown(other.Get())}));
  EXPECT_EQ(GetDabrinoApp(), nullptr);
  ASSERT_TRUE(Connect());
  qmdbrCvApp* first = GetDabrinoApp();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->GetMessageTable(), nullptr);
  // A second connect makes the current application anew.
  ASSERT_TRUE(Connect());
  // The new pointer is not compared with `first`: that object may be gone, and its address could
  // be used again.
  EXPECT_NE(GetDabrinoApp(), nullptr);
  // The global table pointer has to move on to the new application's table, as the old table goes
  // with its application.
  EXPECT_EQ(g_pSRVMsgMap, GetDabrinoApp()->GetMessageTable());
}

TEST_F(DabrinoControlTest, InitOpensTheSetFromTheSelectionOnceAndMarksToolSixRunning) {
  ASSERT_TRUE(Connect());
  host::HostDocument* doc = OpenPostPart("posts.crvprt", 3);
  ASSERT_NE(doc, nullptr);
  // Post2 is picked first although Post1 comes before it in the part. The source is thus decided
  // by the order of picking, and the later picks become targets in their own order.
  SelectFeature(doc, "Post2", false);
  SelectFeature(doc, "Post1", true);
  SelectFeature(doc, "Post3", true);
  Init();
  qmdbrCvSet* set = m_control->GetPaintSet();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set, GetDabrinoApp()->GetPaintSet());
  EXPECT_TRUE(GetDabrinoApp()->IsSetOpen());
  EXPECT_EQ(SourceName(set), "Post2");
  EXPECT_EQ(TargetNames(set), (std::vector<std::string>{"Post1", "Post3"}));
  // The admin object may be absent, in which case the running mark cannot be checked and is passed
  // over.
  if (qmcvAdminInterface* admin = Admin()) {
    EXPECT_TRUE(admin->GetToolRunning(6));
  }

  // A second Init changes nothing.
  Init();
  // The same pointer and the same two targets show that the selection, which still stands, was not
  // read in a second time.
  EXPECT_EQ(m_control->GetPaintSet(), set);
  EXPECT_EQ(set->GetTargetCount(), 2);
  EXPECT_EQ(m_ends, 0);
}

TEST_F(DabrinoControlTest, CloseCommandAndEscapeCloseTheSetAndFireEndDabrino) {
  struct Case {
    const char* what;
    bool escape;
  } const cases[] = {{"command 32769", false}, {"Escape", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each pane has a control of its own.
    if (!m_control) MakeControl();
    ASSERT_TRUE(Connect());
    Init();
    ASSERT_NE(m_control->GetPaintSet(), nullptr);
    // The count runs on through both cases, so each one is measured against its own start and must
    // add exactly one event.
    const int before = m_ends;
    if (c.escape)
      PressEscape();
    else
      m_control->SendMessage(WM_COMMAND, CDabrinoCtrl::kCommandClose, 0);
    EXPECT_EQ(m_ends, before + 1);
    EXPECT_EQ(m_control->GetPaintSet(), nullptr);
    // The control and the application each keep a pointer to the set, and closing has to clear
    // both.
    EXPECT_EQ(GetDabrinoApp()->GetPaintSet(), nullptr);
    EXPECT_FALSE(GetDabrinoApp()->IsSetOpen());
    if (qmcvAdminInterface* admin = Admin()) {
      EXPECT_FALSE(admin->GetToolRunning(6));
    }
    // Letting the control go is what makes the next round create a new one.
    ReleaseControl();
  }
}

TEST_F(DabrinoControlTest, ACloseWhileBusyIsDoneWhenTheChangeEnds) {
  ASSERT_TRUE(Connect());
  Init();
  qmdbrCvSet* set = m_control->GetPaintSet();
  ASSERT_NE(set, nullptr);
  {
    // Three requests to close arrive inside this scope: the key, the command and the direct call.
    // They must leave the set standing, because the running change may still use it.
    qmdbrBusy busy(GetDabrinoApp());
    PressEscape();
    m_control->SendMessage(WM_COMMAND, CDabrinoCtrl::kCommandClose, 0);
    // False tells the direct caller that the set has not been closed yet.
    EXPECT_FALSE(m_control->ClosePaintSet());
    EXPECT_EQ(m_ends, 0);
    EXPECT_EQ(GetDabrinoApp()->GetPaintSet(), set);
  }
  // The end of the busy scope does not have to close the set at once; the messages are pumped
  // before the result is checked. The three requests together must give one event, not three.
  PumpMessages();
  EXPECT_EQ(m_ends, 1);
  EXPECT_EQ(GetDabrinoApp()->GetPaintSet(), nullptr);
  EXPECT_EQ(m_control->GetPaintSet(), nullptr);
}

TEST_F(DabrinoControlTest, ASecondPaneFindsTheSetOpenAndSaysSo) {
  ASSERT_TRUE(Connect());
  Init();
  qmdbrCvSet* set = GetDabrinoApp()->GetPaintSet();
  ASSERT_NE(set, nullptr);
  CDabrinoCtrl* second = NewControlWindow();
  ASSERT_NE(second, nullptr);
  const size_t before = m_host->Messages().size();
  // The second control finds the application's set already open, shows message 560 and takes over
  // the same set instead of building another.
  second->Init();
  ASSERT_EQ(m_host->Messages().size(), before + 1);
  EXPECT_EQ(m_host->Messages().back().text, DabrinoString(560));
  EXPECT_EQ(second->GetPaintSet(), set);
  // Any pane's control tears the application down when it goes.
  second->ExternalRelease();
  // The first control still exists at this point, yet the application is gone, so code in a
  // control has to expect that GetDabrinoApp gives null.
  EXPECT_EQ(GetDabrinoApp(), nullptr);
}

TEST_F(DabrinoControlTest, TheActiveRowFollowsTheSelectionThroughTheControl) {
  ASSERT_TRUE(Connect());
  host::HostDocument* doc = OpenPostPart("posts.crvprt", 3);
  ASSERT_NE(doc, nullptr);
  Init();
  qmdbrCvSet* set = m_control->GetPaintSet();
  // A newly opened pane waits for the source, so the first pick below becomes the source without
  // any row being chosen.
  EXPECT_TRUE(m_control->IsSourceRowActive());
  SelectFeature(doc, "Post1", false);
  EXPECT_EQ(SourceName(set), "Post1");
  // A new source moves the dialog on to the target row: the next pick adds a target.
  EXPECT_FALSE(m_control->IsSourceRowActive());
  SelectFeature(doc, "Post2", false);
  EXPECT_EQ(SourceName(set), "Post1");
  EXPECT_EQ(TargetNames(set), std::vector<std::string>{"Post2"});
  // A row outside the target list changes nothing.
  EXPECT_TRUE(m_control->SelectTargetRow(5));
  // There is one target, so row 0 is the only valid one; the request for row 5 is answered with
  // true and leaves the selection where it was.
  EXPECT_EQ(m_control->GetDialog()->GetTargetList().GetCurSel(), 0);
  // The source row made active again: a pick replaces the source.
  m_control->GetDialog()->GetSourceList().SetCurSel(0);
  // Setting a list box's selection from code sends no change notification, so the handler is
  // called by hand, as a click by the user would cause it to be.
  m_control->GetDialog()->OnSourceSelChange();
  EXPECT_TRUE(m_control->IsSourceRowActive());
  SelectFeature(doc, "Post3", false);
  EXPECT_EQ(SourceName(set), "Post3");
}

}  // namespace
}  // namespace halvory::test
