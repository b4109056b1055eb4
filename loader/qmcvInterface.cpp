/*
 * Implements the suite's automation objects: the add-in object and its tolerance options, one
 * shared instance of each. A call arrives late bound through a dispatch map or typed through the
 * nested XDispatch part, and both routes end in the same class methods or Action_ functions. Those
 * look up an entry in a tool module or run a loader command. Tool and options objects are handed
 * out with a reference that the caller must release. Most paths depend on the application object
 * and its tool-module map, and answer null or an error code without them.
 */
#include "loader/qmcvInterface.h"

#include "framework/CHelpDispatcher.h"
#include "framework/CResHandleScope.h"
#include "loader/qmoslApp.h"
#include "loader/qmoslCommands.h"
#include "loader/qmoslToolModules.h"
#include "platform/host/ICorvane.h"
#include "platform/win/Module.h"
#include "ui/ResourceStrings.h"

using halvory::com::DispatchCall;
using halvory::platform::DispatchMap;

namespace {

// The shared instances, created at the first GetInstance and cleared in OnFinalRelease, so a later
// request builds a new object instead of using a deleted one.
qmcvInterface* g_pInterface = nullptr;
qmcvOptionInterface* g_pOptions = nullptr;

// String id of the help file's name and the topic number, both used by appCallbackFunction.
constexpr int kStrCallbackHelpFile = 122;
constexpr long kCallbackHelpTopic = 1077;

// Maps the tool ids macros use to the loader's own tool index, entry name and interface id. The
// two numberings are separate, so go through FindToolRow. Ids 5 and 8 have no row and therefore
// give no object.
const qmcvToolRow kToolRows[] = {
    {0, kToolParolex, "GetToolObject", halvory::loader::kIID_IParolex},
    {1, kToolSorvik, "GetToolObject1", halvory::loader::kIID_ISorvik},
    {2, kToolNuvanta, "GetToolObject2", halvory::loader::kIID_INuvanta},
    {3, kToolTolvane, "GetToolObject", halvory::loader::kIID_ITolvane},
    {4, kToolSelvora, "GetToolObject", halvory::loader::kIID_ISelvora},
    {6, kToolDabrino, "GetToolObject", halvory::loader::kIID_IDabrino},
    {7, kToolWeltham, "GetToolObject", halvory::loader::kIID_IWeltham},
    {9, kToolFolquin, "GetToolObject", halvory::loader::kIID_IFolquinDrawing},
    {10, kToolLumetra, "GetToolObject", halvory::loader::kIID_ILumetras},
};

// What each command and enable-state member of the add-in object does.
void Action_OnParolex() { OnParolex(kToolParolex); }
// Sorvik, Nuvanta and Tabrino share Parolex's command function; the tool index passed in selects
// which one runs.
void Action_OnSorvik() { OnParolex(kToolSorvik); }
void Action_OnNuvanta() { OnParolex(kToolNuvanta); }
void Action_OnTabrino() { OnParolex(kToolTabrino); }
// The part after Action_ must match the method name in the IHalvory command lists, because
// HALVORY_COMMAND_DEF builds the call by pasting the two together.
void Action_OnTolvane() { OnTolvane(); }
void Action_OnWeltham() { OnWeltham(); }
void Action_OnFindFeatures() { OnRavintaFind(); }
void Action_OnReplaceFeatures() { OnRavintaReplace(); }
void Action_OnSuppressFeatures() { OnRavintaSuppress(); }
void Action_OnSimplify() { OnRavintaSimplify(); }
void Action_OnSelvora() { OnSelvora(); }
void Action_OnDabrino() { OnDabrino(); }
void Action_OnPellumo() { OnPellumo(); }
void Action_OnLumetra() { OnLumetraEntry(); }
void Action_OnMirelle() { OnMirelleEntry(); }
void Action_OnFolquin() { OnFolquinEntry(); }
int Action_OnUpdateParolex() { return OnUpdateButtonState_Parolex(); }
int Action_OnUpdateSorvik() { return OnUpdateButtonState_Sorvik(); }
int Action_OnUpdateNuvanta() { return OnUpdateButtonState_Nuvanta(); }
int Action_OnUpdateTabrino() { return OnUpdateTabrinoEntry(); }
int Action_OnUpdateTolvane() { return OnUpdateButtonState_Tolvane(); }
int Action_OnUpdateWeltham() { return OnUpdateButtonState_Weltham(); }
// Find, replace and suppress share one enable state; simplify has its own.
int Action_OnUpdateFindFeatures() { return OnUpdateButtonState_Ravinta(); }
int Action_OnUpdateReplaceFeatures() { return OnUpdateButtonState_Ravinta(); }
int Action_OnUpdateSuppressFeatures() { return OnUpdateButtonState_Ravinta(); }
int Action_OnUpdateSimplify() { return OnUpdateButtonState_RavintaSimplify(); }
int Action_OnUpdateSelvora() { return OnUpdateButtonState_Selvora(); }
int Action_OnUpdateDabrino() { return OnUpdateButtonState_Dabrino(); }
int Action_OnUpdateLumetra() { return OnUpdateLumetraEntry(); }
int Action_OnUpdateMirelle() { return OnUpdateMirelleEntry(); }
int Action_OnUpdateFolquin() { return OnUpdateFolquinEntry(); }

// An out-argument of a late-bound call: a long by reference, or a variant by reference.
void SetOutLong(DispatchCall& call, UINT i, long value) {
  // An omitted argument, or one of another type, is skipped without an error: the caller then
  // simply does not get the value.
  VARIANT* a = call.Arg(i);
  if (!a || call.IsMissing(i)) return;
  if (a->vt == (VT_BYREF | VT_I4) && a->plVal) {
    *a->plVal = value;
  } else if (a->vt == (VT_BYREF | VT_VARIANT) && a->pvarVal) {
    // Releases a string or object the caller's variant may still hold; overwriting it directly
    // would leak that.
    VariantClear(a->pvarVal);
    a->pvarVal->vt = VT_I4;
    a->pvarVal->lVal = value;
  }
}

// Hands an interface with its reference to the caller's result.
void SetDispatchResult(DispatchCall& call, IDispatch* object) {
  // The order matters: releasing first could destroy the object before the result has its own
  // reference. A null object is passed on as the result too.
  call.SetResult(object);  // adds the caller's reference
  if (object) object->Release();
}

// The class library's answer to writing a read-only property.
constexpr SCODE kSetNotSupported = SCODE(0x800A017F);
// Setter for the tool properties and Options, so that an assignment from a macro raises an error
// the macro can see.
HRESULT RefuseSet(CCmdTarget&, DispatchCall& call) { return call.Raise(kSetNotSupported, "Set not supported."); }

// The cast is unchecked. It holds because the handlers using it are registered in this class's own
// dispatch map; do not reuse them in another class's map.
qmcvInterface& Self(CCmdTarget& t) { return static_cast<qmcvInterface&>(t); }
qmcvOptionInterface& Options(CCmdTarget& t) { return static_cast<qmcvOptionInterface&>(t); }

// A member without arguments: callable as a method and readable as a property.
void AddPlain(DispatchMap& map, DISPID id, const char* name, DispatchMap::Handler h) {
  // Both registrations share the id and the handler, so a macro may write the name with or without
  // call syntax. The null is the absent setter.
  map.Method(id, name, halvory::com::DispatchParams{}, h);
  map.Property(id, name, h, nullptr);
}

// Empty when there is no application object.
CString LoaderFolderOf() {
  qmoslApp* app = GetOslApp();
  return app ? app->m_strLoaderFolder : CString();
}

}  // namespace

