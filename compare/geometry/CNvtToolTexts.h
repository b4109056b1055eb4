// Texts of the tool's language file that its windows share: a message string by its id, the
// tool's help file, and the text a result code is shown with.
#pragma once

#include <initializer_list>

#include "featuremodel/qmsrvServices.h"  // qmsrvFormatArg
#include "platform/mfc/CString.h"

// Message string id of the language file, loaded with the tool's resources current; empty when
// the file has no such string.
CString LoadToolString(int id);

// The tool's help file: the language folder and message string 211; empty without the tool's
// application.
CString GetNuvantaHelpFilePath();
// Opens the tool's help file at the context number (HTML Help, HH_HELP_CONTEXT).
void ShowNuvantaHelp(unsigned topic);

// The text a result code of the tool is shown with: the code's message filled with the
// arguments (a file name, a configuration), in order. The messages come from the language file
// and the arguments from models and users, so a message is never handed to printf: each %s or
// %d takes one argument of its kind as it stands. Codes without a message give an empty text,
// which the callers show no box for.
CString FormatErrorMessage(int code, std::initializer_list<qmsrvFormatArg> args = {});
