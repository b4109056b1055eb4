// Saving the volume results as body features on real comparisons: the features' names and
// folders in document 1 (numbered), in the result document of an assembly comparison
// (coloured), the folders of one file in two configurations, the folder number, what a failed
// operation or a second save does, and the saved bodies read back from the file.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>

#include <cmath>
#include <filesystem>
#include <map>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/CVolumeComparison.h"
#include "compare/geometry/CVolumeResultSave.h"
#include "compare/geometry/tests/NuvantaFixture.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/BstrArg.h"
#include "platform/host/IFace2.h"
#include "platform/host/IBody2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IPartDoc.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/win/RequestLog.h"
#include "ui/qmMultiProgressDlg.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;

BstrArg BstrArgText(const std::string& text) { return BstrArg(CString(text.c_str())); }

std::string NameOf(IFeature* feature) {
  BSTR name = nullptr;
  feature->GetName(&name);
  return TakeText(name);
}

// The top-level features of a document, with a reference each.
std::vector<com::ComPtr<IFeature>> TopFeatures(IModelDoc* doc) {
  std::vector<com::ComPtr<IFeature>> out;
  com::ComPtr<IModelDoc2> model;
  doc->QueryInterface(IID_OF(IModelDoc2), reinterpret_cast<void**>(model.Put()));
  com::ComPtr<IFeatureManager> manager;
  model->GetFeatureManager(manager.Put());
  long count = 0;
  manager->GetFeatureCount(VARIANT_TRUE, &count);
  std::vector<IFeature*> raw(size_t(count), nullptr);
  manager->GetFeatures(VARIANT_TRUE, count, raw.data());
  for (IFeature* f : raw) out.push_back(com::ComPtr<IFeature>::Attach(f));
  return out;
}

std::vector<com::ComPtr<IFeature>> SubFeatures(IFeature* folder) {
  std::vector<com::ComPtr<IFeature>> out;
  com::ComPtr<IFeature> sub;
  folder->GetFirstSubFeature(sub.Put());
  while (sub) {
    out.push_back(sub);
    com::ComPtr<IFeature> next;
    sub->GetNextSubFeature(next.Put());
    sub = std::move(next);
  }
  return out;
}

com::ComPtr<IFeature> VsFeatureOf(IUnknown* object) {
  com::ComPtr<IFeature> feature;
  object->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(feature.Put()));
  return feature;
}

std::vector<std::string> Names(const std::vector<com::ComPtr<IFeature>>& features) {
  std::vector<std::string> out;
  for (const auto& f : features) out.push_back(NameOf(f.Get()));
  return out;
}

class VolumeSaveTest : public NuvantaTest {
 protected:
  void TearDown() override {
    SetSameFileComparison(false);
    NuvantaTest::TearDown();
  }
  // A compared pair with its volume comparison run.
  CDiffSet* Compare(const std::string& first, const std::string& second, const std::string& configuration = "",
                    bool silent = true) {
    OpenTwoAndStart(first, second, m_doc1, m_doc2, configuration);
    if (HasFatalFailure()) return nullptr;
    auto* set = new CDiffSet(silent, nullptr);
    set->SetDocs(m_doc1, m_doc2);
    m_pTheApp->AddDiffSet(set);
    EXPECT_EQ(RunVolumeComparison(*set, m_doc1, m_doc2, mil_transform::identity()), qmnvtVolumeDone);
    return set;
  }
  // The one folder a save put last into the document, with its folders and their features'
  // names.
  struct Tree {
    std::string name;
    std::vector<std::pair<std::string, std::vector<std::string>>> folders;
  };
  static Tree LastFolder(CAddInDoc* doc) {
    Tree tree;
    std::vector<com::ComPtr<IFeature>> top = TopFeatures(doc->GetModelDoc());
    if (top.empty()) return tree;
    tree.name = NameOf(top.back().Get());
    for (const auto& folder : SubFeatures(top.back().Get()))
      tree.folders.push_back({NameOf(folder.Get()), Names(SubFeatures(folder.Get()))});
    return tree;
  }
  static std::vector<std::string> Numbered(const char* name, int folder, size_t count) {
    std::vector<std::string> out;
    for (size_t i = 1; i <= count; ++i) out.push_back(std::string(name) + std::to_string(folder) + "-" + std::to_string(i));
    return out;
  }

