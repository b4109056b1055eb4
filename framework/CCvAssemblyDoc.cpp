/*
 * Gathers figures about an assembly document by walking two structures: the component tree below
 * the active configuration's root, and the feature lists of the documents involved.
 * ResetComponentInfo clears the totals and lets WalkComponents refill them in one recursive pass,
 * while the mate, feature and top-level getters each run a pass of their own and store the results
 * in members. The counting helpers add to what they are given, so their callers zero the counters
 * first. Host objects are passed around as raw COM pointers, which makes it essential to know who
 * releases each one. The last methods change a component after asking the user.
 */
#include "framework/CCvAssemblyDoc.h"

#include <cstring>
#include <vector>

#include "framework/CCvApp.h"
#include "framework/TessRecords.h"
#include "framework/cvxEvents.h"
#include "platform/host/IAnnotation.h"
#include "platform/host/IAssemblyDoc.h"
#include "platform/host/IBody2.h"
#include "platform/host/IComponent2.h"
#include "platform/host/IConfiguration.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/mfc/UserAgent.h"

namespace {

// CountGroupMates compares these names exactly, so a sub-feature with a type name missing here is
// not counted as a mate.
const char* const kMateTypes[] = {"MateCoincident", "MateConcentric",     "MateDistanceDim", "MateParallel",
                                  "MateTangent",    "MatePlanarAngleDim", "MateInPlace",     "MatePerpendicular",
                                  "MateSymmetric",  "MateCamTangent"};

// Takes ownership of the BSTR: it is freed here, and callers must not use or free it afterwards.
CString TakeText(BSTR text) {
  CString s(halvory::com::ToString(text));
  SysFreeString(text);
  return s;
}

CString TypeNameOf(IFeature* feature) {
  BSTR name = nullptr;
  feature->GetTypeName2(&name);
  return TakeText(name);
}

// The children of a component, each with one reference the caller releases.
std::vector<IComponent2*> ChildrenOf(IComponent2* parent) {
  std::vector<IComponent2*> children;
  if (!parent) return children;
  // Starts at -1 so that a call which fails without writing a count gives an empty list.
  long count = -1;
  parent->GetChildrenCount(&count);
  if (count <= 0) return children;
  // Slots start as null and stay so if the host fills fewer than it announced, which is why the
  // loops over children test each entry.
  children.assign(size_t(count), nullptr);
  parent->GetChildren(count, children.data());
  return children;
}

// Gives back the references taken by ChildrenOf. A child that must outlive the list needs an
// AddRef of its own before this runs.
void ReleaseAll(std::vector<IComponent2*>& list) {
  for (IComponent2* c : list)
    if (c) c->Release();
  list.clear();
}

// The document of a component as IModelDoc2, or null; the caller releases it.
IModelDoc2* DocumentOf(IComponent2* component) {
  if (!component) return nullptr;
  IModelDoc2* doc = nullptr;
  component->GetModelDoc2(&doc);
  return doc;
}

// Walks a document's features from the first, each step asking for the next one.
template <class F>
void ForEachFeature(IModelDoc* doc, F f) {
  if (!doc) return;
  IFeature* feature = nullptr;
  doc->FirstFeature(&feature);
  while (feature) {
    // The callback only borrows the feature; its reference is dropped as soon as the next feature
    // has been fetched.
    f(feature);
    IFeature* next = nullptr;
    HRESULT hr = feature->GetNextFeature(&next);
    feature->Release();
    // A failed step ends the walk, and a pointer delivered along with the failure is still
    // released.
    if (FAILED(hr)) {
      if (next) next->Release();
      break;
    }
    feature = next;
  }
}

// The document of a component as IModelDoc, or null; the caller releases it.
IModelDoc* ModelOfComponent(IComponent2* component) {
  IModelDoc2* doc = DocumentOf(component);
  if (!doc) return nullptr;
  IModelDoc* model = nullptr;
  // A successful query adds a reference of its own, so the IModelDoc2 one is released either way;
  // model stays null when the interface is not supported.
  doc->QueryInterface(IID_OF(IModelDoc), reinterpret_cast<void**>(&model));
  doc->Release();
  return model;
}

bool HasAnnotationObject(IModelDoc2* doc) {
  if (!doc) return false;
  IAnnotation* annotation = nullptr;
  doc->GetFirstAnnotation(&annotation);
  if (!annotation) return false;
  annotation->Release();
  return true;
}

// Searches the components below parent (not suppressed, with a document) for an annotation
// object of a leaf component's document.
bool TreeHasAnnotations(IComponent2* parent) {
  std::vector<IComponent2*> children = ChildrenOf(parent);
  bool found = false;
  for (IComponent2* child : children) {
    // Once something is found the remaining children are skipped rather than left by a return, so
    // that ReleaseAll below still runs for the whole list.
    if (found || !child) continue;
    long state = -1;
    child->GetSuppression(&state);
    if (state == 0) continue;
    IModelDoc2* doc = DocumentOf(child);
    if (!doc) continue;
    long grandchildren = -1;
    child->GetChildrenCount(&grandchildren);
    // A child with children of its own is judged by what lies below it; only a child without any
    // has its own document examined.
    found = grandchildren > 0 ? TreeHasAnnotations(child) : HasAnnotationObject(doc);
    doc->Release();
  }
  ReleaseAll(children);
  return found;
}

}  // namespace

