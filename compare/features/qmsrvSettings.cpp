#include "compare/features/qmsrvSettings.h"

#include <string>

#include "compare/features/qmsrvApp.h"
#include "framework/CPathSplitter.h"
#include "framework/CResHandleScope.h"

namespace {

constexpr const char* kToolKeyName = "Sorvik";
constexpr const char* kCommonKeyName = "CommonSettings";
constexpr UINT kSrvSettingsSchema = 1;

// The standard views the report adds unless the user chose others.
constexpr long kDefaultViewIds[] = {7, 9, 8};

}  // namespace

CString GetSorvikSettingsPath() { return CString(kHalvorySettingsRoot) + "\\" + kToolKeyName; }

CString GetSorvikCommonSettingsPath() { return HalvoryCommonSettingsPath(); }

CString CleanViewIdList(const CString& stored) {
  CString kept;
  const std::string& text = stored.str();
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    const std::string token = text.substr(start, comma - start);
    if (token.size() == 1 && token[0] >= '1' && token[0] <= '9') kept += CString(token + ",");
    start = comma + 1;
  }
  return kept;
}

IMPLEMENT_SERIAL(qmsrvSettings, CSettingsKey, kSrvSettingsSchema)
IMPLEMENT_SERIAL(qmsrvCvSettings, qmsrvSettings, kSrvSettingsSchema)
IMPLEMENT_SERIAL(qmsrvCvCommonSettings, CSettingsKey, kSrvSettingsSchema)

qmsrvSettings::qmsrvSettings() : CSettingsKey(kToolKeyName, GetSorvikSettingsPath()) {
  AddColorValue(kSrvChangedFeatureColor, 0x80FFFF);
  AddColorValue(kSrvNewFeatureColor, 0xFF);
  AddColorValue(kSrvSameFeatureColor, 0xC0C0C0);
  AddIntValue(kSrvAdditionalViewsOpt, 0);
  AddStringValue(kSrvViewIDList, "");
}

int qmsrvSettings::LoadFromRegistry() {
  const int result = CSettingsKey::LoadFromRegistry();
  // The highest byte of a colour is no colour: painting with it would ask the host for
  // something else than a colour.
  for (const char* name : {kSrvChangedFeatureColor, kSrvNewFeatureColor, kSrvSameFeatureColor}) {
    COLORREF colour = 0;
    GetValue(name, colour);
    SetValue(name, COLORREF(colour & 0x00FFFFFF));
  }
  // The ids name report pictures and view lookups; anything else is dropped.
  CString views;
  GetValue(kSrvViewIDList, views);
  SetValue(kSrvViewIDList, CleanViewIdList(views));
  return result;
}

qmsrvCvSettings::qmsrvCvSettings() {
  CResHandleScope resources(SrvResources());
  CString views;
  for (long id : kDefaultViewIds) views.AppendFormat("%ld,", id);
  SetValue(kSrvViewIDList, views);
}

qmsrvCvCommonSettings::qmsrvCvCommonSettings() : CSettingsKey(kCommonKeyName, GetSorvikCommonSettingsPath()) {
  AddIntValue(kSrvLenUnit, 0);
  AddIntValue(kSrvLenUnitFractBase, 1);
  AddIntValue(kSrvLenUnitFractDeno, 8);
  AddIntValue(kSrvLenUnitSigDigits, 2);
  AddIntValue(kSrvLenUnitRndOff, 0);
  AddIntValue(kSrvAngUnit, 0);
  AddIntValue(kSrvAngUnitSigDigits, 2);
  AddIntValue(kSrvFilePreview, 0);
  // Every tool reads this key and the options save it whole: the default is the system's
  // temporary folder, as the shared report-name dialog stores it, never a folder that does
  // not exist here.
  AddStringValue(kSrvReportRepositoryPath, GetTempFolder());
}
