// The definition interfaces of sheet-metal features (IFeature::GetDefinition answers them
// besides IFeatureData). Positions as in IFeatureDefinitions.h: position 7 is the first own
// method. Direction arguments are host booleans: non-zero direction 1, 0 direction 2.
//
// Bend allowances: a definition hands out its allowance as a separate IBendAllowance object
// holding a copy of its values (type 1 bend table: the table's name; 2 K-factor; 3 bend
// allowance, a length; 4 bend deduction, a length); SetBendAllowance takes such an object back
// into the definition (ModifyDefinition then applies it).
#pragma once

#include "platform/com/ComBase.h"
#include "platform/com/Dispatch.h"

struct IModelDoc2;
struct IComponent2;

struct IBendAllowance : IDispatch {
  HALVORY_IID("{AE1084B6-312D-44C5-9452-6104C2D8A584}")
  virtual HRESULT GetType(long* type) = 0;                                             // 7
  virtual HRESULT SetType(long type) = 0;                                              // 8
  virtual HRESULT GetBendTable(BSTR* table) = 0;                                       // 9
  virtual HRESULT SetBendTable(BSTR table) = 0;                                        // 10
  virtual HRESULT GetKFactor(double* k) = 0;                                           // 11
  virtual HRESULT SetKFactor(double k) = 0;                                            // 12
  virtual HRESULT GetBendAllowance(double* length) = 0;                                // 13
  virtual HRESULT SetBendAllowance(double length) = 0;                                 // 14
  virtual HRESULT GetBendDeduction(double* length) = 0;                                // 15
  virtual HRESULT SetBendDeduction(double length) = 0;                                 // 16
};

// The sheet-metal feature ("SheetMetal"): the part's bend radius, thickness, allowance and
// automatic relief (types 1 rectangular, 2 tear, 3 obround; the ratio for 1 and 3).
struct ISheetMetalFeatureData : IDispatch {
  HALVORY_IID("{2F6C1E88-F2D6-11D4-AED5-00C04FA0AC51}")
  virtual HRESULT GetBendRadius(double* radius) = 0;                                   // 7
  virtual HRESULT SetBendRadius(double radius) = 0;                                    // 8
  virtual HRESULT GetThickness(double* thickness) = 0;                                 // 9
  virtual HRESULT GetBendAllowance(IBendAllowance** allowance) = 0;                    // 10
  virtual HRESULT SetBendAllowance(IBendAllowance* allowance) = 0;                     // 11
  virtual HRESULT GetUseAutoRelief(VARIANT_BOOL* relief) = 0;                          // 12
  virtual HRESULT SetUseAutoRelief(VARIANT_BOOL relief) = 0;                           // 13
  virtual HRESULT GetAutoReliefType(long* type) = 0;                                   // 14
  virtual HRESULT SetAutoReliefType(long type) = 0;                                    // 15
  virtual HRESULT GetReliefRatio(double* ratio) = 0;                                   // 16
  virtual HRESULT SetReliefRatio(double ratio) = 0;                                    // 17
  virtual HRESULT AccessSelections(IModelDoc2* document, IComponent2* component,
                                   VARIANT_BOOL* granted) = 0;                         // 18
  virtual HRESULT ReleaseSelectionAccess() = 0;                                        // 19
  // The fixed face of the sheet; S_FALSE and null: none chosen.
  virtual HRESULT GetFixedReference(IUnknown** entity) = 0;                            // 20
};

// Base flanges ("SMBaseFlange"). End conditions: 1 blind, 2 up to vertex, 3 up to surface (a
// plane square to the extent), 4 offset from surface, 5 mid plane (direction 1 only).
struct IBaseFlangeFeatureData : IDispatch {
  HALVORY_IID("{C61E9DD6-0813-11D5-AEDD-00C04FA0AC51}")
  virtual HRESULT GetBendRadius(double* radius) = 0;                                   // 7
  virtual HRESULT SetBendRadius(double radius) = 0;                                    // 8
  virtual HRESULT GetThickness(double* thickness) = 0;                                 // 9
  virtual HRESULT SetThickness(double thickness) = 0;                                  // 10
  // The material lies to the right of the profile's lines (else to their left).
  virtual HRESULT GetReverseThickness(VARIANT_BOOL* reversed) = 0;                     // 11
  virtual HRESULT SetReverseThickness(VARIANT_BOOL reversed) = 0;                      // 12
  virtual HRESULT GetDirectionCount(long* count) = 0;                                  // 13
  virtual HRESULT SetDirectionCount(long count) = 0;                                   // 14
  virtual HRESULT GetEndCondition(VARIANT_BOOL direction1, long* condition) = 0;       // 15
  virtual HRESULT SetEndCondition(VARIANT_BOOL direction1, long condition) = 0;        // 16
  virtual HRESULT GetDepth(VARIANT_BOOL direction1, double* depth) = 0;                // 17
  virtual HRESULT SetDepth(VARIANT_BOOL direction1, double depth) = 0;                 // 18
  virtual HRESULT GetReverseDirection(VARIANT_BOOL* reversed) = 0;                     // 19
  virtual HRESULT SetReverseDirection(VARIANT_BOOL reversed) = 0;                      // 20
  virtual HRESULT GetOffsetReversed(VARIANT_BOOL direction1, VARIANT_BOOL* reversed) = 0;  // 21
  virtual HRESULT SetOffsetReversed(VARIANT_BOOL direction1, VARIANT_BOOL reversed) = 0;   // 22
  virtual HRESULT AccessSelections(IModelDoc2* document, IComponent2* component,
                                   VARIANT_BOOL* granted) = 0;                         // 23
  virtual HRESULT ReleaseSelectionAccess() = 0;                                        // 24
  // The entity an end condition 2 to 4 runs to and its kind (1 vertex, 2 edge, 3 face); none
  // (S_FALSE, null; the kind left) for the other conditions.
  virtual HRESULT GetEndReference(VARIANT_BOOL direction1, IUnknown** entity) = 0;     // 25
  virtual HRESULT GetEndReferenceType(VARIANT_BOOL direction1, long* type) = 0;        // 26
  // The number of bends the profile's corners make.
  virtual HRESULT GetBendCount(long* count) = 0;                                       // 27
};

