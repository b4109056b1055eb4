/*
 * Builds the macro lines that replay a check run. Initialise creates the variables, comments and
 * commands and puts the opening lines into the journal file; the count commands are only prepared
 * and are fetched through the getters. RecordReportLine adds the report line and
 * AppendClosingLines ends the macro. The manager owns the objects while the file merely points at
 * them, so the file is reset before they are replaced or destroyed. Numbers are written in fixed
 * notation, independent of the locale.
 */
#include "tools/geometrycheck/qmtlvCvJournalManager.h"

#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#include "journal/qmMacrocvFile.h"
#include "tools/geometrycheck/TolvaneIds.h"
#include "tools/geometrycheck/qmtlvCvApp.h"

namespace {

// Fixed notation whatever the process locale: the macro must replay on any machine.
std::string FixedText(double value, int decimals) {
  // Large enough for any finite double: the largest has 309 digits before the point, and the
  // smallest needs a little over 320 after it.
  char buffer[400];
  // Negative decimals select the shortest fixed text that reads back as the same value; otherwise
  // exactly that many decimals are written.
  const auto [end, ec] = decimals < 0 ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                                      : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                                      decimals);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

// True when the text has no character other than minus, zero and point, so "-0.000000" counts as
// zero too.
bool ReadsAsZero(const std::string& text) { return text.find_first_not_of("-0.") == std::string::npos; }

// The table is indexed by check number, so its rows must stay in step with the constants that
// MakeCount switches on.
struct CheckWords {
  const char* comment;
  const char* result;
};
// The comment of each check and its result variable, in check order.
constexpr CheckWords kCheckWords[kTlvCheckCount] = {
    {"ShortEdges", "lShortEdgeCount"},
    {"SmallFaces", "lSmallFaceCount"},
    {"SliverFaces", "lSliverFaceCount"},
    {"KnifeEdges", "lKnifeEdgeCount"},
    {"KnifeVertexs", "lKnifeVertexCount"},
    {"DiscontinuousEdges", "lDiscontinuousEdgeCount"},
    {"DiscontinuousFaces", "lDiscontinuousFaceCount"},
};

// The command keeps the three pointers it is given, so the variables must outlive it. The default
// branch stands for the last check; the caller passes only numbers below kTlvCheckCount.
std::unique_ptr<qmtlvcvCmdCount> MakeCount(int check, qmMacrocvDimObject* result, qmMacrocvDimObject* tool,
                                          qmMacrocvDimObject* status) {
  switch (check) {
    case kTlvShortEdges: return std::make_unique<qmtlvcvCmdGetShortEdgesCount>(result, tool, status);
    case kTlvSmallFaces: return std::make_unique<qmtlvcvCmdGetSmallFacesCount>(result, tool, status);
    case kTlvSliverFaces: return std::make_unique<qmtlvcvCmdGetSliverFacesCount>(result, tool, status);
    case kTlvKnifeEdges: return std::make_unique<qmtlvcvCmdGetKnifeEdgesCount>(result, tool, status);
    case kTlvKnifeVertices: return std::make_unique<qmtlvcvCmdGetKnifeVertexsCount>(result, tool, status);
    case kTlvDiscontinuousEdges:
      return std::make_unique<qmtlvcvCmdGetDiscontinuousEdgesCount>(result, tool, status);
    default: return std::make_unique<qmtlvcvCmdGetDiscontinuousFacesCount>(result, tool, status);
  }
}

}  // namespace

CString TlvJournalNumber(double value) {
  std::string text = FixedText(value, 6);
  // Six decimals would turn a tiny threshold into zero and change what the replay checks. 0.001
  // stays "0.001000", but 0.0000001 first gives "0.000000" and is then written again as
  // "0.0000001". A true zero keeps its six decimals.
  if (value != 0.0 && std::isfinite(value) && ReadsAsZero(text)) text = FixedText(value, -1);
  return CString(std::move(text));
}

// ---- count commands --------------------------------------------------------------------------

qmtlvcvCmdCount::qmtlvcvCmdCount(qmMacrocvDimObject* result, qmMacrocvDimObject* object, qmMacrocvDimObject* status,
                                 CString methodName)
    : qmMacrocvCmdObject(result, object), m_pStatus(status), m_methodName(std::move(methodName)) {}

qmtlvcvCmdCount::~qmtlvcvCmdCount() = default;

CString qmtlvcvCmdCount::StatusName() const { return m_pStatus ? m_pStatus->GetName() : CString(); }

// A threshold of 0.001 gives "(0.001000," followed by the status variable's name and the closing
// bracket.
CString qmtlvcvCmdThresholdCount::GetArguments() { return "(" + TlvJournalNumber(m_threshold) + "," + StatusName() + ")"; }

CString qmtlvcvCmdStatusCount::GetArguments() { return "(" + StatusName() + ")"; }

qmtlvcvCmdSaveReport::~qmtlvcvCmdSaveReport() = default;

CString qmtlvcvCmdSaveReport::GetArguments() {
  // The path is a user's text: it goes through the journal's one quoting rule.
  return "(" + QuoteText(m_path) + ", " + (m_bStoreModel ? "True" : "False") + ", " +
         (m_bOverwrite ? "True" : "False") + ")";
}

