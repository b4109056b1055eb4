// Definition interfaces of fillets, chamfers, drafts, holes, domes and ribs: what a feature's
// definition object (IFeature::GetDefinition) answers for these kinds besides IFeatureData.
// Conventions as in IFeatureDefinitions.h: methods keep their positions (a dispatch interface's
// first own method is 7, an IUnknown one's is 3), flags are host booleans (non-zero is true),
// lengths are metres and angles radians. Entities handed out (edges, faces, vertices) are the
// objects of the part's body, one reference each; arrays are filled up to the count given.
// An extension interface is answered by the same object as its definition interface.
#pragma once

#include "platform/com/ComBase.h"
#include "platform/com/Dispatch.h"

struct IModelDoc2;
struct IComponent2;

// Fillets (Fillet). Fillet types: 0 constant radius, 1 variable, 2 face fillet, 3 full round.
// Overflow types: 0 default, 1 keep edge, 2 keep surface. The items are the filleted edges in
// the definition's order; with multiple radii each item has its own radius.
struct IFilletFeatureData : IDispatch {
  HALVORY_IID("{CC929F0B-B404-11D3-B981-001083029A97}")
  virtual HRESULT GetType(long* type) = 0;                                              // 7
  virtual HRESULT GetOverflowType(long* type) = 0;                                      // 8
  virtual HRESULT SetOverflowType(long type) = 0;                                       // 9
  virtual HRESULT GetDefaultRadius(double* radius) = 0;                                 // 10
  virtual HRESULT SetDefaultRadius(double radius) = 0;                                  // 11
  virtual HRESULT GetMultipleRadius(VARIANT_BOOL* multiple) = 0;                        // 12
  virtual HRESULT SetMultipleRadius(VARIANT_BOOL multiple) = 0;                         // 13
  virtual HRESULT GetPropagateToTangentFaces(VARIANT_BOOL* propagate) = 0;              // 14
  virtual HRESULT SetPropagateToTangentFaces(VARIANT_BOOL propagate) = 0;               // 15
  virtual HRESULT GetRoundCorners(VARIANT_BOOL* round) = 0;                             // 16
  virtual HRESULT SetRoundCorners(VARIANT_BOOL round) = 0;                              // 17
  virtual HRESULT GetFilletItemsCount(long* count) = 0;                                 // 18
  // The item (an edge) at an index from 0; E_INVALIDARG outside the items.
  virtual HRESULT GetFilletItemAtIndex(long index, IUnknown** item) = 0;                // 19
  // An item's own radius (the default radius while it has none; a variable fillet's: the radius
  // at the item's start, and a put gives both its ends the radius); E_INVALIDARG for an entity
  // that is not an item.
  virtual HRESULT GetRadius(IUnknown* item, double* radius) = 0;                        // 20
  virtual HRESULT SetRadius(IUnknown* item, double radius) = 0;                         // 21
  // Opens the references for reading until ReleaseSelectionAccess (counted by the document).
  virtual HRESULT AccessSelections(IModelDoc2* document, IComponent2* component,
                                   VARIANT_BOOL* granted) = 0;                          // 22
  virtual HRESULT ReleaseSelectionAccess() = 0;                                         // 23
};