// ---- qmComponentInfo -------------------------------------------------------------------------

qmComponentInfo& qmComponentInfo::operator=(const qmComponentInfo& other) {
  // Since equality ignores case, assigning a value that differs only in case leaves the existing
  // spelling in place. The test also makes self-assignment a no-op.
  if (!(*this == other)) {
    m_strName = other.m_strName;
    m_strPath = other.m_strPath;
    m_strConfiguration = other.m_strConfiguration;
  }
  return *this;
}

bool qmComponentInfo::operator==(const qmComponentInfo& other) const {
  return m_strName.CompareNoCase(other.m_strName) == 0 && m_strPath.CompareNoCase(other.m_strPath) == 0 &&
         m_strConfiguration.CompareNoCase(other.m_strConfiguration) == 0;
}

// ---- Construction and events -----------------------------------------------------------------

CCvAssemblyDoc::CCvAssemblyDoc(IModelDoc* doc, bool collectBodies)
    : CCvModelDoc(doc), m_pRootHolderDoc(doc), m_bCollectBodies(collectBodies) {}

CCvAssemblyDoc::~CCvAssemblyDoc() {
  // The sink was built with a pointer to this object, so it goes first, while the members are
  // still intact.
  delete m_pAssemblyEvents;
  m_pAssemblyEvents = nullptr;
  m_componentInfo.clear();
  ReleaseCollectedBodies();
  if (m_pRootComponent) m_pRootComponent->Release();
  m_pRootComponent = nullptr;
}

// Replaces the sink, so calling this again leaves one sink and not two. A wrapper that never gets
// here has no assembly sink and does not activate itself.
void CCvAssemblyDoc::SetApp(CCvApp* app) {
  delete m_pAssemblyEvents;
  m_pAssemblyEvents = new cvxAssemblyEvents(this);
  m_pAssemblyEvents->Connect(m_pModelDoc);
  m_pApp = app;
}

int CCvAssemblyDoc::OnAssemblyEvent21() { return 1; }
int CCvAssemblyDoc::OnAssemblyEvent3() { return 1; }
int CCvAssemblyDoc::OnAssemblyEvent18(long, CString) { return 1; }
int CCvAssemblyDoc::OnAssemblyEvent20(long, CString) { return 1; }
int CCvAssemblyDoc::OnAssemblyEvent11() { return 1; }
int CCvAssemblyDoc::OnAssemblyEvent5() { return 1; }
int CCvAssemblyDoc::OnAssemblyEvent33() { return 1; }

bool CCvAssemblyDoc::IsEmpty() {
  IComponent2* root = GetRootComponent();
  if (!root) return true;
  // If the host writes no count, -1 remains and the assembly is reported as empty.
  long children = -1;
  root->GetChildrenCount(&children);
  return children <= 0;
}

