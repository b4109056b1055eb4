// The kind-specific definition interfaces a feature's definition object (IFeature::
// GetDefinition) answers besides IFeatureData. Methods keep the positions the suite calls them
// by: position 0 is QueryInterface, IDispatch's four methods are 3-6, so the first own method of
// a dispatch interface is 7. Positions the suite does not call are held by methods that answer
// E_NOTIMPL. Direction arguments are host booleans: non-zero is the forward direction (1),
// 0 the opposite one (2).
#pragma once

#include "platform/com/ComBase.h"
#include "platform/com/Dispatch.h"

struct IModelDoc2;
struct IComponent2;

// Extrusions (Boss, BossThin, Cut, CutThin, Extrusion). End conditions: 0 blind, 1 through
// all, 2 through next, 3 up to vertex, 4 up to surface, 5 offset from surface, 6 mid plane,
// 7 up to body.
struct IExtrudeFeatureData2 : IDispatch {
  HALVORY_IID("{931E939E-2FDE-49A8-8472-ABCF79E9F5CC}")
  virtual HRESULT GetEndCondition(VARIANT_BOOL forward, long* condition) = 0;          // 7
  virtual HRESULT SetEndCondition(VARIANT_BOOL forward, long condition) = 0;           // 8
  virtual HRESULT GetDepth(VARIANT_BOOL forward, double* depth) = 0;                   // 9
  virtual HRESULT SetDepth(VARIANT_BOOL forward, double depth) = 0;                    // 10
  virtual HRESULT GetWallThickness(VARIANT_BOOL forward, double* thickness) = 0;       // 11
  virtual HRESULT SetWallThickness(VARIANT_BOOL forward, double thickness) = 0;        // 12
  virtual HRESULT GetDraftOutward(VARIANT_BOOL forward, VARIANT_BOOL* outward) = 0;    // 13
  virtual HRESULT SetDraftOutward(VARIANT_BOOL forward, VARIANT_BOOL outward) = 0;     // 14
  virtual HRESULT GetDraft(VARIANT_BOOL forward, VARIANT_BOOL* draft) = 0;             // 15
  virtual HRESULT SetDraft(VARIANT_BOOL forward, VARIANT_BOOL draft) = 0;              // 16
  virtual HRESULT GetDraftAngle(VARIANT_BOOL forward, double* angle) = 0;              // 17
  virtual HRESULT SetDraftAngle(VARIANT_BOOL forward, double angle) = 0;               // 18
  virtual HRESULT Unused19() = 0;                                                      // 19
  // Opens the definition's references for reading; *granted -1 when it did. Every access must
  // be closed by ReleaseSelectionAccess (the document counts the open ones).
  virtual HRESULT AccessSelections(IModelDoc2* document, IComponent2* component,
                                   VARIANT_BOOL* granted) = 0;                         // 20
  virtual HRESULT ReleaseSelectionAccess() = 0;                                        // 21
  virtual HRESULT Unused22() = 0;
  virtual HRESULT Unused23() = 0;
  virtual HRESULT Unused24() = 0;
  virtual HRESULT Unused25() = 0;
  virtual HRESULT Unused26() = 0;
  virtual HRESULT Unused27() = 0;
  virtual HRESULT Unused28() = 0;
  virtual HRESULT Unused29() = 0;
  virtual HRESULT GetSideFlag(VARIANT_BOOL* flag) = 0;                                 // 30
  virtual HRESULT SetSideFlag(VARIANT_BOOL flag) = 0;                                  // 31
  virtual HRESULT GetBothDirections(VARIANT_BOOL* both) = 0;                           // 32
  virtual HRESULT SetBothDirections(VARIANT_BOOL both) = 0;                            // 33
  virtual HRESULT GetReverseDirection(VARIANT_BOOL* reversed) = 0;                     // 34
  virtual HRESULT SetReverseDirection(VARIANT_BOOL reversed) = 0;                      // 35
  virtual HRESULT IsBoss(VARIANT_BOOL* boss) = 0;                                      // 36
  virtual HRESULT IsThin(VARIANT_BOOL* thin) = 0;                                      // 37
  virtual HRESULT IsBaseExtrusion(VARIANT_BOOL* base) = 0;                             // 38
  virtual HRESULT GetThinType(long* type) = 0;                                         // 39
  virtual HRESULT SetThinType(long type) = 0;                                          // 40
  virtual HRESULT GetCapEnds(VARIANT_BOOL* cap) = 0;                                   // 41
  virtual HRESULT SetCapEnds(VARIANT_BOOL cap) = 0;                                    // 42
  virtual HRESULT GetCapThickness(double* thickness) = 0;                              // 43
  virtual HRESULT SetCapThickness(double thickness) = 0;                               // 44
  virtual HRESULT GetMerge(VARIANT_BOOL* merge) = 0;                                   // 45
  virtual HRESULT SetMerge(VARIANT_BOOL merge) = 0;                                    // 46
  virtual HRESULT GetScopeFlag(VARIANT_BOOL* scope) = 0;                               // 47
  virtual HRESULT Unused48() = 0;
  virtual HRESULT Unused49() = 0;
  virtual HRESULT Unused50() = 0;
  virtual HRESULT Unused51() = 0;
  virtual HRESULT Unused52() = 0;
  virtual HRESULT GetScopeBodyCount(long* count) = 0;                                  // 53
  virtual HRESULT Unused54() = 0;
  virtual HRESULT Unused55() = 0;
  virtual HRESULT GetOffsetFlagB(VARIANT_BOOL forward, VARIANT_BOOL* flag) = 0;        // 56
  virtual HRESULT SetOffsetFlagB(VARIANT_BOOL forward, VARIANT_BOOL flag) = 0;         // 57
  virtual HRESULT GetOffsetFlagA(VARIANT_BOOL forward, VARIANT_BOOL* flag) = 0;        // 58
  virtual HRESULT SetOffsetFlagA(VARIANT_BOOL forward, VARIANT_BOOL flag) = 0;         // 59
  // The entity an end condition 3, 4, 5 or 7 runs to: *kind (left when none) and the entity
  // (null when none). forward: 1 or 0.
  virtual HRESULT GetEndReference(long forward, long* kind, IDispatch** entity) = 0;   // 60
  virtual HRESULT Unused61() = 0;
  virtual HRESULT Unused62() = 0;
  virtual HRESULT Unused63() = 0;
  // The number of closed profiles of the profile sketch.
  virtual HRESULT GetContourCount(long* count) = 0;                                    // 64
  virtual HRESULT Unused65() = 0;
  virtual HRESULT Unused66() = 0;
  virtual HRESULT GetReferencePair(IDispatch** a, long* typeA, IDispatch** b, long* typeB,
                                   long* count) = 0;                                   // 67
  virtual HRESULT Unused68() = 0;
  virtual HRESULT GetCornerFlag(VARIANT_BOOL* corner) = 0;                             // 69
  virtual HRESULT GetCornerRadius(double* radius) = 0;                                 // 70
  virtual HRESULT Unused71() = 0;
  // 0 sketch plane, 1 surface or face, 2 vertex, 3 offset.
  virtual HRESULT GetStartCondition(long* condition) = 0;                              // 72
  virtual HRESULT Unused73() = 0;
  virtual HRESULT GetStartReference(IDispatch** entity, long* type) = 0;               // 74
  virtual HRESULT Unused75() = 0;
  virtual HRESULT GetStartOffset(double* offset) = 0;                                  // 76
  virtual HRESULT Unused77() = 0;
  virtual HRESULT GetStartOffsetReversed(VARIANT_BOOL* reversed) = 0;                  // 78
};

