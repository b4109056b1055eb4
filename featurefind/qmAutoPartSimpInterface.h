// The automatic part simplification's automation object: one per process, made by the
// control file's export GetAutoPartSimplification (also before the control's pane was ever
// opened: the export then makes the tool's application itself). It runs the small-feature
// search (qmSmallFeatureSearch.h) on the active part for the four category factors a macro gives
// and hands the features found to the macro.
//
// The features the last search found stay with the object until the next search: each carries
// the one reference the search took. The first fetch hands those references to the caller, every
// later fetch adds one of its own; when nobody took them, the next search (or the object's final
// release) releases them. The records of a search are deleted with their models.
#pragma once

#include "featurefind/IAutoPartSimp.h"
#include "platform/com/Variant.h"
#include "platform/mfc/CCmdTarget.h"

struct ICorvane;

class qmAutoPartSimpInterface : public CCmdTarget {
  DECLARE_DYNCREATE(qmAutoPartSimpInterface)

 public:
  qmAutoPartSimpInterface();

  // The process's object; null before the export first ran and after the final release.
  static qmAutoPartSimpInterface* Peek();

  // "GetSimplifiedFeaturesCount": the search's count (-1 on failure) with its error code.
  long GetSimplifiedFeaturesCount(double filletFactor, double chamferFactor, double holeFactor, double extrudeFactor,
                                  bool markedExtrudes, long* error);
  // "GetSimplifiedFeatures": the features found as an array (lower bound 0, in the found
  // order, each element with a reference of its own); empty when none was found or the search
  // failed. The host's features are no IDispatch here: the elements are IUnknown (VT_UNKNOWN).
  halvory::com::Variant GetSimplifiedFeatures(double filletFactor, double chamferFactor, double holeFactor,
                                              double extrudeFactor, bool markedExtrudes, long* error);
  HRESULT CountSimplifiedFeatures(double filletFactor, double chamferFactor, double holeFactor, double extrudeFactor,
                                  VARIANT_BOOL markedExtrudes, long* error, long* count);
  HRESULT FetchSimplifiedFeatures(long* status, long* count, IFeature** features);

  // Frees the work document's volume maps and what the object holds, then deletes the object.
  void OnFinalRelease() override;

  DECLARE_DISPATCH_MAP()
  DECLARE_INTERFACE_MAP()

  BEGIN_INTERFACE_PART(AutoPartSimp, IAutoPartSimp)
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
  HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* excepInfo, UINT* argErr) override;
  HRESULT CountSimplifiedFeatures(double filletFactor, double chamferFactor, double holeFactor, double extrudeFactor,
                                  VARIANT_BOOL markedExtrudes, long* error, long* count) override;
  HRESULT FetchSimplifiedFeatures(long* status, long* count, IFeature** features) override;
  END_INTERFACE_PART(AutoPartSimp)

 protected:
  ~qmAutoPartSimpInterface() override;
};

// The export's work: the process's object (made when missing) with a reference for the caller in
// *out, and, when the tool has no application and `host` is given, a new application started
// for it. 0; E_POINTER without `out`.
long GetAutoPartSimplificationObject(ICorvane* host, IDispatch** out);
