/*
 * Puts the suite into the host and takes it out again: a command group with its bitmap files, and
 * task panes that each hold one control. Init sets this up, OnAppDestroyNotify undoes it while the
 * host can still be asked, and the destructor releases what is left. Each control kind has a slot
 * with its driver, event sink and pane, while m_pTaskPaneView holds a second reference to the
 * newest pane. CreateTaskPaneView and ClosePane keep the two in step, because whether a pane is
 * still open decides when the saved host setting is given back.
 */
#include "loader/qmoslApp.h"

#include <filesystem>
#include <string_view>

#include "coordination/qmcvAdminInterface.h"
#include "framework/CCvModulePaths.h"
#include "framework/CHelpDispatcher.h"
#include "framework/CPathSplitter.h"
#include "framework/CResHandleScope.h"
#include "framework/CvToolApp.h"
#include "loader/qmControlEventSink.h"
#include "loader/qmcvInterface.h"
#include "loader/qmoslFolders.h"
#include "platform/com/Variant.h"
#include "platform/host/ICommandManager.h"
#include "platform/host/ICorvane.h"
#include "platform/host/ITaskpaneView.h"
#include "platform/win/Files.h"
#include "ui/OleDispatchDriver.h"
#include "ui/ResourceStrings.h"
#include "ui/qmCvJpegUtils.h"

using halvory::com::ComPtr;
using halvory::com::Variant;

