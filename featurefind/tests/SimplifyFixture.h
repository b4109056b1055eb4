// The simplification's tests: the generated sample of small features open and current with the
// main window, what Open CASCADE's GProp gives its bodies, the size each feature of the sample
// tables is measured by, and the volume each feature adds or takes off built with Open CASCADE's
// own primitives.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "featurefind/lists/tests/ListFixture.h"
#include "featurefind/qmSmallFeatureSearch.h"
#include "samples/FindReplaceSimplify.h"

namespace halvory::test {

namespace frsm = samples::findreplace::simplify;

// One search's outcome with what it made taken apart (found references released, records deleted
// with their models).
struct SearchOutcome {
  int count = 0;
  int error = 0;
  // The host names of the found features, in found order.
  std::vector<std::string> found;
  struct Record {
    std::string label, criterion;
    double value = 0.0, limit = 0.0;
  };
  // By display name.
  std::map<std::string, Record> records;
  std::vector<std::string> recordOrder;
};

// A feature the size search must find, with the value it records and the text id of what it
// measured (0: found without a record).
struct Expected {
  std::string name;
  double value;
  int criterion;
};

class SimplifyTest : public ListTest {
 public:
  // The outcome of a search, what it made released and deleted.
  static SearchOutcome Take(int count, int error, QMFpArray<IFeature*>& found, QMFpArray<qmAPSFeature*>& records);

 protected:
  const char* SampleFile() const override { return "findreplace-simplify.crvprt"; }
  void SetUp() override;

  // The size search of the work document with the four factors.
  SearchOutcome SizeSearch(double fillet, double chamfer, double hole, double extrude, int marked = 0);
  // The volume-change search.
  SearchOutcome VolumeSearch(double factor, bool allTypes, const CString& categories);

  // GProp's volumes of the part's bodies: the base's (with its posts) and the island's.
  double m_baseVolume = 0.0;
  double m_islandVolume = 0.0;
  // 0.1 * cbrt(V) of the body a sample feature lies on.
  double ScaleOf(const std::string& feature) const;
  // The features the size search must find for the factors, in the order it lists them, by the
  // rules and the sample's tables.
  std::vector<Expected> ExpectedFor(double fillet, double chamfer, double hole, double extrude) const;
};

// What each sample feature adds to or takes off the part, by Open CASCADE (m^3), by name.
const std::map<std::string, double>& OcctVolumeChanges();

}  // namespace halvory::test
