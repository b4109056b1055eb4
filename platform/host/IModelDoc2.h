// The newer document interface: save, reload, rebuild, selection, custom properties and the
// document's helper objects (feature manager, extension, configuration manager).
#pragma once

#include "platform/com/ComBase.h"
#include "platform/com/Variant.h"
#include "platform/host/HostTypes.h"

struct IFeature;
struct IConfiguration;
struct IConfigurationManager;
struct IFeatureManager;
struct IMassProperty;
struct IModelDocExtension;
struct ISelectionMgr;
struct IAnnotation;
struct IBody2;
struct IMeasure;
struct IRefPlane;
struct ITexture;

struct IModelDoc2 : IUnknown {
  HALVORY_IID("{B90793FB-EF3D-4B80-A5C4-99959CDB6CEB}")

  virtual HRESULT GetFeatureManager(IFeatureManager** manager) = 0;
  virtual HRESULT GetExtension(IModelDocExtension** extension) = 0;
  virtual HRESULT GetConfigurationManager(IConfigurationManager** manager) = 0;
  virtual HRESULT GetSelectionManager(ISelectionMgr** manager) = 0;

  // Saving writes a temporary file beside the target and renames it over the target, so
  // a failed save leaves the old file as it was. errors/warnings are FileError bits.
  virtual HRESULT Save3(long options, long* errors, long* warnings, VARIANT_BOOL* ok) = 0;
  virtual HRESULT SaveAs4(BSTR path, long options, long* errors, long* warnings,
                          VARIANT_BOOL* ok) = 0;
  // Rebuild re-validates the feature tree (parameters against their tables, face lists
  // against the bodies); it never regenerates geometry. `ok` false when a feature failed.
  virtual HRESULT ForceRebuild3(VARIANT_BOOL topOnly, VARIANT_BOOL* ok) = 0;
  // Reloads the document from `path` (its own path when empty), discarding changes.
  virtual HRESULT ReloadOrReplace(VARIANT_BOOL readOnly, BSTR path, VARIANT_BOOL discard,
                                  long* errors) = 0;
  virtual HRESULT IsOpenedViewOnly(VARIANT_BOOL* viewOnly) = 0;
  virtual HRESULT IsOpenedReadOnly(VARIANT_BOOL* readOnly) = 0;

  // Adds a configuration (not derived) and makes it active.
  virtual HRESULT AddConfiguration3(BSTR name, BSTR comment, BSTR alternateName, long options,
                                    IConfiguration** configuration) = 0;
  virtual HRESULT DeleteConfiguration2(BSTR name, VARIANT_BOOL* ok) = 0;

  // Selection by name and type ("FACE", "EDGE", "BODYFEATURE", "COMPONENT", "DRAWINGVIEW",
  // "SHEET", "NOTE", "BODY"); `mark` is kept with the selection.
  virtual HRESULT SelectByID2(BSTR name, BSTR type, double x, double y, double z,
                              VARIANT_BOOL append, long mark, VARIANT_BOOL* ok) = 0;
  virtual HRESULT EditSuppress2(VARIANT_BOOL* ok) = 0;
  virtual HRESULT EditUnsuppress2(VARIANT_BOOL* ok) = 0;
  // Unsuppresses the selected features and, with them, every feature that depends on one of
  // them (has it among its parents, directly or through others).
  virtual HRESULT EditUnsuppressDependent2(VARIANT_BOOL* ok) = 0;

  // Custom properties; an empty configuration names the document's own properties.
  virtual HRESULT GetCustomInfoCount(BSTR configuration, long* count) = 0;
  virtual HRESULT GetCustomInfoNames(BSTR configuration, long count, BSTR* names) = 0;
  virtual HRESULT GetCustomInfoValue(BSTR configuration, BSTR name, BSTR* value) = 0;
  virtual HRESULT AddCustomInfo(BSTR configuration, BSTR name, BSTR value, VARIANT_BOOL* ok) = 0;
  virtual HRESULT SetCustomInfoValue(BSTR configuration, BSTR name, BSTR value,
                                     VARIANT_BOOL* ok) = 0;
  virtual HRESULT DeleteCustomInfo(BSTR configuration, BSTR name, VARIANT_BOOL* ok) = 0;
  // The type of a custom property (CustomInfoType; kCustomInfoText unless set); E_INVALIDARG,
  // *type left, for a property the document or configuration lacks.
  virtual HRESULT GetCustomInfoType(BSTR configuration, BSTR name, long* type) = 0;
  // Sets the type of a custom property of the document itself (configuration ""); *ok false for
  // a configuration's property, a missing property or a type outside CustomInfoType.
  virtual HRESULT SetCustomInfoType(BSTR configuration, BSTR name, long type, VARIANT_BOOL* ok) = 0;

