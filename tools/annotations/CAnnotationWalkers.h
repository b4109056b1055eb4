// The pieces of the annotation walks: the annotations a document's features carry, the
// component tree of an assembly, and a cursor over one drawing view's annotations.
#pragma once

#include <vector>

struct IAnnotation;
struct IComponent2;
struct IFeature;
struct IModelDoc;
struct IModelDoc2;
class qmlmtCvAsmDoc;

// The annotations carried by the sub-features of a document's features, feature by feature
// in tree order. A feature's collection stops at its first sub-feature that carries none.
class CFeatureAnnotationWalker {
 public:
  explicit CFeatureAnnotationWalker(IModelDoc* doc);
  ~CFeatureAnnotationWalker();
  CFeatureAnnotationWalker(const CFeatureAnnotationWalker&) = delete;
  CFeatureAnnotationWalker& operator=(const CFeatureAnnotationWalker&) = delete;

  // The next collected annotation of the current feature (one reference for the caller).
  bool Take(IAnnotation** out);
  // Moves on to the next feature and collects its annotations; false at the last feature.
  bool Advance();
  // Take, moving on from feature to feature until one answers or the features run out.
  void Next(IAnnotation** out);

 private:
  void Collect();
  void ReleaseCollected();

  std::vector<IAnnotation*> m_collected;
  IFeature* m_pFeature = nullptr;
  int m_nCount = 0;
  int m_nNext = 0;
};

// One component of an assembly's tree: a part's own annotations, then its children's (each
// child handing out its own), then the annotations its model's features carry.
class CComponentAnnotationWalker {
 public:
  // Takes over the caller's reference on the component. The children are checked against the
  // assembly wrapper's list of components met (a new one is listed). The root of the tree makes
  // no feature walk: the assembly's own features are walked before the components.
  CComponentAnnotationWalker(IComponent2* component, qmlmtCvAsmDoc* assembly, bool root);
  ~CComponentAnnotationWalker();
  CComponentAnnotationWalker(const CComponentAnnotationWalker&) = delete;
  CComponentAnnotationWalker& operator=(const CComponentAnnotationWalker&) = delete;

  // The next annotation into *out (one reference for the caller); *out stays null at the end.
  void NextAnnotation(IAnnotation** out);
  bool IsFinished() const { return m_bFinished != 0; }

 private:
  std::vector<CComponentAnnotationWalker*> m_children;
  CFeatureAnnotationWalker* m_pFeatureWalk = nullptr;
  IAnnotation* m_pCurrent = nullptr;
  IComponent2* m_pComponent = nullptr;
  bool m_bChainDone = false;
  int m_bFinished = 0;
  int m_nNextChild = 0;
  int m_nChildCount = 0;
};

// A cursor over the annotations of one drawing view: the annotation it stands at, which
// Take hands out before moving to the next one of the same view.
class CViewAnnotationCursor {
 public:
  // The cursor keeps one reference on the annotation (null: at the end).
  explicit CViewAnnotationCursor(IAnnotation* at);
  ~CViewAnnotationCursor();
  CViewAnnotationCursor(const CViewAnnotationCursor&) = delete;
  CViewAnnotationCursor& operator=(const CViewAnnotationCursor&) = delete;

  // The annotation the cursor stands at (one reference for the caller); false at the end.
  bool Take(IAnnotation** out);
  // Moves the cursor once without handing anything out.
  void Skip();
  IAnnotation* GetAnnotation() const { return m_pAnnotation; }

 private:
  IAnnotation* m_pAnnotation = nullptr;
};

// Releases a host object held in p and forgets it.
template <class T>
void ReleaseAndClear(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// The successor of an annotation within its owner (the same view, sheet or model): the one
// host request behind both successor roles of the walks.
IAnnotation* NextAnnotationInOwner(IAnnotation* annotation);
// The document's first annotation (one reference), null when none.
IAnnotation* FirstAnnotationOf(IModelDoc* doc);
