// The journal lines that replay a geometry comparison through the tool's automation object:
// "longstatus = cvHalvoryNuvanta.Nuvanta2("<path 1>", "<configuration 1>", "<path 2>",
// "<configuration 2>", <operation>, 2, "<report path>", False, True)" and
// "longstatus = cvHalvoryNuvanta.SaveCompareVolumeResults("<path>")". Texts are written as
// literals of the macro language (QuoteText), so a quotation mark in a path or configuration
// stays in it and cannot end the literal.
#pragma once

#include "journal/qmMacrocvCmdObject.h"

class qmnvtcvCmdNuvanta : public qmMacrocvCmdObject {
 public:
  // The result variable is the journal manager's status variable; reads the application's
  // current comparison at once (without one the texts stay empty).
  explicit qmnvtcvCmdNuvanta(qmMacrocvDimObject* toolVariable);
  ~qmnvtcvCmdNuvanta() override;

  CString GetArguments() override;
  CString GetMethodName() override;

  CString path1;
  CString config1;
  CString path2;
  CString config2;
  int operation = 2;
  int output = 2;
  CString reportPath;
  bool overwrite = true;
  bool attach = false;
};

class qmnvtcvCmdSaveVolDiff : public qmMacrocvCmdObject {
 public:
  // The path is the volume-result document's title in the first document's folder; empty
  // when the current comparison has no volume-result document.
  explicit qmnvtcvCmdSaveVolDiff(qmMacrocvDimObject* toolVariable);
  ~qmnvtcvCmdSaveVolDiff() override;

  CString GetArguments() override;
  CString GetMethodName() override;

  CString resultPath;
};