  // Annotations of the document (drawings: of every sheet and view; models: notes).
  virtual HRESULT GetFirstAnnotation(IAnnotation** annotation) = 0;

  // The top-level items of the feature tree, oldest first (index 0 is the first feature).
  virtual HRESULT GetTreeItemCount(long* count) = 0;
  virtual HRESULT IGetTreeItem(long index, IFeature** item) = 0;

  // Inserts a coordinate system (a new "CoordSys" feature, the newest) from the selection: the
  // vertex marked 1 is its origin, the edge marked 2 gives X (from the origin along the edge),
  // the edge marked 4 gives Y when secondIsY is set (else Z); flipX and flipZ reverse those
  // axes. *done false, nothing made, when the selection does not define three axes.
  virtual HRESULT InsertCoordinateSystem(VARIANT_BOOL flipX, VARIANT_BOOL secondIsY,
                                         VARIANT_BOOL flipZ, VARIANT_BOOL* done) = 0;
  // The transform of the coordinate system with that name (docs/host.md, "Coordinate
  // systems"); E_INVALIDARG, values left, when no coordinate system has the name.
  virtual HRESULT GetCoordinateSystemTransformByName(BSTR name, double* values16) = 0;

  // Opens the selected sketch for editing (IModelDoc::GetActiveSketch answers it until the edit
  // ends). *ok false when no sketch is selected, the sketch is suppressed or the document is a
  // drawing; a sketch already open is closed first.
  virtual HRESULT EditSketch(VARIANT_BOOL* ok) = 0;
  // Ends the sketch edit; *ok false when no sketch was open.
  virtual HRESULT EndSketchEdit(VARIANT_BOOL* ok) = 0;

  // Ray hits (docs/host.md, "Rays"): fires rayCount rays (origins and directions, 3 doubles
  // each) at the bodies and keeps the hits for the two requests after it; *hitCount their
  // number. options bit 0 keeps only the nearest hit per ray and body; hitRadius is the
  // tolerance of a hit; hits nearer than offset along a ray are dropped. A failed request
  // keeps no hits.
  virtual HRESULT RayIntersections(IBody2* const* bodies, long bodyCount, const double* origins,
                                   const double* directions, long rayCount, long options,
                                   double hitRadius, double offset, long* hitCount) = 0;
  // The kept hits as 6 doubles each (body index, ray index, kind, point x, y, z) followed by
  // their count: 6 * hitCount + 1 values, of which at most `size` are written.
  virtual HRESULT GetRayIntersectionsPoints(long size, double* values) = 0;
  // The face of each kept hit, with one reference each (null where a hit has none); at most
  // `count` are written.
  virtual HRESULT IGetRayIntersectionsTopology(long count, IUnknown** entities) = 0;
  // A fixed reference plane (a new "RefPlane" feature, the newest) through three points; null
  // (S_FALSE) when they do not span a plane.
  virtual HRESULT CreatePlaneFixed2(const double* p1, const double* p2, const double* p3,
                                    VARIANT_BOOL autoSize, IRefPlane** plane) = 0;
  // Deletes the selected features; with confirm the user is asked first. *ok false, nothing
  // deleted, when no feature is selected, the user declines, or another feature is made from
  // one of them.
  virtual HRESULT DeleteSelection2(VARIANT_BOOL confirm, VARIANT_BOOL* ok) = 0;
  // Picture settings of the document (docs/host.md, "Views"), not written to the file: the
  // image quality (request 490 reads it, 491 writes it; 128 in a new document, 0 to 255) and
  // the image scale (779 reads, 780 writes; 1.0 in a new document, positive and finite).
  virtual HRESULT GetImageQuality(long* quality) = 0;
  virtual HRESULT SetImageQuality(long quality) = 0;
  virtual HRESULT GetImageScale(double* scale) = 0;
  virtual HRESULT SetImageScale(double scale) = 0;
  // Request 100: every view of the document draws again (recorded; nothing changes).
  virtual HRESULT RefreshViews() = 0;
  // The two switches of sketch entry (docs/host.md, "Reference surfaces"): whether sketch
  // entities go straight into the model, and whether each is drawn as it is added. Both start
  // off; neither is written to the file.
  virtual HRESULT SetAddToDB(VARIANT_BOOL on) = 0;
  virtual HRESULT SetDisplayWhenAdded(VARIANT_BOOL on) = 0;
  // The sketch-mode toggle: without an open sketch, opens a new sketch ("Sketch<n>", the newest
  // feature) on the selected reference plane or planar face; with one open, closes it. *ok is
  // false when nothing was opened or closed.
  virtual HRESULT InsertSketch2(VARIANT_BOOL rebuild, VARIANT_BOOL* ok) = 0;
  // A rectangle of four lines from corner (x1, y1) to corner (x2, y2), in the coordinates of
  // the open sketch (z ignored). *ok false without an open sketch or for a degenerate one.
  virtual HRESULT SketchRectangle(double x1, double y1, double z1, double x2, double y2, double z2,
                                  VARIANT_BOOL construction, VARIANT_BOOL* ok) = 0;
  // A planar surface ("PlanarSurface" feature, "Surface-Plane<n>") bounded by the closed profile
  // of the open sketch, else of the selected sketch: a sheet body of the part. *ok false when
  // there is no such sketch or its profile bounds no face.
  virtual HRESULT InsertPlanarRefSurface(VARIANT_BOOL* ok) = 0;
};

