// The macro-journal line of one paint: "longstatus = cvHalvoryDabrino.Dabrino2(<source>,
// <target>, True|False )", which replays the paint through the automation object. The names
// are written as play-back reads texts (quotes doubled, line breaks as Chr terms).
#pragma once

#include "journal/qmMacrocvCmdObject.h"

class qmdbrcvCmdDabrino : public qmMacrocvCmdObject {
 public:
  qmdbrcvCmdDabrino(qmMacrocvDimObject* result, qmMacrocvDimObject* object);
  ~qmdbrcvCmdDabrino() override;

  CString GetArguments() override;
  CString GetMethodName() override;

  CString sourceText;
  CString targetText;
  int withAppearance = 1;
};