// Edge flanges ("EdgeFlange"). Length options: 1 from the outer virtual sharp, 2 from the inner.
struct IEdgeFlangeFeatureData : IDispatch {
  HALVORY_IID("{B58E432A-09C8-11D5-AEDD-00C04FA0AC51}")
  virtual HRESULT GetUseDefaultRadius(VARIANT_BOOL* useDefault) = 0;                   // 7
  virtual HRESULT SetUseDefaultRadius(VARIANT_BOOL useDefault) = 0;                    // 8
  virtual HRESULT GetBendRadius(double* radius) = 0;                                   // 9
  virtual HRESULT SetBendRadius(double radius) = 0;                                    // 10
  virtual HRESULT GetGapDistance(double* gap) = 0;                                     // 11
  virtual HRESULT SetGapDistance(double gap) = 0;                                      // 12
  virtual HRESULT GetEndCondition(long* condition) = 0;                                // 13
  virtual HRESULT SetEndCondition(long condition) = 0;                                 // 14
  virtual HRESULT GetLength(double* length) = 0;                                       // 15
  virtual HRESULT SetLength(double length) = 0;                                        // 16
  virtual HRESULT GetLengthOption(long* option) = 0;                                   // 17
  virtual HRESULT SetLengthOption(long option) = 0;                                    // 18
  // The flange bends to the other side of the sheet.
  virtual HRESULT GetFlipDirection(VARIANT_BOOL* flipped) = 0;                         // 19
  virtual HRESULT SetFlipDirection(VARIANT_BOOL flipped) = 0;                          // 20
  virtual HRESULT GetPosition(long* position) = 0;                                     // 21
  virtual HRESULT SetPosition(long position) = 0;                                      // 22
  virtual HRESULT GetAngle(double* angle) = 0;                                         // 23
  virtual HRESULT SetAngle(double angle) = 0;                                          // 24
  virtual HRESULT AccessSelections(IModelDoc2* document, IComponent2* component,
                                   VARIANT_BOOL* granted) = 0;                         // 25
  virtual HRESULT ReleaseSelectionAccess() = 0;                                        // 26
  // The edge of the sheet the flange is bent off (IEdge): where the inner face of its bend
  // meets the sheet; S_FALSE and null when the flange was not made.
  virtual HRESULT GetAttachedEntity(IUnknown** entity) = 0;                            // 27
  virtual HRESULT GetUseDefaultAllowance(VARIANT_BOOL* useDefault) = 0;                // 28
  virtual HRESULT SetUseDefaultAllowance(VARIANT_BOOL useDefault) = 0;                 // 29
  virtual HRESULT GetBendAllowance(IBendAllowance** allowance) = 0;                    // 30
  virtual HRESULT SetBendAllowance(IBendAllowance* allowance) = 0;                     // 31
  // The end condition runs from the other side of its reference.
  virtual HRESULT GetEndReversed(VARIANT_BOOL* reversed) = 0;                          // 32
  virtual HRESULT SetEndReversed(VARIANT_BOOL reversed) = 0;                           // 33
  // An offset of the flange from its edge: its end condition (as the flange's), distance and
  // direction. Positions other than 5 (tangent to bend) take one.
  virtual HRESULT GetUseOffset(VARIANT_BOOL* useOffset) = 0;                           // 34
  virtual HRESULT SetUseOffset(VARIANT_BOOL useOffset) = 0;                            // 35
  virtual HRESULT GetOffsetEndCondition(long* condition) = 0;                          // 36
  virtual HRESULT SetOffsetEndCondition(long condition) = 0;                           // 37
  virtual HRESULT GetOffsetDistance(double* distance) = 0;                             // 38
  virtual HRESULT SetOffsetDistance(double distance) = 0;                              // 39
  virtual HRESULT GetOffsetReversed(VARIANT_BOOL* reversed) = 0;                       // 40
  virtual HRESULT SetOffsetReversed(VARIANT_BOOL reversed) = 0;                        // 41
  // The relief at the flange's ends: the sheet-metal feature's automatic relief, else the
  // flange's own: types 1 rectangular, 2 tear (options 1 rip, 2 extend), 3 obround, 4 none,
  // as wide and deep as given or by the ratio.
  virtual HRESULT GetUseDefaultRelief(VARIANT_BOOL* useDefault) = 0;                   // 42
  virtual HRESULT SetUseDefaultRelief(VARIANT_BOOL useDefault) = 0;                    // 43
  virtual HRESULT GetReliefType(long* type) = 0;                                       // 44
  virtual HRESULT SetReliefType(long type) = 0;                                        // 45
  virtual HRESULT GetUseReliefRatio(VARIANT_BOOL* useRatio) = 0;                       // 46
  virtual HRESULT SetUseReliefRatio(VARIANT_BOOL useRatio) = 0;                        // 47
  virtual HRESULT GetReliefRatio(double* ratio) = 0;                                   // 48
  virtual HRESULT SetReliefRatio(double ratio) = 0;                                    // 49
  virtual HRESULT GetReliefWidth(double* width) = 0;                                   // 50
  virtual HRESULT SetReliefWidth(double width) = 0;                                    // 51
  virtual HRESULT GetReliefDepth(double* depth) = 0;                                   // 52
  virtual HRESULT SetReliefDepth(double depth) = 0;                                    // 53
  virtual HRESULT GetTearReliefOption(long* option) = 0;                               // 54
  virtual HRESULT SetTearReliefOption(long option) = 0;                                // 55
  // The entity the end condition runs to, and the one the offset runs to with its kind (as a
  // base flange's end references); none (S_FALSE, null; the kind left) where the condition
  // runs to no entity.
  virtual HRESULT GetEndReference(IUnknown** entity) = 0;                              // 56
  virtual HRESULT GetOffsetReference(IUnknown** entity) = 0;                           // 57
  virtual HRESULT GetOffsetReferenceType(long* type) = 0;                              // 58
};

