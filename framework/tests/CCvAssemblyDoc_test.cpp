/*
 * Checks the assembly wrapper against real files: the fixture writes small parts and assemblies
 * into a temporary folder, the host opens them, and the wrapper's answers are compared with what
 * the files hold. Expected counts come either from FromFile, which reads the file back and walks
 * its records, or from tables worked out by hand. The counters are read only after
 * ResetComponentInfo has walked the tree. Further tests cover component states, annotations, the
 * questions put to the user before a component is changed, and events. Interface pointers obtained
 * from the host are counted and go back before a test ends.
 */
#include "framework/CCvAssemblyDoc.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>

#include "framework/tests/ModelDocFixture.h"
#include "platform/host/IAssemblyDoc.h"
#include "platform/host/IBody2.h"
#include "platform/host/IComponent2.h"
#include "platform/mfc/UserAgent.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
using host::ComponentRecord;
using host::DocumentModel;
using host::HostDocument;

// The part files of the assemblies: their shapes and the kinds of their bodies.
struct PartModel {
  // The bare file name is also the key by which PartOf finds the model again, so it must be unique
  // in the list.
  const char* file;
  TopoDS_Shape shape;
  // Decides which feature the file gets and whether its body is expected among the solid ones.
  bool solid;
};

// The first nine values are an identity rotation and entries 9 to 11 the shift. FromFile adds up
// the shifts alone, which is right only as long as no component is rotated.
std::array<double, 16> Moved(double x, double y, double z) {
  return {1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z, 1, 0, 0, 0};
}

ComponentRecord Component(const std::string& name, const std::string& path, long state,
                          std::array<double, 16> transform = Moved(0, 0, 0), bool hidden = false,
                          const std::string& configuration = "Default") {
  ComponentRecord c;
  c.name = name;
  c.path = path;
  c.configuration = configuration;
  // This key is the configuration of the assembly that holds the component, not the one the
  // component references. A component set to "Alt" therefore still has its state under "Default".
  c.states["Default"] = state;
  c.transform = transform;
  c.hidden = hidden;
  return c;
}

// What the walk must find, worked out from the files themselves.
struct Expected {
  // The states array is indexed by the component state, 0 to 4, and flagged counts the hidden
  // components.
  int parts = 0, assemblies = 0, states[5] = {}, flagged = 0, uniqueParts = 0, uniqueAssemblies = 0;
  int bodies = 0, solids = 0, depth = 0;
  std::vector<std::array<std::string, 3>> records;
  // Centres of the solid bodies in the coordinates of the top assembly, not of their parts.
  std::vector<std::array<double, 3>> solidCentres;
};

