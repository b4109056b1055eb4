/*
 * Wraps one open host document and gives the rest of the program plain calls for its views,
 * features, configurations, attachments, preferences, lights, properties and references. Most
 * methods ask the host afresh, copy its answer into the program's own types, and release or free
 * what the host handed out. State kept between calls is small: the view wrappers, the mass
 * property buffer, saved preference toggles, and the attached and view-only flags, which decide
 * whether a reload is allowed. The wrapper takes over the caller's document reference and releases
 * it last, after deleting its views.
 */
#include "framework/CCvModelDoc.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "framework/CCvApp.h"
#include "framework/CCvGraphicsView.h"
#include "framework/CPathSplitter.h"
#include "framework/FolderZip.h"
#include "platform/host/IComponent2.h"
#include "platform/host/IConfiguration.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IModelDocServices.h"
#include "platform/host/IModelView.h"
#include "platform/host/IPartDoc.h"
#include "platform/host/ISelectionMgr.h"
#include "platform/host/ITextFormat.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/Files.h"

namespace fs = std::filesystem;

namespace {

// The feature type names of solid features, searched as one text.
constexpr const char* kSolidFeatureList =
    "Boss,BossThin,Revolution,RevolutionThin,Sweep,SweepThin,Blend,BlendThin,   Cut,CutThin,"
    "RevCut,RevCutThin,SweepCut,SweepCutThin,BlendCut,BlendCutThin,   SketchHole,HoleWzd,Fillet,"
    "VarFillet,Chamfer,Draft,Rib,Dome,Shell,Scale,   LPattern,CirPattern,CurvePattern,"
    "MirrorPattern,TablePattern,SketchPattern";
// The feature type names of the tree's system folders, searched the same way.
constexpr const char* kSystemFolderList =
    "DetailCabinet,SurfaceBodyFolder,SolidBodyFolder,EnvFolder,Attribute, FtrFolder";

// Compared whole and with letter case, star included, by IsUserViewName; a name missing here is
// treated as the user's own.
const char* const kStandardViewNames[] = {"*Normal To", "*Front",     "*Back",     "*Left",
                                          "*Right",     "*Top",       "*Bottom",   "*Isometric",
                                          "*Trimetric", "*Dimetric"};

// The view-name counter is one value for the whole process and never starts again.
int g_viewNameCounter = 0;

// Takes a text the host handed out.
CString Take(BSTR text) {
  // The text is copied before the BSTR is freed, so the caller must not use or free the BSTR
  // afterwards.
  CString s(halvory::com::ToString(text));
  SysFreeString(text);
  return s;
}

// A type name counts as listed when it occurs anywhere in the list text.
bool OccursIn(const CString& typeName, const char* list) {
  // Position 0 counts as a hit: "Boss" opens the solid list and is found there. A piece of an
  // entry counts too, such as "Pattern" inside "LPattern". The empty name is ruled out first,
  // since an empty text would be found in either list.
  return !typeName.IsEmpty() && CString(list).Find(typeName.GetString()) >= 0;
}

CString FeatureTypeName(IFeature* feature) {
  BSTR name = nullptr;
  feature->GetTypeName2(&name);
  return Take(name);
}

bool IsFeatureSuppressed(IFeature* feature) {
  VARIANT_BOOL suppressed = 0;
  feature->IsSuppressed(&suppressed);
  return suppressed != 0;
}

// Walks the host's feature list from its first feature; `visit` answers false to stop.
template <class Visit>
void WalkFeatures(IModelDoc* doc, Visit visit) {
  // The next feature is fetched before the current one is released, because the current one is
  // needed to reach it. When visit answers false, next stays null, so the loop ends after that
  // last release. A visitor that wants to keep a feature must add a reference of its own.
  if (!doc) return;
  IFeature* feature = nullptr;
  doc->FirstFeature(&feature);
  while (feature) {
    bool goOn = visit(feature);
    IFeature* next = nullptr;
    if (goOn) feature->GetNextFeature(&next);
    feature->Release();
    feature = next;
  }
}

// The document's further requests (lights, dependency count, summary texts, option object).
IModelDocServices* ServicesOf(IModelDoc* doc) {
  // The answer carries a reference the caller must release, which the callers here do by putting
  // it in a Held. Null when there is no document or it lacks the interface.
  IModelDocServices* services = nullptr;
  if (doc) doc->QueryInterface(IID_OF(IModelDocServices), reinterpret_cast<void**>(&services));
  return services;
}

// Lets Held release a host interface on every way out of a method, so the early returns below need
// no Release of their own.
struct ReleaseDeleter {
  void operator()(IUnknown* p) const {
    if (p) p->Release();
  }
};
template <class T>
using Held = std::unique_ptr<T, ReleaseDeleter>;

// The extension is compared with its dot and without regard to letter case; two spellings are
// accepted for one kind of file. A null component matches neither.
bool HasExtension(IComponent2* component, const char* first, const char* second) {
  if (!component) return false;
  BSTR path = nullptr;
  component->GetPathName(&path);
  CString ext = CPathSplitter(Take(path)).GetExtension();
  return ext.CompareNoCase(first) == 0 || ext.CompareNoCase(second) == 0;
}

}  // namespace

// Takes over the caller's reference on doc, so there is no AddRef here. IModelDoc2 is needed only
// to fetch the feature manager and the extension object, which are kept until the destructor;
// methods using those two test them for null first.
CCvModelDoc::CCvModelDoc(IModelDoc* doc) : m_pModelDoc(doc) {
  if (!doc) return;
  IModelDoc2* doc2 = nullptr;
  if (SUCCEEDED(doc->QueryInterface(IID_OF(IModelDoc2), reinterpret_cast<void**>(&doc2))) && doc2) {
    doc2->GetFeatureManager(&m_pFeatureManager);
    doc2->GetExtension(&m_pDocExtension);
    doc2->Release();
  }
}