// Hems ("Hem") along edges of the sheet, each between an end face and a face of the sheet.
// Types: 0 open, 1 closed, 2 tear drop, 3 rolled, 4 double. Position: 0 material inside (the
// hem ends where the edge was), 1 outside (added beyond it). The length is the hem's flat
// return; the gap that of an open hem; angle and radius those of the tear-drop and rolled
// types; the miter gap where hems along several edges meet. The hem's bends are "OneBend"
// sub-features.
struct IHemFeatureData : IDispatch {
  HALVORY_IID("{D1E54427-2421-413F-9EB3-F568A6BF826D}")
  // The hem folds over the other face of the sheet.
  virtual HRESULT GetReverseDirection(VARIANT_BOOL* reversed) = 0;                    // 7
  virtual HRESULT SetReverseDirection(VARIANT_BOOL reversed) = 0;                     // 8
  virtual HRESULT GetPosition(long* position) = 0;                                     // 9
  virtual HRESULT SetPosition(long position) = 0;                                      // 10
  virtual HRESULT GetType(long* type) = 0;                                             // 11
  virtual HRESULT SetType(long type) = 0;                                              // 12
  virtual HRESULT GetAngle(double* angle) = 0;                                         // 13
  virtual HRESULT SetAngle(double angle) = 0;                                          // 14
  virtual HRESULT GetRadius(double* radius) = 0;                                       // 15
  virtual HRESULT SetRadius(double radius) = 0;                                        // 16
  virtual HRESULT GetLength(double* length) = 0;                                       // 17
  virtual HRESULT SetLength(double length) = 0;                                        // 18
  virtual HRESULT GetGap(double* gap) = 0;                                             // 19
  virtual HRESULT SetGap(double gap) = 0;                                              // 20
  virtual HRESULT GetMiterGap(double* gap) = 0;                                        // 21
  virtual HRESULT SetMiterGap(double gap) = 0;                                         // 22
  // The edges hemmed (IEdge), in the definition's order, as the body before the hem has them;
  // arrays are filled up to the count given (S_FALSE when fewer exist).
  virtual HRESULT GetEdgeCount(long* count) = 0;                                       // 23
  virtual HRESULT GetEdges(long count, IUnknown** edges) = 0;                          // 24
  virtual HRESULT AccessSelections(IModelDoc2* document, IComponent2* component,
                                   VARIANT_BOOL* granted) = 0;                         // 25
  virtual HRESULT ReleaseSelectionAccess() = 0;                                        // 26
  virtual HRESULT GetUseDefaultAllowance(VARIANT_BOOL* useDefault) = 0;                // 27
  virtual HRESULT SetUseDefaultAllowance(VARIANT_BOOL useDefault) = 0;                 // 28
  virtual HRESULT GetBendAllowance(IBendAllowance** allowance) = 0;                    // 29
  virtual HRESULT SetBendAllowance(IBendAllowance* allowance) = 0;                     // 30
};

