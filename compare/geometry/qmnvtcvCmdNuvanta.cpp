#include "compare/geometry/qmnvtcvCmdNuvanta.h"

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/qmnvtCvAPI.h"
#include "framework/CPathSplitter.h"
#include "journal/JournalManager.h"

namespace {

// The file a macro would ask for: the file a temporary copy was made from, else the path the
// document is known under, else (never saved) its title.
CString CmdDocumentPath(CAddInDoc* doc) {
  if (!doc) return CString();
  if (doc->IsTempCopy()) return doc->GetOriginalPath();
  const CString path = doc->GetPath();
  return path.IsEmpty() ? doc->GetTitle() : path;
}

}  // namespace

qmnvtcvCmdNuvanta::qmnvtcvCmdNuvanta(qmMacrocvDimObject* toolVariable)
    : qmMacrocvCmdObject(g_pMacroStatusVariable, toolVariable) {
  CDiffSet* set = m_pTheApp ? m_pTheApp->GetCurrentDiffSet() : nullptr;
  if (set) {
    CAddInDoc* doc1 = set->GetDoc1();
    CAddInDoc* doc2 = set->GetDoc2();
    path1 = CmdDocumentPath(doc1);
    config1 = doc1 ? doc1->GetActiveConfigurationName() : CString();
    path2 = CmdDocumentPath(doc2);
    config2 = doc2 ? doc2->GetActiveConfigurationName() : CString();
    // The report beside document 1 under its name; a document without a folder has its
    // report in the report repository.
    const CPathSplitter split(path1);
    CString folder = split.GetFolder();
    if (folder.IsEmpty()) {
      qmnvtCvAPI::GetValue(kNvtReportRepositoryPath, folder, qmnvtCvAPI::GetqmnvtCvCommonSettings());
      // Joined by one separator, of the kind the folder is written with.
      const CString last = folder.Right(1);
      if (!folder.IsEmpty() && last != "/" && last != "\\") folder += folder.Find('/') >= 0 ? "/" : "\\";
    }
    reportPath = folder + split.GetFileTitle();
  }
  output = 2;
  overwrite = true;
  attach = false;
  // Both comparisons, or the one switched on; with neither on the line runs both, as the
  // compare dialog would.
  const bool volume = NvtToolSetting(kNvtDoVolumeDiff, 0) != 0;
  const bool faces = NvtToolSetting(kNvtDoFaceDiff, 0) != 0;
  operation = volume && !faces ? qmNvtVolume : faces && !volume ? qmNvtFaces : qmNvtFacesAndVolume;
}

qmnvtcvCmdNuvanta::~qmnvtcvCmdNuvanta() = default;

CString qmnvtcvCmdNuvanta::GetArguments() {
  CString numbers;
  numbers.Format("%d, %d", operation, output);
  return "(" + QuoteText(path1) + ", " + QuoteText(config1) + ", " + QuoteText(path2) + ", " + QuoteText(config2) +
         ", " + numbers + ", " + QuoteText(reportPath) + ", " + (attach ? "True" : "False") + ", " +
         (overwrite ? "True" : "False") + ")";
}

CString qmnvtcvCmdNuvanta::GetMethodName() { return "Nuvanta2"; }

qmnvtcvCmdSaveVolDiff::qmnvtcvCmdSaveVolDiff(qmMacrocvDimObject* toolVariable)
    : qmMacrocvCmdObject(g_pMacroStatusVariable, toolVariable) {
  CDiffSet* set = m_pTheApp ? m_pTheApp->GetCurrentDiffSet() : nullptr;
  if (!set || !set->GetResultDoc() || !set->GetDoc1()) return;
  resultPath = CPathSplitter(set->GetDoc1()->GetPath()).GetFolder() + set->GetResultDoc()->GetTitle();
}

qmnvtcvCmdSaveVolDiff::~qmnvtcvCmdSaveVolDiff() = default;

CString qmnvtcvCmdSaveVolDiff::GetArguments() { return "(" + QuoteText(resultPath) + ")"; }

CString qmnvtcvCmdSaveVolDiff::GetMethodName() { return "SaveCompareVolumeResults"; }