class CCvAssemblyDocTest : public ModelDocTest {
 protected:
  void SetUp() override {
    ModelDocTest::SetUp();
    // The shapes lie off the origin so that a lost or doubled placement shows: the box has its
    // centre at (0.02, 0.015, 0.01), the pin at (0.1, 0, 0.015). The skin is a single flat face
    // and so the one body that is not solid.
    m_parts = {
        {"box.crvprt", BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 0.04, 0.03, 0.02).Shape(), true},
        {"pin.crvprt", BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0.1, 0, 0), gp::DZ()), 0.01, 0.03).Shape(), true},
        {"skin.crvprt", BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0), gp::DZ()), 0, 0.02, 0, 0.01).Shape(), false},
    };
    for (const PartModel& p : m_parts) {
      PartFile part;
      int body = part.AddBody(p.shape, "Body");
      part.AddBodyFeature(p.solid ? "Boss" : "PlanarSurface", "Shape", body);
      if (p.solid) {
        // A suppressed feature in each solid part, and a second configuration of the box.
        part.AddFeature("Fillet", "Round", {}).suppressedIn = {"Default"};
        // Both solid parts get "Alt", the pin too: a later test switches pin-3 to it. The skin has
        // only its default configuration.
        host::ConfigurationRecord alt;
        alt.name = "Alt";
        part.Model().configurations.push_back(alt);
      }
      part.Write(m_dir / p.file);
    }

    m_sub = DocumentModel::MakeNew(host::kDocAssembly);
    m_sub.components = {Component("pin-1", "pin.crvprt", host::kComponentResolved, Moved(0, 0, 0.05)),
                        Component("box-1", "box.crvprt", host::kComponentLightweight)};
    Write("sub.crvasm", m_sub);

    m_top = DocumentModel::MakeNew(host::kDocAssembly);
    ComponentRecord sub = Component("sub-1", "sub.crvasm", host::kComponentResolved, Moved(0, 0.2, 0));
    // The record in the top file carries the children itself, and FromFile follows these without
    // opening sub.crvasm. Both must therefore describe the same components.
    sub.children = m_sub.components;
    // Together with the two children of sub-1 this gives 8 parts and 1 sub-assembly. The
    // suppressed pin-2 has no body, so 7 bodies remain, 6 of them solid. Each of the five states
    // occurs at least once, and pin-3 and skin-1 are hidden.
    m_top.components = {
        Component("box-1", "box.crvprt", host::kComponentFullyResolved, Moved(0.1, 0, 0)),
        Component("box-2", "box.crvprt", host::kComponentResolved, Moved(0.2, 0, 0)),
        Component("box-3", "box.crvprt", host::kComponentFullyLightweight, Moved(0.3, 0, 0), false, "Alt"),
        sub,
        Component("pin-2", "pin.crvprt", host::kComponentSuppressed),
        Component("pin-3", "pin.crvprt", host::kComponentLightweight, Moved(0, 0, 0.3), true),
        Component("skin-1", "skin.crvprt", host::kComponentResolved, Moved(0, 0, 0), true),
    };
    // Mates and features: one group of four sub-features of which two are mates; a fourth
    // reference plane and a second origin count as features, a reference does not.
    host::FeatureRecord& mates = m_top.features.back();
    EXPECT_EQ(mates.typeName, "MateGroup");
    // One starting id is taken and then counted up here, so the mates and the extra features share
    // one series without clashes. The id has already moved on when a name is built, so the feature
    // with id 20 would end in 21.
    long id = m_top.NextFeatureId();
    for (const char* type : {"MateCoincident", "MateGear", "matecoincident", "MateDistanceDim"}) {
      host::FeatureRecord mate;
      mate.id = id++;
      mate.typeName = type;
      mate.name = std::string("Mate") + std::to_string(id);
      mates.subFeatures.push_back(mate);
    }
    for (const char* type : {"RefPlane", "OriginProfileFeature", "Reference"}) {
      host::FeatureRecord f;
      f.id = id++;
      f.typeName = type;
      f.name = std::string("Extra") + std::to_string(id);
      // Adding to this vector may move its elements and leave the mates reference dangling, so the
      // mate group has to be filled before this loop.
      m_top.features.push_back(f);
    }
    Write("top.crvasm", m_top);
  }

  // A failed assertion ends only this helper. The test is marked as failed, but the caller goes
  // on.
  void Write(const std::string& name, const DocumentModel& model) {
    host::FileResult r = host::WriteDocumentFile(m_dir / name, model);
    ASSERT_TRUE(r.ok) << r.message;
  }

  // Compares the file name alone and with exact letter case. Null stands for "not a part" in
  // FromFile, so that function suits only trees built from the listed parts and from assemblies.
  const PartModel* PartOf(const std::string& path) const {
    for (const PartModel& p : m_parts)
      if (fs::path(path).filename() == p.file) return &p;
    return nullptr;
  }

  // The walk, worked out from the records the file holds.
  Expected FromFile(const std::string& name) {
    DocumentModel model;
    host::FileResult r = host::ReadDocumentFile(m_dir / name, model);
    EXPECT_TRUE(r.ok) << r.message;
    Expected e;
    // The walk calls itself, which a plain auto lambda can't do by name, hence std::function. It
    // returns the number of levels below: 0 for an empty list, otherwise 1 plus the deepest child.
    std::function<int(const std::vector<ComponentRecord>&, std::array<double, 3>)> walk =
        [&](const std::vector<ComponentRecord>& list, std::array<double, 3> offset) {
          if (list.empty()) return 0;
          int deepest = 0;
          for (const ComponentRecord& c : list) {
            // Joined with the folder and normalised, so that the text equals the full path the
            // wrapper records.
            std::string path = (fs::path(m_dir.Path()) / c.path).lexically_normal().string();
            long state = c.StateIn("Default");
            const PartModel* part = PartOf(path);
            auto known = std::find_if(e.records.begin(), e.records.end(),
                                      [&](const auto& rec) { return rec[1] == path && rec[2] == c.configuration; });
            // This has to be settled before the next line, because push_back may invalidate the
            // iterator. A document already met in the same configuration adds no record, so a
            // record keeps the name of its first instance.
            bool added = known == e.records.end();
            if (added) e.records.push_back({c.name, path, c.configuration});
            (part ? e.parts : e.assemblies)++;
            (part ? e.uniqueParts : e.uniqueAssemblies) += added ? 1 : 0;
            e.states[state]++;
            e.flagged += c.hidden ? 1 : 0;
            std::array<double, 3> at{offset[0] + c.transform[9], offset[1] + c.transform[10],
                                     offset[2] + c.transform[11]};
            // A suppressed component still counts as a part and in its state, but it contributes
            // no body.
            if (part && state != host::kComponentSuppressed) {
              ++e.bodies;
              if (part->solid) {
                ++e.solids;
                GProp_GProps props;
                BRepGProp::VolumeProperties(part->shape, props);
                gp_Pnt centre = props.CentreOfMass();
                e.solidCentres.push_back({centre.X() + at[0], centre.Y() + at[1], centre.Z() + at[2]});
              }
            }
            // The children are visited after their parent's record was added, which puts a
            // sub-assembly before its parts in the list.
            deepest = std::max(deepest, walk(c.children, at));
          }
          return 1 + deepest;
        };
    // An assembly without components has depth 1, not 0.
    e.depth = std::max(1, walk(model.components, {0, 0, 0}));
    return e;
  }

  CCvAssemblyDoc* OpenAssembly(const std::string& name) {
    HostDocument* doc = Open(m_dir / name);
    return doc ? AppDoc<CCvAssemblyDoc>(doc) : nullptr;
  }

  std::vector<PartModel> m_parts;
  // Kept in memory as well as on disk: tests compare the host's children with m_top.components
  // index by index.
  DocumentModel m_sub, m_top;
};

// Only the first three of the twelve values are used; they are the centre of mass.
std::array<double, 3> CentreOf(IBody2* body) {
  double values[12] = {};
  body->IGetMassProperties(1.0, values);
  return {values[0], values[1], values[2]};
}

