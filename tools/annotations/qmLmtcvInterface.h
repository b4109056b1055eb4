// The annotation tool's automation object: macros set the find and replace texts, the kinds and
// the options, and find, replace and replace all in the active document through an engine of
// the object's own; InitPMPage shows the find/replace page, which then takes the finds and
// replacements over. One object per process, living on its reference count.
#pragma once

#include "journal/qmDualInterface.h"
#include "platform/mfc/CCmdTarget.h"
#include "tools/annotations/ILumetras.h"

class CAnnotationEngine;

class qmLmtcvInterface : public CCmdTarget {
 public:
  // The object: an existing one has its engine reset (walk, kinds and options; the texts stay),
  // a new one is made with `created` set to 1.
  static qmLmtcvInterface* GetOrCreate(int* created);
  // The object when it exists; creates nothing.
  static qmLmtcvInterface* Peek();
  // The engine of the object (null without an active document at its creation).
  static CAnnotationEngine* GetEngine();
  // The application goes: the engine (and its page) go with the documents it searched; a macro
  // that still holds the object finds nothing to act on.
  static void DropEngine();

  long InitPMPage();
  long Close();
  CString GetFindText();
  void SetFindText(CString text);
  CString GetReplaceText();
  void SetReplaceText(CString text);
  long GetAnnotationFilter();
  void SetAnnotationFilter(long bits);
  long GetOptions();
  void SetOptions(long bits);
  long FindNext();
  long FindPrevious();
  long Replace();
  long ReplaceAll();

  void OnFinalRelease() override;

  DECLARE_DISPATCH_MAP()
  DECLARE_INTERFACE_MAP()

  BEGIN_INTERFACE_PART(Dispatch, ILumetras)
  QM_DECLARE_DUAL_DISPATCH()
  HRESULT InitPMPage(long* result) override;
  HRESULT Close(long* result) override;
  HRESULT FindNext(long* result) override;
  HRESULT FindPrevious(long* result) override;
  HRESULT Replace(long* result) override;
  HRESULT ReplaceAll(long* result) override;
  HRESULT get_FindText(BSTR* text) override;
  HRESULT put_FindText(BSTR text) override;
  HRESULT get_ReplaceText(BSTR* text) override;
  HRESULT put_ReplaceText(BSTR text) override;
  HRESULT get_AnnotationFilter(long* bits) override;
  HRESULT put_AnnotationFilter(long bits) override;
  HRESULT get_options(long* bits) override;
  HRESULT put_options(long bits) override;
  END_INTERFACE_PART(Dispatch)

 protected:
  qmLmtcvInterface();
  ~qmLmtcvInterface() override;
};
