/*
 * Tests drawing documents through the host's COM-style interfaces: walking sheets, views and
 * annotations, adding notes, sheets and views, and checking that sheet properties and layers
 * outlive a save and reopen. Each test opens the same sample drawing, calls methods that hand
 * their results back through out parameters, and compares them with literals. Views and
 * annotations form chains: the next element is asked of the current one, and raw pointers have to
 * be released by the test. The expected names, counts and texts come from the sample, so a change
 * to bracket.crvdrw has to be followed here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/host/HostInterfaceIds.h"
#include "platform/host/app/tests/HostFixture.h"

namespace halvory::test {
namespace {

using namespace halvory::host;
using com::ComPtr;

std::string Name(IView* v) {
  BSTR n = nullptr;
  v->GetName2(&n);
  return Take(n);
}

TEST_F(HostTest, SheetsViewsAndTheirChain) {
  HostDocument* drw = OpenSample("bracket.crvdrw");
  ASSERT_NE(drw, nullptr);
  long sheets = 0;
  drw->GetSheetCount(&sheets);
  EXPECT_EQ(sheets, 1);
  ComPtr<ISheet> sheet;
  drw->GetCurrentSheet(sheet.Put());
  BSTR format = nullptr;
  sheet->GetTemplateName(&format);
  EXPECT_EQ(Take(format), "A3 landscape");
  double w = 0, h = 0;
  sheet->GetSize(&w, &h);
  EXPECT_DOUBLE_EQ(w, 0.42);
  // The first view is the sheet's own; the drawing views follow it.
  std::vector<std::string> chain;
  IView* v = nullptr;
  drw->GetFirstView(&v);
  // The next view is fetched before the current one is released, because the call goes through the
  // current view. `next` starts as null in each round, so a call that gives no further view ends
  // the loop.
  while (v) {
    chain.push_back(Name(v));
    IView* next = nullptr;
    v->GetNextView(&next);
    v->Release();
    v = next;
  }
  EXPECT_EQ(chain, (std::vector<std::string>{"Sheet1", "Drawing View1", "Drawing View2", "Drawing View3"}));
  long count = 0;
  sheet->GetViewCount(&count);
  // The chain above has four entries, but the sheet counts 3: its own view is left out. The count
  // is asserted because the array below has room for exactly three.
  ASSERT_EQ(count, 3);
  IView* views[3] = {};
  sheet->GetViews(3, views);
  BSTR orient = nullptr, model = nullptr;
  views[1]->GetOrientationName(&orient);
  views[1]->GetReferencedModelName(&model);
  EXPECT_EQ(Take(orient), "*Top");
  EXPECT_EQ(Take(model), m_dir.File("bracket.crvprt"));
  double scale = 0;
  views[2]->GetScaleDecimal(&scale);
  EXPECT_EQ(scale, 0.5);
  ComPtr<IModelDoc2> doc;
  ASSERT_EQ(views[0]->GetReferencedDocument(doc.Put()), S_OK);
  // Compares object identity, not paths: the view has to hand out the very document the
  // application lists under that path. FindDocument's result is used directly, so the part must be
  // open by now, though the test never opened it itself.
  EXPECT_EQ(doc.Get(), m_app->FindDocument(m_dir.File("bracket.crvprt"))->AsModelDoc2());
  for (IView* x : views) x->Release();
}

TEST_F(HostTest, AnnotationsWithTheirTexts) {
  HostDocument* drw = OpenSample("bracket.crvdrw");
  std::vector<std::string> texts;
  IAnnotation* a = nullptr;
  drw->GetFirstAnnotation(&a);
  while (a) {
    BSTR t = nullptr;
    a->GetText(&t);
    long kind = 0;
    a->GetType(&kind);
    // Kind and text are joined so that one comparison checks order, kind and text together: kind 4
    // with text "80" becomes "4:80".
    texts.push_back(std::to_string(kind) + ":" + Take(t));
    IAnnotation* next = nullptr;
    a->GetNext(&next);
    a->Release();
    a = next;
  }
  // The last literal is split after the two UTF-8 bytes because a hex escape takes in every hex
  // digit that follows; without the split, the 8 of "8 THRU" would become part of the escape.
  EXPECT_EQ(texts, (std::vector<std::string>{"6:BRACKET BR-100, steel, 2 off", "4:80", "4:40", "6:2 x \xC3\x98" "8 THRU"}));

  ComPtr<ISheet> sheet;
  drw->GetCurrentSheet(sheet.Put());
  IView* views[1] = {};
  sheet->GetViews(1, views);
  Bstr text("SEE NOTE 1");
  ComPtr<IAnnotation> note;
  ASSERT_EQ(views[0]->InsertNote(text, 0.1, 0.25, note.Put()), S_OK);
  BSTR name = nullptr;
  note->GetName(&name);
  // The drawing had four annotations, two of them of kind 6, and the new note is expected to be
  // number 5.
  EXPECT_EQ(Take(name), "Note5");
  ComPtr<IView> owner;
  note->GetOwnerView(owner.Put());
  EXPECT_EQ(owner.Get(), views[0]);
  long n = 0;
  views[0]->GetAnnotationCount(&n);
  EXPECT_EQ(n, 3);
  views[0]->Release();
  long errors = 0, warnings = 0;
  VARIANT_BOOL ok = 0;
  drw->Save3(0, &errors, &warnings, &ok);
  ASSERT_EQ(ok, VARIANT_TRUE);
  // Searches the saved file itself, which shows that the note reached the stored document and not
  // just the object handed out. The save is asserted first, since otherwise this would read the
  // unchanged sample.
  EXPECT_NE(ReadAll(drw->Path()).find("SEE NOTE 1"), std::string::npos);
}

TEST_F(HostTest, NewSheetsAndViews) {
  HostDocument* drw = OpenSample("bracket.crvdrw");
  Bstr name("Detail"), format("A4 portrait"), dup("Sheet1");
  VARIANT_BOOL ok = 0;
  // The two numbers are width and height in metres: A4 upright is 210 by 297 mm.
  drw->NewSheet(name, format, 0.21, 0.297, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  // A taken name is refused through the flag. The count of 2 at the end of the test confirms that
  // this call added nothing.
  drw->NewSheet(dup, format, 0.21, 0.297, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
  Bstr model(m_dir.File("pin.crvprt")), iso("*Isometric");
  ComPtr<IView> view;
  // No sheet is passed, so the view lands on the current one. That is Detail, with no activation
  // call since it was added.
  ASSERT_EQ(drw->CreateDrawViewFromModelView(model, iso, 0.1, 0.1, view.Put()), S_OK);
  ComPtr<ISheet> sheet;
  view->GetSheet(sheet.Put());
  BSTR sheetName = nullptr;
  sheet->GetName(&sheetName);
  EXPECT_EQ(Take(sheetName), "Detail");
  Bstr first("Sheet1");
  drw->ActivateSheet(first, &ok);
  long n = 0;
  drw->GetSheetCount(&n);
  EXPECT_EQ(n, 2);
}

}  // namespace
}  // namespace halvory::test

namespace halvory::test {
namespace {

using namespace halvory::host;
using com::ComPtr;

// Each drawing annotation knows what owns it: the sheet or a drawing view, which answers the
// suite's view id with its IView. The next annotation of the same owner stays within it, where
// the document's walk goes on into the next view.
TEST_F(HostTest, DrawingAnnotationsKnowTheirOwner) {
  HostDocument* drw = OpenSample("bracket.crvdrw");
  ComPtr<IAnnotation> title;
  ASSERT_EQ(drw->GetFirstAnnotation(title.Put()), S_OK);
  long type = -5;
  ASSERT_EQ(title->GetOwnerType(&type), S_OK);
  EXPECT_EQ(type, host::kAnnotationOwnerSheet);
  ComPtr<IUnknown> owner;
  ASSERT_EQ(title->GetOwner(owner.Put()), S_OK);
  EXPECT_TRUE(owner.As<ISheet>());
  ComPtr<IAnnotation> none;
  // The walk within an owner ends here with S_FALSE, while GetNext on the same annotation goes on
  // to the first one in a view.
  EXPECT_EQ(title->GetNextInOwner(none.Put()), S_FALSE) << "the sheet holds one annotation";

  ComPtr<IAnnotation> d1;
  ASSERT_EQ(title->GetNext(d1.Put()), S_OK);
  ASSERT_EQ(d1->GetOwnerType(&type), S_OK);
  EXPECT_EQ(type, host::kAnnotationOwnerView);
  ComPtr<IUnknown> viewOwner;
  ASSERT_EQ(d1->GetOwner(viewOwner.Put()), S_OK);
  ComPtr<IView> ownerView, byId;
  d1->GetOwnerView(ownerView.Put());
  // The owner arrives as a bare IUnknown. Asking it for the view by id has to give the same
  // pointer as GetOwnerView, so both ways lead to one object.
  ASSERT_EQ(viewOwner->QueryInterface(host::kHostViewId, reinterpret_cast<void**>(byId.Put())), S_OK);
  EXPECT_EQ(byId.Get(), ownerView.Get());
  ComPtr<IAnnotation> d2, afterD2InOwner, afterD2;
  ASSERT_EQ(d1->GetNextInOwner(d2.Put()), S_OK);
  // The lambda turns the out parameter into a return value that Take can use in place. In the
  // document's order, d1 is "80" and d2 is "40"; the annotation after them belongs to another
  // view.
  EXPECT_EQ(Take([&] { BSTR t = nullptr; d2->GetText(&t); return t; }()), "40");
  EXPECT_EQ(d2->GetNextInOwner(afterD2InOwner.Put()), S_FALSE);
  ASSERT_EQ(d2->GetNext(afterD2.Put()), S_OK) << "the document's walk goes on into the next view";
  ComPtr<IView> sheetView, sheetViewById;
  drw->GetFirstView(sheetView.Put());
  EXPECT_EQ(sheetView->QueryInterface(host::kHostViewId, reinterpret_cast<void**>(sheetViewById.Put())), S_OK);
}

// A sheet's seven properties (the projection among them) and the drawing's layers are kept in
// the file; bad values and repeated layer names are refused.
TEST_F(HostTest, SheetPropertiesAndLayersAreKeptInTheFile) {
  HostDocument* drw = OpenSample("bracket.crvdrw");
  ASSERT_NE(drw, nullptr);
  ComPtr<ISheet> sheet;
  drw->GetCurrentSheet(sheet.Put());
  double values[7] = {-1, -1, -1, -1, -1, -1, -1};
  ASSERT_EQ(sheet->GetProperties(values), S_OK);
  // Slots 2 and 3 are the two sides of the scale, here 1:1, slot 4 is the projection, and 5 and 6
  // are width and height. A slot the call left unwritten would still hold -1.
  EXPECT_EQ(std::vector<double>(values, values + 7), (std::vector<double>{0, 0, 1, 1, 0, 0.42, 0.297}));
  struct Case {
    const char* what;
    std::vector<double> set;
    bool ok;
  };
  // The accepted case comes last, so its values are the ones saved and read back below. Refusals
  // arrive through the flag while the call itself returns S_OK. NaN needs its own case because
  // comparisons such as height <= 0 are false for it.
  const Case cases[] = {
      {"a zero scale", {0, 0, 0, 1, 1, 0.42, 0.297}, false},
      {"a negative width", {0, 0, 1, 2, 1, -0.42, 0.297}, false},
      {"no height", {0, 0, 1, 2, 1, 0.42, std::nan("")}, false},
      {"first angle at 1:2", {7, 7, 1, 2, 1, 0.42, 0.297}, true},
  };
  for (const Case& c : cases) {
    VARIANT_BOOL ok = -5;
    EXPECT_EQ(sheet->SetProperties(c.set.data(), &ok), S_OK) << c.what;
    EXPECT_EQ(ok != 0, c.ok) << c.what;
  }
  ComPtr<ILayerMgr> layers;
  ASSERT_EQ(drw->GetLayerManager(layers.Put()), S_OK);
  // "DIMS" differs from "Dims" in case alone and is refused, so layer names are compared without
  // case. The order matters: the spelling added first is the one kept.
  for (const char* name : {"Dims", "DIMS", "", "Notes"}) {
    VARIANT_BOOL ok = 0;
    layers->AddLayer(Bstr(name), &ok);
    EXPECT_EQ(ok != 0, std::string(name) == "Dims" || std::string(name) == "Notes") << name;
  }
  long errors = 0, warnings = 0;
  VARIANT_BOOL ok = 0;
  const std::string path = m_dir.File("kept.crvdrw");
  drw->SaveAs4(Bstr(path), 0, &errors, &warnings, &ok);
  ASSERT_TRUE(ok);
  m_app->CloseDocument(drw);
  long count = -1;
  // The test's pointer keeps the layer manager alive after its drawing is closed, so the object
  // has to answer with an error by itself.
  EXPECT_EQ(layers->GetCount(&count), E_UNEXPECTED) << "the layers of a closed drawing";

  HostDocument* again = Open(path);
  ASSERT_NE(again, nullptr);
  ComPtr<ISheet> kept;
  again->GetCurrentSheet(kept.Put());
  kept->GetProperties(values);
  // The two leading sevens were accepted but come back as 0, so those slots are not kept. The
  // scale 1:2, the projection and the size are.
  EXPECT_EQ(std::vector<double>(values, values + 7), (std::vector<double>{0, 0, 1, 2, 1, 0.42, 0.297}));
  ComPtr<ILayerMgr> keptLayers;
  again->GetLayerManager(keptLayers.Put());
  EXPECT_EQ(keptLayers->GetCount(&count), S_OK);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(again->Model().layers, (std::vector<std::string>{"Dims", "Notes"}));
  // Parts and assemblies have no layers.
  HostDocument* part = OpenSample("bracket.crvprt");
  ComPtr<ILayerMgr> none;
  // S_FALSE counts as success in COM, so a caller has to test the pointer as well as the result.
  EXPECT_EQ(part->GetLayerManager(none.Put()), S_FALSE);
  EXPECT_FALSE(none);
}

}  // namespace
}  // namespace halvory::test
