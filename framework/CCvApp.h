// The application object every deliverable derives its own from. A deliverable keeps exactly
// one, in a process-wide pointer of its own; the object hears the host's application events,
// keeps one document wrapper per open host document of the kinds the deliverable follows, and
// knows which of them is current.
//
// Everything here runs on the host's user-interface thread. An event handler can delete
// wrappers (and the application-destroy event the whole object), so a walk over the document
// list must not call anything that can pump host events.
#pragma once

#include <list>

#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CString.h"
#include "platform/win/WinTypes.h"

struct ICorvane;
struct IDispatch;
struct IModelDoc;
struct IFrame;
struct IStatusBar;
class CCvModelDoc;
class cvxAppEvents;
class qmcvAdminInterface;

// The size of the file in whole kilobytes (the low 32 bits of its size), opened for reading
// with sharing allowed; 0 when it cannot be opened.
int FileSizeInKilobytes(const CString& path);

// A language resource library loaded for a tool or program: the library at path (none for an
// empty path), or null after "<shown> : Resource dll could not be loaded" in a message box
// with an OK button.
HMODULE LoadResourceLibraryOrSay(const CString& path, const CString& shown);

class CCvApp {
 public:
  // The document list owns its wrappers, in the order they became known (head first).
  using DocList = std::list<CCvModelDoc*>;

  CCvApp();
  virtual ~CCvApp();

  // --- Lifecycle and the document list -----------------------------------------------------

  // Keeps the host application (one reference), connects the application sink and takes the
  // coordination object. A deriving Init calls this first, then loads what it owns and ends
  // with AddOpenDocs.
  virtual bool Init(ICorvane* app);
  // Destroys every wrapper (through OnDocDestroyNotify), drops the sink and the host, and
  // deletes this object. Not to be overridden.
  virtual void Terminate();

  // Wrapper factories: a new wrapper of the deliverable's own class on the document, or null
  // for a document kind the deliverable does not follow. The wrapper takes over the
  // document's reference; the factory neither lists it nor calls SetApp.
  virtual CCvModelDoc* CreateNewDoc(IModelDoc* doc) const = 0;
  virtual CCvModelDoc* CreateNewAssemblyDoc(IModelDoc* doc) const = 0;
  virtual CCvModelDoc* CreateNewDrawingDoc(IModelDoc* doc) const = 0;
  // The deliverable's module base name (no build suffix, no extension).
  virtual CString GetModuleBaseName();

  // Notifications. An override that keeps the framework's document tracking calls the base
  // and returns its result; an OnDocDestroyNotify override must end with the base call.
  virtual int OnDocOpenNotify(const CString& fileName);
  virtual int OnDocNewNotify(IDispatch* document, long type);
  virtual int OnAppDestroyNotify();
  virtual int OnActiveDocChangeNotify();
  virtual int OnDocDestroyNotify(CCvModelDoc* doc);

  // The wrapper of a document, made when missing. Takes over one reference on doc: a new
  // wrapper keeps it, otherwise it is released here. Invisible or locked documents yield null.
  CCvModelDoc* GetOrCreateDoc(IModelDoc* doc);
  CCvModelDoc* SetCurrentDoc(IModelDoc* doc);
  // Lookups by IModelDoc pointer identity (pass the IModelDoc interface, never another one).
  CCvModelDoc* FindDoc(IModelDoc* doc);
  CCvModelDoc* FindDocByPath(CString path, CString configuration);
  CCvModelDoc* FindDocByTitle(CString path);
  void AddOpenDocs();
  // The wrapper of the host's active document; never creates one.
  CCvModelDoc* GetActiveDoc();

  ICorvane* GetCorvaneApp();
  HMODULE GetResourceHandle();
  qmcvAdminInterface* GetQMAdmin();

  CCvModelDoc* GetCurrentDoc() const { return m_pCurrentDoc; }
  const DocList& GetDocList() const { return m_docList; }
  // The loader keeps the cookie the host gave the add-in here; the framework never reads it.
  long GetAddinCookie() const { return m_lAddinCookie; }
  void SetAddinCookie(long cookie) { m_lAddinCookie = cookie; }
  long GetToolbarId() const { return m_lToolbarId; }