CCvModelDoc::~CCvModelDoc() {
  delete[] m_pMassProps;
  m_pMassProps = nullptr;
  // A view is taken off the list before it is deleted, so the list never holds a dead pointer, and
  // the views go while the document is still held.
  while (!m_viewList.empty()) {
    CCvGraphicsView* view = m_viewList.front();
    m_viewList.pop_front();
    delete view;
  }
  if (m_pModelDoc) m_pModelDoc->Release();
  if (m_pFeatureManager) m_pFeatureManager->Release();
  if (m_pDocExtension) m_pDocExtension->Release();
}

void CCvModelDoc::SetApp(CCvApp* app) { m_pApp = app; }

CCvGraphicsView* CCvModelDoc::CreateNewView() { return new CCvGraphicsView; }

bool CCvModelDoc::IsEmpty() { return false; }

bool CCvModelDoc::IsSketchActive() {
  if (!m_pModelDoc) return false;
  IUnknown* sketch = nullptr;
  m_pModelDoc->GetActiveSketch(&sketch);
  if (!sketch) return false;
  // Only the existence of a sketch matters, so the reference is given back at once.
  sketch->Release();
  return true;
}

IFeature* CCvModelDoc::FindFeature(CString) { return nullptr; }

// Asks for a new reference each time, which the caller must release; null without a document or
// when the interface is not supported.
IModelDoc2* CCvModelDoc::GetModelDoc2() {
  IModelDoc2* doc2 = nullptr;
  if (m_pModelDoc) m_pModelDoc->QueryInterface(IID_OF(IModelDoc2), reinterpret_cast<void**>(&doc2));
  return doc2;
}

// ---- Identity ----------------------------------------------------------------------------

CString CCvModelDoc::GetPathName() {
  if (!m_pModelDoc) return CString();
  BSTR path = nullptr;
  m_pModelDoc->GetPathName(&path);
  return Take(path);
}

CString CCvModelDoc::GetTitle() {
  if (!m_pModelDoc) return CString();
  BSTR title = nullptr;
  m_pModelDoc->GetTitle(&title);
  return Take(title);
}

// Moves the host's types 1, 2 and 3 down to 0, 1 and 2. Other types, and a wrapper without a
// document, give 3, so 3 means an unknown kind.
int CCvModelDoc::GetDocKind() {
  if (!m_pModelDoc) return 3;
  long type = 0;
  m_pModelDoc->GetType(&type);
  switch (type) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    default: return 3;
  }
}

unsigned long long CCvModelDoc::GetFileSize() {
  const CString path = GetPathName();
  if (path.IsEmpty()) return 0;
  // Sharing both read and write lets the open succeed while another program, such as the host, has
  // the file open for either. An unsaved document, a file that cannot be opened and an unreadable
  // size all give 0, the same as an empty file.
  const HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  LARGE_INTEGER size{};
  const BOOL known = GetFileSizeEx(file, &size);
  CloseHandle(file);
  return known ? static_cast<unsigned long long>(size.QuadPart) : 0;
}

// Compares wrappers, not host documents: true only when the application's active wrapper is this
// very object.
bool CCvModelDoc::IsActiveDoc() { return m_pApp && m_pApp->GetActiveDoc() == this; }

// ---- Views -------------------------------------------------------------------------------

void CCvModelDoc::AddView(IModelView* view) {
  if (!view) return;
  // The caller's reference is taken over on all paths. For a view that already has a wrapper it is
  // released here, so adding the same view twice neither leaks nor makes a second wrapper.
  if (FindView(view)) {
    view->Release();
    return;
  }
  CCvGraphicsView* wrapper = CreateNewView();
  if (!wrapper) {
    view->Release();
    return;
  }
  wrapper->SetDocument(this);
  // Attach keeps the reference on view, so it is not released here.
  wrapper->Attach(view, this);
  m_viewList.push_back(wrapper);
}

// The list owns the wrapper from here on: RemoveView or the destructor deletes it. Unlike AddView,
// this does not look for duplicates, so the same wrapper must not be appended twice or it would be
// deleted twice.
void CCvModelDoc::AppendView(CCvGraphicsView* view) {
  if (view) m_viewList.push_back(view);
}

void CCvModelDoc::RemoveView(CCvGraphicsView* view) {
  for (auto it = m_viewList.begin(); it != m_viewList.end(); ++it)
    if (*it == view) {
      // The entry leaves the list before the wrapper is deleted, and the method returns at once
      // because erase makes the iterator invalid. A wrapper that is not in the list is left alone.
      m_viewList.erase(it);
      delete view;
      return;
    }
}

// Matches by pointer, so the view must be the same interface pointer the wrapper was attached to.
CCvGraphicsView* CCvModelDoc::FindView(IModelView* view) {
  for (CCvGraphicsView* wrapper : m_viewList)
    if (wrapper->GetModelView() == view) return wrapper;
  return nullptr;
}

CCvGraphicsView* CCvModelDoc::GetActiveView() {
  if (!m_pModelDoc) return nullptr;
  IModelView* view = nullptr;
  m_pModelDoc->GetActiveView(&view);
  if (!view) return nullptr;
  CCvGraphicsView* wrapper = FindView(view);
  // Only the pointer was needed for the lookup, and the wrapper holds its own reference. The
  // result is null when the host's active view has no wrapper yet, and the caller must not delete
  // it.
  view->Release();
  return wrapper;
}

void CCvModelDoc::UpdateActiveViewDisplay() {
  CCvGraphicsView* view = GetActiveView();
  if (!view) return;
  long mode = 0, first = 0;
  view->GetDisplayMode(mode, first);
  // GetDisplayMode stops at the first set state from 2 to 5, so state 2 alone skips the update.
  // With none set, mode is left at 5 and the update runs. A view was found, so m_pModelDoc is
  // known not to be null.
  if (mode != 2) m_pModelDoc->UpdateDisplay();
}