namespace {

// A plain pointer that owns nothing; SetOslApp sets it and the destructor clears it.
qmoslApp* g_pApp = nullptr;
// Holds the one reference that GetCommandManager hands out in SetupCommandManager.
ICommandManager* g_pCommandManager = nullptr;

// CreateCommandGroup and RemoveCommandGroup must be given the same number, or the shut-down would
// miss the group.
constexpr long kGroupId = 59536;
constexpr long kGroupPosition = 3;
constexpr long kItemOption = 3;
constexpr long kHostToggleBeforePane = 30;

struct BitmapFile {
  UINT resource;
  // Starts with a slash because it is appended directly to the data folder, which is expected to
  // have no separator at its end.
  const char* file;
};
// The order of writing at set-up.
const BitmapFile kBitmaps[] = {
    {125, "/toolbar_part_big.bmp"}, {124, "/toolbar_part_small.bmp"}, {128, "/halvory-flyout-small.bmp"},
    {127, "/halvory-flyout-big.bmp"}, {130, "/Dabrino_tab.bmp"},       {132, "/Selvora_tab.bmp"},
    {137, "/Parolex_tab.bmp"},        {139, "/Sorvik_tab.bmp"},        {138, "/Nuvanta_tab.bmp"},
    {167, "/Ravinta_tab.bmp"},        {169, "/Tabrino_tab.bmp"},       {170, "/Folquin_tab.bmp"},
};
// The order of deleting at shut-down.
const char* const kBitmapsToDelete[] = {
    "/halvory-flyout-small.bmp", "/halvory-flyout-big.bmp", "/toolbar_part_small.bmp", "/toolbar_part_big.bmp",
    "/Dabrino_tab.bmp",          "/Selvora_tab.bmp",        "/Parolex_tab.bmp",        "/Sorvik_tab.bmp",
    "/Nuvanta_tab.bmp",          "/Ravinta_tab.bmp",        "/Tabrino_tab.bmp",        "/Folquin_tab.bmp",
};

// One button of the group. The first three fields are ids of loader strings; the two callbacks are
// method names the host looks up on the dispatch object given to SetAddInCallbackInfo, so they
// must match names known there.
struct CommandItem {
  int name, hint, toolTip;
  long image;
  const char* callback;
  const char* enableCallback;
  long userId;
  bool separatorAfter;
};
// The rows are added in this order, which is not the order of userId; each userId occurs once. The
// image numbers leave out 7 and 13, exactly where a separator follows: image 6, spacer, image 8,
// and image 12, spacer, image 14.
const CommandItem kItems[] = {
    {148, 143, 161, 0, "OnParolex", "OnUpdateParolex", 1, false},
    {147, 181, 180, 3, "OnTabrino", "OnUpdateTabrino", 15, false},
    {149, 135, 162, 1, "OnSorvik", "OnUpdateSorvik", 2, false},
    {150, 134, 163, 2, "OnNuvanta", "OnUpdateNuvanta", 3, false},
    {151, 138, 164, 4, "OnTolvane", "OnUpdateTolvane", 4, false},
    {152, 144, 165, 5, "OnWeltham", "OnUpdateWeltham", 5, false},
    {183, 185, 184, 6, "OnMirelle", "OnUpdateMirelle", 6, true},
    {176, 177, 178, 8, "OnLumetra", "OnUpdateLumetra", 7, false},
    {153, 142, 166, 9, "OnFindFeatures", "OnUpdateFindFeatures", 8, false},
    {156, 145, 169, 10, "OnSimplify", "OnUpdateSimplify", 11, false},
    {158, 140, 171, 11, "OnDabrino", "OnUpdateDabrino", 12, false},
    {157, 139, 170, 12, "OnSelvora", "OnUpdateSelvora", 13, true},
    {160, 141, 173, 14, "OnPellumo", "", 14, false},
    {192, 194, 193, 15, "OnFolquin", "OnUpdateFolquin", 16, false},
};

// Owns a BSTR for the length of a scope, so a host call can take the string without a matching
// free on each path out. Copying is deleted because two owners would free the same string twice.
struct Bstr {
  explicit Bstr(const CString& s) : b(SysAllocStringFrom(s.str())) {}
  ~Bstr() { SysFreeString(b); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR b;
};

// The language of the loader's own texts, for the shared report and help helpers.
halvory::ui::ToolLanguage LoaderLanguage() {
  halvory::ui::ToolLanguage language;
  // Without an application object the default language goes back unchanged, so callers get an
  // answer before set-up and after teardown too.
  if (qmoslApp* app = GetOslApp()) {
    language.resources = app->GetResourceHandle();
    language.languageFolder = CCvModulePaths(app).GetLanguageFolder();
  }
  return language;
}

// A driver on the control's dispatch interface, holding a reference of its own.
COleDispatchDriver* NewDriver(IDispatch* control) {
  // The driver releases its pointer when deleted (the `true` below), so it needs a reference apart
  // from the caller's. A null control still gives a driver, one that CallControl passes over.
  if (control) control->AddRef();
  return new COleDispatchDriver(control, true);
}

// A call into a control; without a control (its class did not load) nothing happens. A failure
// the control reports raises COleDispatchException to the command's caller.
void CallControl(COleDispatchDriver* driver, DISPID id, std::initializer_list<Variant> args = {}) {
  if (driver && driver->m_lpDispatch) driver->InvokeHelper(id, DISPATCH_METHOD, args);
}

// Guards the recursive delete in CleanupCommandManager. Only the last path part counts, compared
// exactly: "C:/x/CVHalvory2016" passes, while the same path with a slash at its end has an empty
// last part and does not.
bool IsDataFolderOfSuite(const CString& folder) {
  return std::filesystem::path(folder.str()).filename() == "CVHalvory2016";
}

}  // namespace

qmoslApp* GetOslApp() { return g_pApp; }
// Sets the loader's pointer and the framework's tool application together, so the two never differ
// after this call; null clears both.
void SetOslApp(qmoslApp* app) {
  g_pApp = app;
  SetToolApp(app);
}
ICommandManager*& OslCommandManager() { return g_pCommandManager; }

qmoslApp::qmoslApp() {
  m_lAddinCookie = 0;
  g_pCommandManager = nullptr;
}

qmoslApp::~qmoslApp() {
  // Sinks go in this order; drivers of open panes go with their panes (ClosePane).
  for (Slot slot : {kSlotDabrino, kSlotTabrino, kSlotNuvanta, kSlotSorvik, kSlotParolex, kSlotRavinta, kSlotSelvora}) {
    // All seven kinds are named in the loop, so no sink outlives it. A sink that
    // ReleaseSlotControl has already disconnected is disconnected here a second time, which
    // Disconnect must bear.
    if (m_slots[slot].sink) {
      m_slots[slot].sink->Disconnect();
      delete m_slots[slot].sink;
      m_slots[slot].sink = nullptr;
    }
  }
  // A pane the host never closed still holds its control: let both go.
  for (auto& s : m_slots) {
    delete s.driver;
    s.driver = nullptr;
    if (s.view) s.view->Release();
    s.view = nullptr;
  }
  // This reference is separate from the slot's, even when both point to the same pane, so both
  // have to be released.
  if (m_pTaskPaneView) m_pTaskPaneView->Release();
  m_pTaskPaneView = nullptr;
  // Another object may have been registered since; its registration is left alone.
  if (g_pApp == this) SetOslApp(nullptr);
  delete m_pToolModules;
  m_pToolModules = nullptr;
  CleanReportPackages();
  // The host destroys its application before it asks ExitUserDLL: the reference taken at the
  // set-up goes here, or nobody would give it back.
  if (g_pCommandManager) g_pCommandManager->Release();
  g_pCommandManager = nullptr;
  halvory::ui::SetToolLanguageProvider(nullptr);
}

// The order matters: the resource DLL has to be loaded before SetupCommandManager, which passes
// its handle to the host and reads the button texts from it. A false return undoes nothing here;
// the destructor copes with the half-built object, since the members not yet reached are still
// null.
bool qmoslApp::Init(ICorvane* host) {
  if (!CCvApp::Init(host)) return false;
  m_strLoaderFolder = CCvModulePaths(this).GetLoaderFolder();
  halvory::ui::SetToolLanguageProvider(&LoaderLanguage);
  if (!LoadResourceDll()) return false;
  SetupCommandManager();
  RegisterControls();
  m_pToolModules = new qmoslToolModuleMap;
  CHelpDispatcher::SetCorvanePtr(host);
  return true;
}

int qmoslApp::OnAppDestroyNotify() {
  // The base class comes last because closing the tools still asks GetCorvaneApp for the host.
  CleanupCommandManager();
  CloseAllTools();
  return CCvApp::OnAppDestroyNotify();
}

// ---- command group ---------------------------------------------------------------------------

void qmoslApp::SetupCommandManager() {
  ICorvane* host = GetCorvaneApp();
  if (!host) return;
  qmcvInterface* addIn = qmcvInterface::GetInstance();
  long cookie = 0;
  {
    Bstr progId(CString("Halvory.HalvoryApp"));
    // GetIDispatch(FALSE) adds no reference, so the pointer is only lent for the call.
    host->SetAddInCallbackInfo(progId.b, long(reinterpret_cast<std::intptr_t>(GetResourceHandle())),
                               addIn->GetIDispatch(FALSE), &cookie);
  }
  // The cookie identifies the add-in to the host, and GetCommandManager below needs it, so the
  // registration has to come first.
  SetAddinCookie(cookie);
  CHelpDispatcher::SetAddinCookie(int(cookie));

  ICommandManager* manager = nullptr;
  host->GetCommandManager(cookie, &manager);
  // The reference moves into the global without an AddRef; the local pointer only borrows it. When
  // the host gives no manager the function ends before any bitmap is written, and the clean-up
  // later skips the group.
  g_pCommandManager = manager;
  if (!manager) return;

  // Stays alive to the end of the function, so that every LoadResString below runs inside it.
  CResHandleScope scope;
  ComPtr<ICommandGroup> group;
  {
    Bstr title(LoadResString(123)), toolTip(LoadResString(174)), hint(LoadResString(175));
    manager->CreateCommandGroup(kGroupId, title.b, toolTip.b, hint.b, kGroupPosition, group.Put());
  }
  if (!group) return;
  for (auto [option, value] : {std::pair{1L, 3L}, std::pair{2L, 5L}, std::pair{4L, 5L}, std::pair{8L, 5L}})
    group->SetOption(option, value);

  CString dataFolder = GetDataFolder();
  // The files have to be on disk before the icon calls below, which pass the host paths and not
  // images.
  for (const auto& b : kBitmaps) {
    CString path = dataFolder + b.file;
    qmCvJpegUtils::CreateDibBitmapFile(b.resource, path);
  }
  group->SetDocumentTypes(15);
  group->SetHideInMenus(VARIANT_FALSE);
  group->SetHideInToolbar(VARIANT_FALSE);
  {
    Bstr small(dataFolder + "/toolbar_part_small.bmp"), large(dataFolder + "/toolbar_part_big.bmp");
    group->SetSmallIconList(small.b);
    group->SetLargeIconList(large.b);
    Bstr smallIcon(dataFolder + "/halvory-flyout-small.bmp"), largeIcon(dataFolder + "/halvory-flyout-big.bmp");
    group->SetSmallMainIcon(smallIcon.b);
    group->SetLargeMainIcon(largeIcon.b);
  }
  for (const auto& item : kItems) {
    Bstr name(LoadResString(item.name)), hint(LoadResString(item.hint)), toolTip(LoadResString(item.toolTip));
    Bstr callback{CString(item.callback)}, enable{CString(item.enableCallback)};
    long index = 0;
    // The index that comes back is not kept; AddSpacer overwrites the same variable.
    group->AddCommandItem2(name.b, -1, hint.b, toolTip.b, item.image, callback.b, enable.b, item.userId, kItemOption,
                           &index);
    if (item.separatorAfter) group->AddSpacer(-1, &index);
  }
  VARIANT_BOOL ok = VARIANT_FALSE;
  // Comes after the icons and items, so the group is complete when it is activated. The result is
  // not looked at.
  group->Activate(&ok);
}

void qmoslApp::CleanupCommandManager() {
  // Only the group goes here; the manager's reference is kept for the destructor to release.
  if (g_pCommandManager) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    g_pCommandManager->RemoveCommandGroup(kGroupId, &ok);
  }
  CString dataFolder = GetDataFolder();
  for (const char* file : kBitmapsToDelete) {
    const CString path = dataFolder + file;
    // Only files the set-up could have written: a link or folder of that name stays.
    if (halvory::platform::IsRealFile(GetFileAttributes(path))) DeleteFile(path);
  }
  // The known bitmaps are deleted one by one above whatever the folder is called; the whole tree
  // goes only when the folder carries the suite's own name.
  if (IsDataFolderOfSuite(dataFolder)) DeleteFolderTree(dataFolder);
}