void CCvAssemblyDoc::ActivateSelf() {
  // Wrappers made without an application (the loader's, the temporary ones of
  // HasSolidBodies) walk the tree as it is, without activating.
  if (m_pApp) m_pApp->ActivateDoc(this);
}

// Each list holds its own reference on a body. A solid body sits in both lists and is therefore
// released twice, which matches the extra AddRef in CountComponentBodies.
void CCvAssemblyDoc::ReleaseCollectedBodies() {
  for (QMFpArray<IBody2*>* list : {&m_collectedBodies, &m_collectedSolidBodies}) {
    for (IBody2* body : *list)
      if (body) body->Release();
    list->RemoveAll();
  }
}

// ---- Component tree --------------------------------------------------------------------------

std::vector<IComponent2*> CCvAssemblyDoc::ChildComponents(IComponent2* parent) { return ChildrenOf(parent); }

// Returns a borrowed pointer that m_pRootComponent owns. Every call drops the previous root and
// asks the active configuration again, so a root obtained earlier must not be used after another
// call, and callers must not release the result. Null means there is no document, active
// configuration or root.
IComponent2* CCvAssemblyDoc::GetRootComponent() {
  if (m_pRootComponent) m_pRootComponent->Release();
  m_pRootComponent = nullptr;
  if (!m_pRootHolderDoc) return nullptr;
  IConfiguration* configuration = nullptr;
  m_pRootHolderDoc->GetActiveConfiguration(&configuration);
  if (!configuration) return nullptr;
  configuration->GetRootComponent3(VARIANT_TRUE, &m_pRootComponent);
  configuration->Release();
  return m_pRootComponent;
}

void CCvAssemblyDoc::ResetComponentInfo() {
  m_nPartCount = m_nAssemblyCount = m_nComponentCount = 0;
  m_nState0Count = m_nFlaggedCount = m_nState1Count = m_nState3Count = m_nState2Count = m_nState4Count = 0;
  m_nUniquePartCount = m_nUniqueAssemblyCount = m_nBodyCount = m_nSolidBodyCount = 0;
  // The walk below does not fill these two feature totals; they stay 0 until
  // GetSuppressedFeatureCount runs.
  m_nFeatureCount = m_nSuppressedFeatureCount = 0;
  m_nDepth = 0;
  ReleaseCollectedBodies();
  m_componentInfo.clear();
  WalkComponents(GetRootComponent(), m_nDepth);
  // An assembly without components reports depth 1, the same as one whose components have no
  // children.
  if (m_nDepth == 0) m_nDepth = 1;
}

// Adds to depth the number of levels below parent: one for its own children plus the deepest count
// among them. For a root holding part B and sub-assembly A with one part inside, the root level
// gives 1, A's walk returns 1 and B's returns 0, so the total is 2. The totals in the members grow
// along the way, and each occurrence of a component counts.
void CCvAssemblyDoc::WalkComponents(IComponent2* parent, int& depth) {
  ActivateSelf();
  m_bWalked = true;
  std::vector<IComponent2*> children = ChildrenOf(parent);
  if (children.empty()) return;
  ++depth;
  std::vector<int> childDepths(children.size(), 0);
  for (size_t i = 0; i < children.size(); ++i) {
    IComponent2* child = children[i];
    if (!child) continue;
    // Bodies are added for every child, before its kind is known, so one that is neither part nor
    // assembly still contributes.
    m_nBodyCount += CountComponentBodies(child, -1);
    const bool part = IsPartComponent(child);
    const bool assembly = !part && IsAssemblyComponent(child);
    if (part) {
      ++m_nPartCount;
      ++m_nComponentCount;
      if (AddComponentInfo(child)) ++m_nUniquePartCount;
    } else if (assembly) {
      ++m_nAssemblyCount;
      ++m_nComponentCount;
      if (AddComponentInfo(child)) ++m_nUniqueAssemblyCount;
    }
    if (part || assembly) {
      // The states exclude one another, so a component raises at most one of these counters. The
      // flag below is tested separately and can apply in addition.
      if (IsComponentState0(child))
        ++m_nState0Count;
      else if (IsComponentState1(child))
        ++m_nState1Count;
      else if (IsComponentState3(child))
        ++m_nState3Count;
      else if (IsComponentState4(child))
        ++m_nState4Count;
      else if (IsComponentState2(child))
        ++m_nState2Count;
      if (IsComponentFlagged(child)) ++m_nFlaggedCount;
    }
    WalkComponents(child, childDepths[i]);
  }
  ReleaseAll(children);
  // Sorting in descending order puts the deepest branch at index 0. The early return for an empty
  // list guarantees that this element exists.
  SortIntsDescending(childDepths.data(), int(childDepths.size()));
  depth += childDepths[0];
}

