// The document wrapper for host drawings: keeps the drawing interface, hears the drawing's
// events and counts drawing views.
#pragma once

#include <vector>

#include "framework/CCvModelDoc.h"
#include "platform/com/ComBase.h"

struct IDrawingDoc;
class cvxDrawingEvents;

class CCvDrawingDoc : public CCvModelDoc {
 public:
  explicit CCvDrawingDoc(IModelDoc* doc);
  ~CCvDrawingDoc() override;

  void SetApp(CCvApp* app) override;
  bool IsSketchActive() override { return false; }

  // Hooks of drawing events 5 and 24; 1 here.
  virtual int OnDrawingEvent5();
  virtual int OnDrawingEvent24();

  // -1 without a drawing interface.
  int GetSheetCount();
  // -1 without a drawing interface or active sheet.
  int CountViewsOnActiveSheet();
  // 0 without a drawing interface.
  int CountAllViews();
  // The drawing's sheet names in the host's order; empty without a drawing interface.
  std::vector<CString> GetSheetNames();
  // Makes the named sheet the active one; false when the host does not.
  bool ActivateSheet(const CString& name);
  // The seven property values of the active sheet (the fifth the projection: non-zero first
  // angle); false, values untouched, when there is no active sheet or the host gives none.
  bool GetActiveSheetProperties(double values[7]);
  // The number of layers the drawing's layer object reports; 0 without a drawing interface or
  // layer object.
  int GetObjectCount();

  IDrawingDoc* GetDrawingDoc() { return m_pDrawingDoc; }

 protected:
  cvxDrawingEvents* m_pDrawingEvents = nullptr;
  IDrawingDoc* m_pDrawingDoc = nullptr;
};

// Remembers the active sheet of a drawing and activates it again when it goes, when the
// drawing has more than one sheet (also when a walk over the sheets stops early).
struct CCvActiveSheetGuard {
  CCvActiveSheetGuard(IDrawingDoc* drawing, int sheetCount);
  ~CCvActiveSheetGuard();
  CCvActiveSheetGuard(const CCvActiveSheetGuard&) = delete;
  CCvActiveSheetGuard& operator=(const CCvActiveSheetGuard&) = delete;

  BSTR m_bstrSheetName = nullptr;
  IDrawingDoc* m_pDrawing = nullptr;
  int m_nSheetCount = 0;
};