// ---- task panes ------------------------------------------------------------------------------

void qmoslApp::ReleaseSlotControl(Slot slot) {
  ControlSlot& s = m_slots[slot];
  // Deleting the driver gives back its reference to the control. The sink is disconnected but
  // kept; it is deleted when the slot is next opened or in the destructor.
  delete s.driver;
  s.driver = nullptr;
  if (s.sink) s.sink->Disconnect();
}

bool qmoslApp::AnyPaneOpen() const {
  // Both places are checked because neither covers the other: a pane without a slot is known only
  // here, and an older pane, once a newer one has opened, only in its slot.
  if (m_pTaskPaneView) return true;
  for (const auto& s : m_slots)
    if (s.view) return true;
  return false;
}

void qmoslApp::RestoreHostSetting() {
  if (ICorvane* host = GetCorvaneApp()) host->SetCommandInProgress(m_bSavedHostSetting ? VARIANT_TRUE : VARIANT_FALSE);
}

bool qmoslApp::DeleteSlotView(Slot slot) {
  ControlSlot& s = m_slots[slot];
  if (!s.view) return false;
  VARIANT_BOOL ok = VARIANT_FALSE;
  // The host deletes the pane while the slot's reference still keeps the object alive. Whatever it
  // answers in `ok`, the references go and the slot counts as empty.
  s.view->DeleteView(&ok);
  // Clears the newest-pane pointer only if it means this pane. With Sorvik opened first and
  // Dabrino second, closing Sorvik leaves the pointer on Dabrino.
  if (s.view == m_pTaskPaneView) {
    m_pTaskPaneView->Release();
    m_pTaskPaneView = nullptr;
  }
  s.view->Release();
  s.view = nullptr;
  return true;
}

