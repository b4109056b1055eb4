// The assembly check on the generated mirror assembly: which components pair across the Right
// Plane, which stay alone, the hidden one left out, a component pairing only when every body
// has a partner of its own, and sub-assemblies reported as their top-level component on demand.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "framework/BstrArg.h"
#include "framework/tests/ModelDocFixture.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc2.h"
#include "tools/symmetry/MirelleExport.h"
#include "platform/host/IComponent2.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IMathUtility.h"
#include "tools/symmetry/qmmrlApp.h"
#include "tools/symmetry/qmmrlCvAsmDoc.h"
#include "tools/symmetry/qmPMPageMirelle.h"
#include "tools/symmetry/qmmrlResultNodes.h"
#include "tools/symmetry/qmmrlDoc.h"
#include "tools/symmetry/qmmrlMirelleAsm.h"
#include "tools/symmetry/tests/SymmetryFixture.h"

namespace halvory::test {

using com::ComPtr;

namespace {

std::string ComponentName(IComponent2* c) {
  BSTR name = nullptr;
  if (c) c->GetName2(&name);
  return TakeText(name);
}

std::set<std::string> ComponentNames(const std::vector<IComponent2*>& list) {
  std::set<std::string> names;
  for (IComponent2* c : list) names.insert(ComponentName(c));
  return names;
}

std::set<std::pair<std::string, std::string>> PairNames(const std::vector<std::pair<IComponent2*, IComponent2*>>& list) {
  std::set<std::pair<std::string, std::string>> names;
  for (auto [u, l] : list) names.emplace(ComponentName(u), ComponentName(l));
  return names;
}

}  // namespace

class MirelleAssemblyCheckTest : public SymmetryTest {
 protected:
  // Writes the mirror assembly and opens it with the tool started; answers the tool's wrapper.
  qmmrlDoc* OpenMirrorAssembly() {
    if (!OpenMirrorAssemblySample() || StartTool() != 0) return nullptr;
    return ActiveToolDoc();
  }
  // The frame of the Right Plane: its z axis is the model's x.
  ComPtr<IMathTransform> RightPlaneFrame() {
    ComPtr<IMathUtility> maths;
    m_host->GetMathUtility(maths.Put());
    const double values[16] = {0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    ComPtr<IMathTransform> frame;
    maths->CreateTransform(values, frame.Put());
    return frame;
  }
  static void Run(qmmrlMirelleAsm& engine) {
    ASSERT_TRUE(engine.PrepareBodies());
    ASSERT_TRUE(engine.TransformToPlane());
    ASSERT_TRUE(engine.SortBySide());
    ASSERT_TRUE(engine.MirrorUpperSide());
    ASSERT_TRUE(engine.CompareSides());
    ASSERT_TRUE(engine.RestoreBodies());
    ASSERT_TRUE(engine.ReportResults());
  }
};

TEST_F(MirelleAssemblyCheckTest, ComponentsPairAcrossTheRightPlane) {
  qmmrlDoc* doc = OpenMirrorAssembly();
  ASSERT_NE(doc, nullptr);
  ComPtr<IMathTransform> frame = RightPlaneFrame();
  qmmrlMirelleAsm engine(nullptr, frame.Get());
  Run(engine);

  EXPECT_EQ(ComponentNames(engine.GetUpperComponents()), (std::set<std::string>{"mirror-wedge-1", "mirror-block-1", "mirror-duo-1",
                                                                        "mirror-wedge-2", "mirror-block-6"}));
  EXPECT_EQ(ComponentNames(engine.GetLowerComponents()),
            (std::set<std::string>{"mirror-wedge-left-1", "mirror-block-2", "mirror-duo-odd-1", "mirror-block-5"}));
  EXPECT_EQ(ComponentNames(engine.GetAcrossComponents()), (std::set<std::string>{"mirror-block-3"}));
  EXPECT_EQ(PairNames(engine.GetPairs()), (std::set<std::pair<std::string, std::string>>{
                                          {"mirror-wedge-1", "mirror-wedge-left-1"},
                                          {"mirror-block-1", "mirror-block-2"},
                                          {"mirror-block-6", "mirror-block-5"}}));
  // The two-body components: the tall second body has no partner, so neither pairs; the wedge
  // without partner and the block across the plane stay alone; the hidden block is nowhere.
  EXPECT_EQ(ComponentNames(engine.GetUnpaired()),
            (std::set<std::string>{"mirror-block-3", "mirror-duo-odd-1", "mirror-duo-1", "mirror-wedge-2"}));
  for (const auto* list : {&engine.GetUpperComponents(), &engine.GetLowerComponents(), &engine.GetUnpaired()})
    EXPECT_EQ(ComponentNames(*list).count("mirror-block-4"), 0u);

  qmmrlAssemblyResults& r = engine.GetResults();
  ASSERT_EQ(r.nPairs, 3);
  ASSERT_EQ(r.nUnpaired, 4);
  for (int i = 0; i < r.nPairs; ++i) {
    EXPECT_EQ(r.upper[i].kind, COMPONENT_SYMMETRIC);
    EXPECT_EQ(r.partners[i].kind, COMPONENT_SYMMETRIC);
    EXPECT_EQ(r.upper[i].component, engine.GetPairs()[size_t(i)].first);
  }
  for (int i = 0; i < r.nUnpaired; ++i) EXPECT_EQ(r.unpaired[i].kind, COMPONENT_UNSYMMETRIC);
}

TEST_F(MirelleAssemblyCheckTest, SubAssembliesCountAsTheirTopLevelComponentOnDemand) {
  qmmrlDoc* doc = OpenMirrorAssembly();
  ASSERT_NE(doc, nullptr);
  g_pToolApp->GetSettings()->TreatSubAsmAsComponent = -1;
  ComPtr<IMathTransform> frame = RightPlaneFrame();
  qmmrlMirelleAsm engine(nullptr, frame.Get());
  Run(engine);
  EXPECT_EQ(PairNames(engine.GetPairs()), (std::set<std::pair<std::string, std::string>>{
                                          {"mirror-wedge-1", "mirror-wedge-left-1"},
                                          {"mirror-block-1", "mirror-block-2"},
                                          {"mirror-sub-1", "mirror-block-5"}}));
  EXPECT_EQ(ComponentNames(engine.GetUnpaired()),
            (std::set<std::string>{"mirror-block-3", "mirror-duo-odd-1", "mirror-duo-1", "mirror-wedge-2"}));
}

}  // namespace halvory::test

namespace halvory::test {

// A component pairs only when each of its bodies has a partner body of its own.
TEST_F(MirelleAssemblyCheckTest, EachBodyNeedsAPartnerOfItsOwn) {
  ASSERT_NE(OpenMirrorAssembly(), nullptr);
  host::HostDocument* duo = Open(m_dir / "mirror-duo.crvprt");
  ASSERT_NE(duo, nullptr);
  ASSERT_EQ(duo->Bodies().size(), 2u);
  auto copy = [](IBody2* body) {
    IBody2* c = nullptr;
    body->ICopy(&c);
    return ComPtr<IBody2>::Attach(c);
  };
  IBody2* block = duo->Bodies()[0].Get();
  IBody2* small = duo->Bodies()[1].Get();
  ComPtr<IBody2> block2 = copy(block), block3 = copy(block), small2 = copy(small);
  struct Case {
    std::vector<IBody2*> upper, lower;
    bool match;
  };
  const Case cases[] = {
      {{block, small}, {small2.Get(), block2.Get()}, true},    // any order
      {{block, block2.Get()}, {block3.Get(), small2.Get()}, false},  // both would take the one block
      {{block, small}, {block2.Get()}, false},                  // a body more
      {{block}, {small2.Get()}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(qmmrlMirelleAsm::BodiesMatch(c.upper, c.lower), c.match);
}

}  // namespace halvory::test


namespace halvory::test {

namespace {

int FeatureCount(host::HostDocument* doc) {
  ComPtr<IFeatureManager> manager;
  doc->GetFeatureManager(manager.Put());
  long n = 0;
  if (manager) manager->GetFeatureCount(VARIANT_FALSE, &n);
  return int(n);
}

std::vector<double> DocumentAppearance(host::HostDocument* doc) {
  ComPtr<IModelDocExtension> extension;
  doc->GetExtension(extension.Put());
  std::vector<double> values(9, -1.0);
  extension->GetMaterialPropertyValues(1, nullptr, values.data());
  return values;
}

}  // namespace

// The whole run from the page's document: the Right Plane picked, the assembly's own look
// replaced by the neutral one for the checks (saved once, however many checks) and given back
// when the wrapper goes; nothing is added to the assembly.
TEST_F(MirelleAssemblyCheckTest, TheDocumentRunsTheCheckAndGivesTheAssemblyItsLookBack) {
  host::HostDocument* doc = OpenMirrorAssemblySample();
  ASSERT_NE(doc, nullptr);
  const std::vector<double> own = {0.1, 0.2, 0.3, 1, 1, 0.5, 0.4, 0, 0};
  {
    ComPtr<IModelDocExtension> extension;
    doc->GetExtension(extension.Put());
    ASSERT_EQ(extension->SetMaterialPropertyValues(own.data(), 1, nullptr), S_OK);
  }
  const int features = FeatureCount(doc);
  ASSERT_EQ(StartTool(), 0);
  MirelleCommand();
  auto* tool = dynamic_cast<qmmrlCvAsmDoc*>(ActiveToolDoc());
  ASSERT_NE(tool, nullptr);
  ASSERT_NE(tool->GetPage(), nullptr);
  VARIANT_BOOL ok = VARIANT_FALSE;
  doc->SelectByID2(BstrArg(CString("Right Plane")), BstrArg(CString("PLANE")), 0, 0, 0, VARIANT_FALSE, 0, &ok);
  ASSERT_TRUE(ok);
  tool->SetDefinedBy(kReferencePlane);
  tool->GetSelections().Refresh();

  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    // The page's Check button runs the document's check and fills the result tree.
    tool->GetPage()->RunCheck();
    ASSERT_TRUE(tool->HasResults());
    EXPECT_TRUE(tool->IsAppearanceReplaced());
    const std::vector<double> shown = DocumentAppearance(doc);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(shown[size_t(i)], qmmrlCvAsmDoc::kNeutralAppearance[i], 1e-12);
    EXPECT_EQ(FeatureCount(doc), features);
  }
  // The plane's frame: its z axis square to the Right Plane, its origin on it.
  double frameValues[16];
  ASSERT_TRUE(tool->GetMirrorTransform(frameValues));
  EXPECT_NEAR(std::fabs(frameValues[6]), 1.0, 1e-12);
  EXPECT_NEAR(frameValues[7], 0.0, 1e-12);
  EXPECT_NEAR(frameValues[8], 0.0, 1e-12);
  EXPECT_NEAR(frameValues[9], 0.0, 1e-12);
  // The surface the check made lies across the Right Plane and belongs to no document.
  double box[6];
  ASSERT_NE(tool->GetTemporarySurface(), nullptr);
  tool->GetTemporarySurface()->IGetBodyBox(box);
  EXPECT_NEAR(box[0], 0, 1e-9);
  EXPECT_NEAR(box[3], 0, 1e-9);

  EndTool();
  EXPECT_EQ(DocumentAppearance(doc), own);
}

// Without an appearance of its own the assembly is never recoloured.
TEST_F(MirelleAssemblyCheckTest, AnAssemblyWithoutItsOwnLookKeepsIt) {
  host::HostDocument* doc = OpenMirrorAssemblySample();
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(StartTool(), 0);
  MirelleCommand();
  auto* tool = dynamic_cast<qmmrlCvAsmDoc*>(ActiveToolDoc());
  ASSERT_NE(tool, nullptr);
  VARIANT_BOOL ok = VARIANT_FALSE;
  doc->SelectByID2(BstrArg(CString("Right Plane")), BstrArg(CString("PLANE")), 0, 0, 0, VARIANT_FALSE, 0, &ok);
  tool->SetDefinedBy(kReferencePlane);
  tool->GetSelections().Refresh();
  ASSERT_TRUE(tool->RunCheck());
  EXPECT_FALSE(tool->IsAppearanceReplaced());
  EXPECT_EQ(DocumentAppearance(doc), std::vector<double>(9, -1.0));
  EndTool();
  EXPECT_EQ(DocumentAppearance(doc), std::vector<double>(9, -1.0));
}

}  // namespace halvory::test

#include <cstdio>
#include <fstream>

namespace halvory::test {

// cvhost on the generated mirror assembly, through the suite object's OnMirelle: the page's
// tree lists the three pairs and the four components without a partner.
TEST_F(SymmetryTest, CvhostChecksTheMirrorAssembly) {
  const std::string script = m_dir / "mirror.cvs";
  {
    std::ofstream out(script);
    out << "register ${halvory}/Ostrelo.dll\naddin Halvory.HalvoryApp\nopen ${samples}/mirror-assembly.crvasm\n"
           "call OnMirelle\npage choose 3 0\npage pick 10 plane \"Right Plane\"\npage press 4\nprint tree\n"
           "page close ok\nunload\n";
  }
  const std::string command = std::string("cd '") + HALVORY_INSTALL_DIR + "' && HALVORY_TEST_TMP='" + m_dir.Path() +
                              "' ASAN_OPTIONS=detect_leaks=0 ./cvhost --script '" + script + "' --samples '" +
                              HALVORY_BINARY_DIR + "/samples' 2>&1";
  std::ostringstream out;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.write(buffer, std::streamsize(n));
  ASSERT_EQ(pclose(pipe), 0) << out.str();
  const std::string text = out.str();
  for (const char* line :
       {"  1 Mirror pairs of components (3)\n", "      1.1.1 mirror-wedge-1@mirror-assembly\n",
        "      1.1.2 mirror-wedge-left-1@mirror-assembly\n",
        "      1.3.1 mirror-sub-1@mirror-assembly/mirror-block-6@mirror-sub\n",
        "      1.3.2 mirror-block-5@mirror-assembly\n", "  2 Components without a partner (4)\n",
        "    2.2 mirror-duo-odd-1@mirror-assembly\n", "    2.3 mirror-duo-1@mirror-assembly\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
  EXPECT_EQ(text.find("mirror-block-4"), std::string::npos) << "the hidden block takes no part";
}

}  // namespace halvory::test

#include "platform/host/IEdge.h"
#include "platform/host/IFace2.h"
#include "platform/host/ISketch.h"
#include "platform/host/ISketchManager.h"
#include "platform/host/IVertex.h"

namespace halvory::test {

namespace {

std::vector<std::string> FeatureNamesOf(host::HostDocument* doc) {
  std::vector<std::string> names;
  for (long i = 0;; ++i) {
    ComPtr<IFeature> f;
    if (FAILED(doc->FeatureByPositionReverse(i, f.Put())) || !f) break;
    BSTR name = nullptr;
    f->GetName(&name);
    names.insert(names.begin(), TakeText(name));
  }
  return names;
}

// A 3D sketch of the user's with one line; answers its name.
std::string UserSpaceSketch(host::HostDocument* doc) {
  ComPtr<ISketchManager> sketches;
  doc->QueryInterface(IID_OF(ISketchManager), reinterpret_cast<void**>(sketches.Put()));
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (!sketches || FAILED(sketches->Insert3DSketch(VARIANT_TRUE, &ok)) || !ok) return "";
  ComPtr<ISketchSegment> line;
  sketches->CreateLine(0, 0, 0, 1, 2, 3, line.Put());
  sketches->Insert3DSketch(VARIANT_TRUE, &ok);
  return FeatureNamesOf(doc).back();
}

}  // namespace

// The check traces the reference surface's corner in a 3D sketch, puts a coordinate system on it
// and takes both away again: the frame is the corner's on the Right Plane, the pairs are found,
// and the user's 3D sketches, older or newer than the check's, stay.
TEST_F(MirelleAssemblyCheckTest, TheCheckDeletesOnlyTheSketchItMade) {
  host::HostDocument* doc = OpenMirrorAssemblySample();
  ASSERT_NE(doc, nullptr);
  const std::string older = UserSpaceSketch(doc);
  ASSERT_FALSE(older.empty());
  const std::vector<std::string> before = FeatureNamesOf(doc);
  ASSERT_EQ(StartTool(), 0);
  MirelleCommand();
  auto* tool = dynamic_cast<qmmrlCvAsmDoc*>(ActiveToolDoc());
  ASSERT_NE(tool, nullptr);
  VARIANT_BOOL ok = VARIANT_FALSE;
  doc->SelectByID2(BstrArg(CString("Right Plane")), BstrArg(CString("PLANE")), 0, 0, 0, VARIANT_FALSE, 0, &ok);
  ASSERT_TRUE(ok);
  tool->SetDefinedBy(kReferencePlane);
  tool->GetSelections().Refresh();

  ASSERT_TRUE(tool->RunCheck());
  EXPECT_EQ(tool->GetSymmetricPairCount(), 3);
  EXPECT_EQ(tool->GetUnsymmetricComponentCount(), 4);
  EXPECT_EQ(FeatureNamesOf(doc), before);
  EXPECT_TRUE(tool->GetMadeSketchName().IsEmpty());

  // The frame: origin at the end of the face's first edge, x back along that edge, z square to
  // the Right Plane (the model's x), the rows orthonormal.
  double t[16];
  ASSERT_TRUE(tool->GetMirrorTransform(t));
  IFace2* face = tool->GetReferenceFace();
  ASSERT_NE(face, nullptr);
  long count = 0;
  face->GetEdgeCount(&count);
  ASSERT_EQ(count, 4);
  std::vector<IEdge*> edges(4, nullptr);
  face->GetEdges(4, edges.data());
  ComPtr<IVertex> start, end;
  edges[0]->IGetStartVertex(start.Put());
  edges[0]->IGetEndVertex(end.Put());
  for (IEdge* e : edges) e->Release();
  double s[3], e[3];
  start->IGetPoint(s);
  end->IGetPoint(e);
  const double length = std::sqrt((s[0] - e[0]) * (s[0] - e[0]) + (s[1] - e[1]) * (s[1] - e[1]) + (s[2] - e[2]) * (s[2] - e[2]));
  ASSERT_GT(length, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(t[9 + i], e[i], 1e-9);
    EXPECT_NEAR(t[i], (s[i] - e[i]) / length, 1e-9);
  }
  EXPECT_NEAR(t[9], 0.0, 1e-9);
  EXPECT_NEAR(std::fabs(t[6]), 1.0, 1e-12);
  auto dot = [&](int r, int c) { return t[3 * r] * t[3 * c] + t[3 * r + 1] * t[3 * c + 1] + t[3 * r + 2] * t[3 * c + 2]; };
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(dot(r, c), r == c ? 1.0 : 0.0, 1e-12);

  // Between the trace and the deletion the user makes a newer 3D sketch: only the check's goes,
  // with the coordinate system built on it.
  ASSERT_TRUE(tool->PrepareReferenceSurface());
  tool->BuildMirrorTransform();
  const CString made = tool->GetMadeSketchName();
  ASSERT_FALSE(made.IsEmpty());
  std::vector<std::string> during = FeatureNamesOf(doc);
  ASSERT_EQ(during.size(), before.size() + 2);
  EXPECT_TRUE(CString(during[before.size()].c_str()) == made);
  EXPECT_EQ(during.back().rfind("Coordinate System", 0), 0u);
  const std::string newer = UserSpaceSketch(doc);
  ASSERT_FALSE(newer.empty());
  tool->DeleteReferenceFeatures();
  std::vector<std::string> expected = before;
  expected.push_back(newer);
  EXPECT_EQ(FeatureNamesOf(doc), expected);
  // A second deletion finds nothing of the check's left and takes nothing.
  tool->DeleteReferenceFeatures();
  EXPECT_EQ(FeatureNamesOf(doc), expected);
  EndTool();
}

}  // namespace halvory::test