  // --- Application services (CvAppServices.cpp, CvAppMenus.cpp) -----------------------------

  // Opening files silently; errors/warning as the tools' shared codes (0, -1, 3, 4, 7, 8, 28).
  CCvModelDoc* OpenPartDoc(CString path, int* errors, int* warning, CString configuration,
                           bool keepInBackground);
  CCvModelDoc* OpenDoc(CString path, int* errors, int* warning, CString configuration);
  void ActivateDoc(CCvModelDoc* doc);
  void ActivateDocAndFocus(CCvModelDoc* doc);

  // The document a macro names: a text without a folder separator (either kind) is the title
  // of an open document, completed with its type's extension; any other text is a file that
  // must exist, opened silently (as a part only when partsOnly: other files go to the host's
  // loader), from a temporary copy when the file is open in another configuration or another
  // file of its name is open, or found open in that configuration. `code` 0, 17 (not found or
  // not opened; also an opening that reported errors) or 29 (the configuration cannot be
  // activated); the document comes back only with 0.
  CCvModelDoc* OpenNamedDocument(const CString& given, const CString& configuration, bool partsOnly, long& code);

  // Temporary copies and names.
  int MakeUniqueFileName(CString& path, CString& suffix);
  int CheckIfDocWithSameNameExists(CString path, CString configuration);
  int DeleteTempCopiedFiles();
  int GetFileSize(CString path);

  // Menus and toolbar.
  CString AddMenu(int docType, CString parent, CString& name, int position);
  CString AddMenuItem(int docType, CString parent, CString item, int position, CString hint,
                      CString function, CString updateFunction);
  int RemoveMenu(int docType, CString text);
  bool MenuPathExists(CString path);
  void AddToolbar(CString first, CString second, UINT smallBitmapId, UINT largeBitmapId,
                  int third, int fourth);
  void AddToolbarItem(int index, CString module, UINT tooltipId, CString function,
                      CString updateFunction);
  void RemoveToolbar(CString text);

  // Host state and other requests.
  int SetStatusBarText(IStatusBar*& statusBar, CString text);
  void SetCurrentWorkingDirectory(CString path);
  void GetUserPreferenceIntegerValue(int id, long* value);
  int LoadAddIn(CString path);
  int UnloadAddIn(CString path);
  void RecordToolCommand(CString text);
  // The host's frame; the caller releases it.
  IFrame* GetFramePtr();

  // Enable tests and active-document queries.
  int GetActiveDocType();
  CString GetActiveDocName(bool path);
  int IsAnyDocActive();
  int IsSketchActive();
  bool IsActiveDocLocked();
  bool HasActiveDocLockFlag();
  int IsActiveAssemblyEmpty();

  // --- Resource library and language (CvAppResources.cpp) ----------------------------------

  CString GetCurrentLanguage();
  bool LoadResourceDll();
  // The tools' load of their language resource library in Init: the library at path (none for
  // an empty path) becomes the application's resource module in place of the one held. When it
  // cannot be loaded, "<shown> : Resource dll could not be loaded" in a message box (OK button)
  // and false; the module held stays.
  bool LoadToolResourceLibrary(const CString& path, const CString& shown);
  // Defined with the application object (CCvApp.cpp): its destructor relies on it.
  bool FreeResourceDll();

 protected:
  CCvModelDoc* m_pCurrentDoc = nullptr;
  DocList m_docList;
  cvxAppEvents* m_pAppEvents = nullptr;
  ICorvane* m_pCorvaneApp = nullptr;
  long m_lAddinCookie = 0;
  HMODULE m_hResource = nullptr;
  long m_lToolbarId = 0;
  CBitmap m_bmpSmallToolbar;
  CBitmap m_bmpLargeToolbar;
  qmcvAdminInterface* m_pQMAdmin = nullptr;

 private:
  // Makes the library, just loaded, the resource module in place of the one held.
  void UseResourceLibrary(HMODULE library);
  CCvApp(const CCvApp&) = delete;
  CCvApp& operator=(const CCvApp&) = delete;
};
