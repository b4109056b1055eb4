// Constructions through a host document: the ellipse of a sketch, bodies from splines drawn in
// a scratch document, and the value hand-off, on the stand-in host's application.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopoDS_Wire.hxx>

#include "MIL/CV/MILDocumentConstructions.h"
#include "MIL/CV/MIL_MODELER.h"
#include "MIL/Common/KMIL/MILEntities.h"
#include "MIL/Common/KMIL/MILHostApplication.h"
#include "MIL/MDLAttribDef.h"
#include "MIL/tests/MilHostBodies.h"
#include "MIL/tests/MilOcctShapes.h"
#include "MIL/tests/MilWrapperFixture.h"
#include "platform/host/ICurve.h"
#include "platform/host/IDocumentConstruction.h"
#include "platform/host/IModeler.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/geometry/BodyStore.h"

namespace mildocumentconstructions_test_file {
namespace {

using namespace halvory::test;
namespace requestlog = halvory::platform::requestlog;

constexpr double kPi = 3.14159265358979323846;

class MILDocumentConstructionsTest : public MilWrapperTest {
protected:
    void SetUp() override
    {
        MilWrapperTest::SetUp();
        app = halvory::host::CreateHostApplication();
        ASSERT_EQ(app->NewDocument(1, doc.Put()), S_OK);
        halvory::platform::CreateModeler(real.Put());
        holder = std::make_unique<MIL_MODELER>(real.Get());
    }
    void TearDown() override
    {
        requestlog::ClearInjections();
        IModeler* modeller = nullptr;
        MDLBody ignored;
        MakeBodyFromScratchDocument(modeller, 0, ignored);  // leaves no scratch state behind
        if (modeller) modeller->Release();
        MILReleaseHostApplication();
        holder.reset();
        MIL_MODELER::ClearModeller();
        doc.Reset();
        app->Shutdown();
        app.Reset();
        MILFreeCacheAttribs();
        MilWrapperTest::TearDown();
    }
    // Makes the application the layer's process-wide one, handing it one reference.
    void ShareApplication()
    {
        app->AddRef();
        const MILHostApplication record(static_cast<ICorvane*>(app.Get()));
        ASSERT_EQ(MILGetHostApplication(), static_cast<ICorvane*>(app.Get()));
    }
    long Items(IModelDoc2* document)
    {
        ComPtr<IDocumentConstruction> construction;
        document->QueryInterface(IID_OF(IDocumentConstruction), reinterpret_cast<void**>(construction.Put()));
        long count = -1;
        if (construction) construction->GetItemCount(&count);
        return count;
    }
    long Documents()
    {
        long count = -1;
        app->GetDocumentCount(&count);
        return count;
    }
    ComPtr<halvory::host::HostApplication> app;
    ComPtr<IModelDoc2> doc;
    ComPtr<IModeler> real;
    std::unique_ptr<MIL_MODELER> holder;
};

TEST_F(MILDocumentConstructionsTest, EllipseThroughTheDocument)
{
    const mil_position c(1, 2, 3);
    // Without a document, and for a circle, nothing is asked of any document.
    EXPECT_TRUE(holder->MakeEllipse(c, mil_z_axis, 10, mil_x_axis, 5).IsNull());
    holder->SetDocument(doc.Get());
    EXPECT_TRUE(holder->MakeEllipse(c, mil_z_axis, 5, mil_x_axis, 5).IsNull());
    EXPECT_TRUE(holder->MakeEllipse(c, mil_null_vector, 10, mil_x_axis, 5).IsNull());
    EXPECT_FALSE(Logged("IDocumentConstruction::ICreateEllipse"));

    const MILCurve ellipse = holder->MakeEllipse(c, mil_z_axis, 10, mil_vector(2, 0, 0), 5);
    ASSERT_FALSE(ellipse.IsNull());
    mil_position centre;
    double major = 0, minor = 0;
    mil_vector majorAxis, minorAxis;
    ASSERT_TRUE(ellipse.GetEllipseParams(centre, major, majorAxis, minor, minorAxis).value);
    EXPECT_TRUE(centre == c);
    EXPECT_NEAR(major, 10, 1e-12);
    EXPECT_NEAR(minor, 5, 1e-12);
    EXPECT_TRUE(majorAxis == mil_x_axis);
    EXPECT_TRUE(minorAxis == mil_y_axis);
    // The sketch and its plane are gone again.
    EXPECT_EQ(Items(doc.Get()), 0);

    // A failed ellipse deletes none of the document's own items.
    ComPtr<IDocumentConstruction> construction;
    doc->QueryInterface(IID_OF(IDocumentConstruction), reinterpret_cast<void**>(construction.Put()));
    const double line[6] = {0, 0, 0, 1, 1, 1};
    ASSERT_EQ(construction->Insert3DSketch(1), S_OK);
    ASSERT_EQ(construction->ICreateSplineThroughPoints(2, line), S_OK);
    ASSERT_EQ(construction->Insert3DSketch(1), S_OK);
    ASSERT_EQ(Items(doc.Get()), 1);
    requestlog::InjectFailure("IDocumentConstruction::ICreateEllipse", E_FAIL, 1);
    EXPECT_TRUE(holder->MakeEllipse(c, mil_z_axis, 10, mil_x_axis, 5).IsNull());
    EXPECT_EQ(Items(doc.Get()), 1);
    // The newest item is deleted on request; an empty document has none to delete.
    EXPECT_TRUE(holder->DeleteLastDocumentItem());
    EXPECT_EQ(Items(doc.Get()), 0);
    EXPECT_FALSE(holder->DeleteLastDocumentItem());
}

// Points on a circle of the radius at the height, the first repeated at the end.
std::vector<double> Ring(double radius, double z, int n = 8)
{
    std::vector<double> v;
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * kPi * (i % n) / n;
        v.insert(v.end(), {radius * std::cos(a), radius * std::sin(a), z});
    }
    return v;
}

TopoDS_Wire OcctSpline(const std::vector<double>& xyz)
{
    const int n = static_cast<int>(xyz.size() / 3);
    Handle(TColgp_HArray1OfPnt) points = new TColgp_HArray1OfPnt(1, n);
    for (int i = 0; i < n; ++i) points->SetValue(i + 1, gp_Pnt(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]));
    GeomAPI_Interpolate interpolate(points, false, 1e-9);
    interpolate.Perform();
    return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(interpolate.Curve()).Edge()).Wire();
}

