/*
 * Searches the components of an assembly for features and gathers the results in m_pCurrentList.
 * RunSimplification clears the last run, walks the component tree, searches a part once for its
 * file and configuration, and then lists the rows. When mated features are to be kept, the walk
 * also collects mates; before listing, their faces, edges, vertices and axes are traced back to
 * features, and found entries that match are dropped. Found features, candidates, component names
 * and configurations are parallel arrays that share one index. The remaining methods look
 * components up by path, add a configuration and select a feature.
 */
#include "featurefind/qmrvnAssemblyDoc.h"

#include <algorithm>

#include "featurefind/lists/qmFeatureLists.h"
#include "featurefind/qmFeatureList.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/qmrvnPartDoc.h"
#include "featurefind/windows/CMyPropertySheet.h"
#include "featurefind/windows/ReportStatus.h"
#include "featuremodel/modFeature.h"
#include "framework/BstrArg.h"
#include "platform/host/IAssemblyDoc.h"
#include "platform/host/IComponent2.h"
#include "platform/host/IConfiguration.h"
#include "platform/host/IEdge.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IMate2.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IVertex.h"
#include "platform/mfc/UserAgent.h"

namespace {

constexpr UINT kRvnStrSearchingComponent = 3066;
constexpr UINT kRvnStrRemovingMated = 3043;
constexpr UINT kRvnStrAddingConfiguration = 3039;
constexpr UINT kRvnMsgBadConfigurationName = 3065;
constexpr long kRvnSimplifiedConfigurationOptions = 64;

// The mate types whose entities the mate filter reads.
constexpr const char* kRvnMateTypes[] = {"MateCoincident", "MateConcentric",     "MateDistanceDim",
                                         "MateParallel",   "MateTangent",        "MatePlanarAngleDim",
                                         "MatePerpendicular", "MateSymmetric",   "MateCamTangent"};

// The text `get` reads from `object` ("" without an object or an answer); the BSTR is freed.
template <class Object>
CString RvnAsmText(Object* object, HRESULT (Object::*get)(BSTR*)) {
  BSTR text = nullptr;
  if (object) (object->*get)(&text);
  return TakeBstr(text);
}

// The component's names from the top level down joined with "/": the path that finds it
// again (FindComponentByPath) and that the rows show.
CString RvnAsmComponentPathName(IComponent2* component) {
  return RvnAsmText(component, &IComponent2::GetFullName);
}

CString RvnAsmComponentFile(IComponent2* component) { return RvnAsmText(component, &IComponent2::GetPathName); }

CString RvnAsmComponentConfiguration(IComponent2* component) {
  return RvnAsmText(component, &IComponent2::GetReferencedConfiguration);
}

CString RvnAsmFeatureName(IFeature* feature) { return RvnAsmText(feature, &IFeature::GetName); }

// Compares the lower-cased end of the path, so "Top.CRVASM" and "top.asm" both count. The length
// test turns away a path shorter than the ending.
bool RvnAsmIsAssemblyFile(const CString& path) {
  CString lower = path;
  lower.MakeLower();
  auto ends = [&](const char* tail) {
    const int n = int(std::char_traits<char>::length(tail));
    return lower.GetLength() >= n && lower.Right(n) == tail;
  };
  return ends(".asm") || ends(".crvasm");
}

void RvnAsmReport(int code, int value) { ReportStatus(code, value); }

void RvnAsmStatusText(const CString& text) {
  if (g_pRVNSheet) g_pRVNSheet->SetStatusText(text);
}

// The feature a face was made by, handed to `take` (which keeps what it needs).
template <class Take>
void RvnAsmFaceFeature(IFace2* face, Take take) {
  // The reference is released as soon as take returns, so a taker that stores the feature must add
  // one of its own, as AddMateReference does.
  IFeature* feature = nullptr;
  if (face) face->IGetFeature(&feature);
  if (!feature) return;
  take(feature);
  feature->Release();
}

// The faces on both sides of an edge.
template <class Take>
void RvnAsmEdgeFaces(IEdge* edge, Take take) {
  IFace2* first = nullptr;
  IFace2* second = nullptr;
  if (edge) edge->IGetTwoAdjacentFaces2(&first, &second);
  // An edge may have a face on one side only, and the empty side is skipped. When both faces come
  // from one feature, AddMateReference drops the repeat by its key.
  for (IFace2* face : {first, second}) {
    if (!face) continue;
    RvnAsmFaceFeature(face, take);
    face->Release();
  }
}

}  // namespace