// What a fillet names besides its items: the filleted edges, faces, face sets (index 0 loops,
// 1 and 2 the two face sets of a face fillet, 3, 4 and 5 the side, centre and other side of a
// full round) and features, the hold lines of a face fillet and its help point.
struct IFilletFeatureData2 : IDispatch {
  HALVORY_IID("{9FE7C8DB-8A4C-41BB-8E3B-7600692DBC92}")
  virtual HRESULT GetKeepFeatures(VARIANT_BOOL* keep) = 0;                              // 7
  virtual HRESULT SetKeepFeatures(VARIANT_BOOL keep) = 0;                               // 8
  virtual HRESULT GetCurvatureContinuous(VARIANT_BOOL* continuous) = 0;                 // 9
  virtual HRESULT SetCurvatureContinuous(VARIANT_BOOL continuous) = 0;                  // 10
  virtual HRESULT GetConstantWidth(VARIANT_BOOL* constant) = 0;                         // 11
  virtual HRESULT SetConstantWidth(VARIANT_BOOL constant) = 0;                          // 12
  virtual HRESULT GetHoldLineCount(long* count) = 0;                                    // 13
  virtual HRESULT AccessSelections(IModelDoc2* document, IComponent2* component,
                                   VARIANT_BOOL* granted) = 0;                          // 14
  virtual HRESULT ReleaseSelectionAccess() = 0;                                         // 15
  virtual HRESULT GetEdgeCount(long* count) = 0;                                        // 16
  virtual HRESULT GetFaceCount(long* count) = 0;                                        // 17
  // index 0 to 5 (see above); E_INVALIDARG for another.
  virtual HRESULT GetFaceSetCount(long index, long* count) = 0;                         // 18
  virtual HRESULT GetFeatureCount(long* count) = 0;                                     // 19
  // Whether the named features are filleted whole.
  virtual HRESULT GetFeaturesWhole(VARIANT_BOOL* whole) = 0;                            // 20
  virtual HRESULT GetHoldLines(long count, IUnknown** edges) = 0;                       // 21
  // The help point (a vertex); S_FALSE and null when there is none.
  virtual HRESULT GetHelpPoint(IUnknown** vertex) = 0;                                  // 22
};

// Variable-radius fillets (VarFillet). Each item is an edge with a radius at each of its two
// end vertices (the first and the second entity of the item). Overflow types as for fillets;
// transition types 0 smooth, 1 straight. Control points are points along an edge with a
// radius of their own.
struct IVariableFilletFeatureData : IDispatch {
  HALVORY_IID("{FFCDC95C-1BA9-423A-877E-CB7AA60DE9B4}")
  virtual HRESULT GetOverflowType(long* type) = 0;                                      // 7
  virtual HRESULT SetOverflowType(long type) = 0;                                       // 8
  virtual HRESULT GetTransitionType(long* type) = 0;                                    // 9
  virtual HRESULT SetTransitionType(long type) = 0;                                     // 10
  virtual HRESULT GetPropagateToTangentFaces(VARIANT_BOOL* propagate) = 0;              // 11
  virtual HRESULT SetPropagateToTangentFaces(VARIANT_BOOL propagate) = 0;               // 12
  virtual HRESULT GetControlPointCount(long* count) = 0;                                // 13
  // The control point at an index: its place along its edge (0..1), the edge and its radius.
  virtual HRESULT GetControlPoint(long index, double* place, IUnknown** edge,
                                  double* radius) = 0;                                  // 14
  virtual HRESULT GetFilletItemsCount(long* count) = 0;                                 // 15
  // An item's two entities (the edge's start and end vertex; null for an edge without ends).
  virtual HRESULT GetFilletItemAtIndex(long index, IUnknown** first,
                                       IUnknown** second) = 0;                          // 16
  // The radius at an item's entity; E_INVALIDARG for another entity.
  virtual HRESULT GetRadius(IUnknown* entity, double* radius) = 0;                      // 17
  virtual HRESULT SetRadius(IUnknown* entity, double radius) = 0;                       // 18
  virtual HRESULT AccessSelections(IModelDoc2* document, IComponent2* component,
                                   VARIANT_BOOL* granted) = 0;                          // 19
  virtual HRESULT ReleaseSelectionAccess() = 0;                                         // 20
};

