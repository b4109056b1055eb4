// The geometry compare control's programming interface: the functions through which the
// document compare control and the loader run and read a geometry comparison without the
// control's dialogs. Everything works on the application object m_pTheApp and its current diff
// set; without the application object every function answers as without a comparison (7007,
// status 1, counts 0, null, false) and changes nothing.
#pragma once

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/NuvantaExport.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CRect.h"

struct IModelDoc;
class CSettingsKey;

// The result codes the interface adds to those of the opening of files (CAddInApp.h).
inline constexpr qmError_e qmErrRunIncomplete = qmError_e(-1);
inline constexpr qmError_e qmErrFileName = qmError_e(3);
inline constexpr qmError_e qmErrVolumeSaveFailed = qmError_e(16);
inline constexpr qmError_e qmErrNothingToCompare = qmError_e(19);
inline constexpr qmError_e qmErrFileExists = qmError_e(20);
inline constexpr qmError_e qmErrNoVolumeDocument = qmError_e(7005);
inline constexpr qmError_e qmErrVolumeSavedBefore = qmError_e(7006);
inline constexpr qmError_e qmErrNoComparison = qmError_e(7007);
inline constexpr qmError_e qmErrNoVolumeComparison = qmError_e(7013);
// The result codes of the comparison by path (in the order its checks run) and of the
// automation object.
inline constexpr qmError_e qmErrPathNotFound = qmError_e(17);
inline constexpr qmError_e qmErrResultDialogOpen = qmError_e(23);
inline constexpr qmError_e qmErrToolRunning = qmError_e(24);
inline constexpr qmError_e qmErrAssemblyFaces = qmError_e(27);
inline constexpr qmError_e qmErrConfigurationFailed = qmError_e(29);
inline constexpr qmError_e qmErrArchiveExists = qmError_e(30);
inline constexpr qmError_e qmErrDocument1 = qmError_e(7009);
inline constexpr qmError_e qmErrDocument2 = qmError_e(7010);
inline constexpr qmError_e qmErrBadOperation = qmError_e(7011);
inline constexpr qmError_e qmErrBadOutput = qmError_e(7012);
inline constexpr qmError_e qmErrConfiguration1 = qmError_e(7014);
inline constexpr qmError_e qmErrConfiguration2 = qmError_e(7015);
inline constexpr qmError_e qmErrOneDocument = qmError_e(7016);

// Which comparisons a run by path makes.
enum qmNvtOperationOption_e : int { qmNvtFaces = 0, qmNvtVolume = 1, qmNvtFacesAndVolume = 2 };
// Output bits of a comparison by path: the result dialog, the HTML report (0 counts as 2).
inline constexpr long kNvtOutputDialog = 1;
inline constexpr long kNvtOutputReport = 2;
// The user's answer to the proposal to save the volume results.
enum qmDialogOptions_e : int { qmDlgNone = 0, qmDlgSave = 1, qmDlgDoNotSave = 2, qmDlgCancel = 3 };