namespace {

template <class Sink>
qmControlEventSink* MakeSink(IUnknown* control) {
  return control ? new Sink(control) : new Sink();
}

// The caller owns the result. There is no default case, so a compiler can warn when a kind is
// added to Slot and left out here.
qmControlEventSink* NewSinkFor(qmoslApp::Slot slot, IUnknown* control) {
  switch (slot) {
    case qmoslApp::kSlotSorvik: return MakeSink<qmSorvikEventSink>(control);
    case qmoslApp::kSlotNuvanta: return MakeSink<qmNuvantaEventSink>(control);
    case qmoslApp::kSlotTabrino: return MakeSink<qmTabrinoEventSink>(control);
    case qmoslApp::kSlotParolex: return MakeSink<qmParolexEventSink>(control);
    case qmoslApp::kSlotRavinta: return MakeSink<qmRavintaEventSink>(control);
    case qmoslApp::kSlotSelvora: return MakeSink<qmSelvoraEventSink>(control);
    case qmoslApp::kSlotDabrino: return MakeSink<qmDabrinoEventSink>(control);
    case qmoslApp::kSlotCount: break;
  }
  return nullptr;
}

}  // namespace

void qmoslApp::OpenInSlot(Slot slot, IDispatch* control, IUnknown* controlUnknown, IUnknown* hostUnknown, int tab,
                          event mode) {
  // The caller has already removed the older pane of this kind, but DeleteSlotView leaves driver
  // and sink alone, so both may still be set.
  ControlSlot& s = m_slots[slot];
  // A sink still connected to an older control of this kind must not be deleted under that
  // control's feet, and an older driver holds a reference: both go properly first.
  if (s.sink) {
    s.sink->Disconnect();
    delete s.sink;
    s.sink = nullptr;
  }
  delete s.driver;
  s.driver = NewDriver(control);
  s.sink = NewSinkFor(slot, controlUnknown);
  // Each control gets the host through call 1 before it is started. The sink is made first, and an
  // exception from a call leaves the slot filled, to be cleared by ClosePane or the next opening.
  CallControl(s.driver, 1, {Variant::Unknown(hostUnknown)});
  if (slot == kSlotParolex)
    CallControl(s.driver, 3, {Variant::Int(tab)});
  else if (slot == kSlotRavinta)
    // The mode travels as a number: a number dressed as an interface pointer would be taken
    // for an object by any code that copies or converts the argument.
    CallControl(s.driver, 2, {Variant::Int(LONG(mode))});
  else
    CallControl(s.driver, 2);
}

