/*
 * Turns the current document comparison into macro lines that repeat it, and hands them to the
 * host's journal. Making a qmprxJournalObjects reads the comparison once into strings and fills
 * the journal file with the opening lines. The compare line's flags can still change until Write
 * adds the closing lines and sends the file out. Without a journal file the objects are made all
 * the same, but nothing is recorded.
 */
#include "compare/documents/qmprxcvCmdParolex.h"

#include "compare/documents/qmprxApp.h"
#include "compare/documents/qmprxComparison.h"
#include "compare/documents/qmprxDoc.h"
#include "compare/features/qmsrvCvAPI.h"
#include "compare/features/qmsrvSettings.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/CCvModelDoc.h"
#include "framework/CPathSplitter.h"
#include "journal/JournalManager.h"
#include "journal/qmMacrocvFile.h"

namespace {

// A temporary copy by the document it was copied from, an unsaved document by its title.
CString PrxJournalPath(qmprxDoc* doc) {
  CCvModelDoc* wrapper = doc ? doc->GetWrapper() : nullptr;
  if (!wrapper) return CString();
  if (wrapper->IsTempCopy()) return wrapper->GetOriginalPath();
  const CString path = wrapper->GetPathName();
  return path.IsEmpty() ? wrapper->GetTitle() : path;
}

CString PrxJournalConfiguration(qmprxDoc* doc) {
  CCvModelDoc* wrapper = doc ? doc->GetWrapper() : nullptr;
  return wrapper ? wrapper->GetActiveConfigurationName() : CString();
}

}  // namespace

qmprxcvCmdParolex::qmprxcvCmdParolex(int, qmMacrocvDimObject* object)
    : qmMacrocvCmdObject(g_pMacroStatusVariable, object) {
  // Without an application or a comparison the strings stay empty and the flags keep their
  // defaults.
  qmprxComparison* comparison = g_pPRXApp ? g_pPRXApp->GetComparison() : nullptr;
  if (!comparison) return;
  document1Path = PrxJournalPath(comparison->GetDocument1());
  document1Configuration = PrxJournalConfiguration(comparison->GetDocument1());
  document2Path = PrxJournalPath(comparison->GetDocument2());
  document2Configuration = PrxJournalConfiguration(comparison->GetDocument2());
  // The report beside document 1, named after it; a document that has only a title has its
  // report in the repository folder.
  const CPathSplitter split(document1Path);
  // Both parts must be empty, so a path with a directory but no drive still has its report beside
  // the document. C:\parts\bolt.x gives C:\parts\bolt, while a bare title is joined to the
  // repository folder.
  if (split.GetDrive().IsEmpty() && split.GetDirectory().IsEmpty()) {
    CString repository;
    if (CSettingsKey* common = qmsrvCvAPI::GetsrvCommonSettingsKey())
      qmsrvCvAPI::GetValue(kSrvReportRepositoryPath, repository, common);
    reportPath = CPathSplitter::JoinFolder(repository, split.GetFileTitle());
  } else {
    reportPath = split.GetPathWithoutExtension();
  }
}

qmprxcvCmdParolex::~qmprxcvCmdParolex() = default;

CString qmprxcvCmdParolex::GetArguments() {
  // The numbers are read at each call, so flags added after construction count: faces 1 and
  // features 4 give "5, 2". Parolex2 takes the 2 as the report mode, then secondBool as attach and
  // firstBool as overwrite; the defaults replay without attaching and with overwriting.
  CString numbers;
  numbers.Format("%d, %d", flags, secondInt);
  return "(" + QuoteText(document1Path) + ", " + QuoteText(document1Configuration) + "," + QuoteText(document2Path) +
         ", " + QuoteText(document2Configuration) + ", " + numbers + ", " + QuoteText(reportPath) + "," +
         (secondBool ? "True" : "False") + "," + (firstBool ? "True" : "False") + ")";
}

CString qmprxcvCmdParolex::GetMethodName() { return "Parolex2"; }

// The variable comes first because the tool, compare and closing lines are built on it.
qmprxJournalObjects::qmprxJournalObjects()
    : variable(new qmMacrocvDimObject(qmcvMacroVarObject, kVariableName)),
      getTool(new qmMacrocvCmdGetToolInterface(variable, g_pMacroAddinVariable, kPrxToolId)),
      compare(new qmprxcvCmdParolex(0, variable)),
      comment(new qmMacrocvCommentObject(kComment, 0)),
      close(new qmMacrocvCmdVoid(g_pMacroStatusVariable, variable, "Close")) {
  JournalManager* manager = g_pPRXApp ? g_pPRXApp->GetJournalManager() : nullptr;
  qmMacrocvFile* file = manager ? manager->GetFile() : nullptr;
  if (!file) return;
  file->Reset();
  file->AddObject(comment);
  file->AddObject(manager->GetAddinLine());
  file->AddObject(getTool);
  file->AddObject(compare);
}

qmprxJournalObjects::~qmprxJournalObjects() {
  // Reverse order of making, so the variable outlives the lines that were given it. The add-in
  // line came from the manager and is not deleted here.
  delete close;
  delete comment;
  delete compare;
  delete getTool;
  delete variable;
}

void qmprxJournalObjects::Write() {
  JournalManager* manager = g_pPRXApp ? g_pPRXApp->GetJournalManager() : nullptr;
  qmMacrocvFile* file = manager ? manager->GetFile() : nullptr;
  if (!file) return;
  file->AddObject(close);
  file->AddObject(comment);
  qmcvAdminInterface* admin = g_pPRXApp->GetQMAdmin();
  ICorvane* host = g_pPRXApp->GetCorvaneApp();
  // Lines recorded inside the tool's skip block would be passed over at play-back, so the block is
  // ended just for the writing.
  if (admin) admin->UnSkipPlayBack(kPrxToolId, host);
  file->WriteToJournal();
  if (admin) admin->SkipPlayBack(kPrxToolId, host);
}