// Appends to names without clearing it, so a caller that wants only this document's names passes
// an empty vector.
void CCvModelDoc::GetViewNames(std::vector<CString>& names) {
  if (!m_pModelDoc) return;
  long count = 0;
  m_pModelDoc->GetModelViewNameCount(&count);
  if (count <= 0) return;
  std::vector<BSTR> texts(static_cast<std::size_t>(count), nullptr);
  m_pModelDoc->GetModelViewNames(count, texts.data());
  for (BSTR text : texts) names.push_back(Take(text));
}

void CCvModelDoc::GetUserViewNames(std::vector<CString>& names) {
  std::vector<CString> all;
  GetViewNames(all);
  for (const CString& name : all)
    if (IsUserViewName(name)) names.push_back(name);
}

// Returns 1 for a name outside the standard table. The comparison is exact, so a standard name in
// other letter case counts as the user's.
int CCvModelDoc::IsUserViewName(CString name) {
  for (const char* standard : kStandardViewNames)
    if (name == standard) return 0;
  return 1;
}

// Appends the next process-wide number for each clash and scans again from the start, since the
// longer name may equal one already passed. With "View" and "View1" present and the counter at 0,
// "View" becomes "View1", clashes again and ends as "View12". Without view names in the document
// the name stays unchanged.
void CCvModelDoc::MakeUniqueViewName(CString& name) {
  std::vector<CString> names;
  GetViewNames(names);
  if (names.empty()) return;
  for (std::size_t i = 0; i < names.size();) {
    if (names[i] == name) {
      CString number;
      number.Format("%d", ++g_viewNameCounter);
      name += number;
      i = 0;
    } else {
      ++i;
    }
  }
}

// ---- Features ----------------------------------------------------------------------------

bool CCvModelDoc::HasSolidFeatures() {
  bool found = false;
  WalkFeatures(m_pModelDoc, [&](IFeature* f) {
    // Overwritten for each feature; the walk stops at the first hit, so the last value written is
    // the answer.
    found = OccursIn(FeatureTypeName(f), kSolidFeatureList);
    return !found;
  });
  return found;
}

bool CCvModelDoc::HasUnsuppressedSolidFeatures() {
  bool found = false;
  WalkFeatures(m_pModelDoc, [&](IFeature* f) {
    // The type is tested first, so the host is asked about suppression only for listed solid
    // features. A suppressed one does not end the walk.
    found = OccursIn(FeatureTypeName(f), kSolidFeatureList) && !IsFeatureSuppressed(f);
    return !found;
  });
  return found;
}

// Leaves out the first three reference planes, the first origin and the system folders; planes and
// origins beyond those count. Five planes, one origin, one "DetailCabinet" and two "Boss" features
// give 2 + 2 = 4. The result depends on the host listing the default planes and origin before
// those the user added.
int CCvModelDoc::CountUserFeatures() {
  int planes = 0, origins = 0, result = 0;
  WalkFeatures(m_pModelDoc, [&](IFeature* f) {
    const CString type = FeatureTypeName(f);
    if (type.CompareNoCase("RefPlane") == 0 && planes <= 2)
      ++planes;
    else if (type.CompareNoCase("OriginProfileFeature") == 0 && origins == 0)
      ++origins;
    else if (!OccursIn(type, kSystemFolderList))
      ++result;
    return true;
  });
  return result;
}

int CCvModelDoc::CountSuppressedFeatures() {
  int count = 0;
  WalkFeatures(m_pModelDoc, [&](IFeature* f) {
    // Only system folders are left out here. Default planes and the origin are not set apart as in
    // CountUserFeatures, so a suppressed one is counted.
    if (!OccursIn(FeatureTypeName(f), kSystemFolderList) && IsFeatureSuppressed(f)) ++count;
    return true;
  });
  return count;
}

bool CCvModelDoc::IsSystemFolderType(const CString& typeName) {
  return OccursIn(typeName, kSystemFolderList);
}

CString CCvModelDoc::GetDetailCabinetName() {
  CString name;
  WalkFeatures(m_pModelDoc, [&](IFeature* f) {
    // Matched exactly, letter case included. The first such feature ends the walk; without one the
    // name stays empty.
    if (FeatureTypeName(f) != "DetailCabinet") return true;
    BSTR text = nullptr;
    f->GetName(&text);
    name = Take(text);
    return false;
  });
  return name;
}

// Adds names at the front, so they come out in the reverse of the host's order, ahead of anything
// already in the list. The return value is 1 on all paths and says nothing about whether names
// were found.
int CCvModelDoc::GetCoordinateSystemNames(std::list<CString>& names) {
  if (!m_pFeatureManager) return 1;
  long count = 0;
  m_pFeatureManager->GetFeatureCount(VARIANT_TRUE, &count);
  if (count <= 0) return 1;
  // Sized by the count just read with the same VARIANT_TRUE argument; both calls must keep the
  // same argument or the array would not fit the answer.
  std::vector<IFeature*> features(static_cast<std::size_t>(count), nullptr);
  m_pFeatureManager->GetFeatures(VARIANT_TRUE, count, features.data());
  for (IFeature* f : features) {
    if (!f) continue;
    if (FeatureTypeName(f).CompareNoCase("CoordSys") == 0) {
      BSTR text = nullptr;
      f->GetName(&text);
      names.push_front(Take(text));
    }
    // The host handed out one reference per filled entry, so features of other types are released
    // as well.
    f->Release();
  }
  return 1;
}

// -1 stands for no feature; 0 is also the answer when the host leaves the value unwritten.
long GetFeatureStatus(IFeature* feature) {
  if (!feature) return -1;
  long status = 0;
  feature->GetErrorCode(&status);
  return status;
}

