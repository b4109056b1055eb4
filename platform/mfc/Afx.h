// Everything of the class-library stand-in in one include, as the suite's sources expect one
// header for the class library.
#pragma once

#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CListCtrl.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CObject.h"
#include "platform/mfc/CPropertySheet.h"
#include "platform/mfc/CRect.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CToolBar.h"
#include "platform/mfc/CTreeCtrl.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/Image.h"
#include "platform/mfc/UiTypes.h"
#include "platform/mfc/UserAgent.h"
