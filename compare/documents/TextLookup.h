// How the document compare control turns numbers into texts. Message texts come from the
// control's message map, which the application object fills at start and publishes as the
// feature model library's message map (g_pSRVMsgMap): GetMessageText (featuremodel/
// qmsrvServices.h) reads it, and so do the comparison helpers of that library. Resource strings
// come from the control's language resource library.
#pragma once

#include "compare/documents/qmResMap.h"
#include "featuremodel/qmsrvServices.h"
#include "platform/mfc/CString.h"

// The text of the message that `number` maps to: empty without a map, for a number the map
// lacks, or for a negative message number (the message map is not asked then).
CString GetMappedMessageText(int number, const qmResMap* map);

// String `id` of the control's language library (empty when it has none), loaded with that
// library current; the module that was current before is current again afterwards.
CString LoadPrxToolString(int id);

// The control's help file (named apart from the find/replace control's GetHelpFilePath of the
// shared controls library, which links into the same programs): the host language's folder of the suite's language files followed
// by string 2896, both taken with the control's language library current.
CString GetPrxHelpFilePath();

// Opens the help topic of the control's help file.
void ShowPrxHelp(UINT topic);

// The string id of the help file's name.
constexpr int kPrxHelpFileString = 2896;
