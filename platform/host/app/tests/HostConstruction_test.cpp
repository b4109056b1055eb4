// Construction items of documents (3-D sketches of splines, ellipse sketches on their planes),
// their selection and deletion, and the application's construction requests.
#include <gtest/gtest.h>

#include "platform/host/IBody2.h"
#include "platform/host/ICurve.h"
#include "platform/host/IDocumentConstruction.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/HostTypes.h"
#include "platform/host/ISelectionMgr.h"
#include "platform/host/app/tests/HostFixture.h"

namespace halvory::test {
namespace {

using com::ComPtr;

std::string NameOf(IDocumentConstruction* construction, long position) {
  ComPtr<IUnknown> item;
  if (construction->IGetItemByPositionReverse(position, item.Put()) != S_OK) return "<none>";
  BSTR name = nullptr;
  Query<IDocumentItem>(item.Get())->GetName(&name);
  std::string text = com::ToString(name);
  SysFreeString(name);
  return text;
}

// Starting at -1, which no list can have, keeps a request that wrote nothing from passing as an
// empty list.
long Count(IDocumentConstruction* construction) {
  long n = -1;
  construction->GetItemCount(&n);
  return n;
}

TEST(HostConstruction, ItemsSelectionAndDeletion) {
  auto app = host::CreateHostApplication();
  ComPtr<IModelDoc2> doc;
  ASSERT_EQ(app->NewDocument(1, doc.Put()), S_OK);
  ComPtr<IDocumentConstruction> c = Query<IDocumentConstruction>(doc.Get());
  ASSERT_TRUE(c);
  const double points[9] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
  // A spline needs an open 3-D sketch; a sketch closed empty is dropped.
  EXPECT_EQ(c->ICreateSplineThroughPoints(3, points), E_UNEXPECTED);
  // Insert3DSketch opens a sketch when none is open and closes the open one otherwise. This first
  // pair encloses a refused one-point spline, so the sketch closes empty and the count below is
  // still 0.
  ASSERT_EQ(c->Insert3DSketch(1), S_OK);
  EXPECT_EQ(c->ICreateSplineThroughPoints(1, points), E_INVALIDARG);
  ASSERT_EQ(c->Insert3DSketch(1), S_OK);
  EXPECT_EQ(Count(c.Get()), 0);
  ASSERT_EQ(c->Insert3DSketch(1), S_OK);
  ASSERT_EQ(c->ICreateSplineThroughPoints(3, points), S_OK);
  // The sketch now holds a spline, so closing keeps it. Its number is 2 because the dropped sketch
  // had taken 1.
  ASSERT_EQ(c->Insert3DSketch(1), S_OK);
  // An ellipse brings its plane and its sketch; a wrong pair of vectors brings nothing.
  const double centre[3] = {0, 0, 0}, major[3] = {4, 0, 0}, minor[3] = {0, 2, 0};
  ComPtr<IUnknown> segment;
  // The vectors are swapped: the first has length 2 and the second length 4. The count stays 1,
  // the spline sketch alone.
  EXPECT_EQ(c->ICreateEllipse(centre, minor, major, segment.Put()), E_INVALIDARG);
  EXPECT_EQ(Count(c.Get()), 1);
  ASSERT_EQ(c->ICreateEllipse(centre, major, minor, segment.Put()), S_OK);
  ComPtr<ICurve> ellipse;
  ASSERT_EQ(Query<ISketchCurveSegment>(segment.Get())->IGetCurve(ellipse.Put()), S_OK);
  VARIANT_BOOL isEllipse = 0;
  ellipse->IsEllipse(&isEllipse);
  EXPECT_EQ(isEllipse, 1);
  EXPECT_EQ(Count(c.Get()), 3);
  // Sketch3 follows 3DSketch2 because both kinds of sketch draw on one counter, while the plane
  // starts at 1. The refused ellipse used up no number.
  EXPECT_EQ(NameOf(c.Get(), 0), "Sketch3");
  EXPECT_EQ(NameOf(c.Get(), 1), "Plane1");
  EXPECT_EQ(NameOf(c.Get(), 2), "3DSketch2");
  EXPECT_EQ(NameOf(c.Get(), 3), "<none>");

  // The spline sketch stands for a wire; the plane for none.
  ComPtr<IUnknown> sketch, plane;
  // Both items are fetched before the deletion, which shifts the positions of what remains.
  c->IGetItemByPositionReverse(2, sketch.Put());
  c->IGetItemByPositionReverse(1, plane.Put());
  ComPtr<IBody2> wire;
  ASSERT_EQ(Query<IDocumentItem>(sketch.Get())->IGetWireBody(wire.Put()), S_OK);
  long type = -1;
  wire->GetType(&type);
  EXPECT_EQ(type, HOST_BODY_WIRE);
  ComPtr<IBody2> none;
  EXPECT_EQ(Query<IDocumentItem>(plane.Get())->IGetWireBody(none.Put()), S_FALSE);

  // Deleting the selection deletes the selected items only.
  VARIANT_BOOL done = 0;
  ASSERT_EQ(Query<IDocumentItem>(sketch.Get())->Select2(0, 1, &done), S_OK);
  EXPECT_NE(done, 0);
  ComPtr<ISelectionMgr> selection;
  doc->GetSelectionManager(selection.Put());
  long marked = 0;
  // The count is asked for mark 1, the mark under which Select2 put the sketch.
  selection->GetSelectedObjectCount2(1, &marked);
  EXPECT_EQ(marked, 1);
  ASSERT_EQ(c->DeleteSelection(0, &done), S_OK);
  EXPECT_NE(done, 0);
  EXPECT_EQ(Count(c.Get()), 2);
  BSTR name = nullptr;
  // The test still holds the sketch object, but its item has left the document, so it answers
  // E_UNEXPECTED.
  EXPECT_EQ(Query<IDocumentItem>(sketch.Get())->GetName(&name), E_UNEXPECTED);
  ASSERT_EQ(c->DeleteSelection(0, &done), S_OK);
  EXPECT_EQ(done, 0);  // nothing selected any more

  // Closing the document detaches its items.
  Query<IModelDoc>(doc.Get())->GetTitle(&name);
  ASSERT_EQ(app->CloseDoc(name), S_OK);
  SysFreeString(name);
  name = nullptr;
  EXPECT_EQ(Query<IDocumentItem>(plane.Get())->GetName(&name), E_UNEXPECTED);
  c.Reset();
  doc.Reset();
  app->Shutdown();
}

TEST(HostConstruction, ApplicationRequests) {
  auto app = host::CreateHostApplication();
  ComPtr<IApplicationConstruction> c = Query<IApplicationConstruction>(static_cast<ICorvane*>(app.Get()));
  ASSERT_TRUE(c);
  ComPtr<IUnknown> made;
  BSTR empty = SysAllocStringFrom(""), named = SysAllocStringFrom("nothing.prtdot");
  EXPECT_EQ(c->INewDocument(1, named, 0, 0, 0, made.Put()), E_INVALIDARG);
  ASSERT_EQ(c->INewDocument(1, empty, 0, 0, 0, made.Put()), S_OK);
  SysFreeString(empty);
  SysFreeString(named);
  ComPtr<IModelDoc2> doc;
  // The second argument decides here: for the same made object 11 is refused and 12 accepted.
  EXPECT_EQ(c->IGetModelDocOf(made.Get(), 11, 0, 0, doc.Put()), E_INVALIDARG);
  ASSERT_EQ(c->IGetModelDocOf(made.Get(), 12, 0, 0, doc.Put()), S_OK);
  EXPECT_TRUE(doc);
  ComPtr<IValueReceiver> receiver;
  ASSERT_EQ(c->GetValueReceiver(receiver.Put()), S_OK);
  receiver->TakeValue(com::Variant::Int(7));
  // The receiver hands its value on to the application, which keeps it in ReceivedValues.
  ASSERT_EQ(app->ReceivedValues().size(), 1u);
  EXPECT_EQ(app->ReceivedValues()[0].lVal, 7);
  // The references got from the application are given back before Shutdown.
  receiver.Reset();
  c.Reset();
  doc.Reset();
  made.Reset();
  app->Shutdown();
}

}  // namespace
}  // namespace halvory::test
