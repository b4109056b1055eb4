/*
 * Reads the major version from the host's revision text and keeps one process-wide application
 * pointer beside it. A record fills its own fields first, then publishes both values if no pointer
 * is set. After a release, the next record can publish again.
 */
#include "MIL/Common/KMIL/MILHostApplication.h"

namespace {

ICorvane* g_application = nullptr;
int g_majorVersion = 0;

}  // namespace

int MILRevisionMajorVersion(BSTR revision)
{
    if (!revision || SysStringLen(revision) < 2) return 0;
    int value = 0;
    // The scan stops at the first non-digit: "31.2" gives 31 and "9.1" gives 9.
    for (int i = 0; i < 2 && revision[i] >= '0' && revision[i] <= '9'; ++i) value = 10 * value + (revision[i] - '0');
    return value;
}

MILHostApplication::MILHostApplication(ICorvane* app) : application(app)
{
    if (app) {
        BSTR revision = nullptr;
        if (app->RevisionNumber(&revision) == S_OK) majorVersion = MILRevisionMajorVersion(revision);
        SysFreeString(revision);
    }
    if (!g_application) {
        g_application = app;
        g_majorVersion = majorVersion;
    }
}

void MILReleaseHostApplication()
{
    if (!g_application) return;
    ICorvane* app = g_application;
    // Cleared before Release, so a nested call finds null and returns.
    g_application = nullptr;
    app->Release();
}

ICorvane* MILGetHostApplication() { return g_application; }
int MILGetHostMajorVersion() { return g_majorVersion; }
