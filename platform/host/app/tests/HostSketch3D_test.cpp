// 3D sketches through the sketch manager: the toggle, points and lines in space, a coordinate
// system on a traced corner, and deleting a sketch by name (its coordinate system with it).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/host/IEntity.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISelectionMgr.h"
#include "platform/host/ISketch.h"
#include "platform/host/ISketchManager.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/tests/HostFixture.h"

namespace halvory::test {

using com::ComPtr;
using namespace halvory::host;

namespace {

// Type and name of every feature of the tree, oldest first.
std::vector<std::pair<std::string, std::string>> SketchTree(IModelDoc* doc) {
  std::vector<std::pair<std::string, std::string>> tree;
  for (long i = 0;; ++i) {
    ComPtr<IFeature> f;
    if (FAILED(doc->FeatureByPositionReverse(i, f.Put())) || !f) break;
    BSTR type = nullptr, name = nullptr;
    f->GetTypeName2(&type);
    f->GetName(&name);
    tree.insert(tree.begin(), {Take(type), Take(name)});
  }
  return tree;
}

bool SelectIn3D(IUnknown* object, bool append, long mark) {
  ComPtr<IEntity> entity;
  object->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(entity.Put()));
  VARIANT_BOOL done = 0;
  return entity && SUCCEEDED(entity->Select4(append ? VARIANT_TRUE : VARIANT_FALSE, mark, &done)) && done;
}

bool Toggle3D(ISketchManager* sketches) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  return SUCCEEDED(sketches->Insert3DSketch(VARIANT_TRUE, &ok)) && ok;
}

bool DeleteSketchByName(IModelDoc2* doc, const std::string& name) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  doc->SelectByID2(Bstr(name), Bstr("SKETCH"), 0, 0, 0, VARIANT_FALSE, 0, &ok);
  if (!ok) return false;
  doc->DeleteSelection2(VARIANT_FALSE, &ok);
  return ok != 0;
}

// The document saved to `path` and the file read back into `model`.
::testing::AssertionResult SaveAndRead(IModelDoc2* doc2, const std::string& path, DocumentModel& model) {
  long errors = 0, warnings = 0;
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (FAILED(doc2->SaveAs4(Bstr(path), 0, &errors, &warnings, &ok)) || !ok)
    return ::testing::AssertionFailure() << "not saved: " << path;
  const FileResult read = ReadDocumentFile(path, model);
  if (!read.ok) return ::testing::AssertionFailure() << read.message;
  return ::testing::AssertionSuccess();
}

// The newest feature of a type in a model read from a file, and its texts by name.
std::map<std::string, std::string> TextsOfNewest(const DocumentModel& model, const std::string& type) {
  std::map<std::string, std::string> texts;
  const FeatureRecord* found = nullptr;
  for (const FeatureRecord& f : model.features)
    if (f.typeName == type) found = &f;
  if (found)
    for (const auto& [name, value] : found->parameters) texts[name] = value.text;
  return texts;
}

}  // namespace

class HostSketch3DTest : public HostTest, public ::testing::WithParamInterface<long> {};

