// The find/replace tool's assembly document. In an assembly the tool only simplifies: it walks
// the component tree, runs the small-feature search once per distinct part and configuration
// (further instances reuse the result under their own names), keeps for every candidate the
// component it belongs to, optionally drops the candidates that mates depend on, lists the
// candidates, and makes the configurations the suppression then works in: one in the top
// assembly, and per component model a work configuration derived from the one the component
// referenced, so that the models' own configurations stay as they were.
#pragma once

#include <functional>
#include <list>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "framework/CCvAssemblyDoc.h"
#include "featurefind/qmrvnComponentSearch.h"
#include "framework/QMFpArray.h"

class modFeature;
class qmAPSFeature;
class qmFeatureList;
class qmrvnCvPartDoc;
struct IComponent2;
struct IFeature;
struct IMate2;

// One searched part in the order of the walk, and (the same record) one work configuration.
struct CxComponentInfo {
  CString componentName;
  CString modelPath;
  CString parentConfiguration;
  CString workConfiguration;
  int candidateCount = 0;
};

// One (feature, component) key of the mate bookkeeping, with its result.
struct CxUniqueFeatureComponentInfo {
  CString featureName;
  CString componentPath;
  CString componentConfiguration;
  int result = 0;
};

// The components under one root by their paths of names, from one walk of its tree: a
// component answers in the configuration of the root it is reached from, and each look-up is
// one search of the index. Holds a reference on every component it keeps until it goes.
class qmrvnComponentIndex {
 public:
  explicit qmrvnComponentIndex(IComponent2* root);
  ~qmrvnComponentIndex();
  qmrvnComponentIndex(const qmrvnComponentIndex&) = delete;
  qmrvnComponentIndex& operator=(const qmrvnComponentIndex&) = delete;
  // The first component of that path (exact) depth first in child order, or null; the caller
  // releases it.
  IComponent2* Find(const CString& name) const;

 private:
  std::unordered_map<std::string, IComponent2*> m_byName;
};

class qmrvnCvAssemblyDoc : public CCvAssemblyDoc, public qmComponentSearchOwner {
 public:
  static constexpr int kListCount = 7;
  // The search of one component: runs on the current list of the component's part document,
  // which is the application's work document meanwhile; fills the list, the record and the
  // assembly's per-feature lists (qmFeatureList::FindCandidatesInComponent).
  using ComponentSearch = std::function<void(qmFeatureList* list, qmrvnCvPartDoc* document,
                                             qmrvnComponentRecord* record, int mode)>;

  // The framework assembly without body collection; the seven lists, the current one chosen by
  // the main window's feature-type index (slot 0 without a window), its candidates emptied.
  explicit qmrvnCvAssemblyDoc(IModelDoc* doc);
  ~qmrvnCvAssemblyDoc() override;

  qmFeatureList* GetList(int slot) const { return slot >= 0 && slot < kListCount ? m_lists[slot] : nullptr; }
  qmFeatureList* GetCurrentList() const { return m_pCurrentList; }
  void SetCurrentList(qmFeatureList* list) { m_pCurrentList = list; }

  // ---- the simplification ----------------------------------------------------------------
  // One run: cleared, the keep-mated choice taken from the main window, the current list's
  // results deleted; the walk when there are components; the rows.
  void RunSimplification();
  // The active configuration's root has a model or children (true without either to ask).
  bool HasComponents();
  void SearchComponents();
  int SearchComponent(int depth, IComponent2* component, int& count);
  bool RegisterComponent(IComponent2* component, int& count);
  void AddComponentName(IComponent2* component);
  void ListCandidates();
  void CollectMates(IComponent2* component);
  void CollectMateReferences();
  void AddMateReference(IFeature* feature, IComponent2* component);
  void AddParentReferences(IFeature* feature, IComponent2* component);
  bool IsMateReferenced(IFeature* feature, IComponent2* component);
  void RemoveMateReferencedCandidates();
  // The component of that name in the active configuration (exact; the path of names from the
  // top level, as ComponentNames and CandidateComponents keep it), or null; the caller releases
  // it. The host finds it through its index of each list of siblings: a look-up per level of
  // the path, no walk of the tree. Under the root of another configuration, qmrvnComponentIndex.
  IComponent2* FindComponentByName(const CString& name);
  // The configuration named on the simplify page, made in the assembly from the active one;
  // message 3065 and false for a name that is empty, used or holds "@" or "/".
  bool AddSimplifiedConfiguration();
  void ClearSimplification();
  short SelectFeatureInComponent(IFeature* feature);