// ---- qmrvnCvAssemblyDoc ----------------------------------------------------------------------

qmrvnCvAssemblyDoc::qmrvnCvAssemblyDoc(IModelDoc* doc) : CCvAssemblyDoc(doc, false) {
  // The array has exactly kListCount places: an extra maker does not compile, and a missing one
  // leaves a null pointer that the loop below would call.
  qmFeatureList* (*const makers[kListCount])() = {&NewHoleList,    &NewHoleWzdList,     &NewSimFilletList,
                                                  &NewVarFilletList, &NewChamferList, &NewBossExtrudeList,
                                                  &NewCutExtrudeList};
  for (int i = 0; i < kListCount; ++i) m_lists[i] = makers[i]();
  m_pCurrentList = GetList(g_pRVNSheet ? g_pRVNSheet->GetFeatureIndex() : 0);
  if (m_pCurrentList) m_pCurrentList->candidates.RemoveAll();
  // The search step is held as a callable member, so it can be replaced without touching the walk
  // in SearchComponent. This default hands the part to the list itself.
  m_search = [](qmFeatureList* list, qmrvnCvPartDoc* document, qmrvnComponentRecord* record, int mode) {
    list->FindCandidatesInComponent(document, record, mode);
  };
}

// Must be called once for each feature added to the found list, in the same order: ListCandidates
// reads the name at the index of the found entry, and RemoveFound erases by that index.
void qmrvnCvAssemblyDoc::AddFoundComponent(const CString& componentName, const CString& configuration) {
  m_featureComponents.push_back(componentName);
  m_featureConfigurations.push_back(configuration);
}

qmrvnCvAssemblyDoc::~qmrvnCvAssemblyDoc() {
  for (qmFeatureList*& list : m_lists) {
    delete list;
    list = nullptr;
  }
  m_pCurrentList = nullptr;
  for (qmrvnComponentRecord* search : m_searches) delete search;
  m_searches.RemoveAll();
  for (IMate2* mate : m_mates)
    if (mate) mate->Release();
  for (IFeature* feature : m_mateFeatures)
    if (feature) feature->Release();
  for (IComponent2* component : m_mateComponents)
    if (component) component->Release();
}

std::string qmrvnCvAssemblyDoc::Key(const CString& path, const CString& configuration, const CString& feature) {
  // Texts of any characters: each field's length leads it, so no two keys run together.
  std::string key;
  // For example, "a", "b", "cd" gives "1:a1:b2:cd", while "ab", "", "cd" gives "2:ab0:2:cd";
  // joined without lengths, both would read "abcd".
  for (const CString* field : {&path, &configuration, &feature}) {
    key += std::to_string(field->GetLength());
    key += ':';
    key += field->str();
  }
  return key;
}

// Asks the host for a component's three texts once and answers from the map afterwards. The key is
// the bare pointer, and no reference is taken for it, so the mate pass empties the map when it
// starts and when it ends. A null component is a valid key and gives three empty texts.
const qmrvnCvAssemblyDoc::ComponentTexts& qmrvnCvAssemblyDoc::TextsOf(IComponent2* component) {
  auto [at, added] = m_componentTexts.try_emplace(component);
  if (added)
    at->second = {RvnAsmComponentFile(component), RvnAsmComponentConfiguration(component),
                  RvnAsmComponentPathName(component)};
  return at->second;
}

// The order matters: old results go first, and the keep-mated option is read before the walk,
// because SearchComponent decides by it whether to collect mates. ListCandidates runs even when
// nothing was searched, so that the progress phase is ended.
void qmrvnCvAssemblyDoc::RunSimplification() {
  ClearSimplification();
  if (g_pRVNSheet) m_nKeepMatedFeatures = g_pRVNSheet->GetKeepMatedFeatures();
  if (m_pCurrentList) {
    m_pCurrentList->ResetSelected();
    m_pCurrentList->DeleteFound();
    m_pCurrentList->DeleteCandidates();
  }
  if (GetModelDoc() && HasComponents()) SearchComponents();
  ListCandidates();
}

// Answers false only for a root that has neither a model nor children. Without any root the answer
// is true, which does no harm because SearchComponents tests the root again. The model is released
// at once, since only its presence counts.
bool qmrvnCvAssemblyDoc::HasComponents() {
  IComponent2* root = GetRootComponent();
  if (!root) return true;
  IModelDoc2* model = nullptr;
  root->GetModelDoc2(&model);
  if (model) {
    model->Release();
    return true;
  }
  long children = 0;
  root->GetChildrenCount(&children);
  return children > 0;
}