// One bend ("OneBend", "SketchBend" sub-features): the values of the bend its flange made.
// Bend types: 0 edge flange bend, 1 sketched bend, 2 base flange bend.
struct IOneBendFeatureData : IDispatch {
  HALVORY_IID("{0C02AD40-F6E6-11D4-AED6-00C04FA0AC51}")
  virtual HRESULT GetBendType(long* type) = 0;                                         // 7
  virtual HRESULT GetBendAngle(double* angle) = 0;                                     // 8
  virtual HRESULT GetUseDefaultRadius(VARIANT_BOOL* useDefault) = 0;                   // 9
  virtual HRESULT GetBendRadius(double* radius) = 0;                                   // 10
  virtual HRESULT GetBendOrder(long* order) = 0;                                       // 11
  virtual HRESULT GetFlipped(VARIANT_BOOL* flipped) = 0;                               // 12
  virtual HRESULT GetUseDefaultAllowance(VARIANT_BOOL* useDefault) = 0;                // 13
  virtual HRESULT GetBendAllowance(IBendAllowance** allowance) = 0;                    // 14
  // The relief at the bend's ends (edge flanges and sketched bends): the sheet-metal feature's
  // automatic relief, else the bend's own: types 1 rectangular, 2 tear, 3 obround, 4 none, by
  // the ratio or as wide and deep as given. A bend that carries no relief answers E_INVALIDARG.
  virtual HRESULT GetUseDefaultRelief(VARIANT_BOOL* useDefault) = 0;                   // 15
  virtual HRESULT GetReliefType(long* type) = 0;                                       // 16
  virtual HRESULT GetUseReliefRatio(VARIANT_BOOL* useRatio) = 0;                       // 17
  virtual HRESULT GetReliefRatio(double* ratio) = 0;                                   // 18
  virtual HRESULT GetReliefWidth(double* width) = 0;                                   // 19
  virtual HRESULT GetReliefDepth(double* depth) = 0;                                   // 20
  // Base flange bends: the flange's depth runs the other way.
  virtual HRESULT GetReverseDirection(VARIANT_BOOL* reversed) = 0;                     // 21
};

// Miter flanges ("SMMiteredFlange"): a profile swept along edges of the sheet, the flanges
// mitred where they meet. Positions: 1 material inside, 2 material outside, 3 bend outside,
// 4 bend from virtual sharp, 5 tangent to bend. The start and end offsets trim the flange back
// from the ends of its edges; when either is above zero a relief is cut there: types 1
// rectangular, 2 tear, 3 obround, as wide and deep as given or by the ratio. The bends are
// "SketchBend" sub-features.
struct IMiterFlangeFeatureData : IDispatch {
  HALVORY_IID("{E6194F72-0CEC-11D5-AEDD-00C04FA0AC51}")
  virtual HRESULT GetUseDefaultRadius(VARIANT_BOOL* useDefault) = 0;                   // 7
  virtual HRESULT SetUseDefaultRadius(VARIANT_BOOL useDefault) = 0;                    // 8
  virtual HRESULT GetBendRadius(double* radius) = 0;                                   // 9
  virtual HRESULT SetBendRadius(double radius) = 0;                                    // 10
  virtual HRESULT GetPosition(long* position) = 0;                                     // 11
  virtual HRESULT SetPosition(long position) = 0;                                      // 12
  // The flange lies on the other side of its edges.
  virtual HRESULT GetReverseDirection(VARIANT_BOOL* reversed) = 0;                     // 13
  virtual HRESULT SetReverseDirection(VARIANT_BOOL reversed) = 0;                      // 14
  // The gap between the mitred ends.
  virtual HRESULT GetGapDistance(double* gap) = 0;                                     // 15
  virtual HRESULT SetGapDistance(double gap) = 0;                                      // 16
  virtual HRESULT GetStartOffset(double* offset) = 0;                                  // 17
  virtual HRESULT SetStartOffset(double offset) = 0;                                   // 18
  virtual HRESULT GetEndOffset(double* offset) = 0;                                    // 19
  virtual HRESULT SetEndOffset(double offset) = 0;                                     // 20
  virtual HRESULT GetReliefType(long* type) = 0;                                       // 21
  virtual HRESULT SetReliefType(long type) = 0;                                        // 22
  virtual HRESULT GetUseReliefRatio(VARIANT_BOOL* useRatio) = 0;                       // 23
  virtual HRESULT SetUseReliefRatio(VARIANT_BOOL useRatio) = 0;                        // 24
  virtual HRESULT GetReliefWidth(double* width) = 0;                                   // 25
  virtual HRESULT SetReliefWidth(double width) = 0;                                    // 26
  virtual HRESULT GetReliefDepth(double* depth) = 0;                                   // 27
  virtual HRESULT SetReliefDepth(double depth) = 0;                                    // 28
  virtual HRESULT GetReliefRatio(double* ratio) = 0;                                   // 29
  virtual HRESULT SetReliefRatio(double ratio) = 0;                                    // 30
  // The edges the flange runs along (IEdge), as the body before it has them; arrays are
  // filled up to the count given (S_FALSE when fewer exist).
  virtual HRESULT GetEdgeCount(long* count) = 0;                                       // 31
  virtual HRESULT GetEdges(long count, IUnknown** edges) = 0;                          // 32
  virtual HRESULT AccessSelections(IModelDoc2* document, IComponent2* component,
                                   VARIANT_BOOL* granted) = 0;                         // 33
  virtual HRESULT ReleaseSelectionAccess() = 0;                                        // 34
  // The relief is the feature's own (else the sheet-metal feature's automatic relief).
  virtual HRESULT GetUseCustomRelief(VARIANT_BOOL* custom) = 0;                        // 35
  virtual HRESULT SetUseCustomRelief(VARIANT_BOOL custom) = 0;                         // 36
  virtual HRESULT GetUseDefaultAllowance(VARIANT_BOOL* useDefault) = 0;                // 37
  virtual HRESULT SetUseDefaultAllowance(VARIANT_BOOL useDefault) = 0;                 // 38
  virtual HRESULT GetBendAllowance(IBendAllowance** allowance) = 0;                    // 39
  virtual HRESULT SetBendAllowance(IBendAllowance* allowance) = 0;                     // 40
  // The relief is the sheet-metal feature's automatic one: the negation of the custom flag.
  virtual HRESULT GetUseDefaultRelief(VARIANT_BOOL* useDefault) = 0;                   // 41
  virtual HRESULT SetUseDefaultRelief(VARIANT_BOOL useDefault) = 0;                    // 42
};

