// The framework's sinks of host events, one per kind of source: the application, part,
// assembly and drawing documents, and model views. Each keeps a plain pointer to its owner
// (never deleted by the sink) and routes the host's dispatch ids to the owner's operations.
// The owner creates its sink with new, connects it at once and deletes it.
//
// The part and assembly sinks call these hooks of their owners (each virtual, returning int):
// CCvPartDoc::OnPartEvent1/3/5/27/29(), CCvAssemblyDoc::OnAssemblyEvent3/5/11/21/33() and
// CCvAssemblyDoc::OnAssemblyEvent18/20(long, CString); their tables live in
// cvxPartEvents.cpp and cvxAssemblyEvents.cpp, built once those document classes exist.
#pragma once

#include "framework/CControlItem.h"

class CCvApp;
class CCvModelDoc;
class CCvPartDoc;
class CCvAssemblyDoc;
class CCvDrawingDoc;
class CCvGraphicsView;

class cvxAppEvents : public CControlItem {
 public:
  explicit cvxAppEvents(CCvApp* owner) : m_pOwner(owner) {}
  ~cvxAppEvents() override = default;
  CCvApp* GetOwner() const { return m_pOwner; }
  DECLARE_EVENTSINK_MAP()

 protected:
  CCvApp* m_pOwner;
};

class cvxPartEvents : public CControlItem {
 public:
  explicit cvxPartEvents(CCvPartDoc* owner) : m_pOwner(owner) {}
  ~cvxPartEvents() override = default;
  CCvPartDoc* GetOwner() const { return m_pOwner; }
  DECLARE_EVENTSINK_MAP()

 protected:
  CCvPartDoc* m_pOwner;
};

class cvxAssemblyEvents : public CControlItem {
 public:
  explicit cvxAssemblyEvents(CCvAssemblyDoc* owner) : m_pOwner(owner) {}
  ~cvxAssemblyEvents() override = default;
  CCvAssemblyDoc* GetOwner() const { return m_pOwner; }
  DECLARE_EVENTSINK_MAP()

 protected:
  CCvAssemblyDoc* m_pOwner;
};

class cvxDrawingEvents : public CControlItem {
 public:
  explicit cvxDrawingEvents(CCvDrawingDoc* owner) : m_pOwner(owner) {}
  ~cvxDrawingEvents() override = default;
  CCvDrawingDoc* GetOwner() const { return m_pOwner; }
  DECLARE_EVENTSINK_MAP()

 protected:
  CCvDrawingDoc* m_pOwner;
};

class cvxViewEvents : public CControlItem {
 public:
  explicit cvxViewEvents(CCvGraphicsView* owner) : m_pOwner(owner) {}
  ~cvxViewEvents() override = default;
  CCvGraphicsView* GetOwner() const { return m_pOwner; }
  DECLARE_EVENTSINK_MAP()

 protected:
  CCvGraphicsView* m_pOwner;
};

// The 13 numbers of the last view change of any view (filled by view event 2).
const double* GetLastViewChangeValues();

// For the event tables: a "negated" handler reports false when the owner answered nonzero.
inline bool NegatedEventResult(int result) { return result == 0; }
// Document event 2 of every document sink: the owner's application removes and deletes the
// wrapper (with its sink). False when the wrapper has no application.
bool NotifyDocumentDestroyed(CCvModelDoc* doc);