// Returns the number of bodies the component enumerates for kind, and 0 when it does not offer
// IComponentBodies. On a collecting wrapper it also stores the bodies in the member lists, so
// there a call does more than count.
int CCvAssemblyDoc::CountComponentBodies(IComponent2* component, int kind) {
  if (!component) return 0;
  IComponentBodies* placed = nullptr;
  component->QueryInterface(IID_OF(IComponentBodies), reinterpret_cast<void**>(&placed));
  if (!placed) return 0;
  IEnumBodies2* bodies = nullptr;
  placed->EnumBodies(kind, &bodies);
  int count = 0;
  if (bodies) {
    for (;;) {
      IBody2* body = nullptr;
      long fetched = 0;
      HRESULT hr = bodies->Next(1, &body, &fetched);
      // Any of these signs ends the enumeration; a body handed over together with a failure is
      // still released.
      if (FAILED(hr) || !body || fetched < 1) {
        if (body) body->Release();
        break;
      }
      ++count;
      if (!m_bCollectBodies) {
        body->Release();
        continue;
      }
      // A successful Add passes the enumerator's reference to the list, so there is no Release on
      // that path. When Add fails the body is released here but has already been counted.
      if (m_collectedBodies.Add(body) < 0) {
        body->Release();
        continue;
      }
      long type = 0;
      body->GetType(&type);
      if (type == 0) {
        // Reached only when bodies are being collected, so m_nSolidBodyCount stays 0 on a wrapper
        // made without collecting.
        ++m_nSolidBodyCount;
        // The second list needs its own reference, given back at once if the body cannot be added.
        body->AddRef();
        if (m_collectedSolidBodies.Add(body) < 0) body->Release();
      }
    }
    bodies->Release();
  }
  placed->Release();
  return count;
}

// Returns true only for a new pair of path and configuration; the instance name is stored but not
// compared. Bolt-1 and Bolt-2 from the same file in the same configuration therefore raise the
// part count by 2 and the unique part count by 1, and the entry keeps the name Bolt-1. The search
// is linear over the entries so far.
bool CCvAssemblyDoc::AddComponentInfo(IComponent2* component) {
  if (!component) return false;
  BSTR name = nullptr, path = nullptr, configuration = nullptr;
  component->GetName2(&name);
  component->GetPathName(&path);
  component->GetReferencedConfiguration(&configuration);
  qmComponentInfo info(TakeText(name), TakeText(path), TakeText(configuration));
  for (const qmComponentInfo& known : m_componentInfo)
    if (known.m_strPath == info.m_strPath && known.m_strConfiguration == info.m_strConfiguration) return false;
  m_componentInfo.push_back(info);
  return true;
}

// Accepts any COM object: one that is null or not a component simply gives false. The reference
// gained by the query is dropped before returning.
bool CCvAssemblyDoc::IsAssemblyComponentObject(IUnknown* object) {
  if (!object) return false;
  IComponent2* component = nullptr;
  object->QueryInterface(IID_OF(IComponent2), reinterpret_cast<void**>(&component));
  if (!component) return false;
  bool assembly = IsAssemblyComponent(component);
  component->Release();
  return assembly;
}

bool CCvAssemblyDoc::ComponentStateIs(IComponent2* component, long state) {
  if (!component) return false;
  // If the call writes nothing, -1 remains and matches none of the states from 0 upwards.
  long actual = -1;
  component->GetSuppression(&actual);
  return actual == state;
}