TEST_F(CCvAssemblyDocTest, WalkCountsTheTreeAsTheFileHoldsIt) {
  CCvAssemblyDoc* doc = OpenAssembly("top.crvasm");
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(doc->IsEmpty());
  // The walk happens here; the getters below report what it gathered.
  doc->ResetComponentInfo();
  const Expected e = FromFile("top.crvasm");

  EXPECT_EQ(doc->GetPartCount(), e.parts);
  EXPECT_EQ(doc->GetSubAssemblyCount(), e.assemblies);
  EXPECT_EQ(doc->GetComponentCount(), e.parts + e.assemblies);
  EXPECT_EQ(doc->GetState0Count(), e.states[0]);
  EXPECT_EQ(doc->GetState1Count(), e.states[1]);
  EXPECT_EQ(doc->GetState2Count(), e.states[2]);
  EXPECT_EQ(doc->GetState3Count(), e.states[3]);
  EXPECT_EQ(doc->GetState4Count(), e.states[4]);
  EXPECT_EQ(doc->GetFlaggedCount(), e.flagged);
  EXPECT_EQ(doc->GetUniquePartCount(), e.uniqueParts);
  EXPECT_EQ(doc->GetUniqueAssemblyCount(), e.uniqueAssemblies);
  EXPECT_EQ(doc->GetBodyCount(), e.bodies);
  EXPECT_EQ(doc->GetSolidBodyCount(), e.solids);
  EXPECT_EQ(doc->GetDepth(), e.depth);
  // The tree really is what the test means it to be.
  EXPECT_EQ(e.depth, 2);
  EXPECT_EQ(e.records.size(), 5u);
  // The product is positive only if every state occurs, so none of the five state checks above
  // passed by comparing zero with zero.
  EXPECT_GT(e.states[0] * e.states[1] * e.states[2] * e.states[3] * e.states[4], 0);

  // Records in the order the walk met their documents: a sub-assembly before its parts.
  std::vector<std::array<std::string, 3>> records;
  for (auto it = doc->GetComponentInfoHead(); it != doc->GetComponentInfoList().end(); ++it)
    records.push_back({it->m_strName.str(), it->m_strPath.str(), it->m_strConfiguration.str()});
  EXPECT_EQ(records, e.records);

  // The collected bodies sit where the components' placements, composed down the tree, put them.
  ASSERT_EQ(doc->GetCollectedBodies()->GetSize(), e.bodies);
  ASSERT_EQ(doc->GetCollectedSolidBodies()->GetSize(), e.solids);
  std::vector<std::array<double, 3>> centres;
  for (IBody2* body : *doc->GetCollectedSolidBodies()) centres.push_back(CentreOf(body));
  // Collected order and last digits may differ between the two sides, so both are rounded to six
  // decimals and sorted before they are compared.
  auto rounded = [](std::vector<std::array<double, 3>> list) {
    for (auto& c : list)
      for (double& v : c) v = std::round(v * 1e6) / 1e6;
    std::sort(list.begin(), list.end());
    return list;
  };
  // As an example, pin-1 inside sub-1: its own centre (0.1, 0, 0.015), moved by (0, 0, 0.05) and
  // then by the sub-assembly's (0, 0.2, 0), must be found at (0.1, 0.2, 0.065).
  EXPECT_EQ(rounded(centres), rounded(e.solidCentres));

  // A second walk gives the same counts and takes no further references.
  IBody2* first = *doc->GetCollectedBodies()->ElementAt(0);
  first->AddRef();
  // Release returns the remaining count, so adding and releasing a reference is a way to read it.
  // The same reading after the second walk must give the same number.
  const ULONG refs = first->Release();
  doc->ResetComponentInfo();
  EXPECT_EQ(doc->GetBodyCount(), e.bodies);
  EXPECT_EQ(doc->GetComponentInfoList().size(), e.records.size());
  first->AddRef();
  EXPECT_EQ(first->Release(), refs);
}

TEST_F(CCvAssemblyDocTest, TopLevelMateFeatureAndSuppressedCounts) {
  CCvAssemblyDoc* doc = OpenAssembly("top.crvasm");
  ASSERT_NE(doc, nullptr);
  int state0 = 0, state1 = 0;
  // Only the direct components count here. State 1 gives 1, for pin-3, whereas the full walk also
  // finds the box inside the sub-assembly and gets 2.
  for (const ComponentRecord& c : m_top.components) {
    state0 += c.StateIn("Default") == 0;
    state1 += c.StateIn("Default") == 1;
  }
  EXPECT_EQ(doc->GetTopLevelComponentCount(), int(m_top.components.size()));
  EXPECT_EQ(doc->GetTopLevelState0Count(), state0);
  EXPECT_EQ(doc->GetTopLevelState1Count(), state1);
  EXPECT_EQ(doc->GetTopLevelState1Count(), state1) << "each read counts anew";

  EXPECT_EQ(doc->GetMateCount(), 2);
  EXPECT_EQ(doc->GetFeatureCount(), 2);

  // Suppressed features of the component documents: the box's "Round" is suppressed and the
  // pin's too; leaves count their documents, sub-assemblies their own and their leaves'; a
  // suppressed component has no document.
  int suppressed = 0;
  std::function<void(const std::vector<ComponentRecord>&)> leaves = [&](const std::vector<ComponentRecord>& list) {
    for (const ComponentRecord& c : list) {
      if (c.children.empty()) {
        const PartModel* part = PartOf(c.path);
        // A solid part stands for exactly one suppressed feature, the "Round" that SetUp gave it.
        // Every instance counts, even of the same file.
        if (part && part->solid && c.StateIn("Default") != 0) ++suppressed;
      }
      leaves(c.children);
    }
  };
  leaves(m_top.components);
  EXPECT_EQ(doc->GetSuppressedFeatureCount(), suppressed);
  // The six are box-1, box-2, box-3, pin-3 and the two parts inside sub-1. box-3 counts although
  // it references "Alt" and the feature is suppressed in "Default". The fixed number also guards
  // the computed one against a mistake in the lambda.
  EXPECT_EQ(suppressed, 6);
}