// Chamfers (Chamfer). Types: 1 angle and distance, 2 two distances, 3 vertex (three
// distances), 18 one distance, 19 vertex with one distance. Distances by index (0, 1),
// vertex distances by index (0, 1, 2).
struct IChamferFeatureData : IUnknown {
  HALVORY_IID("{7271D7C7-ACC9-11D3-B97F-001083029A97}")
  virtual HRESULT GetDistance(long index, double* distance) = 0;                        // 3
  virtual HRESULT SetDistance(long index, double distance) = 0;                         // 4
  virtual HRESULT GetVertexDistance(long index, double* distance) = 0;                  // 5
  virtual HRESULT SetVertexDistance(long index, double distance) = 0;                   // 6
  virtual HRESULT GetType(long* type) = 0;                                              // 7
  virtual HRESULT SetType(long type) = 0;                                               // 8
  virtual HRESULT GetAngle(double* angle) = 0;                                          // 9
  virtual HRESULT SetAngle(double angle) = 0;                                           // 10
};

// What a chamfer names: its edges (list A), faces (list B) and loops (list C), the vertex of a
// vertex chamfer, and per edge whether its distance runs on the edge's other face.
struct IChamferFeatureData2 : IDispatch {
  HALVORY_IID("{8427D092-A1FC-49C9-B1ED-EC52D2389E9A}")
  virtual HRESULT Unused7() = 0;
  virtual HRESULT Unused8() = 0;
  virtual HRESULT Unused9() = 0;
  virtual HRESULT Unused10() = 0;
  virtual HRESULT Unused11() = 0;
  virtual HRESULT Unused12() = 0;
  virtual HRESULT Unused13() = 0;
  virtual HRESULT Unused14() = 0;
  virtual HRESULT Unused15() = 0;
  virtual HRESULT AccessSelections(IModelDoc2* document, IComponent2* component,
                                   VARIANT_BOOL* granted) = 0;                          // 16
  virtual HRESULT ReleaseSelectionAccess() = 0;                                         // 17
  virtual HRESULT GetLoopCount(long* count) = 0;                                        // 18
  virtual HRESULT GetLoops(long count, IUnknown** loops) = 0;                           // 19
  virtual HRESULT Unused20() = 0;
  virtual HRESULT Unused21() = 0;
  virtual HRESULT Unused22() = 0;
  virtual HRESULT GetEdgeCount(long* count) = 0;                                        // 23
  virtual HRESULT GetEdges(long count, IUnknown** edges) = 0;                           // 24
  virtual HRESULT Unused25() = 0;
  virtual HRESULT Unused26() = 0;
  virtual HRESULT Unused27() = 0;
  virtual HRESULT Unused28() = 0;
  virtual HRESULT Unused29() = 0;
  virtual HRESULT GetFaceCount(long* count) = 0;                                        // 30
  virtual HRESULT GetFaces(long count, IUnknown** faces) = 0;                           // 31
  virtual HRESULT Unused32() = 0;
  virtual HRESULT Unused33() = 0;
  virtual HRESULT Unused34() = 0;
  virtual HRESULT GetEqualDistance(VARIANT_BOOL* equal) = 0;                            // 35
  virtual HRESULT SetEqualDistance(VARIANT_BOOL equal) = 0;                             // 36
  // The chamfered vertex; S_FALSE and null when there is none.
  virtual HRESULT GetVertex(IUnknown** vertex) = 0;                                     // 37
  virtual HRESULT Unused38() = 0;
  virtual HRESULT GetKeepFeatures(VARIANT_BOOL* keep) = 0;                              // 39
  virtual HRESULT SetKeepFeatures(VARIANT_BOOL keep) = 0;                               // 40
  // For an edge of the chamfer: -1 when its distance is measured on the edge's other face.
  virtual HRESULT GetFlipDirection(IUnknown* edge, VARIANT_BOOL* flipped) = 0;          // 41
  virtual HRESULT Unused42() = 0;
  virtual HRESULT GetPropagateToTangentFaces(VARIANT_BOOL* propagate) = 0;              // 43
  virtual HRESULT SetPropagateToTangentFaces(VARIANT_BOOL propagate) = 0;               // 44
};

