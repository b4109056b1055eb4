/*
 * Holds one open part, assembly or drawing and answers the host's document interfaces for it. The
 * records in m_model are what gets read and written; LoadBodies turns their stored text into live
 * bodies after construction, OpenReferencedModels then opens the models an assembly or drawing
 * names, and SaveTo turns the bodies back into text before writing. Requests look a record up by
 * id, name or path and hand out a cached wrapper that finds its record again by that key. Changes
 * raise a stamp, regenerate geometry where needed and then fire events. Close fires the destroy
 * event first and then cuts the wrappers loose, after which requests guarded by DOC_OPEN answer
 * E_UNEXPECTED.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/host/IEdge.h"
#include "platform/host/IFace2.h"
#include "platform/host/IVertex.h"
#include "platform/host/app/FeatureTypes.h"
#include "platform/host/app/HostAssemblyAsPart.h"
#include "platform/host/app/HostConstruction.h"
#include "platform/host/app/HostDocumentDispatch.h"
#include "platform/host/app/HostDocumentServices.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRebuild.h"
#include "platform/host/app/HostRequest.h"
#include "platform/host/app/HostTextFormats.h"
#include "platform/host/app/HostUserUnits.h"
#include "platform/win/Files.h"

namespace halvory::host {
namespace {

namespace fs = std::filesystem;


// The moment of a save as the file notes it: local time, "YYYY-MM-DD HH:MM:SS".
std::string SaveTimeText() {
  std::time_t now = std::time(nullptr);
  // A run that must give the same files every time names their moment in SOURCE_DATE_EPOCH
  // (whole seconds since 1970); any other text there leaves the clock's moment.
  if (const char* fixed = std::getenv("SOURCE_DATE_EPOCH")) {
    char* end = nullptr;
    // strtoll reports overflow through errno but does not reset it on success, so an older error
    // left there would make a good value look refused.
    errno = 0;
    const long long seconds = std::strtoll(fixed, &end, 10);
    // strtoll would also take leading spaces, a sign, or digits followed by other text, so the
    // first character must be a digit, the end must be the end of the text and errno must still be
    // 0. "1700000000" is taken; "", " 12", "-5" and "12x" leave the clock's moment.
    if (*fixed >= '0' && *fixed <= '9' && end && *end == '\0' && errno == 0) now = std::time_t(seconds);
  }
  std::tm local{};
  localtime_r(&now, &local);
  // The text takes 19 characters for a four-digit year, plus the closing zero, so 32 is enough for
  // strftime to write it whole.
  char text[32] = {};
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// The user a save is noted for; empty when the system names none.
std::string SavingUserName() {
  char name[256] = {};
  DWORD size = sizeof name;
  return GetUserName(name, &size) ? std::string(name) : std::string();
}

std::string Upper(std::string s) {
  // The parameter is an unsigned char because toupper is undefined for negative values, which a
  // plain char holding a byte above 127 can have.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

// The standard named views every model document answers first.
const char* const kStandardViews[] = {"*Normal To", "*Front", "*Back",      "*Left",     "*Right",
                                      "*Top",       "*Bottom", "*Isometric", "*Trimetric", "*Dimetric"};

// Appends the features in reading order, a feature before its subfeatures: a list A (holding B), C
// gives A, B, C, or A, C with topOnly. The result points into the record vectors, so it holds
// until a feature is added, removed or the model is replaced. Lookups that stop at the first match
// depend on this order.
void WalkFeatures(std::vector<FeatureRecord>& list, bool topOnly, std::vector<FeatureRecord*>& out) {
  for (auto& f : list) {
    out.push_back(&f);
    if (!topOnly) WalkFeatures(f.subFeatures, false, out);
  }
}

// A fixed enumerator over a list of bodies.
class BodyEnum final : public com::ComObject<IEnumBodies2> {
 public:
  // Takes its own list of references, so the enumeration stays the same when the document
  // regenerates or closes while a caller is still stepping through it.
  explicit BodyEnum(std::vector<ComPtr<IBody2>> bodies, size_t pos = 0) : m_bodies(std::move(bodies)), m_pos(pos) {}
  HRESULT Next(long count, IBody2** bodies, long* fetched) override {
    HOST_REQUEST("IEnumBodies2::Next");
    if (!bodies) return E_POINTER;
    long n = 0;
    while (n < count && m_pos < m_bodies.size()) {
      bodies[n] = m_bodies[m_pos++].Get();
      // The caller gets a reference of its own to release; the enumerator keeps the one in its
      // list.
      bodies[n]->AddRef();
      ++n;
    }
    // With three bodies, Next(2) gives two and S_OK, and a second Next(2) gives one, sets fetched
    // to 1 and answers S_FALSE. A caller that asks for several at once therefore needs fetched to
    // know how many entries were filled.
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(long count) override {
    // A negative count moves nothing, and the position stops at the end of the list, so a later
    // Next finds no body rather than reading past it.
    m_pos = std::min(m_bodies.size(), m_pos + size_t(std::max(0L, count)));
    return m_pos < m_bodies.size() ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    m_pos = 0;
    return S_OK;
  }
  // The copy starts at the present position and moves on its own from there; it shares the bodies
  // by reference, not the position.
  HRESULT Clone(IEnumBodies2** copy) override {
    if (!copy) return E_POINTER;
    *copy = new BodyEnum(m_bodies, m_pos);
    return S_OK;
  }

 private:
  std::vector<ComPtr<IBody2>> m_bodies;
  size_t m_pos;
};

}  // namespace

// The caller owns the one reference the new enumerator starts with.
IEnumBodies2* MakeBodyEnum(std::vector<ComPtr<IBody2>> bodies) { return new BodyEnum(std::move(bodies)); }

namespace {
// A standard view ("*Front", "*Isometric", ...) as a view record: its rotation (the geometry's
// row-vector convention), scale 1, no translation.
NamedViewRecord StandardView(const std::string& n) {
  NamedViewRecord rec;
  rec.name = n;
  // The rotation starts as the identity, which is what "*Front" and "*Normal To" keep, as neither
  // has a branch below.
  std::array<double, 9> r{1, 0, 0, 0, 1, 0, 0, 0, 1};
  if (n == "*Back") r = {-1, 0, 0, 0, 1, 0, 0, 0, -1};
  else if (n == "*Left") r = {0, 0, 1, 0, 1, 0, -1, 0, 0};
  else if (n == "*Right") r = {0, 0, -1, 0, 1, 0, 1, 0, 0};
  else if (n == "*Top") r = {1, 0, 0, 0, 0, -1, 0, 1, 0};
  else if (n == "*Bottom") r = {1, 0, 0, 0, 0, 1, 0, -1, 0};
  else if (n == "*Isometric" || n == "*Trimetric" || n == "*Dimetric")
    r = {0.7071067811865476, -0.4082482904638631, 0.5773502691896258, 0, 0.8164965809277261,
         0.5773502691896258, -0.7071067811865476, -0.4082482904638631, 0.5773502691896258};
  // Spreads the 3 by 3 rotation over the upper left of a 4 by 4 matrix stored row by row: r[5],
  // row 1 column 2, goes to orientation[6]. The other entries keep what a new NamedViewRecord
  // holds.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) rec.orientation[i * 4 + j] = r[i * 3 + j];
  return rec;
}
}  // namespace

HostDocument::HostDocument(HostApplication* app, DocumentModel model, std::string path, std::string title)
    : m_app(app),
      m_model(std::move(model)),
      m_path(std::move(path)),
      m_title(std::move(title)),
      m_points(static_cast<IConnectionPointContainer*>(this)) {
  // The connection point is added here and not in the initialiser list because EventsIID reads the
  // type from m_model, and Fire later asks for the same id.
  m_points.Add(EventsIID());
  // The bodies the regenerations hand out are measured from the shares of those before them.
  m_rebuildMemory->MeasureIn(m_massShares.get());
  // Attach takes over the reference a new object starts with, so the document is its one owner.
  // These helpers are given the document as a plain pointer, which is why DetachAll has to tell
  // them when it goes.
  m_selectionMgr = ComPtr<HostSelectionMgr>::Attach(new HostSelectionMgr(this));
  m_featureMgr = ComPtr<HostFeatureManager>::Attach(new HostFeatureManager(this));
  m_extension = ComPtr<HostExtension>::Attach(new HostExtension(this));
  m_configMgr = ComPtr<HostConfigurationManager>::Attach(new HostConfigurationManager(this));
  auto view = ComPtr<HostModelView>::Attach(new HostModelView(this));
  // m_activeView is a plain pointer; the reference that keeps the view alive is the one in
  // m_views. Whoever empties m_views must reset m_activeView too, as DetachAll does.
  m_activeView = view.Get();
  m_views.push_back(view);
  // A model opens as a user sees it first: isometric (pictures are zoomed to fit).
  if (m_model.type != kDocDrawing) view->ApplyNamedView(StandardView("*Isometric"));
  AddDefaultLights(m_model);
}

HostDocument::~HostDocument() {
  // A document always closes before its last reference goes; should one not have, its
  // objects are still cut loose (without events: nobody may see a dying object).
  if (!m_closed) DetachAll();
}

GUID HostDocument::EventsIID() const {
  switch (m_model.type) {
    case kDocAssembly: return kAssemblyEventsIID;
    case kDocDrawing: return kDrawingEventsIID;
    default: return kPartEventsIID;
  }
}

void HostDocument::Fire(DISPID id, std::initializer_list<com::Variant> args) {
  m_points.Fire(EventsIID(), id, args);
}

void HostDocument::Close() {
  // m_closing stops a listener of the destroy event from starting a second close from inside the
  // first. m_closed is left for DetachAll to set, because it is the flag that makes requests
  // refuse, and the listeners below may still ask the document things.
  if (m_closed || m_closing) return;
  m_closing = true;
  // Sinks hear the destroy event while the document still answers.
  ComPtr<HostDocument> keep(this);
  Fire(kDocEventDestroy);
  for (auto& v : m_views) v->Fire(kViewEventDestroy);
  DetachAll();
}

void HostDocument::DetachAll() {
  // Set before anything is taken apart, since the object caches test it: from here on
  // FeatureObject, ComponentObject and the others give null instead of making new wrappers for a
  // document that is going away.
  m_closed = true;
  m_selection.clear();
  m_rayHits.clear();
  DetachConstructionItems(this);
  // Callers may hold wrappers longer than the document lives. They are therefore told to drop
  // their link to it while the maps still list them; clearing the maps first would lose the way to
  // reach them, and they would keep a pointer to a dead document.
  for (auto& [id, f] : m_features) f->DetachDocument();
  for (auto& c : m_configurations) c->DetachDocument();
  for (auto& [k, c] : m_components) {
    c->ForgetBodies();
    c->DetachDocument();
  }
  for (auto& s : m_sheets) s->DetachDocument();
  for (auto& [k, v] : m_drawingViews) v->DetachDocument();
  for (auto& [k, a] : m_annotations) a->DetachDocument();
  for (auto& [k, a] : m_modelAnnotations) a->DetachDocument();
  for (auto& [k, a] : m_featureAnnotations) a->DetachDocument();
  for (auto& [k, a] : m_groupAnnotations) a->DetachDocument();
  for (auto& v : m_views) {
    v->DestroyWindow();
    v->DetachDocument();
  }
  m_selectionMgr->DetachDocument();
  m_featureMgr->DetachDocument();
  m_extension->DetachDocument();
  m_configMgr->DetachDocument();
  // Bodies can outlive the document in a caller's hands too, so their owner is taken away before
  // m_bodies gives up its references.
  for (auto& b : m_bodies) platform::SetBodyOwner(b.Get(), nullptr);
  m_features.clear();
  m_configurations.clear();
  m_components.clear();
  m_sheets.clear();
  m_drawingViews.clear();
  m_annotations.clear();
  m_modelAnnotations.clear();
  m_featureAnnotations.clear();
  m_shownNotes.clear();
  m_views.clear();
  m_activeView = nullptr;
  m_bodies.clear();
  m_bodiesBefore.clear();
  // What the regenerations kept holds bodies too.
  m_rebuildMemory->Clear();
  // The remembered answers go with the records they were drawn from; -1 stands for "parametric or
  // not is unknown" and makes IsParametric work it out again.
  m_rebuildKnown = false;
  m_parametricAnswer = -1;
  m_checkedFaces->Clear();
  m_massShares->Clear();
  m_storedShapes.clear();
  m_referenced.clear();
}

// Gives the fragment for an error message, with its leading space, naming the first feature in
// walk order whose bodyIndex is this body. A body that no feature claims gives empty text, so the
// callers can add the result without a test.
std::string HostDocument::FeatureOfBodyText(size_t body) {
  std::vector<FeatureRecord*> all;
  WalkFeatures(m_model.features, false, all);
  for (const FeatureRecord* f : all)
    if (f->bodyIndex == long(body)) return " of feature \"" + f->name + "\"";
  return "";
}

// Reads the bodies into a local list and touches m_bodies and m_storedShapes after the last one
// has succeeded. On failure the document therefore keeps the bodies it had, which ReloadOrReplace
// relies on. The error names the file, or the title when there is no file yet, and the place in
// it, such as "/bodies/0/brep".
bool HostDocument::LoadBodies(std::string& error) {
  std::vector<ComPtr<IBody2>> bodies;
  for (size_t i = 0; i < m_model.bodies.size(); ++i) {
    const BodyRecord& rec = m_model.bodies[i];
    ComPtr<IBody2> body;
    std::string why;
    // A body of a host file must be one the modeller accepts as it stands.
    if (FAILED(platform::BodyFromBrepText(rec.brep, body.Put(), &why, true)) || !body) {
      error = (m_path.empty() ? m_title : m_path) + ": at /bodies/" + std::to_string(i) +
              "/brep: the body \"" + rec.name + "\"" + FeatureOfBodyText(i) + " cannot be read (" + why + ")";
      return false;
    }
    // Empty tags mean that no face carries one, which is how StoreBodies writes such a body, so
    // there is nothing to set and no face count to compare.
    if (!rec.faceTags.empty() && FAILED(platform::SetFaceTags(body.Get(), rec.faceTags))) {
      error = (m_path.empty() ? m_title : m_path) + ": at /bodies/" + std::to_string(i) +
              "/faceTags: the body has another number of faces";
      return false;
    }
    bodies.push_back(body);
  }
  m_storedShapes.clear();
  // The tokens are taken from the bodies as read, before a regeneration can replace them.
  // StoreBodies compares with them to tell whether a body is still the one its stored text
  // describes.
  for (const auto& body : bodies) m_storedShapes.push_back(platform::ShapeToken(body.Get()));
  AdoptBodies(std::move(bodies));
  // A part made from sketches and definitions is made from them: the stored bodies, read above
  // so that a damaged file is still refused, stand when they were made from the definitions as
  // they are (HostRegeneration.cpp).
  TakeStoredOrRegenerate();
  return true;
}

void HostDocument::AdoptBodies(std::vector<ComPtr<IBody2>> bodies) {
  // The old bodies lose their owner before the new ones get it. In the other order a body that
  // stands in both lists would end up without an owner.
  for (auto& b : m_bodies) platform::SetBodyOwner(b.Get(), nullptr);
  m_bodies = std::move(bodies);
  for (auto& b : m_bodies) platform::SetBodyOwner(b.Get(), this);
  // The stamp tells whoever remembers results for the former bodies that these no longer hold.
  ++m_changeStamp;
}

// Writes the live bodies back into their records, matched by index, and is called by SaveTo before
// it copies the model. The record list is made longer when there are more bodies than records, but
// it is not shortened when there are fewer.
bool HostDocument::StoreBodies(std::string& error) {
  if (m_model.bodies.size() < m_bodies.size()) m_model.bodies.resize(m_bodies.size());
  for (size_t i = 0; i < m_bodies.size(); ++i) {
    // A body as it was read keeps the text it was read from (checked then).
    const bool asRead = i < m_storedShapes.size() && !m_model.bodies[i].brep.empty() &&
                        platform::SameShape(m_bodies[i].Get(), m_storedShapes[i]);
    std::string text;
    std::string why;
    if (!asRead && FAILED(platform::BodyToBrepText(m_bodies[i].Get(), &text, &why))) {
      error = "body " + std::to_string(i) + FeatureOfBodyText(i) + " cannot be written" +
              (why.empty() ? "" : " (" + why + ")");
      return false;
    }
    if (!asRead) m_model.bodies[i].brep = std::move(text);
    m_model.bodies[i].faceTags = platform::GetFaceTags(m_bodies[i].Get());
    bool anyTag = false;
    for (auto t : m_model.bodies[i].faceTags) anyTag = anyTag || t != 0;
    // A list with nothing but zeros says the same as no list, and dropping it lets LoadBodies skip
    // the tags when the file is read again.
    if (!anyTag) m_model.bodies[i].faceTags.clear();
    // Counted from 1, so the body at index 0 becomes "Body1". BodyName answers the same text for a
    // body without a name, so saving does not change what callers see.
    if (m_model.bodies[i].name.empty()) m_model.bodies[i].name = "Body" + std::to_string(i + 1);
  }
  return true;
}

// Finds the file for a path written in a record, trying the absolute path, then the path below the
// document's folder, then the bare file name in that folder. For a document /w/top, "parts/a" is
// looked for as /w/parts/a and then as /w/a. If none exists the most direct reading is returned
// anyway, so that an error can name it. A document without a file uses the current folder.
std::string HostDocument::ResolveStoredPath(const std::string& stored) const {
  fs::path p(stored);
  std::error_code ec;
  if (p.is_absolute() && fs::exists(p, ec)) return p.lexically_normal().string();
  fs::path base = m_path.empty() ? fs::current_path(ec) : fs::path(m_path).parent_path();
  // Joining an absolute path onto a folder gives the absolute path itself, so for those this step
  // tests the same file once more and the search then goes on beside the document.
  fs::path rel = (base / p).lexically_normal();
  if (fs::exists(rel, ec)) return rel.string();
  // A model moved together with its assembly is found beside it.
  fs::path beside = (base / p.filename()).lexically_normal();
  if (fs::exists(beside, ec)) return beside.string();
  return p.is_absolute() ? p.lexically_normal().string() : rel.string();
}

// Opens what the component tree and the drawing views name, and keeps a reference to each model
// under its resolved path. A model that cannot be read adds its error text to missing and the rest
// go on. It needs m_path to be right, as relative paths are resolved against it.
void HostDocument::OpenReferencedModels(std::vector<std::string>& missing) {
  std::vector<std::string> stored;
  // The paths are gathered first, at all depths of the component tree, so that opening models
  // happens after the walk over the records is done.
  std::function<void(const std::vector<ComponentRecord>&)> walk = [&](const std::vector<ComponentRecord>& list) {
    for (const auto& c : list) {
      stored.push_back(c.path);
      walk(c.children);
    }
  };
  walk(m_model.components);
  for (const auto& s : m_model.sheets)
    for (const auto& v : s.views) stored.push_back(v.modelPath);
  for (const auto& path : stored) {
    std::string full = ResolveStoredPath(path);
    // Many components can name the same model; once it is under its full path, the later ones cost
    // no more than this lookup.
    if (m_referenced.count(full)) continue;
    // A model that is open already is shared, with its unsaved changes, rather than read a second
    // time.
    HostDocument* d = m_app->FindDocumentByPath(full);
    if (!d) {
      DocumentModel model;
      FileResult r = ReadDocumentFile(full, model);
      if (!r.ok) {
        missing.push_back(r.message);
        continue;
      }
      auto doc = ComPtr<HostDocument>::Attach(
          new HostDocument(m_app, std::move(model), full, fs::path(full).filename().string()));
      std::string error;
      if (!doc->LoadBodies(error)) {
        doc->Close();
        missing.push_back(error);
        continue;
      }
      // Models a document refers to are open but not shown, as the host keeps them.
      doc->SetVisibleFlag(false);
      // The model joins the application before its own references are followed, so that an
      // assembly further down that names it again can find it by path.
      m_app->AddDocument(doc);
      if (doc->Type() == kDocAssembly) doc->OpenReferencedModels(missing);
      d = doc.Get();
    }
    m_referenced[full] = ComPtr<HostDocument>(d);
  }
}

// Gives a model that is already open, without reading a file, or null. An entry can go stale when
// its document is closed, so such a one is passed over and the application is asked; a document
// opened since under that path then takes the entry's place.
HostDocument* HostDocument::ReferencedModel(const std::string& storedPath) {
  std::string full = ResolveStoredPath(storedPath);
  auto it = m_referenced.find(full);
  if (it != m_referenced.end() && !it->second->Closed()) return it->second.Get();
  HostDocument* d = m_app->FindDocumentByPath(full);
  if (d) m_referenced[full] = ComPtr<HostDocument>(d);
  return d;
}

// Writes the document to a path, or to its own file when the path is empty. Refusals come first,
// then the bodies are put into the records, then a copy of the model is adjusted for the new place
// and written. Path, title, flags and m_model change after the write has succeeded, so a failed
// write leaves the document tied to its former file.
FileResult HostDocument::SaveTo(const std::string& to) {
  FileResult r;
  std::string target = to.empty() ? m_path : to;
  if (target.empty()) {
    r.error = kFileWriteFailed;
    r.message = m_title + ": the document has no file yet; save it under a name";
    return r;
  }
  std::error_code ec;
  target = fs::absolute(target, ec).lexically_normal().string();
  DocumentType byExt = DocumentTypeOfExtension(target);
  if (byExt != m_model.type) {
    r.error = kFileTypeMismatch;
    r.message = target + ": the extension does not match the document type";
    return r;
  }
  // A document opened read-only may still be saved under another name; just writing over the file
  // it came from is refused. SameFile also catches a path that is given in full but leads to that
  // file.
  const bool ownFile = to.empty() || SameFile(target, m_path);
  if (m_readOnly && ownFile) {
    r.error = kFileWriteFailed;
    r.message = target + ": the document was opened read-only";
    return r;
  }
  // A file is replaced only when it may be written (read-only: no write bit, the host's file
  // attribute); the rename of a save would replace it whatever its mode.
  struct stat st {};
  // A target that does not exist makes stat fail and passes, as a new file has no mode to respect.
  // The mask 0222 covers the write bits of owner, group and others, so a file with mode 0444 is
  // refused and one with 0644 is not.
  if (::stat(target.c_str(), &st) == 0 && (st.st_mode & 0222) == 0) {
    r.error = kFileWriteFailed;
    r.message = target + ": the file is read-only";
    return r;
  }
  std::string error;
  if (!StoreBodies(error)) {
    r.error = kFileWriteFailed;
    r.message = target + ": " + error;
    return r;
  }
  // Components are stored relative to the new folder when they lie below it.
  DocumentModel out = m_model;
  out.fileInfo.saved = SaveTimeText();
  // The creation moment is filled once, by the first save that finds it empty; later saves carry
  // it over and renew the saved time and user.
  if (out.fileInfo.created.empty()) out.fileInfo.created = out.fileInfo.saved;
  out.fileInfo.savedBy = SavingUserName();
  if (out.type == kDocAssembly) {
    fs::path folder = fs::path(target).parent_path();
    std::function<void(std::vector<ComponentRecord>&)> rel = [&](std::vector<ComponentRecord>& list) {
      for (auto& c : list) {
        // The stored path is resolved from the document's former folder, since m_path still names
        // the old file here, and is then expressed from the new one. Setting m_path before this
        // would look for the models in the wrong place.
        fs::path full(ResolveStoredPath(c.path));
        fs::path r2 = full.lexically_relative(folder);
        // With the target in /w, a model /w/parts/a is stored as "parts/a", while /lib/a would
        // become "../lib/a" and is stored in full instead. An empty result, which means no
        // relative path exists, also falls back to the full path.
        c.path = (!r2.empty() && r2.native().rfind("..", 0) != 0) ? r2.string() : full.string();
        rel(c.children);
      }
    };
    rel(out.components);
  }
  if (out.type == kDocDrawing) {
    fs::path folder = fs::path(target).parent_path();
    auto stored = [&](const std::string& path) {
      fs::path full(ResolveStoredPath(path));
      fs::path r2 = full.lexically_relative(folder);
      return (!r2.empty() && r2.native().rfind("..", 0) != 0) ? r2.string() : full.string();
    };
    for (auto& s : out.sheets) {
      // A sheet without a format file keeps its empty text; resolving it would turn it into the
      // path of the folder.
      if (!s.formatFile.empty()) s.formatFile = stored(s.formatFile);
      for (auto& v : s.views) v.modelPath = stored(v.modelPath);
    }
  }
  r = WriteDocumentFile(target, out);
  if (!r.ok) return r;
  // Worked out while m_path still holds the former file. A document that had no file before counts
  // as renamed as well, so its first save fires the event for a new file too.
  bool renamed = !SameFile(target, m_path);
  m_model = std::move(out);
  // The saved records are a copy: steps kept from the records before must not be taken for them.
  m_model.RecordsChanged();
  m_path = target;
  m_title = fs::path(target).filename().string();
  m_dirty = false;
  m_readOnly = false;
  // The entries were found from the old place. ReferencedModel fills them again when asked, from
  // the paths as they are stored now.
  if (renamed) m_referenced.clear();
  Fire(kDocEventFileSave);
  if (renamed) Fire(kDocEventFileSaveAs, {com::Variant::Int(kSaveAsNewFile), com::Variant::Text(m_path)});
  return r;
}

std::string HostDocument::Describe() const {
  static const char* const kinds[] = {"document", "part", "assembly", "drawing"};
  std::ostringstream os;
  // The document type is used directly as the index into kinds, so the type values have to run
  // from 0 to 3 in the order of these words.
  os << kinds[m_model.type] << " \"" << m_title << "\"";
  if (!m_path.empty()) os << " path=" << m_path;
  os << " configuration=" << m_model.activeConfiguration;
  if (m_model.type == kDocPart) os << " bodies=" << m_bodies.size();
  if (m_model.type == kDocAssembly) os << " components=" << m_model.components.size();
  if (m_model.type == kDocDrawing) os << " sheets=" << m_model.sheets.size();
  std::vector<FeatureRecord*> all;
  // The walk wants a list it could change; the cast serves the count alone and nothing is written
  // through it.
  WalkFeatures(const_cast<std::vector<FeatureRecord>&>(m_model.features), false, all);
  os << " features=" << all.size();
  if (!m_visible) os << " hidden";
  if (m_dirty) os << " modified";
  if (m_readOnly) os << " read-only";
  return os.str();
}

// Deciding this takes a look through the model, so the answer is kept together with the records'
// stamp and the size and address of the feature list. If one of them differs, or the stamp is 0,
// the answer is worked out anew. The kept value is -1 for unknown, 0 for no and 1 for yes.
bool HostDocument::IsParametric() {
  // A record written in place keeps the list's size and place: the records' stamp tells.
  if (m_parametricAnswer < 0 || m_model.recordsStamp == 0 || m_parametricStamp != m_model.recordsStamp ||
      m_parametricCount != m_model.features.size() || m_parametricFeatures != m_model.features.data())
    KeepParametric(IsParametricPart(m_model));
  return m_parametricAnswer == 1;
}

void HostDocument::KeepParametric(bool parametric) {
  m_parametricAnswer = parametric ? 1 : 0;
  m_parametricStamp = m_model.recordsStamp;
  m_parametricCount = m_model.features.size();
  m_parametricFeatures = m_model.features.data();
}

// The common path for a change to the records: it marks the document modified, raises the stamp,
// drops the parametric answer, regenerates when the geometry follows from the change, and fires
// the event last so that listeners see the finished bodies. An event of 0 means there is nothing
// to announce.
void HostDocument::OnChanged(DISPID event, bool geometry) {
  MarkDirty();
  ++m_changeStamp;
  m_parametricAnswer = -1;
  // Suppression is kept per configuration: the body follows it.
  const bool regenerate = geometry && (event == kDocEventSuppressionChange || event == kDocEventConfigurationChange);
  // While changes are held the flags and stamps above are still updated, but the regeneration is
  // noted once and the events are queued in order.
  if (m_changesHeld > 0) {
    m_heldRegeneration = m_heldRegeneration || regenerate;
    if (event) m_heldEvents.push_back(event);
    return;
  }
  if (regenerate) Regenerate();
  if (event) Fire(event);
}

void HostDocument::ReleaseChanges() {
  // Holds nest: the work is done when the outermost one is released, and a release without a hold
  // does nothing. Three held suppression changes give one regeneration followed by three events.
  if (m_changesHeld <= 0 || --m_changesHeld > 0) return;
  // The notes are taken out before they are acted on, so that a listener that holds and releases
  // changes of its own starts with an empty queue and does not fire these events again.
  const bool regenerate = std::exchange(m_heldRegeneration, false);
  const std::vector<DISPID> events = std::exchange(m_heldEvents, {});
  if (regenerate) Regenerate();
  for (DISPID event : events) Fire(event);
}

void HostDocument::ForgetComponentBodies() {
  for (auto& [k, c] : m_components) c->ForgetBodies();
}

std::string HostDocument::ConfigurationOrActive(BSTR name) const {
  std::string n = Str(name);
  return n.empty() ? m_model.activeConfiguration : n;
}

// ---- Object caches --------------------------------------------------------------------------

HostFeature* HostDocument::FeatureObject(long id) {
  // The record is checked before the map is touched, because indexing the map would leave an empty
  // slot for an unknown id. A known feature gets one wrapper for as long as it stays cached, so
  // repeated requests give the same object and AddToSelection can recognise it. The pointer is
  // borrowed: the map holds the reference.
  if (m_closed || !FindFeature(id)) return nullptr;
  auto& slot = m_features[id];
  if (!slot) slot = ComPtr<HostFeature>::Attach(new HostFeature(this, id));
  return slot.Get();
}

HostConfiguration* HostDocument::ConfigurationObject(const std::string& name) {
  if (m_closed) return nullptr;
  ConfigurationRecord* rec = m_model.FindConfiguration(name);
  if (!rec) return nullptr;
  for (auto& c : m_configurations)
    if (c->Name() == rec->name) return c.Get();
  m_configurations.push_back(ComPtr<HostConfiguration>::Attach(new HostConfiguration(this, rec->name)));
  return m_configurations.back().Get();
}

HostComponent* HostDocument::ComponentObject(const std::string& key, const std::string& configuration) {
  if (m_closed || m_model.type != kDocAssembly) return nullptr;
  if (!key.empty() && !FindComponent(key)) return nullptr;
  // Components other than the root are one object that follows the active configuration;
  // reached from the root of another configuration, one that answers in that one.
  const std::string own =
      key.empty() || !EqualNoCase(configuration, m_model.activeConfiguration) ? configuration : std::string();
  // With "Default" active, "Part-1" asked for in "Default" has the slot "\nPart-1" and follows
  // later changes of configuration; asked for in "Long" it has "Long\nPart-1" and stays there. The
  // root has "Default\n" or "Long\n". The line break keeps the two parts of the key apart.
  const std::string slotKey = key.empty() ? configuration + "\n" : own + "\n" + key;
  auto& slot = m_components[slotKey];
  if (!slot) slot = ComPtr<HostComponent>::Attach(new HostComponent(this, key, own));
  return slot.Get();
}

HostSheet* HostDocument::SheetObject(const std::string& name) {
  if (m_closed || !FindSheet(name)) return nullptr;
  for (auto& s : m_sheets)
    if (s->Name() == name) return s.Get();
  m_sheets.push_back(ComPtr<HostSheet>::Attach(new HostSheet(this, name)));
  return m_sheets.back().Get();
}

HostDrawingView* HostDocument::DrawingViewObject(const std::string& sheet, const std::string& view) {
  SheetRecord* s = m_closed ? nullptr : FindSheet(sheet);
  if (!s) return nullptr;
  // An empty view name is let through: it stands for the sheet's own level, as GetFirstAnnotation
  // uses it for the notes that lie on a sheet and in no view.
  if (!view.empty() && std::none_of(s->views.begin(), s->views.end(),
                                    [&](const DrawingViewRecord& v) { return v.name == view; }))
    return nullptr;
  auto& slot = m_drawingViews[sheet + "\n" + view];
  if (!slot) slot = ComPtr<HostDrawingView>::Attach(new HostDrawingView(this, sheet, view));
  return slot.Get();
}

HostAnnotation* HostDocument::AnnotationObject(const std::string& sheet, const std::string& view, size_t index) {
  if (m_closed) return nullptr;
  // The wrapper is made without checking that an annotation stands at this index, so callers look
  // first; GetFirstAnnotation asks for index 0 after seeing that the list is not empty.
  auto& slot = m_annotations[sheet + "\n" + view + "\n" + std::to_string(index)];
  if (!slot) slot = ComPtr<HostAnnotation>::Attach(new HostAnnotation(this, sheet, view, index));
  return slot.Get();
}

// Finds a feature by id and, where asked, the list that holds it and its parent, which is null at
// the top level. The pointers reach into the record vectors and hold until those lists change, so
// they are for use at once and not for keeping.
FeatureRecord* HostDocument::FindFeature(long id, std::vector<FeatureRecord>** list, FeatureRecord** parent) {
  // A walk asks for every feature in turn: each lookup is tried at the place the features stood
  // when they were last indexed; a place that no longer holds the feature indexes them again.
  auto fromHint = [&]() -> FeatureRecord* {
    auto hint = m_featureHints.find(id);
    if (hint == m_featureHints.end()) return nullptr;
    // A hint is the place in the top list and the place below it, -1 for a top feature itself: the
    // second subfeature of the fourth feature has {3, 1}. A hint may be out of date, so the ranges
    // and the id found there are checked before it is trusted.
    const auto [top, sub] = hint->second;
    if (top >= m_model.features.size()) return nullptr;
    FeatureRecord& owner = m_model.features[top];
    if (sub < 0) {
      if (owner.id != id) return nullptr;
      if (list) *list = &m_model.features;
      if (parent) *parent = nullptr;
      return &owner;
    }
    if (std::size_t(sub) >= owner.subFeatures.size() || owner.subFeatures[std::size_t(sub)].id != id) return nullptr;
    if (list) *list = &owner.subFeatures;
    if (parent) *parent = &owner;
    return &owner.subFeatures[std::size_t(sub)];
  };
  if (FeatureRecord* hit = fromHint()) return hit;
  m_featureHints.clear();
  for (std::size_t top = 0; top < m_model.features.size(); ++top) {
    const FeatureRecord& owner = m_model.features[top];
    m_featureHints[owner.id] = {top, -1};
    // emplace leaves an entry that exists already, whereas the line for top features overwrites,
    // so a top feature wins over a subfeature with the same id.
    for (std::size_t sub = 0; sub < owner.subFeatures.size(); ++sub)
      m_featureHints.emplace(owner.subFeatures[sub].id, std::pair{top, std::ptrdiff_t(sub)});
  }
  if (FeatureRecord* hit = fromHint()) return hit;
  // The index covers two levels. Features nested deeper, and ids that do not exist, come to this
  // full walk, which takes the first match in reading order.
  std::function<FeatureRecord*(std::vector<FeatureRecord>&, FeatureRecord*)> find =
      [&](std::vector<FeatureRecord>& l, FeatureRecord* p) -> FeatureRecord* {
    for (auto& f : l) {
      if (f.id == id) {
        if (list) *list = &l;
        if (parent) *parent = p;
        return &f;
      }
      if (FeatureRecord* r = find(f.subFeatures, &f)) return r;
    }
    return nullptr;
  };
  return find(m_model.features, nullptr);
}

FeatureRecord* HostDocument::FindFeatureByName(const std::string& name) {
  // Two passes, so that an exact match anywhere wins over one that differs in case: with "boss"
  // before "Boss", asking for "Boss" gives the second. Within a pass the first in walk order is
  // taken.
  std::vector<FeatureRecord*> all;
  WalkFeatures(m_model.features, false, all);
  for (FeatureRecord* f : all)
    if (f->name == name) return f;
  for (FeatureRecord* f : all)
    if (EqualNoCase(f->name, name)) return f;
  return nullptr;
}

// Follows a path of instance names down the tree: "Sub-1/Part-1" is cut at position 5, "Sub-1" is
// sought among the top components and "Part-1" among its children. One name that is not found ends
// the search with null, and so does an empty key, which elsewhere stands for the root.
ComponentRecord* HostDocument::FindComponent(const std::string& key) {
  if (key.empty()) return nullptr;
  std::vector<ComponentRecord>* list = &m_model.components;
  ComponentRecord* found = nullptr;
  size_t start = 0;
  while (start <= key.size()) {
    size_t slash = key.find('/', start);
    found = Sibling(*list, key.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (!found) return nullptr;
    if (slash == std::string::npos) break;
    list = &found->children;
    start = slash + 1;
  }
  return found;
}

ComponentRecord* HostDocument::Sibling(std::vector<ComponentRecord>& list, const std::string& name) {
  // Lists of lists long gone are let go now and then.
  if (m_siblingIndex.size() > 4096) m_siblingIndex.clear();
  SiblingIndex& index = m_siblingIndex[&list];
  // The index belongs to a list at this address with this size; if either differs it is built
  // anew. Where a name occurs twice the later position overwrites the earlier one, and the walk
  // further down picks the last match as well, so both ways give the same component.
  if (index.data != list.data() || index.size != list.size()) {
    index.data = list.data();
    index.size = list.size();
    index.at.clear();
    for (size_t i = 0; i < list.size(); ++i) index.at[list[i].name] = i;
  }
  auto it = index.at.find(name);
  // A component renamed in place changes neither address nor size, so the name at the indexed
  // position is compared before the position is used.
  if (it != index.at.end() && it->second < list.size() && list[it->second].name == name) return &list[it->second];
  // Not indexed under that name, or renamed since: the walk, and the list indexed again next time.
  ComponentRecord* found = nullptr;
  for (auto& c : list)
    if (c.name == name) found = &c;
  // No list with an element in it has a null address, so this makes the next lookup rebuild the
  // index.
  if (found) index.data = nullptr;
  return found;
}

SheetRecord* HostDocument::FindSheet(const std::string& name) {
  for (auto& s : m_model.sheets)
    if (s.name == name) return &s;
  return nullptr;
}

std::vector<ComPtr<IFace2>> HostDocument::FacesOfTag(long bodyIndex, std::uint64_t tag) const {
  std::vector<ComPtr<IFace2>> out;
  for (size_t i = 0; i < m_bodies.size(); ++i) {
    // A negative bodyIndex looks in the whole set of bodies; otherwise just the body at that index
    // is searched.
    if (bodyIndex >= 0 && long(i) != bodyIndex) continue;
    std::vector<ComPtr<IFace2>> faces;
    if (SUCCEEDED(platform::FindFacesByTag(m_bodies[i].Get(), tag, &faces)))
      out.insert(out.end(), faces.begin(), faces.end());
  }
  return out;
}

// Adds an object to the selection, or replaces the selection when append is false, and fires the
// selection event. An object that is selected already keeps its entry with the former type and
// mark. A null object is refused before the old selection is cleared, so a failed lookup in
// SelectByName leaves it as it was.
bool HostDocument::AddToSelection(IUnknown* object, long type, long mark, bool append, ICallout* callout) {
  if (!object) return false;
  if (!append) m_selection.clear();
  ComPtr<IUnknown> identity;
  // COM promises one IUnknown pointer for an object whichever of its interfaces is asked, so these
  // are compared; the stored pointers may differ for the same object.
  object->QueryInterface(IID_OF(IUnknown), reinterpret_cast<void**>(identity.Put()));
  bool known = false;
  for (auto& e : m_selection) {
    ComPtr<IUnknown> other;
    e.object->QueryInterface(IID_OF(IUnknown), reinterpret_cast<void**>(other.Put()));
    if (other.Get() != identity.Get()) continue;
    // Selecting again with a callout shows that callout.
    if (callout) e.callout = ComPtr<ICallout>(callout);
    known = true;
    break;
  }
  if (!known) m_selection.push_back({ComPtr<IUnknown>(object), type, mark, ComPtr<ICallout>(callout)});
  // Listeners may select in turn; the document stays alive for the whole call.
  ComPtr<HostDocument> keep(this);
  Fire(kDocEventSelectionChange);
  return true;
}

long HostDocument::FeatureSelectType(const FeatureRecord& feature) {
  if (feature.typeName == "RefPlane") return kSelRefPlane;
  return feature.typeName == "RefPoint" ? kSelRefPoint : kSelFeature;
}

bool HostDocument::SelectByName(const std::string& name, const std::string& typeText, bool append, long mark,
                                ICallout* callout) {
  // Type words are compared in capitals, so a caller may write them in either case. Each branch
  // finds the object by its name and leaves the rest to AddToSelection; an unknown type word
  // selects nothing.
  std::string type = Upper(typeText);
  if (type == "BODYFEATURE" || type == "FEATURE" || type == "REFPLANE" || type == "PLANE" || type == "SKETCH" ||
      type == "REFSURFACE") {
    FeatureRecord* f = FindFeatureByName(name);
    if (!f) return false;
    return AddToSelection(static_cast<IFeature*>(FeatureObject(f->id)), FeatureSelectType(*f), mark, append, callout);
  }
  if (type == "LIGHTS") {
    FeatureRecord* light = SceneLightByName(m_model, name);
    return light && AddToSelection(static_cast<IFeature*>(FeatureObject(light->id)), kSelFeature, mark, append, callout);
  }
  if (type == "COMPONENT") {
    // "Name-1@Assembly" or a path of names "Sub-1/Part-1", each name may carry its owner
    // ("Sub-1@Top/Part-1@Sub").
    std::string key;
    for (size_t start = 0; start <= name.size();) {
      size_t slash = name.find('/', start);
      if (slash == std::string::npos) slash = name.size();
      const std::string segment = name.substr(start, slash - start);
      if (!key.empty()) key += '/';
      // Cutting at '@' takes the owner off: "Sub-1@Top/Part-1@Sub" gives the key "Sub-1/Part-1",
      // which is the form FindComponent reads. A segment without '@' is taken whole.
      key += segment.substr(0, segment.find('@'));
      start = slash + 1;
    }
    HostComponent* c = ComponentObject(key, m_model.activeConfiguration);
    if (!c) return false;
    return AddToSelection(static_cast<IComponent2*>(c), kSelComponent, mark, append, callout);
  }
  if (type == "SHEET") {
    HostSheet* s = SheetObject(name);
    return s && AddToSelection(static_cast<ISheet*>(s), kSelSheet, mark, append, callout);
  }
  if (type == "DRAWINGVIEW") {
    for (auto& s : m_model.sheets)
      for (auto& v : s.views)
        if (v.name == name) return AddToSelection(static_cast<IView*>(DrawingViewObject(s.name, v.name)), kSelDrawingView, mark, append, callout);
    return false;
  }
  if (type == "BODY" || type == "SOLIDBODY") {
    // A name belongs to the record at the same index as the body, and the two lists can differ in
    // length, so the loop stops at the shorter one.
    for (size_t i = 0; i < m_bodies.size() && i < m_model.bodies.size(); ++i)
      if (m_model.bodies[i].name == name) return AddToSelection(m_bodies[i].Get(), kSelBody, mark, append, callout);
    return false;
  }
  if (type == "FACE") {
    ComPtr<IFace2> face = FaceByName(name);
    return face && AddToSelection(face.Get(), kSelFace, mark, append, callout);
  }
  return false;
}

ComPtr<IFace2> HostDocument::FaceByName(const std::string& name) {
  std::string fname = name;
  long n = 1;
  // "Boss:2" means the second face of the feature "Boss"; without a colon the first face is meant.
  // The cut is at the last colon, so a feature name may contain colons itself if a number follows
  // it. Text after the colon that is no number reads as 0 and gives no face.
  if (auto colon = name.rfind(':'); colon != std::string::npos) {
    fname = name.substr(0, colon);
    n = std::atol(name.c_str() + colon + 1);
  }
  FeatureRecord* f = FindFeatureByName(fname);
  if (!f || n < 1) return {};
  std::vector<ComPtr<IFace2>> faces;
  // One tag may stand for several faces, so the faces are gathered tag by tag in the feature's
  // order and the number counts through the joined list, from 1.
  for (auto tag : f->faceTags) {
    auto more = FacesOfTag(f->bodyIndex, tag);
    faces.insert(faces.end(), more.begin(), more.end());
  }
  if (size_t(n) > faces.size()) return {};
  return faces[size_t(n - 1)];
}

// ---- IUnknown -------------------------------------------------------------------------------

HRESULT HostDocument::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // Only the interface of the document's own type is answered.
  if ((riid == IID_OF(IPartDoc) && m_model.type != kDocPart) ||
      (riid == IID_OF(IAssemblyDoc) && m_model.type != kDocAssembly) ||
      (riid == IID_OF(IDrawingDoc) && m_model.type != kDocDrawing))
    return E_NOINTERFACE;
  // The document inherits IProvideClassInfo through IProvideClassInfo2, and the two casts name
  // that way explicitly.
  if (riid == IID_OF(IProvideClassInfo)) {
    *ppv = static_cast<IProvideClassInfo*>(static_cast<IProvideClassInfo2*>(this));
    AddRef();
    return S_OK;
  }
  // The helpers answer for interfaces kept elsewhere and are asked in this order; the first that
  // knows the id ends the search, and the base class has the last word.
  if (QueryDocumentServices(this, riid, ppv)) return S_OK;
  if (QueryDocumentDispatch(this, riid, ppv)) return S_OK;
  if (QueryDocumentConstruction(this, riid, ppv)) return S_OK;
  if (QueryDocumentUnits(this, riid, ppv)) return S_OK;
  if (QueryDocumentTextFormats(this, riid, ppv)) return S_OK;
  if (QuerySketchManager(riid, ppv)) return S_OK;
  if (QueryAnnotationGroups(this, riid, ppv)) return S_OK;
  return ComObject::QueryInterface(riid, ppv);
}

// ---- IModelDoc --------------------------------------------------------------------------------

#define DOC_OPEN() \
  if (m_closed) return E_UNEXPECTED

// Type, path and title are still answered after closing: these requests leave out DOC_OPEN, and
// DetachAll does not touch the values they read.
HRESULT HostDocument::GetType(long* type) {
  HOST_REQUEST("IModelDoc::GetType");
  if (!type) return E_POINTER;
  HOST_ANSWER(type);
  *type = m_model.type;
  return S_OK;
}

HRESULT HostDocument::GetPathName(BSTR* path) {
  HOST_REQUEST("IModelDoc::GetPathName");
  if (!path) return E_POINTER;
  *path = SysAllocStringFrom(m_path);
  return S_OK;
}

HRESULT HostDocument::GetTitle(BSTR* title) {
  HOST_REQUEST("IModelDoc::GetTitle");
  if (!title) return E_POINTER;
  *title = SysAllocStringFrom(m_title);
  return S_OK;
}

HRESULT HostDocument::GetVisible(VARIANT_BOOL* visible) {
  HOST_REQUEST("IModelDoc::GetVisible");
  if (!visible) return E_POINTER;
  HOST_ANSWER(visible);
  *visible = m_visible && !m_closed ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostDocument::SetVisible(VARIANT_BOOL visible) {
  HOST_REQUEST("IModelDoc::SetVisible");
  DOC_OPEN();
  m_visible = visible != 0;
  return S_OK;
}

HRESULT HostDocument::IsLocked(VARIANT_BOOL* locked) {
  HOST_REQUEST("IModelDoc::IsLocked");
  if (!locked) return E_POINTER;
  HOST_ANSWER(locked);
  *locked = m_readOnly ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostDocument::GetBlockingState(long* state) {
  HOST_REQUEST("IModelDoc::GetBlockingState");
  if (!state) return E_POINTER;
  HOST_ANSWER(state);
  *state = m_blockingState;
  return S_OK;
}

HRESULT HostDocument::SetBlockingState(long state) {
  HOST_REQUEST("IModelDoc::SetBlockingState");
  DOC_OPEN();
  m_blockingState = state;
  return S_OK;
}

HRESULT HostDocument::ResetBlockingState() {
  HOST_REQUEST("IModelDoc::ResetBlockingState");
  DOC_OPEN();
  m_blockingState = 0;
  return S_OK;
}

HRESULT HostDocument::GetSaveFlag(VARIANT_BOOL* dirty) {
  HOST_REQUEST("IModelDoc::GetSaveFlag");
  if (!dirty) return E_POINTER;
  HOST_ANSWER(dirty);
  *dirty = m_dirty ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}


HRESULT HostDocument::FirstFeature(IFeature** feature) {
  HOST_REQUEST("IModelDoc::FirstFeature");
  if (!feature) return E_POINTER;
  DOC_OPEN();
  // S_FALSE tells a caller that walks the features that there are none, which is not an error.
  if (m_model.features.empty()) return S_FALSE;
  return HandOut<IFeature>(FeatureObject(m_model.features.front().id), feature);
}

HRESULT HostDocument::GetFeatureCount(long* count) {
  HOST_REQUEST("IModelDoc::GetFeatureCount");
  if (!count) return E_POINTER;
  DOC_OPEN();
  HOST_ANSWER(count);
  *count = long(m_model.features.size());
  return S_OK;
}

HRESULT HostDocument::FeatureByPositionReverse(long position, IFeature** feature) {
  HOST_REQUEST("IModelDoc::FeatureByPositionReverse");
  if (!feature) return E_POINTER;
  DOC_OPEN();
  long n = long(m_model.features.size());
  // Position 0 is the last feature: of five, position 1 is index 3. The range check comes first
  // because the position goes straight into the vector.
  if (position < 0 || position >= n) return E_INVALIDARG;
  return HandOut<IFeature>(FeatureObject(m_model.features[n - 1 - position].id), feature);
}

HRESULT HostDocument::GetActiveConfiguration(IConfiguration** configuration) {
  HOST_REQUEST("IModelDoc::GetActiveConfiguration");
  if (!configuration) return E_POINTER;
  DOC_OPEN();
  return HandOut<IConfiguration>(ConfigurationObject(m_model.activeConfiguration), configuration);
}

HRESULT HostDocument::GetConfigurationCount(long* count) {
  HOST_REQUEST("IModelDoc::GetConfigurationCount");
  if (!count) return E_POINTER;
  DOC_OPEN();
  HOST_ANSWER(count);
  *count = long(m_model.configurations.size());
  return S_OK;
}

HRESULT HostDocument::GetConfigurationNames(long count, BSTR* names) {
  HOST_REQUEST("IModelDoc::GetConfigurationNames");
  if (!names) return E_POINTER;
  DOC_OPEN();
  // count is the room in the caller's array. At most that many names are written, and entries
  // beyond the last configuration are left as they were. The caller frees the strings.
  for (long i = 0; i < count && size_t(i) < m_model.configurations.size(); ++i)
    names[i] = SysAllocStringFrom(m_model.configurations[i].name);
  return S_OK;
}

HRESULT HostDocument::GetConfigurationByName(BSTR name, IConfiguration** configuration) {
  HOST_REQUEST("IModelDoc::GetConfigurationByName");
  if (!configuration) return E_POINTER;
  DOC_OPEN();
  HostConfiguration* c = ConfigurationObject(Str(name));
  if (!c) return E_INVALIDARG;
  return HandOut<IConfiguration>(c, configuration);
}

HRESULT HostDocument::ShowConfiguration2(BSTR name, VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelDoc::ShowConfiguration2");
  if (!ok) return E_POINTER;
  DOC_OPEN();
  HOST_ANSWER(ok);
  ConfigurationRecord* c = m_model.FindConfiguration(Str(name));
  if (!c) {
    *ok = VARIANT_FALSE;
    return S_OK;
  }
  // Asking for the configuration that is shown already succeeds without a rebuild or an event.
  // Otherwise the cached component bodies go before the regeneration and the event comes last, so
  // that listeners who ask for geometry get that of the new configuration.
  if (c->name != m_model.activeConfiguration) {
    m_model.activeConfiguration = c->name;
    ++m_changeStamp;
    ForgetComponentBodies();
    Regenerate();
    Fire(kDocEventConfigurationChange);
  }
  *ok = VARIANT_TRUE;
  return S_OK;
}

HRESULT HostDocument::GetUserPreferenceToggle(long id, VARIANT_BOOL* value) {
  HOST_REQUEST("IModelDoc::GetUserPreferenceToggle");
  if (!value) return E_POINTER;
  DOC_OPEN();
  HOST_ANSWER(value);
  auto it = m_model.preferences.toggles.find(id);
  *value = it != m_model.preferences.toggles.end() && it->second ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostDocument::SetUserPreferenceToggle(long id, VARIANT_BOOL value, VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelDoc::SetUserPreferenceToggle");
  DOC_OPEN();
  // What the file cannot hold (an id beyond 32 bits) is refused at once.
  if (!IsHostLong(double(id))) {
    if (ok) *ok = VARIANT_FALSE;
    return S_OK;
  }
  m_model.preferences.toggles[id] = value != 0;
  MarkDirty();
  if (ok) *ok = VARIANT_TRUE;
  return S_OK;
}

HRESULT HostDocument::GetUserPreferenceIntegerValue(long id, long* value) {
  HOST_REQUEST("IModelDoc::GetUserPreferenceIntegerValue");
  if (!value) return E_POINTER;
  DOC_OPEN();
  HOST_ANSWER(value);
  // The units are kept in fields of their own and not in the preference maps, so they are asked
  // first; the map is read for the ids that are no unit preference.
  if (ReadUnitPreference(m_model, id, value)) return S_OK;
  auto it = m_model.preferences.integers.find(id);
  // 185, the colour of a shaded model, is light grey until set; the others 0.
  constexpr long kShadedColour = 185;
  *value = it != m_model.preferences.integers.end() ? it->second : id == kShadedColour ? 0xC0C0C0 : 0;
  return S_OK;
}

HRESULT HostDocument::SetUserPreferenceIntegerValue(long id, long value, VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelDoc::SetUserPreferenceIntegerValue");
  DOC_OPEN();
  // The unit preferences keep to their ranges (a refused value changes nothing).
  bool accepted = true;
  // The answer says whether the id is a unit preference at all, and accepted whether its value was
  // in range. A refused unit value must end here too, or it would be stored in the general map.
  if (WriteUnitPreference(m_model, id, value, &accepted)) {
    if (accepted) MarkDirty();
    if (ok) *ok = accepted ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  if (!IsHostLong(double(id)) || !IsHostLong(double(value))) {
    if (ok) *ok = VARIANT_FALSE;
    return S_OK;
  }
  m_model.preferences.integers[id] = value;
  MarkDirty();
  if (ok) *ok = VARIANT_TRUE;
  return S_OK;
}

HRESULT HostDocument::GetUserPreferenceDoubleValue(long id, double* value) {
  HOST_REQUEST("IModelDoc::GetUserPreferenceDoubleValue");
  if (!value) return E_POINTER;
  DOC_OPEN();
  HOST_ANSWER(value);
  auto it = m_model.preferences.doubles.find(id);
  if (it != m_model.preferences.doubles.end())
    *value = it->second;
  else
    // Preference 7 is the material density (kg/m³) of a part that has not been given one.
    *value = id == 7 && Type() == kDocPart ? m_model.density : 0.0;
  return S_OK;
}

HRESULT HostDocument::SetUserPreferenceDoubleValue(long id, double value, VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelDoc::SetUserPreferenceDoubleValue");
  DOC_OPEN();
  // Infinity and NaN are refused along with ids that do not fit, so a value that is no number
  // cannot get into the preferences this way.
  if (!IsHostLong(double(id)) || !std::isfinite(value)) {
    if (ok) *ok = VARIANT_FALSE;
    return S_OK;
  }
  m_model.preferences.doubles[id] = value;
  MarkDirty();
  if (ok) *ok = VARIANT_TRUE;
  return S_OK;
}

HRESULT HostDocument::GetUserPreferenceTextValue(long id, BSTR* value) {
  HOST_REQUEST("IModelDoc::GetUserPreferenceTextValue");
  if (!value) return E_POINTER;
  DOC_OPEN();
  auto it = m_model.preferences.texts.find(id);
  *value = SysAllocStringFrom(it == m_model.preferences.texts.end() ? std::string() : it->second);
  return S_OK;
}

HRESULT HostDocument::SetUserPreferenceTextValue(long id, BSTR value, VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelDoc::SetUserPreferenceTextValue");
  DOC_OPEN();
  if (!IsHostLong(double(id))) {
    if (ok) *ok = VARIANT_FALSE;
    return S_OK;
  }
  m_model.preferences.texts[id] = Str(value);
  MarkDirty();
  if (ok) *ok = VARIANT_TRUE;
  return S_OK;
}

HRESULT HostDocument::GetLengthUnit(long* unit, double* metresPerUnit) {
  HOST_REQUEST("IModelDoc::GetLengthUnit");
  DOC_OPEN();
  HOST_ANSWER(unit);
  if (unit) *unit = m_model.lengthUnit;
  if (metresPerUnit) *metresPerUnit = units::MetresPerLength(m_model.lengthUnit);
  return S_OK;
}

HRESULT HostDocument::SetLengthUnit(long unit, VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelDoc::SetLengthUnit");
  DOC_OPEN();
  if (unit < 0 || unit >= units::kLengthKinds) {
    if (ok) *ok = VARIANT_FALSE;
    return E_INVALIDARG;
  }
  m_model.lengthUnit = unit;
  MarkDirty();
  if (ok) *ok = VARIANT_TRUE;
  return S_OK;
}

HRESULT HostDocument::GetActiveView(IModelView** view) {
  HOST_REQUEST("IModelDoc::GetActiveView");
  if (!view) return E_POINTER;
  DOC_OPEN();
  return HandOut<IModelView>(m_activeView, view);
}

HRESULT HostDocument::GetModelViewCount(long* count) {
  HOST_REQUEST("IModelDoc::GetModelViewCount");
  if (!count) return E_POINTER;
  DOC_OPEN();
  HOST_ANSWER(count);
  *count = long(m_views.size());
  return S_OK;
}

HRESULT HostDocument::GetModelViews(long count, IModelView** views) {
  HOST_REQUEST("IModelDoc::GetModelViews");
  if (!views) return E_POINTER;
  DOC_OPEN();
  for (long i = 0; i < count && size_t(i) < m_views.size(); ++i) HandOut<IModelView>(m_views[i].Get(), &views[i]);
  return S_OK;
}

HRESULT HostDocument::CreateModelView(IModelView** view) {
  HOST_REQUEST("IModelDoc::CreateModelView");
  if (!view) return E_POINTER;
  DOC_OPEN();
  auto v = ComPtr<HostModelView>::Attach(new HostModelView(this));
  // The list owns the view and m_activeView merely points to it. Both are set before the events,
  // so a listener that asks for the active view gets the new one.
  m_views.push_back(v);
  m_activeView = v.Get();
  Fire(kDocEventViewNew, {com::Variant::Dispatch(nullptr)});
  Fire(kDocEventActiveViewChange);
  return HandOut<IModelView>(v.Get(), view);
}

HRESULT HostDocument::GetModelViewNameCount(long* count) {
  HOST_REQUEST("IModelDoc::GetModelViewNameCount");
  if (!count) return E_POINTER;
  DOC_OPEN();
  // Drawings have no named views here, and GetModelViewNames writes none for them. Models count
  // the ten standard names and their own: two saved views make 12. Both requests must count alike,
  // since callers size their array by this one.
  HOST_ANSWER(count);
  *count = m_model.type == kDocDrawing ? 0 : long(std::size(kStandardViews) + m_model.namedViews.size());
  return S_OK;
}

HRESULT HostDocument::GetModelViewNames(long count, BSTR* names) {
  HOST_REQUEST("IModelDoc::GetModelViewNames");
  if (!names) return E_POINTER;
  DOC_OPEN();
  if (m_model.type == kDocDrawing) return S_OK;
  std::vector<std::string> all(std::begin(kStandardViews), std::end(kStandardViews));
  for (const auto& v : m_model.namedViews) all.push_back(v.name);
  for (long i = 0; i < count && size_t(i) < all.size(); ++i) names[i] = SysAllocStringFrom(all[i]);
  return S_OK;
}

// Standard views by id (an empty name with the id): 1 right, 2 front, 3 bottom, 4 isometric,
// 5 trimetric, 6 back, 7 top, 8 dimetric, 9 left; the suite's view-name table names the same
// ids.
namespace {
const char* StandardViewOfId(long id) {
  static const char* const kById[] = {"*Right", "*Front", "*Bottom", "*Isometric", "*Trimetric",
                                      "*Back",  "*Top",   "*Dimetric", "*Left"};
  // The ids start at 1, so 4 reads entry 3, "*Isometric". Ids outside 1 to 9 give null, and
  // ShowNamedView2 then finds no view unless a name was given.
  return id >= 1 && id <= 9 ? kById[id - 1] : nullptr;
}
}  // namespace

bool HostDocument::ViewOrientationNamed(const std::string& name, std::array<double, 16>& orientation) const {
  // Saved views are looked through before the standard ones, in the same order as in
  // ShowNamedView2. When neither has the name, orientation is left untouched.
  for (const auto& v : m_model.namedViews)
    if (v.name == name) {
      orientation = v.orientation;
      return true;
    }
  for (const char* s : kStandardViews)
    if (name == s) {
      orientation = StandardView(name).orientation;
      return true;
    }
  return false;
}

HRESULT HostDocument::ShowNamedView2(BSTR name, long id, VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelDoc::ShowNamedView2");
  DOC_OPEN();
  std::string n = Str(name);
  // The id counts just when the name is empty; a name that is not found does not fall back to the
  // id.
  if (n.empty()) {
    const char* standard = StandardViewOfId(id);
    if (standard) n = standard;
  }
  bool found = false;
  for (const auto& v : m_model.namedViews)
    if (v.name == n && m_activeView) {
      m_activeView->ApplyNamedView(v);
      found = true;
    }
  if (!found)
    for (const char* s : kStandardViews)
      if (n == s && m_activeView) {
        m_activeView->ApplyNamedView(StandardView(n));
        found = true;
      }
  if (ok) *ok = found ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostDocument::NameView(BSTR name, VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelDoc::NameView");
  DOC_OPEN();
  std::string n = Str(name);
  // The star marks the standard views, so a saved view may not start with one; otherwise it would
  // be found before the standard view of that name and hide it.
  bool good = !n.empty() && n[0] != '*' && m_activeView;
  if (good) {
    NamedViewRecord rec = m_activeView->Snapshot();
    rec.name = n;
    // Saving under a name in use replaces that view where it stands, so names stay unique and the
    // order of the list does not change.
    auto it = std::find_if(m_model.namedViews.begin(), m_model.namedViews.end(),
                           [&](const NamedViewRecord& v) { return v.name == n; });
    if (it != m_model.namedViews.end()) *it = rec;
    else m_model.namedViews.push_back(rec);
    MarkDirty();
  }
  if (ok) *ok = good ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostDocument::DeleteNamedView(BSTR name, VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelDoc::DeleteNamedView");
  DOC_OPEN();
  std::string n = Str(name);
  auto it = std::find_if(m_model.namedViews.begin(), m_model.namedViews.end(),
                         [&](const NamedViewRecord& v) { return v.name == n; });
  bool found = it != m_model.namedViews.end();
  if (found) {
    m_model.namedViews.erase(it);
    MarkDirty();
  }
  if (ok) *ok = found ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostDocument::GetImageQuality(long* quality) {
  HOST_REQUEST("IModelDoc2::GetImageQuality");
  if (!quality) return E_POINTER;
  DOC_OPEN();
  HOST_ANSWER(quality);
  *quality = m_imageQuality;
  return S_OK;
}

HRESULT HostDocument::SetImageQuality(long quality) {
  HOST_REQUEST("IModelDoc2::SetImageQuality");
  DOC_OPEN();
  if (quality < 0 || quality > 255) return E_INVALIDARG;
  m_imageQuality = quality;
  return S_OK;
}

HRESULT HostDocument::GetImageScale(double* scale) {
  HOST_REQUEST("IModelDoc2::GetImageScale");
  if (!scale) return E_POINTER;
  DOC_OPEN();
  HOST_ANSWER(scale);
  *scale = m_imageScale;
  return S_OK;
}

HRESULT HostDocument::SetImageScale(double scale) {
  HOST_REQUEST("IModelDoc2::SetImageScale");
  DOC_OPEN();
  // Written as a negated comparison so that NaN is refused too: it compares false with everything,
  // and a test for scale <= 0 would let it through.
  if (!(scale > 0) || !std::isfinite(scale)) return E_INVALIDARG;
  m_imageScale = scale;
  return S_OK;
}

HRESULT HostDocument::RefreshViews() {
  HOST_REQUEST("IModelDoc2::RefreshViews");
  DOC_OPEN();
  return S_OK;
}

HRESULT HostDocument::GraphicsRedraw2() {
  HOST_REQUEST("IModelDoc::GraphicsRedraw2");
  DOC_OPEN();
  if (m_activeView) m_activeView->Redraw();
  return S_OK;
}
HRESULT HostDocument::WindowRedraw() {
  HOST_REQUEST("IModelDoc::WindowRedraw");
  DOC_OPEN();
  return S_OK;
}
HRESULT HostDocument::ViewZoomtofit2() {
  HOST_REQUEST("IModelDoc::ViewZoomtofit2");
  DOC_OPEN();
  return S_OK;
}
HRESULT HostDocument::UpdateDisplay() {
  HOST_REQUEST("IModelDoc::UpdateDisplay");
  DOC_OPEN();
  return S_OK;
}

HRESULT HostDocument::SetTitle2(BSTR title, VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelDoc::SetTitle2");
  if (m_closed) return E_UNEXPECTED;
  const std::string t = Str(title);
  // A document with a file takes its title from the file name, which SaveTo sets, so a title can
  // be given while there is no file yet.
  const bool can = m_path.empty() && !t.empty();
  if (can) m_title = t;
  if (ok) *ok = can ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostDocument::ClearSelection2(VARIANT_BOOL all) {
  HOST_REQUEST("IModelDoc::ClearSelection2");
  DOC_OPEN();
  m_selection.clear();
  return S_OK;
}

// ---- IModelDoc2 -------------------------------------------------------------------------------

HRESULT HostDocument::GetFeatureManager(IFeatureManager** manager) {
  HOST_REQUEST("IModelDoc2::GetFeatureManager");
  if (!manager) return E_POINTER;
  DOC_OPEN();
  return HandOut<IFeatureManager>(m_featureMgr.Get(), manager);
}

HRESULT HostDocument::GetExtension(IModelDocExtension** extension) {
  HOST_REQUEST("IModelDoc2::GetExtension");
  if (!extension) return E_POINTER;
  DOC_OPEN();
  return HandOut<IModelDocExtension>(m_extension.Get(), extension);
}

HRESULT HostDocument::GetConfigurationManager(IConfigurationManager** manager) {
  HOST_REQUEST("IModelDoc2::GetConfigurationManager");
  if (!manager) return E_POINTER;
  DOC_OPEN();
  return HandOut<IConfigurationManager>(m_configMgr.Get(), manager);
}

HRESULT HostDocument::GetSelectionManager(ISelectionMgr** manager) {
  HOST_REQUEST("IModelDoc2::GetSelectionManager");
  if (!manager) return E_POINTER;
  DOC_OPEN();
  return HandOut<ISelectionMgr>(m_selectionMgr.Get(), manager);
}

HRESULT HostDocument::Save3(long options, long* errors, long* warnings, VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelDoc2::Save3");
  if (!ok) return E_POINTER;
  DOC_OPEN();
  HOST_ANSWER(ok);
  // The empty path means the document's own file. A failed save still answers S_OK: the outcome is
  // in ok and the reason in errors.
  FileResult r = SaveTo("");
  if (errors) *errors = r.error;
  if (warnings) *warnings = 0;
  *ok = r.ok ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostDocument::SaveAs4(BSTR path, long options, long* errors, long* warnings, VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelDoc2::SaveAs4");
  if (!ok) return E_POINTER;
  DOC_OPEN();
  HOST_ANSWER(ok);
  std::string p = Str(path);
  FileResult r;
  // Refused here because SaveTo reads an empty path as the document's own file, and this request
  // asks for a new one.
  if (p.empty()) {
    r.error = kFileWriteFailed;
  } else if (IsViewImagePath(p)) {
    r = SaveViewImage(p);  // a picture of the active view; the document keeps its file
  } else if (m_model.type == kDocAssembly && DocumentTypeOfExtension(p) == kDocPart) {
    r = WriteAssemblyAsPart(*this, p);  // a new part file; the assembly keeps its own
  } else {
    r = SaveTo(p);
  }
  if (errors) *errors = r.error;
  if (warnings) *warnings = 0;
  *ok = r.ok ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostDocument::ForceRebuild3(VARIANT_BOOL topOnly, VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelDoc2::ForceRebuild3");
  if (!ok) return E_POINTER;
  DOC_OPEN();
  HOST_ANSWER(ok);
  std::vector<FeatureRecord*> all;
  WalkFeatures(m_model.features, false, all);
  bool good = true;
  // For a parametric part the two checks against the present bodies are left out below, since its
  // bodies are about to be made anew and the old ones prove nothing.
  const bool parametric = IsParametricPart(m_model);
  for (FeatureRecord* f : all) {
    long code = CheckParameters(f->typeName, f->parameters);
    // A feature that names a body beyond the list has lost it: with two bodies, bodyIndex 2 gives
    // code 3. A negative index names no body and passes.
    if (code == 0 && !parametric && f->bodyIndex >= long(m_bodies.size())) code = 3;
    if (code == 0 && !parametric && !f->IsSuppressedIn(m_model.activeConfiguration) && !m_bodies.empty())
      for (auto tag : f->faceTags)
        if (FacesOfTag(f->bodyIndex, tag).empty()) code = 3;  // its faces are gone
    f->errorCode = code;
    good = good && code == 0;
  }
  Fire(kDocEventRegenerate);
  // Parts made from sketches and definitions regenerate: each feature's code is then the
  // modeller's unless its definition was already refused above.
  if (parametric) {
    // Regenerating writes error codes of its own, so the refusals found above are noted first and
    // put back afterwards. The notes point at the feature records, so this relies on the
    // regeneration leaving them in place.
    std::vector<std::pair<FeatureRecord*, long>> refused;
    for (FeatureRecord* f : all)
      if (f->errorCode) refused.emplace_back(f, f->errorCode);
    good = Regenerate(true) && refused.empty();
    for (auto& [f, code] : refused) f->errorCode = code;
  }
  Fire(kDocEventRebuilt);
  *ok = good ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostDocument::ReloadOrReplace(VARIANT_BOOL readOnly, BSTR path, VARIANT_BOOL discard, long* errors) {
  HOST_REQUEST("IModelDoc2::ReloadOrReplace");
  DOC_OPEN();
  std::string p = Str(path);
  std::string from = p.empty() ? m_path : p;
  // Unsaved changes block the reload unless the caller says they may go, and a document without a
  // file needs a path to read from.
  if (from.empty() || (m_dirty && !discard)) {
    if (errors) *errors = kFileWriteFailed;
    return S_OK;
  }
  DocumentModel model;
  FileResult r = ReadDocumentFile(from, model);
  // A document keeps its type for life, as its event interface and the interfaces it answers
  // depend on it; a file of another type cannot take its place.
  if (!r.ok || model.type != m_model.type) {
    if (errors) *errors = r.ok ? kFileTypeMismatch : r.error;
    m_app->SetStatusText(r.message);
    return S_OK;
  }
  // Read the bodies into a scratch document first, so a bad body leaves this one as it was.
  DocumentModel old = std::move(m_model);
  // LoadBodies works on m_model, so the new records go in first while the old ones wait in a
  // local. If a body cannot be read, the old records return and AdoptBodies gives the old bodies
  // their owner again.
  m_model = std::move(model);
  std::vector<ComPtr<IBody2>> oldBodies = m_bodies;
  std::string error;
  if (!LoadBodies(error)) {
    m_model = std::move(old);
    AdoptBodies(std::move(oldBodies));
    if (errors) *errors = kFileBadFormat;
    m_app->SetStatusText(error);
    return S_OK;
  }
  for (auto& b : oldBodies) platform::SetBodyOwner(b.Get(), nullptr);
  // Objects whose records are gone answer E_UNEXPECTED from now on.
  for (auto it = m_features.begin(); it != m_features.end();)
    if (!FindFeature(it->first)) {
      it->second->DetachDocument();
      it = m_features.erase(it);
    } else {
      ++it;
    }
  for (auto& [k, c] : m_components) c->ForgetBodies();
  m_selection.clear();
  m_path = from;
  m_title = fs::path(from).filename().string();
  m_readOnly = readOnly != 0;
  m_dirty = false;
  // Comes after m_path has been set, since the component paths in the new records are relative to
  // the new file.
  if (m_model.type == kDocAssembly) {
    std::vector<std::string> missing;
    OpenReferencedModels(missing);
  }
  if (errors) *errors = 0;
  Fire(kDocEventRegenerate);
  return S_OK;
}

HRESULT HostDocument::IsOpenedViewOnly(VARIANT_BOOL* viewOnly) {
  HOST_REQUEST("IModelDoc2::IsOpenedViewOnly");
  if (!viewOnly) return E_POINTER;
  HOST_ANSWER(viewOnly);
  *viewOnly = m_viewOnly ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostDocument::IsOpenedReadOnly(VARIANT_BOOL* readOnly) {
  HOST_REQUEST("IModelDoc2::IsOpenedReadOnly");
  if (!readOnly) return E_POINTER;
  HOST_ANSWER(readOnly);
  *readOnly = m_readOnly ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostDocument::AddConfiguration3(BSTR name, BSTR comment, BSTR alternateName, long options,
                                        IConfiguration** configuration) {
  HOST_REQUEST("IModelDoc2::AddConfiguration3");
  if (!configuration) return E_POINTER;
  DOC_OPEN();
  BSTR empty = nullptr;
  return m_configMgr->AddConfiguration2(name, comment, alternateName, options, empty, empty, configuration);
}

HRESULT HostDocument::DeleteConfiguration2(BSTR name, VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelDoc2::DeleteConfiguration2");
  DOC_OPEN();
  std::string n = Str(name);
  ConfigurationRecord* c = m_model.FindConfiguration(n);
  // The active configuration, the last one and parents of others cannot go.
  bool can = c && m_model.configurations.size() > 1 && !EqualNoCase(c->name, m_model.activeConfiguration);
  if (can)
    for (const auto& other : m_model.configurations) can = can && !EqualNoCase(other.parent, c->name);
  if (can) {
    // A copy, because c points into the list the record is erased from below, while the name is
    // still needed after that.
    std::string real = c->name;
    for (auto it = m_configurations.begin(); it != m_configurations.end(); ++it)
      if ((*it)->Name() == real) {
        (*it)->DetachDocument();
        m_configurations.erase(it);
        break;
      }
    m_model.configurations.erase(std::find_if(m_model.configurations.begin(), m_model.configurations.end(),
                                              [&](const ConfigurationRecord& r) { return r.name == real; }));
    std::vector<FeatureRecord*> all;
    WalkFeatures(m_model.features, false, all);
    // Suppression is kept by configuration name, so the marks are taken off; a configuration added
    // later under the same name would otherwise start with them.
    for (FeatureRecord* f : all) f->SetSuppressedIn(real, false);
    MarkDirty();
  }
  if (ok) *ok = can ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// The three coordinates are not used: the object is found by its name and type alone.
HRESULT HostDocument::SelectByID2(BSTR name, BSTR type, double, double, double, VARIANT_BOOL append,
                                  long mark, VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelDoc2::SelectByID2");
  if (!ok) return E_POINTER;
  DOC_OPEN();
  HOST_ANSWER(ok);
  *ok = SelectByName(Str(name), Str(type), append != 0, mark) ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostDocument::EditSuppress2(VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelDoc2::EditSuppress2");
  if (!ok) return E_POINTER;
  DOC_OPEN();
  HOST_ANSWER(ok);
  // The part is made again once, with every selected feature's new state; so is every model
  // of an assembly's components whose features were selected there.
  HoldChanges();
  // The held models are kept in a list of their own, with references, so that exactly those held
  // are released afterwards, even if m_referenced changes in between.
  std::vector<ComPtr<HostDocument>> models;
  for (auto& [path, model] : m_referenced)
    if (model && !model->Closed()) {
      model->HoldChanges();
      models.push_back(model);
    }
  bool any = false;
  for (const auto& e : m_selection) {
    ComPtr<IFeature> f;
    if (SUCCEEDED(e.object->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(f.Put()))) && f) {
      VARIANT_BOOL done = VARIANT_FALSE;
      f->SetSuppression(0, nullptr, &done);
      any = any || done;
    }
  }
  // The models are released before the document that uses them, so their bodies are made again by
  // the time this document's own held changes are worked off.
  for (auto& model : models) model->ReleaseChanges();
  ReleaseChanges();
  *ok = any ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostDocument::EditUnsuppress2(VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelDoc2::EditUnsuppress2");
  if (!ok) return E_POINTER;
  DOC_OPEN();
  HOST_ANSWER(ok);
  // The part is made again once, with every selected feature's new state; so is every model
  // of an assembly's components whose features were selected there.
  HoldChanges();
  std::vector<ComPtr<HostDocument>> models;
  for (auto& [path, model] : m_referenced)
    if (model && !model->Closed()) {
      model->HoldChanges();
      models.push_back(model);
    }
  bool any = false;
  for (const auto& e : m_selection) {
    ComPtr<IFeature> f;
    if (SUCCEEDED(e.object->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(f.Put()))) && f) {
      VARIANT_BOOL done = VARIANT_FALSE;
      // The same walk as in EditSuppress2, with 1 for unsuppressing where that one passes 0. An
      // entry of the selection that is no feature fails the query and is passed over.
      f->SetSuppression(1, nullptr, &done);
      any = any || done;
    }
  }
  for (auto& model : models) model->ReleaseChanges();
  ReleaseChanges();
  *ok = any ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostDocument::EditUnsuppressDependent2(VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelDoc2::EditUnsuppressDependent2");
  if (!ok) return E_POINTER;
  DOC_OPEN();
  HOST_ANSWER(ok);
  // The selected features first, then every feature that has one of the unsuppressed ones
  // among its parents, until no more follow.
  std::vector<long> freed;
  bool any = false;
  for (const auto& e : m_selection) {
    ComPtr<IFeature> f;
    if (SUCCEEDED(e.object->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(f.Put()))) && f) {
      VARIANT_BOOL done = VARIANT_FALSE;
      f->SetSuppression(1, nullptr, &done);
      any = any || done;
      long id = 0;
      f->GetID(&id);
      freed.push_back(id);
    }
  }
  ComPtr<IFeatureManager> manager;
  GetFeatureManager(manager.Put());
  long count = 0;
  if (manager) manager->GetFeatureCount(VARIANT_TRUE, &count);
  std::vector<ComPtr<IFeature>> features(size_t(count > 0 ? count : 0));
  if (count > 0) {
    std::vector<IFeature*> raw(size_t(count), nullptr);
    manager->GetFeatures(VARIANT_TRUE, count, raw.data());
    // GetFeatures hands over references, and Attach takes them without adding another, so they are
    // released when the list goes.
    for (size_t i = 0; i < raw.size(); ++i) features[i] = ComPtr<IFeature>::Attach(raw[i]);
  }
  // One pass is not enough when a dependent feature stands before its parent in the list: with C,
  // B in this order, B depending on a freed A and C on B, the first pass frees B and the second
  // frees C.
  for (bool grew = !freed.empty(); grew;) {
    grew = false;
    for (auto& f : features) {
      if (!f) continue;
      VARIANT_BOOL suppressed = VARIANT_FALSE;
      f->IsSuppressed(&suppressed);
      if (!suppressed) continue;
      long parents = 0;
      f->GetParentCount(&parents);
      if (parents <= 0) continue;
      std::vector<IFeature*> list(size_t(parents), nullptr);
      f->GetParents(parents, list.data());
      bool depends = false;
      for (IFeature* p : list) {
        if (!p) continue;
        long id = 0;
        p->GetID(&id);
        depends = depends || std::find(freed.begin(), freed.end(), id) != freed.end();
        // The parents come with a reference each, which is given back as soon as the id has been
        // read.
        p->Release();
      }
      if (!depends) continue;
      VARIANT_BOOL done = VARIANT_FALSE;
      f->SetSuppression(1, nullptr, &done);
      any = any || done;
      long id = 0;
      f->GetID(&id);
      freed.push_back(id);
      grew = true;
    }
  }
  *ok = any ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

namespace {
// An empty name means the document's own properties, another name those of that configuration.
// Null means there is no such configuration; the getters turn that into E_INVALIDARG and the
// setters into a false ok. The pointer reaches into the model and is for use within one request.
std::vector<std::pair<std::string, std::string>>* PropertiesOf(DocumentModel& m, const std::string& configuration) {
  if (configuration.empty()) return &m.properties;
  ConfigurationRecord* c = m.FindConfiguration(configuration);
  return c ? &c->properties : nullptr;
}
}  // namespace

HRESULT HostDocument::GetCustomInfoCount(BSTR configuration, long* count) {
  HOST_REQUEST("IModelDoc2::GetCustomInfoCount");
  if (!count) return E_POINTER;
  DOC_OPEN();
  HOST_ANSWER(count);
  auto* props = PropertiesOf(m_model, Str(configuration));
  if (!props) return E_INVALIDARG;
  *count = long(props->size());
  return S_OK;
}

HRESULT HostDocument::GetCustomInfoNames(BSTR configuration, long count, BSTR* names) {
  HOST_REQUEST("IModelDoc2::GetCustomInfoNames");
  if (!names) return E_POINTER;
  DOC_OPEN();
  auto* props = PropertiesOf(m_model, Str(configuration));
  if (!props) return E_INVALIDARG;
  for (long i = 0; i < count && size_t(i) < props->size(); ++i) names[i] = SysAllocStringFrom((*props)[i].first);
  return S_OK;
}

HRESULT HostDocument::GetCustomInfoValue(BSTR configuration, BSTR name, BSTR* value) {
  HOST_REQUEST("IModelDoc2::GetCustomInfoValue");
  if (!value) return E_POINTER;
  DOC_OPEN();
  auto* props = PropertiesOf(m_model, Str(configuration));
  if (!props) return E_INVALIDARG;
  std::string n = Str(name);
  for (const auto& [k, v] : *props)
    if (EqualNoCase(k, n)) {
      *value = SysAllocStringFrom(v);
      return S_OK;
    }
  return E_INVALIDARG;
}

HRESULT HostDocument::AddCustomInfo(BSTR configuration, BSTR name, BSTR value, VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelDoc2::AddCustomInfo");
  DOC_OPEN();
  auto* props = PropertiesOf(m_model, Str(configuration));
  std::string n = Str(name);
  // Names are unique regardless of case, so adding "Weight" next to "weight" is refused; changing
  // a value goes through SetCustomInfoValue. The null test comes first because the configuration
  // may be unknown.
  bool can = props && !n.empty() &&
             std::none_of(props->begin(), props->end(), [&](const auto& p) { return EqualNoCase(p.first, n); });
  if (can) {
    props->emplace_back(n, Str(value));
    MarkDirty();
  }
  if (ok) *ok = can ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostDocument::SetCustomInfoValue(BSTR configuration, BSTR name, BSTR value, VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelDoc2::SetCustomInfoValue");
  DOC_OPEN();
  auto* props = PropertiesOf(m_model, Str(configuration));
  std::string n = Str(name);
  bool found = false;
  if (props)
    for (auto& p : *props)
      if (EqualNoCase(p.first, n)) {
        p.second = Str(value);
        found = true;
        MarkDirty();
      }
  if (ok) *ok = found ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostDocument::DeleteCustomInfo(BSTR configuration, BSTR name, VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelDoc2::DeleteCustomInfo");
  DOC_OPEN();
  auto* props = PropertiesOf(m_model, Str(configuration));
  std::string n = Str(name);
  bool found = false;
  if (props) {
    auto it = std::find_if(props->begin(), props->end(), [&](const auto& p) { return EqualNoCase(p.first, n); });
    if (it != props->end()) {
      props->erase(it);
      // Types are kept apart from the values, under the name in small letters and for the
      // document's own properties alone. The type goes with the property, so that a new one of the
      // same name starts out as text.
      if (props == &m_model.properties) m_model.propertyTypes.erase(Lower(n));
      found = true;
      MarkDirty();
    }
  }
  if (ok) *ok = found ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostDocument::GetCustomInfoType(BSTR configuration, BSTR name, long* type) {
  HOST_REQUEST("IModelDoc2::GetCustomInfoType");
  if (!type) return E_POINTER;
  DOC_OPEN();
  HOST_ANSWER(type);
  auto* props = PropertiesOf(m_model, Str(configuration));
  if (!props) return E_INVALIDARG;
  const std::string n = Str(name);
  if (std::none_of(props->begin(), props->end(), [&](const auto& p) { return EqualNoCase(p.first, n); }))
    return E_INVALIDARG;
  // Properties of a configuration have no stored type, so for them the search ends at once at the
  // map's end, which reads as text, just like a document property without an entry.
  auto it = props == &m_model.properties ? m_model.propertyTypes.find(Lower(n)) : m_model.propertyTypes.end();
  *type = it == m_model.propertyTypes.end() ? kCustomInfoText : it->second;
  return S_OK;
}

HRESULT HostDocument::SetCustomInfoType(BSTR configuration, BSTR name, long type, VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelDoc2::SetCustomInfoType");
  DOC_OPEN();
  const std::string n = Str(name);
  const bool known = type == kCustomInfoUnknown || type == kCustomInfoNumber || type == kCustomInfoDouble ||
                     type == kCustomInfoYesOrNo || type == kCustomInfoText || type == kCustomInfoDate;
  const bool can = known && Str(configuration).empty() &&
                   std::any_of(m_model.properties.begin(), m_model.properties.end(),
                               [&](const auto& p) { return EqualNoCase(p.first, n); });
  if (can) {
    // Text is stored as no entry at all, which GetCustomInfoType reads back as text.
    if (type == kCustomInfoText)
      m_model.propertyTypes.erase(Lower(n));
    else
      m_model.propertyTypes[Lower(n)] = type;
    MarkDirty();
  }
  if (ok) *ok = can ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostDocument::GetFirstAnnotation(IAnnotation** annotation) {
  HOST_REQUEST("IModelDoc2::GetFirstAnnotation");
  if (!annotation) return E_POINTER;
  DOC_OPEN();
  // Parts and assemblies keep their annotations in another set of objects; the search below
  // through sheets and views is for drawings.
  if (m_model.type != kDocDrawing) return HandOut<IAnnotation>(ModelAnnotationObject(0), annotation);
  for (const auto& s : m_model.sheets) {
    // Notes on the sheet itself come before those in its views, and a sheet is finished before the
    // next one is looked at.
    if (!s.annotations.empty()) return HandOut<IAnnotation>(AnnotationObject(s.name, "", 0), annotation);
    for (const auto& v : s.views)
      if (!v.annotations.empty()) return HandOut<IAnnotation>(AnnotationObject(s.name, v.name, 0), annotation);
  }
  return S_FALSE;
}

// ---- IPartDoc ---------------------------------------------------------------------------------

HRESULT HostDocument::CollectBodies(long kind, bool visibleOnly, std::vector<ComPtr<IBody2>>& out) {
  for (size_t i = 0; i < m_bodies.size(); ++i) {
    // The hidden flag is in the record with the body's index; a body that has no record yet counts
    // as visible.
    if (visibleOnly && i < m_model.bodies.size() && m_model.bodies[i].hidden) continue;
    long type = HOST_BODY_EMPTY;
    m_bodies[i]->GetType(&type);
    if (kind == kBodyAll || type == kind) out.push_back(m_bodies[i]);
  }
  return S_OK;
}

namespace {
HRESULT BodiesToVariant(const std::vector<ComPtr<IBody2>>& bodies, VARIANT* out) {
  // Frees what the caller's variant held before, so it has to be initialised when it comes in.
  // With no bodies it stays empty, and no array is made.
  VariantClear(out);
  if (bodies.empty()) return S_OK;  // VT_EMPTY
  SAFEARRAY* psa = SafeArrayCreateVector(VT_UNKNOWN, 0, ULONG(bodies.size()));
  if (!psa) return E_OUTOFMEMORY;
  // Putting an object into an array of VT_UNKNOWN adds a reference, so the array keeps its own and
  // the list here can go.
  for (LONG i = 0; i < LONG(bodies.size()); ++i) SafeArrayPutElement(psa, &i, static_cast<IUnknown*>(bodies[i].Get()));
  out->vt = VT_ARRAY | VT_UNKNOWN;
  out->parray = psa;
  return S_OK;
}
}  // namespace

HRESULT HostDocument::GetBodies(long kind, VARIANT* bodies) {
  HOST_REQUEST("IPartDoc::GetBodies");
  if (!bodies) return E_POINTER;
  DOC_OPEN();
  std::vector<ComPtr<IBody2>> list;
  CollectBodies(kind, false, list);
  return BodiesToVariant(list, bodies);
}

HRESULT HostDocument::GetBodies2(long kind, VARIANT_BOOL visibleOnly, VARIANT* bodies) {
  HOST_REQUEST("IPartDoc::GetBodies2");
  if (!bodies) return E_POINTER;
  DOC_OPEN();
  std::vector<ComPtr<IBody2>> list;
  CollectBodies(kind, visibleOnly != 0, list);
  return BodiesToVariant(list, bodies);
}

HRESULT HostDocument::EnumBodies(long kind, IEnumBodies2** bodies) {
  HOST_REQUEST("IPartDoc::EnumBodies");
  if (!bodies) return E_POINTER;
  DOC_OPEN();
  // The list is taken at the moment of the call; a regeneration afterwards does not change what
  // this enumerator gives.
  std::vector<ComPtr<IBody2>> list;
  CollectBodies(kind, false, list);
  *bodies = MakeBodyEnum(std::move(list));
  return S_OK;
}

HRESULT HostDocument::EnumBodies2(long kind, IEnumBodies2** bodies) {
  HOST_REQUEST("IPartDoc::EnumBodies2");
  if (!bodies) return E_POINTER;
  DOC_OPEN();
  std::vector<ComPtr<IBody2>> list;
  CollectBodies(kind, false, list);
  *bodies = MakeBodyEnum(std::move(list));
  return S_OK;
}

HRESULT HostDocument::EnumBodies3(long kind, VARIANT_BOOL visibleOnly, IEnumBodies2** bodies) {
  HOST_REQUEST("IPartDoc::EnumBodies3");
  if (!bodies) return E_POINTER;
  DOC_OPEN();
  std::vector<ComPtr<IBody2>> list;
  CollectBodies(kind, visibleOnly != 0, list);
  *bodies = MakeBodyEnum(std::move(list));
  return S_OK;
}

HRESULT HostDocument::GetBodyCount(long kind, long* count) {
  HOST_REQUEST("IPartDoc::GetBodyCount");
  if (!count) return E_POINTER;
  DOC_OPEN();
  HOST_ANSWER(count);
  std::vector<ComPtr<IBody2>> list;
  CollectBodies(kind, false, list);
  *count = long(list.size());
  return S_OK;
}

HRESULT HostDocument::FeatureByName(BSTR name, IFeature** feature) {
  HOST_REQUEST("IPartDoc::FeatureByName");
  if (!feature) return E_POINTER;
  DOC_OPEN();
  FeatureRecord* f = FindFeatureByName(Str(name));
  if (!f) return S_FALSE;
  return HandOut<IFeature>(FeatureObject(f->id), feature);
}

HRESULT HostDocument::FeatureById(long id, IFeature** feature) {
  HOST_REQUEST("IPartDoc::FeatureById");
  if (!feature) return E_POINTER;
  DOC_OPEN();
  return HandOut<IFeature>(FeatureObject(id), feature);
}

namespace {
// The index of a body among the document's bodies, or -1.
long PartBodyIndex(const std::vector<ComPtr<IBody2>>& bodies, IBody2* body) {
  // Bodies are compared by pointer, so a copy of a body, however alike, is not found.
  for (size_t i = 0; i < bodies.size(); ++i)
    if (bodies[i].Get() == body) return long(i);
  return -1;
}
}  // namespace

HRESULT HostDocument::GetBodyVisible(IBody2* body, VARIANT_BOOL* visible) {
  HOST_REQUEST(m_model.type == kDocAssembly ? "IAssemblyDoc::GetBodyVisible" : "IPartDoc::GetBodyVisible");
  if (!visible) return E_POINTER;
  DOC_OPEN();
  // In an assembly the bodies belong to its components, so the answer comes from there; m_bodies
  // and the body records serve parts.
  if (m_model.type == kDocAssembly) {
    bool shown = false;
    if (!ComponentBodyShown(body, shown)) return E_INVALIDARG;
    HOST_ANSWER(visible);
    *visible = shown ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  const long index = PartBodyIndex(m_bodies, body);
  if (index < 0 || size_t(index) >= m_model.bodies.size()) return E_INVALIDARG;
  HOST_ANSWER(visible);
  *visible = m_model.bodies[size_t(index)].hidden ? VARIANT_FALSE : VARIANT_TRUE;
  return S_OK;
}

HRESULT HostDocument::SetBodyHidden(IBody2* body, bool hidden) {
  const long index = PartBodyIndex(m_bodies, body);
  if (index < 0 || size_t(index) >= m_model.bodies.size()) return E_INVALIDARG;
  BodyRecord& record = m_model.bodies[size_t(index)];
  // S_FALSE says that nothing had to change; the document is then not marked modified and no event
  // is fired.
  if (record.hidden == hidden) return S_FALSE;
  record.hidden = hidden;
  MarkDirty();
  // Fired directly and not through OnChanged, which would drop what is remembered about the
  // records; hiding a body changes what is shown and leaves the geometry as it is.
  Fire(kDocEventSuppressionChange);
  return S_OK;
}

HRESULT HostDocument::HideBody(IBody2* body) {
  HOST_REQUEST(m_model.type == kDocAssembly ? "IAssemblyDoc::HideBody" : "IPartDoc::HideBody");
  DOC_OPEN();
  if (m_model.type == kDocAssembly) return SetComponentBodyHidden(body, true);
  return SetBodyHidden(body, true);
}

HRESULT HostDocument::ShowBody(IBody2* body) {
  HOST_REQUEST(m_model.type == kDocAssembly ? "IAssemblyDoc::ShowBody" : "IPartDoc::ShowBody");
  DOC_OPEN();
  if (m_model.type == kDocAssembly) return SetComponentBodyHidden(body, false);
  return SetBodyHidden(body, false);
}

HRESULT HostDocument::EditRebuild() {
  HOST_REQUEST("IPartDoc::EditRebuild");
  DOC_OPEN();
  if (m_model.type != kDocPart) return S_FALSE;
  Regenerate(false);
  return S_OK;
}

HRESULT HostDocument::GetMaterialPropertyValues(double* values) {
  HOST_REQUEST("IPartDoc::GetMaterialPropertyValues");
  if (!values) return E_POINTER;
  DOC_OPEN();
  // Stands in until SetMaterialPropertyValues has been called. Both requests move nine doubles,
  // and the caller's array must have room for that many.
  static const std::array<double, 9> kDefault{0.7, 0.7, 0.7, 1.0, 1.0, 0.5, 0.3, 0.0, 0.0};
  const auto& v = m_model.display ? *m_model.display : kDefault;
  std::copy(v.begin(), v.end(), values);
  return S_OK;
}

HRESULT HostDocument::SetMaterialPropertyValues(const double* values) {
  HOST_REQUEST("IPartDoc::SetMaterialPropertyValues");
  if (!values) return E_POINTER;
  DOC_OPEN();
  std::array<double, 9> v;
  std::copy(values, values + 9, v.begin());
  m_model.display = v;
  MarkDirty();
  return S_OK;
}

HRESULT HostDocument::GetMaterial(BSTR* name, double* density) {
  HOST_REQUEST("IPartDoc::GetMaterial");
  DOC_OPEN();
  HOST_ANSWER(density);
  if (name) *name = SysAllocStringFrom(m_model.material);
  if (density) *density = m_model.density;
  return S_OK;
}

HRESULT HostDocument::SetMaterial(BSTR name, double density) {
  HOST_REQUEST("IPartDoc::SetMaterial");
  DOC_OPEN();
  // The negated comparison refuses NaN along with zero and negative densities.
  if (!(density > 0)) return E_INVALIDARG;
  m_model.material = Str(name);
  m_model.density = density;
  MarkDirty();
  return S_OK;
}

// ---- IEntityOwner, events, BodyOwner ------------------------------------------------------------

HRESULT HostDocument::GetOwnerText(BSTR* text) {
  HOST_REQUEST("IEntityOwner::GetOwnerText");
  if (!text) return E_POINTER;
  *text = SysAllocStringFrom(OwnerName());
  return S_OK;
}

std::string HostDocument::OwnerText() const { return OwnerName(); }

HRESULT HostDocument::FeatureOfFace(std::uint64_t faceTag, IFeature** feature) {
  if (!feature) return E_POINTER;
  // Tag 0 means that the face carries none, so it cannot lead to a feature. Among features that
  // list the tag, the first in walk order is answered.
  if (m_closed || faceTag == 0) return E_FAIL;
  std::vector<FeatureRecord*> all;
  WalkFeatures(m_model.features, false, all);
  for (FeatureRecord* f : all)
    if (std::find(f->faceTags.begin(), f->faceTags.end(), faceTag) != f->faceTags.end())
      return HandOut<IFeature>(FeatureObject(f->id), feature);
  return E_FAIL;
}

HRESULT HostDocument::BodyName(IBody2* body, std::string* name) {
  if (m_closed || !name) return E_FAIL;
  for (size_t i = 0; i < m_bodies.size(); ++i) {
    if (m_bodies[i].Get() != body) continue;
    *name = i < m_model.bodies.size() && !m_model.bodies[i].name.empty() ? m_model.bodies[i].name : "Body" + std::to_string(i + 1);
    return S_OK;
  }
  return E_FAIL;
}

HRESULT HostDocument::BodyFeatures(IBody2* body, std::vector<ComPtr<IFeature>>* features, bool* sheetMetal) {
  if (m_closed || !features) return E_FAIL;
  auto at = std::find_if(m_bodies.begin(), m_bodies.end(), [&](const ComPtr<IBody2>& b) { return b.Get() == body; });
  if (at == m_bodies.end()) return E_FAIL;
  const long index = long(at - m_bodies.begin());
  // A regenerated part's one body is made by every solid feature that was made, together with
  // the whole-part sheet-metal features; a stored or imported body by the features whose faces
  // lie on it.
  const bool parametric = IsParametricPart(m_model);
  // The whole-part sheet-metal features belong to the body of the base flange.
  long sheetBody = 0;
  for (const FeatureRecord& f : m_model.features)
    if (f.typeName == "SMBaseFlange" && f.errorCode == 0 && f.bodyIndex >= 0 && !f.IsSuppressedIn(m_model.activeConfiguration)) {
      sheetBody = f.bodyIndex;
      break;
    }
  bool sheet = false;
  for (const FeatureRecord& f : m_model.features) {
    if (f.IsSuppressedIn(m_model.activeConfiguration)) continue;
    const bool wholePart = f.typeName == "SheetMetal" || f.typeName == "FlatPattern" || f.typeName == "ProcessBends" ||
                           f.typeName == "FlattenBends";
    const FeatureTypeSpec* spec = FindFeatureType(f.typeName);
    bool made = false;
    // In a parametric part a feature counts if it was made without error and, unless it is one of
    // the whole-part features, makes geometry on this very body. Otherwise its recorded body index
    // decides.
    if (parametric) made = f.errorCode == 0 && (wholePart ? index == sheetBody : spec && spec->makesGeometry && f.bodyIndex == index);
    else made = f.bodyIndex == index || (wholePart && index == sheetBody);
    if (!made) continue;
    // A flat pattern is listed with the body but does not by itself make it sheet metal; the other
    // whole-part features do.
    sheet = sheet || (wholePart && f.typeName != "FlatPattern");
    ComPtr<IFeature> feature;
    HandOut<IFeature>(FeatureObject(f.id), feature.Put());
    if (feature) features->push_back(feature);
  }
  if (sheetMetal) *sheetMetal = sheet;
  return S_OK;
}

HRESULT HostDocument::SelectEntity(IUnknown* entity, bool append, IUnknown* note, long mark) {
  if (m_closed) return E_UNEXPECTED;
  long type = kSelNothing;
  void* p = nullptr;
  // The entity is asked for one interface after another, and the first it answers gives the
  // selection type. An object that answers none is still selected, with the type for nothing.
  if (SUCCEEDED(entity->QueryInterface(IID_OF(IFace2), &p))) type = kSelFace;
  else if (SUCCEEDED(entity->QueryInterface(IID_OF(IEdge), &p))) type = kSelEdge;
  else if (SUCCEEDED(entity->QueryInterface(IID_OF(IVertex), &p))) type = kSelVertex;
  else if (SUCCEEDED(entity->QueryInterface(IID_OF(IBody2), &p))) type = kSelBody;
  // One query at most has succeeded, so there is one reference to give back; it served to find the
  // type alone.
  if (p) static_cast<IUnknown*>(p)->Release();
  // A callout given as the note is shown at the entity.
  ComPtr<ICallout> callout;
  if (note) note->QueryInterface(IID_OF(ICallout), reinterpret_cast<void**>(callout.Put()));
  if (!AddToSelection(entity, type, mark, append, callout.Get())) return E_FAIL;
  if (callout) KeepShownNote(callout.Get(), entity);
  return S_OK;
}

HRESULT HostDocument::ShowEdgeColour(IEdge* edge, long item, double red, double green, double blue, bool show) {
  if (m_closed) return E_UNEXPECTED;
  if (!edge) return E_POINTER;
  // An edge has at most one entry, found by pointer, so showing it again changes its item and
  // colour instead of adding a second.
  auto it = std::find_if(m_colouredEdges.begin(), m_colouredEdges.end(),
                         [edge](const ColouredEdge& c) { return c.edge.Get() == edge; });
  if (!show) {
    // Drawn back in its own colour.
    if (it != m_colouredEdges.end()) m_colouredEdges.erase(it);
    return S_OK;
  }
  // Checked after the branch for hiding, so a caller that takes the colour away may pass whatever
  // values it likes. Shown colours run from 0 to 1 in each part.
  if (red < 0 || red > 1 || green < 0 || green > 1 || blue < 0 || blue > 1) return E_INVALIDARG;
  if (it == m_colouredEdges.end()) it = m_colouredEdges.insert(m_colouredEdges.end(), {ComPtr<IEdge>(edge), item, {}});
  it->item = item;
  it->colour = {red, green, blue};
  return S_OK;
}

HRESULT HostDocument::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) {
  return m_points.EnumConnectionPoints(ppEnum);
}
HRESULT HostDocument::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
  return m_points.FindConnectionPoint(riid, ppCP);
}
HRESULT HostDocument::GetClassInfo(ITypeInfo** ppTI) {
  if (ppTI) *ppTI = nullptr;
  return E_NOTIMPL;
}
HRESULT HostDocument::GetGUID(DWORD kind, GUID* guid) {
  if (!guid) return E_POINTER;
  if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
  *guid = EventsIID();
  return S_OK;
}

}  // namespace halvory::host
