#include <gtest/gtest.h>

#include <cmath>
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
  if (!fs::exists(path)) GTEST_SKIP() << path << " is not installed";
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
  if (!fs::exists(path)) GTEST_SKIP() << path << " is not installed";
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

}  // namespace
}  // namespace halvory::test
