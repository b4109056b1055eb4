// The system's metrics and settings on the headless screen: a fixed table of sizes (the values
// of a 96 dots-per-inch screen; see docs/mfc.md), the non-client metrics with the message font,
// and the system's version. Tests may change any of them; they are process-wide (kept in
// halvory_uistate) and ResetSystemSettings puts all back.
#pragma once

#include "platform/mfc/CFont.h"

// GetSystemMetrics indices the suite asks; any other answers 0.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
constexpr int SM_CXDRAG = 68;
constexpr int SM_CYDRAG = 69;
constexpr int SM_CXMENUCHECK = 71;
constexpr int SM_CYMENUCHECK = 72;
int GetSystemMetrics(int index);

// The non-client metrics laid out as NONCLIENTMETRICSW: 504 bytes; systems before version 6
// know the record without its last field, 500 bytes. SystemParametersInfo
// (SPI_GETNONCLIENTMETRICS, size, record) fills either size when cbSize and the size agree.
struct NONCLIENTMETRICS {
  UINT cbSize;
  int iBorderWidth;
  int iScrollWidth;
  int iScrollHeight;
  int iCaptionWidth;
  int iCaptionHeight;
  LOGFONT lfCaptionFont;
  int iSmCaptionWidth;
  int iSmCaptionHeight;
  LOGFONT lfSmCaptionFont;
  int iMenuWidth;
  int iMenuHeight;
  LOGFONT lfMenuFont;
  LOGFONT lfStatusFont;
  LOGFONT lfMessageFont;
  int iPaddedBorderWidth;
};
static_assert(sizeof(LOGFONT) == 92 && sizeof(NONCLIENTMETRICS) == 504, "the records keep the system's sizes");
constexpr UINT SPI_GETNONCLIENTMETRICS = 0x0029;

// The system's version (dwOSVersionInfoSize must be the record's size).
struct OSVERSIONINFO {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  char szCSDVersion[128];
};
BOOL GetVersionEx(OSVERSIONINFO* info);

namespace halvory::platform {

// The metrics as the system has them now.
NONCLIENTMETRICS CurrentNonClientMetrics();
// Answers FALSE for a size other than 500 or 504, or a record whose cbSize differs.
BOOL ReadNonClientMetrics(UINT size, void* record);

// For tests: change one metric, the non-client metrics (cbSize is ignored), the message font
// alone, the system's version; and put everything back.
void SetSystemMetric(int index, int value);
void SetNonClientMetrics(const NONCLIENTMETRICS& metrics);
void SetMessageFont(const LOGFONT& font);
void SetSystemVersion(DWORD major, DWORD minor);
void ResetSystemSettings();

}  // namespace halvory::platform
