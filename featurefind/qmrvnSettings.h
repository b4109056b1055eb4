// The find/replace tool's registry key "Ravinta" below the suite's settings root, and its
// message table. The key is read once when the application starts and written once when it
// is torn down; in between the main window changes the values in memory only.
#pragma once

#include <vector>

#include "framework/CSettingsKey.h"
#include "framework/qmMessageMap.h"

// Value names of the key.
inline constexpr const char* kRvnCategoryToFind = "Category to find";
inline constexpr const char* kRvnFeatureToFind = "Feature to find";
inline constexpr const char* kRvnSimplifiedFeatures = "Simplified features to find";
inline constexpr const char* kRvnSimplificationFactor = "Simplification factor";
inline constexpr const char* kRvnSearchOption = "Simplified features search option";
inline constexpr const char* kRvnUnsuppressChildren = "Unsuppress child features";
inline constexpr const char* kRvnVolumeTolerance = "Volume tolerance";

// Defaults of the real values.
inline constexpr double kRvnDefaultSimplificationFactor = 0.1;
inline constexpr double kRvnDefaultVolumeTolerance = 0.0;
inline constexpr double kRvnMaxVolumeTolerance = 100.0;

// The key's full path.
CString GetRavintaSettingsPath();

class qmrvnSettings : public CSettingsKey {
  DECLARE_SERIAL(qmrvnSettings)

 public:
  // The key with its seven values at their defaults (nothing read yet).
  qmrvnSettings();

  // The stored values as the window may use them. The registry is outside input: an index
  // outside 0 .. count - 1 reads 0, a factor that is not finite or below 0 and a tolerance not
  // within 0 to 100 read their defaults.
  int GetCategoryIndex(int categoryCount);
  int GetFeatureIndex(int featureCount);
  double GetSimplificationFactor();
  double GetVolumeTolerance();
  // The simplify page's factor and search option: a factor outside (0, 1] or not finite reads
  // 0.1, an option other than 0 (by size) and 1 (by volume change) reads 0.
  double GetSimplifyPageFactor();
  int GetSearchOption();
};

// Message number -> text of the tool's language library. Filled in the language resource scope;
// a string that cannot be loaded leaves its number out.
class qmrvncvMsgMap : public qmMessageMap {
 public:
  // True only when every string loaded.
  bool LoadMessages() override;

  struct Entry {
    int messageId;
    int stringId;
  };
  // The pairs in the order they are stored.
  static const std::vector<Entry>& Table();
};
