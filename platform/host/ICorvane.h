// The host application. One object per process; every tool reaches the host through it.
// Requests answer through out values the caller presets: a failed request leaves them.
#pragma once

#include "platform/com/ComBase.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"
#include "platform/host/HostTypes.h"

struct IModelDoc;
struct IModelDoc2;
struct IEnumDocuments2;
struct IFrame;
struct IFeature;

// The running application registers itself in the running-object table under this class and
// the ProgID "Corvane.Application" when it starts, and revokes it when it shuts down.
constexpr CLSID CLSID_CorvaneApplication = {0x3c1f9a52, 0x7b0e, 0x4d2c, {0x9a, 0x61, 0x2e, 0x48, 0xd7, 0x15, 0xc0, 0x3b}};
inline constexpr const char* kCorvaneApplicationProgId = "Corvane.Application";

struct ICorvane : IUnknown {
  HALVORY_IID("{92BB3E30-4441-4A2A-B1A6-4636E92BA690}")

  // Documents. Open by full path; `type` is the document type (1 part, 2 assembly,
  // 3 drawing; 0 takes it from the extension); `options` are OpenOptions bits. An already
  // open document is answered again (warning kFileAlreadyOpen) and activated.
  virtual HRESULT OpenDoc6(BSTR path, long type, long options, BSTR configuration, long* errors,
                           long* warnings, IModelDoc2** doc) = 0;
  // Loads any file the host reads (model files and .step/.stp/.iges/.igs/.brep) and makes it
  // the active document; `arguments` is reserved and may be empty.
  virtual HRESULT LoadFile4(BSTR path, BSTR arguments, VARIANT_BOOL* ok) = 0;
  virtual HRESULT NewDocument(long type, IModelDoc2** doc) = 0;
  // Closes the document named by title or full path; unsaved changes are discarded.
  virtual HRESULT CloseDoc(BSTR titleOrPath) = 0;
  virtual HRESULT CloseAllDocuments(VARIANT_BOOL includeUnsaved, VARIANT_BOOL* ok) = 0;
  // Activates the document named by title (with or without extension) or full path.
  virtual HRESULT ActivateDoc3(BSTR titleOrPath, VARIANT_BOOL silent, long* errors,
                               IModelDoc2** doc) = 0;
  virtual HRESULT GetActiveDoc(IModelDoc** doc) = 0;
  virtual HRESULT GetActiveDoc2(IModelDoc2** doc) = 0;
  virtual HRESULT EnumDocuments2(IEnumDocuments2** documents) = 0;
  virtual HRESULT GetDocumentCount(long* count) = 0;

  // Language, versions.
  virtual HRESULT GetCurrentLanguage(BSTR* language) = 0;
  virtual HRESULT RevisionNumber(BSTR* revision) = 0;
  virtual HRESULT GetVersion(long* major, long* minor, long* servicePack) = 0;

  // The application's modeller and math factory: new objects, one reference for the caller.
  virtual HRESULT GetModeler(struct IModeler** modeler) = 0;
  virtual HRESULT GetMathUtility(struct IMathUtility** utility) = 0;

  // User preferences by numeric id; ids never set answer their defaults.
  virtual HRESULT GetUserPreferenceToggle(long id, VARIANT_BOOL* value) = 0;
  virtual HRESULT SetUserPreferenceToggle(long id, VARIANT_BOOL value) = 0;
  virtual HRESULT GetUserPreferenceIntegerValue(long id, long* value) = 0;
  virtual HRESULT SetUserPreferenceIntegerValue(long id, long value, VARIANT_BOOL* ok) = 0;
  virtual HRESULT GetUserPreferenceDoubleValue(long id, double* value) = 0;
  virtual HRESULT SetUserPreferenceDoubleValue(long id, double value, VARIANT_BOOL* ok) = 0;
  virtual HRESULT GetUserPreferenceStringValue(long id, BSTR* value) = 0;
  virtual HRESULT SetUserPreferenceStringValue(long id, BSTR value, VARIANT_BOOL* ok) = 0;

  // The macro being recorded: each call appends one line.
  virtual HRESULT RecordLine(BSTR line, VARIANT_BOOL* ok) = 0;
  virtual HRESULT GetRecordedLineCount(long* count) = 0;
  virtual HRESULT GetRecordedLine(long index, BSTR* line) = 0;

  // Main window, status bar, working folder, messages to the user.
  virtual HRESULT GetFrame(IFrame** frame) = 0;
  virtual HRESULT SetCurrentWorkingDirectory(BSTR folder) = 0;
  virtual HRESULT GetCurrentWorkingDirectory(BSTR* folder) = 0;
  // Shows a message box (MessageIcon, MessageButtons) answered by the user agent; `answer`
  // receives a MessageAnswer.
  virtual HRESULT SendMsgToUser2(BSTR message, long icon, long buttons, long* answer) = 0;

