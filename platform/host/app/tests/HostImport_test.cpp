#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <filesystem>

#include "platform/host/app/tests/HostFixture.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
using namespace halvory::host;

// Models of Debian's occt-misc package open as parts with one imported feature per body.
class HostImport : public HostTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HostImport, OpensAsPartWithOneImportedFeaturePerBody) {
  std::string path = std::string("/usr/share/opencascade/data/") + GetParam();
  if (!fs::exists(path)) {
    GTEST_SKIP() << path << " is not installed";
  }
  long errors = -1;
  HostDocument* doc = Open(path, &errors);
  ASSERT_NE(doc, nullptr) << m_app->LastError();
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(doc->Type(), kDocPart);
  EXPECT_EQ(doc->Path(), "") << "an imported model has no host file until saved";
  EXPECT_EQ(doc->Title(), fs::path(path).stem().string());
  long bodies = 0;
  doc->GetBodyCount(kBodyAll, &bodies);
  ASSERT_GT(bodies, 0);
  long imported = 0, facesOfFeatures = 0;
  for (const auto& f : doc->Model().features)
    if (f.typeName == "Imported") {
      ++imported;
      long n = 0;
      doc->FeatureObject(f.id)->GetFaceCount(&n);
      facesOfFeatures += n;
    }
  EXPECT_EQ(imported, bodies);
  long allFaces = 0;
  for (const auto& b : doc->Bodies()) {
    long n = 0;
    b->GetFaceCount(&n);
    allFaces += n;
  }
  EXPECT_EQ(facesOfFeatures, allFaces) << "every face belongs to its body's import feature";
  // Saved as a host part, it reads back with the same bodies and features.
  Bstr to(m_dir.File("imported.crvprt"));
  long e = 0, w = 0;
  VARIANT_BOOL ok = 0;
  doc->SaveAs4(to, 0, &e, &w, &ok);
  ASSERT_EQ(ok, VARIANT_TRUE);
  const std::string saved = FormatDocumentText(doc->Model());
  m_app->CloseDocument(doc);
  HostDocument* back = Open(m_dir.File("imported.crvprt"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(long(back->Bodies().size()), bodies);
  EXPECT_EQ(FormatDocumentText(back->Model()), saved);
}

// A STEP file in millimetres opens in metres, its document in millimetres.
TEST_F(HostTest, ImportedStepKeepsItsUnit) {
  const std::string path = "/usr/share/opencascade/data/step/screw.step";
  if (!fs::exists(path)) {
    GTEST_SKIP() << path << " is not installed";
  }
  HostDocument* doc = Open(path);
  ASSERT_NE(doc, nullptr) << m_app->LastError();
  EXPECT_EQ(doc->Model().lengthUnit, 0);
  long unit = -1;
  double metres = 0;
  ASSERT_EQ(doc->GetLengthUnit(&unit, &metres), S_OK);
  EXPECT_EQ(unit, 0);
  EXPECT_EQ(metres, 0.001);
  double box[6] = {};
  doc->Bodies()[0]->IGetBodyBox(box);
  const double size = std::hypot(box[3] - box[0], box[4] - box[1], box[5] - box[2]);
  EXPECT_GT(size, 0.005) << "a screw of a few centimetres";
  EXPECT_LT(size, 0.5) << "a screw of a few centimetres";
}

INSTANTIATE_TEST_SUITE_P(OcctModels, HostImport,
                         ::testing::Values("step/screw.step", "step/linkrods.step", "iges/bearing.iges",
                                           "occ/Pump_Nut.brep", "occ/Ball.brep"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           std::string n = fs::path(i.param).filename().string();
                           for (char& c : n)
                             if (!isalnum((unsigned char)c)) c = '_';
                           return n;
                         });

// The generated parts of the modeller's sample models: each body an "Imported" feature of its
// source file with the volume the host gives the source file imported afresh; the moved copy the
// same volume in a box moved by (10, 5, 0) mm; the drilled copy less material, no more than the
// drill's cylinder (through the first body's box along its longest side, its diameter a fifth of
// the box's smaller width across) and more faces. The hammer is a set of faces without volume.
struct ImportedSample {
  const char* part;
  const char* source;
  const char* copy;
  bool drilled;
};

class HostImportedSamples : public HostTest, public ::testing::WithParamInterface<ImportedSample> {};

TEST_P(HostImportedSamples, MatchTheirSourceAndTheChangeOfTheirCopy) {
  const ImportedSample& c = GetParam();
  const std::string source = std::string("/usr/share/opencascade/data/") + c.source;
  if (!fs::exists(source)) {
    GTEST_SKIP() << source << " is not installed";
  }
  auto measure = [](HostDocument* doc, double box[6], long* faces) {
    *faces = 0;
    for (int i = 0; i < 3; ++i) box[i] = 1e300, box[i + 3] = -1e300;
    for (const auto& b : doc->Bodies()) {
      double one[6] = {};
      b->IGetBodyBox(one);
      for (int i = 0; i < 3; ++i) box[i] = std::min(box[i], one[i]), box[i + 3] = std::max(box[i + 3], one[i + 3]);
      long n = 0;
      b->GetFaceCount(&n);
      *faces += n;
    }
    return PartVolume(doc);
  };
  ASSERT_TRUE(m_app->SetUnitlessImportUnit(0));  // BREP files in millimetres, as generated
  HostDocument* fresh = Open(source);
  ASSERT_NE(fresh, nullptr) << m_app->LastError();
  double freshBox[6];
  long freshFaces = 0;
  const double freshVolume = measure(fresh, freshBox, &freshFaces);
  ASSERT_GT(freshFaces, 0);

  HostDocument* part = OpenSample(c.part);
  ASSERT_NE(part, nullptr) << m_app->LastError();
  ASSERT_EQ(part->Bodies().size(), fresh->Bodies().size());
  for (const auto& f : part->Model().features) {
    if (f.typeName != "Imported") continue;
    const auto file = std::find_if(f.parameters.begin(), f.parameters.end(), [](const auto& p) { return p.first == "SourceFile"; });
    ASSERT_NE(file, f.parameters.end());
    EXPECT_EQ(file->second.text, fs::path(source).filename().string());
  }
  double box[6];
  long faces = 0;
  const double volume = measure(part, box, &faces);
  EXPECT_NEAR(volume, freshVolume, 1e-6 * freshVolume);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], freshBox[i], 1e-6) << i;