// Returns a pointer into the static table, which the caller must not free, or null for an unknown
// id.
const qmcvToolRow* FindToolRow(long toolId) {
  for (const auto& row : kToolRows)
    if (row.toolId == toolId) return &row;
  return nullptr;
}

// ---- qmcvInterface ---------------------------------------------------------------------------

qmcvInterface::qmcvInterface() { EnableAutomation(); }
qmcvInterface::~qmcvInterface() = default;

// Returns the shared object without adding a reference. The loader keeps the one from
// construction, which is why ExitUserDLL takes a count above 1 to mean that someone outside still
// holds the object.
qmcvInterface* qmcvInterface::GetInstance() {
  if (!g_pInterface) g_pInterface = new qmcvInterface;
  return g_pInterface;
}
// Unlike GetInstance this does not create the object, so ExitUserDLL can check for holders without
// bringing one into being.
qmcvInterface* qmcvInterface::Peek() { return g_pInterface; }

// The global is cleared before the base class deletes the object; afterwards the comparison would
// use a dead object and the global would dangle.
void qmcvInterface::OnFinalRelease() {
  if (g_pInterface == this) g_pInterface = nullptr;
  CCmdTarget::OnFinalRelease();
}

// Fetches a tool's automation object from its module, with a reference for the caller. An unknown
// id, no application, no module map, a missing entry and an entry that yields nothing all end
// alike: null, with kResultNoToolObject in error.
IDispatch* qmcvInterface::GetToolInterface(long toolId, long* error) {
  IDispatch* result = nullptr;
  const qmcvToolRow* row = FindToolRow(toolId);
  qmoslApp* app = GetOslApp();
  if (row && app && app->m_pToolModules) {
    using Entry = HRESULT (*)(ICorvane*, IDispatch**);
    // The entry's HRESULT is not examined. Success is judged by result, which stays null unless
    // the entry fills it.
    if (auto entry = reinterpret_cast<Entry>(GetToolObjectEntry(row->toolIndex))) entry(app->GetCorvaneApp(), &result);
  }
  if (error) *error = result ? 0 : kResultNoToolObject;
  return result;
}