// Sketched bends ("SM3dBend"): a bend along the line of a sketch on a flat of the sheet.
// Positions: 1 bend centre line, 2 material inside, 3 material outside, 4 bend outside. The
// bend is a "OneBend" sub-feature.
struct ISketchedBendFeatureData : IDispatch {
  HALVORY_IID("{A4D90A70-0DA5-11D5-AEDD-00C04FA0AC51}")
  virtual HRESULT GetPosition(long* position) = 0;                                     // 7
  virtual HRESULT SetPosition(long position) = 0;                                      // 8
  // The bend turns away from the sketch's normal.
  virtual HRESULT GetReverseDirection(VARIANT_BOOL* reversed) = 0;                     // 9
  virtual HRESULT SetReverseDirection(VARIANT_BOOL reversed) = 0;                      // 10
  virtual HRESULT GetAngle(double* angle) = 0;                                         // 11
  virtual HRESULT SetAngle(double angle) = 0;                                          // 12
  virtual HRESULT GetUseDefaultRadius(VARIANT_BOOL* useDefault) = 0;                   // 13
  virtual HRESULT SetUseDefaultRadius(VARIANT_BOOL useDefault) = 0;                    // 14
  virtual HRESULT GetBendRadius(double* radius) = 0;                                   // 15
  virtual HRESULT SetBendRadius(double radius) = 0;                                    // 16
  virtual HRESULT GetUseDefaultAllowance(VARIANT_BOOL* useDefault) = 0;                // 17
  virtual HRESULT SetUseDefaultAllowance(VARIANT_BOOL useDefault) = 0;                 // 18
  virtual HRESULT GetBendAllowance(IBendAllowance** allowance) = 0;                    // 19
  virtual HRESULT SetBendAllowance(IBendAllowance* allowance) = 0;                     // 20
  virtual HRESULT AccessSelections(IModelDoc2* document, IComponent2* component,
                                   VARIANT_BOOL* granted) = 0;                         // 21
  virtual HRESULT ReleaseSelectionAccess() = 0;                                        // 22
  // The face of the sheet that stays in place (IFace2) and a point of it; S_FALSE, null and
  // the point left when there is none.
  virtual HRESULT GetFixedEntity(IUnknown** entity, double* x, double* y, double* z) = 0;  // 23
};

