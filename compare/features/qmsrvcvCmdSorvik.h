// The journal line that replays a comparison through the tool's automation object:
// "longstatus = cvHalvorySorvik.Sorvik2(<document 1>, <configuration 1>, <document 2>,
// <configuration 2>,  2, <report path>, <add archives> , <overwrite> )". Paths and names are
// written as text literals of the macro language, so a quotation mark in a path stays in it.
#pragma once

#include "journal/qmMacrocvCmdObject.h"

class qmsrvcvCmdSorvik : public qmMacrocvCmdObject {
 public:
  // The result variable is always the journal manager's status variable; reads the
  // application's current comparison at once.
  qmsrvcvCmdSorvik(qmMacrocvDimObject* result, qmMacrocvDimObject* object);
  ~qmsrvcvCmdSorvik() override;

  CString GetArguments() override;
  CString GetMethodName() override;

  CString document1Path;
  CString document1Configuration;
  CString document2Path;
  CString document2Configuration;
  int options = 2;
  CString reportPath;
  bool overwrite = true;
  bool addArchives = false;
};