  CAddInDoc* m_doc1 = nullptr;
  CAddInDoc* m_doc2 = nullptr;
};

// Document 1: the common bodies alone, then all three sets under the next number; read back
// from the file each body feature has the volume of its result body.
TEST_F(VolumeSaveTest, SavesIntoDocumentOneInNumberedFolders) {
  CDiffSet* set = Compare(CopySample("plate-a.crvprt"), CopySample("plate-b.crvprt"));
  ASSERT_NE(set, nullptr);
  const size_t common = set->GetCommonBodies().size(), amb = set->GetAmBBodies().size(),
               bma = m_doc2->GetSubtractBodies().size();
  ASSERT_GT(common * amb * bma, 0u);
  bool no = false, yes = true;
  ASSERT_EQ(set->SaveResultsToDoc1(no, no, yes, false), qmnvtSaveDone);
  EXPECT_EQ(set->m_NextFolderNumber, 1);
  Tree first = LastFolder(m_doc1);
  EXPECT_EQ(first.name, "Volume results1");
  ASSERT_EQ(first.folders.size(), 1u);
  EXPECT_EQ(first.folders[0].first, "Common1");
  EXPECT_EQ(first.folders[0].second, Numbered("Common", 1, common));

  ASSERT_EQ(set->SaveResultsToDoc1(yes, yes, yes, false), qmnvtSaveDone);
  EXPECT_EQ(set->m_NextFolderNumber, 2);
  Tree second = LastFolder(m_doc1);
  EXPECT_EQ(second.name, "Volume results2");
  ASSERT_EQ(second.folders.size(), 3u);
  EXPECT_EQ(second.folders[0].first, "Common2");
  EXPECT_EQ(second.folders[0].second, Numbered("Common", 2, common));
  // The folders stand in the tree where their features were made: common, the other
  // document's material (B - A), the own material (A - B).
  EXPECT_EQ(second.folders[1].first, "Other material2");
  EXPECT_EQ(second.folders[1].second, Numbered("Other material", 2, bma));
  EXPECT_EQ(second.folders[2].first, "Own material2");
  EXPECT_EQ(second.folders[2].second, Numbered("Own material", 2, amb)) << "document 1's own material: A - B";

  // Document 2 takes the sets the other way round: its own material is B - A.
  ASSERT_EQ(set->SaveResultsToDoc2(yes, yes, no), qmnvtSaveDone);
  Tree inSecond = LastFolder(m_doc2);
  ASSERT_EQ(inSecond.folders.size(), 2u);
  EXPECT_EQ(inSecond.folders[0].second, Numbered("Other material", 2, amb));
  EXPECT_EQ(inSecond.folders[1].second, Numbered("Own material", 2, bma));

  // The file keeps the bodies: each feature's body has its result body's volume.
  std::map<std::string, double> expected;
  for (size_t i = 0; i < common; ++i) expected["Common2-" + std::to_string(i + 1)] = BodyVolume(set->GetCommonBodies()[i]);
  for (size_t i = 0; i < amb; ++i) expected["Own material2-" + std::to_string(i + 1)] = BodyVolume(set->GetAmBBodies()[i]);
  const std::string path = m_doc1->GetPathName().str();
  long errors = 0, warnings = 0;
  VARIANT_BOOL saved = VARIANT_FALSE;
  com::ComPtr<IModelDoc2> model = com::ComPtr<IModelDoc2>::Attach(m_doc1->GetModelDoc2());
  ASSERT_EQ(model->Save3(0, &errors, &warnings, &saved), S_OK);
  ASSERT_TRUE(saved);
  model.Reset();
  EndTool();
  VARIANT_BOOL closed = VARIANT_FALSE;
  m_host->CloseAllDocuments(VARIANT_TRUE, &closed);
  host::HostDocument* reopened = Open(path);
  ASSERT_NE(reopened, nullptr);
  for (const auto& [name, volume] : expected) {
    com::ComPtr<IFeature> feature;
    ASSERT_EQ(reopened->FeatureByName(BstrArgText(name), feature.Put()), S_OK) << name;
    long count = 0;
    feature->GetFaceCount(&count);
    std::vector<IFace2*> faces(size_t(count), nullptr);
    feature->GetFaces(count, faces.data());
    ASSERT_GT(count, 0) << name;
    com::ComPtr<IBody2> body;
    faces[0]->IGetBody(body.Put());
    for (IFace2* face : faces) face->Release();
    EXPECT_NEAR(BodyVolume(body.Get()), volume, 1e-9 * volume) << name;
  }
}

