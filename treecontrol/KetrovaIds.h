// Identifiers of the tree-view control Ketrova, as its containers use them: class, ProgID,
// type library, the dispatch interface with its dispatch ids and the event interface.
#pragma once

#include "platform/com/ComBase.h"

inline constexpr const char* kKetrovaProgId = "KETROVA.KetrovaCtrl.28";
inline constexpr GUID CLSID_Ketrova = halvory::com::Guid("{4C893345-5A64-4813-8284-490C92695F3B}");
inline constexpr const char* kKetrovaPropPageProgId = "KETROVA.KetrovaPropPage.1";
inline constexpr GUID CLSID_KetrovaPropPage = halvory::com::Guid("{7301EA07-86F1-49E7-8468-3B0B82D3E9A9}");
inline constexpr GUID LIBID_KETROVALib = halvory::com::Guid("{A0AB0348-0AD5-49D4-BBA6-1C09A68888F5}");
inline constexpr GUID DIID_IKetrova = halvory::com::Guid("{33CD4BA8-65CB-4333-AFCC-C761E9295BF5}");
inline constexpr GUID DIID_IKetrovaEvents = halvory::com::Guid("{736ABEB9-B2E2-4F93-B6A2-81B57AB33BB0}");

// Members of IKetrova. Items travel as 64-bit integers (VT_I8); 0 means none.
enum KetrovaDispId : DISPID {
  dispidTextColor = 1,
  dispidAdd = 2,
  dispidClear = 3,
  dispidGetCount = 4,
  dispidGetChildren = 5,
  dispidGetChild = 6,
  dispidGetNext = 7,
  dispidGetSelectedItem = 8,
  dispidGetRootItem = 9,
  dispidSetLabelEdit = 10,
  dispidShowToolTips = 11,
  dispidSetStyle = 12,
  dispidRemoveStyle = 13,
  dispidItemText = 14,
  dispidBold = 15,
  dispidTag = 16,
  dispidGetPrevious = 17,
  dispidMoveUp = 18,
  dispidMoveDown = 19,
  dispidSelectItem = 20,
  dispidActivateTreeControl = 21,
  dispidSetStyleNonEx = 22,
  // Stock members.
  dispidBackColor = -501,
  dispidBorderStyle = -504,
  dispidFont = -512,
  dispidForeColor = -513,
  dispidEnabled = -514,
  dispidHWnd = -515,
  dispidAppearance = -520,
  dispidRefresh = -550,
  dispidAboutBox = -552,
};

// Events of IKetrovaEvents.
enum KetrovaEventId : DISPID {
  eventidNodeClick = 1,
  eventidExpand = 2,
  eventidCollapse = 3,
  // Stock events.
  eventidClick = -600,
  eventidDblClick = -601,
  eventidKeyDown = -602,
  eventidKeyPress = -603,
  eventidKeyUp = -604,
  eventidMouseDown = -605,
  eventidMouseMove = -606,
  eventidMouseUp = -607,
};