// m_componentInfo serves only to recognise repeats during one walk, so it is emptied before and
// after it. m_candidateComponents is not emptied here but in ClearSimplification, which therefore
// has to run before a new search.
void qmrvnCvAssemblyDoc::SearchComponents() {
  RvnAsmReport(0, -1);
  // Records a run left behind without its clearing go first: none is kept twice.
  for (qmrvnComponentRecord* search : m_searches) delete search;
  m_searches.RemoveAll();
  m_nSearchCount = 0;
  m_componentInfo.clear();
  m_featureComponents.clear();
  m_featureConfigurations.clear();
  int count = 0;
  if (IComponent2* root = GetRootComponent()) SearchComponent(0, root, count);
  m_componentInfo.clear();
  RvnAsmReport(7, -1);
}

// Walks one component and everything below it. The return value is the number of direct children,
// while count receives the candidates of a part, whether searched now or repeated from an earlier
// instance. For a sub-assembly count stays 0, so an assembly is named only for candidates in parts
// directly under it.
int qmrvnCvAssemblyDoc::SearchComponent(int depth, IComponent2* component, int& count) {
  count = 0;
  if (!component) return 0;
  // A suppressed component is passed over with everything below it.
  if (IsComponentState0(component)) return 0;
  if (!RegisterComponent(component, count)) return count;
  if (m_nKeepMatedFeatures) CollectMates(component);
  const CString name = RvnAsmComponentPathName(component);
  {
    qmrvnResourceScope scope;
    CString format;
    format.LoadString(kRvnStrSearchingComponent);
    CString text;
    text.Format(format.GetString(), name);
    RvnAsmStatusText(text);
  }
  long children = 0;
  if (FAILED(component->GetChildrenCount(&children))) return 0;
  // The file ending is tested as well, so that an assembly without children takes this branch with
  // an empty list instead of being searched as a part.
  if (children > 0 || RvnAsmIsAssemblyFile(RvnAsmComponentFile(component))) {
    std::vector<IComponent2*> list = ChildComponents(component);
    bool named = false;
    for (IComponent2* child : list) {
      int childCount = 0;
      SearchComponent(depth + 1, child, childCount);
      // The assembly's name goes in once, at the first child with candidates, however many more
      // follow. A component whose path name is empty is not added.
      if (!named && childCount > 0 && !name.IsEmpty()) {
        AddComponentName(component);
        named = true;
      }
    }
    for (IComponent2* child : list)
      if (child) child->Release();
    return int(children);
  }

  auto* record = new qmrvnComponentRecord;
  record->component = component;
  // The record outlives this call, while the parent's loop releases its children after the walk,
  // so the record needs a reference of its own.
  component->AddRef();
  record->assembly = this;
  IModelDoc2* model = nullptr;
  component->GetModelDoc2(&model);
  IModelDoc* plain = nullptr;
  if (model) {
    model->QueryInterface(IID_OF(IModelDoc), reinterpret_cast<void**>(&plain));
    model->Release();
  }
  // A component without a model, or whose model does not offer IModelDoc, leaves no record and no
  // count. Its entry in m_componentInfo stays, so further instances with the same file and
  // configuration are passed over too.
  if (!plain) {
    delete record;
    return int(children);
  }
  record->componentName = name;
  record->partDoc = new qmrvnCvPartDoc(plain);
  qmrvnApp* app = GetRVNApp();
  // While the part is searched, GetWorkDoc answers this document in assembly mode. It is reset to
  // null once the results are copied, so that nothing works on the part outside its search.
  if (app) app->SetComponentDoc(record->partDoc);
  qmFeatureList* list = record->partDoc->GetCurrentList();
  const int mode = g_pRVNSheet ? g_pRVNSheet->GetSearchOption() : 0;
  if (list && m_search) m_search(list, record->partDoc, record, mode);
  // Only pointers are copied: the part's list and the assembly's list then name the same objects.
  // Both arrays are appended in their own order, which keeps candidate and found feature at
  // matching positions.
  if (list && m_pCurrentList) {
    for (qmAPSFeature* candidate : list->candidates) m_pCurrentList->candidates.Add(candidate);
    for (modFeature* feature : list->found) m_pCurrentList->found.Add(feature);
  }
  if (app) app->SetComponentDoc(nullptr);
  record->candidateCount = list ? list->candidates.GetSize() : 0;
  record->modelPath = RvnAsmComponentFile(component);
  record->configuration = RvnAsmComponentConfiguration(component);
  m_searches.Add(record);
  ++m_nSearchCount;
  // The last entry is this part's own: RegisterComponent has just appended it, and a part has no
  // children whose entries could have followed.
  if (!m_componentInfo.empty() && record->candidateCount > 0) {
    m_componentInfo.back().candidateCount = record->candidateCount;
    count = record->candidateCount;
    AddComponentName(component);
  }
  return int(children);
}

