// What the feature compare control offers the document compare control besides its classes:
// the suite's common settings key as the feature compare tool holds it.
#pragma once

class CSettingsKey;

class qmsrvCvAPI {
 public:
  // The "CommonSettings" key of the feature compare tool's application (units, report folder);
  // null while no feature compare application exists or it holds no such key.
  static CSettingsKey* GetsrvCommonSettingsKey();
};