IFeature* FindById(IPartDoc* source, long id) {
  if (!source) return nullptr;
  IFeature* feature = nullptr;
  source->FeatureById(id, &feature);
  if (!feature) return nullptr;
  long own = 0;
  feature->GetID(&own);
  // The host's answer is accepted only if the feature reports the requested id itself. A match is
  // passed to the caller with its reference, and a mismatch is released and answered as null.
  if (own == id) return feature;
  feature->Release();
  return nullptr;
}

// Searches the current selection for a feature with this id. Selected items that are not features
// are skipped. The match keeps the reference from QueryInterface, which the caller must release.
IFeature* FindInListById(ISelectionMgr* source, long id) {
  if (!source) return nullptr;
  long count = 0;
  source->GetSelectedObjectCount2(-1, &count);
  IFeature* found = nullptr;
  // Selection positions start at 1, so the last valid one equals count.
  for (long i = 1; i <= count && !found; ++i) {
    IUnknown* item = nullptr;
    source->GetSelectedObject6(i, -1, &item);
    if (!item) continue;
    IFeature* feature = nullptr;
    item->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(&feature));
    item->Release();
    if (!feature) continue;
    long own = 0;
    feature->GetID(&own);
    if (own == id)
      found = feature;
    else
      feature->Release();
  }
  return found;
}

// ---- Configurations ----------------------------------------------------------------------

CString CCvModelDoc::GetActiveConfigurationName() {
  if (!m_pModelDoc) return CString();
  IConfiguration* configuration = nullptr;
  m_pModelDoc->GetActiveConfiguration(&configuration);
  if (!configuration) return CString();
  BSTR name = nullptr;
  configuration->GetName(&name);
  // The name is a BSTR of its own and stays valid after the configuration is released.
  configuration->Release();
  return Take(name);
}

CString CCvModelDoc::GetActiveConfigurationText() {
  if (!m_pModelDoc) return CString();
  IConfiguration* configuration = nullptr;
  m_pModelDoc->GetActiveConfiguration(&configuration);
  if (!configuration) return CString();
  BSTR text = nullptr;
  // The text returned is the configuration's comment.
  configuration->GetComment(&text);
  configuration->Release();
  return Take(text);
}

// -1 means there is no document, while a negative count from the host is turned into 0, so the two
// cases stay apart.
int CCvModelDoc::GetNameListCount() {
  if (!m_pModelDoc) return -1;
  long count = 0;
  m_pModelDoc->GetConfigurationCount(&count);
  return count < 0 ? 0 : int(count);
}

int CCvModelDoc::ActivateConfiguration(CString name) {
  if (!m_pModelDoc) return 0;
  // A configuration that is already active, letter case ignored, counts as success without asking
  // the host to switch.
  if (name.CompareNoCase(GetActiveConfigurationName()) == 0) return 1;
  BSTR text = SysAllocStringFrom(name.view());
  VARIANT_BOOL ok = 0;
  m_pModelDoc->ShowConfiguration2(text, &ok);
  SysFreeString(text);
  return ok != 0 ? 1 : 0;
}

// Appends in the host's order and returns how many names this document has, not the length of the
// list. The list is left untouched when the answer is 0.
int CCvModelDoc::GetConfigurationNames(std::list<CString>& names) {
  if (!m_pModelDoc) return 0;
  long count = 0;
  m_pModelDoc->GetConfigurationCount(&count);
  if (count <= 0) return 0;
  std::vector<BSTR> texts(static_cast<std::size_t>(count), nullptr);
  m_pModelDoc->GetConfigurationNames(count, texts.data());
  for (BSTR text : texts) names.push_back(Take(text));
  return int(count);
}

bool CCvModelDoc::IsConfigurationNameUsed(CString name) {
  // An empty name is never in use, whatever the host lists.
  if (name.IsEmpty()) return false;
  std::list<CString> names;
  GetConfigurationNames(names);
  for (const CString& used : names)
    if (used.CompareNoCase(name) == 0) return true;
  return false;
}

// Tries _1, _2 and so on until a name is free, ignoring letter case. With "Part_1" and "part_2"
// present, base "Part" gives "Part_3". Names are read again on each try, and nothing is reserved:
// the name is free only until a configuration is added.
CString CCvModelDoc::MakeUniqueConfigurationName(CString base) {
  CString candidate;
  for (int n = 1;; ++n) {
    candidate.Format("%s_%d", base, n);
    if (!IsConfigurationNameUsed(candidate)) return candidate;
  }
}

int CCvModelDoc::AddConfiguration(CString name, CString comment, CString alternateName, long options,
                                  IConfiguration** configuration, CString parentName,
                                  CString description) {
  Held<IModelDoc2> doc2(GetModelDoc2());
  if (!doc2) return 0;
  BSTR n = SysAllocStringFrom(name.view()), c = SysAllocStringFrom(comment.view()),
       a = SysAllocStringFrom(alternateName.view());
  IConfiguration* made = nullptr;
  // Starts as a failure so that a missing configuration manager below gives 0.
  HRESULT hr = E_FAIL;
  // Without a parent the description is not passed on, because that call has no place for it; with
  // a parent both go through the configuration manager.
  if (parentName.IsEmpty()) {
    hr = doc2->AddConfiguration3(n, c, a, options, &made);
  } else {
    IConfigurationManager* manager = nullptr;
    doc2->GetConfigurationManager(&manager);
    if (manager) {
      BSTR p = SysAllocStringFrom(parentName.view()), d = SysAllocStringFrom(description.view());
      hr = manager->AddConfiguration2(n, c, a, options, p, d, &made);
      SysFreeString(p);
      SysFreeString(d);
      manager->Release();
    }
  }
  SysFreeString(n);
  SysFreeString(c);
  SysFreeString(a);
  const int result = SUCCEEDED(hr) && made ? 1 : 0;
  // A caller that passes a pointer receives the new configuration's reference and must release it.
  // Otherwise the reference is dropped here; the configuration itself stays in the document.
  if (configuration)
    *configuration = made;
  else if (made)
    made->Release();
  return result;
}

