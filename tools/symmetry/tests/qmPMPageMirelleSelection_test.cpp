// How the page brings selections made in the model into line with its boxes: the selection
// found when it opens is cleaned, picked references switch the defined-by mode and go into the
// reference box, the body of a pick goes into the body box, and a mode change leaves only
// bodies selected.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/host/IBody2.h"
#include "platform/host/IEdge.h"
#include "platform/host/IEntity.h"
#include "platform/host/IFace2.h"
#include "platform/host/IPartDoc.h"
#include "platform/host/IVertex.h"
#include "platform/host/app/HostPropertyManager.h"
#include "tools/symmetry/MirelleExport.h"
#include "tools/symmetry/qmPMPageMirelle.h"
#include "tools/symmetry/qmmrlApp.h"
#include "tools/symmetry/qmmrlDoc.h"
#include "tools/symmetry/qmmrlOptions.h"
#include "tools/symmetry/tests/SymmetryFixture.h"

namespace halvory::test {

using com::ComPtr;

namespace {

// The faces of a body, in the body's order.
std::vector<ComPtr<IFace2>> FacesOfBody(IBody2* body) {
  std::vector<ComPtr<IFace2>> out;
  ComPtr<IFace2> face;
  body->IGetFirstFace(face.Put());
  while (face) {
    out.push_back(face);
    ComPtr<IFace2> next;
    face->IGetNextFace(next.Put());
    face = next;
  }
  return out;
}

ComPtr<IVertex> FirstVertexOf(IBody2* body) {
  ComPtr<IBody2Ex> extended;
  body->QueryInterface(IID_OF(IBody2Ex), reinterpret_cast<void**>(extended.Put()));
  IVertex* vertex = nullptr;
  extended->IGetVertices(1, &vertex);
  return ComPtr<IVertex>::Attach(vertex);
}

ComPtr<IEdge> FirstEdgeOf(IBody2* body) {
  ComPtr<IBody2Ex> extended;
  body->QueryInterface(IID_OF(IBody2Ex), reinterpret_cast<void**>(extended.Put()));
  IEdge* edge = nullptr;
  extended->IGetEdges(1, &edge);
  return ComPtr<IEdge>::Attach(edge);
}

void UserSelects(IUnknown* object, bool append = true) {
  ComPtr<IEntity> entity;
  object->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(entity.Put()));
  ASSERT_TRUE(entity);
  VARIANT_BOOL done = VARIANT_FALSE;
  ASSERT_EQ(entity->Select4(append ? VARIANT_TRUE : VARIANT_FALSE, 0, &done), S_OK);
}

// The selection as (type, mark) pairs, in order.
std::vector<std::pair<long, long>> TypesAndMarks(host::HostDocument* doc) {
  std::vector<std::pair<long, long>> out;
  for (const host::SelectionEntry& e : doc->Selection()) out.emplace_back(e.type, e.mark);
  return out;
}

bool Selected(host::HostDocument* doc, IUnknown* object, long mark) {
  for (const host::SelectionEntry& e : doc->Selection())
    if (e.object.Get() == object && e.mark == mark) return true;
  return false;
}

bool Shown(host::HostDocument* doc, IBody2* body) {
  VARIANT_BOOL visible = VARIANT_FALSE;
  doc->GetBodyVisible(body, &visible);
  return visible != 0;
}

using Pairs = std::vector<std::pair<long, long>>;

}  // namespace