// In a part and in an assembly: the toggle opens "3DSketch<n>" as the newest feature and closes
// it; points and lines go into the open sketch only; a coordinate system on two lines and a
// point has the corner's frame; deleting the sketch by name takes that system along and leaves
// another 3D sketch as it was.
TEST_P(HostSketch3DTest, ACornerTracedInA3DSketchGivesACoordinateSystemThatGoesWithIt) {
  ComPtr<IModelDoc2> doc2;
  ASSERT_EQ(m_app->NewDocument(GetParam(), doc2.Put()), S_OK);
  ComPtr<IModelDoc> doc;
  doc2->QueryInterface(IID_OF(IModelDoc), reinterpret_cast<void**>(doc.Put()));
  const auto before = SketchTree(doc.Get());
  ComPtr<ISketchManager> sketches;
  ASSERT_EQ(doc2->QueryInterface(IID_OF(ISketchManager), reinterpret_cast<void**>(sketches.Put())), S_OK);
  ASSERT_TRUE(sketches);

  // Nothing open: no point, no line.
  ComPtr<ISketchPoint> point;
  EXPECT_EQ(sketches->CreatePoint(1, 2, 3, point.Put()), S_FALSE);
  EXPECT_FALSE(point);

  // A sketch of the user's first, then the traced corner in a second one.
  ASSERT_TRUE(Toggle3D(sketches.Get()));
  ComPtr<ISketchSegment> own;
  ASSERT_EQ(sketches->CreateLine(0, 0, 0, 5, 5, 5, own.Put()), S_OK);
  ASSERT_TRUE(Toggle3D(sketches.Get()));
  ComPtr<ISketchSegment> closed;
  EXPECT_EQ(sketches->CreateLine(0, 0, 0, 1, 0, 0, closed.Put()), S_FALSE);

  ASSERT_TRUE(Toggle3D(sketches.Get()));
  auto tree = SketchTree(doc.Get());
  ASSERT_EQ(tree.size(), before.size() + 2);
  EXPECT_EQ(tree.back(), (std::pair<std::string, std::string>{"3DProfileFeature", "3DSketch2"}));
  // Bad input makes nothing.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  ComPtr<ISketchSegment> bad;
  EXPECT_EQ(sketches->CreateLine(1, 1, 1, 1, 1, 1, bad.Put()), S_FALSE);
  EXPECT_EQ(sketches->CreateLine(nan, 0, 0, 1, 0, 0, bad.Put()), S_FALSE);
  EXPECT_EQ(sketches->CreatePoint(0, nan, 0, point.Put()), S_FALSE);
  // The corner (10, 0, 0) of a tilted rectangle: the first edge comes in from (10, 0, -4), the
  // second leaves towards (10, 3, 0).
  ComPtr<ISketchSegment> first, second;
  ASSERT_EQ(sketches->CreatePoint(10, 0, 0, point.Put()), S_OK);
  ASSERT_EQ(sketches->CreateLine(10, 0, -4, 10, 0, 0, first.Put()), S_OK);
  ASSERT_EQ(sketches->CreateLine(10, 0, 0, 10, 3, 0, second.Put()), S_OK);
  ASSERT_TRUE(Toggle3D(sketches.Get()));
  double position[3] = {};
  ASSERT_EQ(point->GetModelPosition(position), S_OK);
  EXPECT_EQ(std::vector<double>(position, position + 3), (std::vector<double>{10, 0, 0}));
  double ends[6] = {};
  ASSERT_EQ(first->GetModelPoints(2, ends), S_OK);
  EXPECT_EQ(std::vector<double>(ends, ends + 6), (std::vector<double>{10, 0, -4, 10, 0, 0}));
  BSTR sketchName = nullptr;
  first->GetSketchName(&sketchName);
  EXPECT_EQ(Take(sketchName), "3DSketch2");

  ASSERT_TRUE(SelectIn3D(first.Get(), false, 2));
  ASSERT_TRUE(SelectIn3D(second.Get(), true, 4));
  ASSERT_TRUE(SelectIn3D(point.Get(), true, 1));
  ComPtr<ISelectionMgr> selection;
  doc2->GetSelectionManager(selection.Put());
  long type = 0;
  selection->GetSelectedObjectType3(1, -1, &type);
  EXPECT_EQ(type, kSelSketchSegment);
  selection->GetSelectedObjectType3(3, -1, &type);
  EXPECT_EQ(type, kSelSketchPoint);
  VARIANT_BOOL done = VARIANT_FALSE;
  ASSERT_EQ(doc2->InsertCoordinateSystem(VARIANT_FALSE, VARIANT_TRUE, VARIANT_FALSE, &done), S_OK);
  ASSERT_TRUE(done);
  tree = SketchTree(doc.Get());
  ASSERT_EQ(tree.back().first, "CoordSys");
  double t[16];
  ASSERT_EQ(doc2->GetCoordinateSystemTransformByName(Bstr(tree.back().second), t), S_OK);
  // x away from the corner along the first line (0, 0, -1), y along the second (0, 1, 0).
  const double expected[13] = {0, 0, -1, 0, 1, 0, 1, 0, 0, 10, 0, 0, 1};
  for (int i = 0; i < 13; ++i) EXPECT_NEAR(t[i], expected[i], 1e-12) << i;

  // Deleting the traced sketch takes its coordinate system; the user's sketch stays.
  ASSERT_TRUE(DeleteSketchByName(doc2.Get(), "3DSketch2"));
  tree = SketchTree(doc.Get());
  ASSERT_EQ(tree.size(), before.size() + 1);
  EXPECT_EQ(tree.back(), (std::pair<std::string, std::string>{"3DProfileFeature", "3DSketch1"}));
  EXPECT_EQ(point->GetModelPosition(position), E_UNEXPECTED);
  ASSERT_EQ(own->GetModelPoints(2, ends), S_OK);
  EXPECT_EQ(std::vector<double>(ends, ends + 6), (std::vector<double>{0, 0, 0, 5, 5, 5}));
  ASSERT_TRUE(DeleteSketchByName(doc2.Get(), "3DSketch1"));
  EXPECT_EQ(SketchTree(doc.Get()), before);
}