TEST_F(MILDocumentConstructionsTest, ScratchSplinesMakeALoftedBody)
{
    const double guide[9] = {0, 0, 0, 0, 0, 1.5, 0, 0, 3};
    // Profile curves: each spline drawn for a curve takes as many points as the curve has
    // control points.
    auto curveOf = [&](const std::vector<double>& xyz) {
        std::vector<mil_position> p;
        for (size_t i = 0; i < xyz.size(); i += 3) p.emplace_back(xyz[i], xyz[i + 1], xyz[i + 2]);
        const int n = static_cast<int>(p.size());
        return holder->MakeCurveThroughPoints(&n, p.data());
    };
    const MILCurve lowCurve = curveOf(Ring(1, 0)), highCurve = curveOf(Ring(1, 3));
    ASSERT_FALSE(lowCurve.IsNull());
    int* header = nullptr;
    double *knots = nullptr, *controls = nullptr;
    ASSERT_TRUE(lowCurve.GetBCurveParams(header, knots, controls).value);
    const int k = header[2];
    delete[] header;
    delete[] knots;
    delete[] controls;
    const std::vector<double> low = Ring(1, 0, k - 1), high = Ring(2, 3, k - 1);
    MILEntityList lowList, highList;
    lowList.Add(lowCurve.GetHostPtr());
    highList.Add(highCurve.GetHostPtr());
    const int values = static_cast<int>(low.size());
    ASSERT_EQ(values, 3 * k);

    // No process-wide application: nothing is drawn.
    EXPECT_FALSE(MakeScratchSplines(2, lowList, low.data(), values, 0));
    ShareApplication();
    const long before = Documents();
    // A position outside the array and too few values are refused.
    EXPECT_FALSE(MakeScratchSplines(2, lowList, low.data(), values, 2));
    EXPECT_FALSE(MakeScratchSplines(2, lowList, low.data(), values, -1));
    EXPECT_FALSE(MakeScratchSplines(2, lowList, low.data(), values - 1, 0));
    EXPECT_EQ(Documents(), before);  // refused before any document was opened
    ASSERT_TRUE(MakeScratchSplines(2, lowList, low.data(), values, 0));
    EXPECT_EQ(Documents(), before + 1);
    // The array keeps the first caller's capacity.
    EXPECT_FALSE(MakeScratchSplines(5, highList, high.data(), values, 3));
    ASSERT_TRUE(MakeScratchSplines(2, highList, high.data(), values, 1));
    ASSERT_TRUE(MakeScratchGuideSpline(3, guide));

    IModeler* modeller = nullptr;
    MDLBody body;
    ASSERT_TRUE(MakeBodyFromScratchDocument(modeller, 2, body));
    ASSERT_NE(modeller, nullptr);
    modeller->Release();
    ASSERT_FALSE(body.IsNull());
    EXPECT_EQ(Documents(), before);  // the scratch document is closed
    EXPECT_FALSE(MILScratchDocumentOpen());

    // OCCT's loft through the same splines.
    BRepOffsetAPI_ThruSections loft(true, false);
    loft.AddWire(OcctSpline(low));
    loft.AddWire(OcctSpline(high));
    loft.Build();
    ASSERT_TRUE(loft.IsDone());
    GProp_GProps props;
    BRepGProp::VolumeProperties(loft.Shape(), props);
    EXPECT_NEAR(VolumeOf(body.GetHostPtr()), props.Mass(), 1e-3 * props.Mass());

    // An empty curve list draws nothing but keeps the scratch document it opened; after the
    // teardown the next profile opens a new one.
    EXPECT_FALSE(MakeScratchSplines(2, MILEntityList(), low.data(), values, 0));
    EXPECT_TRUE(MILScratchDocumentOpen());
    EXPECT_EQ(Documents(), before + 1);
    modeller = nullptr;
    ASSERT_TRUE(MakeBodyFromScratchDocument(modeller, 0, body));
    modeller->Release();
    EXPECT_EQ(Documents(), before);
    ASSERT_TRUE(MakeScratchSplines(1, lowList, low.data(), values, 0));
    EXPECT_EQ(Documents(), before + 1);
}

TEST_F(MILDocumentConstructionsTest, ValuesHandedToTheApplication)
{
    halvory::com::Variant value = halvory::com::Variant::Double(2.5);
    EXPECT_FALSE(SendToHostApplication(value));
    EXPECT_TRUE(app->ReceivedValues().empty());
    ShareApplication();
    EXPECT_TRUE(SendToHostApplication(value));
    ASSERT_EQ(app->ReceivedValues().size(), 1u);
    EXPECT_EQ(app->ReceivedValues()[0].vt, VT_R8);
    EXPECT_EQ(app->ReceivedValues()[0].dblVal, 2.5);
}

}  // namespace
}  // namespace mildocumentconstructions_test_file