  // Menus of the main window by document type; `text` is a menu path ("item@parent").
  virtual HRESULT AddMenu(long docType, BSTR text, long position, long* result) = 0;
  virtual HRESULT AddMenuItem(long docType, BSTR text, long position, BSTR callback,
                              long* result) = 0;
  virtual HRESULT RemoveMenu(long docType, BSTR text, BSTR callback, VARIANT_BOOL* ok) = 0;
  virtual HRESULT AddToolbar(BSTR moduleName, BSTR title, long smallBitmap, long largeBitmap,
                             long menuPosition, long docTypes, long* toolbarId) = 0;
  virtual HRESULT AddToolbarItem(BSTR moduleName, long toolbarId, long index, BSTR callback,
                                 VARIANT_BOOL* ok) = 0;
  virtual HRESULT RemoveToolbar(BSTR moduleName, long toolbarId, VARIANT_BOOL* ok) = 0;

  // Add-ins by library path: loads the library and calls its InitUserDLL3 with this
  // application; unloading calls ExitUserDLL and frees it. `result` 0 on success, 1 failure.
  virtual HRESULT LoadAddIn(BSTR path, long* result) = 0;
  virtual HRESULT UnloadAddIn(BSTR path, long* result) = 0;
  // Type libraries an add-in hands over (kept as a list of paths).
  virtual HRESULT AddTypeLibraries(long count, BSTR* paths, VARIANT_BOOL* ok) = 0;

  // An add-in registers its automation object under its ProgID (with the module handle of
  // its resources); `cookie` receives the number that names it from then on (1, 2, ...).
  virtual HRESULT SetAddInCallbackInfo(BSTR progId, long moduleHandle, IDispatch* addIn,
                                       long* cookie) = 0;
  // The automation object an add-in registered, by ProgID (case ignored).
  virtual HRESULT GetAddInObject(BSTR progId, IDispatch** addIn) = 0;
  // The add-in call-back request: `arguments` is an array variant of six texts (first
  // number, text, second number, text, the add-in's cookie, the method name). The host calls
  // that method of the add-in with the cookie, by name, with the first four as (long, BSTR,
  // long, BSTR), and puts its answer into `result` (VT_BOOL true when the method answers
  // nothing). Unknown cookies and methods fail and leave `result`.
  virtual HRESULT CallBack(long request, VARIANT* arguments, VARIANT* result) = 0;

  // What add-ins show (platform/host/ICommandManager.h, ITaskpaneView.h). The command manager
  // of the add-in with the cookie SetAddInCallbackInfo gave it; null for an unknown cookie.
  virtual HRESULT GetCommandManager(long cookie, struct ICommandManager** manager) = 0;
  // A new task pane with a tab bitmap file and a tool tip.
  virtual HRESULT CreateTaskpaneView2(BSTR bitmapPath, BSTR toolTip, struct ITaskpaneView** view) = 0;
  // Set while an add-in runs a command of its own in a pane (false at start).
  virtual HRESULT GetCommandInProgress(VARIANT_BOOL* value) = 0;
  virtual HRESULT SetCommandInProgress(VARIANT_BOOL value) = 0;
  // The host's help: opens a help file at a topic number (recorded as an HTML Help request).
  virtual HRESULT ShowHelp(BSTR helpFile, long topic) = 0;
  // The host's open-file dialog, asked of the user: a title (empty: the host's own), the
  // initial file and a filter ("Parts (*.crvprt)|*.crvprt||") go in; *openOptions goes in and
  // comes back as the user left it; the chosen path comes back in *fileName with the chosen
  // configuration (empty: the file's own) and the name the dialog shows (the file's name).
  // An empty *fileName when the user cancelled (the other outs then stay as they were).
  virtual HRESULT GetOpenFileName2(BSTR title, BSTR initialFileName, BSTR filter, long* openOptions,
                                   BSTR* configName, BSTR* displayName, BSTR* fileName) = 0;

  // A property-manager page (platform/host/IPropertyManagerPage2.h) on the active document.
  // `handler` must answer IPropertyManagerPage2Handler3; the host keeps one reference on it
  // until the page object goes. *errors 0 on success, 1 when the handler is missing or wrong.
  virtual HRESULT CreatePropertyManagerPage(BSTR title, long options, IDispatch* handler,
                                            long* errors,
                                            struct IPropertyManagerPage2** page) = 0;

  // User-unit objects bound to no document (platform/host/IUserUnit.h): type 0 length, 1 angle,
  // a new object on each request, following the application's unit preferences; a value set on
  // one holds for that object only. Other types fail with E_INVALIDARG.
  virtual HRESULT IGetUserUnit(long unitType, struct IUserUnit** unit) = 0;
  virtual HRESULT GetUserUnit(long unitType, IDispatch** unit) = 0;

