// The wall-thickness tool's automation interface as a typed (dual) interface. Its custom
// methods answer S_OK and hand the method's result code (or value) back through the last
// argument; late-bound callers reach the same methods by name through IDispatch.
#pragma once

#include "platform/com/ComBase.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"

// Clients compiled against this interface call by position in the method table, so the order and
// signatures below are fixed: a method moved, inserted or changed breaks them even when its name
// still matches.
struct IWeltham : IDispatch {
  HALVORY_IID("{F0E87488-135E-43EC-B81D-0D835B30C4F4}")
  virtual HRESULT Init(long* result) = 0;
  virtual HRESULT RunThinAnalysis(double target, long level, long mode, BSTR path, VARIANT_BOOL attachArchive,
                                  VARIANT_BOOL overwrite, long* result) = 0;
  virtual HRESULT RunThickAnalysis(double target, double limit, VARIANT_BOOL corners, long level, long mode,
                                   BSTR path, VARIANT_BOOL attachArchive, VARIANT_BOOL overwrite, long* result) = 0;
  // Takes exportViewerFile between attachArchive and overwrite. All three are VARIANT_BOOL, so a
  // swapped pair compiles without complaint; true is VARIANT_TRUE, which is -1 and not 1.
  virtual HRESULT RunThinAnalysis2(double target, long level, long mode, BSTR path, VARIANT_BOOL attachArchive,
                                   VARIANT_BOOL exportViewerFile, VARIANT_BOOL overwrite, long* result) = 0;
  virtual HRESULT RunThickAnalysis2(double target, double limit, VARIANT_BOOL corners, long level, long mode,
                                    BSTR path, VARIANT_BOOL attachArchive, VARIANT_BOOL exportViewerFile,
                                    VARIANT_BOOL overwrite, long* result) = 0;
  virtual HRESULT SetWelthamBody(IDispatch* body, long* result) = 0;
  // This getter and its neighbours have two outputs: the code comes first, the value last. By COM
  // convention the caller releases the interface pointer it receives.
  virtual HRESULT GetWelthamBody(long* code, IDispatch** result) = 0;
  virtual HRESULT GetTotalSurfaceAreaAnalyzed(long* code, double* result) = 0;
  virtual HRESULT GetCriticalSurfaceArea(long* code, double* result) = 0;
  virtual HRESULT GetMaxDeviationfromTargetThickness(long* code, double* result) = 0;
  virtual HRESULT GetAvgWeightedWltOnCritArea(long* code, double* result) = 0;
  virtual HRESULT GetAvgWeightedWltOnAnalArea(long* code, double* result) = 0;
  virtual HRESULT GetNumCriticalFaces(long* code, long* result) = 0;
  virtual HRESULT GetNumCriticalFeatures(long* code, long* result) = 0;
  // By COM convention the caller clears the returned VARIANT with VariantClear.
  virtual HRESULT GetCriticalFeatureNames(long* code, VARIANT* result) = 0;
  virtual HRESULT GetMinWltOnAnalArea(long* code, double* result) = 0;
  virtual HRESULT GetMaxWltOnAnalArea(long* code, double* result) = 0;
  // Unlike the getters around it, this one has no code argument in front: the interval goes in,
  // five values come back through pointers, and the long result is last.
  virtual HRESULT GetAnalysisDetails(long interval, double* low, double* high, long* faceCount, double* area,
                                     double* percentage, long* result) = 0;
  virtual HRESULT GetIntervalCount(long* code, long* result) = 0;
  virtual HRESULT Close(long* result) = 0;
};
