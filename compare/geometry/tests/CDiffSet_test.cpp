// A comparison's life on real parts: what its construction blocks, what its destruction puts
// back and in which order, and the views of the compared documents kept in step.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/CFaceComparison.h"
#include "compare/geometry/CGraphicsView.h"
#include "compare/geometry/qmnvtCvFace.h"
#include "compare/geometry/tests/NuvantaFixture.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/BstrArg.h"
#include "platform/host/IBody2.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IFace2.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelView.h"
#include "platform/host/IPartDoc.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
namespace requestlog = platform::requestlog;

using Nine = std::array<double, 9>;

// Returns an empty list for a document without a part or when the enumeration fails. Callers that
// take front() therefore rely on a part with at least one body.
std::vector<com::ComPtr<IBody2>> SolidBodies(CAddInDoc* doc) {
  std::vector<com::ComPtr<IBody2>> out;
  com::ComPtr<IEnumBodies2> bodies;
  if (!doc->GetPartDoc() || FAILED(doc->GetPartDoc()->EnumBodies2(0, bodies.Put())) || !bodies) return out;
  IBody2* body = nullptr;
  long got = 0;
  // Asks for one body at a time and stops unless the call succeeds, reports one body and delivers
  // a pointer, so a half-answered request adds nothing to the list.
  while (bodies->Next(1, &body, &got) == S_OK && got == 1 && body) {
    out.emplace_back(body);
    // Next hands over a reference and the list entry holds its own, so the one from the
    // enumeration is given back here.
    body->Release();
    body = nullptr;
  }
  return out;
}

// The reference to the copy passes to the caller; the tests put it straight into a body list of
// the comparison or of a document. The pointer stays null if the copy fails.
IBody2* CopyOfFirstBody(CAddInDoc* doc) {
  IBody2* copy = nullptr;
  SolidBodies(doc).front()->ICopy(&copy);
  return copy;
}

// Zero stands for a document that is not blocked; the tests compare against that rather than
// against a particular blocking state.
long Blocking(CAddInDoc* doc) {
  long state = 0;
  doc->GetModelDoc()->GetBlockingState(&state);
  return state;
}

std::string ActiveTitle(ICorvane* host) {
  com::ComPtr<IModelDoc> active;
  host->GetActiveDoc(active.Put());
  BSTR title = nullptr;
  if (active) active->GetTitle(&title);
  return TakeText(title);
}

// A total of zero proves all three lists empty, since no size is negative.
int ListTotal(CAddInDoc* doc) {
  return doc->GetSameFaces().GetSize() + doc->GetNewFaces().GetSize() + doc->GetChangedFaces().GetSize();
}

// Holds three open parts: the first two are compared, the third is a bystander or the result
// document. The pointers are borrowed, so a test that has a document closed must reset m_doc3
// before using it again.
class DiffSetTest : public NuvantaTest {
 protected:
  void OpenParts() {
    // Boxes: every redraw of the views meshes the documents again.
    host::HostDocument* a = Open(WriteBoxPart("first.crvprt", 0.02, 0.02, 0.02));
    // Differs from the first box in height alone, 0.03 against 0.02, which gives the comparison
    // changed faces to find. The third box has the first one's size.
    host::HostDocument* b = Open(WriteBoxPart("second.crvprt", 0.02, 0.02, 0.03));
    m_second = b;
    m_thirdPath = WriteBoxPart("box.crvprt", 0.02, 0.02, 0.02);
    m_third = Open(m_thirdPath);
    // The parts are open already, so it is the start that wraps them; before it WrapperOf would
    // have nothing to return.
    ASSERT_TRUE(StartTool());
    m_doc1 = WrapperOf(a);
    m_doc2 = WrapperOf(b);
    m_doc3 = WrapperOf(m_third);
    ASSERT_NE(m_doc1, nullptr);
    ASSERT_NE(m_doc2, nullptr);
    ASSERT_NE(m_doc3, nullptr);
  }
  qmcvAdminInterface* Admin() { return m_pTheApp->GetQMAdmin(); }