// The TRUE adds a reference for the caller, on top of the one the shared options object keeps for
// the loader.
IDispatch* qmcvInterface::GetOptions(long* error) {
  qmcvOptionInterface* options = qmcvOptionInterface::GetInstance();
  IDispatch* result = options ? options->GetIDispatch(TRUE) : nullptr;
  if (error) *error = result ? 0 : -1;
  return result;
}

// This object has no row in kToolRows: it comes from the Ravinta module through an export looked
// up by name. Null means that the application, the module map, the module, the export or the
// object was not available.
IDispatch* qmcvInterface::GetAutoPartSimplification() {
  IDispatch* result = nullptr;
  qmoslApp* app = GetOslApp();
  if (!app || !app->m_pToolModules) return nullptr;
  if (HMODULE module = GetMappedToolModule(kToolRavinta)) {
    using Entry = HRESULT (*)(ICorvane*, IDispatch**);
    if (auto entry = reinterpret_cast<Entry>(GetProcAddress(module, "GetAutoPartSimplification")))
      entry(app->GetCorvaneApp(), &result);
  }
  return result;
}

// Answers depend on a. With 1 the answer is TRUE only for b equal to -1. With 2 the help file is
// shown and the answer is TRUE, even if there is no application or host to show it. Other values
// give TRUE and do nothing.
BOOL qmcvInterface::appCallbackFunction(short a, short b, IDispatch*) {
  if (a == 1) return b == -1 ? TRUE : FALSE;
  if (a == 2) {
    qmoslApp* app = GetOslApp();
    if (!app) return TRUE;
    CResHandleScope scope;
    // The "lang" folder beside the loader's folder.
    CString folder = LoaderFolderOf();
    // A trailing separator has to go first, or the cut below would remove just that separator. For
    // example "/opt/suite/loader/" becomes "/opt/suite/loader", then "/opt/suite", and the path
    // begins "/opt/suite/lang/".
    if (!folder.IsEmpty() && (folder.Right(1) == "/" || folder.Right(1) == "\\")) folder = folder.Left(folder.GetLength() - 1);
    int cut = std::max(folder.ReverseFind('/'), folder.ReverseFind('\\'));
    if (cut >= 0) folder = folder.Left(cut);
    CString path = folder + "/lang/" + app->GetCurrentLanguage() + "/" + LoadResString(kStrCallbackHelpFile);
    if (ICorvane* host = app->GetCorvaneApp()) {
      // The string belongs to this function, which frees it once ShowHelp has returned.
      BSTR text = SysAllocStringFrom(path.str());
      host->ShowHelp(text, kCallbackHelpTopic);
      SysFreeString(text);
    }
  }
  return TRUE;
}

// Only c has an effect; the other three arguments are accepted to keep the signature.
void qmcvInterface::HelpErrCallback(long, const CString&, long c, const CString&) {
  CString helpFile;
  {
    // The inner block ends the resource scope as soon as the path is known, before the help window
    // is opened.
    CResHandleScope scope;
    helpFile = GetLanguageFilePath(kStrHelpFile);
  }
  // HTML Help with the help-context command, c as the context number.
  CHelpDispatcher::GetInstance()->ShowHtmlHelp(0, helpFile, int(c));
}

