// The bend sequence tool's automation object: a macro runs the tool's document on the host's
// active part without the page (Init), reads and re-orders the bends of a body, names each
// body's drawing and generates the drawings (which ends the document: a further generation
// needs a new Init). Every method answers a result code (FolquinIds.h). One object per process,
// kept by the library until its count falls to zero.
#pragma once

#include "journal/qmDualInterface.h"
#include "platform/mfc/CCmdTarget.h"
#include "tools/bends/IFolquinDrawing.h"

class qmfqnCvInterface : public CCmdTarget {
 public:
  // The object, made on first demand (the library keeps the reference of its creation).
  static qmfqnCvInterface* GetOrCreate();
  static qmfqnCvInterface* Peek();
  // 1 after a successful Init until the next Init starts.
  static int GetInitFlag();

  long Init();
  long GetBendListForBody(VARIANT* body, VARIANT* bends);
  long SetResequencedBendListForBody(VARIANT* body, VARIANT* bends);
  long SetDrawingFileNameForBody(VARIANT* body, const CString& name);
  long GenerateDrawing(const CString& sheetFormat, const CString& folder, bool perBody, const CString& name, bool overwrite,
                       VARIANT* drawings);

  // The same on a body given as an interface pointer (the typed interface).
  long GetBendList(IUnknown* body, VARIANT* bends);
  long SetBendOrder(IUnknown* body, VARIANT* bends);
  long SetDrawingFileName(IUnknown* body, const CString& name);

  void OnFinalRelease() override;

  DECLARE_DISPATCH_MAP()
  DECLARE_INTERFACE_MAP()

  BEGIN_INTERFACE_PART(Dispatch, IFolquinDrawing)
  QM_DECLARE_DUAL_DISPATCH()
  HRESULT Init(long* result) override;
  HRESULT GetBendListForBody(IUnknown* body, VARIANT* bends, long* result) override;
  HRESULT SetResequencedBendListForBody(IUnknown* body, VARIANT* bends, long* result) override;
  HRESULT SetDrawingFileNameForBody(IUnknown* body, BSTR name, long* result) override;
  HRESULT GenerateDrawing(BSTR sheetFormat, BSTR outputFolder, VARIANT_BOOL perBody, BSTR drawingName,
                          VARIANT_BOOL overwrite, VARIANT* drawings, long* result) override;
  END_INTERFACE_PART(Dispatch)

 protected:
  qmfqnCvInterface();
  ~qmfqnCvInterface() override;
};