  host::HostDocument* m_second = nullptr;
  host::HostDocument* m_third = nullptr;
  std::string m_thirdPath;
  CAddInDoc* m_doc1 = nullptr;
  CAddInDoc* m_doc2 = nullptr;
  CAddInDoc* m_doc3 = nullptr;
};

// The parameter is the value given to m_bSaveFaceColors: true keeps the comparison's colours on
// the faces, false drops them.
class DiffSetClosing : public DiffSetTest, public ::testing::WithParamInterface<bool> {};

// Construction blocks tool 2 and marks it running; destruction gives back the toggles, keeps
// or drops the comparison's colours, erases the result bodies, restores the materials,
// unblocks, ends tool 2 and deletes the temporary copies.
TEST_P(DiffSetClosing, PutsBackWhatTheComparisonChanged) {
  const bool keepColours = GetParam();
  OpenParts();
  ASSERT_NE(Admin(), nullptr);
  // Without this the check after construction could pass on a flag left over from before.
  ASSERT_FALSE(Admin()->GetToolRunning(2));
  // A temporary copy the tool opened.
  const CString original(WriteBoxPart("copied.crvprt", 0.01, 0.01, 0.01).c_str());
  // CopyRenameFile changes its argument to the path of the new file, so the original path is kept
  // in a variable of its own.
  CString copy = original;
  CString suffix("c");
  ASSERT_EQ(m_pTheApp->CopyRenameFile(copy, suffix), 1);
  long errors = 0;
  qmError_e error = qmErrNone;
  CAddInDoc* copied = m_pTheApp->OpenDoc(copy, errors, error, CString(), true);
  ASSERT_NE(copied, nullptr);
  copied->SetOriginalPath(original);
  ASSERT_TRUE(fs::exists(copy.str()));

  // Read before the comparison touches anything, as the reference for the values expected after
  // closing.
  const bool toggle31 = m_doc1->GetUserPreferenceToggle(31);
  const bool toggle32 = m_doc1->GetUserPreferenceToggle(32);
  CDiffSet* set = new CDiffSet(false, nullptr);
  EXPECT_TRUE(Admin()->GetToolRunning(2));
  EXPECT_NE(Blocking(m_doc1), 0);
  // The set has been given no documents yet, and document 3 never joins the comparison, but both
  // are blocked: blocking goes by what is open, not by the compared pair.
  EXPECT_NE(Blocking(m_doc3), 0);
  m_pTheApp->AddDiffSet(set);
  ASSERT_EQ(RunFaceComparison(*set, m_doc1, m_doc2), qmnvtFaceRunDone);
  set->m_FaceDiffStatus = DiffStatusDone;
  set->m_bSaveFaceColors = keepColours;
  for (CAddInDoc* doc : {m_doc1, m_doc2}) {
    // Saving has to come before the two clearing calls, or the cleared values would be recorded
    // and later put back as if they were the user's.
    doc->SaveToggles();
    doc->ClearToggle31();
    doc->ClearToggles32And33();
    doc->SetComparisonMade(true);
    doc->ApplyFaceColours();
  }
  EXPECT_FALSE(m_doc1->GetUserPreferenceToggle(31));

  // Result bodies shown in both parts, the compared bodies made transparent.
  set->GetCommonBodies().push_back(CopyOfFirstBody(m_doc1));
  set->GetAmBBodies().push_back(CopyOfFirstBody(m_doc1));
  set->GetAmBBodyCopies().push_back(CopyOfFirstBody(m_doc1));
  m_doc2->GetSubtractBodies().push_back(CopyOfFirstBody(m_doc2));
  m_doc2->GetSubtractBodyCopies().push_back(CopyOfFirstBody(m_doc2));
  set->ShowIntersectBodies(true);
  set->ShowPart1SubtractBodies(true);
  set->ShowPart2SubtractBodies(true);
  // A body shows in one document at a time: the common bodies end up in document 2.
  EXPECT_EQ(platform::ShownBodies(m_doc1->GetPartDoc()).size(), 2u);
  // Five bodies were put into the lists: one common, and for each part a subtract body and its
  // copy. The shown counts, 2 and 3, account for all of them.
  EXPECT_EQ(platform::ShownBodies(m_doc2->GetPartDoc()).size(), 3u);
  // This material is made up and not read from the body, so finding it on the body after closing
  // proves that the recorded values were written back.
  const Nine material{0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.0, 0.9};
  set->m_Doc1Material.assign(material.begin(), material.end());
  set->MakeBodiesTransparent();
  Nine seen{};
  SolidBodies(m_doc1).front()->IGetDisplayValues(seen.data());
  // Element 7 is the transparency. It is 0.0 in the recorded material, so 0.75 can only come from
  // MakeBodiesTransparent.
  EXPECT_EQ(seen[7], 0.75);

  ASSERT_GT(m_doc1->GetChangedFaces().GetSize(), 0);
  IFace2* coloured = m_doc1->GetChangedFaces()[0]->GetFace();
  // Closing empties the face lists, and the face is examined after that, so the test holds its own
  // reference until the Release near the end.
  coloured->AddRef();
  Nine colouredValues{};
  // Success means that the face has material values of its own; the same call failing after
  // closing is how the test recognises a face without them.
  ASSERT_EQ(coloured->IGetMaterialPropertyValues2(colouredValues.data()), S_OK);

  // Destroys the comparison, so set must not be used from here on. The borrowed document wrappers
  // stay valid because their documents remain open.
  m_pTheApp->CloseCurrentDiffSet();

  EXPECT_FALSE(Admin()->GetToolRunning(2));
  EXPECT_EQ(Blocking(m_doc1), 0);
  EXPECT_EQ(Blocking(m_doc3), 0);
  EXPECT_EQ(m_doc1->GetUserPreferenceToggle(31), toggle31);
  EXPECT_EQ(m_doc1->GetUserPreferenceToggle(32), toggle32);
  EXPECT_EQ(ListTotal(m_doc1), 0);
  EXPECT_TRUE(platform::ShownBodies(m_doc1->GetPartDoc()).empty());
  EXPECT_TRUE(platform::ShownBodies(m_doc2->GetPartDoc()).empty());
  SolidBodies(m_doc1).front()->IGetDisplayValues(seen.data());
  EXPECT_EQ(seen, material) << "document 1's recorded material is back";
  Nine after{};
  const HRESULT own = coloured->IGetMaterialPropertyValues2(after.data());
  if (keepColours) {
    EXPECT_EQ(own, S_OK);
    EXPECT_EQ(after, colouredValues) << "the comparison's colour stays";
  } else {
    EXPECT_NE(own, S_OK) << "the face lost the comparison's colour";
  }
  coloured->Release();
  EXPECT_FALSE(fs::exists(copy.str())) << "the temporary copy is gone";
  EXPECT_EQ(m_pTheApp->FindDoc(copy), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Colours, DiffSetClosing, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "kept" : "dropped"; });

