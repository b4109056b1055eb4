// Property groups on models the tests generate: assemblies of parts made from OCCT shapes (their
// placements, configurations, component states, nested sub-assemblies and mates), the mass
// properties of parts and assemblies against OCCT's, the feature counts, the external
// references of assemblies, the sheets of drawings, and two revisions of the bracket sample
// compared group by group.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "compare/documents/CvDocPropItems.h"
#include "compare/documents/modProperty.h"
#include "compare/documents/tests/DocumentCompareFixture.h"
#include "framework/BstrArg.h"
#include "framework/CCvAssemblyDoc.h"
#include "framework/CCvDrawingDoc.h"
#include "framework/tests/ModelDocFixture.h"
#include "platform/host/IDrawingDoc.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IModelDocServices.h"
#include "platform/host/ISheet.h"
#include "platform/host/ITextFormat.h"
#include "platform/host/IView.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace {

using host::ComponentRecord;
using host::DocumentModel;
using host::FeatureRecord;

constexpr double kModelsDensity = 2700.0;

// The L-shaped block and the pin the assemblies are made of.
TopoDS_Shape ModelsBlockShape() {
  TopoDS_Shape foot = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 0.04, 0.01, 0.02).Shape();
  TopoDS_Shape upright = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 0.01, 0.03, 0.02).Shape();
  return BRepAlgoAPI_Fuse(foot, upright).Shape();
}
TopoDS_Shape ModelsPinShape() {
  return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0.005, 0.005, 0), gp::DZ()), 0.003, 0.03).Shape();
}

struct ModelsMass {
  double volume = 0, centre[3] = {};
};

// OCCT's volume and centre of the shapes, each moved by its offset.
ModelsMass ModelsGProp(const std::vector<std::pair<TopoDS_Shape, gp_Vec>>& placed) {
  GProp_GProps all;
  for (const auto& [shape, offset] : placed) {
    gp_Trsf move;
    move.SetTranslation(offset);
    GProp_GProps props;
    BRepGProp::VolumeProperties(BRepBuilderAPI_Transform(shape, move, true).Shape(), props);
    all.Add(props);
  }
  ModelsMass m;
  m.volume = all.Mass();
  const gp_Pnt c = all.CentreOfMass();
  m.centre[0] = c.X();
  m.centre[1] = c.Y();
  m.centre[2] = c.Z();
  return m;
}

ComponentRecord ModelsComponent(const std::string& name, const std::string& path, long state = host::kComponentResolved,
                                const std::string& configuration = "Default", double x = 0, double y = 0,
                                double z = 0) {
  ComponentRecord c;
  c.name = name;
  c.path = path;
  c.configuration = configuration;
  c.states["Default"] = state;
  c.transform[9] = x;
  c.transform[10] = y;
  c.transform[11] = z;
  return c;
}

FeatureRecord ModelsFeature(DocumentModel& m, const std::string& type, const std::string& name) {
  FeatureRecord f;
  f.id = m.NextFeatureId();
  f.typeName = type;
  f.name = name;
  return f;
}

// Every record of a comparison, one line each: name | qualifier | kind | value 1 | value 2.
std::string ModelsRecordLines(const modPropertyDiff& diff) {
  std::ostringstream out;
  for (qmCompareInfo* info : diff.m_diffs)
    out << info->name.GetString() << " | " << info->qualifier.GetString() << " | " << info->kind << " | "
        << info->GetValueText(0).GetString() << " | " << info->GetValueText(1).GetString() << "\n";
  return out.str();
}

