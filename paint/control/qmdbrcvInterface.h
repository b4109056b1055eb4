// The paint tool's automation object: macros paint one feature onto another by naming each as
// "<feature>@<document path>". Each call opens or finds both part documents, checks both
// features and paints with a paint set of its own, without any window, message or journal line;
// it answers a result code (qmdbrResult_e). One object per module, living on its references.
#pragma once

#include "journal/qmDualInterface.h"
#include "paint/control/IDabrino.h"
#include "platform/mfc/CCmdTarget.h"

struct ICorvane;

// The result codes of Dabrino and Dabrino2.
enum qmdbrResult_e : long {
  qmdbrPainted = 0,
  qmdbrNoDocument = 1,          // a document could neither be opened nor found open
  qmdbrOpenError = 17,          // opened with one of the open-error bits 0x12411
  qmdbrToolRunning = 24,        // a tool of the suite runs (the paint pane among them)
  qmdbrNoSourceSeparator = 11001,
  qmdbrNoTargetSeparator = 11002,
  qmdbrNoSourceFeature = 11003,
  qmdbrNoTargetFeature = 11004,
  qmdbrSameFeature = 11005,
  qmdbrSourceStatus = 11006,    // also: no wrapper could be made for the source
  qmdbrTargetStatus = 11007,    // also: none for the target
  qmdbrNotWritten = 11008,      // the host refused the painted type values
  qmdbrSourceFrozen = 11009,
  qmdbrTargetFrozen = 11010,
  qmdbrSourceNotSelectable = 11011,
  qmdbrTargetNotSelectable = 11012,
  qmdbrNoApplication = -1,      // no tool application could be made from the host
};

// The open-error bits that refuse a document.
inline constexpr long kDbrOpenErrorMask = 0x12411;

class qmdbrcvInterface : public CCmdTarget {
 public:
  // The module's object, made (for `host`, held) when there is none; no reference added.
  static qmdbrcvInterface* GetOrCreate(ICorvane* host, bool* created);
  static qmdbrcvInterface* Peek();

  long Dabrino(CString source, CString target);
  long Dabrino2(CString source, CString target, bool appearance);
  long PaintFeatureByName(const CString& source, const CString& target, bool appearance);

  void OnFinalRelease() override;

  DECLARE_DISPATCH_MAP()
  DECLARE_INTERFACE_MAP()

  BEGIN_INTERFACE_PART(Dispatch, IDabrino)
  QM_DECLARE_DUAL_DISPATCH()
  HRESULT Dabrino(BSTR source, BSTR target, long* result) override;
  HRESULT Dabrino2(BSTR source, BSTR target, VARIANT_BOOL appearance, long* result) override;
  END_INTERFACE_PART(Dispatch)

 protected:
  explicit qmdbrcvInterface(ICorvane* host);
  ~qmdbrcvInterface() override;

 private:
  ICorvane* m_pHost = nullptr;
};

// The module's export GetToolObject: the tool application for `host` (made and started when the
// module has none; E_FAIL when it does not start) and the automation object with a reference
// for the caller.
HRESULT DbrGetToolObject(ICorvane* host, IDispatch** out);