// The result document closed by the comparison is not brought back; one left open is
// activated, and the document that was active before comes back afterwards.
TEST_F(DiffSetTest, ClosedResultDocumentIsNotActivatedAgain) {
  OpenParts();
  // The first round closes the result document. The second therefore opens a new one, box0.crvprt,
  // since close is false there, and the third uses that one again.
  struct Case {
    bool close;
    bool resultActive;
  } cases[] = {{true, true}, {false, true}, {false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "close " << c.close << ", result active " << c.resultActive);
    if (!m_doc3) {
      m_thirdPath = WriteBoxPart("box" + std::to_string(c.close) + ".crvprt", 0.02, 0.02, 0.02);
      m_third = Open(m_thirdPath);
      m_doc3 = WrapperOf(m_third);
      ASSERT_NE(m_doc3, nullptr);
    }
    // Each round needs a new set because closing the comparison destroys the previous one.
    CDiffSet* set = new CDiffSet(true, nullptr);
    set->SetDocs(m_doc1, m_doc2);
    set->SetResultDoc(m_doc3);
    set->m_bCloseVolDoc = c.close;
    m_pTheApp->AddDiffSet(set);
    m_pTheApp->ActivateDoc(c.resultActive ? m_doc3 : m_doc1);
    const std::string before = ActiveTitle(m_host.Get());
    // Recording starts after the test's own ActivateDoc, so the log holds only what closing the
    // comparison asks of the host.
    requestlog::Scope log;
    m_pTheApp->CloseCurrentDiffSet();
    const std::vector<std::string> names = requestlog::Names();
    if (c.close) {
      EXPECT_EQ(m_pTheApp->FindDoc(CString(m_thirdPath.c_str())), nullptr) << "the result document was closed";
      // Only the requests from the first CloseDoc onward count. An activation before the document
      // is closed is allowed; one after it would be reaching for a document that is gone.
      const auto closed = std::find(names.begin(), names.end(), "ICorvane::CloseDoc");
      ASSERT_NE(closed, names.end());
      EXPECT_EQ(std::count(closed, names.end(), std::string("ICorvane::ActivateDoc3")), 0);
      // The wrapper went with its document; the null makes the next round open a replacement.
      m_doc3 = nullptr;
    } else {
      // Holds whichever document was active: closing may activate the result document in between,
      // but the earlier one has to be in front again at the end.
      EXPECT_EQ(ActiveTitle(m_host.Get()), before);
      EXPECT_NE(m_pTheApp->FindDoc(CString(m_thirdPath.c_str())), nullptr);
    }
  }
}