class GroupModelsTest : public DocumentCompareTest {
 protected:
  void SetUp() override {
    DocumentCompareTest::SetUp();
    static const std::pair<int, const char*> kTexts[] = {
        {1652, "First angle"},      {1653, "Third angle"},       {1654, "Only one side"},
        {1663, "All references"},   {1665, "References"},        {1672, "Dependencies"},
        {1675, "In context"},       {1676, "Out of context"},    {1677, "Broken"},
        {1678, "Status 4"},         {1679, "Status 5"},          {2250, "Sheets"},
        {2261, "Projection"},       {2264, "Views"},             {2265, "Views of the sheet"},
        {2266, "Layers"},           {2239, "Title"},             {2246, "Number of properties"},
        {2101, "Length unit"},      {1504, "Millimetres"},       {1505, "Centimetres"},
        {2188, "Standard"},         {1583, "ANSI"},              {1584, "ISO"},
        {2067, "Edge colour"},      {2318, "as red, green, blue"}, {2343, "Note font"},
        {1548, "Font"},
    };
    for (const auto& [id, text] : kTexts) m_messages.SetAt(id, text);

    PartFile block;
    block.Model().density = kModelsDensity;
    block.AddBodyFeature("Boss", "Block", block.AddBody(ModelsBlockShape(), "Block"));
    block.AddFeature("Fillet", "Round", {}).suppressedIn = {"Default"};
    host::ConfigurationRecord alt;
    alt.name = "Alt";
    block.Model().configurations.push_back(alt);
    block.Model().configurations[0].comment = "machined";
    block.Write(m_folder / "block.crvprt");
    PartFile pin;
    pin.Model().density = kModelsDensity;
    pin.AddBodyFeature("Boss", "Pin", pin.AddBody(ModelsPinShape(), "Pin"));
    pin.Write(m_folder / "pin.crvprt");
  }
  void TearDown() override {
    m_owned.clear();
    DocumentCompareTest::TearDown();
  }

  void WriteModel(const std::string& name, const DocumentModel& model) {
    host::FileResult r = host::WriteDocumentFile(m_folder / name, model);
    ASSERT_TRUE(r.ok) << r.message;
  }
  // An assembly file of these components (their children as the records hold them).
  void WriteAssembly(const std::string& name, std::vector<ComponentRecord> components,
                     const std::function<void(DocumentModel&)>& more = nullptr) {
    DocumentModel m = DocumentModel::MakeNew(host::kDocAssembly);
    m.components = std::move(components);
    if (more) more(m);
    WriteModel(name, m);
  }
  // The wrapper of a file in the test's folder; the test keeps it.
  CCvModelDoc* Open(const std::string& name) { return Keep(OpenDoc(m_folder / name)); }
  CCvModelDoc* Keep(CCvModelDoc* doc) {
    m_owned.emplace_back(doc);
    return doc;
  }
  static long LongOf(modProperty& group, int id) {
    auto* item = dynamic_cast<LongPropItem*>(group.FindItem(id));
    EXPECT_NE(item, nullptr) << id;
    return item ? item->GetValue() : -99;
  }
  static double DoubleOf(modProperty& group, int id) {
    auto* item = dynamic_cast<DoublePropItem*>(group.FindItem(id));
    EXPECT_NE(item, nullptr) << id;
    return item ? item->GetValue() : -99;
  }

  std::vector<std::unique_ptr<CCvModelDoc>> m_owned;
};

// ---- General assembly group ------------------------------------------------------------------

