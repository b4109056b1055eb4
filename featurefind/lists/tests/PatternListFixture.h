// The pattern and mirror lists' tests: the control's application with the generated sample of
// patterns and mirrors (or a small grid part written here) open and current, the main window
// where a test needs its result tree, and what Open CASCADE says of the part's bodies.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "featurefind/dialogs/tests/DialogFixture.h"

namespace halvory::test {

// Stud seeds of the samples: 4 mm across, 4 mm high, on a plate 10 mm thick.
inline constexpr double kStudRadius = 0.002;
inline constexpr double kStudHeight = 0.004;
inline constexpr double kPlateThickness = 0.01;

// Part writers for DialogTest::OpenPart.
namespace pattern_parts {
// A copy of the generated sample findreplace-patterns.crvprt.
void PatternSample(const std::string& path);
// A plate 100 x 80 x 10 mm with three stud patterns along AxisX and AxisY:
//   Grid    stud at (10, 10) mm, 3 at 10 mm and 2 at 20 mm, instances 4 and 6 left out
//   Row     stud at (60, 10) mm, 3 at 10 mm, one direction
//   RowOff  stud at (60, 50) mm, 2 at 10 mm, one direction, suppressed
void GridPart(const std::string& path);
}  // namespace pattern_parts

// What Open CASCADE finds in the part's solid bodies.
struct BodyFacts {
  double volume = 0.0;
  // Every body passes BRepCheck_Analyzer.
  bool valid = false;
  int bodies = 0;
  // The axes (x, y) of the studs' cylindrical faces, in millimetres rounded to 0.001, sorted.
  std::vector<std::array<double, 2>> studs;
};
BodyFacts FactsOf(qmrvnCvPartDoc* part);
// The volume Open CASCADE gives a plate (0..x, 0..y, 0..thickness) with studs standing on its
// top at the centres (metres), each a cylinder fused on.
double OcctStudPlateVolume(double x, double y, const std::vector<std::array<double, 2>>& centres);
// Millimetres rounded as FactsOf gives them, sorted.
std::vector<std::array<double, 2>> Millimetres(std::vector<std::array<double, 2>> centres);

class PatternListTest : public DialogTest {
 protected:
  // Opens the part the writer makes; the part document in m_part.
  host::HostDocument* Open(void (*writer)(const std::string&), const std::string& file);
  static std::vector<std::string> Names(const QMFpArray<modFeature*>& features);

  host::HostDocument* m_doc = nullptr;
  qmrvnCvPartDoc* m_part = nullptr;
};

}  // namespace halvory::test