// ---- Attachments -------------------------------------------------------------------------

CString CCvModelDoc::FolderArchiveName(const CString& folder) {
  // A path with trailing separators has an empty last element, so these are stripped first:
  // "C:/work/parts/" becomes "C:/work/parts" and gives "parts.hvr". A bare root has no folder
  // name, and the loop stops there with an empty result.
  fs::path source(folder.str());
  while (source.has_relative_path() && source.filename().empty()) source = source.parent_path();
  if (source.filename().empty()) return CString();
  return CString(source.filename().string() + ".hvr");
}

int CCvModelDoc::AttachFolderArchive(CString folder) {
  // The archive is named after the folder ("<folder>.hvr") so that the attachment keeps that
  // name.
  const CString name = FolderArchiveName(folder);
  // Empty when the path names no folder, such as a bare root; nothing is packed then.
  if (name.IsEmpty()) return 0;
  return AttachFolderArchive(folder, name);
}

int CCvModelDoc::AttachFolderArchive(CString folder, CString archiveName) {
  // The archive is written into a fresh private folder: a file of that name beside the packed
  // folder is neither overwritten nor deleted, and nobody can slip a file in under the name.
  fs::path source(folder.str());
  while (source.has_relative_path() && source.filename().empty()) source = source.parent_path();
  // filename() drops any folder part, so comparing it with the whole text below rejects a name
  // that contains one.
  const fs::path name = fs::path(archiveName.str()).filename();
  // The name is a file's name of its own: no folder, never "." or "..".
  if (source.filename().empty() || name.empty() || name != fs::path(archiveName.str()) || name == "." || name == "..")
    return 0;
  const std::string scratch = halvory::platform::CreateTempDirectory(GetTempFolder(), "hvr");
  if (scratch.empty()) return 0;
  const std::string archive = (fs::path(scratch) / name).string();
  int result = 0;
  // Attaching is tried only after packing answered 1, so the result is 1 only when both steps
  // worked.
  if (ZipFolder(CString(archive), CString(source.string())) == 1) result = AttachFile(CString(archive));
  // Runs whether or not packing and attaching worked. The file has to go first, because
  // RemoveDirectoryW removes only an empty folder.
  DeleteFileW(archive.c_str());
  RemoveDirectoryW(scratch.c_str());
  return result;
}

// Replaces an attachment of the same file name: the old one is looked up by name alone, then
// removed by the full path the host keeps for it. Only the insertion decides the result; the
// answer to the removal is not looked at.
int CCvModelDoc::AttachFile(CString path) {
  const CString stored = GetAttachmentPath(CPathSplitter(path).GetFileName());
  if (!m_pDocExtension) return 0;
  BSTR old = SysAllocStringFrom(stored.view());
  VARIANT_BOOL removed = 0;
  m_pDocExtension->RemoveAttachment(old, &removed);
  SysFreeString(old);
  BSTR file = SysAllocStringFrom(path.view());
  long status = 0;
  m_pDocExtension->InsertAttachment(file, 0, &status);
  SysFreeString(file);
  // Here a non-zero status means success, and the 0 set beforehand makes an unanswered call a
  // failure.
  const int result = status != 0 ? 1 : 0;
  // Reflects the latest attempt only. While it is set, ReloadFromFile does nothing.
  m_bAttached = result == 1;
  return result;
}

bool CCvModelDoc::HasAttachment(CString fileName) {
  if (!m_pDocExtension) return false;
  return !GetAttachmentPath(fileName).IsEmpty();
}

CString CCvModelDoc::GetAttachmentPath(CString fileName) {
  CString found;
  if (!m_pDocExtension) return found;
  long count = 0;
  m_pDocExtension->GetAttachmentCount(&count);
  if (count <= 0) return found;
  std::vector<BSTR> paths(static_cast<std::size_t>(count), nullptr);
  std::vector<VARIANT_BOOL> embedded(static_cast<std::size_t>(count), 0);
  m_pDocExtension->GetAttachments(count, paths.data(), embedded.data());
  // Goes through the whole list even after a match, because Take also frees each text. With
  // several matches the last one wins. File names are compared without letter case, and the full
  // stored path is returned.
  for (BSTR text : paths) {
    const CString path = Take(text);
    if (!path.IsEmpty() && CPathSplitter(path).GetFileName().CompareNoCase(fileName) == 0) found = path;
  }
  return found;
}

// ---- Document preferences ----------------------------------------------------------------

bool CCvModelDoc::GetUserPreferenceToggle(int id) {
  if (!m_pModelDoc) return false;
  VARIANT_BOOL value = 0;
  m_pModelDoc->GetUserPreferenceToggle(id, &value);
  return value != 0;
}

bool CCvModelDoc::SetUserPreferenceToggle(int id, int value) {
  if (!m_pModelDoc) return false;
  VARIANT_BOOL ok = 0;
  // Only exactly 1 switches the toggle on; other values, including -1, switch it off. The return
  // value tells whether the host accepted the change, not the new state.
  m_pModelDoc->SetUserPreferenceToggle(id, value == 1 ? VARIANT_TRUE : VARIANT_FALSE, &ok);
  return ok != 0;
}

double CCvModelDoc::GetUserPreferenceDoubleValue(int id) {
  // Stays the answer without a document, so -1 can mean that nothing was read.
  double value = -1.0;
  if (m_pModelDoc) m_pModelDoc->GetUserPreferenceDoubleValue(id, &value);
  return value;
}

int CCvModelDoc::GetUserPreferenceIntegerValue(int id) {
  long value = -1;
  if (m_pModelDoc) m_pModelDoc->GetUserPreferenceIntegerValue(id, &value);
  return int(value);
}