// Decides whether a component still has to be walked. The first meeting of a file and
// configuration is noted and answers true; one part in two configurations is therefore searched
// twice. A repeated part answers false after its results are appended again: if "plate-1" gave 3
// found features, "plate-2" adds the same 3 pointers, making 6 entries under two names.
bool qmrvnCvAssemblyDoc::RegisterComponent(IComponent2* component, int& count) {
  count = 0;
  const CString name = RvnAsmComponentPathName(component);
  const CString path = RvnAsmComponentFile(component);
  const CString configuration = RvnAsmComponentConfiguration(component);
  const auto known = std::find_if(m_componentInfo.begin(), m_componentInfo.end(), [&](const CxComponentInfo& info) {
    return info.modelPath == path && info.parentConfiguration == configuration;
  });
  if (known == m_componentInfo.end()) {
    CxComponentInfo info;
    info.modelPath = path;
    info.parentConfiguration = configuration;
    m_componentInfo.push_back(info);
    return true;
  }
  // Sub-assemblies are walked each time they are met.
  if (RvnAsmIsAssemblyFile(path)) return true;
  // When the first instance left no record, the loop finds nothing, count stays 0 and the
  // component adds no rows.
  for (qmrvnComponentRecord* search : m_searches) {
    if (!search || search->modelPath != path || search->configuration != configuration) continue;
    // The part was searched for another instance: its results again, under this one's name.
    for (int i = 0; i < search->found.GetSize(); ++i) {
      if (m_pCurrentList) {
        if (i < search->candidates.GetSize()) m_pCurrentList->candidates.Add(search->candidates[i]);
        m_pCurrentList->found.Add(search->found[i]);
      }
      m_featureComponents.push_back(name);
      m_featureConfigurations.push_back(configuration);
    }
    count = search->candidateCount;
    if (count > 0) AddComponentName(component);
    break;
  }
  return false;
}

void qmrvnCvAssemblyDoc::AddComponentName(IComponent2* component) {
  if (!IsComponentFlagged(component)) m_candidateComponents.push_back(RvnAsmComponentPathName(component));
}

// Makes one row for each found entry, with the component name and candidate of the same index.
// Where those arrays are shorter, the row gets an empty name or a null candidate. Both ways out
// report code 7, so the progress phase never stays open.
void qmrvnCvAssemblyDoc::ListCandidates() {
  RvnAsmReport(0, -1);
  if (m_searches.GetSize() == 0) {
    RvnAsmReport(7, 0);
    return;
  }
  // Has to come before the rows are made: it removes entries, and the row index would no longer
  // match the arrays afterwards.
  if (m_nKeepMatedFeatures) CollectMateReferences();
  RvnAsmReport(0, -1);
  if (m_pCurrentList) {
    // The search's sizes are volumes after the search by volume change (option 1).
    const bool volumes = g_pRVNSheet && g_pRVNSheet->GetSearchOption() == 1;
    qmFeatureList* list = m_pCurrentList;
    for (int i = 0; i < list->found.GetSize(); ++i) {
      const CString leading = size_t(i) < m_featureComponents.size() ? m_featureComponents[size_t(i)] : CString();
      list->AddCandidateRowWithText(leading, i < list->candidates.GetSize() ? list->candidates[i] : nullptr, i, 0, volumes);
      RvnAsmReport(6, 0);
    }
  }
  RvnAsmReport(7, 0);
}