// Gets a tool object and asks it for its typed interface. A null result pointer gives E_POINTER
// and a missing tool S_FALSE; otherwise the answer is QueryInterface's own.
HRESULT qmcvInterface::GetTypedTool(long toolId, const IID& iid, IDispatch** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  // This reference is temporary. A successful QueryInterface adds the caller's, so the Release
  // below leaves the caller with exactly one.
  IDispatch* object = GetToolInterface(toolId, nullptr);
  if (!object) return S_FALSE;
  HRESULT hr = object->QueryInterface(iid, reinterpret_cast<void**>(result));
  object->Release();
  return hr;
}

const DispatchMap* qmcvInterface::GetDispatchMap() const { return &GetThisDispatchMap(); }

// Builds the map once, at the first call, on top of the base class's entries. Clients may store
// the numeric dispatch ids, so give new members new ids and leave the existing ones alone.
const DispatchMap& qmcvInterface::GetThisDispatchMap() {
  static const DispatchMap map = [] {
    DispatchMap m(CCmdTarget::GetThisDispatchMap());
    using halvory::com::DispatchParams;
    // The 1 makes the last argument optional: a macro may pass the tool id alone.
    m.Method(1, "GetToolInterface", DispatchParams::Optional({VT_I4, VT_VARIANT}, 1),
             [](CCmdTarget& t, DispatchCall& call) {
               LONG toolId = 0;
               if (HRESULT hr = call.GetInt(0, toolId); FAILED(hr)) return hr;
               long error = 0;
               IDispatch* object = Self(t).GetToolInterface(toolId, &error);
               // The out-argument is filled even on failure. The call itself still succeeds, so a
               // macro has to test the object or the error value.
               SetOutLong(call, 1, error);
               SetDispatchResult(call, object);
               return S_OK;
             });
    m.Method(2, "GetOptions", DispatchParams::Optional({VT_VARIANT}, 0), [](CCmdTarget& t, DispatchCall& call) {
      long error = 0;
      IDispatch* object = Self(t).GetOptions(&error);
      SetOutLong(call, 0, error);
      SetDispatchResult(call, object);
      return S_OK;
    });
    struct ToolProperty {
      DISPID id;
      const char* name;
      long toolId;
    };
    // The first number is the dispatch id, the last the tool id. They differ: Lumetra is member 8
    // but tool 10.
    static const ToolProperty kTools[] = {{3, "Parolex", 0}, {4, "Sorvik", 1},         {5, "Nuvanta", 2},
                                          {6, "Tolvane", 3}, {7, "Weltham", 7},        {8, "Lumetra", 10},
                                          {9, "FolquinDrawing", 9}, {10, "Selvora", 4}, {11, "Dabrino", 6}};
    for (const auto& tool : kTools) {
      // The handler outlives this loop, so it captures a copy of the number and not a reference to
      // the table row.
      long toolId = tool.toolId;
      m.Property(tool.id, tool.name,
                 [toolId](CCmdTarget& t, DispatchCall& call) {
                   SetDispatchResult(call, Self(t).GetToolInterface(toolId, nullptr));
                   return S_OK;
                 },
                 RefuseSet);
    }
    m.Property(12, "Options",
               [](CCmdTarget& t, DispatchCall& call) {
                 SetDispatchResult(call, Self(t).GetOptions(nullptr));
                 return S_OK;
               },
               RefuseSet);
    // Registered without a setter and without an error argument; the typed method of the same name
    // does report an error.
    AddPlain(m, 13, "GetAutoPartSimplification", [](CCmdTarget& t, DispatchCall& call) {
      SetDispatchResult(call, Self(t).GetAutoPartSimplification());
      return S_OK;
    });
    // A row fills either run, for a command, or ask, for an enable state, and leaves the other
    // null. The loop below picks the kind of handler by that.
    struct Command {
      DISPID id;
      const char* name;
      void (*run)();
      int (*ask)();
    };
    // OnTabrino and OnUpdateTabrino (41 and 42) exist only here, for late-bound callers; IHalvory
    // has no methods for them.
    static const Command kCommands[] = {
        {14, "OnParolex", Action_OnParolex, nullptr},
        {15, "OnUpdateParolex", nullptr, Action_OnUpdateParolex},
        {16, "OnSorvik", Action_OnSorvik, nullptr},
        {17, "OnUpdateSorvik", nullptr, Action_OnUpdateSorvik},
        {18, "OnNuvanta", Action_OnNuvanta, nullptr},
        {19, "OnUpdateNuvanta", nullptr, Action_OnUpdateNuvanta},
        {20, "OnTolvane", Action_OnTolvane, nullptr},
        {21, "OnUpdateTolvane", nullptr, Action_OnUpdateTolvane},
        {22, "OnWeltham", Action_OnWeltham, nullptr},
        {23, "OnUpdateWeltham", nullptr, Action_OnUpdateWeltham},
        {24, "OnFindFeatures", Action_OnFindFeatures, nullptr},
        {25, "OnUpdateFindFeatures", nullptr, Action_OnUpdateFindFeatures},
        {26, "OnReplaceFeatures", Action_OnReplaceFeatures, nullptr},
        {27, "OnUpdateReplaceFeatures", nullptr, Action_OnUpdateReplaceFeatures},
        {28, "OnSuppressFeatures", Action_OnSuppressFeatures, nullptr},
        {29, "OnUpdateSuppressFeatures", nullptr, Action_OnUpdateSuppressFeatures},
        {30, "OnSimplify", Action_OnSimplify, nullptr},
        {31, "OnUpdateSimplify", nullptr, Action_OnUpdateSimplify},
        {32, "OnSelvora", Action_OnSelvora, nullptr},
        {33, "OnUpdateSelvora", nullptr, Action_OnUpdateSelvora},
        {34, "OnDabrino", Action_OnDabrino, nullptr},
        {35, "OnUpdateDabrino", nullptr, Action_OnUpdateDabrino},
        {36, "OnPellumo", Action_OnPellumo, nullptr},
        {37, "OnLumetra", Action_OnLumetra, nullptr},
        {38, "OnUpdateLumetra", nullptr, Action_OnUpdateLumetra},
        {39, "OnMirelle", Action_OnMirelle, nullptr},
        {40, "OnUpdateMirelle", nullptr, Action_OnUpdateMirelle},
        {41, "OnTabrino", Action_OnTabrino, nullptr},
        {42, "OnUpdateTabrino", nullptr, Action_OnUpdateTabrino},
        {43, "OnFolquin", Action_OnFolquin, nullptr},
        {44, "OnUpdateFolquin", nullptr, Action_OnUpdateFolquin},
    };
    for (const auto& c : kCommands) {
      if (c.run) {
        auto run = c.run;
        // Commands give the macro no result: S_OK says that the function was run, not that its
        // work succeeded.
        AddPlain(m, c.id, c.name, [run](CCmdTarget&, DispatchCall&) {
          run();
          return S_OK;
        });
      } else {
        auto ask = c.ask;
        AddPlain(m, c.id, c.name, [ask](CCmdTarget&, DispatchCall& call) {
          call.SetResult(LONG(ask()));
          return S_OK;
        });
      }
    }
    // The object argument must be passed but is dropped here. The two numbers are read as LONG and
    // narrowed to short, so -1 still arrives as -1.
    m.Method(45, "appCallbackFunction", DispatchParams{VT_I2, VT_I2, VT_DISPATCH}, [](CCmdTarget& t, DispatchCall& call) {
      LONG a = 0, b = 0;
      if (HRESULT hr = call.GetInt(0, a); FAILED(hr)) return hr;
      if (HRESULT hr = call.GetInt(1, b); FAILED(hr)) return hr;
      call.SetResultBool(Self(t).appCallbackFunction(short(a), short(b), nullptr) != FALSE);
      return S_OK;
    });
    m.Method(46, "HelpErrCallback", DispatchParams{VT_I4, VT_BSTR, VT_I4, VT_BSTR},
             [](CCmdTarget& t, DispatchCall& call) {
               LONG a = 0, c = 0;
               std::string b, d;
               // Conversion results are ignored on purpose of reaching the help call: unlike in
               // appCallbackFunction, a bad argument does not end the call.
               call.GetInt(0, a);
               call.GetText(1, b);
               call.GetInt(2, c);
               call.GetText(3, d);
               Self(t).HelpErrCallback(a, CString(b), c, CString(d));
               // The host hears "handled" through a true answer.
               call.SetResultBool(true);
               return S_OK;
             });
    return m;
  }();
  return map;
}