TEST_F(GroupModelsTest, AssemblyStatisticsOfGeneratedAssemblies) {
  // The sub-assemblies the nested case places (the host keeps a placed sub-assembly's
  // components in the placing record too).
  const ComponentRecord innerPin = ModelsComponent("pin-1", "pin.crvprt");
  WriteAssembly("inner.crvasm", {innerPin});
  ComponentRecord inner = ModelsComponent("inner-1", "inner.crvasm");
  inner.children = {innerPin};
  const std::vector<ComponentRecord> subComponents = {ModelsComponent("pin-1", "pin.crvprt"),
                                                      ModelsComponent("block-1", "block.crvprt"), inner};
  WriteAssembly("sub.crvasm", subComponents);
  ComponentRecord sub = ModelsComponent("sub-1", "sub.crvasm");
  sub.children = subComponents;

  // The counters in the group's order of these ids.
  static const int kIds[] = {2267, 2268, 2313, 2314, 2269, 2270, 2271, 2259, 2272,
                             2273, 2274, 2345, 2346, 2347, 2348, 2349, 2350, 2351};
  struct Case {
    const char* what;
    std::vector<ComponentRecord> components;
    std::function<void(DocumentModel&)> more;
    std::vector<long> expected;  // in the order of kIds
  };
  auto block = [](const char* name, const char* configuration = "Default") {
    return ModelsComponent(name, "block.crvprt", host::kComponentResolved, configuration);
  };
  auto pin = [](const char* name, long state) { return ModelsComponent(name, "pin.crvprt", state); };
  auto mates = [](DocumentModel& m) {
    for (FeatureRecord& f : m.features)
      if (f.typeName == "MateGroup")
        for (const char* type : {"MateCoincident", "MateConcentric", "MateGear", "matecoincident", "MateDistanceDim"})
          f.subFeatures.push_back(ModelsFeature(m, type, std::string("Mate") + std::to_string(f.subFeatures.size())));
    // A fourth reference plane is a feature of the assembly; a reference is not.
    m.features.push_back(ModelsFeature(m, "RefPlane", "Plane4"));
    m.features.push_back(ModelsFeature(m, "Reference", "Ref1"));
  };
  const Case cases[] = {
      // parts, assemblies, states 0, 1, models, top state 0, top state 1, top models, mates,
      // features, levels, states 3, 2, 4, distinct parts, distinct assemblies, bodies,
      // component features in a non-zero state
      {"a part placed three times in one configuration",
       {block("block-1"), block("block-2"), block("block-3")}, nullptr,
       {3, 0, 0, 0, 3, 0, 0, 3, 0, 0, 1, 0, 0, 3, 1, 0, 3, 3}},
      {"once more in another configuration",
       {block("block-1"), block("block-2"), block("block-3"), block("block-4", "Alt")}, nullptr,
       {4, 0, 0, 0, 4, 0, 0, 4, 0, 0, 1, 0, 0, 4, 2, 0, 4, 4}},
      {"a root without children", {}, nullptr, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
      {"component states 0 to 4",
       {pin("pin-1", 0), pin("pin-2", 1), pin("pin-3", 2), pin("pin-4", 3), pin("pin-5", 4)}, nullptr,
       {5, 0, 1, 1, 5, 1, 1, 5, 0, 0, 1, 1, 1, 1, 1, 0, 4, 0}},
      {"nested sub-assemblies", {sub, pin("pin-2", host::kComponentResolved)}, nullptr,
       {4, 2, 0, 0, 6, 0, 0, 2, 0, 0, 3, 0, 0, 6, 2, 2, 4, 1}},
      {"mates by type", {block("block-1"), pin("pin-1", host::kComponentResolved)}, mates,
       {2, 0, 0, 0, 2, 0, 0, 2, 3, 1, 1, 0, 0, 2, 2, 0, 2, 1}},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "case" + std::to_string(n++) + ".crvasm";
    WriteAssembly(name, c.components, c.more);
    auto* assembly = dynamic_cast<CCvAssemblyDoc*>(Open(name));
    ASSERT_NE(assembly, nullptr) << c.what;
    // The comparison walks an assembly's tree before its groups are read.
    assembly->ResetComponentInfo();
    modCvGenAssem group(2029, assembly, PropItemAssembly);
    group.CreateItems();
    group.ReadItems();
    std::vector<long> read;
    for (int id : kIds) read.push_back(LongOf(group, id));
    EXPECT_EQ(read, c.expected) << c.what;
  }
}

// ---- Mass properties and features ------------------------------------------------------------

TEST_F(GroupModelsTest, MassPropertiesOfPartsAndAssembliesAreOcctsThroughTheGroups) {
  WriteAssembly("pair.crvasm", {ModelsComponent("block-1", "block.crvprt", host::kComponentResolved, "Default", 0.1),
                                ModelsComponent("pin-1", "pin.crvprt", host::kComponentResolved, "Default", 0, 0, 0.05)});
  struct Case {
    const char* file;
    int firstItem;  // mass, volume, centre x, y, z follow in the group's order
    double density;
    std::vector<std::pair<TopoDS_Shape, gp_Vec>> placed;
  };
  const Case cases[] = {
      {"block.crvprt", 2251, kModelsDensity, {{ModelsBlockShape(), gp_Vec(0, 0, 0)}}},
      // The host weighs assemblies at 1000 kg/m³.
      {"pair.crvasm", 2284, 1000.0,
       {{ModelsBlockShape(), gp_Vec(0.1, 0, 0)}, {ModelsPinShape(), gp_Vec(0, 0, 0.05)}}},
  };
  for (const Case& c : cases) {
    CCvModelDoc* doc = Open(c.file);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->ComputeMassProperties(), 1) << c.file;
    std::unique_ptr<modProperty> group;
    if (c.firstItem == 2251)
      group = std::make_unique<modCvGenPart>(2010, doc, PropItemPart);
    else
      group = std::make_unique<modCvGenAssem>(2029, doc, PropItemAssembly);
    group->CreateItems();
    group->ReadItems();
    const ModelsMass occt = ModelsGProp(c.placed);
    const double expected[5] = {c.density * occt.volume, occt.volume, occt.centre[0], occt.centre[1], occt.centre[2]};
    const int ids[5] = {c.firstItem, c.firstItem + 1, c.firstItem + 2, c.firstItem + 3, c.firstItem + 4};
    for (int k = 0; k < 5; ++k)
      EXPECT_NEAR(DoubleOf(*group, ids[k]), expected[k], 1e-9 * std::max(1.0, std::fabs(expected[k])))
          << c.file << " item " << ids[k];
    EXPECT_GT(occt.centre[1], 0) << "a centre off every axis shows a swapped element";
  }
}

