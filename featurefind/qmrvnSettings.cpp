/*
 * Sets up the tool's stored settings with their defaults, reads them back in a form the window can
 * use, and loads the message texts. The constructor fixes each value's name, type and default. The
 * numeric getters fetch into a local that already holds the default and correct only what they
 * return, so an unusable stored value stays in the key. Message loading is separate and works from
 * a fixed table of number pairs.
 */
#include "featurefind/qmrvnSettings.h"

#include <cmath>

#include "framework/CResHandleScope.h"

namespace {

constexpr const char* kRvnKeyName = "Ravinta";
constexpr UINT kRvnSettingsSchema = 1;

// With a count of 24, a stored 23 is kept while 24 and -1 both give 0.
int RvnIndexWithin(int stored, int count) { return stored >= 0 && stored < count ? stored : 0; }

double RvnNonNegative(double stored, double fallback) {
  return std::isfinite(stored) && stored >= 0.0 ? stored : fallback;
}

}  // namespace

CString GetRavintaSettingsPath() { return CString(kHalvorySettingsRoot) + "\\" + kRvnKeyName; }

IMPLEMENT_SERIAL(qmrvnSettings, CSettingsKey, kRvnSettingsSchema)

qmrvnSettings::qmrvnSettings() : CSettingsKey(kRvnKeyName, GetRavintaSettingsPath()) {
  AddIntValue(kRvnCategoryToFind, 0);
  AddIntValue(kRvnFeatureToFind, 0);
  AddStringValue(kRvnSimplifiedFeatures, "All");
  AddDoubleValue(kRvnSimplificationFactor, kRvnDefaultSimplificationFactor);
  AddIntValue(kRvnSearchOption, 0);
  AddIntValue(kRvnUnsuppressChildren, 0);
  AddDoubleValue(kRvnVolumeTolerance, kRvnDefaultVolumeTolerance);
}

int qmrvnSettings::GetCategoryIndex(int categoryCount) {
  int stored = 0;
  GetValue(kRvnCategoryToFind, stored);
  return RvnIndexWithin(stored, categoryCount);
}

int qmrvnSettings::GetFeatureIndex(int featureCount) {
  int stored = 0;
  GetValue(kRvnFeatureToFind, stored);
  return RvnIndexWithin(stored, featureCount);
}

double qmrvnSettings::GetSimplificationFactor() {
  double stored = kRvnDefaultSimplificationFactor;
  GetValue(kRvnSimplificationFactor, stored);
  return RvnNonNegative(stored, kRvnDefaultSimplificationFactor);
}

// The upper bound is tested first and NaN fails it, so 150 and NaN fall back at once, while -5
// passes that test and is caught by RvnNonNegative.
double qmrvnSettings::GetVolumeTolerance() {
  double stored = kRvnDefaultVolumeTolerance;
  GetValue(kRvnVolumeTolerance, stored);
  // A percentage: the find page's box takes 0 to 100.
  return stored <= kRvnMaxVolumeTolerance ? RvnNonNegative(stored, kRvnDefaultVolumeTolerance)
                                          : kRvnDefaultVolumeTolerance;
}

// Stricter than GetSimplificationFactor: a stored 0 or 1.5 gives 0.1 here but is returned
// unchanged there.
double qmrvnSettings::GetSimplifyPageFactor() {
  double stored = kRvnDefaultSimplificationFactor;
  GetValue(kRvnSimplificationFactor, stored);
  return std::isfinite(stored) && stored > 0.0 && stored <= 1.0 ? stored : kRvnDefaultSimplificationFactor;
}

int qmrvnSettings::GetSearchOption() {
  int stored = 0;
  GetValue(kRvnSearchOption, stored);
  return stored == 1 ? 1 : 0;
}

const std::vector<qmrvncvMsgMap::Entry>& qmrvncvMsgMap::Table() {
  static const std::vector<Entry> table = {{198, 2872}, {199, 2886}, {200, 2887}, {201, 2898},
                                           {202, 2899}, {721, 2989}, {867, 2990}, {716, 2982},
                                           {197, 2983}, {718, 2984}, {717, 2985}};
  return table;
}

bool qmrvncvMsgMap::LoadMessages() {
  CResHandleScope scope;
  bool all = true;
  // A string that fails to load does not end the loop; the remaining texts are still stored and
  // only the result turns false.
  for (const Entry& e : Table()) {
    CString text;
    if (text.LoadString(UINT(e.stringId)))
      SetAt(e.messageId, text);
    else
      all = false;
  }
  return all;
}