// The selection found when the page opens keeps only what the page takes: of the shown bodies
// the last one, with the body mark, which becomes the page's body and is isolated; a hidden body
// and an edge are dropped; a reference plane gets the plane mark and lands in the reference box.
TEST_F(SymmetryTest, ThePreselectionKeepsTheLastShownBodyAndMarksThePlane) {
  host::HostDocument* doc = Open(WritePart("bodies.crvprt", 3, 0, 1));
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->Bodies().size(), 3u);
  IBody2* box0 = doc->Bodies()[0].Get();
  IBody2* box1 = doc->Bodies()[1].Get();
  IBody2* hidden = doc->Bodies()[2].Get();
  ASSERT_FALSE(Shown(doc, hidden));
  ASSERT_TRUE(doc->SelectByName("Box0", "BODY", false, 0));
  ASSERT_TRUE(doc->SelectByName("Front Plane", "PLANE", true, 0));
  ASSERT_TRUE(doc->SelectByName("Box1", "BODY", true, 0));
  ASSERT_TRUE(doc->SelectByName("Box2", "BODY", true, 0));
  ComPtr<IEdge> edge = FirstEdgeOf(box0);
  UserSelects(edge.Get());
  ASSERT_EQ(doc->Selection().size(), 5u);

  ASSERT_EQ(StartTool(), 0);
  g_pToolApp->GetSettings()->DefinedBy = kReferenceTwoFaces;
  MirelleCommand();
  qmmrlDoc* tool = ActiveToolDoc();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(TypesAndMarks(doc), (Pairs{{76, 128}, {4, 16}}));
  EXPECT_TRUE(Selected(doc, box1, 128));
  EXPECT_EQ(tool->GetBody(), box1);
  EXPECT_TRUE(Shown(doc, box1));
  EXPECT_FALSE(Shown(doc, box0)) << "the chosen body is isolated";

  host::HostPropertyPage* page = m_host->PropertyPages().Find("Symmetry Check");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->FindControl(kMrlComboDefinedBy)->Selection(), 0) << "the plane chose the mode";
  EXPECT_EQ(page->FindControl(kMrlBoxReference)->SelectionCount(), 1);
  EXPECT_EQ(page->FindControl(kMrlBoxBody)->SelectionCount(), 1);
  EXPECT_TRUE(page->FindControl(kMrlComboDefinedBy)->Visible());
  EXPECT_TRUE(page->FindControl(kMrlBoxReference)->Visible());
}

// A part of one solid and one sheet is multi-body: without a body in the selection its one
// solid body becomes the page's body, selected with the body mark.
TEST_F(SymmetryTest, TheOneSolidBodyOfAMultiBodyPartIsChosen) {
  host::HostDocument* doc = Open(WritePart("mixed.crvprt", 1, 1));
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->SelectByName("Front Plane", "PLANE", false, 0));
  ASSERT_EQ(StartTool(), 0);
  MirelleCommand();
  qmmrlDoc* tool = ActiveToolDoc();
  ASSERT_NE(tool, nullptr);
  ASSERT_TRUE(tool->IsMultiBody());
  EXPECT_EQ(tool->GetBody(), doc->Bodies()[0].Get());
  EXPECT_TRUE(Selected(doc, doc->Bodies()[0].Get(), 128));
}

