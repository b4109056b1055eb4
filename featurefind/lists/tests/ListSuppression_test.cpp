// Suppressing and unsuppressing the chamfers, domes, drafts and simple holes the lists found, or
// those selected, through the list base's operations on the generated find/replace part: the
// counts, the tree's images, and the rebuilt volume (what Open CASCADE's pieces lose with their
// features); a stop while the features are being selected leaves the part as it was.
#include "featurefind/lists/qmChamferList.h"
#include "featurefind/lists/qmDomeList.h"
#include "featurefind/lists/qmDraftList.h"
#include "featurefind/lists/qmHoleList.h"
#include "featurefind/lists/tests/ListFixture.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISelectionMgr.h"
#include "platform/win/RequestLog.h"

#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <GProp_GProps.hxx>

namespace halvory::test {
namespace list_suppression_test {

// What the part's volume gains (a hole, a chamfer) or loses (a dome) when the feature at
// position k of its kind is suppressed: Open CASCADE's piece without it less the piece with it.
double ChamferChange(size_t k) {
  const fr::Box b = fr::ChamferPost(k);
  return b.dx * b.dy * b.dz - occt_pieces::ChamferedPost(k, fr::Chamfers()[k]);
}
double DomeChange(size_t k) {
  const auto [x, y] = fr::DomePostCentre(k);
  const double post = ShapeVolume(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, fr::kBaseThickness), gp_Dir(0, 0, 1)),
                                                     fr::kDomePostRadius, fr::kDomePostHeight)
                                .Shape());
  return post - occt_pieces::DomedPost(k, fr::Domes()[k].height);
}
double HoleChange(size_t k) {
  return 0.018 * 0.018 * fr::kBaseThickness - occt_pieces::DrilledPlate(k, fr::Holes()[k]);
}

class ListSuppressionTest : public ListTest {
 protected:
  std::vector<bool> HostSuppressed(qmFeatureList* list) {
    std::vector<bool> out;
    for (modFeature* f : list->found) out.push_back(IsFeatureSuppressed(m_doc, f->GetName().str().c_str()));
    return out;
  }
};

TEST_F(ListSuppressionTest, TheFoundAndTheSelectedFeaturesOfEachKindAreSuppressedAndComeBack) {
  struct Kind {
    const char* what;
    int slot;
    std::vector<bool> suppressed;  // in the sample, in tree order
    std::vector<std::string> select;
    double (*change)(size_t);      // null: the volume only checked coming back
  };
  auto flags = [](const auto& samples) {
    std::vector<bool> out;
    for (const auto& s : samples) out.push_back(s.suppressed);
    return out;
  };
  const Kind kinds[] = {
      {"chamfers", kChamferSlot, flags(fr::Chamfers()), {"AngleChamfer2", "VertexChamfer"}, &ChamferChange},
      {"domes", kDomeSlot, flags(fr::Domes()), {"Dome3"}, &DomeChange},
      {"drafts", kDraftSlot, flags(fr::Drafts()), {"PartingDraft"}, nullptr},
      {"holes", kHoleSlot, flags(fr::Holes()), {"NextHole", "SuppressedHole", "BlindHole1"}, &HoleChange},
  };
  double original = Volume();
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.what);
    qmFeatureList* list = m_part->GetList(kind.slot);
    ASSERT_TRUE(list);
    RunFind(list);
    const int n = list->found.GetSize();
    ASSERT_EQ(n, int(kind.suppressed.size()));
    EXPECT_EQ(RowsShownSuppressed(), kind.suppressed);
    const int before = list->CountSuppressed(2, true);
    EXPECT_EQ(list->CountSuppressed(2, false), n - before);

    // Every found feature suppressed: what the pieces lose with their features.
    double expected = original;
    if (kind.change)
      for (size_t k = 0; k < kind.suppressed.size(); ++k)
        if (!kind.suppressed[k]) expected += kind.change(k);
    RunSuppression(list, true, true);
    EXPECT_EQ(list->CountSuppressed(2, true), n);
    EXPECT_EQ(HostSuppressed(list), std::vector<bool>(size_t(n), true));
    EXPECT_EQ(RowsShownSuppressed(), std::vector<bool>(size_t(n), true));
    ExpectChanged(n - before, 2844);
    if (kind.change) {
      EXPECT_NEAR(Volume(), expected, 1e-6 * original);
    }

    // The selected ones back: only those.
    Select(list, kind.select);
    RunSuppression(list, false, false);
    std::vector<bool> back(size_t(n), true);
    for (int i = 0; i < list->selectedIndex.GetSize(); ++i) back[size_t(list->selectedIndex[i])] = false;
    EXPECT_EQ(HostSuppressed(list), back);
    EXPECT_EQ(RowsShownSuppressed(), back);
    EXPECT_EQ(list->CountSuppressed(1, false), int(kind.select.size()));
    ExpectChanged(int(kind.select.size()), 2863);

    // The rest back too, the sample's suppressed ones with them: the part as it was but for
    // those, which now add their features.
    double restored = original;
    if (kind.change)
      for (size_t k = 0; k < kind.suppressed.size(); ++k)
        if (kind.suppressed[k]) restored -= kind.change(k);
    RunSuppression(list, true, false);
    EXPECT_EQ(HostSuppressed(list), std::vector<bool>(size_t(n), false));
    EXPECT_EQ(RowsShownSuppressed(), std::vector<bool>(size_t(n), false));
    ExpectChanged(n - int(kind.select.size()), 2863);
    if (kind.change) {
      EXPECT_NEAR(Volume(), restored, 1e-6 * original);
    }
    original = Volume();
  }
  ExpectBodiesValid();
}

TEST_F(ListSuppressionTest, AStopWhileSelectingLeavesThePartAsItWas) {
  auto* list = List<qmHoleList>(kHoleSlot);
  RunFind(list);
  const double before = Volume();
  // The user presses Stop while the second hole is being selected.
  struct Stopper {
    static void Observe(std::string_view name, void* data) {
      int& selects = *static_cast<int*>(data);
      if (name == "IModelDocExtension::SelectByID2" && ++selects == 2) g_nRVNCancelRequested = 1;
    }
  };
  int selects = 0;
  platform::requestlog::SetObserver(&Stopper::Observe, &selects);
  RunSuppression(list, true, true);
  platform::requestlog::SetObserver(nullptr, nullptr);
  EXPECT_EQ(g_nRVNCancelled, 1);
  EXPECT_EQ(list->CountSuppressed(2, true), 1);
  std::vector<bool> sample;
  for (const fr::HoleSample& h : fr::Holes()) sample.push_back(h.suppressed);
  EXPECT_EQ(RowsShownSuppressed(), sample);
  long selected = -1;
  com::ComPtr<ISelectionMgr> selection;
  m_doc->AsModelDoc2()->GetSelectionManager(selection.Put());
  selection->GetSelectedObjectCount2(-1, &selected);
  EXPECT_EQ(selected, 0);
  EXPECT_NEAR(Volume(), before, 1e-12);
}

}  // namespace list_suppression_test
}  // namespace halvory::test
