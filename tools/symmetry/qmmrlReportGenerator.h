// The symmetry check's HTML report: a title block, the options the check ran with, its results
// (faces of a part, component pairs of an assembly) and pictures of the model in the current
// view and in the additional views chosen in the report options. The page's report button runs
// it: name dialog, location questions, report, optional archive in the model, optional opening.
#pragma once

#include <vector>

#include "platform/mfc/CString.h"

class CCvModelDoc;
class qmmrlDoc;

// The suite's common settings (the report folder), below HKEY_CURRENT_USER.
CString GetMirelleReportKey();

class qmmrlReportGenerator {
 public:
  // `unused` is kept for the callers' form; nothing reads it.
  qmmrlReportGenerator(qmmrlDoc* doc, int unused);
  virtual ~qmmrlReportGenerator() = default;
  qmmrlReportGenerator(const qmmrlReportGenerator&) = delete;
  qmmrlReportGenerator& operator=(const qmmrlReportGenerator&) = delete;

  // The whole run; nothing without the document's page.
  void Generate();
  // One try of a name from the dialog: forbidden characters, the overwrite questions, the
  // folders. True when the report may be written there.
  bool CheckReportTarget(bool attach, const CString& name);
  // The document's report views: the stored named views it still has, in stored order.
  void LoadUserDefinedViews();
  // The entries of the views section's contents; empty when one of them has no name.
  void GetReportViewNames(std::vector<CString>& names);
  void WriteReportContent(const CString& reportName);
  void WriteOptionsSection();
  void WritePartResults();
  void WriteAssemblyResults();
  void WriteViewsSection();

 private:
  qmmrlDoc* m_pDoc;             // not owned
  CCvModelDoc* m_pModelDoc;     // the same object as the host document's wrapper; null when not one
};
