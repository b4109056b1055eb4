// The geometry compare control's menu interface: flat command functions and the enable state of
// each menu entry (0 disabled, 1 enabled, 3 enabled and ticked), exported by name for a host
// menu. They work on the application (m_pTheApp) and its current comparison; without the
// application the commands do nothing and every state is 0.
#pragma once

#include "compare/geometry/NuvantaExport.h"
#include "platform/mfc/CString.h"

class CDiffSet;

extern "C" {
// Compares two documents through a modal compare dialog; refused (message 241) while any
// comparison exists. A dialog that ends other than by Cancel writes the regression dumps.
NUVANTA_EXPORT void OnOpenFiles();
// The result dialog of the current comparison, unless one exists.
NUVANTA_EXPORT void OnShowResults();
// Toggles the current comparison's automatic view synchronisation; switched on, the other
// documents' views follow the active document's view.
NUVANTA_EXPORT void OnAutoSync();
// The options sheet, modally, on its first page.
NUVANTA_EXPORT void OnOptions();
// Deletes the current comparison.
NUVANTA_EXPORT void OnCloseFiles();
NUVANTA_EXPORT void OnHtmlReport();
NUVANTA_EXPORT void OnLaunchTest();

NUVANTA_EXPORT int OnShowFacesUpdate();
NUVANTA_EXPORT int OnShowSubtractUpdate();
NUVANTA_EXPORT int OnShowIntersectUpdate();
NUVANTA_EXPORT int OnShowResultsUpdate();
NUVANTA_EXPORT int OnAutoSyncUpdate();
// One function under both names: 1 with a current comparison, else 0.
NUVANTA_EXPORT int OnCloseFilesUpdate();
NUVANTA_EXPORT int OnHtmlReportUpdate();
}

// The base path of a comparison's regression dumps: the first document's path with the
// extension cut from its file name (a dot in a folder name stays).
CString NvtDumpBasePath(const CString& documentPath);
// The regression dumps of the current comparison, when the marker files lie beside the loader:
// "test.dbg" writes the face dump (".nvt", parts only) and the volume dump (".vdf"),
// "regression.dbg" the face report (".xml", parts only); then document 1 is redrawn.
void NvtWriteRegressionDumps(CDiffSet* set);