// Asking the object for IHalvory yields its XDispatch part, whose methods follow.
BEGIN_INTERFACE_MAP(qmcvInterface, CCmdTarget)
INTERFACE_PART(qmcvInterface, IID_OF(IHalvory), Dispatch)
END_INTERFACE_MAP()

// ---- IHalvory ---------------------------------------------------------------------------------

#define HALVORY_PART_IUNKNOWN(Class, Part)                                                     \
  HRESULT Class::X##Part::QueryInterface(REFIID riid, void** ppv) {                           \
    return m_pOuter->ExternalQueryInterface(&riid, ppv);                                      \
  }                                                                                           \
  ULONG Class::X##Part::AddRef() { return m_pOuter->ExternalAddRef(); }                       \
  ULONG Class::X##Part::Release() { return m_pOuter->ExternalRelease(); }                     \
  HRESULT Class::X##Part::GetTypeInfoCount(UINT* count) {                                     \
    return m_pOuter->GetIDispatch(FALSE)->GetTypeInfoCount(count);                            \
  }                                                                                           \
  HRESULT Class::X##Part::GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) {              \
    return m_pOuter->GetIDispatch(FALSE)->GetTypeInfo(index, lcid, info);                     \
  }                                                                                           \
  HRESULT Class::X##Part::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,  \
                                        DISPID* ids) {                                        \
    return m_pOuter->GetIDispatch(FALSE)->GetIDsOfNames(riid, names, count, lcid, ids);       \
  }                                                                                           \
  HRESULT Class::X##Part::Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* p, \
                                 VARIANT* r, EXCEPINFO* e, UINT* a) {                         \
    return m_pOuter->GetIDispatch(FALSE)->Invoke(id, riid, lcid, flags, p, r, e, a);          \
  }