void qmoslApp::CreateTaskPaneView(CString bitmapPath, CString toolTip, CString progId, int toolIndex, event mode,
                                  bool viaDocumentCompare) {
  // The tool tip may be empty; an empty bitmap path or program id, or a negative index, ends the
  // call before the host is touched.
  if (bitmapPath.IsEmpty() || progId.IsEmpty() || toolIndex < 0) return;
  ICorvane* host = GetCorvaneApp();
  if (!host) return;
  // This control serves several modes, so the caller's tool tip is replaced: string 189 for
  // kModeSimplify, 190 for any other mode.
  if (toolIndex == kToolRavinta) {
    CResHandleScope scope;
    toolTip = LoadResString(mode == kModeSimplify ? 189 : 190);
  }
  // Saved only while none of the suite's panes is open: later panes would otherwise save the
  // value the first one set, and the host would keep it after the last pane has gone.
  if (!AnyPaneOpen()) {
    VARIANT_BOOL saved = VARIANT_FALSE;
    host->GetCommandInProgress(&saved);
    m_bSavedHostSetting = saved != VARIANT_FALSE ? 1 : 0;
  }
  host->SetUserPreferenceToggle(kHostToggleBeforePane, VARIANT_TRUE);

  ComPtr<ITaskpaneView> view;
  {
    Bstr bitmap(bitmapPath), tip(toolTip);
    // A failure leaves the panes already open, and m_pTaskPaneView, as they were.
    if (FAILED(host->CreateTaskpaneView2(bitmap.b, tip.b, view.Put()))) return;
  }
  if (m_pTaskPaneView) m_pTaskPaneView->Release();
  // Points to the new pane before the older one of the same kind is deleted further down, so
  // DeleteSlotView sees two different panes and does not drop this one.
  m_pTaskPaneView = view.Get();
  if (m_pTaskPaneView) m_pTaskPaneView->AddRef();

  ComPtr<IUnknown> control;
  ComPtr<IDispatch> dispatch;
  if (view) {
    Bstr id(progId), empty{CString()};
    view->AddControl(id.b, empty.b, control.Put());
    // A control without IDispatch leaves this null; its pane still opens, and the calls to it do
    // nothing.
    if (control) dispatch = control.As<IDispatch>();
  }
  ComPtr<IUnknown> hostUnknown;
  host->QueryInterface(IID_OF(IUnknown), reinterpret_cast<void**>(hostUnknown.Put()));
  // The change that RestoreHostSetting takes back once the last pane is closed.
  host->SetCommandInProgress(VARIANT_TRUE);

  // Three tools can also open as a tab of the Parolex control. Sorvik with viaDocumentCompare
  // gives tab 1 in kSlotParolex, without it kSlotSorvik and an unused tab of -1. The tab numbers
  // 0, 1, 2 and 8 equal the coordination ids in ClosePane.
  int tab = -1;
  Slot slot = kSlotCount;
  switch (toolIndex) {
    case kToolNuvanta:
      if (viaDocumentCompare) {
        tab = 2;
        slot = kSlotParolex;
      } else {
        slot = kSlotNuvanta;
      }
      break;
    case kToolSorvik:
      if (viaDocumentCompare) {
        tab = 1;
        slot = kSlotParolex;
      } else {
        slot = kSlotSorvik;
      }
      break;
    case kToolTabrino:
      if (viaDocumentCompare) {
        tab = 8;
        slot = kSlotParolex;
      } else {
        slot = kSlotTabrino;
      }
      break;
    case kToolParolex:
      tab = 0;
      slot = kSlotParolex;
      break;
    case kToolRavinta: slot = kSlotRavinta; break;
    case kToolSelvora: slot = kSlotSelvora; break;
    case kToolDabrino: slot = kSlotDabrino; break;
    default: break;
  }
  // Such a pane is held by m_pTaskPaneView alone, and CloseAllTools removes it if it is still the
  // newest.
  if (slot == kSlotCount) return;  // the pane keeps its control, unconnected and unstarted
  // A pane of this kind that is still open is closed first: one control of a kind at a time.
  DeleteSlotView(slot);
  m_slots[slot].view = view.Get();
  if (view) view->AddRef();
  // This kind does not go through OpenInSlot: it gets the host as IDispatch where the host has
  // one, otherwise as IUnknown, and its sink is made only after both calls, not before them.
  if (slot == kSlotDabrino) {
    ControlSlot& s = m_slots[kSlotDabrino];
    delete s.driver;
    s.driver = NewDriver(dispatch.Get());
    if (s.sink) {
      s.sink->Disconnect();
      delete s.sink;
      s.sink = nullptr;
    }
    IDispatch* hostDispatch = nullptr;
    host->QueryInterface(IID_OF(IDispatch), reinterpret_cast<void**>(&hostDispatch));
    Variant hostArg = hostDispatch ? Variant::Dispatch(hostDispatch) : Variant::Unknown(hostUnknown.Get());
    if (hostDispatch) hostDispatch->Release();
    CallControl(s.driver, 1, {hostArg});
    CallControl(s.driver, 2);
    s.sink = NewSinkFor(kSlotDabrino, control.Get());
    return;
  }
  OpenInSlot(slot, dispatch.Get(), control.Get(), hostUnknown.Get(), tab, mode);
}