  HostDocument* copy = OpenSample(c.copy);
  ASSERT_NE(copy, nullptr) << m_app->LastError();
  double copyBox[6];
  long copyFaces = 0;
  const double copyVolume = measure(copy, copyBox, &copyFaces);
  if (!c.drilled) {
    EXPECT_NEAR(copyVolume, volume, 1e-9 * volume);
    const double shift[3] = {0.01, 0.005, 0};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(copyBox[i], box[i] + shift[i % 3], 1e-7) << i;
    EXPECT_EQ(copyFaces, faces);
    return;
  }
  // The drill goes along the first body's longest side, through the middle of its box.
  double first[6] = {};
  part->Bodies()[0]->IGetBodyBox(first);
  const double extent[3] = {first[3] - first[0], first[4] - first[1], first[5] - first[2]};
  const int axis = int(std::max_element(extent, extent + 3) - extent);
  const double radius = std::min(extent[(axis + 1) % 3], extent[(axis + 2) % 3]) / 10;
  const double drill = std::numbers::pi * radius * radius * extent[axis];
  EXPECT_LT(copyVolume, volume - 1e-3 * drill);
  EXPECT_LE(volume - copyVolume, drill * 1.05);  // the generator's box may be a little wider
  EXPECT_GT(copyFaces, faces);
}

INSTANTIATE_TEST_SUITE_P(Samples, HostImportedSamples,
                         ::testing::Values(ImportedSample{"screw.crvprt", "step/screw.step", "screw-drilled.crvprt", true},
                                           ImportedSample{"crankarm.crvprt", "occ/CrankArm.brep", "crankarm-moved.crvprt", false},
                                           ImportedSample{"motor.crvprt", "occ/Motor-c.brep", "motor-drilled.crvprt", true},
                                           ImportedSample{"bottle.crvprt", "occ/bottle.brep", "bottle-moved.crvprt", false},
                                           ImportedSample{"hammer.crvprt", "iges/hammer.iges", "hammer-moved.crvprt", false}),
                         [](const ::testing::TestParamInfo<ImportedSample>& i) {
                           return fs::path(i.param.part).stem().string();
                         });

// The revision of the bracket and pin: its pin is 10 mm longer and stands 5 mm deeper.
TEST_F(HostTest, BracketPinRevisionHoldsALongerPinMovedDeeper) {
  HostDocument* before = OpenSample("bracket-pin.crvasm");
  HostDocument* after = OpenSample("bracket-pin-b.crvasm");
  ASSERT_TRUE(before && after) << m_app->LastError();
  auto pin = [](HostDocument* assembly) {
    std::vector<com::ComPtr<IComponent2>> children = Children(Root(assembly).Get());
    for (auto& c : children) {
      BSTR path = nullptr;
      c->GetPathName(&path);
      const std::string p = Take(path);
      if (p.find("pin") != std::string::npos) return std::make_pair(c, p);
    }
    return std::make_pair(com::ComPtr<IComponent2>(), std::string());
  };
  auto [oldPin, oldPath] = pin(before);
  auto [newPin, newPath] = pin(after);
  ASSERT_TRUE(oldPin && newPin);
  EXPECT_EQ(fs::path(oldPath).filename(), "pin.crvprt");
  EXPECT_EQ(fs::path(newPath).filename(), "pin-30.crvprt");
  double a[16] = {}, b[16] = {};
  oldPin->GetTransform(a);
  newPin->GetTransform(b);
  EXPECT_NEAR(a[11] - b[11], 0.005, 1e-12);
  EXPECT_EQ(a[9], b[9]);
  EXPECT_EQ(a[10], b[10]);
  HostDocument* shortPin = OpenSample("pin.crvprt");
  HostDocument* longPin = OpenSample("pin-30.crvprt");
  ASSERT_TRUE(shortPin && longPin);
  EXPECT_NEAR(PartVolume(longPin) - PartVolume(shortPin), std::numbers::pi * 0.004 * 0.004 * 0.01, 1e-12);
}

}  // namespace
}  // namespace halvory::test