// ---- Views ----------------------------------------------------------------------------------

class ViewSyncTest : public DiffSetTest {
 protected:
  // Leaves three documents displayed under the identity alignment with synchronisation on, so a
  // change in one view reaches the other two. The application holds the set after AddDiffSet, and
  // the tests do not delete it.
  void SetUp() override {
    DiffSetTest::SetUp();
    OpenParts();
    m_set = new CDiffSet(true, nullptr);
    m_set->SetDocs(m_doc1, m_doc2);
    m_set->SetResultDoc(m_doc3);
    m_set->m_bDoViewSynch = true;
    m_pTheApp->AddDiffSet(m_set);
    m_set->SetupDocumentsForDisplay(mil_transform::identity());
  }
  // Gives null when the document has no active view or one of another class. Orientation uses the
  // result unchecked, so it needs a document whose view is open.
  static CGraphicsView* ViewOf(CAddInDoc* doc) { return dynamic_cast<CGraphicsView*>(doc->GetActiveView()); }
  static std::array<double, 16> Orientation(CAddInDoc* doc) {
    std::array<double, 16> o{};
    ViewOf(doc)->GetModelView()->GetOrientation(o.data());
    return o;
  }
  // A turn of the view about the axis (1, 1, 0) by 0.4 radians.
  static std::array<double, 16> Turned() {
    const mil_matrix m = mil_matrix::rotation(0.4, {1, 1, 0});
    std::array<double, 16> o{};
    // The rotation fills the first three places of each row of four, so element (1, 2) lands at
    // index 6. The fourth places and the last row stay zero, apart from the 1 at index 15.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) o[size_t(i * 4 + j)] = m.m[i][j];
    o[15] = 1.0;
    return o;
  }

  CDiffSet* m_set = nullptr;
};