INSTANTIATE_TEST_SUITE_P(PartAndAssembly, HostSketch3DTest, ::testing::Values(long(kDocPart), long(kDocAssembly)));

// A 3D sketch is written to the file with its points and lines and read back as it was.
TEST_F(HostTest, A3DSketchIsSavedWithItsPointsAndLines) {
  ComPtr<IModelDoc2> doc2;
  ASSERT_EQ(m_app->NewDocument(kDocPart, doc2.Put()), S_OK);
  ComPtr<ISketchManager> sketches;
  doc2->QueryInterface(IID_OF(ISketchManager), reinterpret_cast<void**>(sketches.Put()));
  ASSERT_TRUE(sketches);
  ASSERT_TRUE(Toggle3D(sketches.Get()));
  ComPtr<ISketchPoint> point;
  ComPtr<ISketchSegment> line;
  ASSERT_EQ(sketches->CreatePoint(0.25, -1, 3, point.Put()), S_OK);
  ASSERT_EQ(sketches->CreateLine(1, 2, 3, 4, 5, 6.5, line.Put()), S_OK);
  ASSERT_TRUE(Toggle3D(sketches.Get()));
  DocumentModel model;
  ASSERT_TRUE(SaveAndRead(doc2.Get(), m_dir.File("space.crvprt"), model));
  const FeatureRecord* sketch = nullptr;
  for (const FeatureRecord& f : model.features)
    if (f.typeName == "3DProfileFeature") sketch = &f;
  ASSERT_NE(sketch, nullptr);
  EXPECT_EQ(sketch->name, "3DSketch1");
  std::map<std::string, std::string> texts = TextsOfNewest(model, "3DProfileFeature");
  EXPECT_EQ(texts["Points"], "0.25 -1 3");
  EXPECT_EQ(texts["Lines"], "1 2 3 4 5 6.5");
}

// A coordinate system built on a 3D sketch's lines is saved with the sketch it is built on and
// the file opens again.
TEST_F(HostTest, ACoordinateSystemBuiltOnA3DSketchIsSavedAndOpensAgain) {
  ComPtr<IModelDoc2> doc2;
  ASSERT_EQ(m_app->NewDocument(kDocPart, doc2.Put()), S_OK);
  ComPtr<ISketchManager> sketches;
  doc2->QueryInterface(IID_OF(ISketchManager), reinterpret_cast<void**>(sketches.Put()));
  ASSERT_TRUE(sketches);
  ASSERT_TRUE(Toggle3D(sketches.Get()));
  ComPtr<ISketchPoint> point;
  ComPtr<ISketchSegment> first, second;
  ASSERT_EQ(sketches->CreatePoint(0, 0, 0, point.Put()), S_OK);
  ASSERT_EQ(sketches->CreateLine(0, 0, 0, 2, 0, 0, first.Put()), S_OK);
  ASSERT_EQ(sketches->CreateLine(0, 0, 0, 0, 3, 0, second.Put()), S_OK);
  ASSERT_TRUE(Toggle3D(sketches.Get()));
  ASSERT_TRUE(SelectIn3D(first.Get(), false, 2));
  ASSERT_TRUE(SelectIn3D(second.Get(), true, 4));
  ASSERT_TRUE(SelectIn3D(point.Get(), true, 1));
  VARIANT_BOOL done = VARIANT_FALSE;
  ASSERT_EQ(doc2->InsertCoordinateSystem(VARIANT_FALSE, VARIANT_TRUE, VARIANT_FALSE, &done), S_OK);
  ASSERT_TRUE(done);
  DocumentModel model;
  ASSERT_TRUE(SaveAndRead(doc2.Get(), m_dir.File("frame.crvprt"), model));
  EXPECT_EQ(TextsOfNewest(model, "CoordSys")["BuiltOn"], "3DSketch1");
}

// Drawings have no sketch manager.
TEST_F(HostTest, ADrawingHasNoSketchManager) {
  ComPtr<IModelDoc2> drawing;
  ASSERT_EQ(m_app->NewDocument(kDocDrawing, drawing.Put()), S_OK);
  ComPtr<ISketchManager> sketches;
  EXPECT_EQ(drawing->QueryInterface(IID_OF(ISketchManager), reinterpret_cast<void**>(sketches.Put())), E_NOINTERFACE);
  EXPECT_FALSE(sketches);
}

}  // namespace halvory::test