// Follows the component's feature chain, looks inside its mate groups and keeps the mates whose
// type name is in kRvnMateTypes. A component without a model, or a null one, makes it read the
// chain of the assembly document instead.
void qmrvnCvAssemblyDoc::CollectMates(IComponent2* component) {
  IFeature* feature = nullptr;
  IModelDoc2* model = nullptr;
  if (component) component->GetModelDoc2(&model);
  if (model) {
    model->Release();
    component->FirstFeature(&feature);
  } else if (IModelDoc* own = GetModelDoc()) {
    own->FirstFeature(&feature);
  }
  while (feature) {
    if (RvnFeatureTypeName(feature) == "MateGroup") {
      IFeature* sub = nullptr;
      feature->GetFirstSubFeature(&sub);
      while (sub) {
        const CString type = RvnFeatureTypeName(sub);
        if (std::any_of(std::begin(kRvnMateTypes), std::end(kRvnMateTypes), [&](const char* t) { return type == t; })) {
          IUnknown* specific = nullptr;
          sub->GetSpecificFeature2(&specific);
          IMate2* mate = nullptr;
          if (specific) {
            specific->QueryInterface(IID_OF(IMate2), reinterpret_cast<void**>(&mate));
            specific->Release();
          }
          // The reference from QueryInterface passes to m_mates, which holds it until
          // ClearSimplification or the destructor. It is given back here only when the array could
          // not take the mate.
          if (mate && m_mates.Add(mate) < 0) mate->Release();
        }
        IFeature* next = nullptr;
        sub->GetNextSubFeature(&next);
        sub->Release();
        sub = next;
      }
    }
    // The next feature is asked for before the current one is released, because the chain can only
    // be followed from a live feature.
    IFeature* next = nullptr;
    feature->GetNextFeature(&next);
    feature->Release();
    feature = next;
  }
}

// Turns the entities of the collected mates into features: a face gives the feature that made it,
// an edge those of its two faces, a vertex those around all its edges. Other entity types, apart
// from axes, are ignored. It ends by removing the matching found entries, and does so even when
// there were no mates.
void qmrvnCvAssemblyDoc::CollectMateReferences() {
  qmrvnResourceScope scope;
  m_componentTexts.clear();
  if (m_mates.GetSize() > 0) {
    RvnAsmReport(12, -1);
    RvnAsmReport(3, m_mates.GetSize());
  }
  for (IMate2* mate : m_mates) {
    RvnAsmReport(5, 0);
    long entities = 0;
    if (!mate || FAILED(mate->GetMateEntityCount(&entities))) continue;
    for (long e = 0; e < entities; ++e) {
      IMateEntity2* entity = nullptr;
      mate->MateEntity(e, &entity);
      if (!entity) continue;
      IUnknown* reference = nullptr;
      IComponent2* component = nullptr;
      long type = 0;
      entity->GetReference(&reference);
      entity->GetReferenceComponent(&component);
      entity->GetReferenceType2(&type);
      auto add = [&](IFeature* feature) { AddMateReference(feature, component); };
      if (reference) {
        if (type == halvory::host::kSelFace) {
          IFace2* face = nullptr;
          reference->QueryInterface(IID_OF(IFace2), reinterpret_cast<void**>(&face));
          RvnAsmFaceFeature(face, add);
          if (face) face->Release();
        } else if (type == halvory::host::kSelEdge) {
          IEdge* edge = nullptr;
          reference->QueryInterface(IID_OF(IEdge), reinterpret_cast<void**>(&edge));
          RvnAsmEdgeFaces(edge, add);
          if (edge) edge->Release();
        } else if (type == halvory::host::kSelVertex) {
          // Every face at the vertex: the faces on both sides of each of its edges.
          IVertex* vertex = nullptr;
          reference->QueryInterface(IID_OF(IVertex), reinterpret_cast<void**>(&vertex));
          IEnumEdges* edges = nullptr;
          if (vertex) vertex->EnumEdges(&edges);
          if (edges) {
            IEdge* edge = nullptr;
            long fetched = 0;
            while (edges->Next(1, &edge, &fetched) == S_OK && fetched == 1 && edge) {
              RvnAsmEdgeFaces(edge, add);
              edge->Release();
              // Reset so that a call of Next that writes nothing cannot leave the released edge
              // behind for the test in the loop condition.
              edge = nullptr;
            }
            edges->Release();
          }
          if (vertex) vertex->Release();
        } else if (type == halvory::host::kSelRefAxis) {
          IFeature* feature = nullptr;
          reference->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(&feature));
          if (feature) {
            // The axis itself is not recorded; the features it is built on are, together with all
            // their ancestors.
            AddParentReferences(feature, component);
            feature->Release();
          }
        }
        reference->Release();
      }
      if (component) component->Release();
      entity->Release();
    }
  }
  RvnAsmReport(7, 0);
  RemoveMateReferencedCandidates();
}