// Jogs ("Jog"): two opposite bends along the line of a sketch on a flat of the sheet, moving
// the part beyond the line by the offset. End conditions: 1 blind (the one made), 2 up to
// vertex, 3 up to surface, 4 offset from surface. Offset dimensions: 1 outside offset, 2 inside
// offset, 3 overall. Positions as a sketched bend's. The bends are "OneBend" sub-features.
struct IJogFeatureData : IDispatch {
  HALVORY_IID("{C75CA537-4ABA-44F3-AC3B-73D5DCD0C834}")
  virtual HRESULT GetUseDefaultRadius(VARIANT_BOOL* useDefault) = 0;                   // 7
  virtual HRESULT SetUseDefaultRadius(VARIANT_BOOL useDefault) = 0;                    // 8
  virtual HRESULT GetEndCondition(long* condition) = 0;                                // 9
  virtual HRESULT SetEndCondition(long condition) = 0;                                 // 10
  // The jog moves the part against the sketch's normal.
  virtual HRESULT GetReverseDirection(VARIANT_BOOL* reversed) = 0;                     // 11
  virtual HRESULT SetReverseDirection(VARIANT_BOOL reversed) = 0;                      // 12
  virtual HRESULT GetBendRadius(double* radius) = 0;                                   // 13
  virtual HRESULT SetBendRadius(double radius) = 0;                                    // 14
  virtual HRESULT GetOffset(double* offset) = 0;                                       // 15
  virtual HRESULT SetOffset(double offset) = 0;                                        // 16
  virtual HRESULT GetOffsetDimension(long* dimension) = 0;                             // 17
  virtual HRESULT SetOffsetDimension(long dimension) = 0;                              // 18
  virtual HRESULT GetFixedProjectedLength(VARIANT_BOOL* fixed) = 0;                    // 19
  virtual HRESULT SetFixedProjectedLength(VARIANT_BOOL fixed) = 0;                     // 20
  virtual HRESULT GetPosition(long* position) = 0;                                     // 21
  virtual HRESULT SetPosition(long position) = 0;                                      // 22
  virtual HRESULT GetAngle(double* angle) = 0;                                         // 23
  virtual HRESULT SetAngle(double angle) = 0;                                          // 24
  // End condition 4: the offset runs the other way from its surface.
  virtual HRESULT GetOffsetReversed(VARIANT_BOOL* reversed) = 0;                       // 25
  virtual HRESULT SetOffsetReversed(VARIANT_BOOL reversed) = 0;                        // 26
  virtual HRESULT GetUseDefaultAllowance(VARIANT_BOOL* useDefault) = 0;                // 27
  virtual HRESULT SetUseDefaultAllowance(VARIANT_BOOL useDefault) = 0;                 // 28
  virtual HRESULT GetBendAllowance(IBendAllowance** allowance) = 0;                    // 29
  virtual HRESULT SetBendAllowance(IBendAllowance* allowance) = 0;                     // 30
  virtual HRESULT AccessSelections(IModelDoc2* document, IComponent2* component,
                                   VARIANT_BOOL* granted) = 0;                         // 31
  virtual HRESULT ReleaseSelectionAccess() = 0;                                        // 32
  // The face of the sheet the jog's sketch lies on (IFace2); S_FALSE and null when none.
  virtual HRESULT GetFace(IUnknown** face) = 0;                                        // 33
  // The entity an end condition 2 to 4 runs to and its kind (as a base flange's); none for
  // blind (S_FALSE, null).
  virtual HRESULT GetEndReference(IUnknown** entity) = 0;                              // 34
  virtual HRESULT GetEndReferenceType(long* type) = 0;                                 // 35
  // The point on the side of the line that stays in place, in sketch coordinates: an array
  // variant of three doubles; S_FALSE and VT_EMPTY when the jog keeps none.
  virtual HRESULT GetJogPoint(VARIANT* point) = 0;                                     // 36
};

// The two whole-part bend features: bends processed ("ProcessBends") and bends flattened
// ("FlattenBends") of a part made as a solid and then converted to sheet metal. Their bends are
// "OneBend" sub-features.
struct IBendsFeatureData : IDispatch {
  HALVORY_IID("{F3BDB64E-F7C6-11D4-AED6-00C04FA0AC51}")
  // The length of the relief cut where a bend meets an unbent edge.
  virtual HRESULT GetReliefLength(double* length) = 0;                                // 7
  // Relief cuts are made where a bend needs one.
  virtual HRESULT GetUseAutoRelief(VARIANT_BOOL* relief) = 0;                          // 8
  // The bends use the sheet-metal feature's allowance (else the feature's own).
  virtual HRESULT GetUseDefaultAllowance(VARIANT_BOOL* useDefault) = 0;                // 9
  virtual HRESULT GetBendAllowance(IBendAllowance** allowance) = 0;                    // 10
};

