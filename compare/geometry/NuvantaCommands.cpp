/*
 * Runs the geometry compare tool's menu commands and answers the state of their entries. Apart
 * from the options sheet, everything turns on the application's diff sets: opening is refused
 * while one exists, and the other working commands do nothing without a current one. Opening tells
 * the coordination library to skip playback and that the tool is running before its dialog starts,
 * and takes both back on Cancel. The state functions compare the active document with the set's
 * documents by pointer, so an entry's answer can change as another document becomes active.
 */
#include "compare/geometry/NuvantaCommands.h"

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/CNVTDialogOpenPartFiles.h"
#include "compare/geometry/CNuvantaCtrl.h"
#include "compare/geometry/CNvtToolTexts.h"
#include "compare/geometry/CPropertySheetOptions.h"
#include "compare/geometry/CResultDlg.h"
#include "compare/geometry/NuvantaIds.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/CCvModulePaths.h"
#include "framework/CPathSplitter.h"
#include "framework/CResHandleScope.h"
#include "platform/win/Files.h"

namespace {

// The geometry compare tool's id in the coordination library.
constexpr long kCmdToolId = 2;
constexpr int kCmdComparisonOpen = 241;
constexpr int kStateDisabled = 0;
constexpr int kStateEnabled = 1;
constexpr int kStateTicked = 3;

HINSTANCE CmdResources() { return m_pTheApp ? m_pTheApp->GetResourceHandle() : nullptr; }

int Ticked(bool on) { return on ? kStateTicked : kStateEnabled; }

// Anything with readable attributes counts, a folder too.
bool FileExists(const CString& path) { return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

// An empty path gives an empty base, which the dump writer takes as the sign to write no file.
CString NvtDumpBasePath(const CString& documentPath) {
  if (documentPath.IsEmpty()) return CString();
  return CPathSplitter(documentPath).GetPathWithoutExtension();
}

// File names come from document 1 alone, so two comparisons with the same first document share
// them. The redraw at the end happens even when no marker file is found.
void NvtWriteRegressionDumps(CDiffSet* set) {
  if (!set || !set->GetDoc1() || !set->GetDoc2()) return;
  const CString folder = CCvModulePaths("Nuvanta", CString()).GetLoaderFolder();
  const CString base = NvtDumpBasePath(set->GetDoc1()->GetPath());
  // One assembly on either side is enough to rule out the face dump and the face report; the
  // volume dump is written all the same.
  const bool parts = !set->GetDoc1()->IsAssembly() && !set->GetDoc2()->IsAssembly();
  if (!base.IsEmpty() && FileExists(folder + "test.dbg")) {
    if (parts) set->WriteFaceCountDump(base + ".nvt");
    set->WriteVolumeDump(base + ".vdf");
  }
  if (!base.IsEmpty() && parts && FileExists(folder + "regression.dbg")) set->WriteFaceReport(base + ".xml");
  set->GetDoc1()->Redraw();
}

extern "C" {

void OnOpenFiles() {
  if (!m_pTheApp) return;
  qmcvAdminInterface* admin = m_pTheApp->GetQMAdmin();
  ICorvane* host = m_pTheApp->GetCVptr();
  if (admin) admin->SkipPlayBack(kCmdToolId, host);
  CResHandleScope resources(CmdResources());
  if (!m_pTheApp->GetDiffSets().empty()) {
    MessageBox(nullptr, LoadToolString(kCmdComparisonOpen), LoadToolString(kNvtStrWarningCaption), MB_ICONWARNING);
    return;
  }
  m_pTheApp->DeleteAllDiffSets();
  if (admin) admin->SetToolRunning(kCmdToolId);
  CNVTDialogOpenPartFiles dialog;
  // Only Cancel undoes the two calls to the coordination library and deletes the temporary copies.
  // After any other ending they stay as they are.
  if (dialog.DoModal() == IDCANCEL) {
    if (admin) {
      admin->UnSkipPlayBack(kCmdToolId, host);
      admin->ReSetToolRunning(kCmdToolId);
    }
    m_pTheApp->DeleteTempCopiedFiles();
    return;
  }
  // The dialog can end without leaving a current set; then nothing is dumped.
  if (CDiffSet* set = m_pTheApp->GetCurrentDiffSet()) NvtWriteRegressionDumps(set);
}

void OnShowResults() {
  if (!m_pTheApp) return;
  CResHandleScope resources(CmdResources());
  CDiffSet* set = m_pTheApp->GetCurrentDiffSet();
  if (!set || CResultDlg::GetLiveCount() > 0) return;
  CWnd* control = m_pTheApp->GetCtrlWnd();
  auto* dialog = new CResultDlg(set, control);
  // The set learns of the dialog before its window is created, so the failure branch must clear
  // the pointer again before the dialog is deleted.
  set->SetResultDialog(dialog);
  // Decides who frees the dialog: under any parent other than a CNuvantaCtrl it frees itself when
  // its window is destroyed.
  if (auto* owner = dynamic_cast<CNuvantaCtrl*>(control)) owner->ShowResultDialog();
  else dialog->SetFreeOnDestroy(true);
  if (!dialog->Create(CResultDlg::IDD, control)) {
    set->SetResultDialog(nullptr);
    // Switched off before the delete, so that the dialog cannot also free itself.
    dialog->SetFreeOnDestroy(false);
    delete dialog;
    return;
  }
  dialog->PlaceWindow();
  dialog->ShowWindow(SW_SHOW);
}

void OnAutoSync() {
  CDiffSet* set = m_pTheApp ? m_pTheApp->GetCurrentDiffSet() : nullptr;
  if (!set) return;
  set->m_bAutoSync = !set->m_bAutoSync;
  if (!set->m_bAutoSync) return;
  CAddInDoc* active = m_pTheApp->GetActiveDoc();
  // The switch stays on even when the active document is not one of the set's three; only the
  // immediate alignment is left out.
  if (!active || (active != set->GetDoc1() && active != set->GetDoc2() && active != set->GetResultDoc())) return;
  set->SynchronizeViews(active->GetActiveView());
}

void OnOptions() {
  if (m_pTheApp) ShowNuvantaOptions(CPropertySheetOptions::kGeneralPage);
}

void OnCloseFiles() {
  if (!m_pTheApp) return;
  CDiffSet* set = m_pTheApp->GetCurrentDiffSet();
  if (set) m_pTheApp->DeleteDiffSet(set);
}

void OnHtmlReport() {}
void OnLaunchTest() {}

int OnShowFacesUpdate() {
  CDiffSet* set = m_pTheApp ? m_pTheApp->GetCurrentDiffSet() : nullptr;
  CAddInDoc* active = set ? m_pTheApp->GetActiveDoc() : nullptr;
  // Without a set the active document stays null, so the first test also protects the uses of the
  // set that follow.
  if (!active || (active != set->GetDoc1() && active != set->GetDoc2())) return kStateDisabled;
  return Ticked(active->GetShowFlag(0));
}

int OnShowSubtractUpdate() {
  CDiffSet* set = m_pTheApp ? m_pTheApp->GetCurrentDiffSet() : nullptr;
  CAddInDoc* active = set ? m_pTheApp->GetActiveDoc() : nullptr;
  if (!active) return kStateDisabled;
  // The tick has two sources: the set's own flag in the result document, the document's show flag
  // 1 in either compared document.
  if (active == set->GetResultDoc()) return Ticked(set->m_bShowSubtract);
  if (active == set->GetDoc1() || active == set->GetDoc2()) return Ticked(active->GetShowFlag(1));
  return kStateDisabled;
}

int OnShowIntersectUpdate() {
  CDiffSet* set = m_pTheApp ? m_pTheApp->GetCurrentDiffSet() : nullptr;
  CAddInDoc* active = set ? m_pTheApp->GetActiveDoc() : nullptr;
  if (!active || active != set->GetResultDoc()) return kStateDisabled;
  return Ticked(set->m_bShowIntersect);
}

int OnShowResultsUpdate() {
  if (!m_pTheApp || !m_pTheApp->GetCurrentDiffSet()) return kStateDisabled;
  return Ticked(CResultDlg::GetLiveCount() > 0);
}

int OnAutoSyncUpdate() {
  CDiffSet* set = m_pTheApp ? m_pTheApp->GetCurrentDiffSet() : nullptr;
  if (!set) return kStateDisabled;
  return Ticked(set->m_bAutoSync);
}

int OnCloseFilesUpdate() { return m_pTheApp && m_pTheApp->GetCurrentDiffSet() ? kStateEnabled : kStateDisabled; }

// An alias needs its target defined in this same source file under its unmangled name, so both
// functions must stay inside the extern "C" block.
int OnHtmlReportUpdate() __attribute__((alias("OnCloseFilesUpdate")));

}  // extern "C"
