/*
 * Runs the host's application object: it opens, imports, creates, activates and closes documents,
 * loads add-in libraries and answers automation calls on preferences, menus, messages and the
 * frame window. OpenDoc6 and LoadFile4 go through Open, which reuses a document open under the
 * same path or passes the file to OpenHostFile or OpenImport. The result joins m_documents, which
 * owns it, while m_active is a plain pointer into that list. CloseDocument removes a document,
 * chooses the next active one and sweeps up models nothing refers to. Shutdown takes everything
 * down in a fixed order, once.
 */
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/HostAddInUi.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"
#include "platform/host/app/HostUserAgent.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/RunningObjects.h"
#include "platform/host/IMathUtility.h"
#include "platform/host/IModeler.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/MessageQueue.h"
#include "platform/win/Registry.h"

namespace halvory::host {
namespace {

namespace fs = std::filesystem;


// Preferences the host answers before anyone sets them. Unlisted ids answer false, 0, 0.0
// and "".
const std::map<long, bool>& DefaultToggles() {
  // A local static is built on the first call and shared afterwards. These tables are never
  // written: a value that a client sets goes into the application's own maps, which are looked at
  // first.
  static const std::map<long, bool> m = {{3, true}, {32, true}, {33, true}, {97, true}, {111, false}, {197, true}};
  return m;
}
const std::map<long, long>& DefaultIntegers() {
  // 6: angle unit (0 degrees); 7: length unit (0 mm); 8: decimal places; 105: the highlight
  // colour (0x00BBGGRR, red). 99: the background colour of pictures (a COLORREF, 0x00BBGGRR),
  // white as the host's pictures are drawn. 50 and 52: the fraction denominator and the angle
  // decimal places of the application's unit objects (HostUserUnits.h).
  static const std::map<long, long> m = {{6, 0}, {7, 0}, {8, 2}, {50, 16}, {52, 2}, {99, 0xFFFFFF}, {105, 255}};
  return m;
}
// 4, 5: spin steps of length boxes in metres (metric, inch documents); 6: of angle boxes in
// radians (HostPropertyManager's SpinPreference).
const std::map<long, double>& DefaultDoubles() {
  // 0.01 m is 10 mm, 0.00254 m is a tenth of an inch, and 0.01745... rad is one degree (pi / 180).
  static const std::map<long, double> m = {{4, 0.01}, {5, 0.00254}, {6, 0.017453292519943295}};
  return m;
}

// Walks a snapshot of the document list taken when the enumerator is made. It holds references, so
// documents closed in the meantime stay valid objects and are still handed out, and documents
// opened later do not appear.
class DocumentEnum final : public com::ComObject<IEnumDocuments2> {
 public:
  explicit DocumentEnum(std::vector<ComPtr<HostDocument>> docs, size_t pos = 0)
      : m_docs(std::move(docs)), m_pos(pos) {}
  // Hands out up to count documents from the current position, each with a reference the caller
  // must release. With 3 documents and count 2, the first call gives 2 and S_OK, the second gives
  // 1 and S_FALSE, so a caller should go by fetched for the last batch.
  HRESULT Next(ULONG count, IModelDoc** documents, ULONG* fetched) override {
    HOST_REQUEST("IEnumDocuments2::Next");
    if (!documents) return E_POINTER;
    ULONG n = 0;
    while (n < count && m_pos < m_docs.size()) {
      documents[n] = m_docs[m_pos++]->AsModelDoc();
      documents[n]->AddRef();
      ++n;
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    // The position is capped at the end, so skipping too far leaves an enumerator that yields
    // nothing until Reset.
    m_pos = std::min(m_docs.size(), m_pos + count);
    return m_pos < m_docs.size() ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    HOST_REQUEST("IEnumDocuments2::Reset");
    m_pos = 0;
    return S_OK;
  }
  // The copy shares the documents but has its own position, starting where this one stands now.
  HRESULT Clone(IEnumDocuments2** copy) override {
    if (!copy) return E_POINTER;
    *copy = new DocumentEnum(m_docs, m_pos);
    return S_OK;
  }

 private:
  std::vector<ComPtr<HostDocument>> m_docs;
  size_t m_pos;
};

}  // namespace

// The frame keeps one: outside the unnamed namespace like the frame itself.
class HostStatusBar final : public com::ComObject<IStatusBar> {
 public:
  explicit HostStatusBar(HostApplication* app) : m_app(app) {}
  // The application calls this through the frame when it goes away. A client may still hold the
  // status bar then, and its calls answer E_UNEXPECTED instead of reaching a dead application.
  void Detach() { m_app = nullptr; }
  HRESULT SetText(BSTR text) override {
    HOST_REQUEST("IStatusBar::SetText");
    if (!m_app) return E_UNEXPECTED;
    m_app->SetStatusText(Str(text));
    return S_OK;
  }
  HRESULT GetText(BSTR* text) override {
    HOST_REQUEST("IStatusBar::GetText");
    if (!text) return E_POINTER;
    if (!m_app) return E_UNEXPECTED;
    *text = SysAllocStringFrom(m_app->StatusText());
    return S_OK;
  }