TEST_F(GroupModelsTest, PartFeaturesBodiesAndConfigurations) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, bool>> added;  // type, suppressed in "Default"
    long features, suppressed;
  };
  const Case cases[] = {
      {"only the default planes and origin", {}, 0, 0},
      {"a fourth reference plane", {{"RefPlane", false}}, 1, 0},
      {"a second origin", {{"OriginProfileFeature", false}}, 1, 0},
      {"folders", {{"DetailCabinet", false}, {"Attribute", false}, {"FtrFolder", false}}, 0, 0},
      {"a suppressed fillet", {{"Fillet", true}, {"Cut", false}}, 2, 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    DocumentModel m = DocumentModel::MakeNew(host::kDocPart);
    for (const auto& [type, suppressed] : c.added) {
      FeatureRecord f = ModelsFeature(m, type, std::string(type) + std::to_string(m.features.size()));
      if (suppressed) f.suppressedIn = {"Default"};
      m.features.push_back(f);
    }
    const std::string name = "features" + std::to_string(n++) + ".crvprt";
    WriteModel(name, m);
    modCvGenPart group(2010, Open(name), PropItemPart);
    group.CreateItems();
    group.ReadItems();
    EXPECT_EQ(LongOf(group, 2257), c.features) << c.what;
    EXPECT_EQ(LongOf(group, 2258), c.suppressed) << c.what;
  }

  // The block: its faces by body type (a sheet added), its configurations and their texts.
  PartFile part;
  part.AddBodyFeature("Boss", "Block", part.AddBody(ModelsBlockShape(), "Block"));
  part.AddBodyFeature("PlanarSurface", "Skin",
                      part.AddBody(BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0.1), gp::DZ()), 0, 0.02, 0, 0.01).Shape(),
                                   "Skin"));
  host::ConfigurationRecord alt;
  alt.name = "Alt";
  part.Model().configurations.push_back(alt);
  part.Model().configurations[0].comment = "machined";
  part.Write(m_folder / "skinned.crvprt");
  modCvGenPart group(2010, Open("skinned.crvprt"), PropItemPart);
  group.CreateItems();
  group.ReadItems();
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(ModelsBlockShape(), TopAbs_FACE, faces);
  EXPECT_EQ(LongOf(group, 2282), faces.Extent());
  EXPECT_EQ(LongOf(group, 2283), 1);
  EXPECT_EQ(LongOf(group, 2249), 2);
  EXPECT_EQ(dynamic_cast<StringPropItem*>(group.FindItem(2256))->GetValue(), "Default");
  EXPECT_EQ(dynamic_cast<StringPropItem*>(group.FindItem(2307))->GetValue(), "machined");
}

// ---- External references of assemblies -------------------------------------------------------