bool CCvAssemblyDoc::IsComponentFlagged(IComponent2* component) {
  if (!component) return false;
  VARIANT_BOOL flagged = 0;
  component->IsHidden(0, &flagged);
  // Compares with VARIANT_TRUE, which is -1, so a different non-zero value does not count as
  // flagged.
  return flagged == VARIANT_TRUE;
}

// ---- Counts ----------------------------------------------------------------------------------

void CCvAssemblyDoc::CountTopLevelComponents(int& components, int& state0, int& state1) {
  // Adds to the caller's counters without clearing them and looks only at direct children of the
  // root.
  ActivateSelf();
  std::vector<IComponent2*> children = ChildrenOf(GetRootComponent());
  for (IComponent2* child : children) {
    if (!child) continue;
    if (IsPartComponent(child) || IsAssemblyComponent(child)) ++components;
    // The state tests apply to each non-null child, whereas the component counter takes only parts
    // and assemblies.
    if (IsComponentState0(child))
      ++state0;
    else if (IsComponentState1(child))
      ++state1;
  }
  ReleaseAll(children);
}

// One pass yields all three top-level figures, so whichever of these getters is called refreshes
// the members behind the other two as well. Nothing is cached: each call walks the children again.
int CCvAssemblyDoc::GetTopLevelComponentCount() {
  m_nTopState0Count = m_nTopState1Count = m_nTopComponentCount = 0;
  CountTopLevelComponents(m_nTopComponentCount, m_nTopState0Count, m_nTopState1Count);
  return m_nTopComponentCount;
}

int CCvAssemblyDoc::GetTopLevelState0Count() {
  m_nTopState0Count = m_nTopState1Count = m_nTopComponentCount = 0;
  CountTopLevelComponents(m_nTopComponentCount, m_nTopState0Count, m_nTopState1Count);
  return m_nTopState0Count;
}

int CCvAssemblyDoc::GetTopLevelState1Count() {
  m_nTopState0Count = m_nTopState1Count = m_nTopComponentCount = 0;
  CountTopLevelComponents(m_nTopComponentCount, m_nTopState0Count, m_nTopState1Count);
  return m_nTopState1Count;
}

bool CCvAssemblyDoc::IsMateGroup(IFeature* feature) {
  return feature && TypeNameOf(feature) == "MateGroup";
}

// Looks only at the group's direct sub-features and adds one for each whose type is in kMateTypes.
int CCvAssemblyDoc::CountGroupMates(IFeature* group) {
  if (!group) return 0;
  int mates = 0;
  IFeature* sub = nullptr;
  group->GetFirstSubFeature(&sub);
  while (sub) {
    CString type = TypeNameOf(sub);
    for (const char* mate : kMateTypes)
      if (type == mate) {
        ++mates;
        break;
      }
    IFeature* next = nullptr;
    // The successor has to be fetched before the current sub-feature is released, since it is the
    // one being asked.
    HRESULT hr = sub->GetNextSubFeature(&next);
    sub->Release();
    if (FAILED(hr)) {
      if (next) next->Release();
      break;
    }
    sub = next;
  }
  return mates;
}

void CCvAssemblyDoc::CountMatesAndFeatures(int& mates, int& features) {
  // Up to three reference planes and one origin are left out of the feature count. With five
  // planes, the first three raise planes to 3, and the other two fall through to the last test,
  // where they count unless their type is a system folder type.
  int planes = 0, origins = 0;
  ForEachFeature(m_pModelDoc, [&](IFeature* feature) {
    CString type = TypeNameOf(feature);
    // A mate group contributes its mates and is not itself counted as a feature.
    if (IsMateGroup(feature))
      mates += CountGroupMates(feature);
    else if (type.CompareNoCase("Reference") == 0)
      ;
    else if (type.CompareNoCase("RefPlane") == 0 && planes < 3)
      ++planes;
    else if (type.CompareNoCase("OriginProfileFeature") == 0 && origins == 0)
      ++origins;
    else if (!IsSystemFolderType(type))
      ++features;
  });
}

