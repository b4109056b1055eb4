// The compared document's queries on real bodies: faces, mass properties, the body check and
// the component count of an assembly.
#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/tests/NuvantaFixture.h"
#include "platform/host/IAssemblyDoc.h"
#include "platform/host/IComponent2.h"
#include "platform/host/IConfiguration.h"
#include "platform/host/IFace2.h"
#include "platform/host/IModelDoc.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace {

// WrapperOf has something to find only once StartTool has made the application object. Documents
// may be opened before that call, as the assembly is, or after it, as the boxes are.
class DocTest : public NuvantaTest {};

TEST_F(DocTest, BoxQueries) {
  struct Box {
    double x, y, z;
  };
  // Both boxes have three unequal edges, so a mix-up of axes shows in the centre. The first gives
  // volume 0.000024 and area 0.0052, the thin second one 0.000005 and 0.0103.
  const Box boxes[] = {{0.02, 0.03, 0.04}, {0.1, 0.001, 0.05}};
  ASSERT_TRUE(StartTool());
  int n = 0;
  for (const Box& b : boxes) {
    SCOPED_TRACE(n);
    CAddInDoc* doc = WrapperOf(Open(WriteBoxPart("box" + std::to_string(n++) + ".crvprt", b.x, b.y, b.z)));
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->HasNoBodies());
    EXPECT_EQ(doc->GetFaceCount(), 6);
    // No expected result is negative, so an output that GetMassProperties leaves unwritten fails
    // its check.
    double centre[3] = {-1, -1, -1};
    double volume = -1, area = -1, mass = -1;
    doc->GetMassProperties(centre, volume, area, mass);
    EXPECT_NEAR(volume, b.x * b.y * b.z, 1e-12);
    EXPECT_NEAR(area, 2 * (b.x * b.y + b.y * b.z + b.z * b.x), 1e-12);
    EXPECT_NEAR(centre[0], b.x / 2, 1e-9);
    EXPECT_NEAR(centre[1], b.y / 2, 1e-9);
    EXPECT_NEAR(centre[2], b.z / 2, 1e-9);
    EXPECT_GT(mass, 0.0);
    // The body check is asked once.
    platform::requestlog::SetRecording(true);
    // Cleared after the geometry queries, so the count covers the two CheckBodies calls alone.
    platform::requestlog::Clear();
    EXPECT_TRUE(doc->CheckBodies());
    EXPECT_TRUE(doc->CheckBodies());
    int checks = 0;
    for (const std::string& name : platform::requestlog::Names()) checks += name == "IBody2::Check";
    platform::requestlog::SetRecording(false);
    EXPECT_EQ(checks, 1);
  }
}

TEST_F(DocTest, FailedBodyCheckIsKept) {
  CAddInDoc* doc = nullptr;
  ASSERT_TRUE(StartTool());
  doc = WrapperOf(Open(WriteBoxPart("box.crvprt", 0.01, 0.01, 0.01)));
  ASSERT_NE(doc, nullptr);
  platform::requestlog::InjectAnswer("IBody2::Check", 0);
  EXPECT_FALSE(doc->CheckBodies());
  // With the injected answer gone, a fresh check would ask the real body, so the second false can
  // only be the kept result.
  platform::requestlog::ClearInjections();
  EXPECT_FALSE(doc->CheckBodies());
}

TEST_F(DocTest, AssemblyComponentsCounted) {
  host::HostDocument* assembly = OpenAssemblySample();
  ASSERT_TRUE(StartTool());
  CAddInDoc* doc = WrapperOf(assembly);
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->HasNoBodies());  // no part made from it yet
  com::ComPtr<IConfiguration> configuration;
  assembly->GetActiveConfiguration(configuration.Put());
  com::ComPtr<IComponent2> root;
  configuration->GetRootComponent3(VARIANT_TRUE, root.Put());
  long children = 0;
  root->GetChildrenCount(&children);
  ASSERT_GT(children, 0);
  int count = 0;
  doc->CountPartAndAssemblyComponents(count, root.Get());
  // The root component is not counted itself: the total equals the number of its direct children.
  EXPECT_EQ(count, int(children));
}

}  // namespace
}  // namespace halvory::test