// Rips ("Rip"): the gap the rip cuts along its edges; -1 when the rip takes the sheet's default
// gap. Each edge has an option: 0 the rip runs along the edge's first side, 1 its second, 2
// both sides.
struct IRipFeatureData : IDispatch {
  HALVORY_IID("{D3352F26-3333-455E-910B-E0F3A44E76FD}")
  virtual HRESULT GetGap(double* gap) = 0;                                             // 7
  virtual HRESULT SetGap(double gap) = 0;                                              // 8
  // The edges ripped (IEdge), as the body before the rip has them; arrays are filled up to
  // the count given (S_FALSE when fewer exist).
  virtual HRESULT GetEdgeCount(long* count) = 0;                                       // 9
  virtual HRESULT GetEdges(long count, IUnknown** edges) = 0;                          // 10
  // The option of one of the rip's edges; E_INVALIDARG for an edge not ripped.
  virtual HRESULT GetEdgeOption(IUnknown* edge, long* option) = 0;                     // 11
  virtual HRESULT AccessSelections(IModelDoc2* document, IComponent2* component,
                                   VARIANT_BOOL* granted) = 0;                         // 12
  virtual HRESULT ReleaseSelectionAccess() = 0;                                        // 13
};

// Break corners ("BreakCornerFeat"): the break type (1 chamfer, 2 fillet), how its size is
// given (1 a distance, 2 a radius) and the size, on the corner edges and faces it names.
struct IBreakCornerFeatureData : IDispatch {
  HALVORY_IID("{DF91CD7F-F4D5-471A-831B-E201B2C02090}")
  virtual HRESULT GetBreakType(long* type) = 0;                                        // 7
  virtual HRESULT GetSizeOption(long* option) = 0;                                     // 8
  virtual HRESULT GetSize(double* size) = 0;                                           // 9
  virtual HRESULT SetBreakType(long type) = 0;                                         // 10
  virtual HRESULT SetSize(double size) = 0;                                            // 11
  // The edges (IEdge) and faces (IFace2) of the corners, in the definition's order; arrays are
  // filled up to the count given (S_FALSE when fewer exist).
  virtual HRESULT GetEntityCount(long* count) = 0;                                     // 12
  virtual HRESULT GetEntities(long count, IUnknown** entities) = 0;                    // 13
  virtual HRESULT AccessSelections(IModelDoc2* document, IComponent2* component,
                                   VARIANT_BOOL* granted) = 0;                         // 14
  virtual HRESULT ReleaseSelectionAccess() = 0;                                        // 15
};

// Closed corners ("CornerFeat"): the faces of the sheet extended to close the corners they
// make. Types 1 butt, 2 overlap, 3 underlap; the gap between the closed faces; the overlap
// ratio of types 2 and 3; whether the bend region stays open.
struct IClosedCornerFeatureData : IDispatch {
  HALVORY_IID("{2134CBFC-0DDA-11D5-AEDD-00C04FA0AC51}")
  virtual HRESULT GetCornerType(long* type) = 0;                                       // 7
  virtual HRESULT SetCornerType(long type) = 0;                                        // 8
  virtual HRESULT GetGap(double* gap) = 0;                                             // 9
  virtual HRESULT SetGap(double gap) = 0;                                              // 10
  virtual HRESULT GetOverlapRatio(double* ratio) = 0;                                  // 11
  virtual HRESULT SetOverlapRatio(double ratio) = 0;                                   // 12
  virtual HRESULT GetOpenBendRegion(VARIANT_BOOL* open) = 0;                           // 13
  virtual HRESULT SetOpenBendRegion(VARIANT_BOOL open) = 0;                            // 14
  // The faces extended (IFace2), filled up to the count given (S_FALSE when fewer exist).
  virtual HRESULT GetEntityCount(long* count) = 0;                                     // 15
  virtual HRESULT GetEntities(long count, IUnknown** entities) = 0;                    // 16
  virtual HRESULT AccessSelections(IModelDoc2* document, IComponent2* component,
                                   VARIANT_BOOL* granted) = 0;                         // 17
  virtual HRESULT ReleaseSelectionAccess() = 0;                                        // 18
};

// Folds and unfolds ("Fold", "UnFold"): the bend features they fold back or unfold, and the
// face of the sheet that stays in place.
struct IFoldFeatureData : IDispatch {
  HALVORY_IID("{32700A62-0E5C-11D5-AEDD-00C04FA0AC51}")
  // The features (each answering IFeature), filled up to the count given (S_FALSE when fewer
  // exist).
  virtual HRESULT GetFeatureCount(long* count) = 0;                                    // 7
  virtual HRESULT GetFeatures(long count, IUnknown** features) = 0;                    // 8
  // The face that stays in place (IFace2); S_FALSE and null when none is kept.
  virtual HRESULT GetFixedEntity(IUnknown** entity) = 0;                               // 9
  virtual HRESULT AccessSelections(IModelDoc2* document, IComponent2* component,
                                   VARIANT_BOOL* granted) = 0;                         // 10
  virtual HRESULT ReleaseSelectionAccess() = 0;                                        // 11
};