 private:
  HostApplication* m_app;
};

// The main window and its status bar as clients see them. The application owns the frame and the
// frame points back without a reference, which avoids a cycle; Detach clears that pointer because
// a client's reference can keep the frame alive longer than the application.
class HostFrame final : public com::ComObject<IFrame> {
 public:
  explicit HostFrame(HostApplication* app)
      : m_app(app), m_bar(ComPtr<HostStatusBar>::Attach(new HostStatusBar(app))), m_wnd(std::make_unique<CWnd>()) {
    m_wnd->Create(nullptr, "Corvane", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, CRect(0, 0, 1280, 1024), nullptr, 0);
    // The frame is the thread's main window and, at start, the foreground window.
    platform::SetThreadMainWindow(m_wnd->GetSafeHwnd());
    ::SetForegroundWindow(m_wnd->GetSafeHwnd());
  }
  ~HostFrame() override {
    if (m_wnd) m_wnd->DestroyWindow();
  }
  void Detach() {
    m_app = nullptr;
    m_bar->Detach();
  }
  HRESULT GetHWnd(long* window) override {
    HOST_REQUEST("IFrame::GetHWnd");
    if (!window) return E_POINTER;
    if (!m_app) return E_UNEXPECTED;
    *window = long(reinterpret_cast<std::intptr_t>(m_wnd->GetSafeHwnd()));
    return S_OK;
  }
  HRESULT GetStatusBar(IStatusBar** bar) override {
    HOST_REQUEST("IFrame::GetStatusBar");
    if (!bar) return E_POINTER;
    if (!m_app) return E_UNEXPECTED;
    *bar = m_bar.Get();
    (*bar)->AddRef();
    return S_OK;
  }
  HRESULT AddMenu(BSTR text, long position, VARIANT_BOOL* ok) override {
    HOST_REQUEST("IFrame::AddMenu");
    if (!m_app) return E_UNEXPECTED;
    // Goes into the application's menu list with an empty callback and the last flag true, which
    // is how a menu differs from an item there. The document type is 0 and the position is not
    // used.
    m_app->AddFrameMenu({0, Str(text), "", true});
    if (ok) *ok = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT AddMenuItem(BSTR parent, BSTR item, long position, BSTR callback, VARIANT_BOOL* ok) override {
    HOST_REQUEST("IFrame::AddMenuItem");
    if (!m_app) return E_UNEXPECTED;
    std::string p = Str(parent), i = Str(item);
    // Items are stored as item@parent: item "Open" under "File" becomes "Open@File", and without a
    // parent it stays "Open". An empty item gives an empty text whatever the parent is.
    std::string full = i.empty() ? std::string() : (p.empty() ? i : i + "@" + p);
    m_app->AddFrameMenu({0, full, Str(callback), false});
    if (ok) *ok = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT GetMenuItemCount(long* count) override {
    HOST_REQUEST("IFrame::GetMenuItemCount");
    if (!count) return E_POINTER;
    if (!m_app) return E_UNEXPECTED;
    HOST_ANSWER(count);
    *count = long(m_app->Menus().size());
    return S_OK;
  }
  HRESULT GetMenuItem(long index, BSTR* path, BSTR* callback) override {
    HOST_REQUEST("IFrame::GetMenuItem");
    if (!path || !callback) return E_POINTER;
    if (!m_app) return E_UNEXPECTED;
    // The sign is tested first, because a negative index cast to size_t would become a huge
    // number.
    if (index < 0 || size_t(index) >= m_app->Menus().size()) return E_INVALIDARG;
    *path = SysAllocStringFrom(m_app->Menus()[index].text);
    *callback = SysAllocStringFrom(m_app->Menus()[index].callback);
    return S_OK;
  }

 private:
  HostApplication* m_app;
  ComPtr<HostStatusBar> m_bar;
  std::unique_ptr<CWnd> m_wnd;
};

// Attach takes over the reference the new object starts with, so the returned pointer is its sole
// owner.
ComPtr<HostApplication> CreateHostApplication() { return ComPtr<HostApplication>::Attach(new HostApplication); }

// The event connection point is added first, so that clients can subscribe as soon as they can
// reach the object. Entering the running objects table comes last, when the frame and the working
// directory are in place.
HostApplication::HostApplication() : m_points(static_cast<IConnectionPointContainer*>(this)) {
  m_points.Add(kAppEventsIID);
  m_frame = ComPtr<HostFrame>::Attach(new HostFrame(this));
  std::error_code ec;
  // The error_code form does not throw when the current directory cannot be read; the working
  // directory is then empty.
  m_workingDirectory = fs::current_path(ec).string();
  // Weak: the table must not keep the application alive; Shutdown takes the entry out.
  com::RegisterActiveObject(static_cast<ICorvane*>(this), CLSID_CorvaneApplication, kCorvaneApplicationProgId,
                            ACTIVEOBJECT_WEAK, &m_runningCookie);
}

HostApplication::~HostApplication() {
  // Does nothing if the owner has already called Shutdown. The frame is detached only afterwards,
  // so add-ins can still use it while they are being closed down.
  Shutdown();
  m_frame->Detach();
}

void HostApplication::Fire(DISPID id, std::initializer_list<com::Variant> args) {
  m_points.Fire(kAppEventsIID, id, args);
}

void HostApplication::Shutdown() {
  // The flag is set before any work, so a call that comes back in from an event handler or from an
  // add-in's exit function returns at once.
  if (m_shutDown) return;
  m_shutDown = true;
  if (m_runningCookie) RevokeActiveObject(m_runningCookie, nullptr);
  m_runningCookie = 0;
  // Add-ins hear the destroy event first, while every document is still open.
  Fire(kAppEventDestroy);
  // The host lets go of the add-ins' automation objects before asking them to go: an add-in
  // refuses to be unloaded while someone else holds its object.
  m_addInObjects.clear();
  // Add-ins go in the reverse order of loading. Each entry leaves the list before its exit
  // function runs, so a call from there no longer finds it. The answer of ExitUserDLL is not
  // looked at here, unlike in UnloadAddIn: at shutdown an add-in cannot refuse.
  while (!m_addIns.empty()) {
    AddIn a = m_addIns.back();
    m_addIns.pop_back();
    using ExitFn = int (*)();
    if (auto exitFn = reinterpret_cast<ExitFn>(dlsym(a.module, "ExitUserDLL"))) exitFn();
    dlclose(a.module);
  }
  while (!m_documents.empty()) CloseDocument(m_documents.back().Get());
}

std::vector<std::string> HostApplication::AddIns() const {
  std::vector<std::string> r;
  for (const auto& a : m_addIns) r.push_back(a.path);
  return r;
}

// Takes a class id in braces or a ProgID, finds the library registered for it and loads that
// through LoadAddIn. On false, m_lastError holds the reason.
bool HostApplication::LoadAddInByClass(const std::string& classText) {
  CLSID clsid{};
  bool ok = classText.size() && classText[0] == '{' ? com::TryParseGuid(classText, clsid)
                                                    : SUCCEEDED(CLSIDFromProgID(classText.c_str(), &clsid));
  // A registry that cannot be read says why, instead of reading as an empty one.
  if (!ok) {
    std::string registry = platform::RegistryOpenError();
    m_lastError = classText + (registry.empty() ? ": no such add-in class is registered"
                                                : ": the registry cannot be read: " + registry);
    return false;
  }
  std::string path = com::InprocServerPath(clsid);
  if (path.empty()) {
    std::string registry = platform::RegistryOpenError();
    m_lastError = classText + (registry.empty() ? ": the class has no library registered"
                                                : ": the registry cannot be read: " + registry);
    return false;
  }
  BSTR p = SysAllocStringFrom(path);
  // Preset to failure, so only a 0 written by LoadAddIn counts as loaded.
  long result = 1;
  LoadAddIn(p, &result);
  SysFreeString(p);
  return result == 0;
}

// Starts the add-ins listed in the registry and returns how many of them loaded. One that fails
// does not stop the others; m_lastError then keeps the latest failure.
int HostApplication::LoadRegisteredAddIns() {
  HKEY apps = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane\\Applications", 0, KEY_READ, &apps) != ERROR_SUCCESS) {
    if (std::string registry = platform::RegistryOpenError(); !registry.empty())
      m_lastError = "the registered add-ins cannot be read: " + registry;
    return 0;
  }
  // The class ids are gathered and the keys closed before any add-in starts. Add-in code may
  // change the registry, which would shift the index that the enumeration runs on.
  std::vector<std::string> classes;
  for (DWORD i = 0;; ++i) {
    char name[256];
    // Reset on each round, because RegEnumKeyEx overwrites it with the length of the name it
    // found.
    DWORD len = sizeof(name);
    if (RegEnumKeyEx(apps, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY key = nullptr;
    if (RegOpenKeyEx(apps, name, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    char value[128] = {};
    // One byte is held back from the query, so the zeroed buffer stays terminated even if the
    // stored text is not.
    DWORD size = sizeof(value) - 1, type = 0;
    if (RegQueryValueEx(key, "CLSID", nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
        type == REG_SZ)
      classes.emplace_back(value);
    RegCloseKey(key);
  }
  RegCloseKey(apps);
  int started = 0;
  for (const auto& c : classes) started += LoadAddInByClass(c) ? 1 : 0;
  return started;
}

// The pointers are borrowed: they stay valid only while the add-in objects remain registered, and
// a caller that keeps one must add its own reference.
std::vector<IDispatch*> HostApplication::AddInObjects() const {
  std::vector<IDispatch*> r;
  for (const auto& a : m_addInObjects) r.push_back(a.object.Get());
  return r;
}

// Each type counts on its own and numbers are not given back, so closing "Part2" still makes the
// next one "Part3". The names are indexed by the value of DocumentType and must keep its order.
std::string HostApplication::NewTitle(DocumentType type) {
  static const char* const names[] = {"Document", "Part", "Assembly", "Draw"};
  int n = ++m_untitled[type];
  return std::string(names[type]) + std::to_string(n);
}

void HostApplication::AddDocument(ComPtr<HostDocument> doc) { m_documents.push_back(std::move(doc)); }

HostDocument* HostApplication::FindDocumentByPath(const std::string& path) const {
  for (const auto& d : m_documents)
    if (SameFile(d->Path(), path)) return d.Get();
  return nullptr;
}

// Searches from the strictest match to the loosest: same file, then title or file name without
// regard to case, and last the title without its extension. An open document titled exactly "gear"
// therefore wins over one titled "gear.stl" when "gear" is asked for.
HostDocument* HostApplication::FindDocument(const std::string& titleOrPath) const {
  if (titleOrPath.empty()) return nullptr;
  if (HostDocument* d = FindDocumentByPath(titleOrPath)) return d;
  // A path names a file: another file of the same name (or spelt in another case) is not it.
  if (fs::path(titleOrPath).has_parent_path()) return nullptr;
  std::string name = fs::path(titleOrPath).filename().string();
  std::string stem = fs::path(titleOrPath).stem().string();
  for (const auto& d : m_documents) {
    if (EqualNoCase(d->Title(), titleOrPath) || EqualNoCase(d->Title(), name)) return d.Get();
    if (!d->Path().empty() && EqualNoCase(fs::path(d->Path()).stem().string(), stem) &&
        EqualNoCase(fs::path(d->Path()).filename().string(), name))
      return d.Get();
  }
  for (const auto& d : m_documents)
    if (EqualNoCase(fs::path(d->Title()).stem().string(), titleOrPath)) return d.Get();
  return nullptr;
}

void HostApplication::Activate(HostDocument* doc) {
  // Activating the active document again fires no event, so handlers see real changes only.
  if (doc == m_active) return;
  m_active = doc;
  if (doc) doc->SetVisibleFlag(true);
  Fire(kAppEventActiveDocChange);
}

// Closes one document, moves the active document on if needed, then closes models that were open
// only for others. A pointer that is not in the list is ignored.
void HostApplication::CloseDocument(HostDocument* doc) {
  auto it = std::find_if(m_documents.begin(), m_documents.end(),
                         [&](const ComPtr<HostDocument>& d) { return d.Get() == doc; });
  if (it == m_documents.end()) return;
  // Holds the document alive to the end of the method; the list may have had the last reference,
  // and doc is still read further down.
  ComPtr<HostDocument> keep = *it;
  // Taken out of the list before Close runs, so code called from there can no longer find or close
  // it a second time.
  m_documents.erase(it);
  keep->Close();
  if (m_active == doc) {
    m_active = nullptr;
    // The most recent visible document becomes active, as the host's window list does.
    for (auto r = m_documents.rbegin(); r != m_documents.rend(); ++r)
      if ((*r)->Visible()) {
        m_active = r->Get();
        break;
      }
    // Fired even when no visible document is left and the active document has become null.
    Fire(kAppEventActiveDocChange);
  }
  // Models opened only for an assembly go when no open assembly refers to them any more.
  std::vector<HostDocument*> orphans;
  // Orphans are gathered first and closed after the loop, because CloseDocument changes
  // m_documents. A part refers to no other model, so closing one makes no orphans; that is the
  // test on doc's type.
  for (const auto& d : m_documents) {
    if (d->Visible()) continue;
    bool used = false;
    for (const auto& a : m_documents)
      if (a.Get() != d.Get() && a->Type() != kDocPart && !a->Closed()) {
        // An assembly refers to the model when one of its components resolves to its path.
        std::function<bool(const std::vector<ComponentRecord>&)> refers =
            [&](const std::vector<ComponentRecord>& list) {
              // Looks through subassemblies at any depth. The stored paths are resolved against
              // the open document that holds the list.
              for (const auto& c : list)
                if (SameFile(a->ResolveStoredPath(c.path), d->Path()) || refers(c.children)) return true;
              return false;
            };
        if (refers(a->Model().components)) used = true;
        // Drawings refer to models through the views on their sheets.
        for (const auto& s : a->Model().sheets)
          for (const auto& v : s.views)
            if (SameFile(a->ResolveStoredPath(v.modelPath), d->Path())) used = true;
      }
    if (!used && doc->Type() != kDocPart) orphans.push_back(d.Get());
  }
  // Closing a subassembly can orphan its own models, and the nested call closes those. An orphan
  // already closed that way is harmless here: the lookup compares pointers only and returns before
  // touching it.
  for (HostDocument* o : orphans) CloseDocument(o);
}

// Reads a document in the host's own format and adds it to the list. Null means failure, with the
// bits added to errors and a text in reason. The pointer returned is borrowed from m_documents.
HostDocument* HostApplication::OpenHostFile(const std::string& path, DocumentType type, long options,
                                            long& errors, std::string& reason) {
  DocumentModel model;
  FileResult r = ReadDocumentFile(path, model);
  if (!r.ok) {
    errors |= r.error;
    reason = r.message;
    return nullptr;
  }
  // kDocNone accepts whatever the file holds. Otherwise the content must agree with the type,
  // which Open has already compared with the extension.
  if (type != kDocNone && model.type != type) {
    errors |= kFileTypeMismatch;
    reason = path + ": the file holds a " + std::string(model.type == kDocPart ? "part" : model.type == kDocAssembly ? "assembly" : "drawing") +
             ", not the document type asked for";
    return nullptr;
  }
  // An opened file keeps its extension in the title, while an import is titled without it.
  std::string title = fs::path(path).filename().string();
  auto doc = ComPtr<HostDocument>::Attach(new HostDocument(this, std::move(model), path, title));
  std::string error;
  if (!doc->LoadBodies(error)) {
    errors |= kFileBadFormat;
    reason = error;
    doc->Close();
    return nullptr;
  }
  std::error_code ec;
  // Read-only if the caller asks for it, or if no write bit is set for owner, group or others, as
  // with mode 0444. If the status cannot be read, the option alone decides.
  auto perms = fs::status(path, ec).permissions();
  bool readOnly = (options & kOpenReadOnly) != 0 ||
                  (!ec && (perms & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write)) == fs::perms::none);
  doc->SetReadOnly(readOnly);
  // Added before the referenced models are opened, so a search by path during that step already
  // finds this document.
  AddDocument(doc);
  if (doc->Type() == kDocAssembly || doc->Type() == kDocDrawing) {
    std::vector<std::string> missing;
    doc->OpenReferencedModels(missing);
    // Missing references are reported, but the document stays open and is returned.
    if (!missing.empty()) errors |= kFileReferenceMissing;
  }
  return doc.Get();
}

// The unit assumed for files that carry none. The range 0 to 4 must match the kMetres table in
// OpenImport, which is indexed with this value unchecked.
bool HostApplication::SetUnitlessImportUnit(long unit) {
  if (unit < 0 || unit > 4) return false;
  m_unitlessImportUnit = unit;
  return true;
}

// Turns a foreign geometry file into a new, unsaved part with one "Imported" feature per body. On
// failure no document is made, and errors and reason tell why.
HostDocument* HostApplication::OpenImport(const std::string& path, long& errors, std::string& reason) {
  // Only a regular file of a bounded size goes to the translators.
  if (FileResult check = CheckRegularFile(path, kMaxImportFileBytes); !check.ok) {
    errors |= check.error;
    reason = check.message;
    return nullptr;
  }
  // Metres per unit: millimetre, centimetre, metre, inch, foot. With unit 3, a length of 2 in a
  // file without units becomes 0.0508 m.
  static const double kMetres[] = {0.001, 0.01, 1.0, 0.0254, 0.3048};
  std::vector<ComPtr<IBody2>> bodies;
  std::string error;
  // Stays -1 if the import finds no unit in the file; the new model then keeps its own default.
  long fileUnit = -1;
  HRESULT hr = platform::ImportBodies(path, &bodies, &error, kMetres[m_unitlessImportUnit], &fileUnit);
  if (FAILED(hr)) {
    std::error_code ec;
    errors |= fs::exists(path, ec) ? kFileBadFormat : kFileNotFound;
    reason = error.empty() ? path + ": the file cannot be imported" : error;
    return nullptr;
  }
  DocumentModel model = DocumentModel::MakeNew(kDocPart);
  // The document keeps the unit its file was written in.
  std::string ext = fs::path(path).extension().string();
  // The cast to unsigned char is needed: tolower is undefined for negative values, which plain
  // char can give for bytes outside ASCII.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  // These two formats state no unit, so the length unit is the one the scaling above assumed.
  if (ext == ".stl" || ext == ".brep") model.lengthUnit = m_unitlessImportUnit;
  else if (fileUnit >= 0) model.lengthUnit = fileUnit;
  // Asked for once and then counted up by hand, since the features join the model only inside the
  // loop.
  long id = model.NextFeatureId();
  std::string source = fs::path(path).filename().string();
  // Feature, body record and body share one index, so the three lists must keep the same order.
  // The names count from 1 while BodyIndex counts from 0: the first body is "Imported1" with index
  // 0.
  for (size_t i = 0; i < bodies.size(); ++i) {
    FeatureRecord f;
    f.id = id++;
    f.typeName = "Imported";
    f.name = "Imported" + std::to_string(i + 1);
    f.parameters = {{"SourceFile", {kParamText, 0, source}}, {"BodyIndex", {kParamLong, double(i), ""}}};
    f.bodyIndex = long(i);
    // Every face of an imported body was made by its import feature.
    std::uint64_t tag = (std::uint64_t(f.id) << 32) | 1u;
    // The feature id sits in the upper 32 bits and 1 in the lower: id 5 gives 0x500000001. The
    // same tag goes on the faces and into faceTags, which ties the faces to their feature.
    platform::TagAllFaces(bodies[i].Get(), tag);
    f.faceTags = {tag};
    model.features.push_back(std::move(f));
    BodyRecord b;
    b.name = "Imported" + std::to_string(i + 1);
    model.bodies.push_back(std::move(b));
  }
  std::string title = fs::path(path).stem().string();
  // The path is empty because the source file is not the document's own file; saving has to choose
  // one.
  auto doc = ComPtr<HostDocument>::Attach(new HostDocument(this, std::move(model), "", title));
  doc->AdoptBodies(std::move(bodies));
  // An import has never been saved, so it counts as changed from the start, and CloseAllDocuments
  // leaves it open unless unsaved documents are included.
  doc->MarkDirty();
  AddDocument(doc);
  return doc.Get();
}

// The common way in for OpenDoc6 and LoadFile4. It returns a borrowed pointer, or null with the
// reason also kept in m_lastError.
HostDocument* HostApplication::Open(const std::string& path, long type, long options,
                                    const std::string& configuration, long& errors, long& warnings,
                                    std::string& reason) {
  std::error_code ec;
  // Made absolute and cleaned of "." and ".." so that paths spelt differently compare alike:
  // "a/../b" and "b" give the same text. An empty path stays empty instead of becoming the current
  // folder.
  std::string full = path.empty() ? path : fs::absolute(path, ec).lexically_normal().string();
  // Only the same file is the same document: a file of the same name in another folder is
  // another document.
  HostDocument* open = full.empty() ? nullptr : FindDocumentByPath(full);
  if (open) {
    warnings |= kFileAlreadyOpen;
    // A model opened only for an assembly (invisible) is opened by the user now, unless its
    // type is set to open invisible.
    const bool shown = !open->Visible() && OpensVisible(open->Type());
    if (!configuration.empty()) {
      VARIANT_BOOL ok = VARIANT_FALSE;
      BSTR c = SysAllocStringFrom(configuration);
      // The answer is not looked at: a configuration that cannot be shown does not make the open
      // fail.
      open->ShowConfiguration2(c, &ok);
      SysFreeString(c);
    }
    if (shown) {
      // The model is now open in its own right. Being visible, it is no longer swept up when the
      // assembly that brought it in closes.
      open->SetVisibleFlag(true);
      Fire(kAppEventFileOpen, {com::Variant::Text(full)});
    }
    Activate(open);
    return open;
  }
  HostDocument* doc = nullptr;
  // Import formats are told by extension alone, and the type asked for is not compared, since an
  // import always makes a part.
  if (IsImportExtension(full)) {
    doc = OpenImport(full, errors, reason);
  } else {
    DocumentType byExt = DocumentTypeOfExtension(full);
    if (byExt == kDocNone) {
      errors |= kFileUnknownExtension;
      reason = full + ": the host opens no document of this kind";
      m_lastError = reason;
      return nullptr;
    }
    if (type != kDocNone && type != byExt) {
      errors |= kFileTypeMismatch;
      reason = full + ": the extension does not match the document type asked for";
      m_lastError = reason;
      return nullptr;
    }
    doc = OpenHostFile(full, byExt, options, errors, reason);
  }
  if (!doc) {
    m_lastError = reason;
    return nullptr;
  }
  if (!configuration.empty()) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    BSTR c = SysAllocStringFrom(configuration);
    doc->ShowConfiguration2(c, &ok);
    SysFreeString(c);
  }
  // The open event comes before the change of active document that Activate fires; handlers see
  // the two in that order.
  Fire(kAppEventFileOpen, {com::Variant::Text(full)});
  // A type set to open invisible opens without its window: it is not made active.
  if (!OpensVisible(doc->Type())) {
    doc->SetVisibleFlag(false);
    return doc;
  }
  Activate(doc);
  return doc;
}

// ---- ICorvane ---------------------------------------------------------------------------------

HRESULT HostApplication::OpenDoc6(BSTR path, long type, long options, BSTR configuration, long* errors,
                                  long* warnings, IModelDoc2** doc) {
  HOST_REQUEST("ICorvane::OpenDoc6");
  if (!doc) return E_POINTER;
  // An injected answer stands for the error bits the open reports; the open itself goes on.
  long injected = 0;
  const bool answered = host_request_.Answer(&injected);
  long e = 0, w = 0;
  std::string reason;
  // The open gets local counters, so the caller may pass null for errors and warnings.
  HostDocument* d = Open(Str(path), type, options, Str(configuration), e, w, reason);
  if (answered) e = injected;
  if (errors) *errors = e;
  if (warnings) *warnings = w;
  if (!d) {
    // Without the silent option the reason is shown to the user, and the call does not return
    // before that message is answered.
    if (!(options & kOpenSilent)) {
      long answer = 0;
      BSTR text = SysAllocStringFrom(reason);
      SendMsgToUser2(text, kMsgError, kMsgOk, &answer);
      SysFreeString(text);
    }
    return S_OK;  // the errors tell why; the document stays at its preset
  }
  *doc = d->AsModelDoc2();
  (*doc)->AddRef();
  return S_OK;
}

// Opens any kind of file without messages to the user. Only success or failure comes back; the
// reason is left in m_lastError. The arguments text is not used.
HRESULT HostApplication::LoadFile4(BSTR path, BSTR arguments, VARIANT_BOOL* ok) {
  HOST_REQUEST("ICorvane::LoadFile4");
  if (!ok) return E_POINTER;
  long e = 0, w = 0;
  std::string reason;
  HostDocument* d = Open(Str(path), kDocNone, kOpenSilent, "", e, w, reason);
  *ok = d ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostApplication::NewDocument(long type, IModelDoc2** doc) {
  HOST_REQUEST("ICorvane::NewDocument");
  if (!doc) return E_POINTER;
  // Checked before the cast, because the type also indexes the table of names in NewTitle.
  if (type < kDocPart || type > kDocDrawing) return E_INVALIDARG;
  DocumentType t = DocumentType(type);
  auto d = ComPtr<HostDocument>::Attach(new HostDocument(this, DocumentModel::MakeNew(t), "", NewTitle(t)));
  AddDocument(d);
  {
    ComPtr<IDispatch> dispatch;
    d->QueryInterface(IID_OF(IDispatch), reinterpret_cast<void**>(dispatch.Put()));
    // The document is in the list but not yet active when this event fires. The block then drops
    // the extra reference that was taken for the event argument.
    Fire(kAppEventFileNew, {com::Variant::Dispatch(dispatch.Get()), com::Variant::Int(type)});
  }
  Activate(d.Get());
  *doc = d->AsModelDoc2();
  (*doc)->AddRef();
  return S_OK;
}

// Makes a drawing from a template file. A missing, unreadable or non-drawing template gives
// S_FALSE with doc untouched, and no title number is used up.
HRESULT HostApplication::NewDocument2(BSTR templatePath, long paperSize, double width, double height, IModelDoc2** doc) {
  HOST_REQUEST("ICorvane::NewDocument2");
  if (!doc) return E_POINTER;
  std::error_code ec;
  const std::string path = Str(templatePath);
  const std::string full = path.empty() ? path : fs::absolute(path, ec).lexically_normal().string();
  DocumentModel model;
  if (full.empty() || !ReadDocumentFile(full, model).ok || model.type != kDocDrawing) {
    m_lastError = full + ": no drawing template";
    return S_FALSE;
  }
  // Only paper size 12 takes width and height from the caller; with other values they are ignored
  // and the template's size stays. Just the first sheet is resized.
  if (paperSize == 12) {
    // NaN fails the comparison with 0 and infinity fails isfinite, so neither can become a sheet
    // size. The check comes before the document exists, so nothing has to be undone.
    if (!(width > 0 && height > 0 && std::isfinite(width) && std::isfinite(height))) return E_INVALIDARG;
    if (!model.sheets.empty()) {
      model.sheets.front().width = width;
      model.sheets.front().height = height;
    }
  }
  // The template's file is not the new drawing's: it has none until it is saved.
  auto d = ComPtr<HostDocument>::Attach(new HostDocument(this, std::move(model), "", NewTitle(kDocDrawing)));
  AddDocument(d);
  {
    ComPtr<IDispatch> dispatch;
    d->QueryInterface(IID_OF(IDispatch), reinterpret_cast<void**>(dispatch.Put()));
    Fire(kAppEventFileNew, {com::Variant::Dispatch(dispatch.Get()), com::Variant::Int(kDocDrawing)});
  }
  Activate(d.Get());
  *doc = d->AsModelDoc2();
  (*doc)->AddRef();
  return S_OK;
}

// Sets how documents of a type open from now on. Documents already open keep their state, and new
// documents are activated, and so shown, whatever is set here.
HRESULT HostApplication::DocumentVisible(VARIANT_BOOL visible, long type) {
  HOST_REQUEST("ICorvane::DocumentVisible");
  if (type < kDocPart || type > kDocDrawing) return E_INVALIDARG;
  if (visible) m_invisibleTypes.erase(type);
  else m_invisibleTypes.insert(type);
  return S_OK;
}

HRESULT HostApplication::GetDocumentVisible(long type, VARIANT_BOOL* visible) {
  HOST_REQUEST("ICorvane::GetDocumentVisible");
  if (!visible) return E_POINTER;
  if (type < kDocPart || type > kDocDrawing) return E_INVALIDARG;
  *visible = OpensVisible(type) ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostApplication::CloseDoc(BSTR titleOrPath) {
  HOST_REQUEST("ICorvane::CloseDoc");
  HostDocument* d = FindDocument(Str(titleOrPath));
  if (!d) return E_INVALIDARG;
  CloseDocument(d);
  return S_OK;
}

// Changed documents are left open unless includeUnsaved is set, and ok is then false to say that
// some remain.
HRESULT HostApplication::CloseAllDocuments(VARIANT_BOOL includeUnsaved, VARIANT_BOOL* ok) {
  HOST_REQUEST("ICorvane::CloseAllDocuments");
  bool all = true;
  std::vector<HostDocument*> list;
  // A copy of the list, because CloseDocument erases from m_documents.
  for (const auto& d : m_documents) list.push_back(d.Get());
  for (HostDocument* d : list) {
    if (d->Closed()) continue;
    if (d->Dirty() && !includeUnsaved) {
      all = false;
      continue;
    }
    CloseDocument(d);
  }
  if (ok) *ok = all ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// A document that is not found is reported through errors while the call itself returns S_OK and
// leaves doc unwritten, so a caller must preset doc to null or check errors. silent is not used.
HRESULT HostApplication::ActivateDoc3(BSTR titleOrPath, VARIANT_BOOL silent, long* errors, IModelDoc2** doc) {
  HOST_REQUEST("ICorvane::ActivateDoc3");
  HostDocument* d = FindDocument(Str(titleOrPath));
  if (!d) {
    if (errors) *errors = kFileNotFound;
    return S_OK;
  }
  if (errors) *errors = 0;
  Activate(d);
  if (doc) {
    *doc = d->AsModelDoc2();
    (*doc)->AddRef();
  }
  return S_OK;
}

HRESULT HostApplication::GetActiveDoc(IModelDoc** doc) {
  HOST_REQUEST("ICorvane::GetActiveDoc");
  if (!doc) return E_POINTER;
  // No active document is S_FALSE, not an error, and doc is not written.
  if (!m_active) return S_FALSE;
  *doc = m_active->AsModelDoc();
  (*doc)->AddRef();
  return S_OK;
}

HRESULT HostApplication::GetActiveDoc2(IModelDoc2** doc) {
  HOST_REQUEST("ICorvane::GetActiveDoc2");
  if (!doc) return E_POINTER;
  if (!m_active) return S_FALSE;
  *doc = m_active->AsModelDoc2();
  (*doc)->AddRef();
  return S_OK;
}

HRESULT HostApplication::EnumDocuments2(IEnumDocuments2** documents) {
  HOST_REQUEST("ICorvane::EnumDocuments2");
  if (!documents) return E_POINTER;
  *documents = new DocumentEnum(m_documents);
  return S_OK;
}

HRESULT HostApplication::GetDocumentCount(long* count) {
  HOST_REQUEST("ICorvane::GetDocumentCount");
  if (!count) return E_POINTER;
  HOST_ANSWER(count);
  *count = long(m_documents.size());
  return S_OK;
}

HRESULT HostApplication::GetCurrentLanguage(BSTR* language) {
  HOST_REQUEST("ICorvane::GetCurrentLanguage");
  if (!language) return E_POINTER;
  const char* env = std::getenv("HALVORY_HOST_LANGUAGE");
  *language = SysAllocStringFrom(env && *env ? env : "english");
  return S_OK;
}

HRESULT HostApplication::RevisionNumber(BSTR* revision) {
  HOST_REQUEST("ICorvane::RevisionNumber");
  if (!revision) return E_POINTER;
  *revision = SysAllocStringFrom("31.2.0");
  return S_OK;
}

HRESULT HostApplication::GetModeler(IModeler** modeler) {
  HOST_REQUEST("ICorvane::GetModeler");
  if (!modeler) return E_POINTER;
  return platform::CreateModeler(modeler);
}

HRESULT HostApplication::GetMathUtility(IMathUtility** utility) {
  HOST_REQUEST("ICorvane::GetMathUtility");
  if (!utility) return E_POINTER;
  return platform::CreateMathUtility(utility);
}

HRESULT HostApplication::GetVersion(long* major, long* minor, long* servicePack) {
  HOST_REQUEST("ICorvane::GetVersion");
  HOST_ANSWER(major);
  if (major) *major = 31;
  if (minor) *minor = 2;
  if (servicePack) *servicePack = 0;
  return S_OK;
}

HRESULT HostApplication::GetUserPreferenceToggle(long id, VARIANT_BOOL* value) {
  HOST_REQUEST("ICorvane::GetUserPreferenceToggle");
  if (!value) return E_POINTER;
  HOST_ANSWER(value);
  bool v = false;
  // A value set by a client wins over the default table, and an id in neither answers false. The
  // other preference getters fall back in the same way.
  if (auto it = m_toggles.find(id); it != m_toggles.end()) v = it->second;
  else if (auto d = DefaultToggles().find(id); d != DefaultToggles().end()) v = d->second;
  *value = v ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostApplication::SetUserPreferenceToggle(long id, VARIANT_BOOL value) {
  HOST_REQUEST("ICorvane::SetUserPreferenceToggle");
  m_toggles[id] = value != 0;
  return S_OK;
}

// Shared lookup for code that needs the number directly; the automation getter below wraps it.
long HostApplication::IntegerPreference(long id) const {
  if (auto it = m_integers.find(id); it != m_integers.end()) return it->second;
  if (auto d = DefaultIntegers().find(id); d != DefaultIntegers().end()) return d->second;
  return 0;
}

HRESULT HostApplication::GetUserPreferenceIntegerValue(long id, long* value) {
  HOST_REQUEST("ICorvane::GetUserPreferenceIntegerValue");
  if (!value) return E_POINTER;
  HOST_ANSWER(value);
  *value = IntegerPreference(id);
  return S_OK;
}

HRESULT HostApplication::SetUserPreferenceIntegerValue(long id, long value, VARIANT_BOOL* ok) {
  HOST_REQUEST("ICorvane::SetUserPreferenceIntegerValue");
  // Any id is accepted, known to the defaults or not, and there is no way back to the default
  // except setting its value.
  m_integers[id] = value;
  if (ok) *ok = VARIANT_TRUE;
  return S_OK;
}

HRESULT HostApplication::GetUserPreferenceDoubleValue(long id, double* value) {
  HOST_REQUEST("ICorvane::GetUserPreferenceDoubleValue");
  if (!value) return E_POINTER;
  HOST_ANSWER(value);
  auto it = m_doubles.find(id);
  auto d = DefaultDoubles().find(id);
  *value = it != m_doubles.end() ? it->second : d != DefaultDoubles().end() ? d->second : 0.0;
  return S_OK;
}

HRESULT HostApplication::SetUserPreferenceDoubleValue(long id, double value, VARIANT_BOOL* ok) {
  HOST_REQUEST("ICorvane::SetUserPreferenceDoubleValue");
  m_doubles[id] = value;
  if (ok) *ok = VARIANT_TRUE;
  return S_OK;
}

HRESULT HostApplication::GetUserPreferenceStringValue(long id, BSTR* value) {
  HOST_REQUEST("ICorvane::GetUserPreferenceStringValue");
  if (!value) return E_POINTER;
  auto it = m_texts.find(id);
  *value = SysAllocStringFrom(it == m_texts.end() ? std::string() : it->second);
  return S_OK;
}

HRESULT HostApplication::SetUserPreferenceStringValue(long id, BSTR value, VARIANT_BOOL* ok) {
  HOST_REQUEST("ICorvane::SetUserPreferenceStringValue");
  m_texts[id] = Str(value);
  if (ok) *ok = VARIANT_TRUE;
  return S_OK;
}

HRESULT HostApplication::RecordLine(BSTR line, VARIANT_BOOL* ok) {
  HOST_REQUEST("ICorvane::RecordLine");
  // The same journal takes lines from RecordCommand, so the count and the indices cover both in
  // order of arrival, starting at 0.
  m_journal.push_back(Str(line));
  if (ok) *ok = VARIANT_TRUE;
  return S_OK;
}

HRESULT HostApplication::GetRecordedLineCount(long* count) {
  HOST_REQUEST("ICorvane::GetRecordedLineCount");
  if (!count) return E_POINTER;
  HOST_ANSWER(count);
  *count = long(m_journal.size());
  return S_OK;
}

HRESULT HostApplication::GetRecordedLine(long index, BSTR* line) {
  HOST_REQUEST("ICorvane::GetRecordedLine");
  if (!line) return E_POINTER;
  if (index < 0 || size_t(index) >= m_journal.size()) return E_INVALIDARG;
  *line = SysAllocStringFrom(m_journal[index]);
  return S_OK;
}

HRESULT HostApplication::RecordCommand(BSTR text) {
  HOST_REQUEST("ICommandRecord::RecordCommand");
  m_journal.push_back(Str(text));
  return S_OK;
}

HRESULT HostApplication::GetFrame(IFrame** frame) {
  HOST_REQUEST("ICorvane::GetFrame");
  if (!frame) return E_POINTER;
  *frame = m_frame.Get();
  (*frame)->AddRef();
  return S_OK;
}

HRESULT HostApplication::SetCurrentWorkingDirectory(BSTR folder) {
  HOST_REQUEST("ICorvane::SetCurrentWorkingDirectory");
  // Only the stored text changes. The process keeps its own current directory, and that is what
  // Open uses to complete a relative path.
  m_workingDirectory = Str(folder);
  return S_OK;
}

HRESULT HostApplication::GetCurrentWorkingDirectory(BSTR* folder) {
  HOST_REQUEST("ICorvane::GetCurrentWorkingDirectory");
  if (!folder) return E_POINTER;
  *folder = SysAllocStringFrom(m_workingDirectory);
  return S_OK;
}

HRESULT HostApplication::SendMsgToUser2(BSTR message, long icon, long buttons, long* answer) {
  HOST_REQUEST("ICorvane::SendMsgToUser2");
  if (!answer) return E_POINTER;
  HOST_ANSWER(answer);
  std::string text = Str(message);
  // An installed handler answers in place of the user agent. The exchange is logged afterwards
  // because the record includes the answer.
  long a = m_messageHandler ? m_messageHandler(text, icon, buttons) : AskUserAgent(text, icon, buttons);
  m_messages.push_back({text, icon, buttons, a});
  *answer = a;
  return S_OK;
}

HRESULT HostApplication::AddMenu(long docType, BSTR text, long position, long* result) {
  HOST_REQUEST("ICorvane::AddMenu");
  m_menus.push_back({docType, Str(text), "", true});
  if (result) *result = 1;
  return S_OK;
}

HRESULT HostApplication::AddMenuItem(long docType, BSTR text, long position, BSTR callback, long* result) {
  HOST_REQUEST("ICorvane::AddMenuItem");
  m_menus.push_back({docType, Str(text), Str(callback), false});
  if (result) *result = 1;
  return S_OK;
}

HRESULT HostApplication::RemoveMenu(long docType, BSTR text, BSTR callback, VARIANT_BOOL* ok) {
  HOST_REQUEST("ICorvane::RemoveMenu");
  std::string t = Str(text);
  // Matches document type and exact text; callback is not compared. If several entries are equal,
  // the one added first goes.
  auto it = std::find_if(m_menus.begin(), m_menus.end(),
                         [&](const MenuEntry& e) { return e.docType == docType && e.text == t; });
  bool found = it != m_menus.end();
  if (found) m_menus.erase(it);
  if (ok) *ok = found ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostApplication::AddToolbar(BSTR moduleName, BSTR title, long, long, long, long, long* toolbarId) {
  HOST_REQUEST("ICorvane::AddToolbar");
  if (!toolbarId) return E_POINTER;
  // New toolbars go to the back, so the list stays in ascending id order and one more than the
  // last id is unique among those present. The id of a removed last toolbar is given out again.
  long id = m_toolbars.empty() ? 1 : m_toolbars.back().id + 1;
  m_toolbars.push_back({id, Str(moduleName), Str(title), {}});
  *toolbarId = id;
  return S_OK;
}

HRESULT HostApplication::AddToolbarItem(BSTR moduleName, long toolbarId, long index, BSTR callback, VARIANT_BOOL* ok) {
  HOST_REQUEST("ICorvane::AddToolbarItem");
  // An unknown id is answered through ok, not as an error code.
  for (auto& t : m_toolbars)
    if (t.id == toolbarId) {
      t.items.emplace_back(index, Str(callback));
      if (ok) *ok = VARIANT_TRUE;
      return S_OK;
    }
  if (ok) *ok = VARIANT_FALSE;
  return S_OK;
}

HRESULT HostApplication::RemoveToolbar(BSTR moduleName, long toolbarId, VARIANT_BOOL* ok) {
  HOST_REQUEST("ICorvane::RemoveToolbar");
  auto it = std::find_if(m_toolbars.begin(), m_toolbars.end(), [&](const Toolbar& t) { return t.id == toolbarId; });
  bool found = it != m_toolbars.end();
  if (found) m_toolbars.erase(it);
  if (ok) *ok = found ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// Loads the library and calls its InitUserDLL3 with the application. result is 0 for success and 1
// for failure, while the call returns S_OK in both cases. A path already in the list answers 0 and
// is not started again.
HRESULT HostApplication::LoadAddIn(BSTR path, long* result) {
  HOST_REQUEST("ICorvane::LoadAddIn");
  if (!result) return E_POINTER;
  std::string p = Str(path);
  for (const auto& a : m_addIns)
    if (a.path == p) {
      *result = 0;
      return S_OK;
    }
  // RTLD_NOW makes unresolved symbols fail here, where the reason can be reported, and not later
  // in the middle of a call. RTLD_LOCAL keeps one add-in's symbols from satisfying another's.
  void* module = dlopen(p.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    m_lastError = p + ": the add-in cannot be loaded (" + dlerror() + ")";
    *result = 1;
    return S_OK;
  }
  using InitFn = int (*)(ICorvane*);
  auto init = reinterpret_cast<InitFn>(dlsym(module, "InitUserDLL3"));
  if (!init) {
    m_lastError = p + ": the add-in has no InitUserDLL3";
    dlclose(module);
    *result = 1;
    return S_OK;
  }
  // Listed before it is started, so if the add-in asks for its own path during init, the loop
  // above finds it and init does not run twice.
  m_addIns.push_back({p, module});
  *result = init(this) == 0 ? 0 : 1;
  return S_OK;
}

HRESULT HostApplication::UnloadAddIn(BSTR path, long* result) {
  HOST_REQUEST("ICorvane::UnloadAddIn");
  if (!result) return E_POINTER;
  std::string p = Str(path);
  auto it = std::find_if(m_addIns.begin(), m_addIns.end(), [&](const AddIn& a) { return a.path == p; });
  if (it == m_addIns.end()) {
    *result = 1;
    return S_OK;
  }
  using ExitFn = int (*)();
  auto exitFn = reinterpret_cast<ExitFn>(dlsym(it->module, "ExitUserDLL"));
  // The add-in is asked while the host still holds the objects it registered: it counts the
  // host's reference as its own and refuses only while somebody else (a macro) holds one.
  // A refusal leaves everything as it was, so its commands keep working.
  if (exitFn && exitFn() == 0) {
    *result = 1;  // the add-in refused to go
    return S_OK;
  }
  // Its objects are let go before its code is unloaded, and its command groups leave the
  // window with it (a cookie handed out later may be the same number again).
  Dl_info lib{};
  // Gives the base address at which the add-in's library is loaded, used below to recognise its
  // objects.
  if (exitFn && dladdr(reinterpret_cast<void*>(exitFn), &lib)) {
    std::erase_if(m_addInObjects, [&](const AddInObject& a) {
      Dl_info obj{};
      // The first word of a COM object is the pointer to its method table, which lies in the
      // library that implements it. An equal load base therefore means the object belongs to this
      // add-in.
      bool its = dladdr(*reinterpret_cast<void**>(a.object.Get()), &obj) && obj.dli_fbase == lib.dli_fbase;
      if (its && m_addInUi) m_addInUi->Forget(a.cookie);
      return its;
    });
  }
  // Comes after the objects are released: their Release code is in this library and must still be
  // mapped when it runs.
  dlclose(it->module);
  m_addIns.erase(it);
  *result = 0;
  return S_OK;
}

HRESULT HostApplication::AddTypeLibraries(long count, BSTR* paths, VARIANT_BOOL* ok) {
  HOST_REQUEST("ICorvane::AddTypeLibraries");
  if (count < 0 || (count > 0 && !paths)) return E_INVALIDARG;
  for (long i = 0; i < count; ++i) m_typeLibraries.push_back(Str(paths[i]));
  if (ok) *ok = VARIANT_TRUE;
  return S_OK;
}

HRESULT HostApplication::SetAddInCallbackInfo(BSTR progId, long, IDispatch* addIn, long* cookie) {
  HOST_REQUEST("ICorvane::SetAddInCallbackInfo");
  if (!cookie) return E_POINTER;
  if (!addIn) return E_INVALIDARG;
  long next = 1;
  // One more than the highest cookie in use, starting at 1, so 0 never names an add-in. With
  // cookies 1 and 3 present the next is 4.
  for (const auto& a : m_addInObjects) next = std::max(next, a.cookie + 1);
  // The stored ComPtr holds a reference until the add-in is unloaded or the host shuts down.
  m_addInObjects.push_back({next, Str(progId), ComPtr<IDispatch>(addIn)});
  *cookie = next;
  return S_OK;
}

HRESULT HostApplication::GetAddInObject(BSTR progId, IDispatch** addIn) {
  HOST_REQUEST("ICorvane::GetAddInObject");
  if (!addIn) return E_POINTER;
  std::string id = Str(progId);
  // The first object registered under the name answers, without regard to case. An unknown name is
  // S_FALSE with addIn untouched.
  for (const auto& a : m_addInObjects)
    if (EqualNoCase(a.progId, id)) {
      *addIn = a.object.Get();
      (*addIn)->AddRef();
      return S_OK;
    }
  return S_FALSE;
}

// Calls a method of a registered add-in by name. The array needs at least six elements: 0 to 3 are
// the arguments (number, text, number, text), 4 is the cookie from SetAddInCallbackInfo and 5 the
// method name. Further elements must convert too but are not used.
HRESULT HostApplication::CallBack(long request, VARIANT* arguments, VARIANT* result) {
  HOST_REQUEST("ICorvane::CallBack");
  if (!arguments || !(arguments->vt & VT_ARRAY) || !arguments->parray) return E_INVALIDARG;
  SAFEARRAY* psa = arguments->parray;
  // These presets describe an empty array, so if the bounds cannot be read the length comes to 0
  // and the call is refused.
  LONG lower = 0, upper = -1;
  SafeArrayGetLBound(psa, 1, &lower);
  SafeArrayGetUBound(psa, 1, &upper);
  // Counted from the bounds, since an array may start at 1: bounds 1 and 6 also make six elements.
  if (upper - lower + 1 < 6) return E_INVALIDARG;
  // The elements as texts, whatever their element type.
  std::vector<std::string> texts;
  VARTYPE vt = VARTYPE(arguments->vt & VT_TYPEMASK);
  for (LONG i = lower; i <= upper; ++i) {
    if (vt == VT_BSTR) {
      BSTR b = nullptr;
      if (FAILED(SafeArrayGetElement(psa, &i, &b))) return E_INVALIDARG;
      texts.push_back(com::ToString(b));
      SysFreeString(b);
    } else if (vt == VT_VARIANT) {
      com::Variant v;
      if (FAILED(SafeArrayGetElement(psa, &i, &v))) return E_INVALIDARG;
      texts.push_back(v.ToText());
    } else {
      return E_INVALIDARG;
    }
  }
  // Text that is no number reads as 0, which no cookie has, so the search below fails and the call
  // is refused.
  long cookie = std::atol(texts[4].c_str());
  auto it = std::find_if(m_addInObjects.begin(), m_addInObjects.end(),
                         [&](const AddInObject& a) { return a.cookie == cookie; });
  if (it == m_addInObjects.end()) return E_INVALIDARG;
  std::string method = texts[5];
  LPOLESTR names[1] = {method.data()};
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = it->object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  com::Variant answer;
  // Held across the call: the add-in may go away from inside its own method.
  ComPtr<IDispatch> target = it->object;
  hr = com::InvokeMember(target.Get(), id, DISPATCH_METHOD,
                         {com::Variant::Int(std::atol(texts[0].c_str())), com::Variant::Text(texts[1]),
                          com::Variant::Int(std::atol(texts[2].c_str())), com::Variant::Text(texts[3])},
                         &answer);
  if (FAILED(hr)) return hr;
  if (result) {
    // A method that returns nothing is answered as true, so the caller gets a value to test.
    if (answer.vt == VT_EMPTY) answer = com::Variant::Bool(true);
    // VariantCopy clears its target first, so result must be an initialised VARIANT.
    VariantCopy(result, &answer);
  }
  return S_OK;
}

HRESULT HostApplication::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) {
  return m_points.EnumConnectionPoints(ppEnum);
}
HRESULT HostApplication::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
  return m_points.FindConnectionPoint(riid, ppCP);
}
// There is no type information to give. The event interface can still be learnt from GetGUID.
HRESULT HostApplication::GetClassInfo(ITypeInfo** ppTI) {
  if (ppTI) *ppTI = nullptr;
  return E_NOTIMPL;
}
HRESULT HostApplication::GetGUID(DWORD kind, GUID* guid) {
  if (!guid) return E_POINTER;
  // The default event interface is the one kind of id that can be asked for.
  if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
  *guid = kAppEventsIID;
  return S_OK;
}

bool HostApplication::QueryExtraInterface(REFIID riid, void** ppv) {
  // IProvideClassInfo is the base of IProvideClassInfo2, so the pointer is reached through the
  // derived interface, and a client asking for the older one gets the same implementation.
  if (riid == IID_OF(IProvideClassInfo)) {
    *ppv = static_cast<IProvideClassInfo*>(static_cast<IProvideClassInfo2*>(this));
    return true;
  }
  return false;
}

}  // namespace halvory::host
