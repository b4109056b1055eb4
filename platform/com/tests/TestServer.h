// What the test server library serves, shared by the library and the tests that load it.
#pragma once

#include "platform/com/ComBase.h"

namespace halvory::test {

inline constexpr GUID kWidgetClsid = halvory::com::Guid("{5E0B7C2A-3F41-4B7E-9D20-6A1C8E4F2B90}");
inline constexpr const char* kWidgetProgId = "Halvory.ComTestWidget.1";
inline constexpr const char* kWidgetDescription = "Halvory COM test widget";

// Dispatch ids of the widget.
enum WidgetMember : DISPID {
  kWidgetAdd = 1,      // (long a, long b) -> a + b
  kWidgetName = 2,     // text property
  kWidgetJoin = 3,     // (text a, text b, text c) -> "a|b|c"
};

// Exported besides the four server entries: ComTestServerLiveWidgets (widgets alive in the
// library) and ComTestServerResetRegistry (reconnects its registry to $HALVORY_REGISTRY).
using LiveWidgetsFunc = long (*)();
using ResetRegistryFunc = void (*)();

}  // namespace halvory::test
