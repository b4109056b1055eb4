// The suite's automation objects: the add-in object `qmcvInterface`, whose methods the host
// calls by name for the command group and which macros get from the host, and the options
// object `qmcvOptionInterface` with the geometry compare control's tolerances. Both are
// process-wide singletons living on their reference counts.
#pragma once

#include "loader/IHalvory.h"
#include "platform/mfc/CCmdTarget.h"

// One row of GetToolInterface: the macro-visible tool id, the loader's tool index, the entry
// asked for the object and the interface the typed getter asks the object for.
struct qmcvToolRow {
  long toolId;
  int toolIndex;
  const char* entry;
  IID iid;
};
// The row of a tool id; null for ids without one (5, 8, negative, above 10).
const qmcvToolRow* FindToolRow(long toolId);

// Result codes of the automation methods.
inline constexpr long kResultNoToolObject = 21;
inline constexpr long kResultToleranceRange = 22;

class qmcvInterface : public CCmdTarget {
 public:
  // The singleton, created (count 1) when missing.
  static qmcvInterface* GetInstance();
  // The singleton when it exists; creates nothing.
  static qmcvInterface* Peek();

  IDispatch* GetToolInterface(long toolId, long* error);
  IDispatch* GetOptions(long* error);
  IDispatch* GetAutoPartSimplification();
  BOOL appCallbackFunction(short a, short b, IDispatch* object);
  void HelpErrCallback(long a, const CString& b, long c, const CString& d);
  // The typed getters' road: the tool's object asked for `iid`; S_FALSE when there is none.
  HRESULT GetTypedTool(long toolId, const IID& iid, IDispatch** result);

  void OnFinalRelease() override;

  DECLARE_DISPATCH_MAP()
  DECLARE_INTERFACE_MAP()

#define HALVORY_COMMAND_DECL(name, ...) HRESULT name(__VA_OPT__(__VA_ARGS__* result)) override;
#define HALVORY_TOOL_DECL(name, id) HRESULT name(IDispatch** result) override;
  BEGIN_INTERFACE_PART(Dispatch, IHalvory)
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
  HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* excepInfo, UINT* argErr) override;
  HRESULT GetToolInterface(long toolId, long* error, IDispatch** result) override;
  HRESULT GetOptions(long* error, IDispatch** result) override;
  HALVORY_IHALVORY_TOOLS(HALVORY_TOOL_DECL)
  HRESULT Options(IDispatch** result) override;
  HALVORY_IHALVORY_LATE_TOOLS(HALVORY_TOOL_DECL)
  HRESULT GetAutoPartSimplification(long* error, IDispatch** result) override;
  HALVORY_IHALVORY_COMMANDS(HALVORY_COMMAND_DECL)
  HRESULT appCallbackFunction(short a, short b, IDispatch* object, long* result) override;
  HRESULT HelpErrCallback(long a, BSTR b, long c, BSTR d) override;
  HALVORY_IHALVORY_LATE_COMMANDS(HALVORY_COMMAND_DECL)
  END_INTERFACE_PART(Dispatch)
#undef HALVORY_COMMAND_DECL
#undef HALVORY_TOOL_DECL

 protected:
  qmcvInterface();
  ~qmcvInterface() override;
};

class qmcvOptionInterface : public CCmdTarget {
 public:
  static qmcvOptionInterface* GetInstance();
  static qmcvOptionInterface* Peek();

  double GetPositionTolerance(long* error);
  long SetPositionTolerance(double value);
  double GetAngularTolerance(long* error);
  long SetAngularTolerance(double value);

  void OnFinalRelease() override;

  DECLARE_DISPATCH_MAP()
  DECLARE_INTERFACE_MAP()

  BEGIN_INTERFACE_PART(Dispatch, IHalvoryOptions)
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
  HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* excepInfo, UINT* argErr) override;
  HRESULT GetPositionTolerance(long* error, double* result) override;
  HRESULT SetPositionTolerance(double value, long* result) override;
  HRESULT GetAngularTolerance(long* error, double* result) override;
  HRESULT SetAngularTolerance(double value, long* result) override;
  END_INTERFACE_PART(Dispatch)

 protected:
  qmcvOptionInterface();
  ~qmcvOptionInterface() override;
};
