/*
 * Supplies the method name and the argument text of a journaled paint: two quoted names and the
 * appearance flag spelled True or False.
 */
#include "paint/control/qmdbrcvCmdDabrino.h"

#include "journal/qmMacrocvObject.h"

qmdbrcvCmdDabrino::qmdbrcvCmdDabrino(qmMacrocvDimObject* result, qmMacrocvDimObject* object)
    : qmMacrocvCmdObject(result, object) {}

qmdbrcvCmdDabrino::~qmdbrcvCmdDabrino() = default;

CString qmdbrcvCmdDabrino::GetArguments() {
  return "(" + QuoteText(sourceText) + ", " + QuoteText(targetText) + ", " + (withAppearance ? "True" : "False") +
         " )";
}

CString qmdbrcvCmdDabrino::GetMethodName() { return "Dabrino2"; }