// Lofted bends ("LoftedBend"): a sheet lofted between two open profiles. The thickness, which
// side of the profiles it lies on, and, when the bends are faceted, how the facets are made:
// type 0 a number of bends per transition, 1 a chord tolerance (a length).
struct ILoftedBendFeatureData : IDispatch {
  HALVORY_IID("{619DEE3D-3398-48FE-8818-EDD4169FDDB8}")
  virtual HRESULT GetReverseThickness(VARIANT_BOOL* reversed) = 0;                     // 7
  virtual HRESULT SetReverseThickness(VARIANT_BOOL reversed) = 0;                      // 8
  virtual HRESULT GetThickness(double* thickness) = 0;                                 // 9
  virtual HRESULT SetThickness(double thickness) = 0;                                  // 10
  virtual HRESULT GetFaceted(VARIANT_BOOL* faceted) = 0;                               // 11
  virtual HRESULT SetFaceted(VARIANT_BOOL faceted) = 0;                                // 12
  virtual HRESULT GetFacetType(long* type) = 0;                                        // 13
  virtual HRESULT SetFacetType(long type) = 0;                                         // 14
  virtual HRESULT GetBendCount(long* count) = 0;                                       // 15
  virtual HRESULT SetBendCount(long count) = 0;                                        // 16
  virtual HRESULT GetChordTolerance(double* tolerance) = 0;                            // 17
  virtual HRESULT SetChordTolerance(double tolerance) = 0;                             // 18
  // The profile sketches lofted between (each answering IFeature), filled up to the count
  // given (S_FALSE when fewer exist).
  virtual HRESULT GetReferenceCount(long* count) = 0;                                  // 19
  virtual HRESULT GetReferences(long count, IUnknown** entities) = 0;                  // 20
  virtual HRESULT AccessSelections(IModelDoc2* document, IComponent2* component,
                                   VARIANT_BOOL* granted) = 0;                         // 21
  virtual HRESULT ReleaseSelectionAccess() = 0;                                        // 22
};

// The flat pattern ("FlatPattern").
struct IFlatPatternFeatureData : IDispatch {
  HALVORY_IID("{00644208-0E6C-11D5-AEDD-00C04FA0AC51}")
  virtual HRESULT GetMergeFaces(VARIANT_BOOL* merge) = 0;                              // 7
  virtual HRESULT SetMergeFaces(VARIANT_BOOL merge) = 0;                               // 8
  // The part shows flattened.
  virtual HRESULT GetFlattened(VARIANT_BOOL* flattened) = 0;                           // 9
  virtual HRESULT SetFlattened(VARIANT_BOOL flattened) = 0;                            // 10
  virtual HRESULT GetSimplifyBends(VARIANT_BOOL* simplify) = 0;                        // 11
  virtual HRESULT SetSimplifyBends(VARIANT_BOOL simplify) = 0;                         // 12
  virtual HRESULT AccessSelections(IModelDoc2* document, IComponent2* component,
                                   VARIANT_BOOL* granted) = 0;                         // 13
  virtual HRESULT ReleaseSelectionAccess() = 0;                                        // 14
  // The face that stays in place when the sheet is flattened; S_FALSE and null: none chosen.
  virtual HRESULT GetFixedFace(IUnknown** face) = 0;                                   // 15
  // The corners of the flattened sheet are treated; the object out is the treatment's owner
  // (null here: the definition owns it).
  virtual HRESULT GetCornerTreatment(IUnknown** owner, VARIANT_BOOL* treated) = 0;     // 16
  virtual HRESULT SetCornerTreatment(VARIANT_BOOL treated) = 0;                        // 17
  // Reliefs cut at the treated corners (with the owner as above).
  virtual HRESULT GetCornerRelief(IUnknown** owner, VARIANT_BOOL* relief) = 0;         // 18
  virtual HRESULT SetCornerRelief(VARIANT_BOOL relief) = 0;                            // 19
  // Treatment types 0 sharp, 1 round, 2 chamfer, sized by a length or by a ratio of the
  // thickness.
  virtual HRESULT GetTreatmentType(long* type) = 0;                                    // 20
  virtual HRESULT SetTreatmentType(long type) = 0;                                     // 21
  virtual HRESULT GetTreatmentSize(double* size) = 0;                                  // 22
  virtual HRESULT SetTreatmentSize(double size) = 0;                                   // 23
  virtual HRESULT GetUseTreatmentRatio(VARIANT_BOOL* useRatio) = 0;                    // 24
  virtual HRESULT SetUseTreatmentRatio(VARIANT_BOOL useRatio) = 0;                     // 25
  virtual HRESULT GetTreatmentRatio(double* ratio) = 0;                                // 26
  virtual HRESULT SetTreatmentRatio(double ratio) = 0;                                 // 27
  // Corner reliefs: type 0 a size, 1 a ratio; the one length of that type.
  virtual HRESULT GetReliefType(long* type) = 0;                                       // 28
  virtual HRESULT SetReliefType(long type) = 0;                                        // 29
  virtual HRESULT GetReliefSize(double* size) = 0;                                     // 30
  virtual HRESULT SetReliefSize(double size) = 0;                                      // 31
};
