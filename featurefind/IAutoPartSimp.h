// The automatic part simplification's interface for macros: the small features of the active
// part counted for four category factors, then handed out. Late-bound callers reach the search
// by name: dispatch id 1 "GetSimplifiedFeaturesCount", 2 "GetSimplifiedFeatures".
#pragma once

#include "platform/com/ComBase.h"
#include "platform/com/Dispatch.h"

struct IFeature;

struct IAutoPartSimp : IDispatch {
  HALVORY_IID("{FBA9ACE9-962D-4FC2-80A6-B19588357350}")
  // Runs the size search; *count the number of features found (-1 on failure), *error its code.
  // S_FALSE when the error code is not 0.
  virtual HRESULT CountSimplifiedFeatures(double filletFactor, double chamferFactor, double holeFactor,
                                          double extrudeFactor, VARIANT_BOOL markedExtrudes, long* error,
                                          long* count) = 0;
  // Copies the features the last count found into `features` (*count: its capacity on entry, the
  // number of features on return). *status 1 without a count before, 2 when the array is too
  // small (count 0), else -1. The first fetch after a count hands over the references the
  // search holds; each later one adds a reference of its own to every feature it copies.
  virtual HRESULT FetchSimplifiedFeatures(long* status, long* count, IFeature** features) = 0;

 protected:
  ~IAutoPartSimp() = default;
};
