// The document wrapper for host assemblies: hears the assembly's events, walks the component
// tree of the active configuration into a set of counters and a list of the distinct component
// documents, optionally collects the components' bodies, counts mates and features, and
// answers a few yes/no questions about the tree.
//
// The counters describe the tree as it was at the last ResetComponentInfo; the top-level,
// mate, feature and suppressed-feature counts are refreshed by their own reads.
#pragma once

#include <list>
#include <vector>

#include "framework/CCvModelDoc.h"
#include "framework/QMFpArray.h"
#include "platform/com/ComBase.h"

struct IBody2;
class cvxAssemblyEvents;

// One distinct component document: the component's name, its file path and the referenced
// configuration, which together with the path identifies the document.
class qmComponentInfo {
 public:
  qmComponentInfo() = default;
  qmComponentInfo(const CString& name, const CString& path, const CString& configuration)
      : m_strName(name), m_strPath(path), m_strConfiguration(configuration) {}
  qmComponentInfo(const qmComponentInfo&) = default;
  // Copies all three texts unless they already equal the source's, ignoring case.
  qmComponentInfo& operator=(const qmComponentInfo& other);
  // All three texts, ignoring case.
  bool operator==(const qmComponentInfo& other) const;

  CString m_strName;
  CString m_strPath;
  CString m_strConfiguration;
};

class CCvAssemblyDoc : public CCvModelDoc {
 public:
  using ComponentInfoList = std::list<qmComponentInfo>;

  // Takes over the caller's reference on doc. With collectBodies the walk keeps a reference on
  // every body of every component.
  CCvAssemblyDoc(IModelDoc* doc, bool collectBodies);
  ~CCvAssemblyDoc() override;

  void SetApp(CCvApp* app) override;
  // True without a root component or when the root has no children.
  bool IsEmpty() override;

  // Hooks of assembly events 21, 3, 18, 20, 11, 5 and 33; 1 here.
  virtual int OnAssemblyEvent21();
  virtual int OnAssemblyEvent3();
  virtual int OnAssemblyEvent18(long value, CString text);
  virtual int OnAssemblyEvent20(long value, CString text);
  virtual int OnAssemblyEvent11();
  virtual int OnAssemblyEvent5();
  virtual int OnAssemblyEvent33();

  // --- Component tree -----------------------------------------------------------------------

  // The root component of the active configuration, asked anew; the wrapper keeps the
  // reference (callers do not release it).
  IComponent2* GetRootComponent();
  // The children of a component (none for null), each with one reference the caller releases.
  static std::vector<IComponent2*> ChildComponents(IComponent2* parent);
  // Walks the whole tree again: counters, component records and collected bodies.
  void ResetComponentInfo();
  // One level of the walk; depth grows by one plus the deepest child's depth.
  void WalkComponents(IComponent2* parent, int& depth);
  // The component's bodies of the kind (-1 every kind); collected when the wrapper collects.
  int CountComponentBodies(IComponent2* component, int kind);
  // Adds a record unless one with the same path and configuration (exact) exists.
  bool AddComponentInfo(IComponent2* component);
  // Empties the component records.
  void ClearComponentInfo() { m_componentInfo.clear(); }
  bool IsPartComponent(IComponent2* component) { return IsPartFile(component); }
  bool IsAssemblyComponent(IComponent2* component) { return IsAssemblyFile(component); }
  bool IsAssemblyComponentObject(IUnknown* object);
  bool IsComponentState0(IComponent2* component) { return ComponentStateIs(component, 0); }
  bool IsComponentState1(IComponent2* component) { return ComponentStateIs(component, 1); }
  bool IsComponentState2(IComponent2* component) { return ComponentStateIs(component, 2); }
  bool IsComponentState3(IComponent2* component) { return ComponentStateIs(component, 3); }
  bool IsComponentState4(IComponent2* component) { return ComponentStateIs(component, 4); }
  // True when the component is hidden (the host's flag request with argument 0).
  bool IsComponentFlagged(IComponent2* component);

  // --- Counters -----------------------------------------------------------------------------