TEST_F(GroupModelsTest, AssemblyReferencesCompareNamesDependenciesAndStatuses) {
  auto partWithRefs = [this](const std::string& name, std::vector<std::pair<std::string, long>> refs) {
    DocumentModel m = DocumentModel::MakeNew(host::kDocPart);
    for (const auto& [ref, status] : refs) m.externalReferences.push_back({"", ref, "/models/" + ref, status});
    WriteModel(name, m);
  };
  partWithRefs("p1.crvprt", {{"a.crvprt", kExternalRefInContext}, {"b.crvprt", kExternalRefLocked}});
  partWithRefs("p2.crvprt", {{"a.crvprt", kExternalRefOutOfContext}});
  partWithRefs("p3.crvprt", {{"c.crvprt", kExternalRefBroken}});
  WriteAssembly("x.crvasm", {ModelsComponent("p1-1", "p1.crvprt"), ModelsComponent("p2-1", "p2.crvprt")});
  WriteAssembly("y.crvasm", {ModelsComponent("p1-1", "p1.crvprt"), ModelsComponent("p3-1", "p3.crvprt"),
                             ModelsComponent("p3-2", "p3.crvprt")});
  modCvFileAssmExternalRef x(2033, Open("x.crvasm"), PropItemAssembly), y(2033, Open("y.crvasm"), PropItemAssembly);
  Outcome out;
  Run(x, y, out);
  // Dependencies 2 and 2 (two documents, four list entries halved); names a, b against a, b,
  // c; statuses 0 and 1 against 0, 3 and 3.
  EXPECT_EQ(LongOf(x, 2245), 2);
  EXPECT_DOUBLE_EQ(out.score, 4.0 / 9.0);
  EXPECT_EQ(ModelsRecordLines(out.diff),
            "References count |  | 0 | 2 | 3\n"
            "Unmatched References |  | 0 |  | c.crvprt\n"
            "Out of context |  | 0 | 1 | 0\n"
            "Broken |  | 0 | 0 | 2\n"
            "All references |  | 0 | 2 | 3\n");
  ASSERT_EQ(x.GetItemCount(), 3);
  auto* first = dynamic_cast<CvExternalRefPropItem*>(x.GetItems()[1]);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetReferenceCount(), 2);
  EXPECT_EQ(first->GetReferenceNames(), (std::vector<CString>{"a.crvprt", "b.crvprt"}));

  // Components without a model document (suppressed, or its file missing) give 2245 alone; a
  // part gets no items.
  WriteAssembly("none.crvasm", {ModelsComponent("p1-1", "p1.crvprt", host::kComponentSuppressed),
                                ModelsComponent("gone-1", "gone.crvprt")});
  modCvFileAssmExternalRef none(2033, Open("none.crvasm"), PropItemAssembly);
  none.CreateItems();
  ASSERT_EQ(none.GetItemCount(), 1);
  EXPECT_EQ(none.GetItems()[0]->GetId(), 2245);
  modCvFileAssmExternalRef part(2033, m_part, PropItemAssembly);
  part.CreateItems();
  EXPECT_EQ(part.GetItemCount(), 0);
  EXPECT_DOUBLE_EQ(part.Compare(&none, nullptr), 1) << "different item counts are no reason for 0 here";
  modCvFileAssmExternalRef otherId(2032, m_part, PropItemAssembly);
  EXPECT_EQ(part.Compare(&otherId, nullptr), -1);
}

// ---- Drawings --------------------------------------------------------------------------------