// ---- qmtlvCvJournalManager -------------------------------------------------------------------

qmtlvCvJournalManager::qmtlvCvJournalManager(qmtlvCvApp* app) : JournalManager(app) {}

// Runs while the base class is still alive, so the file can be reset before the members it points
// at are destroyed.
qmtlvCvJournalManager::~qmtlvCvJournalManager() { Clear(); }

void qmtlvCvJournalManager::Initialise() {
  // The file may still point at the objects about to be replaced.
  GetFile()->Reset();
  // The tool variable comes first because the tool line, Init, Close and the count commands are
  // all built on its pointer.
  m_pToolVar = std::make_unique<qmMacrocvDimObject>(qmcvMacroVarObject, "cvHalvoryTolvane");
  m_pToolLine = std::make_unique<qmMacrocvCmdGetToolInterface>(m_pToolVar.get(), GetAddinVariable(), kTlvToolId);
  m_pInit = std::make_unique<qmMacrocvCmdVoid>(GetStatusVariable(), m_pToolVar.get(), "Init");
  m_pBanner = std::make_unique<qmMacrocvCommentObject>(qmMacrocvCmdGetToolInterface::ToolName(kTlvToolId), 0);
  // Created now but added to the file only by AppendClosingLines.
  m_pClose = std::make_unique<qmMacrocvCmdVoid>(GetStatusVariable(), m_pToolVar.get(), "Close");
  for (int check = 0; check < kTlvCheckCount; ++check) {
    m_comments[check] = std::make_unique<qmMacrocvCommentObject>(kCheckWords[check].comment, 1);
    // The result variable must exist before its count command, which takes its pointer.
    m_results[check] = std::make_unique<qmMacrocvDimObject>(qmcvMacroVarLong, kCheckWords[check].result);
    m_counts[check] = MakeCount(check, m_results[check].get(), m_pToolVar.get(), GetStatusVariable());
  }
  qmMacrocvFile* file = GetFile();
  // The order is the order of the macro: the add-in line precedes the tool line that uses its
  // variable, and Init is called on the tool variable after that.
  file->AddObject(m_pBanner.get());
  file->AddObject(GetAddinLine());
  file->AddObject(m_pToolLine.get());
  file->AddObject(m_pInit.get());
}

void qmtlvCvJournalManager::Clear() {
  // The file lets go of its pointers first. Then the commands go before the variables they refer
  // to, with the tool variable last. Calling this again on an empty manager does no harm.
  if (qmMacrocvFile* file = GetFile()) file->Reset();
  m_reports.clear();
  for (int check = 0; check < kTlvCheckCount; ++check) {
    m_counts[check].reset();
    m_results[check].reset();
    m_comments[check].reset();
  }
  m_pClose.reset();
  m_pBanner.reset();
  m_pInit.reset();
  m_pToolLine.reset();
  m_pToolVar.reset();
}

void qmtlvCvJournalManager::RecordReportLine(const CString& path) {
  if (!m_pToolVar) return;  // not initialised: there is no tool line to call it on
  // One run has at most one report line: saving again changes the path in the line already
  // recorded instead of adding a second.
  if (m_reports.size() == 1) {
    m_reports.front()->SetPath(path);
    return;
  }
  auto report = std::make_unique<qmtlvcvCmdSaveReport>(GetStatusVariable(), m_pToolVar.get());
  report->SetPath(path);
  // The file gets the raw pointer; moving the unique_ptr into the list afterwards does not move
  // the object, so that pointer stays valid.
  GetFile()->AddObject(report.get());
  m_reports.push_back(std::move(report));
}

void qmtlvCvJournalManager::SetSavedReport(const CString& path, bool storeModel) {
  // Adjusts a recorded line only. Without one nothing happens, and the overwrite argument is left
  // as it was.
  if (m_reports.size() != 1) return;
  m_reports.front()->SetPath(path);
  m_reports.front()->SetStoreModel(storeModel);
}

void qmtlvCvJournalManager::AppendClosingLines() {
  // Both objects exist from Initialise until Clear, so this belongs between the two. The banner is
  // the same object that opened the macro, now listed a second time.
  GetFile()->AddObject(m_pClose.get());
  GetFile()->AddObject(m_pBanner.get());
}

qmMacrocvCommentObject* qmtlvCvJournalManager::GetCheckComment(int check) const {
  return check >= 0 && check < kTlvCheckCount ? m_comments[check].get() : nullptr;
}

// Null for a number out of range, and also before Initialise and after Clear, when the slot is
// empty.
qmtlvcvCmdCount* qmtlvCvJournalManager::GetCountCommand(int check) const {
  return check >= 0 && check < kTlvCheckCount ? m_counts[check].get() : nullptr;
}

qmtlvcvCmdThresholdCount* qmtlvCvJournalManager::GetThresholdCommand(int check) const {
  // The cast relies on MakeCount giving the checks from kTlvShortEdges to kTlvKnifeVertices
  // commands with a threshold. The two discontinuity checks have none and answer null.
  return check >= kTlvShortEdges && check <= kTlvKnifeVertices
             ? static_cast<qmtlvcvCmdThresholdCount*>(m_counts[check].get())
             : nullptr;
}
