/*
 * Turns numbers into message texts, resource strings and a help file path, holding a resource
 * scope wherever the language library is read.
 */
#include "compare/documents/TextLookup.h"

#include "framework/CResHandleScope.h"
#include "ui/CAddViewInRep.h"
#include "ui/ResourceStrings.h"

CString GetMappedMessageText(int number, const qmResMap* map)
{
    int messageNumber = -1;
    if (!map || !map->Lookup(number, messageNumber) || messageNumber < 0)
        return CString();
    return GetMessageText(messageNumber);
}

CString LoadPrxToolString(int id)
{
    // The scope must outlast the load; it does, because the return value is built before locals
    // are destroyed.
    CResHandleScope scope;
    return LoadResString(id);
}

CString GetPrxHelpFilePath()
{
    CResHandleScope scope;
    return GetLanguageFilePath(kPrxHelpFileString);
}

void ShowPrxHelp(UINT topic) {
  // The help hand-off's command of a context-number topic.
  constexpr UINT kPrxHelpCommand = 15;
  halvory::ui::ShowHelpTopic(topic, GetPrxHelpFilePath(), kPrxHelpCommand);
}