class GroupDrawingsTest : public GroupModelsTest {
 protected:
  // A new drawing whose sheets (Sheet1 first) hold the given numbers of views of the block,
  // first-angle where asked; `active` is made the active sheet.
  CCvDrawingDoc* Drawing(const std::vector<std::tuple<const char*, int, bool>>& sheets, const char* active,
                         int layers = 0) {
    auto* drawing = dynamic_cast<CCvDrawingDoc*>(Keep(NewDoc(3)));
    IDrawingDoc* host = drawing->GetDrawingDoc();
    for (const auto& [name, views, firstAngle] : sheets) {
      VARIANT_BOOL ok = 0;
      if (std::string(name) != "Sheet1") host->NewSheet(BstrArg(name), BstrArg("A4"), 0.297, 0.21, &ok);
      host->ActivateSheet(BstrArg(name), &ok);
      for (int v = 0; v < views; ++v) {
        IView* view = nullptr;
        host->CreateDrawViewFromModelView(BstrArg((m_folder / "block.crvprt").c_str()), BstrArg("*Front"),
                                          0.1 * (v + 1), 0.1, &view);
        EXPECT_NE(view, nullptr);
        if (view) view->Release();
      }
      ISheet* sheet = nullptr;
      host->GetCurrentSheet(&sheet);
      double values[7] = {};
      sheet->GetProperties(values);
      values[4] = firstAngle ? 1 : 0;
      sheet->SetProperties(values, &ok);
      EXPECT_TRUE(ok);
      sheet->Release();
    }
    ILayerMgr* manager = nullptr;
    host->GetLayerManager(&manager);
    for (int k = 0; k < layers; ++k) {
      VARIANT_BOOL ok = 0;
      manager->AddLayer(BstrArg((std::string("Layer") + std::to_string(k)).c_str()), &ok);
    }
    manager->Release();
    VARIANT_BOOL ok = 0;
    host->ActivateSheet(BstrArg(active), &ok);
    return drawing;
  }
  static std::string ActiveSheet(CCvDrawingDoc* drawing) {
    ISheet* sheet = nullptr;
    drawing->GetDrawingDoc()->GetCurrentSheet(&sheet);
    if (!sheet) return std::string();
    BSTR name = nullptr;
    sheet->GetName(&name);
    sheet->Release();
    std::string text = com::ToString(name);
    SysFreeString(name);
    return text;
  }
  template <class T>
  static std::vector<std::pair<std::string, T>> Entries(modProperty& group, int id) {
    std::vector<std::pair<std::string, T>> out;
    if (auto* list = dynamic_cast<ArrayPropItem<T>*>(group.FindItem(id)))
      for (auto* entry : list->GetEntries()) out.emplace_back(entry->name.GetString(), entry->value);
    return out;
  }
};

TEST_F(GroupDrawingsTest, SheetListsCompareTheSheetsBothDrawingsHave) {
  // Sheet1 differs in its projection; Sheet2 and Sheet3 differ in everything but are never
  // paired; both drawings have two sheets.
  CCvDrawingDoc* a = Drawing({{"Sheet1", 0, true}, {"Sheet2", 1, true}}, "Sheet2");
  CCvDrawingDoc* b = Drawing({{"Sheet1", 0, false}, {"Sheet3", 2, false}}, "Sheet1", 1);
  modCvGenDrawing ga(2030, a, PropItemDrawing), gb(2030, b, PropItemDrawing);
  Outcome out;
  Run(ga, gb, out);
  EXPECT_EQ(ga.GetItemCount(), 5);
  EXPECT_EQ(LongOf(ga, 2250), 2);
  EXPECT_EQ(LongOf(gb, 2250), 2);
  using Views = std::vector<std::pair<std::string, long>>;
  using Texts = std::vector<std::pair<std::string, CString>>;
  EXPECT_EQ(Entries<long>(ga, 2265), (Views{{"Sheet1", 0}, {"Sheet2", 1}}));
  EXPECT_EQ(Entries<long>(gb, 2265), (Views{{"Sheet1", 0}, {"Sheet3", 2}}));
  EXPECT_EQ(Entries<CString>(ga, 2261), (Texts{{"Sheet1", "First angle"}, {"Sheet2", "First angle"}}));
  // Sheets 2250 equal, all views 1 against 2, Sheet1's views equal, layers 0 against 1,
  // Sheet1's projection differs.
  EXPECT_DOUBLE_EQ(out.score, 2.0 / 5.0);
  EXPECT_EQ(ModelsRecordLines(out.diff),
            "Views |  | 0 | 1 | 2\n"
            "Layers |  | 0 | 0 | 1\n"
            "Projection [ Sheet1 ] |  | 0 | First angle | Third angle\n");
  // Reading made every sheet active in turn and the one active before again.
  EXPECT_EQ(ActiveSheet(a), "Sheet2");
  EXPECT_EQ(ActiveSheet(b), "Sheet1");
  // Reading again replaces the lists (the group owns their entries).
  ga.ReadItems();
  EXPECT_EQ(Entries<long>(ga, 2265).size(), 2u);
}

// Makes the n-th call of a request fail (counted from when the observer is set).
struct ModelsFailAt {
  std::string request;
  int nth = 0;
  int seen = 0;
};
void ModelsFailObserver(std::string_view name, void* data) {
  auto* fail = static_cast<ModelsFailAt*>(data);
  if (name == fail->request && ++fail->seen == fail->nth) platform::requestlog::InjectFailure(fail->request, E_FAIL, 1);
}

