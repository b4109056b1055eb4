// The annotation find/replace tool's document: one per host document the framework wraps. It
// keeps the stack of annotations a forward search found matches in, and the typed wrapper of
// the host document that hands out the document's annotations one at a time:
//   part      its own annotations, then those its features carry;
//   assembly  its own, those its features carry, then the components depth first (each
//             part's own, its children's, the features' of its model), a component whose file
//             is missing or that repeats a listed one (same path and configuration) skipped;
//   drawing   view by view from the active sheet's first view (the sheet itself), each view's
//             annotations in their order.
// Every annotation comes once per walk; a walk ends with its first empty answer and starts
// again after Reset.
#pragma once

#include <list>

#include "framework/CCvAssemblyDoc.h"
#include "framework/CCvDrawingDoc.h"
#include "framework/CCvPartDoc.h"

struct IAnnotation;
struct IView;
class CComponentAnnotationWalker;
class CFeatureAnnotationWalker;
class CViewAnnotationCursor;
class qmlmtCvDoc;
class qmPMPropPageFindRplAnnot;

// What the three typed wrappers share: the way back to their tool document.
class qmlmtToolDocLink {
 public:
  qmlmtCvDoc* GetToolDoc() const { return m_pToolDoc; }
  void SetToolDoc(qmlmtCvDoc* doc) { m_pToolDoc = doc; }

 private:
  qmlmtCvDoc* m_pToolDoc = nullptr;
};

class qmlmtCvPrtDoc : public CCvPartDoc, public qmlmtToolDocLink {
 public:
  explicit qmlmtCvPrtDoc(IModelDoc* doc) : CCvPartDoc(doc) {}
  ~qmlmtCvPrtDoc() override;
  // The next annotation in *out (one reference for the caller), null at the end.
  void NextAnnotation(IAnnotation** out);
  void ResetWalk();

 private:
  IAnnotation* m_pCurrent = nullptr;
  // Set once the document's own chain has run out: the walk goes on with the features only.
  bool m_bChainDone = false;
  CFeatureAnnotationWalker* m_pFeatureWalk = nullptr;
};

class qmlmtCvAsmDoc : public CCvAssemblyDoc, public qmlmtToolDocLink {
 public:
  explicit qmlmtCvAsmDoc(IModelDoc* doc) : CCvAssemblyDoc(doc, false) {}
  ~qmlmtCvAsmDoc() override;
  void NextAnnotation(IAnnotation** out);
  void ResetWalk();

 private:
  CComponentAnnotationWalker* m_pComponentWalk = nullptr;
  CFeatureAnnotationWalker* m_pFeatureWalk = nullptr;
  IAnnotation* m_pCurrent = nullptr;
  bool m_bChainDone = false;
  bool m_bComponentsStarted = false;
};

class qmlmtCvDwgDoc : public CCvDrawingDoc, public qmlmtToolDocLink {
 public:
  explicit qmlmtCvDwgDoc(IModelDoc* doc) : CCvDrawingDoc(doc) {}
  ~qmlmtCvDwgDoc() override;
  void NextAnnotation(IAnnotation** out);
  // Moves the walk to the annotation's view, the cursor just past the annotation; always true.
  bool PositionAt(IAnnotation* annotation);
  void ResetWalk();

 private:
  IView* m_pCurrentView = nullptr;
  CViewAnnotationCursor* m_pCursor = nullptr;
  // Set at the end of the walk, which then stays there until it is reset (or positioned).
  bool m_bEnded = false;
};

class qmlmtCvDoc {
 public:
  // Makes the typed wrapper of the host document (which takes over the caller's reference),
  // none for a document that is no part, assembly or drawing.
  explicit qmlmtCvDoc(IModelDoc* doc);
  virtual ~qmlmtCvDoc();
  qmlmtCvDoc(const qmlmtCvDoc&) = delete;
  qmlmtCvDoc& operator=(const qmlmtCvDoc&) = delete;

  // Shows the find/replace page of the document (made on first use) with the application's
  // remembered search settings; 1.
  virtual int OpenPage();
  qmPMPropPageFindRplAnnot* GetPage() const { return m_pPage; }

  // Empties the visited stack and starts the wrapper's walk again.
  void Reset();
  // Pushes the annotation (one reference kept) on the visited stack; null is ignored.
  void AddVisited(IAnnotation* annotation);
  // The most recent visited annotation, taken off the stack with its reference; null when empty.
  IAnnotation* PopVisited();
  bool HasVisited() const { return !m_visited.empty(); }
  // Positions a drawing's walk at the annotation: 1; 0 for other documents.
  int PositionAt(IAnnotation* annotation);
  // The next annotation of the walk (one reference for the caller), null at the end.
  void NextAnnotation(IAnnotation** out);

  CCvModelDoc* GetWrapper() const { return m_pWrapper; }
  IModelDoc* GetModelDoc() const;

 private:
  // Head first: the most recent visit.
  std::list<IAnnotation*> m_visited;
  CCvModelDoc* m_pWrapper = nullptr;
  qmPMPropPageFindRplAnnot* m_pPage = nullptr;
};