  // The balloon tip: shown at a screen point with its anchor (the corner or side the tip
  // points from), title, text and icon (0 none, 1 information, 2 warning, 3 error); a picture
  // file, a link text with its command and argument, the key of a "do not show again" switch
  // and options may be left empty or 0. Showing replaces the tip shown; hiding with none shown
  // does nothing.
  virtual HRESULT ShowBubbleTooltipAt2(long x, long y, long anchor, BSTR title, BSTR text, long icon,
                                       BSTR pictureFile, BSTR linkText, long linkCommand,
                                       long linkArgument, BSTR hideKey, long options) = 0;
  virtual HRESULT HideBubbleTooltip() = 0;

  // Runs a command of the host's user interface by number, its window titled `title` (may be
  // empty). 620 saves the active document (a never-saved one through the save-as chooser):
  // *ok false when there is none, the user cancelled or the save failed. -1 runs nothing and
  // answers true. Other commands are recorded and answer true.
  virtual HRESULT RunCommand(long command, BSTR title, VARIANT_BOOL* ok) = 0;

  // A new document made from a template file: a drawing template (a drawing file, ".crvdrwt")
  // gives an untitled drawing ("Draw<n>") with the template's sheets, made active. Paper size
  // code 12 gives its first sheet the paper width x height (metres, both above 0); other codes
  // keep the template's paper. Null (S_FALSE) when the template cannot be read or is no drawing.
  virtual HRESULT NewDocument2(BSTR templatePath, long paperSize, double width, double height,
                               IModelDoc2** doc) = 0;
  // Whether documents of a type (1 part, 2 assembly, 3 drawing) open visible (all do at start):
  // a document opened while its type is set invisible opens with its visibility flag 0.
  virtual HRESULT DocumentVisible(VARIANT_BOOL visible, long type) = 0;
  virtual HRESULT GetDocumentVisible(long type, VARIANT_BOOL* visible) = 0;
  // The object that carries a hole-wizard definition from one hole to another (below): a new
  // object, one reference for the caller.
  virtual HRESULT GetHoleWizardTransfer(struct IHoleWizardTransfer** transfer) = 0;
};

// Status codes of IHoleWizardTransfer::TransferDefinition.
enum HoleWizardTransferStatus : long {
  kHoleTransferDone = 0,
  kHoleTransferNotWizardHoles = 1,  // a feature is missing or is no "HoleWzd"
  kHoleTransferBadOptions = 2,      // options other than 0
  kHoleTransferRefused = 3,         // the target's part could not be made with it
};

struct IHoleWizardTransfer : IUnknown {
  HALVORY_IID("{6D2F0B7A-3C8E-4A91-B5E4-0F7A92C1D638}")
  // Gives `target` the hole-wizard definition of `source` (hole type, end condition, texts,
  // every dimension and the options; its placement and references stay its own) and rebuilds
  // the target's part, as a definition change does. `options` must be 0. *status (preset by the
  // caller) receives a HoleWizardTransferStatus; anything but 0 leaves the target, its part and
  // its document as they were.
  virtual HRESULT TransferDefinition(IFeature* source, IFeature* target, long options, long* status) = 0;
};

// The host's command-record interface; its first method appends one line to the recorded
// macro (the same list as ICorvane::RecordLine).
struct ICommandRecord : IUnknown {
  HALVORY_IID("{FB4CE154-577A-4B17-8323-046FA0549089}")
  virtual HRESULT RecordCommand(BSTR text) = 0;
};

// Status bar of the main window.
struct IStatusBar : IUnknown {
  HALVORY_IID("{D21E26B6-7CF4-44CB-85B5-06C59015931D}")
  virtual HRESULT SetText(BSTR text) = 0;
  virtual HRESULT GetText(BSTR* text) = 0;
};

// The host's main window.
struct IFrame : IUnknown {
  HALVORY_IID("{DE3015A7-5FA6-43B3-A180-22886D82C564}")
  virtual HRESULT GetStatusBar(IStatusBar** bar) = 0;
  virtual HRESULT AddMenu(BSTR text, long position, VARIANT_BOOL* ok) = 0;
  // An empty item adds a separator to `parent`.
  virtual HRESULT AddMenuItem(BSTR parent, BSTR item, long position, BSTR callback,
                              VARIANT_BOOL* ok) = 0;
  virtual HRESULT GetMenuItemCount(long* count) = 0;
  // Menu entries as added: full path text ("item@parent", "" for separators) and callback.
  virtual HRESULT GetMenuItem(long index, BSTR* path, BSTR* callback) = 0;
  // The application's main window (a headless top-level window, 1280 x 1024 at the origin,
  // shown): its handle as a long. Its placement is read and written with the plain window
  // calls GetWindowPlacement / SetWindowPlacement.
  virtual HRESULT GetHWnd(long* window) = 0;
};

// Open documents, in the order they were opened.
struct IEnumDocuments2 : IUnknown {
  HALVORY_IID("{6D1F4010-2D20-400A-AA38-B765D63E2E0D}")
  virtual HRESULT Next(ULONG count, IModelDoc** documents, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumDocuments2** copy) = 0;
};