int CCvAssemblyDoc::GetMateCount() {
  // Both counters are cleared because the shared pass adds to both, even though only one is
  // returned.
  m_nMateCount = m_nAssemblyFeatureCount = 0;
  CountMatesAndFeatures(m_nMateCount, m_nAssemblyFeatureCount);
  return m_nMateCount;
}

int CCvAssemblyDoc::GetFeatureCount() {
  m_nMateCount = m_nAssemblyFeatureCount = 0;
  CountMatesAndFeatures(m_nMateCount, m_nAssemblyFeatureCount);
  return m_nAssemblyFeatureCount;
}

// Counts every feature the document lists, without the exclusions for planes, origin and folders
// made by CountMatesAndFeatures. A component without a document adds nothing.
void CCvAssemblyDoc::CountDocumentFeatures(IComponent2* component, int& features, int& suppressed) {
  IModelDoc* model = ModelOfComponent(component);
  ForEachFeature(model, [&](IFeature* feature) {
    ++features;
    VARIANT_BOOL isSuppressed = VARIANT_FALSE;
    feature->IsSuppressed(&isSuppressed);
    if (isSuppressed) ++suppressed;
  });
  if (model) model->Release();
}

// Descends to the leaves and adds the features of their documents, once per occurrence: a part
// with 5 features placed twice adds 10. The document of the starting component itself is counted
// only when it has no children.
void CCvAssemblyDoc::CountComponentFeatures(int& features, int& suppressed, IComponent2* component) {
  if (!component) return;
  std::vector<IComponent2*> children = ChildrenOf(component);
  if (children.empty()) {
    CountDocumentFeatures(component, features, suppressed);
    return;
  }
  for (IComponent2* child : children) {
    if (!child) continue;
    if (IsAssemblyComponent(child)) CountDocumentFeatures(child, features, suppressed);
    CountComponentFeatures(features, suppressed, child);
  }
  ReleaseAll(children);
}

int CCvAssemblyDoc::GetSuppressedFeatureCount() {
  // The recursion adds to both counters, so they start from 0 here; without a root component the
  // result is 0.
  m_nFeatureCount = m_nSuppressedFeatureCount = 0;
  if (IComponent2* root = GetRootComponent())
    CountComponentFeatures(m_nFeatureCount, m_nSuppressedFeatureCount, root);
  return m_nSuppressedFeatureCount;
}

// ---- Tests over the tree ---------------------------------------------------------------------

bool CCvAssemblyDoc::HasSolidBodies() {
  // Tests direct parts through their bodies and hands each sub-assembly to a temporary wrapper
  // that repeats the test one level down. The search stops at the first hit, but the loop runs on
  // so that all children are released together.
  std::vector<IComponent2*> children = ChildrenOf(GetRootComponent());
  bool found = false;
  for (IComponent2* child : children) {
    if (found || !child) continue;
    if (IsPartComponent(child)) {
      found = CountComponentBodies(child, 0) > 0;
    } else if (IsAssemblyComponent(child)) {
      if (IModelDoc* model = ModelOfComponent(child)) {
        // Collecting is off, so each body is released as soon as it is counted.
        CCvAssemblyDoc sub(model, false);  // takes over the reference
        found = sub.HasSolidBodies();
      }
    }
  }
  ReleaseAll(children);
  return found;
}

bool CCvAssemblyDoc::HasAnnotations(bool withComponents) {
  // The assembly's own document is checked first, which spares the walk through the component tree
  // when it already has an annotation.
  IModelDoc2* doc = GetModelDoc2();
  bool found = HasAnnotationObject(doc);
  if (doc) doc->Release();
  if (found || !withComponents) return found;
  IComponent2* root = GetRootComponent();
  return root && TreeHasAnnotations(root);
}

bool CCvAssemblyDoc::ComponentHasUnsuppressedSolidFeatures(IComponent2* component) {
  // The wrapper below takes over this reference, so there is no Release here; it goes when the
  // wrapper leaves scope.
  IModelDoc* model = ModelOfComponent(component);
  if (!model) return false;
  // The model document's own test, on a wrapper of the component's document.
  CCvModelDoc wrapper(model);
  return wrapper.HasUnsuppressedSolidFeatures();
}

