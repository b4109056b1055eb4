// The journal line that repeats a document comparison through the tool's automation object:
// longstatus = cvHalvoryParolex.Parolex2("<document 1>", "<configuration 1>","<document 2>",
// "<configuration 2>", <flags>, 2, "<report path>",<second bool>,<first bool>). Paths and names are
// written as text literals of the macro language, so a quotation mark in them stays in it.
//
// qmprxJournalObjects are the journal objects the result dialog and its properties page each
// keep: the tool's object variable, the line that fetches it, the compare line, the comment
// and the closing call.
#pragma once

#include "journal/qmMacrocvCmdObject.h"

class qmMacrocvCommentObject;

class qmprxcvCmdParolex : public qmMacrocvCmdObject {
 public:
  // Flags the properties page adds after each comparison it runs.
  static constexpr int kFlagFaces = 1;
  static constexpr int kFlagVolumes = 2;
  static constexpr int kFlagFeatures = 4;

  // The result variable is the journal manager's status variable; reads the application's
  // current comparison at once (the mode is not used).
  qmprxcvCmdParolex(int mode, qmMacrocvDimObject* object);
  ~qmprxcvCmdParolex() override;

  CString GetArguments() override;
  CString GetMethodName() override;

  CString document1Path;
  CString document1Configuration;
  CString document2Path;
  CString document2Configuration;
  int flags = 0;
  int secondInt = 2;
  CString reportPath;
  bool firstBool = true;
  bool secondBool = false;
};

struct qmprxJournalObjects {
  static constexpr const char* kVariableName = "cvHalvoryParolex";
  static constexpr const char* kComment = "Parolex";

  // Made from the current comparison; the journal file is reset to the comment, the shared
  // add-in line, the tool-interface line and the compare line.
  qmprxJournalObjects();
  ~qmprxJournalObjects();
  qmprxJournalObjects(const qmprxJournalObjects&) = delete;
  qmprxJournalObjects& operator=(const qmprxJournalObjects&) = delete;

  // The closing call and the comment added to the journal file, whose lines then go to the
  // host's journal between the end and the start of the tool's skip block.
  void Write();

  qmMacrocvDimObject* variable;
  qmMacrocvCmdGetToolInterface* getTool;
  qmprxcvCmdParolex* compare;
  qmMacrocvCommentObject* comment;
  qmMacrocvCmdVoid* close;
};