// Types of custom properties.
enum CustomInfoType : long {
  kCustomInfoUnknown = 0,
  kCustomInfoNumber = 3,
  kCustomInfoDouble = 5,
  kCustomInfoYesOrNo = 11,
  kCustomInfoText = 30,
  kCustomInfoDate = 64,
};

// The document's feature list as one request.
struct IFeatureManager : IUnknown {
  HALVORY_IID("{07DB40EE-4D38-48C5-B1B3-33C589968D3B}")
  virtual HRESULT GetFeatureCount(VARIANT_BOOL topLevelOnly, long* count) = 0;
  // Features in tree order; with topLevelOnly false each feature is followed by its
  // sub-features.
  virtual HRESULT GetFeatures(VARIANT_BOOL topLevelOnly, long count, IFeature** features) = 0;
  // Moves the freeze bar (features above it are frozen): location 0 to the top (nothing
  // frozen), 4 to just above the named top-level feature. *done -1 when it moved.
  virtual HRESULT EditFreeze(long location, BSTR featureName, VARIANT_BOOL* done) = 0;
  // Two switches of the feature tree, both on until switched off: whether the tree follows
  // changes of the model, and whether its window repaints. A caller that hides or shows many
  // bodies switches both off for the while.
  virtual HRESULT GetTreeUpdating(VARIANT_BOOL* on) = 0;
  virtual HRESULT SetTreeUpdating(VARIANT_BOOL on) = 0;
  virtual HRESULT GetTreeWindowRefresh(VARIANT_BOOL* on) = 0;
  virtual HRESULT SetTreeWindowRefresh(VARIANT_BOOL on) = 0;
  // Inserts a reference plane (a new "RefPlane" feature, the newest) from the selection: the
  // entity marked 0 is the first reference, the one marked 1 the second. Constraints
  // (RefPlaneConstraint): the first alone coincident (4) lies on a planar face or plane; both
  // mid plane (128) lies halfway between two parallel ones. Null (S_FALSE) for anything else.
  virtual HRESULT InsertRefPlane(long constraint1, double distance1, long constraint2,
                                 double distance2, long constraint3, double distance3,
                                 IRefPlane** plane) = 0;
  // Moves the roll-back bar (docs/host.md, "Roll-back bar"): action 3 to just above the named
  // top-level feature, 4 to just below it, 4 without a name, 1 and 2 to the end of the tree. Features
  // below the bar are rolled back: kept in the tree, not in the model, until it moves down.
  // *done -1 when the bar is where it was asked to be.
  virtual HRESULT EditRollback(long action, BSTR featureName, VARIANT_BOOL* done) = 0;
  // The split of a part's solid body by reference planes (docs/host.md, "Body split"). The
  // preparation forgets the pieces of an earlier split and starts a new one.
  virtual HRESULT PreSplitBody() = 0;
  // The pieces into which the reference planes selected now cut the part's solid bodies, as
  // temporary bodies in a VT_ARRAY|VT_UNKNOWN array; an empty VARIANT when nothing is selected
  // that cuts. The pieces stay known to the split until it ends.
  virtual HRESULT GetSplitBodies(VARIANT* bodies) = 0;
  // Makes the split: a "SplitBody" feature after which the part's solid bodies are the pieces
  // of the last GetSplitBodies, less those listed in `bodies` when option is -1 (option 0
  // keeps them all). `names` (BSTR array) and `objects` (array) have an entry per listed body
  // and are not used here. Null (S_FALSE), nothing changed, when the split has no pieces, a
  // listed body is not one of them, or nothing would remain.
  virtual HRESULT PostSplitBody(VARIANT bodies, long option, VARIANT names, VARIANT objects,
                                IFeature** feature) = 0;
  // Ends the split begun by PreSplitBody: the feature it made takes the name (made unique in
  // the tree). *done false when the split made no feature.
  virtual HRESULT EndSplitBody(BSTR name, VARIANT_BOOL* done) = 0;
  // A feature-tree folder ("FtrFolder", named "Folder<n>") holding the selected top-level
  // features in tree order, standing where the first of them stood (type 2, the only type
  // taken). Null (S_FALSE), nothing changed, when no top-level feature is selected. The
  // selection stays; the document is marked changed.
  virtual HRESULT InsertFeatureTreeFolder2(long type, IFeature** folder) = 0;
};