// Records a feature once for its file, configuration and name. A second instance of the part adds
// nothing, so the index holds the path name of the first instance only; IsMateReferenced makes up
// for that by comparing the file as well. References are added only after the array has accepted
// the feature, and m_mateFeatures and m_mateComponents grow together.
void qmrvnCvAssemblyDoc::AddMateReference(IFeature* feature, IComponent2* component) {
  if (!feature) return;
  const ComponentTexts& texts = TextsOf(component);
  const CString& path = texts.file;
  const CString name = RvnAsmFeatureName(feature);
  if (!m_mateKeyIndex.insert(Key(path, texts.configuration, name)).second) return;
  if (m_mateFeatures.Add(feature) < 0) return;
  feature->AddRef();
  m_mateComponents.Add(component);
  if (component) component->AddRef();
  CxUniqueFeatureComponentInfo key;
  key.featureName = name;
  key.componentPath = path;
  key.componentConfiguration = texts.configuration;
  m_mateKeys.push_back(key);
  m_mateFeatureIndex.emplace(name.str(), std::make_pair(texts.pathName.str(), path.str()));
}

void qmrvnCvAssemblyDoc::AddParentReferences(IFeature* feature, IComponent2* component) {
  long count = 0;
  if (!feature || FAILED(feature->GetParentCount(&count)) || count <= 0) return;
  std::vector<IFeature*> parents(size_t(count), nullptr);
  feature->GetParents(count, parents.data());
  for (IFeature* parent : parents) {
    if (!parent) continue;
    const ComponentTexts& texts = TextsOf(component);
    // Must be read before AddMateReference, which inserts the very key looked for; afterwards
    // every parent would seem known and the climb would stop at the first level. The test also
    // ends the recursion where two features share an ancestor.
    const bool known = m_mateKeyIndex.count(Key(texts.file, texts.configuration, RvnAsmFeatureName(parent))) != 0;
    AddMateReference(parent, component);
    // A parent met before had its own parents added then.
    if (!known) AddParentReferences(parent, component);
    parent->Release();
  }
}

// A feature counts as referenced when a recorded one has its name and either the same component
// path or the same file. So a mate on "Hole1" of "plate-1" also covers "Hole1" of "plate-2" when
// both use one file, whatever their configurations. Failing that, its children are asked in turn,
// and one referenced child is enough. The verdict is cached by file, configuration and name.
bool qmrvnCvAssemblyDoc::IsMateReferenced(IFeature* feature, IComponent2* component) {
  if (!feature) return false;
  const ComponentTexts& texts = TextsOf(component);
  const CString path = texts.file;
  const CString configuration = texts.configuration;
  const CString name = RvnAsmFeatureName(feature);
  const std::string key = Key(path, configuration, name);
  if (auto cached = m_mateCacheIndex.find(key); cached != m_mateCacheIndex.end()) return cached->second != 0;
  const std::string componentName = texts.pathName.str();
  bool referenced = false;
  for (auto [at, end] = m_mateFeatureIndex.equal_range(name.str()); at != end && !referenced; ++at)
    referenced = at->second.first == componentName || at->second.second == path.str();
  CxUniqueFeatureComponentInfo entry;
  entry.featureName = name;
  entry.componentPath = path;
  entry.componentConfiguration = configuration;
  entry.result = referenced ? 1 : 0;
  m_mateCache.push_back(entry);
  auto& flag = m_mateCacheIndex[key];
  // Stored before the children are asked, so a feature reached again during the recursion gets
  // this preliminary answer instead of being walked a second time.
  flag = entry.result;
  // The recursion below appends to m_mateCache while this reference is in use, so the container
  // has to keep references to its elements valid as it grows.
  CxUniqueFeatureComponentInfo& appended = m_mateCache.back();
  if (referenced) return true;
  // A feature whose child carries a mated face goes with it.
  long count = 0;
  if (FAILED(feature->GetChildCount(&count)) || count <= 0) return false;
  std::vector<IFeature*> children(size_t(count), nullptr);
  feature->GetChildren(count, children.data());
  // The loop runs to the end even after a hit, because every child handed over must be released;
  // the first test then only skips further questions.
  for (IFeature* child : children) {
    if (!referenced && child && IsMateReferenced(child, component)) {
      appended.result = 1;
      m_mateCacheIndex[key] = 1;
      referenced = true;
    }
    if (child) child->Release();
  }
  return referenced;
}

// Takes one index out of all four parallel arrays, so that later rows keep their own names and
// candidates. Nothing is deleted: the caller must have saved the pointers. A current list and a
// valid found index are required.
void qmrvnCvAssemblyDoc::RemoveFound(int index) {
  qmFeatureList* list = m_pCurrentList;
  list->found.RemoveAt(index);
  if (index < list->candidates.GetSize()) list->candidates.RemoveAt(index);
  if (size_t(index) < m_featureComponents.size()) m_featureComponents.erase(m_featureComponents.begin() + index);
  if (size_t(index) < m_featureConfigurations.size())
    m_featureConfigurations.erase(m_featureConfigurations.begin() + index);
}