TEST_F(GroupDrawingsTest, ActiveSheetComesBackWhenASheetCannotBeRead) {
  struct Case {
    const char* what;
    ModelsFailAt fail;
    std::vector<std::string> views, projections;  // the sheets that have entries
  };
  const Case cases[] = {
      // The projections are the only properties read: the first call is Sheet1's.
      {"a sheet's properties", {"ISheet::GetProperties", 1}, {"Sheet1", "Sheet2", "Sheet3"}, {"Sheet2", "Sheet3"}},
      // The view total activates the three sheets and Sheet3 again; then the view lists
      // activate Sheet1.
      {"a sheet not made active", {"IDrawingDoc::ActivateSheet", 5}, {"Sheet2", "Sheet3"},
       {"Sheet1", "Sheet2", "Sheet3"}},
  };
  for (const Case& c : cases) {
    CCvDrawingDoc* drawing = Drawing({{"Sheet1", 0, false}, {"Sheet2", 1, true}, {"Sheet3", 0, false}}, "Sheet3");
    modCvGenDrawing group(2030, drawing, PropItemDrawing);
    group.CreateItems();
    ModelsFailAt fail = c.fail;
    platform::requestlog::SetObserver(ModelsFailObserver, &fail);
    group.ReadItems();
    platform::requestlog::SetObserver(nullptr, nullptr);
    platform::requestlog::ClearInjections();
    EXPECT_GE(fail.seen, fail.nth) << c.what;
    std::vector<std::string> viewSheets, projectionSheets;
    for (const auto& [name, views] : Entries<long>(group, 2265)) viewSheets.push_back(name);
    for (const auto& [name, text] : Entries<CString>(group, 2261)) projectionSheets.push_back(name);
    EXPECT_EQ(viewSheets, c.views) << c.what;
    EXPECT_EQ(projectionSheets, c.projections) << c.what;
    EXPECT_EQ(ActiveSheet(drawing), "Sheet3") << c.what;
  }
}

// ---- Two revisions of the bracket ------------------------------------------------------------

