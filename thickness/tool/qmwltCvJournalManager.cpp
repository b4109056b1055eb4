/*
 * Turns the tool's actions into lines of the host's macro journal. Each write method builds
 * command objects around the status variable and the tool variable, and WriteGroup passes them
 * through the one journal file object. The header's objects are members that last until the next
 * header or the destructor, while the other lines are locals of their write method. Every later
 * line names the same tool variable as the header, so it acts on the object the header obtained.
 */
#include "thickness/tool/qmwltCvJournalManager.h"

#include "journal/qmMacrocvFile.h"
#include "journal/qmMacrocvObject.h"
#include "thickness/tool/WelthamIds.h"

namespace {

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

}  // namespace

qmwltcvCmd_RunThickAnalysis::qmwltcvCmd_RunThickAnalysis(qmMacrocvDimObject* result, qmMacrocvDimObject* object,
                                                         double target, double limit, int corners, int level,
                                                         CString path)
    : qmMacrocvCmdObject(result, object),
      m_target(target),
      m_limit(limit),
      m_corners(corners),
      m_level(level),
      m_path(path) {}

// The arguments are positional, so their order is part of the journal format. For example, target
// 0.002, limit 0.003, corners 1 and level 5 begin "(0.00200000000000,0.00300000000000,True, 5, 2,
// ", the 2 being the default m_mode.
CString qmwltcvCmd_RunThickAnalysis::GetArguments() {
  CString text;
  text.Format("(%2.14f,%2.14f,%s, %d, %d, %s, %s, %s, %s)", m_target, m_limit, TrueFalse(m_corners != 0), m_level,
              m_mode, qmMacrocvObject::QuoteText(m_path).GetString(), TrueFalse(m_attachArchive),
              TrueFalse(m_exportViewerFile), TrueFalse(m_overwrite));
  return text;
}

qmwltcvCmd_RunThinAnalysis::qmwltcvCmd_RunThinAnalysis(qmMacrocvDimObject* result, qmMacrocvDimObject* object,
                                                       double target, int level, CString path)
    : qmMacrocvCmdObject(result, object), m_target(target), m_level(level), m_path(path) {}

// Has neither the limit nor the corners argument of the thick form; from the level on, both write
// the same sequence.
CString qmwltcvCmd_RunThinAnalysis::GetArguments() {
  CString text;
  text.Format("(%2.14f,%d, %d, %s, %s , %s, %s)", m_target, m_level, m_mode,
              qmMacrocvObject::QuoteText(m_path).GetString(), TrueFalse(m_attachArchive), TrueFalse(m_exportViewerFile),
              TrueFalse(m_overwrite));
  return text;
}

qmwltcvCmd_SetAnalysisBody::qmwltcvCmd_SetAnalysisBody(qmMacrocvDimObject* result, qmMacrocvDimObject* object,
                                                       CString name)
    : qmMacrocvCmdObject(result, object), m_name(name) {}

CString qmwltcvCmd_SetAnalysisBody::GetArguments() {
  CString text;
  text.Format("(%s)", qmMacrocvObject::QuoteText(m_name).GetString());
  return text;
}

qmwltCvJournalManager::~qmwltCvJournalManager() { FreeHeader(); }

// Deletes the lines before the variables they were built with. The pointers are cleared because
// ToolVariable tests for null and the next header frees again.
void qmwltCvJournalManager::FreeHeader() {
  delete m_pToolLine;
  delete m_pInitLine;
  delete m_pBanner;
  delete m_pToolVar;
  delete m_pAddinVar;
  m_pToolLine = nullptr;
  m_pInitLine = nullptr;
  m_pBanner = nullptr;
  m_pToolVar = nullptr;
  m_pAddinVar = nullptr;
}

void qmwltCvJournalManager::WriteGroup(std::initializer_list<qmMacrocvObject*> objects) {
  qmMacrocvFile* file = GetFile();
  if (!file) return;
  file->Reset();
  for (qmMacrocvObject* object : objects) file->AddObject(object);
  file->WriteToJournal();
  // The run, body and close lines are locals of the callers, so the file object must not hold on
  // to them after this returns.
  file->Reset();
}

void qmwltCvJournalManager::WriteHeader() {
  FreeHeader();
  m_pAddinVar = new qmMacrocvDimObject(3, "cvHalvory");
  m_pToolVar = new qmMacrocvDimObject(3, "cvHalvoryWeltham");
  m_pToolLine = new qmMacrocvCmdGetToolInterface(m_pToolVar, m_pAddinVar, int(kWltToolId));
  m_pBanner = new qmMacrocvCommentObject("Weltham", 0);
  m_pInitLine = new qmMacrocvCmdVoid(GetStatusVariable(), m_pToolVar, "Init");
  // The order matters on playback: the tool line needs the add-in variable, and Init is called on
  // the variable the tool line sets.
  WriteGroup({m_pBanner, GetAddinLine(), m_pToolLine, m_pInitLine});
}

qmMacrocvDimObject* qmwltCvJournalManager::ToolVariable() {
  if (!m_pToolVar) m_pToolVar = new qmMacrocvDimObject(3, "cvHalvoryWeltham");
  return m_pToolVar;
}

void qmwltCvJournalManager::WriteSetBody(CString bodyName) {
  qmwltcvCmd_SetAnalysisBody line(GetStatusVariable(), ToolVariable(), bodyName);
  WriteGroup({&line});
}

void qmwltCvJournalManager::WriteRunThick(double target, double limit, int corners, int level, CString path) {
  qmwltcvCmd_RunThickAnalysis line(GetStatusVariable(), ToolVariable(), target, limit, corners, level, path);
  // Only the two report choices are carried over; m_mode and m_overwrite keep their defaults, 2
  // and True.
  line.m_attachArchive = m_attachArchive != 0;
  line.m_exportViewerFile = m_exportViewerFile != 0;
  WriteGroup({&line});
}

void qmwltCvJournalManager::WriteRunThin(double target, int level, CString path) {
  qmwltcvCmd_RunThinAnalysis line(GetStatusVariable(), ToolVariable(), target, level, path);
  line.m_attachArchive = m_attachArchive != 0;
  line.m_exportViewerFile = m_exportViewerFile != 0;
  WriteGroup({&line});
}

void qmwltCvJournalManager::WriteClose() {
  qmMacrocvCmdVoid line(GetStatusVariable(), ToolVariable(), "Close");
  WriteGroup({&line});
}