void qmrvnCvAssemblyDoc::RemoveMateReferencedCandidates() {
  qmrvnResourceScope scope;
  // Verdicts of an earlier run must not answer for the new mates, so the caches go.
  // m_mateFeatureIndex stays, because IsMateReferenced looks the mated features up in it.
  m_mateKeys.clear();
  m_mateKeyIndex.clear();
  m_mateCache.clear();
  m_mateCacheIndex.clear();
  // Found entries with the same toolText1, configuration and feature name share one verdict, so
  // repeated instances do not ask the host again.
  std::unordered_map<std::string, int> results;
  qmFeatureList* list = m_pCurrentList;
  if (!list) return;
  if (m_mateFeatures.GetSize() > 0) {
    CString text;
    text.LoadString(kRvnStrRemovingMated);
    RvnAsmStatusText(text);
    RvnAsmReport(11, -1);
    RvnAsmReport(3, list->found.GetSize());
  }
  std::vector<modFeature*> removedFeatures;
  std::vector<qmAPSFeature*> removedCandidates;
  // The index moves on only past entries that stay. Removing entry 1 of 4 brings the former entry
  // 2 to place 1, where it is examined next.
  for (int i = 0; i < list->found.GetSize();) {
    RvnAsmReport(5, 0);
    modFeature* feature = list->found[i];
    if (!feature) {
      ++i;
      continue;
    }
    const std::string key = Key(feature->toolText1, feature->configurationName, feature->GetName());
    auto known = results.find(key);
    bool referenced = false;
    if (known != results.end()) {
      referenced = known->second != 0;
    } else {
      referenced = IsMateReferenced(feature->hostFeature, feature->component);
      results.emplace(key, referenced ? 1 : 0);
    }
    if (!referenced) {
      ++i;
      continue;
    }
    // Deletion waits until the loop is over, since a later entry may hold the same pointer and is
    // still read for its key.
    removedFeatures.push_back(feature);
    if (i < list->candidates.GetSize()) removedCandidates.push_back(list->candidates[i]);
    RemoveFound(i);
  }
  // Instances of one part share their models: a model goes once no entry shows it any more.
  std::sort(removedFeatures.begin(), removedFeatures.end());
  // With repeats taken out, a model that stood in several removed entries is deleted once only.
  removedFeatures.erase(std::unique(removedFeatures.begin(), removedFeatures.end()), removedFeatures.end());
  for (modFeature* feature : removedFeatures)
    if (std::find(list->found.begin(), list->found.end(), feature) == list->found.end()) delete feature;
  std::sort(removedCandidates.begin(), removedCandidates.end());
  removedCandidates.erase(std::unique(removedCandidates.begin(), removedCandidates.end()), removedCandidates.end());
  for (qmAPSFeature* candidate : removedCandidates)
    if (std::find(list->candidates.begin(), list->candidates.end(), candidate) == list->candidates.end())
      delete candidate;
  m_componentTexts.clear();
  RvnAsmReport(7, 0);
}

// A component found is returned with a reference that the caller must release. Null means an empty
// name, no document, a document that is not an assembly, or a path the host does not know.
IComponent2* qmrvnCvAssemblyDoc::FindComponentByName(const CString& name) {
  // The names the walk keeps are the components' paths ("sub-1/plate-1"): a nested component is
  // found by its path, not by its name among its siblings. The empty path is no component (the
  // host would answer the root for it).
  IModelDoc* doc = GetModelDoc();
  if (name.IsEmpty() || !doc) return nullptr;
  IAssemblyDoc* assembly = nullptr;
  doc->QueryInterface(IID_OF(IAssemblyDoc), reinterpret_cast<void**>(&assembly));
  if (!assembly) return nullptr;
  IComponent2* found = nullptr;
  // An answer other than S_OK is not accepted even if a pointer came with it; its reference is
  // given back and the result is null.
  if (assembly->GetComponentByName(BstrArg(name), &found) != S_OK && found) {
    found->Release();
    found = nullptr;
  }
  assembly->Release();
  return found;
}

