// The document wrapper for host drawings: keeps the drawing interface, hears the drawing's
// events and counts drawing views.
#pragma once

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

  IDrawingDoc* GetDrawingDoc() { return m_pDrawingDoc; }

 protected:
  cvxDrawingEvents* m_pDrawingEvents = nullptr;
  IDrawingDoc* m_pDrawingDoc = nullptr;
};

// Remembers the active sheet of a drawing and activates it again when it goes, when the
// drawing has more than one sheet.
struct CCvActiveSheetGuard {
  CCvActiveSheetGuard(IDrawingDoc* drawing, int sheetCount);
  ~CCvActiveSheetGuard();
  CCvActiveSheetGuard(const CCvActiveSheetGuard&) = delete;
  CCvActiveSheetGuard& operator=(const CCvActiveSheetGuard&) = delete;

  BSTR m_bstrSheetName = nullptr;
  IDrawingDoc* m_pDrawing = nullptr;
  int m_nSheetCount = 0;
};
