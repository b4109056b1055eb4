// The HTML report of one geometry comparison. CDumpHtml fills the suite's report writer
// (ui/qmRepWriter.h) section by section: the title, the results (face and volume comparison,
// mass properties, body check, the changed face pairs), the views (colour key and images of the
// compared documents and of the volume-result document) and the options; the writer then writes
// the report folder. Model texts (document paths, configuration and view names) enter the pages
// through EscapeReportText, and rows holding them are built from cell lists, so a "|" in a name
// never splits a cell.
//
// Made on the stack for one report; everything runs on the host's user-interface thread.
#pragma once

#include <vector>

#include "platform/mfc/CString.h"

class CDiffSet;

class CDumpHtml {
 public:
  // The diff set whose report is written; attach: after writing, pack the report folder and
  // attach the archive to both compared documents.
  explicit CDumpHtml(CDiffSet* set, bool attach = false);
  virtual ~CDumpHtml();
  CDumpHtml(const CDumpHtml&) = delete;
  CDumpHtml& operator=(const CDumpHtml&) = delete;

  // The whole report. Mode 0 asks for name and folder with the report-name dialog (open and
  // attach are its options); any other mode takes name and path (the report is named name +
  // " - " + the tool name) with attach and open as given. Creates the global report writer
  // and leaves it for the caller to delete (DeleteReportWriter), except when it answers false
  // before writing. False without a diff set, without both compared documents (nothing is
  // written), for a refused name, a declined overwrite or a cancelled dialog.
  bool CreateReport(int mode, CString name, CString path, int attach, int open);

  // For a writer the caller created and located (SetReportLocation): writes the title section
  // with the report name, the results, views and options sections, and the report's files
  // (options last). Asks nothing and opens nothing. False, writing nothing, without a current
  // writer, without a diff set or without both compared documents.
  bool WriteReportPages(const CString& reportName);

  void WriteTitle(CString reportName);
  void WriteResults();
  void WriteViews();
  void WriteOptions();
  void WriteColorKey();
  // The captions of the view images: the current view, then (with "Details" not 0) each
  // standard view of "ViewIDList"; emptied when any caption is empty.
  void GetReportViewNames(std::vector<CString>& names);
  // Checks the report name, asks before replacing a report folder or an attachment, and makes
  // the folders; false when the report is not to be written.
  bool ConfirmReportLocation(bool attach, CString name);

  // The attach flag: as constructed, then as CreateReport decided (its argument or the
  // dialog's second option).
  bool GetAttach() const { return m_bAttach; }

 private:
  CDiffSet* m_pDiffSet;
  bool m_bAttach;
};