// Reads the whole tree once so that many lookups need no further calls to the host. The index
// keeps one reference for each distinct path until it is destroyed. The root itself is not
// entered, only what lies below it.
qmrvnComponentIndex::qmrvnComponentIndex(IComponent2* root) {
  std::function<void(IComponent2*)> walk = [&](IComponent2* parent) {
    for (IComponent2* child : CCvAssemblyDoc::ChildComponents(parent)) {
      if (!child) continue;
      // Depth first in child order: of two components of one path the first is kept.
      const bool kept = m_byName.emplace(std::string(RvnAsmComponentPathName(child).view()), child).second;
      walk(child);
      // A component whose path was taken is still walked for its children, so its reference is
      // given up only after that.
      if (!kept) child->Release();
    }
  };
  walk(root);
}

qmrvnComponentIndex::~qmrvnComponentIndex() {
  for (auto& [name, component] : m_byName) component->Release();
}

// Adds a reference for the caller, so the result may outlive the index and must be released, as
// with FindComponentByName. An unknown path gives null.
IComponent2* qmrvnComponentIndex::Find(const CString& name) const {
  auto it = m_byName.find(std::string(name.view()));
  if (it == m_byName.end()) return nullptr;
  it->second->AddRef();
  return it->second;
}

bool qmrvnCvAssemblyDoc::AddSimplifiedConfiguration() {
  qmrvnResourceScope scope;
  CString name = g_pRVNSheet ? g_pRVNSheet->GetConfigurationName() : CString();
  name.Trim();
  // The name is trimmed first, so "  Simple " is tested and used as "Simple", and trailing blanks
  // cannot hide a name already in use. A name such as "a/b" or "a@b" is refused with the message,
  // before anything is changed.
  if (name.IsEmpty() || IsConfigurationNameUsed(name) || name.Find('@') >= 0 || name.Find('/') >= 0) {
    CString text;
    text.LoadString(kRvnMsgBadConfigurationName);
    AfxMessageBox(text.GetString(), MB_OK | MB_ICONINFORMATION);
    return false;
  }
  CString text;
  text.LoadString(kRvnStrAddingConfiguration);
  RvnAsmStatusText(text);
  RvnAsmReport(11, -1);
  RvnAsmReport(3, 4);
  RvnAsmReport(5, -1);
  RvnAsmReport(5, -1);
  const CString active = GetActiveConfigurationName();
  RvnAsmReport(5, -1);
  IConfiguration* made = nullptr;
  const int added = AddConfiguration(name, CString(), CString(), kRvnSimplifiedConfigurationOptions, &made, active,
                                     CString());
  if (g_pRVNSheet && g_pRVNSheet->GetSafeHwnd()) g_pRVNSheet->Invalidate();
  RvnAsmReport(5, -1);
  if (made) made->Release();
  UpdateActiveViewDisplay();
  RvnAsmReport(7, -1);
  // A configuration the host refused is no success.
  return added == 1;
}

// Brings the document back to the state before a search; RunSimplification starts with it. The
// mate verdict caches are not touched here, because RemoveMateReferencedCandidates empties them
// before it uses them.
void qmrvnCvAssemblyDoc::ClearSimplification() {
  if (m_pCurrentList) {
    m_pCurrentList->DeleteCandidates();
    m_pCurrentList->DeleteFound();
    m_pCurrentList->ResetSelected();
  }
  for (qmrvnComponentRecord* search : m_searches) delete search;
  m_searches = QMFpArray<qmrvnComponentRecord*>();
  m_nSearchCount = 0;
  m_featureComponents.clear();
  m_featureConfigurations.clear();
  m_candidateComponents.clear();
  // Every entry holds a reference of its own (one object may stand in several entries).
  auto releaseAll = [](auto& array) {
    for (auto* object : array)
      if (object) object->Release();
    // The parameter is a reference, so decltype names a reference type; it has to be stripped
    // before an empty array of that type can be made.
    array = std::remove_reference_t<decltype(array)>();
  };
  releaseAll(m_mateComponents);
  releaseAll(m_mates);
  releaseAll(m_mateFeatures);
  m_mateKeys.clear();
  m_mateKeyIndex.clear();
  // Goes together with m_mateFeatures: names left here would make features of the next run count
  // as mated.
  m_mateFeatureIndex.clear();
}

short qmrvnCvAssemblyDoc::SelectFeatureInComponent(IFeature* feature) {
  qmrvnResourceScope scope;
  if (!GetModelDoc() || !feature) return 0;
  // Starts as false, so a failing call that writes no answer gives 0. VARIANT_TRUE is -1, hence
  // the conversion to 1 instead of returning it directly.
  VARIANT_BOOL ok = VARIANT_FALSE;
  feature->Select2(VARIANT_TRUE, 0, &ok);
  return ok ? 1 : 0;
}
