// Masses, densities and per-length values in the units of real host documents, and the tables
// behind them for every host length unit.
#include <gtest/gtest.h>

#include "compare/documents/qmprxUnits.h"
#include "controls/qmCvAngleUnit.h"
#include "compare/documents/tests/DocumentCompareFixture.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IUserUnit.h"

namespace halvory::test {
namespace {

// Checks unit conversion at three depths. The static tables of qmprxMassUnit are read directly for
// each unit code, then formatter objects are built on a part whose preferences select the unit,
// and last the length and angle units are taken from the host application itself. In the fixture
// tests PartIn must run before a unit object is built on the document, and the reference it leaves
// in m_doc2 is released by the test or by TearDown.
TEST(PrxUnitTables, EveryHostLengthUnitAndNone) {
  struct Case {
    int unit;
    double mass;
    int label, density;
    double perLength;
  } cases[] = {{0, 1000, 1638, 0, 0.001},      {1, 1000, 1638, 1, 0.01},   {2, 1, 1639, 2, 1},
               {3, 2.2033898305084745, 1640, 3, 0.0254}, {4, 2.2033898305084745, 1640, 4, 0.3048},
               {5, 2.2033898305084745, 1640, 3, 0.0254}, {6, 1e6, 1641, 5, 1e-10}, {7, 1e6, 1641, 6, 1e-9},
               {8, 1e6, 1641, 7, 1e-6},        {9, 2.2033898305084745, 1640, 8, 2.54e-5},
               {10, 2.2033898305084745, 1640, 9, 2.54e-8}, {-1, 1, 1639, 0, 0.001}, {11, 1, 1639, 0, 0.001}};
  // Codes 0 to 10 are the known units; -1 and 11 lie just outside and get a mixed fallback: mass
  // factor 1 and label 1639 as for unit 2, but density label 0 and 0.001 per length as for unit 0.
  for (const Case& c : cases) {
    // The doubles are compared exactly, so a factor rounded differently in the table fails here.
    EXPECT_EQ(qmprxMassUnit::MassFactorOf(c.unit), c.mass) << c.unit;
    EXPECT_EQ(qmprxMassUnit::MassLabelStringOf(c.unit), c.label) << c.unit;
    EXPECT_EQ(qmprxMassUnit::DensityLabelIndexOf(c.unit), c.density) << c.unit;
    EXPECT_EQ(qmprxMassUnit::PerLengthFactorOf(c.unit), c.perLength) << c.unit;
  }
}

class PrxUnitTest : public DocumentCompareTest {
 protected:
  // The part in `unit` with `places` decimals.
  IModelDoc2* PartIn(long unit, long places) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    m_part->GetModelDoc()->SetUserPreferenceIntegerValue(kPrefLengthUnit, unit, &ok);
    m_part->GetModelDoc()->SetUserPreferenceIntegerValue(kPrefLengthDecimals, places, &ok);
    m_doc2 = m_part->GetModelDoc2();
    return m_doc2;
  }
  void TearDown() override {
    // Covers a test that ends while still holding the document; the reference goes before the base
    // fixture is torn down.
    if (m_doc2) m_doc2->Release();
    DocumentCompareTest::TearDown();
  }
  IModelDoc2* m_doc2 = nullptr;
};

// Density scales by the mass factor times the cube of the per-length factor: for unit 3, 7800 x
// 2.20339 x 0.0254^3 gives 0.2816, and for unit 0, 7800 x 1000 x 0.001^3 gives 0.0078. The
// decimals of the document reach only the mass text. The unit text is whatever the caller passes,
// so "lb" stands behind every number, and an empty one leaves the trailing blank.
TEST_F(PrxUnitTest, MassDensityAndPerLengthTextsFollowTheDocumentsUnit) {
  struct Case {
    long unit, places;
    const char *mass, *density, *perLength;
  } cases[] = {
      {3, 2, "2.20 lb", "0.2816 lb/in3", "0.0254 "},
      {3, 8, "2.20338983 lb", "0.2816 lb/in3", "0.0254 "},
      {2, 3, "1.000 lb", "7800 lb/in3", "1.0000 "},
      {0, 1, "1000.0 lb", "0.0078 lb/in3", "0.0010 "},
  };
  for (const Case& c : cases) {
    IModelDoc2* doc = PartIn(c.unit, c.places);
    qmprxMassUnit mass(doc);
    qmCvDensityUnit density(doc);
    qmCvPerLengthUnit perLength(doc);
    EXPECT_EQ(mass.FormatMass(1.0, "lb"), CString(c.mass)) << c.unit;
    EXPECT_EQ(perLength.FormatPerLength(1.0, ""), CString(c.perLength)) << c.unit;
    // The general FormatValue yields no text for a mass or a density; callers have to use
    // FormatMass and FormatDensity.
    EXPECT_TRUE(mass.FormatValue(1.0, true, false).IsEmpty());
    EXPECT_TRUE(density.FormatValue(1.0, true, false).IsEmpty());
    EXPECT_EQ(density.FormatDensity(7800.0, "lb/in3"), CString(c.density)) << c.unit;
    // PartIn overwrites m_doc2 on the next pass, so this reference is given back first, and the
    // null keeps TearDown from releasing it twice.
    m_doc2->Release();
    m_doc2 = nullptr;
  }
  // Without a unit object: kilograms, metres per millimetre.
  qmprxMassUnit none;
  EXPECT_EQ(none.GetMassFactor(), 1.0);
  qmCvPerLengthUnit noLength;
  EXPECT_EQ(noLength.FormatPerLength(1000.0, ""), CString("1.0000 "));
}

TEST_F(PrxUnitTest, UnitsOnTheHostApplicationAndAngleOptions) {
  qmCvLengthUnit length(*m_host.Get());
  EXPECT_NE(length.GetUnitKind(), -1) << "the application's own length unit object";
  qmCvAngleUnit angle(*m_host.Get());
  // With no document behind it, the angle unit keeps the options itself and they are read back
  // from the object.
  angle.ApplyAngleOptions(1, 5);
  EXPECT_EQ(angle.GetUnitKind(), 1);
  EXPECT_EQ(angle.GetDecimalPlaces(), 5);
  // With a document the options go to its preferences 51 and 52.
  IModelDoc2* doc = PartIn(0, 2);
  qmCvAngleUnit documentAngle(doc);
  documentAngle.ApplyAngleOptions(2, 4);
  // Starting at -1 makes a preference read that writes nothing fail the checks below.
  long unit = -1, places = -1;
  m_part->GetModelDoc()->GetUserPreferenceIntegerValue(kPrefAngleUnit, &unit);
  m_part->GetModelDoc()->GetUserPreferenceIntegerValue(kPrefAngleDecimals, &places);
  EXPECT_EQ(unit, 2);
  EXPECT_EQ(places, 4);
}

}  // namespace
}  // namespace halvory::test