// The next folder number is one more than the largest one of the document's result folders
// (not the last one's), and numbers beyond 32 bits are nobody's.
TEST_F(VolumeSaveTest, TheLargestFolderNumberDecides) {
  OpenTwoAndStart(CopySample("plate-a.crvprt"), CopySample("plate-b.crvprt"), m_doc1, m_doc2);
  EXPECT_EQ(NextResultFolderNumber(m_doc1), 1);
  std::vector<com::ComPtr<IFeature>> top = TopFeatures(m_doc1->GetModelDoc());
  const char* names[] = {"Volume results7", "Volume results3", "Volume results4294967299", "Volume results0",
                         "Volume results-12"};
  ASSERT_GE(top.size(), std::size(names));
  for (size_t i = 0; i < std::size(names); ++i) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    top[i]->SetName(BstrArgText(names[i]), &ok);
  }
  EXPECT_EQ(NextResultFolderNumber(m_doc1), 8);
}

// What is not saved: a set whose operation failed, whatever its flag; into the result document
// of a part comparison (there is none); into the result document a second time.
TEST_F(VolumeSaveTest, FailedSetsAndSecondSaves) {
  CDiffSet* set = Compare(CopySample("plate-a.crvprt"), CopySample("plate-b.crvprt"));
  ASSERT_NE(set, nullptr);
  const size_t before = TopFeatures(m_doc1->GetModelDoc()).size();
  set->m_CommonResult = HOST_BOOLEAN_FAILED;
  bool no = false, yes = true;
  EXPECT_EQ(set->SaveResultsToDoc1(no, no, yes, false), qmnvtSaveDone);
  EXPECT_EQ(TopFeatures(m_doc1->GetModelDoc()).size(), before) << "nothing saved, no folder";
  EXPECT_TRUE(set->GetCommonFeatures().empty());
  EXPECT_EQ(set->SaveResultsToVolDoc(), qmnvtSaveFailed);
  EXPECT_FALSE(set->m_bResultsSaved);
}

// A body the host refuses to make a feature of gives 3; the other bodies of its set are still
// made, the later sets are not. The second part is the first with a slot cut through its
// middle: two common bodies, one A - B body.
TEST_F(VolumeSaveTest, ABodyTheHostRefuses) {
  const TopoDS_Shape bar = BRepPrimAPI_MakeBox(0.03, 0.01, 0.01).Shape();
  const TopoDS_Shape slotted =
      BRepAlgoAPI_Cut(bar, BRepPrimAPI_MakeBox(gp_Pnt(0.01, -0.01, -0.01), 0.01, 0.03, 0.03).Shape()).Shape();
  CDiffSet* set = Compare(WriteShapePart("bar.crvprt", &bar), WriteShapePart("slotted.crvprt", &slotted));
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->GetCommonBodies().size(), 2u);
  ASSERT_EQ(set->GetAmBBodies().size(), 1u);
  const size_t before = TopFeatures(m_doc1->GetModelDoc()).size();
  platform::requestlog::InjectFailure("IPartDoc::CreateFeatureFromBody3", E_FAIL, 1);
  bool yes = true;
  EXPECT_EQ(set->SaveResultsToDoc1(yes, yes, yes, false), qmnvtSaveFailed);
  ASSERT_EQ(set->GetCommonFeatures().size(), 1u) << "the second common body is still made";
  EXPECT_EQ(NameOf(VsFeatureOf(set->GetCommonFeatures()[0]).Get()), "Common1-2");
  EXPECT_TRUE(set->GetAmBFeatures().empty()) << "no set after a failed one";
  // The feature made stays; no result folder is made for a failed save.
  const std::vector<com::ComPtr<IFeature>> top = TopFeatures(m_doc1->GetModelDoc());
  EXPECT_EQ(top.size(), before + 1);
  EXPECT_EQ(NameOf(top.back().Get()), "Common1-2");
}

