// The system's metrics, non-client metrics and version, with the changes tests make kept in
// halvory_uistate.
#include "platform/mfc/SystemMetrics.h"

#include <cstring>
#include <string>

#include "platform/mfc/UiState.h"

namespace {

struct Metric {
  int index;
  int value;
};

// A 96 dots-per-inch screen of 1920 x 1080.
constexpr Metric kMetrics[] = {
    {SM_CXSCREEN, 1920}, {SM_CYSCREEN, 1080},  {SM_CYCAPTION, 23},   {SM_CXICON, 32},      {SM_CYICON, 32},
    {SM_CXEDGE, 2},      {SM_CYEDGE, 2},       {SM_CXSMICON, 16},    {SM_CYSMICON, 16},    {SM_CXDRAG, 4},
    {SM_CYDRAG, 4},      {SM_CXMENUCHECK, 15}, {SM_CYMENUCHECK, 15},
};

// Builds the name a changed metric is stored under, such as "metric 4" for SM_CYCAPTION. Reading
// and writing both go through here, so the two always agree on the name.
std::string MetricSetting(int index) { return "metric " + std::to_string(index); }

LOGFONT SystemFont() {
  LOGFONT font{};
  // A negative height asks for the character height rather than the cell height: 9 points at 96
  // dots per inch is 9 * 96 / 72 = 12 pixels.
  font.lfHeight = -12;  // 9 points
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  halvory::platform::SetFaceName(font, "Segoe UI");
  return font;
}

NONCLIENTMETRICS DefaultNonClientMetrics() {
  NONCLIENTMETRICS m{};
  m.cbSize = sizeof(NONCLIENTMETRICS);
  m.iBorderWidth = 1;
  m.iScrollWidth = 17;
  m.iScrollHeight = 17;
  m.iCaptionWidth = 36;
  m.iCaptionHeight = 22;
  m.lfCaptionFont = SystemFont();
  m.iSmCaptionWidth = 22;
  m.iSmCaptionHeight = 22;
  m.lfSmCaptionFont = SystemFont();
  m.iMenuWidth = 19;
  m.iMenuHeight = 19;
  m.lfMenuFont = SystemFont();
  m.lfStatusFont = SystemFont();
  m.lfMessageFont = SystemFont();
  m.iPaddedBorderWidth = 4;
  return m;
}

constexpr const char* kNonClientSetting = "non-client metrics";
constexpr const char* kVersionSetting = "system version";

}  // namespace

int GetSystemMetrics(int index) {
  int value = 0;
  // A stored value wins only when its block is exactly the size of an int; otherwise the fixed
  // table is searched, and an index found in neither place answers 0.
  if (halvory_ui_setting(MetricSetting(index).c_str(), &value, sizeof(value)) == sizeof(value)) return value;
  for (const Metric& m : kMetrics)
    if (m.index == index) return m.value;
  return 0;
}

BOOL GetVersionEx(OSVERSIONINFO* info) {
  if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFO)) return FALSE;
  // Version 10.0 stands unless one was set: the read below overwrites both numbers when a setting
  // is stored and leaves them alone when there is none.
  DWORD version[2] = {10, 0};
  halvory_ui_setting(kVersionSetting, version, sizeof(version));
  info->dwMajorVersion = version[0];
  info->dwMinorVersion = version[1];
  info->dwBuildNumber = 19045;
  info->dwPlatformId = 2;  // the NT family
  info->szCSDVersion[0] = '\0';
  return TRUE;
}

namespace halvory::platform {

NONCLIENTMETRICS CurrentNonClientMetrics() {
  // The defaults are filled in first because reading a setting that is not stored leaves the
  // record untouched.
  NONCLIENTMETRICS m = DefaultNonClientMetrics();
  halvory_ui_setting(kNonClientSetting, &m, sizeof(m));
  m.cbSize = sizeof(NONCLIENTMETRICS);
  return m;
}

BOOL ReadNonClientMetrics(UINT size, void* record) {
  // An int is 4 bytes, so the accepted sizes are 504 and 504 - 4 = 500.
  constexpr UINT kFull = sizeof(NONCLIENTMETRICS), kShort = kFull - sizeof(int);
  if (!record || (size != kFull && size != kShort)) return FALSE;
  UINT declared = 0;
  // The record is untyped and may be only 500 bytes long, so its leading cbSize is copied out
  // rather than read through a NONCLIENTMETRICS pointer.
  std::memcpy(&declared, record, sizeof(declared));
  if (declared != size) return FALSE;
  NONCLIENTMETRICS m = CurrentNonClientMetrics();
  // The answer carries the caller's own size, so a 500-byte record still says 500 after the copy.
  m.cbSize = size;
  // The shorter record has no padded border width: its bytes are left alone.
  std::memcpy(record, &m, size);
  return TRUE;
}

void SetSystemMetric(int index, int value) {
  halvory_ui_set_setting(MetricSetting(index).c_str(), &value, sizeof(value));
}

void SetNonClientMetrics(const NONCLIENTMETRICS& metrics) {
  NONCLIENTMETRICS m = metrics;
  m.cbSize = sizeof(NONCLIENTMETRICS);
  halvory_ui_set_setting(kNonClientSetting, &m, sizeof(m));
}

void SetMessageFont(const LOGFONT& font) {
  // The whole record is stored as one block, so the current one is read first; starting from the
  // defaults would lose earlier changes to the other fields.
  NONCLIENTMETRICS m = CurrentNonClientMetrics();
  m.lfMessageFont = font;
  SetNonClientMetrics(m);
}

void SetSystemVersion(DWORD major, DWORD minor) {
  // The order is the one GetVersionEx reads back: major first, then minor.
  const DWORD version[2] = {major, minor};
  halvory_ui_set_setting(kVersionSetting, version, sizeof(version));
}

void ResetSystemSettings() { halvory_ui_reset_settings(); }

}  // namespace halvory::platform