// ---- Small trees with their counts worked out by hand ------------------------------------------

// The counters of a walk, in the order of the wrapper's reads.
struct WalkCounts {
  // The table below fills these fields by position, so a field added or moved here silently shifts
  // the numbers of every case.
  int parts, assemblies, components;
  int states[5];  // components in state 0 to 4
  int flagged, uniqueParts, uniqueAssemblies, bodies, solids, depth;
  std::vector<std::string> records;  // component names of the records, in list order
};

struct WalkCase {
  const char* name;
  std::vector<ComponentRecord> components;
  WalkCounts expected;
};

// GoogleTest finds this by its argument type and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

ComponentRecord WithChildren(ComponentRecord parent, std::vector<ComponentRecord> children) {
  parent.children = std::move(children);
  return parent;
}

// These are states 0, 1 and 4, which is where they show up in the states column of the table.
constexpr long kOff = host::kComponentSuppressed, kLight = host::kComponentLightweight,
               kOn = host::kComponentResolved;

// Reading "TwoLevelsDown": two-1 holds one-1, which holds pin-1, so the depth is 3. With skin-1
// beside them there are 2 parts and 2 assemblies, one component in state 1 and three in state 4,
// and 2 bodies of which the pin's is solid.
const WalkCase kWalkCases[] = {
    {"NoComponents", {}, {0, 0, 0, {0, 0, 0, 0, 0}, 0, 0, 0, 0, 0, 1, {}}},
    // Two instances of one file in one configuration and one in another: two records.
    {"OneFileTwoConfigurations",
     {Component("box-1", "box.crvprt", kOn), Component("box-2", "box.crvprt", kLight, Moved(0.1, 0, 0)),
      Component("box-3", "box.crvprt", kOn, Moved(0.2, 0, 0), false, "Alt")},
     {3, 0, 3, {0, 1, 0, 0, 2}, 0, 2, 0, 3, 3, 1, {"box-1", "box-3"}}},
    // The sub-assembly's record comes before its part's.
    {"SubAssemblyOfOnePart",
     {WithChildren(Component("one-1", "one.crvasm", kOn), {Component("pin-1", "pin.crvprt", kOn)})},
     {1, 1, 2, {0, 0, 0, 0, 2}, 0, 1, 1, 1, 1, 2, {"one-1", "pin-1"}}},
    {"TwoLevelsDown",
     {WithChildren(Component("two-1", "two.crvasm", kOn),
                   {WithChildren(Component("one-1", "one.crvasm", kLight), {Component("pin-1", "pin.crvprt", kOn)})}),
      Component("skin-1", "skin.crvprt", kOn)},
     {2, 2, 4, {0, 1, 0, 0, 3}, 0, 2, 2, 2, 1, 3, {"two-1", "one-1", "pin-1", "skin-1"}}},
    // A suppressed component that is also hidden counts in both; it has no bodies.
    {"SuppressedAndHidden",
     {Component("box-1", "box.crvprt", kOff, Moved(0, 0, 0), true), Component("skin-1", "skin.crvprt", kOn)},
     {2, 0, 2, {1, 0, 0, 0, 1}, 1, 2, 0, 1, 0, 1, {"box-1", "skin-1"}}},
    // The extension test ignores case, the record test does not; a path without an extension
    // makes neither a part nor an assembly component, though its bodies are counted.
    {"ExtensionCaseAndNone",
     {Component("BOX-1", "BOX.CRVPRT", kOn), Component("box-1", "box.crvprt", kOn, Moved(0.2, 0, 0)),
      Component("plain-1", "plainbox", kOn, Moved(0.1, 0, 0))},
     {2, 0, 2, {0, 0, 0, 0, 2}, 0, 2, 0, 3, 3, 1, {"BOX-1", "box-1"}}},
};

class AssemblyWalkCaseTest : public CCvAssemblyDocTest, public ::testing::WithParamInterface<WalkCase> {
 protected:
  void SetUp() override {
    CCvAssemblyDocTest::SetUp();
    // The models the cases' sub-assemblies and odd paths name.
    DocumentModel one = DocumentModel::MakeNew(host::kDocAssembly);
    one.components = {Component("pin-1", "pin.crvprt", kOn)};
    Write("one.crvasm", one);
    DocumentModel two = DocumentModel::MakeNew(host::kDocAssembly);
    // The file has one-1 resolved, while the case that uses it sets the same component lightweight
    // and expects it in state 1. The state in the opened assembly's own tree is the one that
    // counts.
    two.components = {WithChildren(Component("one-1", "one.crvasm", kOn), one.components)};
    Write("two.crvasm", two);
    // The two names differ only in letter case, so this needs a file system that keeps them apart;
    // otherwise the target already exists and the copy throws.
    fs::copy_file(fs::path(m_dir.Path()) / "box.crvprt", fs::path(m_dir.Path()) / "BOX.CRVPRT");
    fs::copy_file(fs::path(m_dir.Path()) / "box.crvprt", fs::path(m_dir.Path()) / "plainbox");
  }

