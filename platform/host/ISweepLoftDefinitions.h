// Definition interfaces of sweeps (Sweep, SweepCut and their thin kinds) and lofts (Blend,
// BlendCut and their thin kinds). Conventions as in IFeatureDefinitions.h: methods keep their
// positions (a dispatch interface's first own method is 7), flags are host booleans (non-zero is
// true), lengths are metres and angles radians. Entities handed out are one reference each;
// arrays are filled up to the count given (S_FALSE when fewer exist).
#pragma once

#include "platform/com/ComBase.h"
#include "platform/com/Dispatch.h"

struct IModelDoc2;
struct IComponent2;

// Thin walls of sweeps and lofts. Wall types: 0 one side (outside the profile), 1 one side
// reversed (inside), 2 centred on the profile, 3 both sides ("first" outside, the second wall
// inside). The first wall thickness is asked with side 1, the second with side 0.
//
// Sweeps. Twist types: 0 follow the path, 1 keep the normal constant, 2 follow the path and the
// first guide, 3 follow both guides, 8 twist by an angle along the path, 9 twist by turns (the
// angle then counts whole turns of 2 pi). End tangency types: 0 none, 1 normal to the profile,
// 2 along a direction reference, 3 all faces. Path alignment: 0 none, 2 along a direction
// reference, 3 the minimum twist.
struct ISweepFeatureData : IDispatch {
  HALVORY_IID("{07799F9D-7E4F-40DE-87AE-AEBAABA6A3BC}")
  // 1 when the definition is complete (a profile and a path), 0 otherwise.
  virtual HRESULT GetDefinitionState(long* state) = 0;                                  // 7
  // The profile sketch's feature (IFeature); S_FALSE and null without one.
  virtual HRESULT GetProfile(IUnknown** feature) = 0;                                   // 8
  // The path sketch's feature (IFeature); S_FALSE and null without one.
  virtual HRESULT GetPath(IUnknown** feature) = 0;                                      // 9
  // The path's selection type (9 a sketch, 1 an edge).
  virtual HRESULT GetPathType(long* type) = 0;                                          // 10
  virtual HRESULT GetGuideCurveCount(short* count) = 0;                                 // 11
  virtual HRESULT GetGuideCurves(long count, IUnknown** guides) = 0;                    // 12
  // The selection type of each guide (9 a sketch, 1 an edge).
  virtual HRESULT GetGuideCurveTypes(long count, int* types) = 0;                       // 13
  virtual HRESULT GetTwistType(short* type) = 0;                                        // 14
  virtual HRESULT SetTwistType(short type) = 0;                                         // 15
  virtual HRESULT GetTwistAngle(double* angle) = 0;                                     // 16
  virtual HRESULT GetMaintainTangency(VARIANT_BOOL* on) = 0;                            // 17
  virtual HRESULT SetMaintainTangency(VARIANT_BOOL on) = 0;                             // 18
  virtual HRESULT GetAdvancedSmoothing(VARIANT_BOOL* on) = 0;                           // 19
  virtual HRESULT SetAdvancedSmoothing(VARIANT_BOOL on) = 0;                            // 20
  // Guides whose faces merge where they are smooth (asked only of sweeps with guides).
  virtual HRESULT GetMergeSmoothFaces(VARIANT_BOOL* on) = 0;                            // 21
  virtual HRESULT GetPathAlignmentType(long* type) = 0;                                 // 22
  virtual HRESULT GetStartTangencyType(short* type) = 0;                                // 23
  virtual HRESULT SetStartTangencyType(short type) = 0;                                 // 24
  virtual HRESULT GetEndTangencyType(short* type) = 0;                                  // 25
  virtual HRESULT SetEndTangencyType(short type) = 0;                                   // 26
  virtual HRESULT GetThinFeature(VARIANT_BOOL* thin) = 0;                               // 27
  virtual HRESULT GetThinWallType(short* type) = 0;                                     // 28
  virtual HRESULT SetThinWallType(short type) = 0;                                      // 29
  virtual HRESULT GetWallThickness(VARIANT_BOOL side1, double* thickness) = 0;          // 30
  virtual HRESULT SetWallThickness(VARIANT_BOOL side1, double thickness) = 0;           // 31
  // The result merges with the body.
  virtual HRESULT GetMerge(VARIANT_BOOL* merge) = 0;                                    // 32
  // The sweep works on the bodies it selects only (the scope).
  virtual HRESULT GetFeatureScope(VARIANT_BOOL* scope) = 0;                             // 33
  virtual HRESULT SetFeatureScope(VARIANT_BOOL scope) = 0;                              // 34
  // The sweep follows edges tangent to the path (asked when the path or a guide is an edge).
  virtual HRESULT GetTangentPropagation(VARIANT_BOOL* on) = 0;                          // 35
  virtual HRESULT SetTangentPropagation(VARIANT_BOOL on) = 0;                           // 36
  // The direction references: of the start (which 0), the end (1), the path alignment (2);
  // S_FALSE and null for none.
  virtual HRESULT GetDirectionReference(long which, IUnknown** entity) = 0;            // 37
  // The scope's bodies: all selected automatically, and how many it names.
  virtual HRESULT GetAutoSelect(VARIANT_BOOL* all) = 0;                                 // 38
  virtual HRESULT GetScopeBodyCount(long* count) = 0;                                   // 39
  virtual HRESULT AccessSelections(IModelDoc2* document, IComponent2* component,
                                   VARIANT_BOOL* granted) = 0;                          // 40
  virtual HRESULT ReleaseSelectionAccess() = 0;                                         // 41
  // A boss ("Sweep") answers on, a cut ("SweepCut") off.
  virtual HRESULT IsBoss(VARIANT_BOOL* boss) = 0;                                       // 42
  virtual HRESULT SetMerge(VARIANT_BOOL merge) = 0;                                     // 43
};

