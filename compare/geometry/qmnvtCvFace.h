// One face of a compared document: its number (from one process-wide counter that starts at
// 21 and is never reset), the face's stable entity reference (one counted reference, released
// with the record) and the document's wrapper. A face that stands several times in one result
// list has one number there.
#pragma once

#include "platform/mfc/CString.h"

struct IEntity;
struct IFace2;
class CAddInDoc;

class qmnvtCvFace {
 public:
  // A newly numbered record of the face (its entity is taken from the face).
  qmnvtCvFace(IFace2* face, CAddInDoc* doc);
  // A record of the entity under a number given by the caller; takes a reference on entity,
  // which may be null (a face whose entity could not be reached).
  qmnvtCvFace(IEntity* entity, long number, CAddInDoc* doc);
  ~qmnvtCvFace();
  qmnvtCvFace(const qmnvtCvFace&) = delete;
  qmnvtCvFace& operator=(const qmnvtCvFace&) = delete;

  long GetFaceNumber() const { return m_ID; }
  // No reference added; null when the face cannot be reached.
  IEntity* GetEntity() const { return m_pEntity; }
  IFace2* GetFace() const { return m_pFace; }
  CAddInDoc* GetDoc() const { return m_pDoc; }

  // Selects the face alone in its document with the document's callout showing label, and
  // redraws. Nothing when the reference no longer answers as a face or the document has no
  // callout. The caller activates the document first.
  void SelectFaceWithLabel(CString label);

  // Takes the counter's value and moves the counter on.
  static long NextFaceNumber();
  // The number the next face will get.
  static long PeekFaceNumber();

 private:
  long m_ID;
  IEntity* m_pEntity = nullptr;
  // The same host object as the entity, as a face (no reference of its own).
  IFace2* m_pFace = nullptr;
  CAddInDoc* m_pDoc;
};