TEST_F(ViewSyncTest, AChangedViewIsCopiedOntoTheOthersOnce) {
  ASSERT_NE(ViewOf(m_doc1), nullptr);
  IModelView* source = ViewOf(m_doc1)->GetModelView();
  const std::array<double, 16> turned = Turned();
  const double translation[3] = {0.01, -0.02, 0.03};
  requestlog::Scope log;
  ASSERT_EQ(source->SetScale(2.5), S_OK);
  ASSERT_EQ(source->SetTranslation(translation), S_OK);
  // Forgets whatever the scale and translation changes caused, so the count below belongs to the
  // orientation change alone: one request on the source and one each on documents 2 and 3.
  requestlog::Clear();
  ASSERT_EQ(source->SetOrientation(turned.data()), S_OK);
  // The test's request and one per other document: the changes the copying makes fire view
  // events that start no synchronisation of their own.
  EXPECT_EQ(requestlog::Count("IModelView::SetOrientation"), 3);
  for (CAddInDoc* doc : {m_doc2, m_doc3}) {
    EXPECT_EQ(Orientation(doc), turned) << "equal alignments copy the orientation unchanged";
    double scale = 0, moved[3] = {};
    ViewOf(doc)->GetModelView()->GetScale(&scale);
    ViewOf(doc)->GetModelView()->GetTranslation(moved);
    EXPECT_EQ(scale, 2.5);
    EXPECT_EQ(moved[2], 0.03);
  }
  // The wrapper's transform follows its view: rotation rows, translation, scale.
  const mil_transform& transform = ViewOf(m_doc2)->GetTransform();
  EXPECT_EQ(transform.get_scale(), 2.5);
  EXPECT_EQ(transform.get_translation().y, -0.02);
  EXPECT_EQ(transform.get_matrix().m[0][1], turned[1]);
  // The flag has to be down again once copying ends, or later changes would be taken for part of
  // the same synchronisation.
  EXPECT_FALSE(m_set->m_bSyncing);

  // Without automatic synchronisation, or with synchronisation off, nothing follows.
  for (int pass = 0; pass < 2; ++pass) {
    // Each pass turns off one switch and leaves the other on: automatic synchronisation in the
    // first, view synchronisation in the second. Either one alone must stop the copying.
    m_set->m_bAutoSync = pass != 0;
    m_set->m_bDoViewSynch = pass == 0;
    const std::array<double, 16> before = Orientation(m_doc2);
    const std::array<double, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ASSERT_EQ(source->SetOrientation(identity.data()), S_OK);
    EXPECT_EQ(Orientation(m_doc2), before);
    // Puts the source back, so the identity set in the second pass is a real change again.
    ASSERT_EQ(source->SetOrientation(turned.data()), S_OK);
  }
}

TEST_F(ViewSyncTest, DifferentAlignmentsTurnTheAxes) {
  // Document 2 turned a quarter about z: the source's x axis becomes the target's y axis.
  m_doc2->SetTransform(mil_transform::rotation(M_PI / 2, {0, 0, 1}));
  const std::array<double, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  ASSERT_EQ(ViewOf(m_doc1)->GetModelView()->SetOrientation(identity.data()), S_OK);
  const std::array<double, 16> o = Orientation(m_doc2);
  // A quarter turn about z has the rows (0, -1, 0), (1, 0, 0) and (0, 0, 1), read here at indices
  // 0, 1, 4 and 10. The cosine of M_PI / 2 is about 6e-17 in doubles, not zero, hence the
  // tolerance.
  EXPECT_NEAR(o[0], 0.0, 1e-12);
  EXPECT_NEAR(o[4], 1.0, 1e-12);
  EXPECT_NEAR(o[1], -1.0, 1e-12);
  EXPECT_NEAR(o[10], 1.0, 1e-12);
  EXPECT_EQ(o[15], 1.0);
  EXPECT_EQ(Orientation(m_doc3), identity) << "the result document keeps its equal alignment";
}