CString CCvModelDoc::GetUserPreferenceStringValue(int id) {
  if (!m_pModelDoc) return CString();
  BSTR text = nullptr;
  m_pModelDoc->GetUserPreferenceTextValue(id, &text);
  return Take(text);
}

ITextFormat* CCvModelDoc::GetUserPreferenceTextFormat(int kind) {
  if (!m_pModelDoc) return nullptr;
  Held<IModelDocTextFormats> formats;
  IModelDocTextFormats* raw = nullptr;
  m_pModelDoc->QueryInterface(IID_OF(IModelDocTextFormats), reinterpret_cast<void**>(&raw));
  formats.reset(raw);
  ITextFormat* format = nullptr;
  // A failed call may have left something in format, so it is set back to null. A format that is
  // returned carries a reference for the caller to release.
  if (formats && FAILED(formats->GetUserPreferenceTextFormat(kind, &format))) format = nullptr;
  return format;
}

// Must run before ClearToggle197 or ClearToggles32And33, since RestorePreferenceToggles writes
// back whatever was stored last. There is one slot per toggle, so a second save before the restore
// overwrites the first.
void CCvModelDoc::SavePreferenceToggles() {
  if (!m_pModelDoc) return;
  m_lSavedToggle197 = GetUserPreferenceToggle(197) ? 1 : 0;
  m_lSavedToggle32 = GetUserPreferenceToggle(32) ? 1 : 0;
  m_lSavedToggle33 = GetUserPreferenceToggle(33) ? 1 : 0;
}

void CCvModelDoc::RestorePreferenceToggles() {
  if (!m_pModelDoc) return;
  // The saved values are 0 or 1, which fits SetUserPreferenceToggle's test for exactly 1.
  SetUserPreferenceToggle(197, m_lSavedToggle197);
  SetUserPreferenceToggle(32, m_lSavedToggle32);
  SetUserPreferenceToggle(33, m_lSavedToggle33);
}

void CCvModelDoc::ClearToggle197() {
  if (m_pModelDoc) SetUserPreferenceToggle(197, 0);
}

void CCvModelDoc::ClearToggles32And33() {
  if (!m_pModelDoc) return;
  SetUserPreferenceToggle(32, 0);
  SetUserPreferenceToggle(33, 0);
}

// Toggle 3 has its own save, clear and restore, so it can be changed without touching the other
// three.
void CCvModelDoc::SaveToggle3() {
  if (m_pModelDoc) m_lSavedToggle3 = GetUserPreferenceToggle(3) ? 1 : 0;
}

void CCvModelDoc::ClearToggle3() {
  if (m_pModelDoc) SetUserPreferenceToggle(3, 0);
}

void CCvModelDoc::RestoreToggle3() {
  if (!m_pModelDoc) return;
  SetUserPreferenceToggle(3, m_lSavedToggle3);
  // The display is refreshed only when the toggle comes back on; restoring it to off needs no
  // further request.
  if (m_lSavedToggle3 != 1) return;
  Held<IModelDocServices> services(ServicesOf(m_pModelDoc));
  long status = 0;
  if (services) services->RefreshToggleDisplay(&status);
}

// ---- Mass properties ---------------------------------------------------------------------

int CCvModelDoc::ComputeMassProperties() {
  // The buffer is replaced on each call, so a pointer to the earlier values is no longer valid.
  // The new one starts with twelve zeros, which is what remains when there is no extension object.
  delete[] m_pMassProps;
  m_pMassProps = new double[12]();
  if (!m_pDocExtension) return 0;
  // Starts as a failure, so a host that leaves the status unwritten is not taken for success; 0 is
  // the good value.
  long status = 1;
  HRESULT hr = m_pDocExtension->GetMassProperties(1, &status, m_pMassProps);
  if (FAILED(hr) || status != 0) {
    // Clears whatever a failed call wrote, so that a result of 0 always goes with twelve zeros.
    std::fill(m_pMassProps, m_pMassProps + 12, 0.0);
    return 0;
  }
  return 1;
}

// ---- Components --------------------------------------------------------------------------

void CCvModelDoc::CountComponentFiles(int& count, IComponent2* component) {
  // Runs at each level of the recursion, before the null test, so this document is made active
  // even for a null component.
  if (m_pApp) m_pApp->ActivateDoc(this);
  if (!component) return;
  long children = 0;
  component->GetChildrenCount(&children);
  if (children <= 0) return;
  std::vector<IComponent2*> list(static_cast<std::size_t>(children), nullptr);
  component->GetChildren(children, list.data());
  for (IComponent2* child : list) {
    if (!child) continue;
    if (IsPartFile(child) || IsAssemblyFile(child)) ++count;
    // Descends into children of other file types too, and keeps the child's reference until its
    // whole subtree is done.
    CountComponentFiles(count, child);
    child->Release();
  }
}

bool CCvModelDoc::IsPartFile(IComponent2* component) { return HasExtension(component, ".prt", ".crvprt"); }

bool CCvModelDoc::IsAssemblyFile(IComponent2* component) {
  return HasExtension(component, ".asm", ".crvasm");
}

// ---- Display, selection and lights -------------------------------------------------------

void CCvModelDoc::RefreshDisplay() {
  if (m_pModelDoc) m_pModelDoc->WindowRedraw();
}

void CCvModelDoc::RedrawGraphics() {
  if (m_pModelDoc) m_pModelDoc->GraphicsRedraw2();
}

void CCvModelDoc::ZoomToFit() {
  if (m_pModelDoc) m_pModelDoc->ViewZoomtofit2();
}

void CCvModelDoc::ClearSelection() {
  if (m_pModelDoc) m_pModelDoc->ClearSelection2(VARIANT_TRUE);
}

