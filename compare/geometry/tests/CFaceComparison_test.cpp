// The face comparison on real parts: which faces the engine found the same, changed and new,
// checked against OCCT (same faces coincide, new faces coincide with nothing of the other
// part), the face numbers, the link marks that must not stay behind, the classification,
// and the tolerances that reach the engine.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "MIL/MDLAttribDef.h"
#include "MIL/MILAttrib.h"
#include "bodydiff/BodyDiffOptions.h"
#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/CFaceComparison.h"
#include "compare/geometry/qmnvtCvFace.h"
#include "compare/geometry/tests/NuvantaFixture.h"
#include "platform/host/IBody2.h"
#include "platform/host/IEntity.h"
#include "platform/host/IFace2.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/win/RequestLog.h"
#include "ui/qmMultiProgressDlg.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
namespace requestlog = platform::requestlog;

// Largest distance from a sampled point to the other face that still counts as lying on it. It
// equals the position tolerance the runs are expected to use, 0.0001.
constexpr double kFcTestTolerance = 1e-4;

// A face as OCCT sees it: its shape (read back from the host's sheet of it), area and points.
struct FcShape {
  TopoDS_Face face;
  double area = 0.0;
  std::vector<gp_Pnt> points;
};

// Goes from the host's face to a sheet body, to BREP text, to an OCCT shape, so the check rests on
// geometry rather than on the engine's own answer. If a step fails the face stays null, and
// Coincide then returns false.
FcShape FaceShapeOf(IFace2* face) {
  FcShape out;
  com::ComPtr<IBody2> sheet;
  if (FAILED(face->ICreateSheetBody(sheet.Put())) || !sheet) return out;
  std::string text;
  if (FAILED(platform::BodyToBrepText(sheet.Get(), &text))) return out;
  std::istringstream in(text);
  TopoDS_Shape shape;
  BRep_Builder builder;
  BRepTools::Read(shape, in, builder);
  TopExp_Explorer faces(shape, TopAbs_FACE);
  if (!faces.More()) return out;
  out.face = TopoDS::Face(faces.Current());
  GProp_GProps props;
  BRepGProp::SurfaceProperties(out.face, props);
  out.area = props.Mass();
  // Meshing is only a means of getting points: the nodes of the triangulation become the samples.
  BRepMesh_IncrementalMesh mesh(out.face, 1e-3);
  TopLoc_Location where;
  Handle(Poly_Triangulation) triangles = BRep_Tool::Triangulation(out.face, where);
  if (!triangles.IsNull()) {
    const int count = triangles->NbNodes();
    // Thins the nodes to roughly ten: 4 nodes give step 1 and all 4 points, 95 nodes give step 9
    // and the 11 points 1, 10, up to 91. The lower bound of 1 keeps the loop moving when there are
    // fewer than ten. Node indexes start at 1.
    const int step = std::max(1, count / 10);
    // Nodes are stored relative to the face's location, so they have to be moved by it before they
    // can be measured against another face.
    for (int i = 1; i <= count; i += step) out.points.push_back(triangles->Node(i).Transformed(where));
  }
  return out;
}

// Every sampled point of a lies on b, and the areas are equal.
bool Coincide(const FcShape& a, const FcShape& b) {
  if (a.face.IsNull() || b.face.IsNull() || a.points.empty()) return false;
  // The point test runs one way only, so a small face lying inside a larger one would pass it;
  // equal area rules that out. The margin is relative: for faces of 0.0004 it is 4e-10.
  if (std::fabs(a.area - b.area) > 1e-6 * std::max(a.area, b.area)) return false;
  for (const gp_Pnt& p : a.points) {
    BRepExtrema_DistShapeShape distance(BRepBuilderAPI_MakeVertex(p).Vertex(), b.face);
    if (!distance.IsDone() || distance.Value() > kFcTestTolerance) return false;
  }
  return true;
}

// The caller owns a reference to each face returned and gives them back with ReleaseAll.
std::vector<IFace2*> AllFaces(CAddInDoc* doc) { return FacesOf(doc); }

