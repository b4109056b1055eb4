// The thin analysis of parts a few millimetres across, checked against OCCT's rays on the same
// B-rep: the small-part samples as the sample generator builds them and OCCT's own models scaled
// to a 3 mm diagonal.
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <STEPControl_Reader.hxx>
#include <TopExp_Explorer.hxx>
#include <gp_Lin.hxx>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "samples/SmallParts.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/tool/qmwltAnalysisRunner.h"
#include "thickness/tool/qmwltCvDoc.h"
#include "thickness/tool/tests/WelthamFixture.h"

namespace halvory::test {
namespace {

// The first solid of an OCCT data file, scaled about the origin to a 3 mm box diagonal (in
// millimetres, as the small parts are built).
TopoDS_Shape OcctModelScaledSmall(const std::string& relative) {
  const std::string path = "/usr/share/opencascade/data/" + relative;
  TopoDS_Shape shape;
  if (relative.find(".step") != std::string::npos) {
    STEPControl_Reader reader;
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) return {};
    reader.TransferRoots();
    shape = reader.OneShape();
  } else {
    BRep_Builder builder;
    if (!BRepTools::Read(shape, path.c_str(), builder)) return {};
  }
  TopExp_Explorer solid(shape, TopAbs_SOLID);
  if (!solid.More()) return {};
  Bnd_Box box;
  BRepBndLib::Add(solid.Current(), box);
  gp_Trsf scale;
  scale.SetScale(gp::Origin(), 3.0 / box.CornerMin().Distance(box.CornerMax()));
  return BRepBuilderAPI_Transform(solid.Current(), scale, true).Shape();
}

// No facet of a small part is reported thinner than the thinnest wall OCCT's rays find on the
// body, beyond the chord error of the tessellation the run measured: OCCT's ray starts at each
// measured facet's centroid along the facet's own ray and takes the first B-rep wall beyond
// 1 µm; the chord error is the farthest a facet's centroid lies from the B-rep.
TEST_F(WelthamRunTest, NoFacetOfASmallPartIsThinnerThanTheThinnestWallOcctFinds) {
  std::vector<std::pair<std::string, TopoDS_Shape>> parts = samples::SmallParts();
  for (const char* model : {"step/screw.step", "occ/Pump_Nut.brep", "occ/mal_vis.brep", "occ/Motor-c.brep"}) {
    TopoDS_Shape shape = OcctModelScaledSmall(model);
    ASSERT_FALSE(shape.IsNull()) << model;
    parts.emplace_back(model, shape);
  }
  for (const auto& [name, millimetres] : parts) {
    gp_Trsf toMetres;
    toMetres.SetScale(gp::Origin(), 0.001);
    const TopoDS_Shape shape = BRepBuilderAPI_Transform(millimetres, toMetres, true).Shape();
    std::string title = name;
    std::replace(title.begin(), title.end(), '/', '-');
    for (double resolution : {40.0, 80.0}) {
      SCOPED_TRACE(name + " at resolution " + std::to_string(int(resolution)));
      qmwltCvDoc* doc = StartOn(shape, title);
      ASSERT_NE(doc, nullptr);
      Live(0.0001, resolution);
      ASSERT_TRUE(doc->RunAnalysis(Bodies(doc), {}));
      qmtklLibBody* body = doc->GetRunner()->GetKernelBody();
      ASSERT_NE(body, nullptr);
      IntCurvesFace_ShapeIntersector rays;
      rays.Load(shape, 1e-9);
      struct Measured {
        const qmtklLibFacet* facet;
        double value, occt;  // millimetres
      };
      std::vector<Measured> measured;
      std::vector<gp_Pnt> centroids;
      double thinnest = 1e9, chord = 0;
      for (int i = 0; i < body->GetFaceCount(); ++i)
        for (int j = 0; j < body->GetFace(i)->GetFacetCount(); ++j) {
          const qmtklLibFacet* facet = body->GetFace(i)->GetFacet(j);
          double c[3], n[3];
          facet->GetCentroid(c);
          facet->GetNormal(n);
          const gp_Pnt centroid(c[0] / 1000, c[1] / 1000, c[2] / 1000);
          centroids.push_back(centroid);
          if (facet->GetValue() < 0) continue;
          rays.Perform(gp_Lin(centroid, gp_Dir(n[0], n[1], n[2])), 1e-6, 1.0);
          double occt = -1;
          for (int k = 1; rays.IsDone() && k <= rays.NbPnt(); ++k)
            if (occt < 0 || rays.WParameter(k) * 1000 < occt) occt = rays.WParameter(k) * 1000;
          if (occt < 0) continue;
          thinnest = std::min(thinnest, occt);
          measured.push_back({facet, facet->GetValue(), occt});
        }
      ASSERT_GT(measured.size(), 10u);
      // The chord error matters only where a value falls below the thinnest wall.
      if (std::any_of(measured.begin(), measured.end(), [&](const Measured& m) { return m.value < thinnest; }))
        for (const gp_Pnt& centroid : centroids) {
          BRepExtrema_DistShapeShape offSurface(BRepBuilderAPI_MakeVertex(centroid).Vertex(), shape);
          ASSERT_TRUE(offSurface.IsDone());
          chord = std::max(chord, offSurface.Value() * 1000);
        }
      for (const Measured& m : measured)
        EXPECT_GE(m.value, thinnest - 2 * chord)
            << "facet " << m.facet->GetId() << " of face " << m.facet->GetFace()->GetId() << ": OCCT's ray finds "
            << m.occt << " mm, the thinnest wall " << thinnest << " mm, the chord error " << chord << " mm";
      ReleaseBodies();
    }
  }
}

}  // namespace
}  // namespace halvory::test
