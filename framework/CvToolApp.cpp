/*
 * Holds one application pointer, null until SetToolApp stores one.
 */
#include "framework/CvToolApp.h"

namespace {
CCvApp* g_pToolApp = nullptr;
}  // namespace

CCvApp* GetToolApp() { return g_pToolApp; }
void SetToolApp(CCvApp* app) { g_pToolApp = app; }
