// Identities of the test control module (tests/TestControl.cpp): a small ActiveX control built
// on the control base that fills itself with a panel of every kind of control.
#pragma once

#include "platform/com/ComBase.h"

inline constexpr const char* kTestCtrlProgId = "HALVORY.TestCtrl.1";
inline constexpr GUID CLSID_TestCtrl = halvory::com::Guid("{6A0C2E51-8B3D-4F7A-9C21-5D4E3F2A1B01}");
inline constexpr const char* kTestPageProgId = "HALVORY.TestPropPage.1";
inline constexpr GUID CLSID_TestPage = halvory::com::Guid("{6A0C2E51-8B3D-4F7A-9C21-5D4E3F2A1B02}");
inline constexpr GUID LIBID_TestCtrlLib = halvory::com::Guid("{6A0C2E51-8B3D-4F7A-9C21-5D4E3F2A1B03}");
inline constexpr GUID DIID_DTestCtrl = halvory::com::Guid("{6A0C2E51-8B3D-4F7A-9C21-5D4E3F2A1B04}");
inline constexpr GUID DIID_DTestCtrlEvents = halvory::com::Guid("{6A0C2E51-8B3D-4F7A-9C21-5D4E3F2A1B05}");

// Dispatch ids. The control's table names id 3 "CountItems"; its type library names it
// "ItemCount". Id 4 "TableOnly" is in the table alone.
constexpr DISPID kTestConnect = 1;     // Connect(IUnknown host) -> BOOL
constexpr DISPID kTestStart = 2;       // Start() -> BOOL: the panel fills the control
constexpr DISPID kTestCountItems = 3;  // -> long: entries of the panel's list box
constexpr DISPID kTestTableOnly = 4;   // -> long 4
constexpr DISPID kTestDraws = 5;       // -> long: drawing requests heard
constexpr DISPID kTestEndEvent = 1;    // EndTest(): Escape, or command 32769

// The panel (a child dialog of style "child") and the modal test dialog its button opens.
constexpr int kPanelEdit = 1001, kPanelCombo = 1002, kPanelList = 1003, kPanelCheck = 1004, kPanelRadioA = 1005,
              kPanelRadioB = 1006, kPanelClose = 1007, kPanelListView = 1008, kPanelTree = 1009,
              kPanelProgress = 1010, kPanelOpenDialog = 1011, kPanelStatus = 1012, kPanelBrowse = 1013;
constexpr int kDialogEdit = 2001, kDialogCheck = 2002, kDialogCombo = 2003;
constexpr UINT kMenuMark = 40001, kMenuClear = 40002;
