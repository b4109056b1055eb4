// The geometry check's macro-journal lines: the count command of every check, the report
// command, and the manager that owns them and fills the journal file while the results page
// is open. Replayed, the lines repeat the checks through the tool's automation interface.
#pragma once

#include <memory>
#include <vector>

#include "journal/JournalManager.h"
#include "journal/qmMacrocvCmdObject.h"

class qmtlvCvApp;

// A threshold as a count line writes it: six decimals, except that a value too small to show
// in six decimals keeps the digits it needs (it would replay as 0, which the tool refuses).
CString TlvJournalNumber(double value);

// A count command of one check: "<result> = cvHalvoryTolvane.<method>(<arguments>)".
class qmtlvcvCmdCount : public qmMacrocvCmdObject {
 public:
  qmtlvcvCmdCount(qmMacrocvDimObject* result, qmMacrocvDimObject* object, qmMacrocvDimObject* status,
                  CString methodName);
  ~qmtlvcvCmdCount() override;

  CString GetMethodName() override { return m_methodName; }

 protected:
  CString StatusName() const;

  qmMacrocvDimObject* m_pStatus;  // not owned

 private:
  CString m_methodName;
};

// The count of a check with a value: "(<threshold>,<status>)".
class qmtlvcvCmdThresholdCount : public qmtlvcvCmdCount {
 public:
  using qmtlvcvCmdCount::qmtlvcvCmdCount;

  CString GetArguments() override;
  void SetThreshold(double value) { m_threshold = value; }
  double GetThreshold() const { return m_threshold; }

 private:
  double m_threshold = 0.0;
};

// The count of a check without a value: "(<status>)".
class qmtlvcvCmdStatusCount : public qmtlvcvCmdCount {
 public:
  using qmtlvcvCmdCount::qmtlvcvCmdCount;

  CString GetArguments() override;
};

#define TLV_COUNT_COMMAND(Name, Base, Method)                                                           \
  class Name : public Base {                                                                            \
   public:                                                                                              \
    Name(qmMacrocvDimObject* result, qmMacrocvDimObject* object, qmMacrocvDimObject* status)            \
        : Base(result, object, status, Method) {}                                                       \
  };
TLV_COUNT_COMMAND(qmtlvcvCmdGetShortEdgesCount, qmtlvcvCmdThresholdCount, "GetShortEdgesCount")
TLV_COUNT_COMMAND(qmtlvcvCmdGetSmallFacesCount, qmtlvcvCmdThresholdCount, "GetSmallFacesCount")
TLV_COUNT_COMMAND(qmtlvcvCmdGetSliverFacesCount, qmtlvcvCmdThresholdCount, "GetSliverFacesCount")
TLV_COUNT_COMMAND(qmtlvcvCmdGetKnifeEdgesCount, qmtlvcvCmdThresholdCount, "GetKnifeEdgesCount")
// The automation method is spelt "Vertices", though the class and its comment line say
// "Vertexs".
TLV_COUNT_COMMAND(qmtlvcvCmdGetKnifeVertexsCount, qmtlvcvCmdThresholdCount, "GetKnifeVerticesCount")
TLV_COUNT_COMMAND(qmtlvcvCmdGetDiscontinuousEdgesCount, qmtlvcvCmdStatusCount, "GetDiscontinuousEdgesCount")
TLV_COUNT_COMMAND(qmtlvcvCmdGetDiscontinuousFacesCount, qmtlvcvCmdStatusCount, "GetDiscontinuousFacesCount")
#undef TLV_COUNT_COMMAND

// "longstatus = cvHalvoryTolvane.SaveReport2("<path>", <store model>, <overwrite>)".
class qmtlvcvCmdSaveReport : public qmMacrocvCmdObject {
 public:
  using qmMacrocvCmdObject::qmMacrocvCmdObject;
  ~qmtlvcvCmdSaveReport() override;

  CString GetArguments() override;
  CString GetMethodName() override { return "SaveReport2"; }

  void SetPath(CString path) { m_path = std::move(path); }
  void SetStoreModel(bool store) { m_bStoreModel = store; }
  const CString& GetPath() const { return m_path; }
  bool GetStoreModel() const { return m_bStoreModel; }
  bool GetOverwrite() const { return m_bOverwrite; }

 private:
  CString m_path;
  bool m_bOverwrite = true;
  bool m_bStoreModel = false;
};

// The checks in the order of the driver, the journal and the summary file.
enum TlvCheckKind : int {
  kTlvShortEdges = 0,
  kTlvSmallFaces,
  kTlvSliverFaces,
  kTlvKnifeEdges,
  kTlvKnifeVertices,
  kTlvDiscontinuousEdges,
  kTlvDiscontinuousFaces,
  kTlvCheckCount,
};

class qmtlvCvJournalManager : public JournalManager {
 public:
  explicit qmtlvCvJournalManager(qmtlvCvApp* app);
  ~qmtlvCvJournalManager() override;

  // Builds the tool's objects afresh and starts the file: banner, add-in line, tool line,
  // "Init".
  void Initialise();
  // Deletes the tool's objects (the report commands too) and empties the file.
  void Clear();

  // After a run from the page that was not cancelled: the first adds the report line, later
  // ones only move its path.
  void RecordReportLine(const CString& path);
  // The user saved the report from the page: the report line takes its path and option.
  // Nothing before the first completed run.
  void SetSavedReport(const CString& path, bool storeModel);
  // The page closes: "Close" and the banner end the file.
  void AppendClosingLines();

  // Null before the first initialisation and after a clear.
  qmMacrocvCommentObject* GetCheckComment(int check) const;
  qmtlvcvCmdCount* GetCountCommand(int check) const;
  // The count commands of the five checks with a value; null for the others.
  qmtlvcvCmdThresholdCount* GetThresholdCommand(int check) const;
  qmMacrocvCommentObject* GetBanner() const { return m_pBanner.get(); }
  qmMacrocvCmdVoid* GetCloseCommand() const { return m_pClose.get(); }
  qmMacrocvDimObject* GetToolVariable() const { return m_pToolVar.get(); }
  const std::vector<std::unique_ptr<qmtlvcvCmdSaveReport>>& GetReportCommands() const { return m_reports; }

 private:
  std::unique_ptr<qmMacrocvDimObject> m_pToolVar;
  std::unique_ptr<qmMacrocvCmdGetToolInterface> m_pToolLine;
  std::unique_ptr<qmMacrocvCmdVoid> m_pInit;
  std::unique_ptr<qmMacrocvCommentObject> m_pBanner;
  std::unique_ptr<qmMacrocvCmdVoid> m_pClose;
  std::unique_ptr<qmMacrocvCommentObject> m_comments[kTlvCheckCount];
  std::unique_ptr<qmMacrocvDimObject> m_results[kTlvCheckCount];
  std::unique_ptr<qmtlvcvCmdCount> m_counts[kTlvCheckCount];
  std::vector<std::unique_ptr<qmtlvcvCmdSaveReport>> m_reports;
};