  // ---- state -------------------------------------------------------------------------------
  int GetKeepMatedFeatures() const { return m_nKeepMatedFeatures; }
  void SetKeepMatedFeatures(int keep) { m_nKeepMatedFeatures = keep; }
  // Per found feature of the current list: its component (path of names) and configuration.
  std::vector<CString>& ComponentNames() { return m_featureComponents; }
  std::vector<CString>& ConfigurationNames() { return m_featureConfigurations; }
  // The components whose search gave candidates.
  const std::vector<CString>& CandidateComponents() const { return m_candidateComponents; }
  std::list<CxComponentInfo>& ComponentInfo() { return m_componentInfo; }
  int GetSearchCount() const { return m_nSearchCount; }
  qmrvnComponentRecord* GetSearch(int index) const { return index >= 0 && index < m_searches.GetSize() ? m_searches[index] : nullptr; }
  int GetMateCount() const { return m_mates.GetSize(); }
  int GetMateReferenceCount() const { return m_mateFeatures.GetSize(); }
  int& SuppressionKeptCount() { return m_nSuppressionKept; }
  // The search each part component gets; the list's own (FindCandidatesInComponent) unless set.
  void SetComponentSearch(ComponentSearch search) { m_search = std::move(search); }
  // A component search found a feature: its component path and configuration, in found order.
  void AddFoundComponent(const CString& componentName, const CString& configuration) override;

 private:
  static std::string Key(const CString& path, const CString& configuration, const CString& feature);
  // A component's file, referenced configuration and path of names, asked of the host once a
  // pass of the mate filter.
  struct ComponentTexts {
    CString file;
    CString configuration;
    CString pathName;
  };
  const ComponentTexts& TextsOf(IComponent2* component);
  // The found feature i taken out of the current list with its candidate and list entries.
  void RemoveFound(int index);

  qmFeatureList* m_lists[kListCount] = {};
  qmFeatureList* m_pCurrentList = nullptr;
  std::vector<CString> m_candidateComponents;
  std::vector<CString> m_featureComponents;
  std::vector<CString> m_featureConfigurations;
  std::list<CxComponentInfo> m_componentInfo;
  QMFpArray<IMate2*> m_mates;
  QMFpArray<IFeature*> m_mateFeatures;
  QMFpArray<IComponent2*> m_mateComponents;
  int m_nSearchCount = 0;
  QMFpArray<qmrvnComponentRecord*> m_searches;
  int m_nKeepMatedFeatures = 0;
  // The mate-reference keys (in the order they came) and the mate-check cache, each with its
  // index: a look-up per key, never a walk of the list.
  std::list<CxUniqueFeatureComponentInfo> m_mateKeys;
  std::unordered_set<std::string> m_mateKeyIndex;
  std::list<CxUniqueFeatureComponentInfo> m_mateCache;
  std::unordered_map<std::string, int> m_mateCacheIndex;
  // The mate-referenced features by name, each with its components' name and path.
  std::unordered_multimap<std::string, std::pair<std::string, std::string>> m_mateFeatureIndex;
  std::unordered_map<IComponent2*, ComponentTexts> m_componentTexts;
  int m_nSuppressionKept = 0;
  ComponentSearch m_search;
};