  // Shared by both kinds of wrapper; collecting tells whether the wrapper was made to keep bodies.
  // The plain body count is the same either way, so it is checked without regard to it.
  void ExpectCounts(CCvAssemblyDoc& doc, const WalkCounts& e, bool collecting) {
    EXPECT_EQ(doc.GetPartCount(), e.parts);
    EXPECT_EQ(doc.GetSubAssemblyCount(), e.assemblies);
    EXPECT_EQ(doc.GetComponentCount(), e.components);
    EXPECT_EQ(doc.GetState0Count(), e.states[0]);
    EXPECT_EQ(doc.GetState1Count(), e.states[1]);
    EXPECT_EQ(doc.GetState2Count(), e.states[2]);
    EXPECT_EQ(doc.GetState3Count(), e.states[3]);
    EXPECT_EQ(doc.GetState4Count(), e.states[4]);
    EXPECT_EQ(doc.GetFlaggedCount(), e.flagged);
    EXPECT_EQ(doc.GetUniquePartCount(), e.uniqueParts);
    EXPECT_EQ(doc.GetUniqueAssemblyCount(), e.uniqueAssemblies);
    EXPECT_EQ(doc.GetBodyCount(), e.bodies);
    EXPECT_EQ(doc.GetDepth(), e.depth);
    // Solid bodies are counted, and bodies kept, only by a wrapper that collects.
    EXPECT_EQ(doc.GetSolidBodyCount(), collecting ? e.solids : 0);
    EXPECT_EQ(doc.GetCollectedBodies()->GetSize(), collecting ? e.bodies : 0);
    EXPECT_EQ(doc.GetCollectedSolidBodies()->GetSize(), collecting ? e.solids : 0);
    std::vector<std::string> names;
    for (auto it = doc.GetComponentInfoHead(); it != doc.GetComponentInfoList().end(); ++it)
      names.push_back(it->m_strName.str());
    EXPECT_EQ(names, e.records);
  }
};

