/*
 * Help requests go to the loader module as a call-back through the host, with HTML Help opened
 * directly as the fallback. ShowHelp needs the host pointer and the add-in cookie; both live in
 * file-wide variables, preset through the setters or fetched from the loader's exports, and stay
 * there until ReleaseInstance. ShowHtmlHelp and ShowWinHelp use neither and open the help file
 * themselves.
 */
#include "framework/CHelpDispatcher.h"

#include "framework/CCvModulePaths.h"
#include "platform/com/Variant.h"
#include "platform/host/ICorvane.h"
#include "platform/win/Module.h"
#include "platform/win/Shell.h"

namespace {

// The host's add-in call-back request number for help and error hand-offs.
constexpr long kAddInCallbackRequest = 99995;
constexpr UINT kHelpContextCommand = HH_HELP_CONTEXT;

CHelpDispatcher* g_pInstance = nullptr;
bool g_bCreated = false;
ICorvane* g_pLoaderApp = nullptr;
int g_nLoaderCookie = 0;

using GetCorvanePtrFn = ICorvane* (*)();
using GetCookieFn = int (*)();

CString Number(long value) {
  CString text;
  text.Format("%d", int(value));
  return text;
}

}  // namespace

CHelpDispatcher* CHelpDispatcher::GetInstance() {
  if (!g_bCreated) {
    g_pInstance = new CHelpDispatcher;
    g_bCreated = true;
  }
  return g_pInstance;
}

// Works without an instance too, since deleting null does nothing. Pointers handed out by
// GetInstance earlier are invalid afterwards.
void CHelpDispatcher::ReleaseInstance() {
  delete g_pInstance;
  g_bCreated = false;
  g_pInstance = nullptr;
  g_pLoaderApp = nullptr;
  g_nLoaderCookie = 0;
}

void CHelpDispatcher::SetCorvanePtr(ICorvane* app) { g_pLoaderApp = app; }
void CHelpDispatcher::SetAddinCookie(int cookie) { g_nLoaderCookie = cookie; }

int CHelpDispatcher::ShowHelp(UINT topic, CString helpFile, int command) {
  // GetModuleHandle finds only a module that is already loaded in the process; it does not load
  // one.
  HMODULE loader = GetModuleHandle(kLoaderModuleName);
  if (!loader) return 0;
  if (!g_pLoaderApp) {
    auto getApp = reinterpret_cast<GetCorvanePtrFn>(GetProcAddress(loader, "GetCorvanePtr"));
    if (!getApp) return 0;
    g_pLoaderApp = getApp();
    if (!g_pLoaderApp) return 0;
  }
  // Zero means "not bound yet", so a loader answering zero ends the request and is asked again
  // next time.
  if (g_nLoaderCookie == 0) {
    auto getCookie = reinterpret_cast<GetCookieFn>(GetProcAddress(loader, "GetHVRAddinCookie"));
    if (!getCookie) return 0;
    g_nLoaderCookie = getCookie();
    if (g_nLoaderCookie == 0) return 0;
  }

  // The receiver gets texts only, in this fixed order: topic 12 with cookie 7 travels as "12" in
  // the third place and "7" in the fifth, with the method to call last.
  const CString texts[6] = {"1", helpFile, Number(long(topic)), "", Number(g_nLoaderCookie), "HelpErrCallback"};
  SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, 6);
  if (!array) return 0;
  for (LONG i = 0; i < 6; ++i) {
    BSTR text = SysAllocStringFrom(texts[i].str());
    SafeArrayPutElement(array, &i, text);  // the array keeps its own copy
    SysFreeString(text);
  }
  halvory::com::Variant arguments = halvory::com::Variant::Array(array, VT_BSTR);
  halvory::com::Variant answered = halvory::com::Variant::Bool(false);
  g_pLoaderApp->CallBack(kAddInCallbackRequest, &arguments, &answered);
  // The answer starts as false, so a call-back that leaves it untouched also leads to the
  // fallback. Only here is `command` used.
  if (!answered.ToBool(false)) HtmlHelpW(nullptr, helpFile, UINT(command), DWORD_PTR(topic));
  return 1;
}

int CHelpDispatcher::ShowHtmlHelp(int, CString helpFile, int topic) {
  HtmlHelpW(nullptr, helpFile, kHelpContextCommand, DWORD_PTR(topic));
  return 1;
}

int CHelpDispatcher::ShowWinHelp(CString keyword, CString helpFile, UINT command) {
  WinHelpW(nullptr, helpFile, command, reinterpret_cast<DWORD_PTR>(keyword.GetString()));
  return 1;
}