// Drafts (Draft). Types: 0 neutral plane, 1 parting line, 3 step. Propagation: 0 none,
// 1 along tangent faces, 2 all faces, 3 inner faces, 4 outer faces. Step kinds: 3 tapered,
// 6 perpendicular. The neutral plane and the faces to draft are faces of the body (selection
// type 2).
struct IDraftFeatureData : IDispatch {
  HALVORY_IID("{FD9B0999-D519-41AB-ACAA-4F2ADEDD7015}")
  virtual HRESULT GetType(long* type) = 0;                                              // 7
  virtual HRESULT Unused8() = 0;
  virtual HRESULT GetAngle(double* angle) = 0;                                          // 9
  virtual HRESULT SetAngle(double angle) = 0;                                           // 10
  virtual HRESULT GetReverseDirection(VARIANT_BOOL* reversed) = 0;                      // 11
  virtual HRESULT SetReverseDirection(VARIANT_BOOL reversed) = 0;                       // 12
  virtual HRESULT AccessSelections(IModelDoc2* document, IComponent2* component,
                                   VARIANT_BOOL* granted) = 0;                          // 13
  virtual HRESULT ReleaseSelectionAccess() = 0;                                         // 14
  virtual HRESULT Unused15() = 0;
  virtual HRESULT GetFaceCount(short* count) = 0;                                       // 16
  virtual HRESULT GetFaces(long count, IUnknown** faces) = 0;                           // 17
  virtual HRESULT Unused18() = 0;
  virtual HRESULT Unused19() = 0;
  virtual HRESULT Unused20() = 0;
  virtual HRESULT GetPartingLineCount(short* count) = 0;                                // 21
  virtual HRESULT GetPartingLines(long count, IUnknown** edges) = 0;                    // 22
  virtual HRESULT Unused23() = 0;
  virtual HRESULT Unused24() = 0;
  virtual HRESULT Unused25() = 0;
  // The neutral plane and its selection type; S_FALSE and null when there is none.
  virtual HRESULT GetNeutralPlane(IUnknown** entity, long* type) = 0;                   // 26
  virtual HRESULT Unused27() = 0;
  // The direction of pull of a parting-line draft and its selection type.
  virtual HRESULT GetPartingLineReference(IUnknown** entity, long* type) = 0;           // 28
  virtual HRESULT Unused29() = 0;
  virtual HRESULT GetPropagation(short* propagation) = 0;                               // 30
  virtual HRESULT SetPropagation(short propagation) = 0;                                // 31
  // Per parting-line edge (index from 0): -1 when the draft runs to its other side.
  virtual HRESULT GetPartingLineFlip(long index, short* flipped) = 0;                   // 32
  virtual HRESULT Unused33() = 0;
  virtual HRESULT Unused34() = 0;
  virtual HRESULT Unused35() = 0;
  virtual HRESULT Unused36() = 0;
  virtual HRESULT GetStepKind(short* kind) = 0;                                         // 37
  virtual HRESULT SetStepKind(short kind) = 0;                                          // 38
  // Whether the faces on both sides of a parting line are drafted.
  virtual HRESULT GetOtherFaces(VARIANT_BOOL* other) = 0;                               // 39
};

// Simple holes (SketchHole): at the points of the placement sketch. End conditions as for
// extrusions (0 blind, 1 through all, 5 offset from surface, ...).
struct ISimpleHoleFeatureData : IDispatch {
  HALVORY_IID("{1D06FD54-96DD-11D3-AEAA-00C04F683CBA}")
  virtual HRESULT GetDepth(double* depth) = 0;                                          // 7
  virtual HRESULT SetDepth(double depth) = 0;                                           // 8
  virtual HRESULT GetDiameter(double* diameter) = 0;                                    // 9
  virtual HRESULT SetDiameter(double diameter) = 0;                                     // 10
  virtual HRESULT GetDraftAngle(double* angle) = 0;                                     // 11
  virtual HRESULT SetDraftAngle(double angle) = 0;                                      // 12
  virtual HRESULT GetDraftOutward(VARIANT_BOOL* outward) = 0;                           // 13
  virtual HRESULT SetDraftOutward(VARIANT_BOOL outward) = 0;                            // 14
  virtual HRESULT GetDraft(VARIANT_BOOL* draft) = 0;                                    // 15
  virtual HRESULT SetDraft(VARIANT_BOOL draft) = 0;                                     // 16
  virtual HRESULT GetEndCondition(long* condition) = 0;                                 // 17
  virtual HRESULT SetEndCondition(long condition) = 0;                                  // 18
  // The two flags of an offset-from-surface end (as an extrusion's offset flags A and B).
  virtual HRESULT GetOffsetFlagA(VARIANT_BOOL* flag) = 0;                               // 19
  virtual HRESULT SetOffsetFlagA(VARIANT_BOOL flag) = 0;                                // 20
};

