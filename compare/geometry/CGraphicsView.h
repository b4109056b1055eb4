// The geometry compare tool's wrapper of one host view of a compared document. It follows the
// view's changes through its own view sink, keeps the view's current transform, and copies
// another view's orientation, scale and translation onto its view, turning the orientation
// by its document's alignment where the two documents are aligned differently. The
// comparison decides whether views are kept in step and drives the copying.
#pragma once

#include "MIL/mil_transform.h"
#include "framework/CCvGraphicsView.h"
#include "framework/cvxEvents.h"

class CAddInDoc;

class CGraphicsView : public CCvGraphicsView {
 public:
  explicit CGraphicsView(CAddInDoc* doc);
  ~CGraphicsView() override = default;

  // The framework's attach, then the view's transform read (twice, as the view settles).
  void Attach(IModelView* view, CCvModelDoc* doc) override;
  // Rotation rows (values 1 to 9), translation (10 to 12), scale (13).
  void UpdateTransform(const double* values13);
  // Copies the source view's state onto this view; nothing when both wrap one host view.
  void SyncWith(CCvGraphicsView* source);
  const mil_transform& GetTransform() const { return m_transform; }
  CAddInDoc* GetAddInDoc() const { return m_pAddInDoc; }

  // View event 2: count numbers of the view's new state. Fewer than 13 leave the transform.
  void OnViewChanged(const double* values, int count);
  // View event 3: the document drops and deletes this wrapper.
  void OnViewDestroyed();

 protected:
  cvxViewEvents* CreateViewEvents() override;

 private:
  CAddInDoc* m_pAddInDoc;
  mil_transform m_transform;
};

// The sink of a compared document's view: event 2 (the view changed) and 3 (it goes); 1 and
// 4 do nothing. Every handler answers 0.
class CNvtViewEvents : public cvxViewEvents {
 public:
  explicit CNvtViewEvents(CGraphicsView* owner) : cvxViewEvents(owner) {}
  ~CNvtViewEvents() override = default;
  CGraphicsView* GetView() const { return static_cast<CGraphicsView*>(m_pOwner); }
  DECLARE_EVENTSINK_MAP()
};
