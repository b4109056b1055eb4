// The registry entries of the Ketrova module: its type library and its two classes, written
// by the control base's registration (platform/mfc/COleControl.h).
#pragma once

#include <string>

#include "platform/com/ComBase.h"
#include "platform/mfc/COleControl.h"

namespace halvory::ketrova {

// The control class's registration: type name, toolbox bitmap 1, insertable, apartment
// threading, MiscStatus 0x20191, the type library 1.0.
extern const COleControlFactory::Registration kControlRegistration;

// TypeLib\{libid}\1.0 with the library's help string, its file and help folder, and the
// Interface\{iid} entries of its two dispinterfaces. SELFREG_E_TYPELIB on failure.
HRESULT RegisterTypeLibrary(const std::string& libraryPath);
HRESULT UnregisterTypeLibrary();

// The control class: the in-process server keys, Control, Insertable, ToolboxBitmap32 (bitmap
// 1), MiscStatus (0x20191), TypeLib and Version. SELFREG_E_CLASS on failure.
HRESULT RegisterControlClass(const std::string& libraryPath);
HRESULT UnregisterControlClass();
HRESULT RegisterPropPageClass(const std::string& libraryPath);
HRESULT UnregisterPropPageClass();

// This module's file.
std::string ModulePath();

}  // namespace halvory::ketrova
