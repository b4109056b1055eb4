// The HTML report of one wall-thickness run: title, options, summary, thickness intervals,
// features owning critical faces, mass properties and pictures of model views beside the
// colour legend. The interactive entry asks for the name and folder; the silent one, for
// macros, writes to a given path and answers a location code.
#pragma once

#include <vector>

#include "platform/mfc/CString.h"

class qmwltCvDoc;

class qmwltReportGenerator {
 public:
  explicit qmwltReportGenerator(qmwltCvDoc* doc) : m_pDoc(doc) {}
  virtual ~qmwltReportGenerator() = default;

  // The report button of the page: name dialog, folder checks, viewer file, report, archive,
  // journal. Nothing without an analysis result.
  void GenerateReport();
  // Every section through the current report writer, then the pages.
  void BuildReport(CString reportName);
  // Name and folder acceptable (asking before anything is overwritten) and the folders made.
  bool CheckReportLocation(int attachArchive, CString name);
  // The document's model view names, as far as the stored choice still names views of it.
  void LoadUserDefinedViews();
  // The entries of the view section's contents: the current view, the chosen named and
  // standard views; empty when one of them has no name.
  void GetReportViewNames(std::vector<CString>& names);

  void WriteOptionsSection();
  void WriteSummarySection();
  void WriteDetailSection();
  void WriteIntervalTable();
  void WriteCriticalFeatureTable();
  void WriteMassPropertyTable();
  void WriteViewsSection();

  static CString GetMassUnitName(int massUnitKind);

 private:
  qmwltCvDoc* m_pDoc;  // not owned
};

// The macro report: path is the report's own folder. code: 0 written, 13 the folder exists and
// overwriting was not allowed, 14 a folder could not be made, 15 an empty or unusable name.
// written (when given) is the folder the report went to, empty when none was written.
void WriteReportTo(qmwltCvDoc* doc, CString path, int overwrite, int* code, CString* written = nullptr);

