/*
 * Copies the current comparison's paths and configurations in the constructor and later writes
 * them out as the arguments of a Sorvik2 call. GetArguments reads only these copies, so the
 * documents need not be open by then.
 */
#include "compare/features/qmsrvcvCmdSorvik.h"

#include "compare/features/qmsrvApp.h"
#include "compare/features/qmsrvDiffSet.h"
#include "compare/features/qmsrvDoc.h"
#include "compare/features/qmsrvSettings.h"
#include "framework/CPathSplitter.h"
#include "journal/JournalManager.h"

namespace {

CString CmdSorvikDocumentPath(qmsrvDoc* document) {
  if (!document) return CString();
  // A temporary copy is named by its original path, so that the replay does not depend on the
  // copy. A document never saved has no path and gives its title.
  if (document->IsTempCopy()) return document->GetOriginalPath();
  const CString path = document->GetPathName();
  return path.IsEmpty() ? document->GetTitle() : path;
}

}  // namespace

qmsrvcvCmdSorvik::qmsrvcvCmdSorvik(qmMacrocvDimObject*, qmMacrocvDimObject* object)
    : qmMacrocvCmdObject(g_pMacroStatusVariable, object) {
  qmsrvApp* app = GetSRVApp();
  qmsrvDiffSet* comparison = app ? app->GetCurrentDiffSet() : nullptr;
  // Without a comparison the texts stay empty. Past this line app is not null, as the comparison
  // came from it.
  if (!comparison) return;
  qmsrvDoc* document1 = comparison->GetDocument1();
  qmsrvDoc* document2 = comparison->GetDocument2();
  document1Path = CmdSorvikDocumentPath(document1);
  document1Configuration = document1 ? document1->GetActiveConfigurationName() : CString();
  document2Path = CmdSorvikDocumentPath(document2);
  document2Configuration = document2 ? document2->GetActiveConfigurationName() : CString();
  // The report beside document 1, named after it; a document never saved has its report in
  // the repository folder.
  const CPathSplitter split(document1Path);
  // A title such as "Part1" has neither drive nor directory and takes the repository branch.
  if (split.GetDrive().IsEmpty() && split.GetDirectory().IsEmpty()) {
    CString repository;
    if (CSettingsKey* common = app->GetCommonSettingsKey()) common->GetValue(kSrvReportRepositoryPath, repository);
    reportPath = CPathSplitter::JoinFolder(repository, split.GetFileTitle());
  } else {
    reportPath = split.GetPathWithoutExtension();
  }
}

qmsrvcvCmdSorvik::~qmsrvcvCmdSorvik() = default;

// The order is that of Sorvik2's parameters, archives before overwrite, while the fields are
// declared the other way round. With the default flags the line ends in "False , True )".
CString qmsrvcvCmdSorvik::GetArguments() {
  auto text = [](const CString& value) { return QuoteText(value); };
  CString options_;
  options_.Format("%d", options);
  return "(" + text(document1Path) + ", " + text(document1Configuration) + ", " + text(document2Path) + ", " +
         text(document2Configuration) + ",  " + options_ + ", " + text(reportPath) + ", " +
         (addArchives ? "True" : "False") + " , " + (overwrite ? "True" : "False") + " )";
}

CString qmsrvcvCmdSorvik::GetMethodName() { return "Sorvik2"; }
