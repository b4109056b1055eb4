// The wall-thickness tool's lines in the host's macro journal: the header that obtains the
// tool's automation object, the analysed body, the thin and thick analysis runs and the close.
// When the macro is played back the lines drive the tool's automation object.
#pragma once

#include "journal/JournalManager.h"
#include "journal/qmMacrocvCmdObject.h"

class qmMacrocvCommentObject;

class qmwltcvCmd_RunThickAnalysis : public qmMacrocvCmdObject {
 public:
  qmwltcvCmd_RunThickAnalysis(qmMacrocvDimObject* result, qmMacrocvDimObject* object, double target, double limit,
                              int corners, int level, CString path);
  CString GetArguments() override;
  CString GetMethodName() override { return "RunThickAnalysis2"; }

  double m_target;
  double m_limit;
  int m_corners;
  int m_level;
  int m_mode = 2;
  CString m_path;
  bool m_overwrite = true;
  bool m_attachArchive = false;
  bool m_exportViewerFile = false;
};

class qmwltcvCmd_RunThinAnalysis : public qmMacrocvCmdObject {
 public:
  qmwltcvCmd_RunThinAnalysis(qmMacrocvDimObject* result, qmMacrocvDimObject* object, double target, int level,
                             CString path);
  CString GetArguments() override;
  CString GetMethodName() override { return "RunThinAnalysis2"; }

  double m_target;
  int m_level;
  int m_mode = 2;
  CString m_path;
  bool m_overwrite = true;
  bool m_attachArchive = false;
  bool m_exportViewerFile = false;
};

class qmwltcvCmd_SetAnalysisBody : public qmMacrocvCmdObject {
 public:
  qmwltcvCmd_SetAnalysisBody(qmMacrocvDimObject* result, qmMacrocvDimObject* object, CString name);
  CString GetArguments() override;
  CString GetMethodName() override { return "SetWelthamBody"; }

  CString m_name;
};

class qmwltCvJournalManager : public JournalManager {
 public:
  using JournalManager::JournalManager;
  ~qmwltCvJournalManager() override;

  void WriteHeader();
  void WriteSetBody(CString bodyName);
  void WriteRunThick(double target, double limit, int corners, int level, CString path);
  void WriteRunThin(double target, int level, CString path);
  void WriteClose();
  // The choices of the last interactive report, carried into every later run line.
  void SetAttachArchive(int on) { m_attachArchive = on; }
  int GetAttachArchive() const { return m_attachArchive; }
  void SetExportViewerFile(int on) { m_exportViewerFile = on; }
  int GetExportViewerFile() const { return m_exportViewerFile; }

 private:
  // Writes the objects as one group of lines.
  void WriteGroup(std::initializer_list<qmMacrocvObject*> objects);
  void FreeHeader();
  // The tool variable; made when a line needs it before the header.
  qmMacrocvDimObject* ToolVariable();

  qmMacrocvDimObject* m_pToolVar = nullptr;
  qmMacrocvCmdGetToolInterface* m_pToolLine = nullptr;
  qmMacrocvCmdVoid* m_pInitLine = nullptr;
  qmMacrocvCommentObject* m_pBanner = nullptr;
  // The add-in variable of the header, which replaces the library's one.
  qmMacrocvDimObject* m_pAddinVar = nullptr;
  int m_attachArchive = 0;
  int m_exportViewerFile = 0;
};