TEST_P(AssemblyWalkCaseTest, CountersAndRecords) {
  const WalkCase& c = GetParam();
  DocumentModel model = DocumentModel::MakeNew(host::kDocAssembly);
  model.components = c.components;
  Write("case.crvasm", model);
  HostDocument* hostDoc = Open(m_dir / "case.crvasm");
  ASSERT_NE(hostDoc, nullptr);

  {
    SCOPED_TRACE("the application's wrapper, collecting bodies");
    CCvAssemblyDoc* doc = AppDoc<CCvAssemblyDoc>(hostDoc);
    ASSERT_NE(doc, nullptr);
    // IsEmpty is asked before the walk, so it must not depend on the counters.
    EXPECT_EQ(doc->IsEmpty(), c.components.empty());
    doc->ResetComponentInfo();
    ExpectCounts(*doc, c.expected, true);
  }
  {
    // The loader's kind of wrapper: no application to activate the document with, no bodies
    // kept.
    SCOPED_TRACE("a wrapper without application");
    // The wrapper takes over a reference, so one is added for it; the host's own count would
    // otherwise drop too far when the wrapper goes out of scope.
    hostDoc->AsModelDoc()->AddRef();
    CCvAssemblyDoc doc(hostDoc->AsModelDoc(), false);
    doc.ResetComponentInfo();
    ExpectCounts(doc, c.expected, false);
    // A repeated walk must start from zero again: if the counters ran on, a tree with 3 parts
    // would now report 6.
    doc.ResetComponentInfo();
    ExpectCounts(doc, c.expected, false);
  }
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Trees, AssemblyWalkCaseTest, ::testing::ValuesIn(kWalkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(qmComponentInfo, EqualityAndAssignmentIgnoreCase) {
  const qmComponentInfo a("box-1", "/m/box.crvprt", "Default");
  // The component name takes part in the comparison, so two instances of one file are unequal
  // here. The walk goes by path and configuration instead, and with exact letter case, so this
  // operator can't stand in for its test of known records.
  EXPECT_TRUE(a == qmComponentInfo("BOX-1", "/M/Box.crvprt", "default"));
  EXPECT_FALSE(a == qmComponentInfo("box-1", "/m/box.crvprt", "Alt"));
  EXPECT_FALSE(a == qmComponentInfo("box-2", "/m/box.crvprt", "Default"));

  // Equal but for case: the texts stay as they were.
  qmComponentInfo b("BOX-1", "/M/BOX.CRVPRT", "DEFAULT");
  b = a;
  EXPECT_EQ(b.m_strName.str(), "BOX-1");
  EXPECT_EQ(b.m_strPath.str(), "/M/BOX.CRVPRT");
  // Any real difference copies all three.
  qmComponentInfo c("BOX-1", "/M/BOX.CRVPRT", "Alt");
  c = a;
  EXPECT_EQ(c.m_strName.str(), "box-1");
  EXPECT_EQ(c.m_strPath.str(), "/m/box.crvprt");
  EXPECT_EQ(c.m_strConfiguration.str(), "Default");
}

TEST_F(CCvAssemblyDocTest, ComponentKindAndStateTests) {
  CCvAssemblyDoc* doc = OpenAssembly("top.crvasm");
  ASSERT_NE(doc, nullptr);
  IComponent2* root = doc->GetRootComponent();
  ASSERT_NE(root, nullptr);
  long count = 0;
  root->GetChildrenCount(&count);
  ASSERT_EQ(count, long(m_top.components.size()));
  // The array is sized from the host's count and filled in one call. Each entry comes with its own
  // reference, released at the end of the loop body.
  std::vector<IComponent2*> children(size_t(count), nullptr);
  root->GetChildren(count, children.data());
  for (size_t i = 0; i < children.size(); ++i) {
    const ComponentRecord& rec = m_top.components[i];
    SCOPED_TRACE(rec.name);
    IComponent2* child = children[i];
    ASSERT_NE(child, nullptr);
    const bool assembly = fs::path(rec.path).extension() == ".crvasm";
    EXPECT_EQ(doc->IsPartComponent(child), !assembly);
    EXPECT_EQ(doc->IsAssemblyComponent(child), assembly);
    EXPECT_EQ(doc->IsAssemblyComponentObject(child), assembly);
    const long state = rec.StateIn("Default");
    // All five tests are asked for every child, so the loop below proves that exactly the right
    // one answers true and the other four false.
    const bool states[5] = {doc->IsComponentState0(child), doc->IsComponentState1(child),
                            doc->IsComponentState2(child), doc->IsComponentState3(child),
                            doc->IsComponentState4(child)};
    for (long s = 0; s < 5; ++s) EXPECT_EQ(states[s], s == state) << "state " << s;
    EXPECT_EQ(doc->IsComponentFlagged(child), rec.hidden);
    child->Release();
  }
  // A host object that is no component, and null.
  EXPECT_FALSE(doc->IsAssemblyComponentObject(doc->GetModelDoc()));
  EXPECT_FALSE(doc->IsAssemblyComponentObject(nullptr));
  EXPECT_FALSE(doc->IsPartComponent(nullptr));
  EXPECT_FALSE(doc->IsComponentState0(nullptr));
  EXPECT_FALSE(doc->IsComponentFlagged(nullptr));
  // A failed state request matches no state.
  platform::requestlog::InjectFailure("IComponent2::GetSuppression", E_FAIL);
  // The failure comes last because the checks above need real states. A fresh pointer is fetched,
  // since the references in children have already been released.
  IComponent2* first = nullptr;
  root->GetChildren(1, &first);
  ASSERT_NE(first, nullptr);
  // Not even state 0 may match; a failed request must not pass for a suppressed component.
  EXPECT_FALSE(doc->IsComponentState0(first) || doc->IsComponentState1(first) || doc->IsComponentState2(first) ||
               doc->IsComponentState3(first) || doc->IsComponentState4(first));
  first->Release();
}

TEST_F(CCvAssemblyDocTest, EmptyAssembly) {
  auto* doc = dynamic_cast<CCvAssemblyDoc*>(App()->GetOrCreateDoc(NewModel(host::kDocAssembly)));
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->IsEmpty());
  doc->ResetComponentInfo();
  EXPECT_EQ(doc->GetComponentCount(), 0);
  EXPECT_EQ(doc->GetBodyCount(), 0);
  EXPECT_EQ(doc->GetDepth(), 1);
  EXPECT_TRUE(doc->GetComponentInfoList().empty());
  EXPECT_FALSE(doc->HasSolidBodies());
  EXPECT_FALSE(doc->HasUnsuppressedSolidFeatures());

  // A wrapper without any model still answers, with the same values as an empty assembly and
  // without reaching the host.
  CCvAssemblyDoc none(nullptr, true);
  EXPECT_TRUE(none.IsEmpty());
  none.ResetComponentInfo();
  EXPECT_EQ(none.GetDepth(), 1);
  EXPECT_EQ(none.GetMateCount(), 0);
}

struct TreeCase {
  const char* name;
  std::vector<ComponentRecord> components;
  bool solidBodies;
  bool solidFeatures;
};

class AssemblyTreeTest : public CCvAssemblyDocTest, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(AssemblyTreeTest, SolidBodiesAndFeaturesAnywhereInTheTree) {
  const TreeCase& c = GetParam();
  DocumentModel model = DocumentModel::MakeNew(host::kDocAssembly);
  model.components = c.components;
  // The cases name the sub-assembly only by its path, so its children are filled in here. Without
  // them the tree in the file would end at sub-1.
  for (ComponentRecord& comp : model.components)
    if (comp.path == "sub.crvasm") comp.children = m_sub.components;
  Write("case.crvasm", model);
  CCvAssemblyDoc* doc = OpenAssembly("case.crvasm");
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->HasSolidBodies(), c.solidBodies);
  EXPECT_EQ(doc->HasUnsuppressedSolidFeatures(), c.solidFeatures);
}