TEST_F(GroupModelsTest, BracketRevisionsCompareGroupByGroup) {
  // Each revision is the sample with its options and properties set, saved and opened again.
  auto revise = [this](const std::string& name, const std::function<void(CCvModelDoc*)>& change) {
    const std::string path = m_folder / name;
    std::unique_ptr<CCvModelDoc> doc(OpenDoc(CopySample("bracket.crvprt")));
    ASSERT_NE(doc, nullptr);
    IModelDoc* model = doc->GetModelDoc();
    VARIANT_BOOL ok = 0;
    // The same on both: the angle unit and the second length unit keep their dependants out,
    // and the part's colours follow the document.
    model->SetUserPreferenceIntegerValue(51, 1, &ok);
    model->SetUserPreferenceIntegerValue(254, 0, &ok);
    model->SetUserPreferenceToggle(3, VARIANT_FALSE, &ok);
    change(doc.get());
    IModelDoc2* doc2 = doc->GetModelDoc2();
    long errors = 0, warnings = 0;
    doc2->SaveAs4(BstrArg(path.c_str()), 0, &errors, &warnings, &ok);
    doc2->Release();
    ASSERT_TRUE(ok) << name;
    doc.reset();
    m_host->CloseDoc(BstrArg(path.c_str()));
  };
  auto custom = [](CCvModelDoc* doc, std::vector<std::pair<const char*, const char*>> properties) {
    IModelDoc2* doc2 = doc->GetModelDoc2();
    VARIANT_BOOL ok = 0;
    for (const auto& [name, value] : properties) doc2->AddCustomInfo(BstrArg(""), BstrArg(name), BstrArg(value), &ok);
    doc2->Release();
  };
  revise("bracket-a.crvprt", [&](CCvModelDoc* doc) {
    VARIANT_BOOL ok = 0;
    doc->GetModelDoc()->SetUserPreferenceIntegerValue(47, 0, &ok);
    doc->GetModelDoc()->SetUserPreferenceIntegerValue(13, 1, &ok);
    doc->GetModelDoc()->SetUserPreferenceIntegerValue(185, 0xFFFFFF, &ok);
    custom(doc, {{"Author", "R. Vale"}, {"Rev", "A"}, {"Title", "Bracket"}});
  });
  revise("bracket-b.crvprt", [&](CCvModelDoc* doc) {
    VARIANT_BOOL ok = 0;
    doc->GetModelDoc()->SetUserPreferenceIntegerValue(47, 1, &ok);
    doc->GetModelDoc()->SetUserPreferenceIntegerValue(13, 2, &ok);
    doc->GetModelDoc()->SetUserPreferenceIntegerValue(185, 200 | 30 << 8 | 40 << 16, &ok);
    custom(doc, {{"author", "R. Vale"}, {"Rev", "B"}, {"Title", "Bracket, reinforced"}, {"Cost", "12"}});
    IModelDocTextFormats* formats = nullptr;
    doc->GetModelDoc()->QueryInterface(IID_OF(IModelDocTextFormats), reinterpret_cast<void**>(&formats));
    ASSERT_NE(formats, nullptr);
    ITextFormat* note = nullptr;
    formats->GetUserPreferenceTextFormat(0, &note);
    ASSERT_NE(note, nullptr);
    note->SetTypeFaceName(BstrArg("Arial"));
    formats->SetUserPreferenceTextFormat(0, note, &ok);
    EXPECT_TRUE(ok);
    note->Release();
    formats->Release();
  });
  CCvModelDoc* a = Open("bracket-a.crvprt");
  CCvModelDoc* b = Open("bracket-b.crvprt");
  ASSERT_TRUE(a && b);
  a->ComputeMassProperties();
  b->ComputeMassProperties();

  struct Case {
    const char* what;
    std::function<modProperty*(CCvModelDoc*)> make;
    double score;
    const char* records;
  };
  const Case cases[] = {
      {"summary", [](CCvModelDoc* d) { return new modCvFileSummary(2026, d, PropItemAllDocs); }, 4.0 / 5.0,
       "Title |  | 0 | Bracket | Bracket, reinforced\n"},
      // PartNo, Description, Author, Rev, Title against those and Cost.
      {"custom properties", [](CCvModelDoc* d) { return new modCvFileCustom(2028, d, PropItemAllDocs); }, 3.0 / 7.0,
       "Number of properties |  | 0 | 5 | 6\n"
       "Rev |  | 0 | A | B\n"
       "Title |  | 0 | Bracket | Bracket, reinforced\n"
       "Only one side |  | 0 |  | Cost\n"},
      // Eleven items apply to the two parts; the fraction and decimal items follow choices
      // that leave them out.
      {"units", [](CCvModelDoc* d) { return new modCvDocUnits(d); }, 10.0 / 11.0,
       "Length unit |  | 0 | Millimetres | Centimetres\n"},
      // Fourteen items apply; 2280 only where the standard is 1, so it is not compared.
      {"detailing", [](CCvModelDoc* d) { return new modCvDocDetailing(d); }, 13.0 / 14.0,
       "Standard |  | 0 | ANSI | ISO\n"},
      // Seventy-two units: the colours count twice, the 27 part colours apply with toggle 3 off.
      {"colours", [](CCvModelDoc* d) { return new modCvDocColors(d); }, 70.0 / 72.0,
       "Edge colour |  | 7 | 16777215 | 2629320\n"
       "Edge colour as red, green, blue |  | 0 |  (255,255,255) |  (200,30,40)\n"},
      {"annotation fonts", [](CCvModelDoc* d) { return new modCvDocAnnotationsFont(d); }, 7.0 / 8.0,
       "Note font | Font | 0 | - | -\n"},
      {"general", [](CCvModelDoc* d) { return new modCvGenPart(2010, d, PropItemPart); }, 1, ""},
  };
  for (const Case& c : cases) {
    std::unique_ptr<modProperty> ga(c.make(a)), gb(c.make(b));
    Outcome out;
    Run(*ga, *gb, out);
    EXPECT_DOUBLE_EQ(out.score, c.score) << c.what;
    EXPECT_EQ(ModelsRecordLines(out.diff), c.records) << c.what;
  }
}

}  // namespace
}  // namespace halvory::test
