// The part document of the feature compare tool on parts made by the stand-in host: which host
// features become which feature kinds, in which order, with the bends and the unsupported
// features; a collection the user cancels; painting and restoring features and faces with the
// appearance store.
#include <algorithm>
#include <string_view>

#include "compare/features/qmsrvColorStore.h"
#include "compare/features/qmsrvDoc.h"
#include "compare/features/qmsrvEngine.h"
#include "compare/features/qmsrvFormat.h"
#include "compare/features/qmsrvProgress.h"
#include "compare/features/tests/SorvikFixture.h"
#include "featuremodel/modCvFeature.h"
#include "featuremodel/modFeatureKinds.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISelectionMgr.h"
#include "platform/mfc/Controls.h"
#include "platform/win/RequestLog.h"
#include "ui/qmMultiProgressDlg.h"

namespace halvory::test {
namespace {

using Appearance = std::array<double, 9>;

// Shared ground for the tests below: a part is opened in the host, its wrapper is looked up, and
// the wrapper's collected features are turned into plain strings, so that a wrong kind, a wrong
// order or a missing feature shows up in one comparison.
class SorvikDocTest : public SorvikStartedTest {
 protected:
  // Returns null when the host document has no wrapper, so callers assert the pointer before they
  // use it. A failed collection is reported here, yet the wrapper still comes back.
  qmsrvCvDoc* Collected(const std::string& file, const std::vector<PartFeature>& features) {
    host::HostDocument* doc = OpenFeaturePart(file, features);
    qmsrvCvDoc* wrapper = Wrapper(doc);
    EXPECT_NE(wrapper, nullptr) << file;
    if (wrapper) {
      EXPECT_TRUE(wrapper->CollectFeatures());
    }
    return wrapper;
  }
  // "name:kind" of every feature of the list, in order.
  static std::vector<std::string> Describe(const qmsrvFeatureList& list) {
    // The number is the kind's enum value: a boss extrusion named Boss1 gives "Boss1:9".
    // Renumbering the enum therefore breaks the expectations in these tests.
    std::vector<std::string> out;
    for (modFeature* f : list) out.push_back(f->GetName().str() + ":" + std::to_string(int(f->GetFeatureType())));
    return out;
  }
  static std::string AllTypeNames() {
    std::string names;
    // Builds the exact text a full collection leaves in the document: a comma before each name,
    // the first included, in step order. The 51 here and in the new-part test has to follow the
    // number of collection steps.
    for (int step = 1; step <= 51; ++step) names += std::string(",") + qmsrvCollectStepTypeName(step);
    return names;
  }
};

// Sets just the type and the name; a test adds suppression, sub-features, parameters or a body
// afterwards.
PartFeature F(const char* type, const char* name) {
  PartFeature f;
  f.type = type;
  f.name = name;
  return f;
}

TEST_F(SorvikDocTest, CollectsEveryKindInSequenceOrderThenBendsThenUnsupported) {
  PartFeature suppressedFillet = F("Fillet", "Round");
  suppressedFillet.suppressed = true;
  PartFeature hem = F("Hem", "Hem1");
  // The hem mixes two bend type names, and the expected list gives both kind 52, so the kind does
  // not depend on which of the two the host reports.
  hem.subs = {F("OneBend", "Bend1"), F("SketchBend", "Bend2"), F("OneBend", "Bend3")};
  PartFeature edge = F("EdgeFlange", "Edge-Flange1");
  edge.subs = {F("OneBend", "Bend4")};
  PartFeature thinSweep = F("Sweep", "Tube");
  // Marks the sweep as thin. The case expects kind 22 for it all the same, so the parameter must
  // not move it to another kind.
  thinSweep.values["Thin"] = host::ParameterValue{host::kParamBool, 1, ""};
  struct Case {
    const char* title;
    std::vector<PartFeature> features;
    std::vector<std::string> all;
    std::vector<std::string> unsupported;
  };
  const Case cases[] = {
      {"a kind's features follow their step, in the host's order",
       {F("Boss", "Boss1"), F("Extrusion", "Base"), F("Boss", "Boss2"), F("Boss", "Boss3")},
       {"Base:7", "Boss1:9", "Boss2:9", "Boss3:9"},
       {}},
      {"a type name differing in case is not collected; \"boss\" is unsupported, found inside \" Emboss\"",
       {F("boss", "Lower"), F("FILLET", "Upper")},
       {"Lower:24"},
       {"Lower:24"}},
      {"a suppressed fillet is collected", {suppressedFillet}, {"Round:2"}, {}},
      {"a hem's bends follow every top-level feature; an edge flange's are not collected",
       {edge, hem, F("Chamfer", "Edge")},
       {"Edge:5", "Edge-Flange1:48", "Hem1:49", "Bend1@Hem1:52", "Bend2@Hem1:52", "Bend3@Hem1:52"},
       {}},
      {"a thicken is unsupported, a stock is collected, a sketch is neither",
       {F("Thicken", "Thick"), F("Stock", "Block"), F("ProfileFeature", "Sketch9")},
       {"Block:42", "Thick:24"},
       {"Thick:24"}},
      {"thin sweeps and lofts keep their plain kinds",
       {thinSweep, F("BlendCut", "Taper"), F("SweepCut", "Groove")},
       {"Tube:22", "Groove:23", "Taper:26"},
       {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // The counter gives each case its own file name, so no case opens the part of another.
    qmsrvCvDoc* doc = Collected("collect" + std::to_string(n++) + ".crvprt", c.features);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Describe(doc->GetAllFeatures()), c.all);
    EXPECT_EQ(Describe(doc->GetUnsupportedFeatures()), c.unsupported);
    // The parts hold at most four top-level features, yet all 51 names are expected: a step marks
    // its name even when it finds nothing.
    EXPECT_EQ(doc->GetCollectedTypeNames().str(), AllTypeNames()) << "every collector marks its name";
    for (modFeature* f : doc->GetAllFeatures()) {
      EXPECT_NE(f->reader, nullptr) << f->GetName().str();
      const bool bend = f->GetFeatureType() == qmsrvFeatOneBend;
      // A parent is set for bends and for nothing else, which is what lets code tell a child
      // feature from a top-level one.
      EXPECT_EQ(f->parent != nullptr, bend) << f->GetName().str();
      if (bend) {
        EXPECT_EQ(f->parent->GetName().str(), "Hem1");
      }
    }
    // No case contains a revolve, so asking for that kind must leave the list as empty as it was.
    qmsrvFeatureList revolves;
    doc->GetFeaturesOfKind(qmsrvFeatRevolve, revolves);
    EXPECT_EQ(revolves.GetSize(), 0);
  }
}

TEST_F(SorvikDocTest, ANewPartMarksEveryTypeNameAndCollectsNothing) {
  qmsrvCvDoc* doc = Collected("empty.crvprt", {});
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetAllFeatures().GetSize(), 0);
  for (int step = 1; step <= 51; ++step) EXPECT_TRUE(doc->IsTypeNameCollected(qmsrvCollectStepTypeName(step))) << step;
  // The lookup takes whole names with their case: "boss" is not reported although it occurs inside
  // " Emboss". The unsupported check in the test above does accept such a partial match, so the
  // two must not be swapped.
  EXPECT_FALSE(doc->IsTypeNameCollected("boss"));
  EXPECT_FALSE(doc->IsTypeNameCollected(""));
  // A reset forgets the marks along with the features; otherwise a later collection would start
  // with names already marked.
  doc->ResetFeatures();
  EXPECT_FALSE(doc->IsTypeNameCollected("Boss"));
}

// Cancels the progress window while the window announces a chosen text.
struct CancelProbe {
  // Compared with the window's text as a whole, so it must be formatted just as the collection
  // formats it.
  std::string announced;
  // Limits the probe to one cancel, and lets the test check that the cancel really took place.
  bool cancelled = false;
};

// Installed as the request log's observer, so it runs in the middle of a collection, whenever a
// host request is logged. The request itself is ignored; it only serves as a moment to look at the
// window.
void CancelWhenAnnounced(std::string_view, void* data) {
  auto* probe = static_cast<CancelProbe*>(data);
  qmMultiProgressDlg* window = qmMultiProgressIndicator::GetWindow();
  if (probe->cancelled || !window) return;
  CString line;
  if (CWnd* item = window->GetDlgItem(qmMultiProgressDlg::IDC_NESTED_TEXT1)) item->GetWindowText(line);
  if (line.str() == probe->announced) {
    // Set before the cancel, so that a request logged while the window handles it returns at the
    // first check above.
    probe->cancelled = true;
    window->OnCancel();
  }
}

TEST_F(SorvikDocTest, ACancelKeepsTheStepsBeforeAndTurnsTheSkippedCandidatesUnsupported) {
  host::HostDocument* part = OpenFeaturePart(
      "cancel.crvprt", {F("Revolution", "Turned"), F("Cut", "Slot"), F("BossThin", "Wall"), F("Fillet", "Round"),
                        F("Shell", "Hollow"), F("Extrusion", "Base"), F("Thicken", "Thick")});
  qmsrvCvDoc* doc = Wrapper(part);
  ASSERT_NE(doc, nullptr);
  // The observer needs a window to read and to cancel, so windows are switched on before the outer
  // indicator is made.
  qmMultiProgressIndicator::EnableWindow(true);
  // The user presses Cancel while step 9 ("Cut") is read: step 10 is refused, and so is every
  // step after it.
  CancelProbe probe{qmsrvFormatString1(ShippedString(496), GetFeatTypeDisplayName(qmsrvFeatCutExtrude)).str()};
  {
    int weights[3] = {5, 5, 90};
    qmMultiProgressIndicator outer(3, weights);
    // The observer holds a plain pointer to the local probe. It is removed right after the
    // collection, before the probe goes out of scope.
    platform::requestlog::SetObserver(&CancelWhenAnnounced, &probe);
    // A cancelled collection still returns true, so a caller cannot learn of the cancel from this
    // result.
    EXPECT_TRUE(doc->CollectFeatures());
    platform::requestlog::SetObserver(nullptr, nullptr);
  }
  EXPECT_TRUE(probe.cancelled);
  // Round, Base and Slot come from steps up to 9 and keep their kinds. Turned and Hollow belong to
  // refused steps and become kind 24, as Thick does without a cancel. Wall, a BossThin, appears in
  // neither list.
  EXPECT_EQ(Describe(doc->GetAllFeatures()),
            (std::vector<std::string>{"Round:2", "Base:7", "Slot:11", "Turned:24", "Hollow:24", "Thick:24"}));
  EXPECT_EQ(Describe(doc->GetUnsupportedFeatures()), (std::vector<std::string>{"Turned:24", "Hollow:24", "Thick:24"}));
  std::string marked;
  // Step 9 is marked too: the cancel arrives while it is being read, and that step still finishes.
  for (int step = 1; step <= 9; ++step) marked += std::string(",") + qmsrvCollectStepTypeName(step);
  EXPECT_EQ(doc->GetCollectedTypeNames().str(), marked);
}

TEST_F(SorvikDocTest, ListsRemoveChildrenFindByHostNameAndCopiesStandApart) {
  PartFeature hem = F("Hem", "Hem1");
  hem.subs = {F("OneBend", "Bend1"), F("OneBend", "Bend2")};
  qmsrvCvDoc* doc = Collected("lists.crvprt", {F("Boss", "Boss1"), hem, F("Cut", "Slot")});
  ASSERT_NE(doc, nullptr);
  // Indexes used below: 0 Boss1, 1 Slot, 2 Hem1, 3 Bend1, 4 Bend2.
  const qmsrvFeatureList all = doc->GetAllFeatures();
  ASSERT_EQ(Describe(all), (std::vector<std::string>{"Boss1:9", "Slot:11", "Hem1:49", "Bend1@Hem1:52", "Bend2@Hem1:52"}));
  // Unique: Boss1, Bend1, Bend2, Hem1 -> the bends go, the rest keep their order.
  for (int i : {0, 3, 4, 2}) doc->UniqueList().Add(all[i]);
  // The bends stand before their hem in the list, so removal must not rely on the parent coming
  // first.
  doc->RemoveChildFeaturesFromUnique();
  EXPECT_EQ(Describe(doc->GetUniqueFeatures()), (std::vector<std::string>{"Boss1:9", "Hem1:49"}));
  qmsrvFeatureList copy = doc->GetUniqueFeatures();
  // Emptying the copy must leave the document's own list at two entries.
  copy.RemoveAll();
  EXPECT_EQ(doc->GetUniqueCount(), 2);

  qmsrvFeatureList kinds;
  // The list starts with one entry to show that the call appends to what is there instead of
  // replacing it.
  kinds.Add(all[0]);
  doc->GetFeaturesOfKind(qmsrvFeatOneBend, kinds);
  EXPECT_EQ(Describe(kinds), (std::vector<std::string>{"Boss1:9", "Bend1@Hem1:52", "Bend2@Hem1:52"}));

  EXPECT_EQ(doc->FindFeatureByHostName(all[1]->hostFeature), all[1]);
  EXPECT_EQ(doc->FindFeatureByHostName(nullptr), nullptr);
  doc->ResetFeatures();
  EXPECT_EQ(doc->GetAllFeatures().GetSize(), 0);
  EXPECT_EQ(doc->GetUniqueCount(), 0);
}

// The nine values a face shows of its own (all 0: none).
Appearance FaceValues(IFace2* face) {
  // Zeroed first because the call's result is not looked at: if nothing is written, the face
  // counts as having no values of its own.
  Appearance v{};
  face->IGetDisplayValues(v.data());
  return v;
}

struct PartAppearance {
  // One flat list, feature after feature and face after face, so two snapshots compare well only
  // while the order of features and faces stays the same.
  std::vector<Appearance> faces;
  // Empty where the host reports no values for the feature, which is kept apart from nine values
  // that are all zero.
  std::vector<std::optional<Appearance>> features;
  // Compares the doubles exactly, so restoring has to bring back the saved numbers themselves and
  // not values rounded through a colour.
  bool operator==(const PartAppearance&) const = default;
};

// Every face's and every collected feature's own values.
PartAppearance Snapshot(qmsrvCvDoc* doc) {
  PartAppearance out;
  for (modFeature* f : doc->GetAllFeatures()) {
    Appearance v{};
    out.features.push_back(SUCCEEDED(f->hostFeature->GetMaterialPropertyValues(v.data())) ? std::optional(v)
                                                                                       : std::nullopt);
    int count = 0;
    IFace2** faces = nullptr;
    // The caller gets the array and one reference to each face. Both must be given back, by
    // Release on each face and delete[] on the array, as every use in these tests does.
    f->reader->GetOwnFaces(&count, &faces);
    for (int i = 0; i < count; ++i) {
      out.faces.push_back(FaceValues(faces[i]));
      faces[i]->Release();
    }
    delete[] faces;
  }
  return out;
}

TEST_F(SorvikDocTest, PaintingAndRestoringGiveEveryFeatureAndFaceItsAppearanceBack) {
  PartFeature boss = F("Boss", "Boss1");
  boss.madeBody = true;
  // The first three values are the red, green and blue parts; painting changes these and keeps the
  // others.
  boss.display = Appearance{0.2, 0.4, 0.6, 1, 1, 0.5, 0.3, 0, 0};
  PartFeature hem = F("Hem", "Hem1");
  hem.madeBody = true;
  PartFeature bend = F("OneBend", "Bend1");
  bend.madeBody = true;
  hem.subs = {bend};
  PartFeature cut = F("Cut", "Plain");
  cut.madeBody = true;
  qmsrvCvDoc* doc = Collected("paint.crvprt", {boss, hem, cut});
  ASSERT_NE(doc, nullptr);
  const qmsrvFeatureList all = doc->GetAllFeatures();
  ASSERT_EQ(Describe(all), (std::vector<std::string>{"Boss1:9", "Plain:11", "Hem1:49", "Bend1@Hem1:52"}));
  modFeature* bossF = all[0];
  modFeature* cutF = all[1];
  modFeature* hemF = all[2];
  modFeature* bendF = all[3];

  // One face of the boss shows a colour of its own.
  {
    int count = 0;
    IFace2** faces = nullptr;
    bossF->reader->GetOwnFaces(&count, &faces);
    ASSERT_EQ(count, 6);
    const Appearance own{0.9, 0.1, 0.1, 1, 1, 0.5, 0.3, 0, 0};
    // This colour differs from the boss's own, so the final comparison fails if restoring brings
    // back only the feature's values and not those of its faces.
    faces[2]->ISetMaterialPropertyValues2(own.data());
    for (int i = 0; i < count; ++i) faces[i]->Release();
    delete[] faces;
  }
  // Taken after the face got its colour and before anything is saved or painted, so this is the
  // state the restore must reach.
  const PartAppearance before = Snapshot(doc);

  // Saved as the comparison saves: the boss and the hem (not the bend), twice over.
  qmsrvColorStore* store = doc->GetColorStore();
  // The cut and the bend are left out on purpose: the checks below show what painting does to
  // features and faces that have no record.
  qmsrvFeatureList saved;
  saved.Add(bossF);
  saved.Add(hemF);
  // The second round must add nothing: two features with six faces each give 12 face records, not
  // 24.
  for (int round = 0; round < 2; ++round) {
    store->SaveFeatureColors(saved);
    store->SaveFaceColors(saved);
  }
  EXPECT_EQ(store->GetFeatureRecordCount(), 1) << "the hem has no values of its own to save";
  EXPECT_EQ(store->GetFaceRecordCount(), 12) << "a face saved twice keeps one record";

  // A COLORREF keeps red in its lowest byte, so 0x0000FF is pure red and gives the parts 1.0, 0.0
  // and 0.0.
  const COLORREF red = 0x0000FF;
  doc->ColourFeature(red, bossF, true);
  doc->ColourFeature(red, hemF, true);
  doc->ColourFeature(red, cutF, true);
  Appearance painted{};
  ASSERT_TRUE(SUCCEEDED(bossF->hostFeature->GetMaterialPropertyValues(painted.data())));
  EXPECT_EQ(painted[0], 1.0);
  EXPECT_EQ(painted[1], 0.0);
  EXPECT_EQ(painted[3], 1.0) << "the feature's own lighting stays";
  {
    int count = 0;
    IFace2** faces = nullptr;
    hemF->reader->GetOwnFaces(&count, &faces);
    ASSERT_EQ(count, 6);
    // The hem has no feature record, but its faces do, and a face record is enough for the face to
    // be painted.
    EXPECT_EQ(FaceValues(faces[0])[0], 1.0) << "a saved face is painted";
    for (int i = 0; i < count; ++i) faces[i]->Release();
    delete[] faces;
    cutF->reader->GetOwnFaces(&count, &faces);
    ASSERT_EQ(count, 6);
    EXPECT_EQ(FaceValues(faces[0]), Appearance{}) << "a face without a record is left alone";
    for (int i = 0; i < count; ++i) faces[i]->Release();
    delete[] faces;
  }
  ASSERT_TRUE(SUCCEEDED(bendF->hostFeature->GetMaterialPropertyValues(painted.data()))) << "painted with its parent";

  {
    platform::requestlog::Scope log;
    qmsrvFeatureList hemOnly;
    hemOnly.Add(hemF);
    // With this value and false the call takes the paint off. A feature without a record has its
    // values removed rather than set, and the bend follows its hem, hence two removals and no
    // setting.
    doc->ColourFeatures(0xFFFFFFFF, hemOnly, false);
    EXPECT_EQ(platform::requestlog::Count("IFeature::RemoveMaterialProperty"), 2) << "the hem and its bend";
    EXPECT_EQ(platform::requestlog::Count("IFeature::SetMaterialPropertyValues"), 0) << "neither has a record";
  }
  // The boss and the cut go into the document's result lists before the restore. The hem needs no
  // entry, since the call above has already put it back.
  doc->UniqueList().Add(bossF);
  doc->ModifiedList().Add(cutF);
  doc->RestoreColours();
  EXPECT_EQ(Snapshot(doc), before);

  store->ClearFeatureColors();
  store->ClearFaceColors();
  // The second clear runs on an empty store and must do no harm.
  store->ClearFaceColors();
  EXPECT_EQ(store->GetFaceRecordCount(), 0);
  // The sevens show whether the lookup wrote anything: for a null face it answers 0 and leaves the
  // caller's value as it was.
  double out[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
  EXPECT_EQ(store->LookupFaceColor(nullptr, out), 0);
  EXPECT_EQ(out[0], 7.0);
}

TEST_F(SorvikDocTest, SavedFacesHoldTheirBodiesOnlyUntilTheStoreIsCleared) {
  PartFeature boss = F("Boss", "Boss1");
  boss.madeBody = true;
  // Counted before the part is opened, so after closing the number must be back at this value
  // exactly.
  const long bodies = platform::LiveBodyCount();
  host::HostDocument* part = OpenFeaturePart("held.crvprt", {boss});
  qmsrvCvDoc* doc = Wrapper(part);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->CollectFeatures());
  // Saving the same faces repeatedly must not pile up references: six records remain, and any
  // extra reference would keep a body alive past the close.
  for (int round = 0; round < 3; ++round) {
    doc->GetColorStore()->SaveFaceColors(doc->GetAllFeatures());
    doc->GetColorStore()->SaveFeatureColors(doc->GetAllFeatures());
  }
  EXPECT_EQ(doc->GetColorStore()->GetFaceRecordCount(), 6);
  // Closing the document deletes its wrapper, whose store lets go of the faces.
  m_host->CloseDocument(part);
  EXPECT_EQ(platform::LiveBodyCount(), bodies) << "a face reference was kept";
}

long SelectedCount(qmsrvCvDoc* doc) {
  IModelDoc2* doc2 = doc->GetModelDoc2();
  com::ComPtr<ISelectionMgr> selection;
  doc2->GetSelectionManager(selection.Put());
  // The model document came with a reference of its own, which is released once the selection
  // manager has been fetched; the smart pointer looks after the manager.
  doc2->Release();
  long count = 0;
  selection->GetSelectedObjectCount2(-1, &count);
  return count;
}

TEST_F(SorvikDocTest, SelectingAFeatureSelectsItByNameAndTheOppositeCallDeselectsIt) {
  qmsrvCvDoc* doc = Collected("select.crvprt", {F("Boss", "Boss1"), F("Cut", "Slot")});
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(doc->GetSelectionData(), nullptr);
  const qmsrvFeatureList all = doc->GetAllFeatures();
  doc->SelectFeatures(all, true);
  EXPECT_EQ(SelectedCount(doc), 2);
  // Only the named feature is deselected, so the count falls from 2 to 1.
  doc->SelectFeature(all[0], false);
  EXPECT_EQ(SelectedCount(doc), 1);
  // Each call answers 1 when it changes the state and 0 when the document is already in it. Blocks
  // are not counted: after two block calls a single unblock is enough.
  EXPECT_EQ(BlockDocument(doc), 1);
  EXPECT_EQ(BlockDocument(doc), 0);
  EXPECT_EQ(UnblockDocument(doc), 1);
  EXPECT_EQ(UnblockDocument(doc), 0);
}

}  // namespace
}  // namespace halvory::test