bool CCvModelDoc::SuppressSelection() {
  Held<IModelDoc2> doc2(GetModelDoc2());
  // Stays 0 when there is no IModelDoc2, so that case reads as a refusal.
  VARIANT_BOOL ok = 0;
  if (doc2) doc2->EditSuppress2(&ok);
  return ok != 0;
}

bool CCvModelDoc::UnsuppressSelection() {
  Held<IModelDoc2> doc2(GetModelDoc2());
  VARIANT_BOOL ok = 0;
  if (doc2) doc2->EditUnsuppress2(&ok);
  return ok != 0;
}

namespace {
// The nine values of a directional light through one host request; the outputs change only
// when the host answers for the light.
template <class Request>
bool ReadDirectionLight(IModelDoc* doc, Request request, double& ambient, double& diffuse,
                        double& specular, long& colour, short& enabled, short& fixedToModel,
                        double& x, double& y, double& z) {
  Held<IModelDocServices> services(ServicesOf(doc));
  if (!services) return false;
  // The host writes into copies that start with the caller's values. They are copied back only
  // when result is 1, so a failed read leaves all nine outputs as they were.
  double values[3] = {ambient, diffuse, specular};
  double direction[3] = {x, y, z};
  long rgb = colour;
  VARIANT_BOOL on = enabled, fixed = fixedToModel;
  long result = 0;
  request(services.get(), values, &rgb, &on, &fixed, direction, &result);
  if (result != 1) return false;
  ambient = values[0];
  diffuse = values[1];
  specular = values[2];
  colour = rgb;
  enabled = on;
  fixedToModel = fixed;
  x = direction[0];
  y = direction[1];
  z = direction[2];
  return true;
}
}  // namespace

bool CCvModelDoc::GetDirectionLightProperties(long id, double& ambient, double& diffuse,
                                              double& specular, long& colour, short& enabled,
                                              short& fixedToModel, double& x, double& y,
                                              double& z) {
  return ReadDirectionLight(
      m_pModelDoc,
      [id](IModelDocServices* s, double* v, long* rgb, VARIANT_BOOL* on, VARIANT_BOOL* fixed,
           double* direction, long* result) {
        // The three intensities travel as one array in the order ambient, diffuse, specular;
        // ReadDirectionLight copies them back in that same order.
        s->GetDirectionLightProperties(id, &v[0], &v[1], &v[2], rgb, on, fixed, direction, result);
      },
      ambient, diffuse, specular, colour, enabled, fixedToModel, x, y, z);
}

bool CCvModelDoc::SetDirectionLightProperties(long id, double ambient, double diffuse,
                                              double specular, long colour, short enabled,
                                              short fixedToModel, double x, double y, double z) {
  Held<IModelDocServices> services(ServicesOf(m_pModelDoc));
  if (!services) return false;
  const double direction[3] = {x, y, z};
  long result = 0;
  services->SetDirectionLightProperties(id, ambient, diffuse, specular, colour, enabled,
                                        fixedToModel, direction, &result);
  return result == 1;
}

bool CCvModelDoc::GetLightProperties(BSTR name, double& ambient, double& diffuse, double& specular,
                                     long& colour, short& enabled, short& fixedToModel, double& x,
                                     double& y, double& z) {
  return ReadDirectionLight(
      m_pModelDoc,
      [name](IModelDocServices* s, double* v, long* rgb, VARIANT_BOOL* on, VARIANT_BOOL* fixed,
             double* direction, long* result) {
        // Same reading as by id, but the light is found by name. The BSTR stays the caller's and
        // is not freed here.
        s->GetLightProperties(name, &v[0], &v[1], &v[2], rgb, on, fixed, direction, result);
      },
      ambient, diffuse, specular, colour, enabled, fixedToModel, x, y, z);
}

bool CCvModelDoc::SetLightProperties(BSTR name, double ambient, double diffuse, double specular,
                                     long colour, short enabled, short fixedToModel, double x,
                                     double y, double z) {
  Held<IModelDocServices> services(ServicesOf(m_pModelDoc));
  if (!services) return false;
  const double direction[3] = {x, y, z};
  long result = 0;
  services->SetLightProperties(name, ambient, diffuse, specular, colour, enabled, fixedToModel,
                               direction, &result);
  return result == 1;
}

int CCvModelDoc::GetHalvedCount(short first, short second) {
  Held<IModelDocServices> services(ServicesOf(m_pModelDoc));
  long count = 0;
  if (services) services->GetDependencyCount(first, second, &count);
  // Whole-number division: a host count of 6 gives 3, and so does 7. Without the services object
  // the answer is 0.
  return int(count / 2);
}

CString CCvModelDoc::GetTextByIndex(int index) {
  Held<IModelDocServices> services(ServicesOf(m_pModelDoc));
  BSTR text = nullptr;
  if (services) services->GetSummaryInfo(index, &text);
  return Take(text);
}

CString CCvModelDoc::GetCustomPropertyValue(CString configuration, CString name) {
  Held<IModelDoc2> doc2(GetModelDoc2());
  BSTR value = nullptr;
  if (doc2) {
    BSTR config = SysAllocStringFrom(configuration.view()), key = SysAllocStringFrom(name.view());
    // Drops whatever a failed call left in value, so Take does not free a text the host may not
    // have handed over.
    if (FAILED(doc2->GetCustomInfoValue(config, key, &value))) value = nullptr;
    SysFreeString(config);
    SysFreeString(key);
  }
  return Take(value);
}

int CCvModelDoc::GetCustomPropertyType(CString configuration, CString name) {
  Held<IModelDoc2> doc2(GetModelDoc2());
  long type = -1;
  if (doc2) {
    BSTR config = SysAllocStringFrom(configuration.view()), key = SysAllocStringFrom(name.view());
    // Puts the -1 back if the failed call changed it, so -1 covers both a failed request and a
    // missing IModelDoc2.
    if (FAILED(doc2->GetCustomInfoType(config, key, &type))) type = -1;
    SysFreeString(config);
    SysFreeString(key);
  }
  return int(type);
}

