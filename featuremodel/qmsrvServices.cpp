#include "featuremodel/qmsrvServices.h"

qmMessageMap* g_pSRVMsgMap = nullptr;

const double g_dCompareTolerance = 1e-9;

CString GetMessageText(int id)
{
    return g_pSRVMsgMap ? g_pSRVMsgMap->GetText(id) : CString();
}