namespace qmnvtCvAPI NUVANTA_EXPORT {

// --- Lifecycle and state ---------------------------------------------------------------------
bool IsLoaded();
bool IsNuvantaRunning();
bool IsResultUICreated();
void Clean(qmError_e& err);
void ResetBlockingStateForAllDocs();
void SetPrgBarVisibility(bool visible);
bool GetPrgBarVisibility();
bool SetDiffSetDoViewSynch(bool on);
bool GetDiffSetDoViewSynch();
void SetSaveFaceColors(bool on);

// --- Running a comparison --------------------------------------------------------------------
void CreateDiffSet(CDiffSet*& set, IModelDoc* doc1, IModelDoc* doc2);
void PerformFaceDiff(IModelDoc* doc1, IModelDoc* doc2, CDiffSet*& set, DiffStatus& status, qmError_e& err);
void PerformVolDiff(IModelDoc* doc1, IModelDoc* doc2, CDiffSet*& set, DiffStatus& status, qmError_e& err);

// --- Comparison by path (qmnvtCvAPIByPath.cpp) ------------------------------------------------
// Opens (or finds) both documents, runs the operation, writes the report into reportPath (the
// report folder: parent folder plus report name) when output asks for it, attaches the packed
// report to both documents when attach is 1 and shows the result dialog in the control when
// output asks for it. Every failure is a code; nothing is shown.
void Nuvanta2(CString path1, CString config1, CString path2, CString config2, qmNvtOperationOption_e operation,
              long output, CString reportPath, int attach, int overwrite, qmError_e& code);
// As Nuvanta2; copies the comparison's volume and face statuses out once the comparisons ran
// (left as they are when a check or an opening fails).
void Nuvanta3(CString path1, CString config1, CString path2, CString config2, qmNvtOperationOption_e operation,
              long output, CString reportPath, int attach, int overwrite, DiffStatus& volumeStatus,
              DiffStatus& faceStatus, qmError_e& code);
// The HTML report of the current comparison into the report folder reportPath; asks nothing
// and opens nothing.
void SaveReport(CString reportPath, int overwrite, qmError_e& code);

// --- Results and statuses (the current diff set) ----------------------------------------------
DiffStatus GetFaceDiffStatus();
bool IsFaceDiffSuccessful();
DiffStatus GetVolumeDiffStatus();
bool IsVolumeDiffSuccessful();
int GetDoc1NumNewFaces();
int GetDoc2NumNewFaces();
int GetDoc1NumChangedFaces();
int GetDoc2NumChangedFaces();
int GetNumAmBBodies();
int GetNumBmABodies();
int GetNumCommonBodies();
// The result document with a reference for the caller; null without one.
IModelDoc* GetVolDoc();

// --- Volume results, colours and highlights ---------------------------------------------------
qmError_e SilentSaveVolDiff(bool save, CString path);
qmError_e ProposeSavingVolDiff(qmDialogOptions_e& reply);
qmError_e CorrectVolDiffFileName(CString& path);
bool HighlightVolumeDiffBodies(bool on);
void ApplyColorChanges(CDiffSet* set);

// --- Report fragments (CDumpHtml.cpp) ---------------------------------------------------------
// Parts of the comparison's HTML report for another tool's report; empty when their condition
// is not met. The body check of the two named documents (also without a comparison: "not
// checked"); names are model texts and are escaped here.
CString ModelCheckHTMLReport(CString name1, CString name2, bool withHeading);
// The volume comparison's table, when it ran to the end.
CString VolDiffHTMLReport(bool withHeading);
// The tolerances and the face counts, when the face comparison ran to the end.
CString FaceDiffSummaryHTMLReport(bool withHeading);
// The tables of the changed face pairs, when the face comparison ran to the end and both
// documents have changed faces.
CString FaceDiffPairsHTMLReport(bool withHeading);

// --- Settings ----------------------------------------------------------------------------------
CSettingsKey* GetqmnvtCvCommonSettings();
CSettingsKey* GetCBodyDiffSettings();
void RestoreValFromRegistry(CSettingsKey* key);
void SaveValuesToRegistry(CSettingsKey* key);
// The value of that name in the key or its sub-keys; an unknown name, or a value of another
// kind, leaves out (or the value) unchanged. In memory only.
void GetValue(CString name, int& out, CSettingsKey* key);
void GetValue(CString name, unsigned long& out, CSettingsKey* key);
void GetValue(CString name, CString& out, CSettingsKey* key);
void GetValue(CString name, double& out, CSettingsKey* key);
void GetValue(CString name, CPoint& out, CSettingsKey* key);
void GetValue(CString name, CRect& out, CSettingsKey* key);
void SetValue(CString name, int value, CSettingsKey* key);
void SetValue(CString name, unsigned long value, CSettingsKey* key);
void SetValue(CString name, CString value, CSettingsKey* key);
void SetValue(CString name, double value, CSettingsKey* key);
void SetValue(CString name, CPoint value, CSettingsKey* key);
void SetValue(CString name, CRect value, CSettingsKey* key);

}  // namespace qmnvtCvAPI

class CAddInDoc;

// The checks of a comparison by path before anything is opened, in this order: another tool
// of the suite runs (24), path 1 or 2 empty (7009, 7010), one path in one configuration twice
// (28; 4 with both configurations empty), operation above 2 (7011), output above 3 (7012).
bool ValidateNuvantaArguments(const CString& path1, const CString& config1, const CString& path2,
                              const CString& config2, long operation, long output, qmError_e& code);
// The wrapper of a document named by a path (the file must exist; one open in another
// configuration, or another file of its name open, is opened from a temporary copy) or, when
// the text holds no folder separator, by the title of an open document. Code 0, 17 (not found
// or not opened) or 29 (the configuration cannot be activated).
CAddInDoc* OpenDocumentByPath(const CString& path, const CString& configuration, qmError_e& code);

// The tolerances, bound by the loader by name: the setters store the value in the tool's key and
// write the key to the registry at once; the getters answer -1.0 without a value.
extern "C" {
NUVANTA_EXPORT void APISetPositionTol(double value);
NUVANTA_EXPORT void APISetAngularTol(double value);
NUVANTA_EXPORT double APIGetPositionTol();
NUVANTA_EXPORT double APIGetAngularTol();
}
