/*
 * Walks the annotations of a model along the host's chains: an owner's annotations, the
 * sub-features of each feature and the component tree. CComponentAnnotationWalker builds its tree
 * of child walkers in the constructor, then hands out one annotation per call from its own chain,
 * its children and its feature walk, in that order. CFeatureAnnotationWalker holds the annotations
 * of one feature at a time and refills when they are used up. An annotation handed out carries a
 * reference for the caller to release, while the walkers hold and release their own.
 */
#include "tools/annotations/CAnnotationWalkers.h"

#include "framework/BstrArg.h"
#include "platform/host/IAnnotation.h"
#include "platform/host/IComponent2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/win/Files.h"
#include "tools/annotations/qmlmtCvDoc.h"

// Null in gives null out, which lets Skip call this with the cursor already at its end.
IAnnotation* NextAnnotationInOwner(IAnnotation* annotation) {
  IAnnotation* next = nullptr;
  if (annotation) annotation->GetNextInOwner(&next);
  return next;
}

IAnnotation* FirstAnnotationOf(IModelDoc* doc) {
  if (!doc) return nullptr;
  IModelDoc2* doc2 = nullptr;
  doc->QueryInterface(IID_OF(IModelDoc2), reinterpret_cast<void**>(&doc2));
  if (!doc2) return nullptr;
  IAnnotation* first = nullptr;
  doc2->GetFirstAnnotation(&first);
  doc2->Release();
  return first;
}

// ---- CFeatureAnnotationWalker --------------------------------------------------------------------

CFeatureAnnotationWalker::CFeatureAnnotationWalker(IModelDoc* doc) {
  // Without a document or a first feature m_pFeature stays null, and Collect then gathers nothing.
  if (doc) doc->FirstFeature(&m_pFeature);
  Collect();
}

CFeatureAnnotationWalker::~CFeatureAnnotationWalker() {
  ReleaseCollected();
  ReleaseAndClear(m_pFeature);
}

void CFeatureAnnotationWalker::ReleaseCollected() {
  for (IAnnotation* a : m_collected) a->Release();
  m_collected.clear();
  m_nCount = 0;
  m_nNext = 0;
}

void CFeatureAnnotationWalker::Collect() {
  ReleaseCollected();
  if (!m_pFeature) return;
  IFeature* sub = nullptr;
  m_pFeature->GetFirstSubFeature(&sub);
  while (sub) {
    IAnnotationItem* item = nullptr;
    sub->QueryInterface(IID_OF(IAnnotationItem), reinterpret_cast<void**>(&item));
    // A sub-feature without IAnnotationItem ends the collection with its reference still held in
    // sub; the ReleaseAndClear after the loop drops it. An item that gives a null annotation is
    // only passed over.
    if (!item) break;
    IAnnotation* annotation = nullptr;
    item->GetAnnotation(&annotation);
    item->Release();
    if (annotation) m_collected.push_back(annotation);
    IFeature* next = nullptr;
    sub->GetNextSubFeature(&next);
    sub->Release();
    sub = next;
  }
  ReleaseAndClear(sub);
  m_nCount = int(m_collected.size());
}

// The collection keeps its own reference until the next Collect or the destructor, so the caller
// gets an added one.
bool CFeatureAnnotationWalker::Take(IAnnotation** out) {
  if (m_nNext >= m_nCount) return false;
  *out = m_collected[size_t(m_nNext++)];
  (*out)->AddRef();
  return true;
}

bool CFeatureAnnotationWalker::Advance() {
  if (!m_pFeature) return false;
  IFeature* next = nullptr;
  m_pFeature->GetNextFeature(&next);
  // The last feature is kept, so a further call comes to the same end and Next can be called again
  // after it.
  if (!next) return false;
  m_pFeature->Release();
  m_pFeature = next;
  Collect();
  return true;
}

// Leaves *out unwritten when the features run out, so the caller sets it to null first, as
// NextAnnotation does.
void CFeatureAnnotationWalker::Next(IAnnotation** out) {
  while (!Take(out))
    if (!Advance()) return;
}

// ---- CComponentAnnotationWalker ------------------------------------------------------------------

