// The annotation wrappers: one object per annotation the engine stands on, handing out the
// annotation's texts ("parts") one at a time forwards or backwards, writing a changed part back
// to the host and selecting the annotation. Each kind keeps its texts in its own place of the
// host's object model; the engine sees them all alike. A wrapper whose kind interface cannot be
// had has no parts.
#pragma once

#include "platform/mfc/CString.h"

struct IAnnotation;
struct IDatumTag;
struct IDatumTarget;
struct IDisplayDimension;
struct IGtol;
struct IModelDoc2;
struct INote;
struct ISFSymbol;
struct ISelectionMgr;
struct ITableAnnotation;
struct IUnknown;
struct IWeldSymbol;
class CAnnotationEngine;

class CAnnotation {
 public:
  CAnnotation(IAnnotation* annotation, CAnnotationEngine* engine, int direction);
  virtual int Select(IUnknown* data);
  virtual ~CAnnotation();
  virtual CString NextPart() = 0;
  virtual void WriteText(CString text) = 0;
  virtual CString PreviousPart() = 0;
  virtual CString GetName() { return m_strName; }
  virtual int MarksFirstPart() { return 0; }

  IAnnotation* GetAnnotation() const { return m_pAnnotation; }
  int IsSearchable() const { return m_bSearchable; }
  int IsSelected() const { return m_bSelected; }

 protected:
  // The annotation's kind object asked for interface T (null when it has none).
  template <class T>
  T* KindInterface();
  // The host's update after a write that reached it (parts and drawings).
  void RefreshDocument();
  int DocumentType();

  int m_bSearchable = 1;
  int m_bSelected = 0;
  IAnnotation* m_pAnnotation = nullptr;
  CAnnotationEngine* m_pEngine = nullptr;
  IModelDoc2* m_pDocument = nullptr;
  ISelectionMgr* m_pSelectionSource = nullptr;
  int m_nDirection = 1;
  CString m_strName;
};

class CNoteAnnotation : public CAnnotation {
 public:
  using CAnnotation::CAnnotation;
  CString NextPart() override;
  void WriteText(CString text) override;
  CString PreviousPart() override;
  virtual CString ReadText();
};

class CDatumFeatureSymAnnotation : public CAnnotation {
 public:
  using CAnnotation::CAnnotation;
  CString NextPart() override;
  void WriteText(CString text) override;
  CString PreviousPart() override;
  virtual CString ReadText();
};

class CDatumTargetAnnotation : public CAnnotation {
 public:
  using CAnnotation::CAnnotation;
  CString NextPart() override;
  void WriteText(CString text) override;
  CString PreviousPart() override;
  virtual CString ReadText() { return NextPart(); }

 private:
  int m_nIndex = -1;
  int m_nCount = -1;
};

class CDimensionAnnotation : public CAnnotation {
 public:
  CDimensionAnnotation(IAnnotation* annotation, CAnnotationEngine* engine, int direction);
  ~CDimensionAnnotation() override;
  CString NextPart() override;
  void WriteText(CString text) override;
  CString PreviousPart() override;
  bool IsHoleCallout();

 private:
  CString Read(int number);
  IDisplayDimension* m_pDisplayDimension = nullptr;
  int m_nTextCount = 4;
  int m_nIndex = -1;
};

class CGTolAnnotation : public CAnnotation {
 public:
  CGTolAnnotation(IAnnotation* annotation, CAnnotationEngine* engine, int direction);
  ~CGTolAnnotation() override;
  CString NextPart() override;
  void WriteText(CString text) override;
  CString PreviousPart() override;
  int MarksFirstPart() override { return 1; }

 private:
  void ReadFrame();
  void FreeFrame();
  CString Further(int which);
  IGtol* m_pGtol = nullptr;
  short m_nFrames = 0;
  short m_nFrame = 1;
  int m_nPart = 0;
  CString* m_pFrameTexts = nullptr;
  // The part the last step returned: 0 to 4 a frame text, 5 and 6 the further texts.
  int m_nLastPart = -1;
  short m_nLastFrame = 0;
};

class CSurfaceFinishAnnotation : public CAnnotation {
 public:
  CSurfaceFinishAnnotation(IAnnotation* annotation, CAnnotationEngine* engine, int direction);
  CString NextPart() override;
  void WriteText(CString text) override;
  CString PreviousPart() override;
  int MarksFirstPart() override { return 1; }
  virtual CString ReadText(int direction);

 private:
  int m_nIndex = 0;
  int m_nLastIndex = 0;
};

class CWeldSymbolAnnotation : public CAnnotation {
 public:
  CWeldSymbolAnnotation(IAnnotation* annotation, CAnnotationEngine* engine, int direction);
  CString NextPart() override;
  void WriteText(CString text) override;
  CString PreviousPart() override;

 private:
  CString Read(int index);
  int m_nIndex = -1;
};

class CTableAnnotation : public CAnnotation {
 public:
  using CAnnotation::CAnnotation;
  ~CTableAnnotation() override;
  int Select(IUnknown* data) override;
  CString NextPart() override;
  void WriteText(CString text) override;
  CString PreviousPart() override;
  int MarksFirstPart() override { return 1; }
  // Whether the cells of a column of that type are asked about before they change.
  virtual bool NeedsConfirmation(long columnType);

  struct CellCursor;

 private:
  bool MakeCursor();
  CString ReadCell();
  // Whether the current cell may change: asks the user, or answers as they answered for all.
  bool Confirm();
  CellCursor* m_pCursor = nullptr;
};

class COtherAnnotation : public CAnnotation {
 public:
  COtherAnnotation(IAnnotation* annotation, CAnnotationEngine* engine, int direction);
  CString NextPart() override { return CString(); }
  void WriteText(CString) override {}
  CString PreviousPart() override { return CString(); }
};

// The wrapper of the kind the annotation reports (COtherAnnotation for any other kind).
CAnnotation* CreateAnnotationWrapper(IAnnotation* annotation, CAnnotationEngine* engine, int direction);
// The engine's kind-filter bit of the annotation (0: never searched).
int AnnotationKindBit(IAnnotation* annotation);