// "SuppressedSolid" gives false twice although the box file holds a solid, because a suppressed
// component is passed over. In "SolidPart" the pin is lightweight, in state 1, and that is enough
// for both answers to be true.
INSTANTIATE_TEST_SUITE_P(
    Assemblies, AssemblyTreeTest,
    ::testing::Values(
        TreeCase{"SheetOnly", {Component("skin-1", "skin.crvprt", 4)}, false, false},
        TreeCase{"SuppressedSolid", {Component("skin-1", "skin.crvprt", 4), Component("box-1", "box.crvprt", 0)}, false,
                 false},
        TreeCase{"SolidPart", {Component("skin-1", "skin.crvprt", 4), Component("pin-1", "pin.crvprt", 1)}, true, true},
        // Bodies inside a sub-assembly are found through a temporary wrapper of its document.
        TreeCase{"SubAssembly", {Component("sub-1", "sub.crvasm", 4)}, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CCvAssemblyDocTest, AnnotationsOfTheAssemblyAndOfItsComponents) {
  host::AnnotationRecord note;
  note.name = "Note1";
  note.text = "Deburr";
  PartFile noted;
  noted.AddBody(m_parts[0].shape, "Body");
  noted.Model().annotations = {note};
  noted.Write(m_dir / "noted.crvprt");
  DocumentModel sub = DocumentModel::MakeNew(host::kDocAssembly);
  sub.components = {Component("noted-1", "noted.crvprt", host::kComponentResolved)};
  Write("notedsub.crvasm", sub);

  struct Case {
    const char* name;
    bool own;               // the assembly carries a note itself
    long state;             // state of the component whose document carries one (-1: none)
    bool inSubAssembly;     // that component sits in a sub-assembly
    bool without, with;     // HasAnnotations(false), HasAnnotations(true)
  };
  const Case cases[] = {
      {"Own", true, -1, false, true, true},
      {"NoneAnywhere", false, -1, false, false, false},
      {"Component", false, host::kComponentResolved, false, false, true},
      {"LightweightComponent", false, host::kComponentLightweight, false, false, true},
      {"SuppressedComponent", false, host::kComponentSuppressed, false, false, false},
      {"InSubAssembly", false, host::kComponentResolved, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocumentModel model = DocumentModel::MakeNew(host::kDocAssembly);
    // Every case has this plain box, so "NoneAnywhere" really looks through a component and finds
    // no note in it.
    model.components = {Component("box-1", "box.crvprt", host::kComponentResolved)};
    if (c.own) model.annotations = {note};
    if (c.state >= 0 && !c.inSubAssembly) model.components.push_back(Component("noted-1", "noted.crvprt", c.state));
    if (c.state >= 0 && c.inSubAssembly) {
      ComponentRecord holder = Component("notedsub-1", "notedsub.crvasm", host::kComponentResolved);
      holder.children = sub.components;
      // The state goes to the part inside, while the component holding it stays resolved, so the
      // search has to go down two levels.
      holder.children[0].states["Default"] = c.state;
      model.components.push_back(holder);
    }
    // Each case gets a file of its own, since the documents of earlier cases are not closed in
    // between.
    const std::string file = std::string(c.name) + ".crvasm";
    Write(file, model);
    CCvAssemblyDoc* doc = OpenAssembly(file);
    ASSERT_NE(doc, nullptr);
    // With false only the assembly's own notes count; with true those of the component documents
    // are added.
    EXPECT_EQ(doc->HasAnnotations(false), c.without);
    EXPECT_EQ(doc->HasAnnotations(true), c.with);
  }
}

TEST_F(CCvAssemblyDocTest, ComponentConfigurationAsksOnceADocument) {
  CCvAssemblyDoc* doc = OpenAssembly("top.crvasm");
  ASSERT_NE(doc, nullptr);
  IAssemblyDoc* assembly = nullptr;
  doc->GetModelDoc()->QueryInterface(IID_OF(IAssemblyDoc), reinterpret_cast<void**>(&assembly));
  ASSERT_NE(assembly, nullptr);
  // The returned component carries a reference that the caller must release, as the end of the
  // test does for box and pin.
  auto component = [&](const char* text) {
    IComponent2* c = nullptr;
    BSTR name = SysAllocStringFrom(text);
    assembly->GetComponentByName(name, &c);
    SysFreeString(name);
    return c;
  };
  IComponent2* box = component("box-1");
  IComponent2* pin = component("pin-3");
  assembly->Release();
  ASSERT_NE(box, nullptr);
  ASSERT_NE(pin, nullptr);
  auto referenced = [](IComponent2* c) {
    BSTR name = nullptr;
    c->GetReferencedConfiguration(&name);
    std::string s = com::ToString(name);
    SysFreeString(name);
    return s;
  };

  // The agent answers message boxes from a script, and the scope puts it in place of the usual one
  // until the test ends.
  platform::ScriptedUserAgent agent;
  platform::ScopedUserAgent scope(agent);
  // The configuration it references already (letter case ignored): nothing to ask or change.
  EXPECT_TRUE(doc->ApplyComponentConfiguration(box, "DEFAULT", "Change?"));
  EXPECT_FALSE(doc->HasAskedComponentConfiguration());
  // The first change asks; No changes nothing, and nothing is asked again.
  agent.ExpectMessageBox(IDNO, "Change?");
  EXPECT_FALSE(doc->ApplyComponentConfiguration(box, "Alt", "Change?"));
  EXPECT_EQ(referenced(box), "Default");
  // From here on the number of events must not grow. The No refused just that one change; the
  // document remembers that it has asked, so the next changes go through without a question, even
  // the one refused before.
  const size_t asked = agent.Events().size();
  EXPECT_TRUE(doc->ApplyComponentConfiguration(pin, "Alt", "Change?"));
  EXPECT_EQ(referenced(pin), "Alt");
  EXPECT_TRUE(doc->ApplyComponentConfiguration(box, "Alt", "Change?"));
  EXPECT_EQ(referenced(box), "Alt");
  EXPECT_EQ(agent.Events().size(), asked);
  // A name the model lacks is not taken; no component or no name changes nothing.
  EXPECT_FALSE(doc->ApplyComponentConfiguration(pin, "Missing", "Change?"));
  EXPECT_EQ(referenced(pin), "Alt");
  EXPECT_FALSE(doc->ApplyComponentConfiguration(nullptr, "Alt", "Change?"));
  EXPECT_FALSE(doc->ApplyComponentConfiguration(pin, "", "Change?"));
  ASSERT_FALSE(agent.Events().empty());
  EXPECT_EQ(agent.Events().front().caption, "Warning");
  // No problems and nothing pending mean that the box appeared as scripted and that no expected
  // one failed to appear.
  EXPECT_TRUE(agent.Problems().empty());
  EXPECT_EQ(agent.Pending(), 0u);
  box->Release();
  pin->Release();
}

TEST_F(CCvAssemblyDocTest, ComponentRequestAsksOnceAndReplacesTheModel) {
  CCvAssemblyDoc* doc = OpenAssembly("top.crvasm");
  ASSERT_NE(doc, nullptr);
  IComponent2* root = doc->GetRootComponent();
  ASSERT_NE(root, nullptr);
  // Null and the root component give true: there is nothing to replace, which is not the same as a
  // refusal.
  EXPECT_TRUE(doc->ApplyComponentRequest(nullptr, "", ""));
  EXPECT_TRUE(doc->ApplyComponentRequest(root, "", "")) << "the root takes no request";

  IAssemblyDoc* assembly = nullptr;
  doc->GetModelDoc()->QueryInterface(IID_OF(IAssemblyDoc), reinterpret_cast<void**>(&assembly));
  ASSERT_NE(assembly, nullptr);
  IComponent2* pin = nullptr;
  BSTR name = SysAllocStringFrom("pin-3");
  assembly->GetComponentByName(name, &pin);
  SysFreeString(name);
  assembly->Release();
  ASSERT_NE(pin, nullptr);
  auto pathOf = [&] {
    BSTR path = nullptr;
    pin->GetPathName(&path);
    std::string s = com::ToString(path);
    SysFreeString(path);
    return fs::path(s).filename().string();
  };
  const CString box(m_dir / "box.crvprt");

  // The assembly interface goes back on every road, refused or accepted.
  auto refs = [&] {
    // Release returns the remaining count, so this pair reads it without changing it.
    doc->GetModelDoc()->AddRef();
    return doc->GetModelDoc()->Release();
  };
  const ULONG docRefs = refs();

  platform::ScriptedUserAgent agent;
  platform::ScopedUserAgent scope(agent);
  // A No is not remembered here, unlike in the configuration test above: the same request asks
  // again below, and only a Yes ends the questions.
  agent.ExpectMessageBox(IDNO, "Replace?");
  EXPECT_FALSE(doc->ApplyComponentRequest(pin, box, "Replace?"));
  EXPECT_EQ(pathOf(), "pin.crvprt");

  agent.ExpectMessageBox(IDYES, "Replace?");
  EXPECT_TRUE(doc->ApplyComponentRequest(pin, box, "Replace?"));
  EXPECT_EQ(pathOf(), "box.crvprt");
  EXPECT_TRUE(doc->IsComponentState1(pin)) << "the state is kept";

  // Accepted once: no further question.
  const size_t asked = agent.Events().size();
  // Puts the pin back through the same call, which shows that the earlier Yes also covers a
  // request for a different file.
  EXPECT_TRUE(doc->ApplyComponentRequest(pin, CString(m_dir / "pin.crvprt"), "Replace?"));
  EXPECT_EQ(agent.Events().size(), asked);
  EXPECT_EQ(pathOf(), "pin.crvprt");
  EXPECT_EQ(refs(), docRefs);
  EXPECT_TRUE(agent.Problems().empty());
  EXPECT_EQ(agent.Pending(), 0u);
  const auto& events = agent.Events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().caption, "Warning");
  pin->Release();
}

TEST_F(CCvAssemblyDocTest, AssemblyEventsReachTheHooks) {
  // Overrides one hook to count its calls. The counter is reached through a pointer, which must be
  // set before the first event because the override uses it unchecked.
  struct CountingDoc : CCvAssemblyDoc {
    using CCvAssemblyDoc::CCvAssemblyDoc;
    int OnAssemblyEvent5() override {
      ++*selected;
      return 1;
    }
    int* selected = nullptr;
  };
  HostDocument* hostDoc = Open(m_dir / "top.crvasm");
  ASSERT_NE(hostDoc, nullptr);
  hostDoc->AsModelDoc()->AddRef();
  // A second wrapper beside the application's own for the same host document; it listens for
  // itself, so the count shows its hook alone.
  CountingDoc doc(hostDoc->AsModelDoc(), false);
  int selected = 0;
  doc.selected = &selected;
  doc.SetApp(App());
  hostDoc->Fire(host::kDocEventSelectionChange);
  // Exactly one call: the event must not reach the hook twice, although two wrappers exist for the
  // document.
  EXPECT_EQ(selected, 1);
}

}  // namespace
}  // namespace halvory::test