CComponentAnnotationWalker::CComponentAnnotationWalker(IComponent2* component, qmlmtCvAsmDoc* assembly, bool root)
    : m_pComponent(component) {
  if (!component) return;
  VARIANT_BOOL hidden = VARIANT_FALSE;
  component->IsHidden(VARIANT_FALSE, &hidden);
  if (hidden == VARIANT_TRUE) return;
  long count = 0;
  component->GetChildrenCount(&count);
  std::vector<IComponent2*> children(size_t(count > 0 ? count : 0), nullptr);
  if (count > 0) component->GetChildren(count, children.data());
  if (!root) {
    IModelDoc2* model = nullptr;
    component->GetModelDoc2(&model);
    if (model) {
      IModelDoc* doc = nullptr;
      model->QueryInterface(IID_OF(IModelDoc), reinterpret_cast<void**>(&doc));
      if (doc) {
        m_pFeatureWalk = new CFeatureAnnotationWalker(doc);
        doc->Release();
      }
      model->Release();
    }
  }
  for (IComponent2* child : children) {
    if (!child) continue;
    BSTR path = nullptr;
    child->GetPathName(&path);
    const CString file = TakeBstr(path);
    // The tests run left to right, so a child without an existing file never reaches the
    // assembly's list, and without an assembly wrapper no child is walked. The child's reference
    // is either released here or handed to its new walker.
    const bool listed = !file.IsEmpty() && PathFileExists(file) && assembly && assembly->AddComponentInfo(child);
    if (!listed) {
      child->Release();
      continue;
    }
    m_children.push_back(new CComponentAnnotationWalker(child, assembly, false));
  }
  m_nChildCount = int(m_children.size());
}

CComponentAnnotationWalker::~CComponentAnnotationWalker() {
  ReleaseAndClear(m_pComponent);
  for (CComponentAnnotationWalker* child : m_children) delete child;
  m_children.clear();
  ReleaseAndClear(m_pCurrent);
  delete m_pFeatureWalk;
}

void CComponentAnnotationWalker::NextAnnotation(IAnnotation** out) {
  *out = nullptr;
  // A part's own annotations come first; each node walks only its own chain, so that a child's
  // annotations are handed out by the child alone, once.
  if (!m_bChainDone) {
    // m_pCurrent is null here only on the first call, because a chain that gives nothing is marked
    // done at once.
    if (m_pCurrent) {
      *out = NextAnnotationInOwner(m_pCurrent);
    } else {
      IModelDoc2* model = nullptr;
      if (m_pComponent) m_pComponent->GetModelDoc2(&model);
      if (model) {
        IModelDoc* doc = nullptr;
        model->QueryInterface(IID_OF(IModelDoc), reinterpret_cast<void**>(&doc));
        long type = 0;
        if (doc) doc->GetType(&type);
        // Only a part (type 1) starts a chain of its own; an assembly node goes on to its
        // children.
        if (type == 1) *out = FirstAnnotationOf(doc);
        if (doc) doc->Release();
        model->Release();
      }
    }
    // The old annotation is let go only after its successor was read from it. The new one then
    // needs two references, the caller's and the one in m_pCurrent.
    ReleaseAndClear(m_pCurrent);
    if (*out) {
      m_pCurrent = *out;
      m_pCurrent->AddRef();
      return;
    }
    m_bChainDone = true;
  }
  // A child that gives nothing is left behind for good. With two child parts holding two and one
  // annotations, and none on features, three calls give those in order and the fourth gives null
  // and sets m_bFinished.
  while (m_nNextChild < m_nChildCount) {
    m_children[size_t(m_nNextChild)]->NextAnnotation(out);
    if (*out) return;
    ++m_nNextChild;
  }
  if (m_pFeatureWalk) m_pFeatureWalk->Next(out);
  if (!*out) m_bFinished = 1;
}

// ---- CViewAnnotationCursor -----------------------------------------------------------------------

CViewAnnotationCursor::CViewAnnotationCursor(IAnnotation* at) : m_pAnnotation(at) {
  if (m_pAnnotation) m_pAnnotation->AddRef();
}

CViewAnnotationCursor::~CViewAnnotationCursor() { ReleaseAndClear(m_pAnnotation); }

bool CViewAnnotationCursor::Take(IAnnotation** out) {
  if (!m_pAnnotation) return false;
  *out = m_pAnnotation;  // the cursor's reference goes to the caller
  // After the last annotation this becomes null, and the next Take returns false.
  m_pAnnotation = NextAnnotationInOwner(*out);
  return true;
}

void CViewAnnotationCursor::Skip() {
  // The successor has to be read before the current annotation is released.
  IAnnotation* next = NextAnnotationInOwner(m_pAnnotation);
  ReleaseAndClear(m_pAnnotation);
  m_pAnnotation = next;
}