// Attachments and mass properties of a document.
struct IModelDocExtension : IUnknown {
  HALVORY_IID("{EB6609A2-5261-41D4-9168-CE45C9DD249E}")
  virtual HRESULT GetAttachmentCount(long* count) = 0;
  // Stored paths of the attachments, and per entry whether it is embedded (always true).
  virtual HRESULT GetAttachments(long count, BSTR* paths, VARIANT_BOOL* embedded) = 0;
  // Copies the file into the document; status 1 when it was attached.
  virtual HRESULT InsertAttachment(BSTR path, long options, long* status) = 0;
  virtual HRESULT RemoveAttachment(BSTR path, VARIANT_BOOL* ok) = 0;
  // Writes the attachment's content to a file.
  virtual HRESULT ExtractAttachment(BSTR storedPath, BSTR toPath, VARIANT_BOOL* ok) = 0;
  // The 12 mass-property values of the document's solid bodies (layout in docs/host.md);
  // status 0 on success.
  virtual HRESULT GetMassProperties(long accuracy, long* status, double* values) = 0;
  // The extension flag: whether the document shows the decals on its faces (on at start).
  virtual HRESULT GetDisplayDecals(VARIANT_BOOL* on) = 0;
  virtual HRESULT SetDisplayDecals(VARIANT_BOOL on) = 0;
  // The document's feature mode: 1 plain (the name is ignored), 4 focused on the feature of
  // that name. `done`: the mode was taken (a mode 4 of a name no feature has, or another mode,
  // is not). This host lists a feature's faces alike in both.
  virtual HRESULT SetFeatureMode(long mode, BSTR feature, VARIANT_BOOL* done) = 0;
  // The feature added last to the document (the newest top-level one); null (S_FALSE) when
  // the document has none.
  virtual HRESULT GetLastFeatureAdded(IFeature** feature) = 0;
  virtual HRESULT CreateMeasure(IMeasure** measure) = 0;
  // Selects the objects (mark 0) in one request, firing the selection event once; without
  // append the selection is replaced. *selected: how many were selected.
  virtual HRESULT MultiSelect2(long count, IUnknown** objects, VARIANT_BOOL append,
                               IUnknown* selectData, long* selected) = 0;
  // IModelDoc2::SelectByID2 with a callout (null for none) shown at the selected object;
  // `option` is reserved (pass 0).
  virtual HRESULT SelectByID2(BSTR name, BSTR type, double x, double y, double z, VARIANT_BOOL append,
                              long mark, IUnknown* callout, long option, VARIANT_BOOL* ok) = 0;
  // The document's own appearance (nine values as IFace2's) in the configurations chosen
  // (option 1: the active one; the name is then ignored). S_FALSE, values untouched, when it
  // has none.
  virtual HRESULT GetMaterialPropertyValues(long configurationOption, BSTR configuration, double* values9) = 0;
  virtual HRESULT SetMaterialPropertyValues(const double* values9, long configurationOption, BSTR configuration) = 0;
  virtual HRESULT RemoveMaterialProperty(long configurationOption, BSTR configuration) = 0;
  // A new mass-property object (IMassProperty.h) measuring no body yet.
  virtual HRESULT CreateMassProperty(IMassProperty** properties) = 0;
  // A new texture (ITexture.h) of that name, scale, angle in degrees and blend flag (16-bit),
  // applied to nothing yet (IFeature::SetTexture). Null (S_FALSE) for an empty name, a scale that
  // is not positive and finite, or an angle that is not finite.
  virtual HRESULT CreateTexture(BSTR name, double scale, double degrees, VARIANT_BOOL blend,
                                ITexture** texture) = 0;
};

struct IConfigurationManager : IUnknown {
  HALVORY_IID("{114A41F5-FB94-485C-A5DA-6EF87B89F29F}")
  virtual HRESULT GetActiveConfiguration(IConfiguration** configuration) = 0;
  // Adds a configuration derived from `parentName` (empty: a top-level one).
  virtual HRESULT AddConfiguration2(BSTR name, BSTR comment, BSTR alternateName, long options,
                                    BSTR parentName, BSTR description,
                                    IConfiguration** configuration) = 0;
};