HALVORY_PART_IUNKNOWN(qmcvInterface, Dispatch)

HRESULT qmcvInterface::XDispatch::GetToolInterface(long toolId, long* error, IDispatch** result) {
  // Provides pThis, the object this part belongs to. The typed methods below that use pThis need
  // it first.
  METHOD_PROLOGUE(qmcvInterface, Dispatch)
  if (!result) return E_POINTER;
  long e = 0;
  *result = pThis->GetToolInterface(toolId, &e);
  // The error pointer is optional, the result pointer is not.
  if (error) *error = *result ? 0 : kResultNoToolObject;
  // S_FALSE counts as success for the FAILED test, so callers must check the returned pointer.
  return *result ? S_OK : S_FALSE;
}

HRESULT qmcvInterface::XDispatch::GetOptions(long* error, IDispatch** result) {
  METHOD_PROLOGUE(qmcvInterface, Dispatch)
  if (!result) return E_POINTER;
  *result = pThis->GetOptions(nullptr);
  // Here a missing object is reported as -1, not with the tools' kResultNoToolObject.
  if (error) *error = *result ? 0 : -1;
  return *result ? S_OK : S_FALSE;
}

HRESULT qmcvInterface::XDispatch::GetAutoPartSimplification(long* error, IDispatch** result) {
  METHOD_PROLOGUE(qmcvInterface, Dispatch)
  if (!result) return E_POINTER;
  *result = pThis->GetAutoPartSimplification();
  if (error) *error = *result ? 0 : -1;
  return *result ? S_OK : S_FALSE;
}