struct ISimpleHoleFeatureData2 : IDispatch {
  HALVORY_IID("{D98E9F26-73DB-4BD2-A967-31BF7EF35B5B}")
  virtual HRESULT GetOffsetFlagB(VARIANT_BOOL* flag) = 0;                               // 7
  virtual HRESULT SetOffsetFlagB(VARIANT_BOOL flag) = 0;                                // 8
};

// The dimensions of hole-wizard holes, in the order of their methods (a get and a put each).
#define HALVORY_WIZARD_HOLE_VALUES(X)                                                    \
  X(Diameter) X(Depth) X(MinorDiameter) X(MajorDiameter) X(CounterboreDiameter)         \
  X(CounterboreDepth) X(CountersinkAngle) X(CountersinkDiameter) X(CounterdrillDiameter) \
  X(CounterdrillDepth) X(CounterdrillAngle) X(DrillAngle) X(HoleDiameter) X(HoleDepth)   \
  X(MidCountersinkDiameter) X(MidCountersinkAngle) X(NearCountersinkDiameter)            \
  X(NearCountersinkAngle) X(ThruHoleDiameter) X(ThruHoleDepth) X(FarCountersinkDiameter) \
  X(FarCountersinkAngle) X(HeadClearance) X(TapDrillDiameter) X(TapDrillDepth)           \
  X(ThreadDiameter) X(ThreadDepth) X(ThruTapDrillDiameter) X(ThruTapDrillDepth)          \
  X(ThreadAngle)

// Hole-wizard holes (HoleWzd), of hole types 0 to 55: 0 plain, 1 tapped (minor and major
// diameter), 2 counterbore, 3 countersink, ... Texts: the standard, the fastener type and the
// size. Methods from 7: type, end condition, the three texts, then a get and a put per value
// of HALVORY_WIZARD_HOLE_VALUES in its order (Get<Name> at 17 + 2i, Set<Name> at 18 + 2i).
struct IWizardHoleFeatureData : IDispatch {
  HALVORY_IID("{887AB457-A739-11D3-B97F-001083029A97}")
  virtual HRESULT GetType(long* type) = 0;                                              // 7
  virtual HRESULT SetType(long type) = 0;                                               // 8
  virtual HRESULT GetEndCondition(long* condition) = 0;                                 // 9
  virtual HRESULT SetEndCondition(long condition) = 0;                                  // 10
  virtual HRESULT GetStandard(BSTR* text) = 0;                                          // 11
  virtual HRESULT SetStandard(BSTR text) = 0;                                           // 12
  virtual HRESULT GetFastenerType(BSTR* text) = 0;                                      // 13
  virtual HRESULT SetFastenerType(BSTR text) = 0;                                       // 14
  virtual HRESULT GetFastenerSize(BSTR* text) = 0;                                      // 15
  virtual HRESULT SetFastenerSize(BSTR text) = 0;                                       // 16
#define HALVORY_WIZARD_HOLE_METHODS(name)            \
  virtual HRESULT Get##name(double* value) = 0;      \
  virtual HRESULT Set##name(double value) = 0;
  HALVORY_WIZARD_HOLE_VALUES(HALVORY_WIZARD_HOLE_METHODS)
#undef HALVORY_WIZARD_HOLE_METHODS
};