void ReleaseAll(std::vector<IFace2*>& faces) {
  for (IFace2* face : faces) face->Release();
  faces.clear();
}

// Whether any face of the document carries a link mark.
bool AnyLinkMark(CAddInDoc* doc) {
  // Without a definition there is no link attribute to look for, so the answer is no.
  const MDLAttribDef* definition = GetLinkAttributeDefinition();
  if (!definition) return false;
  std::vector<IFace2*> faces = AllFaces(doc);
  bool found = false;
  for (IFace2* face : faces) {
    IEntity* entity = nullptr;
    face->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(&entity));
    MDLEntity handle(entity);
    if (entity) entity->Release();
    char* text = MILGetAttribText(handle, definition);
    // Having any text at all counts as a mark, whatever it says. The text is the caller's to free
    // with delete[], hence the release on each pass.
    found = found || text != nullptr;
    delete[] text;
  }
  ReleaseAll(faces);
  return found;
}

// Counts records, not faces: a face in two changed pairs adds two.
size_t ListSizes(CAddInDoc* doc) {
  return size_t(doc->GetSameFaces().GetSize() + doc->GetNewFaces().GetSize() + doc->GetChangedFaces().GetSize());
}

// Copy is one part under two file names, Plates two differing parts, and Disjoint two equal boxes
// set far apart. Each leads to a different status.
enum class FcPair { Copy, Plates, Disjoint };

struct FcCase {
  const char* name;
  FcPair pair;
  DiffStatus status;
};

// Opens a pair of parts, leaves their wrappers in m_doc1 and m_doc2, and offers CheckOutcome for
// the rules that hold after any finished comparison. The results are read from the same, new and
// changed lists of the two documents.
class FaceComparisonTest : public NuvantaTest {
 protected:
  void OpenPair(FcPair pair) {
    std::string first, second;
    switch (pair) {
      case FcPair::Copy:
        first = CopySample("bracket.crvprt");
        // The second copy needs another file name so that the two sides are separate documents.
        second = CopySampleAs("bracket.crvprt", "bracket-copy.crvprt");
        break;
      case FcPair::Plates:
        first = CopySample("plate-a.crvprt");
        second = CopySample("plate-b.crvprt");
        break;
      case FcPair::Disjoint: {
        first = WriteBoxPart("near.crvprt", 0.02, 0.02, 0.02);
        // Same size as the near box but with its corner at (1, 1, 1), so position alone keeps the
        // faces from coinciding.
        const TopoDS_Shape far = BRepPrimAPI_MakeBox(gp_Pnt(1, 1, 1), 0.02, 0.02, 0.02).Shape();
        second = WriteShapePart("far.crvprt", &far);
        break;
      }
    }
    OpenTwo(first, second);
  }
  void OpenTwo(const std::string& first, const std::string& second) { OpenTwoAndStart(first, second, m_doc1, m_doc2); }
  // A comparison the application owns (deleted with it).
  CDiffSet* NewSet() {
    auto* set = new CDiffSet(true, nullptr);
    m_pTheApp->AddDiffSet(set);
    return set;
  }

