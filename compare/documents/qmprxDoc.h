// The document compare tool's document object and its view wrapper. A qmprxDoc stands for one
// host document the tool wraps: it makes the framework's wrapper of the document's kind (owned
// by the application's document list) and the wrapper points back to it. The application
// deletes the qmprxDoc when the host destroys the document. Each document keeps its three
// property sets (file, general, document options) from one build to the next.
#pragma once

#include "compare/documents/modPropertySet.h"
#include "framework/CCvGraphicsView.h"
#include "platform/mfc/CObject.h"

struct IModelDoc;
class CCvModelDoc;

class qmprxDoc : public CObject {
 public:
  enum Kind { kPart = 0, kAssembly = 1, kDrawing = 2 };

  // Kind 0 a part wrapper, 1 an assembly wrapper, 2 a drawing wrapper on the document (which
  // takes over the caller's reference); any other kind makes no wrapper and releases it. The
  // document's active view gets the tool's view wrapper when the wrapper has no view yet.
  qmprxDoc(int kind, IModelDoc* doc);
  ~qmprxDoc() override;
  qmprxDoc(const qmprxDoc&) = delete;
  qmprxDoc& operator=(const qmprxDoc&) = delete;

  int GetKind() const { return m_nKind; }
  CCvModelDoc* GetWrapper() const { return m_pWrapper; }
  // The host document; null without a wrapper (no reference added).
  IModelDoc* GetHostDocument() const;

  // The qmprxDoc a wrapper stands for; null for none.
  static qmprxDoc* FromWrapper(CCvModelDoc* wrapper);

  // --- Property sets ------------------------------------------------------------------------

  // Deletes the sets and empties the list.
  void DeletePropertySets();
  // New file (2003), general (2001) and document (2002) sets on the wrapper, for every kind,
  // each building its groups with the control's language library current.
  void BuildPropertySets();
  // Every set whose kinds hold the document's kind reads its groups' values from the host
  // (with the control's language library current); the others are skipped. 0 when the list
  // holds a null set, else 1.
  int ReadPropertyValues();
  QMFpArray<modPropertySet*>& GetPropertySets() { return m_propertySets; }

  // --- Blocking ------------------------------------------------------------------------------

  // Puts the host document into the blocking state 3 unless it is blocked already: 1 when it
  // did, 0 when the document was blocked or there is none.
  int LockDocument();
  // Resets a blocked host document: 1 when it did, 0 when it was not blocked or there is none.
  int UnlockDocument();

 private:
  int m_nKind;
  CCvModelDoc* m_pWrapper = nullptr;  // owned by the application's document list
  QMFpArray<modPropertySet*> m_propertySets{10, 1};
};

// The tool's view wrapper: a change of a view of one compared document brings the active view
// of the other one (of the same kind) into line while the comparison synchronises views.
class qmprxCvGraphicsView : public CCvGraphicsView {
 public:
  // Copies the source view's orientation (not from a drawing), and, unless either scale is 1
  // or 10, its scale and translation where they differ; redraws the document after a change.
  void SyncViewWith(CCvGraphicsView* source) override;
  // The framework's handling, then the current comparison's synchronisation when this view
  // belongs to one of its documents.
  void OnViewChange(double* values13) override;
};