// Countersink choice (0 or 1) of countersunk holes and tap choice (0, 1, 2) of tapped ones;
// the hole's type and end condition; a value by the name the hole wizard shows for it ("Hole
// Dia.", "C'Bore Depth", "C-Drill Depth", ...; E_INVALIDARG for any other name). Status 1
// answers the diameter or depth ("Hole Dia.", "Hole Depth" or their through names) of a
// countersunk type 43 to 45 whose bore is its through bore (44, 45): the value is the through
// one. Otherwise status 0.
struct IWizardHoleFeatureData2 : IDispatch {
  HALVORY_IID("{7A472C09-437C-4C4B-B34C-A144D0E2546C}")
  virtual HRESULT GetCountersinkChoice(long* choice) = 0;                               // 7
  virtual HRESULT GetTapChoice(long* choice) = 0;                                       // 8
  virtual HRESULT GetHoleType(long* type) = 0;                                          // 9
  virtual HRESULT GetHoleEndCondition(long* condition) = 0;                             // 10
  virtual HRESULT GetValueNamed(BSTR name, double* value, long* status) = 0;            // 11
};

// Domes (Dome) on faces of the body.
struct IDomeFeatureData : IDispatch {
  HALVORY_IID("{83A33DAF-27C5-11CE-BFD4-00400513BB57}")
  virtual HRESULT GetElliptical(VARIANT_BOOL* elliptical) = 0;                          // 7
  virtual HRESULT SetElliptical(VARIANT_BOOL elliptical) = 0;                           // 8
  virtual HRESULT GetReverseDirection(VARIANT_BOOL* reversed) = 0;                      // 9
  virtual HRESULT SetReverseDirection(VARIANT_BOOL reversed) = 0;                       // 10
  virtual HRESULT GetHeight(double* height) = 0;                                        // 11
  virtual HRESULT SetHeight(double height) = 0;                                         // 12
  virtual HRESULT AccessSelections(IModelDoc2* document, IComponent2* component,
                                   VARIANT_BOOL* granted) = 0;                          // 13
  virtual HRESULT ReleaseSelectionAccess() = 0;                                         // 14
};

// What a dome names: the edge it rises along, the sketch or sketch point it follows (both
// S_FALSE and null when none) and the faces it covers.
struct IDomeFeatureData2 : IDispatch {
  HALVORY_IID("{6E8FAB36-9E1C-4A84-A160-1E68B703431C}")
  virtual HRESULT GetDirection(IUnknown** entity) = 0;                                  // 7
  virtual HRESULT GetSketch(IUnknown** entity) = 0;                                     // 8
  virtual HRESULT GetFaceCount(long* count) = 0;                                        // 9
  virtual HRESULT GetFaces(long count, IUnknown** faces) = 0;                           // 10
};

// Ribs (Rib): the open sketch thickened and run to the body. The side is the first (neither
// flag), the second (SecondSide) or both (BothSides).
struct IRibFeatureData : IDispatch {
  HALVORY_IID("{83A33DAD-27C5-11CE-BFD4-00400513BB57}")
  virtual HRESULT GetDraft(VARIANT_BOOL* draft) = 0;                                    // 7
  virtual HRESULT SetDraft(VARIANT_BOOL draft) = 0;                                     // 8
  virtual HRESULT GetDraftOutward(VARIANT_BOOL* outward) = 0;                           // 9
  virtual HRESULT SetDraftOutward(VARIANT_BOOL outward) = 0;                            // 10
  virtual HRESULT GetFlipMaterial(VARIANT_BOOL* flip) = 0;                              // 11
  virtual HRESULT SetFlipMaterial(VARIANT_BOOL flip) = 0;                               // 12
  virtual HRESULT GetBothSides(VARIANT_BOOL* both) = 0;                                 // 13
  virtual HRESULT SetBothSides(VARIANT_BOOL both) = 0;                                  // 14
  virtual HRESULT GetSecondSide(VARIANT_BOOL* second) = 0;                              // 15
  virtual HRESULT SetSecondSide(VARIANT_BOOL second) = 0;                               // 16
  virtual HRESULT GetDraftAngle(double* angle) = 0;                                     // 17
  virtual HRESULT SetDraftAngle(double angle) = 0;                                      // 18
  virtual HRESULT GetThickness(double* thickness) = 0;                                  // 19
  virtual HRESULT SetThickness(double thickness) = 0;                                   // 20
};