  // The checks every finished comparison must pass.
  void CheckOutcome() {
    SCOPED_TRACE("outcome");
    // Same and changed faces are recorded in pairs, one entry per document, so these sizes must
    // agree. New faces have no partner, and their numbers may differ.
    EXPECT_EQ(m_doc1->GetSameFaces().GetSize(), m_doc2->GetSameFaces().GetSize());
    EXPECT_EQ(m_doc1->GetChangedFaces().GetSize(), m_doc2->GetChangedFaces().GetSize());
    // Shapes are costly to read back and a face may have several records, so they are cached by
    // entity. References into a std::map stay valid when more is inserted, which lets the calls
    // below hold two results of shape at once.
    std::map<IEntity*, FcShape> shapes;
    auto shape = [&](qmnvtCvFace* record) -> const FcShape& {
      auto it = shapes.find(record->GetEntity());
      if (it == shapes.end()) it = shapes.emplace(record->GetEntity(), FaceShapeOf(record->GetFace())).first;
      return it->second;
    };
    for (int i = 0; i < m_doc1->GetSameFaces().GetSize(); ++i) {
      qmnvtCvFace* a = m_doc1->GetSameFaces()[i];
      qmnvtCvFace* b = m_doc2->GetSameFaces()[i];
      EXPECT_TRUE(Coincide(shape(a), shape(b))) << "same pair " << a->GetFaceNumber() << "/" << b->GetFaceNumber();
    }
    for (CAddInDoc* doc : {m_doc1, m_doc2}) {
      CAddInDoc* other = doc == m_doc1 ? m_doc2 : m_doc1;
      // New faces are tested against every face of the other document, not only its new ones, so a
      // match the engine put in another list is caught too.
      std::vector<IFace2*> otherFaces = AllFaces(other);
      std::vector<FcShape> otherShapes;
      for (IFace2* face : otherFaces) otherShapes.push_back(FaceShapeOf(face));
      for (qmnvtCvFace* record : doc->GetNewFaces())
        for (const FcShape& candidate : otherShapes)
          EXPECT_FALSE(Coincide(shape(record), candidate)) << "new face " << record->GetFaceNumber();
      ReleaseAll(otherFaces);

      // Each face stands in exactly one list, always under one number, and the numbers of
      // different faces differ.
      std::map<IEntity*, std::set<int>> listsOf;
      std::map<IEntity*, std::set<long>> numbersOf;
      std::map<long, std::set<IEntity*>> facesOf;
      int which = 0;
      for (auto* list : {&doc->GetSameFaces(), &doc->GetNewFaces(), &doc->GetChangedFaces()}) {
        for (qmnvtCvFace* record : *list) {
          EXPECT_EQ(record->GetDoc(), doc);
          EXPECT_GE(record->GetFaceNumber(), 21);
          // A set of list indexes, not a count: a face standing twice in the changed list still
          // gives size 1, while one in both the same and the changed list gives 2.
          listsOf[record->GetEntity()].insert(which);
          numbersOf[record->GetEntity()].insert(record->GetFaceNumber());
          facesOf[record->GetFaceNumber()].insert(record->GetEntity());
        }
        ++which;
      }
      std::vector<IFace2*> own = AllFaces(doc);
      for (IFace2* face : own) {
        IEntity* entity = nullptr;
        face->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(&entity));
        // Looking up a face that no list holds creates an empty set, so it fails here with size 0.
        // The lookup relies on the host returning the same IEntity pointer each time for one face.
        EXPECT_EQ(listsOf[entity].size(), 1u) << "a face of " << doc->GetTitle().str() << " in several lists or none";
        if (entity) entity->Release();
      }
      // By now every face of the document has an entry, so a larger map means that some record
      // refers to an entity that is not among them.
      EXPECT_EQ(listsOf.size(), own.size());
      ReleaseAll(own);
      // Checked both ways: one face may not have two numbers, and one number may not serve two
      // faces.
      for (const auto& [entity, numbers] : numbersOf) EXPECT_EQ(numbers.size(), 1u);
      for (const auto& [number, entities] : facesOf) EXPECT_EQ(entities.size(), 1u) << number;
      EXPECT_FALSE(AnyLinkMark(doc));
    }
  }

  CAddInDoc* m_doc1 = nullptr;
  CAddInDoc* m_doc2 = nullptr;
};

class FaceComparisonCases : public FaceComparisonTest, public ::testing::WithParamInterface<FcCase> {};