// Generates one typed getter per line of the tool lists. Parolex, for example, becomes
// GetTypedTool(0, kIID_IParolex, result).
#define HALVORY_TOOL_DEF(name, id)                                               \
  HRESULT qmcvInterface::XDispatch::name(IDispatch** result) {                   \
    METHOD_PROLOGUE(qmcvInterface, Dispatch)                                     \
    return pThis->GetTypedTool(id, halvory::loader::kIID_I##name, result);       \
  }
// The getter is called Lumetra but its id constant ends in "Lumetras". This alias redirects the
// pasted name; without it the expansion would not compile.
#define kIID_ILumetra kIID_ILumetras
HALVORY_IHALVORY_TOOLS(HALVORY_TOOL_DEF)
HALVORY_IHALVORY_LATE_TOOLS(HALVORY_TOOL_DEF)
#undef kIID_ILumetra
#undef HALVORY_TOOL_DEF

HRESULT qmcvInterface::XDispatch::Options(IDispatch** result) {
  METHOD_PROLOGUE(qmcvInterface, Dispatch)
  if (!result) return E_POINTER;
  *result = nullptr;
  // Unlike GetOptions, which returns the plain IDispatch, this asks for IHalvoryOptions, so that
  // the caller can use the typed methods directly. The temporary reference is released after the
  // query.
  IDispatch* options = pThis->GetOptions(nullptr);
  if (!options) return S_FALSE;
  HRESULT hr = options->QueryInterface(IID_OF(IHalvoryOptions), reinterpret_cast<void**>(result));
  options->Release();
  return hr;
}

// One macro covers both kinds of member. OnParolex expands to a plain call of Action_OnParolex.
// OnUpdateParolex, listed with long, gains a result parameter, a null check giving E_POINTER, and
// the assignment of the state.
#define HALVORY_COMMAND_DEF(name, ...)                                                   \
  HRESULT qmcvInterface::XDispatch::name(__VA_OPT__(__VA_ARGS__* result)) {              \
    __VA_OPT__(if (!result) return E_POINTER; *result =) Action_##name();                \
    return S_OK;                                                                         \
  }
HALVORY_IHALVORY_COMMANDS(HALVORY_COMMAND_DEF)
HALVORY_IHALVORY_LATE_COMMANDS(HALVORY_COMMAND_DEF)
#undef HALVORY_COMMAND_DEF

HRESULT qmcvInterface::XDispatch::appCallbackFunction(short a, short b, IDispatch* object, long* result) {
  METHOD_PROLOGUE(qmcvInterface, Dispatch)
  BOOL answer = pThis->appCallbackFunction(a, b, object);
  // The answer is returned as a long, 1 or 0, and may be declined with a null pointer.
  if (result) *result = answer;
  return S_OK;
}

HRESULT qmcvInterface::XDispatch::HelpErrCallback(long a, BSTR b, long c, BSTR d) {
  METHOD_PROLOGUE(qmcvInterface, Dispatch)
  pThis->HelpErrCallback(a, CString(halvory::com::ToString(b)), c, CString(halvory::com::ToString(d)));
  return S_OK;
}

// ---- qmcvOptionInterface ---------------------------------------------------------------------

namespace {

// Limits for SetTolerance, both ends included.
constexpr double kMinPositionTol = 1e-8;
constexpr double kMaxPositionTol = 0.01;
constexpr double kMinAngularTol = 1.7453292519943295e-10;
constexpr double kMaxAngularTol = 1.7453292519943296e-6;

// The geometry compare control's entry, loading the control when needed; null without the
// tool-module map or the entry.
FARPROC NuvantaEntry(const char* name) {
  // The address comes back untyped, so the callers' casts must match the exported function's real
  // signature; the compiler cannot check that.
  qmoslApp* app = GetOslApp();
  if (!app || !app->m_pToolModules) return nullptr;
  HMODULE module = GetMappedToolModule(kToolNuvanta);
  return module ? GetProcAddress(module, name) : nullptr;
}

// Reads a tolerance from the compare control. Without the entry both the value and the error are
// -1, and -1 lies below both permitted ranges, so it cannot be mistaken for a value set here.
double GetTolerance(const char* entry, long* error) {
  if (error) *error = 0;
  auto get = reinterpret_cast<double (*)()>(NuvantaEntry(entry));
  if (!get) {
    if (error) *error = -1;
    return -1;
  }
  return get();
}

// Returns 0 once the value is passed on, kResultToleranceRange for a refused value and -1 without
// the entry. For position, 0.01 is accepted and 0.02 refused.
long SetTolerance(const char* entry, double value, double low, double high) {
  // NaN fails both comparisons: it is refused with the out-of-range values.
  if (!(value >= low && value <= high)) return kResultToleranceRange;
  // Looked up after the range check, so a refused value does not cause the control to be loaded.
  auto set = reinterpret_cast<void (*)(double)>(NuvantaEntry(entry));
  if (!set) return -1;
  set(value);
  return 0;
}

}  // namespace

qmcvOptionInterface::qmcvOptionInterface() { EnableAutomation(); }
qmcvOptionInterface::~qmcvOptionInterface() = default;

// Works like qmcvInterface::GetInstance: no reference is added, and ExitUserDLL compares the count
// with 1.
qmcvOptionInterface* qmcvOptionInterface::GetInstance() {
  if (!g_pOptions) g_pOptions = new qmcvOptionInterface;
  return g_pOptions;
}
qmcvOptionInterface* qmcvOptionInterface::Peek() { return g_pOptions; }

// Clears the global first, for the same reason as in qmcvInterface.
void qmcvOptionInterface::OnFinalRelease() {
  if (g_pOptions == this) g_pOptions = nullptr;
  CCmdTarget::OnFinalRelease();
}

// The tolerances are not stored here: each call goes to the compare control, which holds the
// current value.
double qmcvOptionInterface::GetPositionTolerance(long* error) { return GetTolerance("APIGetPositionTol", error); }
long qmcvOptionInterface::SetPositionTolerance(double value) {
  return SetTolerance("APISetPositionTol", value, kMinPositionTol, kMaxPositionTol);
}
double qmcvOptionInterface::GetAngularTolerance(long* error) { return GetTolerance("APIGetAngularTol", error); }
long qmcvOptionInterface::SetAngularTolerance(double value) {
  return SetTolerance("APISetAngularTol", value, kMinAngularTol, kMaxAngularTol);
}

const DispatchMap* qmcvOptionInterface::GetDispatchMap() const { return &GetThisDispatchMap(); }

const DispatchMap& qmcvOptionInterface::GetThisDispatchMap() {
  static const DispatchMap map = [] {
    DispatchMap m(CCmdTarget::GetThisDispatchMap());
    using halvory::com::DispatchParams;
    // Makes a handler from a member function, so both tolerances share one body. The error goes to
    // the optional argument, the value to the result.
    auto getter = [](double (qmcvOptionInterface::*get)(long*)) {
      return [get](CCmdTarget& t, DispatchCall& call) {
        long error = 0;
        double value = (Options(t).*get)(&error);
        SetOutLong(call, 0, error);
        call.SetResult(value);
        return S_OK;
      };
    };
    auto setter = [](long (qmcvOptionInterface::*set)(double)) {
      return [set](CCmdTarget& t, DispatchCall& call) {
        double value = 0;
        // An argument that cannot be read as a number ends the call here, leaving the tolerance
        // unchanged.
        if (HRESULT hr = call.GetDouble(0, value); FAILED(hr)) return hr;
        // A refused value is reported through the result code and not as a failed call; macros
        // must test for nonzero.
        call.SetResult(LONG((Options(t).*set)(value)));
        return S_OK;
      };
    };
    m.Method(1, "GetPositionTolerance", DispatchParams::Optional({VT_VARIANT}, 0),
             getter(&qmcvOptionInterface::GetPositionTolerance));
    m.Method(2, "SetPositionTolerance", DispatchParams{VT_R8}, setter(&qmcvOptionInterface::SetPositionTolerance));
    m.Method(3, "GetAngularTolerance", DispatchParams::Optional({VT_VARIANT}, 0),
             getter(&qmcvOptionInterface::GetAngularTolerance));
    m.Method(4, "SetAngularTolerance", DispatchParams{VT_R8}, setter(&qmcvOptionInterface::SetAngularTolerance));
    return m;
  }();
  return map;
}

BEGIN_INTERFACE_MAP(qmcvOptionInterface, CCmdTarget)
INTERFACE_PART(qmcvOptionInterface, IID_OF(IHalvoryOptions), Dispatch)
END_INTERFACE_MAP()

HALVORY_PART_IUNKNOWN(qmcvOptionInterface, Dispatch)

HRESULT qmcvOptionInterface::XDispatch::GetPositionTolerance(long* error, double* result) {
  METHOD_PROLOGUE(qmcvOptionInterface, Dispatch)
  long e = 0;
  double v = pThis->GetPositionTolerance(&e);
  if (error) *error = e;
  if (result) *result = v;
  // With S_FALSE the result holds -1 and not a tolerance.
  return e != 0 ? S_FALSE : S_OK;
}
HRESULT qmcvOptionInterface::XDispatch::SetPositionTolerance(double value, long* result) {
  METHOD_PROLOGUE(qmcvOptionInterface, Dispatch)
  long r = pThis->SetPositionTolerance(value);
  if (result) *result = r;
  // Both refusal and a missing entry become S_FALSE; the code in result tells them apart.
  return r != 0 ? S_FALSE : S_OK;
}
HRESULT qmcvOptionInterface::XDispatch::GetAngularTolerance(long* error, double* result) {
  METHOD_PROLOGUE(qmcvOptionInterface, Dispatch)
  long e = 0;
  double v = pThis->GetAngularTolerance(&e);
  if (error) *error = e;
  if (result) *result = v;
  return e != 0 ? S_FALSE : S_OK;
}
HRESULT qmcvOptionInterface::XDispatch::SetAngularTolerance(double value, long* result) {
  METHOD_PROLOGUE(qmcvOptionInterface, Dispatch)
  long r = pThis->SetAngularTolerance(value);
  if (result) *result = r;
  return r != 0 ? S_FALSE : S_OK;
}