// -1 when the document offers no IModelDoc2, but 0 when the host's call fails or gives a negative
// number.
int CCvModelDoc::GetCustomPropertyCount(CString configuration) {
  Held<IModelDoc2> doc2(GetModelDoc2());
  if (!doc2) return -1;
  long count = 0;
  BSTR config = SysAllocStringFrom(configuration.view());
  if (FAILED(doc2->GetCustomInfoCount(config, &count))) count = 0;
  SysFreeString(config);
  return count < 0 ? 0 : int(count);
}

// Returns an array the caller must free with delete[], or null when there are no properties. The
// length is not returned; the caller gets it from GetCustomPropertyCount with the same
// configuration, before properties are added or removed.
CString* CCvModelDoc::GetCustomPropertyNames(CString configuration) {
  const int count = GetCustomPropertyCount(configuration);
  if (count <= 0) return nullptr;
  Held<IModelDoc2> doc2(GetModelDoc2());
  std::vector<BSTR> texts(static_cast<std::size_t>(count), nullptr);
  BSTR config = SysAllocStringFrom(configuration.view());
  if (doc2) doc2->GetCustomInfoNames(config, count, texts.data());
  SysFreeString(config);
  auto* names = new CString[static_cast<std::size_t>(count)];
  for (int i = 0; i < count; ++i) names[i] = Take(texts[static_cast<std::size_t>(i)]);
  return names;
}

// -1 means the count could not be read, 0 that there are no references.
int CCvModelDoc::GetExternalReferenceCount(IUnknown* source) {
  Held<IModelDocServices> services(ServicesOf(m_pModelDoc));
  long count = -1;
  if (!services || FAILED(services->GetExternalReferenceCount(source, &count))) return -1;
  return count < 0 ? 0 : int(count);
}

// Both lists are emptied first, so they are empty when the answer is 0. Each reference gives two
// texts and one status: entry i has its texts at 2i and 2i + 1. If 3 are announced and the host
// writes 2, texts holds 4 entries, statuses 2, and the result is 2.
int CCvModelDoc::ListExternalReferences(IUnknown* source, std::vector<CString>& texts, std::vector<int>& statuses) {
  texts.clear();
  statuses.clear();
  const int count = GetExternalReferenceCount(source);
  if (count <= 0) return 0;
  Held<IModelDocServices> services(ServicesOf(m_pModelDoc));
  if (!services) return 0;
  std::vector<BSTR> names(std::size_t(count) * 2, nullptr);
  std::vector<long> states(std::size_t(count), -1);
  long written = 0;
  if (FAILED(services->ListExternalReferences(source, count, names.data(), states.data(), &written))) written = 0;
  // Only the entries the host says it wrote, and never beyond the arrays given to it.
  const long filled = written < 0 ? 0 : (written > count ? count : written);
  for (long i = 0; i < filled; ++i) {
    texts.push_back(CString(halvory::com::ToString(names[std::size_t(2 * i)])));
    texts.push_back(CString(halvory::com::ToString(names[std::size_t(2 * i + 1)])));
    statuses.push_back(int(states[std::size_t(i)]));
  }
  // Frees the entire array, including entries beyond the reported number; SysFreeString ignores
  // null.
  for (BSTR b : names) SysFreeString(b);
  return int(filled);
}

IUnknown* CCvModelDoc::GetObjectByIndex(int index) {
  if (!m_pModelDoc) return nullptr;
  IFeature* feature = nullptr;
  m_pModelDoc->FeatureByPositionReverse(index, &feature);
  // The reference from the host goes to the caller, who must release it.
  return feature;
}

void CCvModelDoc::ReadViewOnlyFlag() {
  Held<IModelDoc2> doc2(GetModelDoc2());
  // The flag keeps its earlier value when there is no IModelDoc2. ReloadFromFile relies on it, so
  // it has to be read beforehand.
  if (doc2) doc2->IsOpenedViewOnly(&m_bViewOnly);
}

void CCvModelDoc::ReloadFromFile() {
  // A document opened view-only, or one whose latest attachment succeeded, is not reloaded; nor is
  // one never saved, which has no path.
  if (m_bViewOnly != 0 || m_bAttached) return;
  const CString path = GetPathName();
  if (path.IsEmpty()) return;
  Held<IModelDoc2> doc2(GetModelDoc2());
  if (!doc2) return;
  const DWORD attributes = GetFileAttributes(path);
  const bool readOnly =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  BSTR text = SysAllocStringFrom(path.view());
  long errors = 0;
  doc2->ReloadOrReplace(readOnly ? VARIANT_TRUE : VARIANT_FALSE, text, VARIANT_TRUE, &errors);
  SysFreeString(text);
}

// Returns 0 only when the user does not choose Yes. A missing services or options object gives 1,
// so the caller goes on as if the option were set.
int CCvModelDoc::ConfirmDocumentOption(CString prompt) {
  Held<IModelDocServices> services(ServicesOf(m_pModelDoc));
  if (!services) return 1;
  IDocumentOptions* raw = nullptr;
  services->GetDocumentOptions(&raw);
  Held<IDocumentOptions> options(raw);
  if (!options) return 1;
  VARIANT_BOOL on = 0;
  options->GetOption(&on);
  // Already switched on, so no question is asked. A Yes below requests the same setting, which
  // spares the user the question next time if the host keeps it.
  if (on != 0) return 1;
  if (::MessageBox(nullptr, prompt, "Warning", MB_YESNO | MB_ICONWARNING) != IDYES) return 0;
  VARIANT_BOOL ok = 0;
  options->SetOption(VARIANT_TRUE, &ok);
  options->GetOption(&on);
  return 1;
}