bool CCvAssemblyDoc::HasUnsuppressedSolidFeatures(IComponent2* component) {
  // A null component means the whole assembly, starting from its root.
  IComponent2* start = component ? component : GetRootComponent();
  if (!start) return false;
  std::vector<IComponent2*> children = ChildrenOf(start);
  if (children.empty()) return ComponentHasUnsuppressedSolidFeatures(start);
  bool found = false;
  for (IComponent2* child : children) {
    // Skipping null children is essential here: passed on, a null would be read as the root and
    // restart the search from the top.
    if (found || !child) continue;
    // A sub-assembly can have solid features in its own document, so that is tested before its
    // components are searched.
    if (IsAssemblyComponent(child)) found = ComponentHasUnsuppressedSolidFeatures(child);
    if (!found) found = HasUnsuppressedSolidFeatures(child);
  }
  ReleaseAll(children);
  return found;
}

// Replaces the component's file with the one named by text. The result is false only when the user
// declines; it is true when there was nothing to act on, such as a null or root component, and
// does not tell whether the host carried out the replacement.
bool CCvAssemblyDoc::ApplyComponentRequest(IComponent2* component, CString text, CString warning) {
  if (!component) return true;
  VARIANT_BOOL root = VARIANT_FALSE;
  component->IsRoot(&root);
  if (root) return true;
  IAssemblyDoc* assembly = nullptr;
  if (m_pModelDoc) m_pModelDoc->QueryInterface(IID_OF(IAssemblyDoc), reinterpret_cast<void**>(&assembly));
  if (!assembly) return true;

  // State, fixed flag and placement are read before the replacement, because they describe the old
  // component and are handed to the calls that follow.
  long state = 0;
  component->GetSuppression(&state);
  VARIANT_BOOL fixed = VARIANT_FALSE;
  component->IsFixed(&fixed);
  IComponentPlacement* placement = nullptr;
  component->IGetPlacement(0, 0, &placement);

  // The question is put until it is accepted once. A refusal leaves m_bWarned unset, so the next
  // call asks again.
  const bool ask = !m_bWarned;
  const bool accepted = !ask || MessageBox(nullptr, warning, "Warning", MB_ICONWARNING | MB_YESNO) == IDYES;
  if (accepted) {
    BSTR path = SysAllocStringFrom(text.view());
    assembly->ReplaceComponent(state, 0, VARIANT_TRUE, VARIANT_TRUE, path, fixed, &placement);
    SysFreeString(path);
    // Only calls after the first accepted one put the component back where it was.
    if (!ask) component->ApplyPlacement(&placement);
    m_bWarned = true;
  }
  // The calls above received the address of this pointer, so what is released is whatever it holds
  // now.
  if (placement) placement->Release();
  assembly->Release();
  return accepted;
}

bool CCvAssemblyDoc::ApplyComponentConfiguration(IComponent2* component, CString name, CString warning) {
  if (!component || name.IsEmpty()) return false;
  BSTR current = nullptr;
  component->GetReferencedConfiguration(&current);
  // A missing name becomes empty text, which cannot equal the wanted name because that was checked
  // to be non-empty.
  const CString referenced(current ? halvory::com::ToString(current) : std::string());
  SysFreeString(current);
  // A component already in the wanted configuration succeeds without a question and without a call
  // that changes it.
  if (referenced.CompareNoCase(name) == 0) return true;
  if (!m_bConfigurationAsked) {
    // Set before the box appears, so the question is put once per wrapper, whatever the answer.
    m_bConfigurationAsked = true;
    if (MessageBox(nullptr, warning, "Warning", MB_ICONWARNING | MB_YESNO) != IDYES) return false;
  }
  BSTR wanted = SysAllocStringFrom(name.view());
  VARIANT_BOOL ok = VARIANT_FALSE;
  component->SetReferencedConfiguration(wanted, &ok);
  SysFreeString(wanted);
  // Stays false when the host call fails without writing a result, so true means the host reported
  // success.
  return ok != VARIANT_FALSE;
}