TEST_F(ViewSyncTest, AViewIsNeverCopiedOntoItself) {
  CGraphicsView* first = ViewOf(m_doc1);
  requestlog::Scope log;
  first->SyncWith(first);
  // Not even a reading request is allowed: the wrapper must recognise itself before it asks the
  // host for anything.
  EXPECT_TRUE(requestlog::Names().empty()) << ::testing::PrintToString(requestlog::Names());
  // A second wrapper of the same host view is the same view too.
  IModelView* view = first->GetModelView();
  // This reference is meant for the second wrapper, which gets the pointer through Attach; the
  // test does not release it itself.
  view->AddRef();
  auto* second = new CGraphicsView(m_doc1);
  second->Attach(view, m_doc1);
  requestlog::Clear();
  second->SyncWith(first);
  // The two wrappers are different objects, so comparing their addresses would not be enough: the
  // shared host view has to be recognised.
  EXPECT_EQ(requestlog::Count("IModelView::SetOrientation"), 0);
  delete second;
}

TEST_F(ViewSyncTest, ASecondWrapperOfAWindowLeavesTheFirstInTheMap) {
  CGraphicsView* first = ViewOf(m_doc1);
  const long window = first->GetViewWindow();
  ASSERT_EQ(CCvGraphicsView::FromViewWindow(window), first);
  IModelView* view = first->GetModelView();
  view->AddRef();
  auto* second = new CGraphicsView(m_doc1);
  second->Attach(view, m_doc1);
  EXPECT_EQ(CCvGraphicsView::FromViewWindow(window), first);
  // Both wrappers carry the same window number, so removing the map entry by number alone would
  // take the first one's entry away here.
  delete second;
  EXPECT_EQ(CCvGraphicsView::FromViewWindow(window), first) << "deleting the second keeps the first's entry";
}

TEST_F(ViewSyncTest, AClosedViewLeavesItsDocumentAndTheOthersStillFollow) {
  host::HostModelView* going = m_third->ActiveView();
  ASSERT_NE(going, nullptr);
  // Read before the destroy event, because afterwards the document has no view left to ask.
  const long window = ViewOf(m_doc3)->GetViewWindow();
  going->Fire(host::kViewEventDestroy);
  EXPECT_TRUE(m_doc3->GetViewList().empty());
  EXPECT_EQ(CCvGraphicsView::FromViewWindow(window), nullptr);
  requestlog::Scope log;
  const std::array<double, 16> turned = Turned();
  ASSERT_EQ(ViewOf(m_doc1)->GetModelView()->SetOrientation(turned.data()), S_OK);
  EXPECT_EQ(Orientation(m_doc2), turned);
  // One request on the source and one on document 2; with document 3's view still open there would
  // be three.
  EXPECT_EQ(requestlog::Count("IModelView::SetOrientation"), 2);
}

TEST_F(ViewSyncTest, AShortViewEventLeavesTheTransform) {
  CGraphicsView* view = ViewOf(m_doc2);
  const double scale = view->GetTransform().get_scale();
  const double translation = view->GetTransform().get_translation().x;
  // Keeps copying between the views out of the test, so only the events fired below could alter
  // this transform.
  m_set->m_bAutoSync = false;
  for (int count : {0, 5, 12}) {
    SAFEARRAY* values = SafeArrayCreateVector(VT_R8, 0, ULONG(count));
    for (LONG i = 0; i < count; ++i) {
      double v = 7.0;
      // Every element is 7.0, so an event applied in part would show up as a 7 in the scale or the
      // translation. With a count of 0 the loop is skipped and the event carries an empty array.
      SafeArrayPutElement(values, &i, &v);
    }
    host::HostModelView* hostView = m_second->ActiveView();
    ASSERT_NE(hostView, nullptr);
    hostView->Fire(host::kViewEventChange, {com::Variant::Array(values, VT_R8)});
    EXPECT_EQ(view->GetTransform().get_scale(), scale) << count;
    EXPECT_EQ(view->GetTransform().get_translation().x, translation) << count;
  }
}

}  // namespace
}  // namespace halvory::test