TEST_P(FaceComparisonCases, SortsEveryFaceAsOcctSeesIt) {
  OpenPair(GetParam().pair);
  // Not made with NewSet, because who takes the set depends on the result. After DiffStatusDone it
  // is the application's current set; otherwise the test hands it over itself further down.
  CDiffSet* set = new CDiffSet(true, nullptr);
  // The start value -2 differs from both expected results, 0 and -1, so the check also proves that
  // displayed was written.
  int status = -1, displayed = -2;
  RunFaceComparisonOnly(m_doc1, m_doc2, set, status, displayed);
  EXPECT_EQ(status, GetParam().status);
  EXPECT_EQ(set->m_FaceDiffStatus, GetParam().status);
  EXPECT_EQ(set->GetDoc1(), m_doc1);
  EXPECT_EQ(set->GetDoc2(), m_doc2);
  if (GetParam().status == DiffStatusDone) {
    EXPECT_EQ(displayed, 0);
    EXPECT_EQ(m_pTheApp->GetCurrentDiffSet(), set);
  } else {
    EXPECT_EQ(displayed, -1);
    m_pTheApp->AddDiffSet(set);
  }
  EXPECT_EQ(set->m_PosTolerance, 0.0001);
  CheckOutcome();
  switch (GetParam().pair) {
    case FcPair::Copy:
      // The run has already moved the set's status to DiffStatusNoDifference, and classifying
      // again from there gives 0 instead of judging the counts anew.
      EXPECT_EQ(ClassifyFaceResult(*set), 0) << "the status is no longer 0";
      // Together the two checks say that each face has one record and that all records are in the
      // same list.
      EXPECT_EQ(ListSizes(m_doc1), size_t(m_doc1->GetFaceCount()));
      EXPECT_EQ(m_doc1->GetSameFaces().GetSize(), m_doc1->GetFaceCount());
      break;
    case FcPair::Plates:
      // Revision B is thicker, its hole moved and its rounds larger: every face changed.
      EXPECT_GT(m_doc1->GetChangedFaces().GetSize(), 0);
      EXPECT_EQ(ClassifyFaceResult(*set), qmnvtFacesDiffer);
      break;
    case FcPair::Disjoint:
      EXPECT_EQ(m_doc1->GetNewFaces().GetSize(), 6);
      EXPECT_EQ(m_doc2->GetNewFaces().GetSize(), 6);
      EXPECT_EQ(m_doc1->GetSameFaces().GetSize() + m_doc1->GetChangedFaces().GetSize(), 0);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Pairs, FaceComparisonCases,
                         ::testing::Values(FcCase{"copy", FcPair::Copy, DiffStatusNoDifference},
                                           FcCase{"plates", FcPair::Plates, DiffStatusDone},
                                           FcCase{"disjoint", FcPair::Disjoint, DiffStatusNothingInCommon}),
                         [](const auto& info) { return std::string(info.param.name); });

// The top face of a block against the two top faces left by a groove across it: one face in
// two changed pairs stands twice under one number, and the two lists stay parallel.
TEST_F(FaceComparisonTest, FaceInTwoPairsStandsTwiceUnderOneNumber) {
  const TopoDS_Shape block = BRepPrimAPI_MakeBox(0.04, 0.02, 0.01).Shape();
  // The groove spans x 0.018 to 0.022 and sticks out of the block at both y sides and at the top,
  // so no thin skin remains. It cuts down to z 0.006 and leaves two top strips, each 0.018 wide,
  // facing the single top of the block.
  const TopoDS_Shape groove = BRepPrimAPI_MakeBox(gp_Pnt(0.018, -0.001, 0.006), 0.004, 0.022, 0.005).Shape();
  const TopoDS_Shape grooved = BRepAlgoAPI_Cut(block, groove).Shape();
  OpenTwo(WriteShapePart("block.crvprt", &block), WriteShapePart("grooved.crvprt", &grooved));
  CDiffSet* set = NewSet();
  // Peeking does not use up the number, so the first record of the run must get exactly this one.
  const long firstNumber = qmnvtCvFace::PeekFaceNumber();
  ASSERT_EQ(RunFaceComparison(*set, m_doc1, m_doc2), qmnvtFaceRunDone);
  auto& changed1 = m_doc1->GetChangedFaces();
  auto& changed2 = m_doc2->GetChangedFaces();
  ASSERT_EQ(changed1.GetSize(), changed2.GetSize());
  std::map<IEntity*, int> times;
  for (qmnvtCvFace* record : changed1) ++times[record->GetEntity()];
  IEntity* twice = nullptr;
  for (const auto& [entity, count] : times)
    if (count == 2) twice = entity;
  ASSERT_NE(twice, nullptr) << "no face of the block is in two changed pairs";
  std::set<long> numbers;
  std::set<IEntity*> partners;
  // Walks both lists with one index, since entry i of each forms a pair. The block's top must show
  // one number but two different partners.
  for (int i = 0; i < changed1.GetSize(); ++i)
    if (changed1[i]->GetEntity() == twice) {
      numbers.insert(changed1[i]->GetFaceNumber());
      partners.insert(changed2[i]->GetEntity());
    }
  EXPECT_EQ(numbers.size(), 1u);
  EXPECT_EQ(partners.size(), 2u) << "entry i of both lists is one pair";
  // Numbers are handed out from the counter, without gaps, in the order the lists are made.
  long lowest = std::numeric_limits<long>::max(), highest = 0;
  for (CAddInDoc* doc : {m_doc1, m_doc2})
    for (auto* list : {&doc->GetSameFaces(), &doc->GetNewFaces(), &doc->GetChangedFaces()})
      for (qmnvtCvFace* record : *list) {
        // One counter serves both documents, so the lowest and highest numbers are taken over all
        // six lists.
        lowest = std::min(lowest, record->GetFaceNumber());
        highest = std::max(highest, record->GetFaceNumber());
      }
  EXPECT_EQ(lowest, firstNumber);
  EXPECT_EQ(qmnvtCvFace::PeekFaceNumber(), highest + 1);
  CheckOutcome();

  // A second comparison goes on from there and appends to the lists.
  const size_t before = ListSizes(m_doc1);
  const long next = qmnvtCvFace::PeekFaceNumber();
  ASSERT_EQ(RunFaceComparison(*set, m_doc1, m_doc2), qmnvtFaceRunDone);
  EXPECT_EQ(ListSizes(m_doc1), 2 * before);
  // changed1 refers to the live list, which has doubled by now, so half its size is the index of
  // the second run's first entry: with 5 records before and 10 after, index 5. Numbering in a run
  // starts with document 1's changed faces.
  EXPECT_EQ(m_doc1->GetChangedFaces()[changed1.GetSize() / 2]->GetFaceNumber(), next)
      << "the second run's first record takes the next number";
}

// What stops a run leaves no record and no link mark behind.
enum class FcStop { EngineFails, NoFaces, Cancel };

struct FcStopCase {
  const char* name;
  FcStop stop;
  int result;
};

class FaceComparisonStops : public FaceComparisonTest, public ::testing::WithParamInterface<FcStopCase> {};

// Called by the request log for a host request. Throwing on a face's box request breaks the run
// off midway, and RunFaceComparison must turn that into a result code.
void FcThrowOnBox(std::string_view name, void*) {
  if (name == "IFace2::IGetBox") throw std::runtime_error("the host failed");
}

// Cancels through the progress window and then returns normally, so the run has to notice the
// cancellation by itself. With no window it does nothing, which is why the test enables the window
// first.
void FcCancelOnBox(std::string_view name, void*) {
  if (name != "IFace2::IGetBox") return;
  if (qmMultiProgressDlg* window = qmMultiProgressIndicator::GetWindow()) window->OnCancel();
}

TEST_P(FaceComparisonStops, LeaveNoMarkAndTheListsAsTheyWere) {
  const FcStop stop = GetParam().stop;
  if (stop == FcStop::NoFaces) {
    PartFile empty;
    const std::string path = (fs::path(m_dir.Path()) / "empty.crvprt").string();
    empty.Write(path);
    OpenTwo(CopySample("plate-a.crvprt"), path);
  } else {
    OpenPair(FcPair::Plates);
  }
  CDiffSet* set = NewSet();
  // A finished comparison first: a stopped one must leave its records alone.
  if (stop != FcStop::NoFaces) {
    ASSERT_EQ(RunFaceComparison(*set, m_doc1, m_doc2), qmnvtFaceRunDone);
  }
  // Sizes and the next face number are taken just before the stopped run, as it may neither add a
  // record nor use up a number.
  const size_t before1 = ListSizes(m_doc1), before2 = ListSizes(m_doc2);
  const long number = qmnvtCvFace::PeekFaceNumber();

  qmMultiProgressIndicator::EnableWindow(true);
  int result = -1;
  {
    // Stands in for a caller that already shows progress. The block ends its life before the depth
    // and window checks below, which expect nothing to be left.
    qmMultiProgressIndicator outer(7);
    if (stop == FcStop::EngineFails) requestlog::SetObserver(&FcThrowOnBox, nullptr);
    if (stop == FcStop::Cancel) requestlog::SetObserver(&FcCancelOnBox, nullptr);
    result = RunFaceComparison(*set, m_doc1, m_doc2);
    // Taken out before the checks, which make host requests of their own.
    requestlog::SetObserver(nullptr, nullptr);
  }
  EXPECT_EQ(result, GetParam().result);
  EXPECT_EQ(ListSizes(m_doc1), before1);
  EXPECT_EQ(ListSizes(m_doc2), before2);
  EXPECT_EQ(qmnvtCvFace::PeekFaceNumber(), number);
  EXPECT_FALSE(AnyLinkMark(m_doc1));
  EXPECT_FALSE(AnyLinkMark(m_doc2));
  EXPECT_EQ(qmMultiProgressIndicator::GetDepth(), 0);
  EXPECT_EQ(qmMultiProgressIndicator::GetWindow(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Stops, FaceComparisonStops,
                         ::testing::Values(FcStopCase{"engine_fails", FcStop::EngineFails, qmnvtFaceRunFailed},
                                           FcStopCase{"no_faces", FcStop::NoFaces, qmnvtFaceRunNoFaces},
                                           FcStopCase{"cancel", FcStop::Cancel, qmnvtFaceRunFailed}),
                         [](const auto& info) { return std::string(info.param.name); });

// The classification by the counts of document 1's new, same and changed faces and document
// 2's new faces.
struct FcCountsCase {
  int n1, n2, s1, c1;
  int expected;
};

TEST_F(FaceComparisonTest, ClassifiesByTheCounts) {
  OpenPair(FcPair::Disjoint);
  // Identical needs same faces and no new or changed ones. Nothing in common needs new faces on
  // both sides and no same or changed ones. The rest differ: {2, 0, 0, 0} lacks new faces in
  // document 2, and {0, 0, 0, 0} has no same face to call identical.
  const FcCountsCase cases[] = {
      {0, 0, 3, 0, qmnvtFacesIdentical},       {1, 0, 3, 0, qmnvtFacesDiffer},
      {0, 1, 3, 0, qmnvtFacesDiffer},          {0, 0, 3, 1, qmnvtFacesDiffer},
      {2, 2, 0, 0, qmnvtFacesNothingInCommon}, {2, 2, 0, 1, qmnvtFacesDiffer},
      {2, 2, 1, 0, qmnvtFacesDiffer},          {2, 0, 0, 0, qmnvtFacesDiffer},
      {0, 0, 0, 0, qmnvtFacesDiffer},          {0, 0, 0, 2, qmnvtFacesDiffer},
  };
  CDiffSet set(true, nullptr);
  set.SetDocs(m_doc1, m_doc2);
  auto fill = [](QMFpArray<qmnvtCvFace*>& list, int n, CAddInDoc* doc) {
    // The previous case's records are deleted before the list is emptied, so each case starts with
    // exactly n.
    for (qmnvtCvFace* face : list) delete face;
    list.RemoveAll();
    // Records without a host face are enough, since only the counts matter here; n = 3 gives the
    // numbers 21, 22 and 23.
    for (int i = 0; i < n; ++i) list.Add(new qmnvtCvFace(nullptr, 21 + i, doc));
  };
  for (const FcCountsCase& c : cases) {
    fill(m_doc1->GetNewFaces(), c.n1, m_doc1);
    fill(m_doc2->GetNewFaces(), c.n2, m_doc2);
    fill(m_doc1->GetSameFaces(), c.s1, m_doc1);
    fill(m_doc1->GetChangedFaces(), c.c1, m_doc1);
    // Set anew for each case because the previous round ended with DiffStatusFailed, which
    // outweighs any counts.
    set.m_FaceDiffStatus = DiffStatusDone;
    EXPECT_EQ(ClassifyFaceResult(set), c.expected) << c.n1 << " " << c.n2 << " " << c.s1 << " " << c.c1;
    set.m_FaceDiffStatus = DiffStatusFailed;
    EXPECT_EQ(ClassifyFaceResult(set), qmnvtFacesNotRun);
  }
  // The set lives on the stack, so it is detached from the documents before their results are
  // reset and before it goes out of scope.
  set.SetDocs(nullptr, nullptr);
  m_doc1->ResetResults();
  m_doc2->ResetResults();
}

// Stored tolerances reach the engine unchanged unless no tolerance can be that value; the
// stored value stays either way.
struct FcToleranceCase {
  // used is the expected position tolerance only; the angle has another fallback and is worked out
  // in the test.
  const char* name;
  double stored;
  double used;
};

class FaceComparisonTolerances : public FaceComparisonTest, public ::testing::WithParamInterface<FcToleranceCase> {};

TEST_P(FaceComparisonTolerances, ReachTheEngine) {
  OpenPair(FcPair::Disjoint);
  CSettingsKey* settings = m_pTheApp->GetAppSettings();
  const double stored = GetParam().stored;
  // Stored before the run, which reads the settings as it starts. Both tolerances get the same
  // value.
  settings->SetValue(kNvtPosTolerance, stored);
  settings->SetValue(kNvtAngleTolerance, stored);
  CDiffSet* set = NewSet();
  ASSERT_EQ(RunFaceComparison(*set, m_doc1, m_doc2), qmnvtFaceRunDone);
  const BodyDiffOptions& options = GetBodyDiffOptions();
  // A stored -0.5 gives 1e-9 here but 0.0001 for the position. Zero is a valid tolerance and
  // passes unchanged, hence >= and not >.
  const double angleUsed = std::isfinite(stored) && stored >= 0 ? stored : 1e-9;
  EXPECT_EQ(options.linearTolerance, GetParam().used);
  EXPECT_EQ(options.angularTolerance, angleUsed);
  EXPECT_EQ(set->m_PosTolerance, GetParam().used);
  EXPECT_TRUE(options.checkOrientation);
  EXPECT_FALSE(options.optimise);
  EXPECT_FALSE(options.compareEdges);
  EXPECT_EQ(options.minCommonAreaRatio, 0.5);
  double kept = 0.0;
  settings->GetValue(kNvtPosTolerance, kept);
  // NaN is unequal even to itself, so the comparison in the other branch would fail for a value
  // that was kept correctly.
  if (std::isnan(stored)) {
    EXPECT_TRUE(std::isnan(kept));
  } else {
    EXPECT_EQ(kept, stored);
  }
  // The options are shared by the whole process; without this reset the tolerances of one case
  // would carry over into later tests.
  GetBodyDiffOptions() = BodyDiffOptions();
}

// NaN, infinity and a negative value fall back to the default, while 0, 0.5 and 2e-7 go through as
// stored, so neither a large nor a tiny value is clamped.
INSTANTIATE_TEST_SUITE_P(
    Values, FaceComparisonTolerances,
    ::testing::Values(FcToleranceCase{"nan", std::numeric_limits<double>::quiet_NaN(), 0.0001},
                      FcToleranceCase{"infinite", std::numeric_limits<double>::infinity(), 0.0001},
                      FcToleranceCase{"negative", -0.5, 0.0001}, FcToleranceCase{"zero", 0.0, 0.0},
                      FcToleranceCase{"beyond_the_page", 0.5, 0.5}, FcToleranceCase{"small", 2e-7, 2e-7}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace halvory::test