  int GetPartCount() const { return m_nPartCount; }
  int GetSubAssemblyCount() const { return m_nAssemblyCount; }
  int GetComponentCount() const { return m_nComponentCount; }
  int GetState0Count() const { return m_nState0Count; }
  int GetFlaggedCount() const { return m_nFlaggedCount; }
  int GetState1Count() const { return m_nState1Count; }
  int GetState3Count() const { return m_nState3Count; }
  int GetState2Count() const { return m_nState2Count; }
  int GetState4Count() const { return m_nState4Count; }
  int GetUniquePartCount() const { return m_nUniquePartCount; }
  int GetUniqueAssemblyCount() const { return m_nUniqueAssemblyCount; }
  int GetBodyCount() const { return m_nBodyCount; }
  int GetSolidBodyCount() const { return m_nSolidBodyCount; }
  int GetDepth() const { return m_nDepth; }
  // Each of these counts anew.
  int GetSuppressedFeatureCount();
  int GetTopLevelComponentCount();
  int GetTopLevelState0Count();
  int GetTopLevelState1Count();
  int GetMateCount();
  int GetFeatureCount();

  const ComponentInfoList& GetComponentInfoList() const { return m_componentInfo; }
  ComponentInfoList::const_iterator GetComponentInfoHead() const { return m_componentInfo.begin(); }
  // The wrapper keeps the arrays and the references they hold.
  QMFpArray<IBody2*>* GetCollectedBodies() { return &m_collectedBodies; }
  QMFpArray<IBody2*>* GetCollectedSolidBodies() { return &m_collectedSolidBodies; }

  // The counting behind the reads; each adds to the caller's integers.
  void CountTopLevelComponents(int& components, int& state0, int& state1);
  void CountMatesAndFeatures(int& mates, int& features);
  void CountComponentFeatures(int& features, int& suppressed, IComponent2* component);
  bool IsMateGroup(IFeature* feature);
  int CountGroupMates(IFeature* group);

  // --- Tests over the tree ------------------------------------------------------------------

  bool HasSolidBodies();
  bool HasAnnotations(bool withComponents);
  // Starts at the root when component is null.
  bool HasUnsuppressedSolidFeatures(IComponent2* component = nullptr);
  bool ComponentHasUnsuppressedSolidFeatures(IComponent2* component);
  // Replaces the model the component references by the file named in text, after the user
  // accepted the warning once. False only when the user refused.
  bool ApplyComponentRequest(IComponent2* component, CString text, CString warning);
  // Makes the component reference its model's configuration `name` unless it already does
  // (letter case ignored). The first change for this document asks `warning` (caption
  // "Warning", Yes and No) and changes nothing on No; later calls do not ask again. False when
  // the user refused or the host did not take the name.
  bool ApplyComponentConfiguration(IComponent2* component, CString name, CString warning);
  bool HasAskedComponentConfiguration() const { return m_bConfigurationAsked; }

 protected:
  bool ComponentStateIs(IComponent2* component, long state);
  // Counts the features (and the suppressed ones) of the component's document.
  void CountDocumentFeatures(IComponent2* component, int& features, int& suppressed);
  void ActivateSelf();
  void ReleaseCollectedBodies();

  cvxAssemblyEvents* m_pAssemblyEvents = nullptr;
  IModelDoc* m_pRootHolderDoc = nullptr;  // the base class's document, not owned here
  IComponent2* m_pRootComponent = nullptr;
  bool m_bWalked = false;
  int m_nPartCount = 0;
  int m_nAssemblyCount = 0;
  int m_nComponentCount = 0;
  int m_nState0Count = 0;
  int m_nFlaggedCount = 0;
  int m_nState1Count = 0;
  int m_nState3Count = 0;
  int m_nState2Count = 0;
  int m_nState4Count = 0;
  int m_nUniquePartCount = 0;
  int m_nUniqueAssemblyCount = 0;
  int m_nBodyCount = 0;
  int m_nSolidBodyCount = 0;
  int m_nFeatureCount = 0;
  int m_nSuppressedFeatureCount = 0;
  int m_nTopState0Count = 0;
  int m_nTopState1Count = 0;
  int m_nTopComponentCount = 0;
  int m_nMateCount = 0;
  int m_nAssemblyFeatureCount = 0;
  int m_nDepth = 0;
  ComponentInfoList m_componentInfo;
  bool m_bWarned = false;
  bool m_bConfigurationAsked = false;
  bool m_bCollectBodies = false;
  QMFpArray<IBody2*> m_collectedBodies;
  QMFpArray<IBody2*> m_collectedSolidBodies;
};