// The result document of an assembly comparison: unnumbered folders, the features coloured as
// the settings say, the temporary bodies hidden; a second save changes nothing (7).
TEST_F(VolumeSaveTest, ResultDocumentOfAnAssemblyComparison) {
  OpenAssembliesAsParts(m_doc1, m_doc2);
  ASSERT_FALSE(HasFatalFailure());
  auto* set = new CDiffSet(false, nullptr);
  set->SetDocs(m_doc1, m_doc2);
  m_pTheApp->AddDiffSet(set);
  ASSERT_EQ(RunVolumeComparison(*set, m_doc1, m_doc2, mil_transform::identity()), qmnvtVolumeDone);
  CAddInDoc* result = set->GetResultDoc();
  ASSERT_NE(result, nullptr);
  set->ShowIntersectBodies(true);
  ASSERT_FALSE(platform::ShownBodies(result->GetModelDoc()).empty());
  ASSERT_EQ(set->SaveResultsToVolDoc(), qmnvtSaveDone);
  EXPECT_TRUE(set->m_bResultsSaved);
  EXPECT_TRUE(platform::ShownBodies(result->GetModelDoc()).empty()) << "the features show the results now";
  std::vector<com::ComPtr<IFeature>> top = TopFeatures(result->GetModelDoc());
  std::map<std::string, std::vector<std::string>> folders;
  for (const auto& f : top)
    if (!SubFeatures(f.Get()).empty()) folders[NameOf(f.Get())] = Names(SubFeatures(f.Get()));
  struct Expected {
    const char* folder;
    size_t count;
    COLORREF colour;
  };
  const Expected sets[] = {{"Common", set->GetCommonBodies().size(), 0x808000},
                           {"Own material", set->GetAmBBodies().size(), 0xE10000},
                           {"Other material", m_doc2->GetSubtractBodies().size(), 0x404080}};
  for (const Expected& e : sets) {
    if (e.count == 0) {
      EXPECT_EQ(folders.count(e.folder), 0u) << "no folder for an empty set: " << e.folder;
      continue;
    }
    ASSERT_EQ(folders.count(e.folder), 1u) << e.folder;
    ASSERT_EQ(folders[e.folder].size(), e.count) << e.folder;
    for (size_t i = 0; i < e.count; ++i) {
      const std::string name = std::string(e.folder) + std::to_string(i + 1);
      EXPECT_EQ(folders[e.folder][i], name);
      com::ComPtr<IFeature> feature;
      result->GetPartDoc()->FeatureByName(BstrArgText(name), feature.Put());
      ASSERT_TRUE(feature) << name;
      double values[9] = {};
      feature->GetMaterialPropertyValues(values);
      EXPECT_NEAR(values[0], (e.colour & 0xFF) / 255.0, 1e-12) << name;
      EXPECT_NEAR(values[1], ((e.colour >> 8) & 0xFF) / 255.0, 1e-12) << name;
      EXPECT_NEAR(values[2], ((e.colour >> 16) & 0xFF) / 255.0, 1e-12) << name;
    }
  }
  const size_t features = top.size();
  EXPECT_EQ(set->SaveResultsToVolDoc(), qmnvtSaveAlreadySaved);
  EXPECT_EQ(TopFeatures(result->GetModelDoc()).size(), features);
}