// Picks the slot by tool, not by how the pane was opened: a Nuvanta comparison shown as a tab sits
// in kSlotParolex, so only kToolParolex closes its pane.
void qmoslApp::ClosePane(int toolIndex) {
  ICorvane* host = GetCorvaneApp();
  qmcvAdminInterface* admin = GetQMAdmin();
  Slot slot = kSlotCount;
  switch (toolIndex) {
    case kToolNuvanta: slot = kSlotNuvanta; break;
    case kToolSorvik: slot = kSlotSorvik; break;
    case kToolTabrino: slot = kSlotTabrino; break;
    case kToolRavinta: slot = kSlotRavinta; break;
    case kToolSelvora: slot = kSlotSelvora; break;
    case kToolDabrino: slot = kSlotDabrino; break;
    case kToolParolex: slot = kSlotParolex; break;
    default: break;
  }

  // Stays -1 for an unknown tool, which skips the coordination step. Nuvanta, Sorvik and Tabrino
  // are reset only while they are marked as running; the other four are reset each time.
  long coordinationId = -1;
  bool onlyWhenRunning = false;
  switch (toolIndex) {
    case kToolNuvanta: coordinationId = 2; onlyWhenRunning = true; break;
    case kToolSorvik: coordinationId = 1; onlyWhenRunning = true; break;
    case kToolTabrino: coordinationId = 8; onlyWhenRunning = true; break;
    case kToolRavinta: coordinationId = 5; break;
    case kToolSelvora: coordinationId = 4; break;
    case kToolDabrino: coordinationId = 6; break;
    case kToolParolex: coordinationId = 0; break;
    default: break;
  }
  // Needs both the admin object and the host; without them the pane below is still closed.
  if (coordinationId >= 0 && admin && host && (!onlyWhenRunning || admin->GetToolRunning(coordinationId))) {
    admin->UnSkipPlayBack(coordinationId, host);
    admin->ReSetToolRunning(coordinationId);
  }
  if (slot != kSlotCount) {
    ReleaseSlotControl(slot);
    // The Parolex pane can stand in for these three tools, so their controls are let go with it.
    // Their own panes are not deleted here.
    if (slot == kSlotParolex)
      for (Slot other : {kSlotSorvik, kSlotNuvanta, kSlotTabrino}) ReleaseSlotControl(other);
    // Only this kind's own pane goes: a newer pane of another control stays open.
    if (DeleteSlotView(slot) && !AnyPaneOpen()) RestoreHostSetting();
  }
}