// Picks made before the command: the newest chooses the mode; faces and vertices of the mode go
// into the reference box as long as they lie on the body of the newest pick (on a part of
// several solid bodies that body goes into the body box); planes and points all stay selected.
TEST_F(SymmetryTest, PicksInTheModelChooseTheModeAndFillTheReferenceBox) {
  struct Case {
    const char* what;
    int solids;
    // picks: "f<body>.<face>", "v<body>", or a feature name; oldest first
    std::vector<std::string> picks;
    int mode;
    long inReferenceBox;
    std::vector<std::string> stillSelected;  // of the picks, those selected afterwards
    int bodyBoxed;  // the body put into the body box, -1 none
    // Multi-body parts with an empty body box: the body box has the focus, the mode and the
    // reference box are hidden.
    bool waitsForBody;
  };
  const std::vector<Case> cases = {
      {"three faces: the two newest", 1, {"f0.0", "f0.2", "f0.3"}, 1, 2, {"f0.2", "f0.3"}, -1, false},
      {"a vertex", 1, {"v0"}, 2, 1, {"v0"}, -1, false},
      {"a plane, then a vertex", 1, {"Front Plane", "v0"}, 2, 1, {"Front Plane", "v0"}, -1, false},
      {"faces of the newest pick's body", 3, {"f1.0", "f1.1"}, 1, 2, {"f1.0", "f1.1"}, 1, false},
      {"a face of another body", 3, {"f0.0", "f1.1"}, 1, 1, {"f1.1"}, 1, false},
      {"a plane on several bodies", 3, {"Front Plane"}, 0, 1, {"Front Plane"}, -1, true},
  };
  ASSERT_EQ(StartTool(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host::HostDocument* doc = Open(WritePart("part" + std::to_string(c.solids) + ".crvprt", c.solids, 0));
    ASSERT_NE(doc, nullptr);
    std::map<std::string, ComPtr<IUnknown>> picked;
    for (size_t i = 0; i < c.picks.size(); ++i) {
      const std::string& p = c.picks[i];
      if (p[0] == 'f' && std::isdigit(p[1])) {
        IBody2* body = doc->Bodies()[size_t(p[1] - '0')].Get();
        ComPtr<IFace2> face = FacesOfBody(body)[size_t(p[3] - '0')];
        picked[p] = ComPtr<IUnknown>(face.Get());
        UserSelects(face.Get(), i > 0);
      } else if (p[0] == 'v' && std::isdigit(p[1])) {
        ComPtr<IVertex> vertex = FirstVertexOf(doc->Bodies()[size_t(p[1] - '0')].Get());
        picked[p] = ComPtr<IUnknown>(vertex.Get());
        UserSelects(vertex.Get(), i > 0);
      } else {
        ASSERT_TRUE(doc->SelectByName(p, "PLANE", i > 0, 0));
        picked[p] = doc->Selection().back().object;
      }
    }
    g_pToolApp->GetSettings()->DefinedBy = kReferencePlane;
    MirelleCommand();
    qmmrlDoc* tool = ActiveToolDoc();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetDefinedBy(), c.mode);
    host::HostPropertyPage* page = m_host->PropertyPages().Find("Symmetry Check");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->FindControl(kMrlComboDefinedBy)->Selection(), c.mode);
    EXPECT_EQ(page->FindControl(kMrlBoxReference)->Mark(), qmPMPageMirelle::ReferenceMark(c.mode));
    EXPECT_EQ(page->FindControl(kMrlBoxReference)->SelectionCount(), c.inReferenceBox);
    for (const auto& [name, object] : picked) {
      bool selected = false;
      for (const host::SelectionEntry& e : doc->Selection()) selected = selected || e.object.Get() == object.Get();
      const bool wanted = std::find(c.stillSelected.begin(), c.stillSelected.end(), name) != c.stillSelected.end();
      EXPECT_EQ(selected, wanted) << name;
    }
    if (c.bodyBoxed >= 0) {
      EXPECT_TRUE(Selected(doc, doc->Bodies()[size_t(c.bodyBoxed)].Get(), 128));
      EXPECT_EQ(page->FindControl(kMrlBoxBody)->SelectionCount(), 1);
    } else if (c.solids > 1) {
      EXPECT_EQ(page->FindControl(kMrlBoxBody)->SelectionCount(), 0);
    }
    if (c.waitsForBody) {
      EXPECT_FALSE(page->FindControl(kMrlComboDefinedBy)->Visible());
      EXPECT_FALSE(page->FindControl(kMrlBoxReference)->Visible());
      EXPECT_TRUE(page->FindControl(kMrlBoxBody)->HasSelectionFocus());
    } else if (c.solids == 1) {
      EXPECT_TRUE(page->FindControl(kMrlComboDefinedBy)->Visible());
      EXPECT_TRUE(page->FindControl(kMrlBoxReference)->Visible());
    }
    EXPECT_FALSE(tool->GetPage()->IsReady());
    tool->ClosePage();
    m_host->CloseDocument(doc);
  }
}

// Leaving only bodies selected takes faces, planes and vertices out in one request.
TEST_F(SymmetryTest, DeselectingAllButBodies) {
  host::HostDocument* doc = Open(WritePart("bodies.crvprt", 2, 0));
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(StartTool(), 0);
  MirelleCommand();
  qmmrlDoc* tool = ActiveToolDoc();
  ASSERT_NE(tool, nullptr);
  ASSERT_TRUE(doc->SelectByName("Front Plane", "PLANE", false, 0));
  ASSERT_TRUE(doc->SelectByName("Box1", "BODY", true, 128));
  UserSelects(FacesOfBody(doc->Bodies()[0].Get())[0].Get());
  UserSelects(FirstVertexOf(doc->Bodies()[1].Get()).Get());
  ASSERT_TRUE(doc->SelectByName("Box0", "BODY", true, 0));
  tool->GetPage()->DeselectNonBodies();
  EXPECT_EQ(TypesAndMarks(doc), (Pairs{{76, 128}, {76, 0}}));
  EXPECT_TRUE(qmPMPageMirelle::IsAcceptedSelectionType(6));
  EXPECT_FALSE(qmPMPageMirelle::IsAcceptedSelectionType(1));
}

}  // namespace halvory::test