// Lofts. End constraints: 0 none, 1 direction vector, 2 normal to the profile, 3 tangent to the
// face, 4 curvature to the face. Guide influence: 0 to the next guide, 1 to the next sharp
// edge, 2 to the next edge, 3 global. Guide kinds are selection types (9 a sketch, 1 an edge).
struct ILoftFeatureData : IDispatch {
  HALVORY_IID("{EE8D87FE-5202-45E9-8E5C-91084C134168}")
  virtual HRESULT GetMerge(VARIANT_BOOL* merge) = 0;                                    // 7
  virtual HRESULT GetThinFeature(VARIANT_BOOL* thin) = 0;                               // 8
  virtual HRESULT GetMaintainTangency(VARIANT_BOOL* on) = 0;                            // 9
  virtual HRESULT SetMaintainTangency(VARIANT_BOOL on) = 0;                             // 10
  // The loft runs from the last section back to the first (three sections or more).
  virtual HRESULT GetClose(VARIANT_BOOL* closed) = 0;                                   // 11
  virtual HRESULT SetClose(VARIANT_BOOL closed) = 0;                                    // 12
  virtual HRESULT GetFeatureScope(VARIANT_BOOL* scope) = 0;                             // 13
  virtual HRESULT SetFeatureScope(VARIANT_BOOL scope) = 0;                              // 14
  virtual HRESULT GetThinWallType(short* type) = 0;                                     // 15
  virtual HRESULT SetThinWallType(short type) = 0;                                      // 16
  virtual HRESULT GetWallThickness(VARIANT_BOOL side1, double* thickness) = 0;          // 17
  virtual HRESULT SetWallThickness(VARIANT_BOOL side1, double thickness) = 0;           // 18
  // The constraint of an end (start 1, end 0) and the values that go with constraints 1 to 4:
  // the tangent length and whether it applies to all of the section's edges.
  virtual HRESULT GetEndConstraint(VARIANT_BOOL start, short* type) = 0;                // 19
  virtual HRESULT SetEndConstraint(VARIANT_BOOL start, short type) = 0;                 // 20
  virtual HRESULT GetTangentLength(VARIANT_BOOL start, double* length) = 0;             // 21
  virtual HRESULT SetTangentLength(VARIANT_BOOL start, double length) = 0;              // 22
  virtual HRESULT GetApplyToAll(VARIANT_BOOL start, short* all) = 0;                    // 23
  virtual HRESULT SetApplyToAll(VARIANT_BOOL start, short all) = 0;                     // 24
  // The end's tangency reversed (asked for constraints other than 0).
  virtual HRESULT GetEndReversed(VARIANT_BOOL start, VARIANT_BOOL* reversed) = 0;       // 25
  // The direction angle of constraints 1 and 2, and whether it is reversed.
  virtual HRESULT GetDirectionAngle(VARIANT_BOOL start, double* angle) = 0;             // 26
  virtual HRESULT GetDirectionAngleReversed(VARIANT_BOOL start, VARIANT_BOOL* reversed) = 0;  // 27
  // The end's direction reference; S_FALSE and null for none.
  virtual HRESULT GetDirectionReference(VARIANT_BOOL start, IUnknown** entity) = 0;    // 28
  virtual HRESULT GetSectionCount(short* count) = 0;                                    // 29
  // The sections' sketch features (IFeature), first to last.
  virtual HRESULT GetSections(long count, IUnknown** sections) = 0;                     // 30
  virtual HRESULT GetGuideCurveCount(short* count) = 0;                                 // 31
  virtual HRESULT GetGuideCurves(long count, IUnknown** guides) = 0;                    // 32
  // The tangency type of guide `index` (from 1), as the end constraints; 0 beyond the guides.
  virtual HRESULT GetGuideTangencyType(short index, short* type) = 0;                   // 33
  virtual HRESULT GetGuideCurveKinds(long count, int* kinds) = 0;                       // 34
  virtual HRESULT GetGuideInfluence(long* influence) = 0;                               // 35
  // The centre line the sections follow, and the number of intermediate sections along it;
  // S_FALSE and null for none.
  virtual HRESULT GetCenterLine(IUnknown** entity) = 0;                                 // 36
  virtual HRESULT GetCenterLineSections(double* sections) = 0;                          // 37
  virtual HRESULT GetAutoSelect(VARIANT_BOOL* all) = 0;                                 // 38
  virtual HRESULT GetScopeBodyCount(long* count) = 0;                                   // 39
  virtual HRESULT AccessSelections(IModelDoc2* document, IComponent2* component,
                                   VARIANT_BOOL* granted) = 0;                          // 40
  virtual HRESULT ReleaseSelectionAccess() = 0;                                         // 41
  // A boss ("Blend") answers on, a cut ("BlendCut") off.
  virtual HRESULT IsBoss(VARIANT_BOOL* boss) = 0;                                       // 42
  virtual HRESULT SetMerge(VARIANT_BOOL merge) = 0;                                     // 43
};