// Scales (Scale) of the body. Scale types: 0 about the body's centroid, 1 about the origin,
// 2 about a coordinate system (the reference feature). With the uniform flag the three
// factors are the first.
struct IScaleFeatureData : IDispatch {
  HALVORY_IID("{E7631115-F299-4852-9D37-FC9508A00BC1}")
  virtual HRESULT GetScaleFactors(double* x, double* y, double* z, VARIANT_BOOL* uniform) = 0;  // 7
  virtual HRESULT SetScaleFactors(double x, double y, double z, VARIANT_BOOL uniform) = 0;     // 8
  virtual HRESULT GetScaleType(long* type) = 0;                                                // 9
  virtual HRESULT SetScaleType(long type) = 0;                                                 // 10
  // The coordinate system (a CoordSys feature, IFeature) of type 2; S_FALSE and null for none.
  virtual HRESULT GetReferenceFeature(IUnknown** feature) = 0;                                 // 11
};

// Shells (Shell) of the body: the faces removed, and faces given a thickness of their own
// (multi-thickness faces, each with its value by index). The option is 1 when the wall grows
// outward, 0 inward.
struct IShellFeatureData : IDispatch {
  HALVORY_IID("{58252A5A-82AF-49EF-A2FE-E8C995132F84}")
  virtual HRESULT GetThickness(double* thickness) = 0;                                  // 7
  virtual HRESULT SetThickness(double thickness) = 0;                                   // 8
  virtual HRESULT GetOutward(long* outward) = 0;                                        // 9
  virtual HRESULT SetOutward(long outward) = 0;                                         // 10
  // The faces removed and the multi-thickness faces (IFace2), as the body before the shell
  // has them; arrays are filled up to the count given (S_FALSE when fewer exist).
  virtual HRESULT GetFaceCount(long* count) = 0;                                        // 11
  virtual HRESULT GetFaces(long count, IUnknown** faces) = 0;                           // 12
  virtual HRESULT GetMultiThicknessFaceCount(long* count) = 0;                          // 13
  virtual HRESULT GetMultiThicknessFaces(long count, IUnknown** faces) = 0;             // 14
  // The thickness of multi-thickness face `index` (from 0); E_INVALIDARG beyond them.
  virtual HRESULT GetMultiThickness(long index, double* thickness) = 0;                 // 15
  virtual HRESULT SetMultiThickness(long index, double thickness) = 0;                  // 16
  virtual HRESULT AccessSelections(IModelDoc2* document, IComponent2* component,
                                   VARIANT_BOOL* granted) = 0;                         // 17
  virtual HRESULT ReleaseSelectionAccess() = 0;                                         // 18
};

// Extrusion direction: 0 parallel to the sketch, 1 normal to it; extension (for normal
// ribs): 0 linear, 1 natural.
struct IRibFeatureData2 : IDispatch {
  HALVORY_IID("{EFE4958E-B373-4849-A93C-01BFDEBC830D}")
  virtual HRESULT GetExtrusionDirection(long* direction) = 0;                           // 7
  virtual HRESULT SetExtrusionDirection(long direction) = 0;                            // 8
  virtual HRESULT GetExtensionType(long* type) = 0;                                     // 9
  virtual HRESULT SetExtensionType(long type) = 0;                                      // 10
};