void qmoslApp::CloseAllTools() {
  // Panes and controls go before the unloading below, so no slot still holds a driver on a control
  // when its tool is unloaded.
  for (int index : {kToolParolex, kToolSorvik, kToolNuvanta, kToolRavinta, kToolSelvora, kToolDabrino, kToolTabrino})
    ClosePane(index);
  // A pane whose control is of no kind of ours (or did not come up) goes as well.
  if (m_pTaskPaneView) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    m_pTaskPaneView->DeleteView(&ok);
    m_pTaskPaneView->Release();
    m_pTaskPaneView = nullptr;
    // While this pane was open, AnyPaneOpen kept ClosePane from giving the setting back, so it is
    // done here.
    RestoreHostSetting();
  }
  UnloadToolAddIn(kToolParolex);
  UnloadToolAddIn(kToolSorvik);
  UnloadToolAddIn(kToolNuvanta);
  // Tolvane, Weltham, Lumetra, Mirelle and Folquin have no slot, so unloading is all they need.
  UnloadToolModule(kToolTolvane);
  UnloadToolModule(kToolWeltham);
  UnloadToolAddIn(kToolRavinta);
  UnloadToolAddIn(kToolSelvora);
  UnloadToolAddIn(kToolDabrino);
  UnloadToolModule(kToolLumetra);
  UnloadToolModule(kToolMirelle);
  UnloadToolAddIn(kToolTabrino);
  UnloadToolAddIn(kToolFolquin);
}

// ---- report packages -------------------------------------------------------------------------

void qmoslApp::CleanReportPackages() {
  const std::string temp = GetTempFolder().str();
  for (const WIN32_FIND_DATA& e : halvory::platform::FolderEntries(temp)) {
    // Only real folders: a link named like a package is never followed.
    if (std::string_view(e.cFileName).rfind("PKG", 0) != 0 || !halvory::platform::IsRealFolder(e.dwFileAttributes))
      continue;
    CString folder(temp + e.cFileName);  // the temporary folder ends in its separator
    // The name alone is not enough: a PKG folder without a report index is left as it is.
    if (!FolderHasReportIndex(folder)) continue;
    std::vector<CString> files, folders;
    CollectFolderTree(folder, files, folders);
    // RemoveDirectory takes only empty folders, so the files go first and then the folders from
    // the back of the list, a subfolder before the parent listed ahead of it: "A", "A/B" is
    // removed as "A/B", "A". A file that cannot be deleted keeps its folders in place, and the
    // loop goes on with the next package.
    for (const auto& f : files) DeleteFile(f);
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) RemoveDirectory(*it);
    RemoveDirectory(folder);
  }
}