// Revolutions (Revolution, RevolutionThin, RevCut, RevCutThin). Revolve types: 0 one
// direction, 1 mid plane, 2 two directions.
struct IRevolveFeatureData2 : IDispatch {
  HALVORY_IID("{E055F0ED-DB3E-4528-A982-D66D289190A0}")
  virtual HRESULT GetAngle(VARIANT_BOOL forward, double* angle) = 0;                   // 7
  virtual HRESULT SetAngle(VARIANT_BOOL forward, double angle) = 0;                    // 8
  virtual HRESULT GetWallThickness(VARIANT_BOOL forward, double* thickness) = 0;       // 9
  virtual HRESULT SetWallThickness(VARIANT_BOOL forward, double thickness) = 0;        // 10
  virtual HRESULT GetRevolveType(long* type) = 0;                                      // 11
  virtual HRESULT SetRevolveType(long type) = 0;                                       // 12
  virtual HRESULT GetReverseDirection(VARIANT_BOOL* reversed) = 0;                     // 13
  virtual HRESULT SetReverseDirection(VARIANT_BOOL reversed) = 0;                      // 14
  virtual HRESULT IsBoss(VARIANT_BOOL* boss) = 0;                                      // 15
  virtual HRESULT IsThin(VARIANT_BOOL* thin) = 0;                                      // 16
  virtual HRESULT GetThinType(long* type) = 0;                                         // 17
  virtual HRESULT SetThinType(long type) = 0;                                          // 18
  virtual HRESULT GetMerge(VARIANT_BOOL* merge) = 0;                                   // 19
  virtual HRESULT SetMerge(VARIANT_BOOL merge) = 0;                                    // 20
  virtual HRESULT GetScopeFlag(VARIANT_BOOL* scope) = 0;                               // 21
  virtual HRESULT Unused22() = 0;
  virtual HRESULT Unused23() = 0;
  virtual HRESULT Unused24() = 0;
  virtual HRESULT Unused25() = 0;
  virtual HRESULT Unused26() = 0;
  virtual HRESULT GetScopeBodyCount(long* count) = 0;                                  // 27
  virtual HRESULT Unused28() = 0;
  virtual HRESULT Unused29() = 0;
  virtual HRESULT Unused30() = 0;
  virtual HRESULT AccessSelections(IModelDoc2* document, IComponent2* component,
                                   VARIANT_BOOL* granted) = 0;                         // 31
  virtual HRESULT ReleaseSelectionAccess() = 0;                                        // 32
  virtual HRESULT Unused33() = 0;
  virtual HRESULT Unused34() = 0;
  virtual HRESULT Unused35() = 0;
  virtual HRESULT Unused36() = 0;
  virtual HRESULT Unused37() = 0;
  // The line the feature turns about: a sketch segment (ISketchSegment), null when none.
  virtual HRESULT GetAxis(IUnknown** axis) = 0;                                        // 38
  virtual HRESULT Unused39() = 0;
  // The axis's selection type: 10 a sketch segment (left when there is no axis).
  virtual HRESULT GetAxisType(long* type) = 0;                                         // 40
};
