// The suite's automation interfaces as typed (dual) interfaces: the add-in object `IHalvory`
// and its options `IHalvoryOptions`. Macros that bind late use the same members by name
// through IDispatch.
#pragma once

#include "platform/com/ComBase.h"
#include "platform/com/Dispatch.h"

// The command methods of IHalvory without arguments, in their vtable order (the enable-state
// methods among them take one long* out-argument).
#define HALVORY_IHALVORY_COMMANDS(X)                                                              \
  X(OnParolex) X(OnUpdateParolex, long) X(OnSorvik) X(OnUpdateSorvik, long) X(OnNuvanta)           \
  X(OnUpdateNuvanta, long) X(OnTolvane) X(OnUpdateTolvane, long) X(OnWeltham)                      \
  X(OnUpdateWeltham, long) X(OnFindFeatures) X(OnUpdateFindFeatures, long) X(OnReplaceFeatures)    \
  X(OnUpdateReplaceFeatures, long) X(OnSuppressFeatures) X(OnUpdateSuppressFeatures, long)         \
  X(OnSimplify) X(OnUpdateSimplify, long) X(OnSelvora) X(OnUpdateSelvora, long) X(OnDabrino)       \
  X(OnUpdateDabrino, long) X(OnLumetra) X(OnUpdateLumetra, long) X(OnPellumo)

#define HALVORY_IHALVORY_LATE_COMMANDS(X) \
  X(OnFolquin) X(OnUpdateFolquin, long) X(OnMirelle) X(OnUpdateMirelle, long)

// The typed tool getters, in vtable order: (name, tool id of GetToolInterface).
#define HALVORY_IHALVORY_TOOLS(X)                                                          \
  X(Parolex, 0) X(Sorvik, 1) X(Nuvanta, 2) X(Tolvane, 3) X(Selvora, 4) X(Dabrino, 6)

#define HALVORY_IHALVORY_LATE_TOOLS(X) X(Weltham, 7) X(Lumetra, 10) X(FolquinDrawing, 9)

#define HALVORY_COMMAND_SIGNATURE(name, ...) virtual HRESULT name(__VA_OPT__(__VA_ARGS__* result)) = 0;
#define HALVORY_TOOL_SIGNATURE(name, id) virtual HRESULT name(IDispatch** result) = 0;

struct IHalvoryOptions : IDispatch {
  HALVORY_IID("{8C4B70F8-2FF6-485C-A875-29016E3A77C2}")
  virtual HRESULT GetPositionTolerance(long* error, double* result) = 0;
  virtual HRESULT SetPositionTolerance(double value, long* result) = 0;
  virtual HRESULT GetAngularTolerance(long* error, double* result) = 0;
  virtual HRESULT SetAngularTolerance(double value, long* result) = 0;
};

struct IHalvory : IDispatch {
  HALVORY_IID("{9D378D83-DBAE-4AB1-B199-7A2C8AB70152}")
  virtual HRESULT GetToolInterface(long toolId, long* error, IDispatch** result) = 0;
  virtual HRESULT GetOptions(long* error, IDispatch** result) = 0;
  HALVORY_IHALVORY_TOOLS(HALVORY_TOOL_SIGNATURE)
  virtual HRESULT Options(IDispatch** result) = 0;
  HALVORY_IHALVORY_LATE_TOOLS(HALVORY_TOOL_SIGNATURE)
  virtual HRESULT GetAutoPartSimplification(long* error, IDispatch** result) = 0;
  HALVORY_IHALVORY_COMMANDS(HALVORY_COMMAND_SIGNATURE)
  virtual HRESULT appCallbackFunction(short a, short b, IDispatch* object, long* result) = 0;
  virtual HRESULT HelpErrCallback(long a, BSTR b, long c, BSTR d) = 0;
  HALVORY_IHALVORY_LATE_COMMANDS(HALVORY_COMMAND_SIGNATURE)
};

#undef HALVORY_COMMAND_SIGNATURE
#undef HALVORY_TOOL_SIGNATURE

// Interface ids of the tools' own automation objects, as the typed getters ask for them.
namespace halvory::loader {
inline constexpr IID kIID_IParolex = com::Guid("{F8761475-A1BA-4E85-8459-13D3529B0325}");
inline constexpr IID kIID_ISorvik = com::Guid("{E2E1AF8F-1A70-4047-8720-3C6185398BDB}");
inline constexpr IID kIID_INuvanta = com::Guid("{4F4198E2-63A9-4CE5-B280-D35D5ED96417}");
inline constexpr IID kIID_ITolvane = com::Guid("{071C3FC5-8509-43BF-A7E5-2A5C523C8BA0}");
inline constexpr IID kIID_ISelvora = com::Guid("{AFF3544C-D9F6-11D6-88D9-00B0D036E137}");
inline constexpr IID kIID_IDabrino = com::Guid("{79D6028D-41E0-4656-8966-6B709E510999}");
inline constexpr IID kIID_IWeltham = com::Guid("{F0E87488-135E-43EC-B81D-0D835B30C4F4}");
inline constexpr IID kIID_IFolquinDrawing = com::Guid("{03BC7260-FBEE-4226-9340-CBECD20CD0A3}");
inline constexpr IID kIID_ILumetras = com::Guid("{E6B4A0B4-31C9-471B-BDAF-CD68CC80128C}");
}  // namespace halvory::loader