// One file in two configurations: both sets go into document 1, each group folder present only
// in its own configuration.
TEST_F(VolumeSaveTest, OneFileInTwoConfigurations) {
  CDiffSet* set = Compare(CopySample("bracket.crvprt"), CopySampleAs("bracket.crvprt", "bracket-plain.crvprt"), "Plain");
  ASSERT_NE(set, nullptr);
  SetSameFileComparison(true);
  bool yes = true;
  ASSERT_EQ(set->SaveResultsToDoc1(yes, yes, yes, true), qmnvtSaveDone);
  std::vector<com::ComPtr<IFeature>> top = TopFeatures(m_doc1->GetModelDoc());
  ASSERT_GE(top.size(), 2u);
  const com::ComPtr<IFeature>& forDefault = top[top.size() - 2];
  const com::ComPtr<IFeature>& forPlain = top.back();
  EXPECT_EQ(NameOf(forDefault.Get()), "Volume results for Config-Default");
  EXPECT_EQ(NameOf(forPlain.Get()), "Volume results for Config-Plain");
  auto suppressed = [](IFeature* f, const char* configuration) {
    VARIANT_BOOL s = VARIANT_FALSE;
    f->IsSuppressedIn(BstrArgText(configuration), &s);
    return s != VARIANT_FALSE;
  };
  EXPECT_FALSE(suppressed(forDefault.Get(), "Default"));
  EXPECT_TRUE(suppressed(forDefault.Get(), "Plain"));
  EXPECT_TRUE(suppressed(forPlain.Get(), "Default"));
  EXPECT_FALSE(suppressed(forPlain.Get(), "Plain"));
  // The second set is numbered on: its folders carry 2, and its own material is B - A.
  const auto plainFolders = SubFeatures(forPlain.Get());
  ASSERT_FALSE(plainFolders.empty());
  EXPECT_EQ(NameOf(plainFolders[0].Get()), "Common2");
  for (const auto& folder : plainFolders)
    for (const auto& feature : SubFeatures(folder.Get())) EXPECT_TRUE(suppressed(feature.Get(), "Default"));
}

// A stop from the progress window while the features are made ends the save with 2; what was
// made until then stays.
TEST_F(VolumeSaveTest, AStopEndsTheSave) {
  CDiffSet* set = Compare(CopySample("plate-a.crvprt"), CopySample("plate-b.crvprt"));
  ASSERT_NE(set, nullptr);
  ASSERT_GT(set->GetCommonBodies().size() + set->GetAmBBodies().size(), 1u);
  qmMultiProgressIndicator::EnableWindow(true);
  platform::requestlog::SetObserver(
      [](std::string_view name, void*) {
        if (name != "IPartDoc::CreateFeatureFromBody3") return;
        if (qmMultiProgressDlg* window = qmMultiProgressIndicator::GetWindow()) window->OnCancel();
      },
      nullptr);
  bool yes = true;
  const int result = set->SaveResultsToDoc1(yes, yes, yes, false);
  platform::requestlog::SetObserver(nullptr, nullptr);
  qmMultiProgressIndicator::EnableWindow(false);
  EXPECT_EQ(result, qmnvtSaveStopped);
  EXPECT_EQ(set->GetCommonFeatures().size(), 1u) << "the first feature was made before the stop";
  EXPECT_EQ(qmMultiProgressIndicator::GetDepth(), 0);
}

// Saved results keep the document from being reloaded when the comparison closes, though the
// diff set releases its features first.
TEST_F(VolumeSaveTest, SavedResultsSurviveTheClosingOfTheComparison) {
  CDiffSet* set = Compare(CopySample("plate-a.crvprt"), CopySample("plate-b.crvprt"));
  ASSERT_NE(set, nullptr);
  m_doc1->RecordState();
  m_doc2->RecordState();
  bool no = false, yes = true;
  ASSERT_EQ(set->SaveResultsToDoc1(no, no, yes, false), qmnvtSaveDone);
  m_pTheApp->GetQMAdmin()->SetToolRunning(2);
  const size_t before = TopFeatures(m_doc1->GetModelDoc()).size();
  const size_t other = TopFeatures(m_doc2->GetModelDoc()).size();
  m_pTheApp->DeleteDiffSet(set);
  EXPECT_EQ(TopFeatures(m_doc1->GetModelDoc()).size(), before) << "document 1 kept its saved results";
  EXPECT_EQ(NameOf(TopFeatures(m_doc1->GetModelDoc()).back().Get()), "Volume results1");
  EXPECT_EQ(TopFeatures(m_doc2->GetModelDoc()).size(), other);
}

}  // namespace
}  // namespace halvory::test
