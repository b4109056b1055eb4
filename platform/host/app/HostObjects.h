// The objects of the stand-in host's application side. Callers see them only through the
// interfaces in platform/host; the classes are visible to the host's own code (cvhost, tests).
//
// Ownership: the application owns its open documents; a document owns the objects it hands
// out (features, configurations, components, views, sheets, ...) and keeps each for its
// life, so that asking twice gives the same pointer. Those objects point back at their
// document without a reference; when the document closes it detaches them, and requests on a
// detached object fail with E_UNEXPECTED.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <tuple>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/com/ComBase.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Dispatch.h"
#include "platform/host/HostEvents.h"
#include "platform/host/IAnnotation.h"
#include "platform/host/IAssemblyDoc.h"
#include "platform/host/IBody2.h"
#include "platform/host/ICallout.h"
#include "platform/host/IComponent2.h"
#include "platform/host/IConfiguration.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IUserUnit.h"
#include "platform/host/IDrawingDoc.h"
#include "platform/host/IEntity.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IModelView.h"
#include "platform/host/IPartDoc.h"
#include "platform/host/IRefGeometry.h"
#include "platform/host/ISelectionMgr.h"
#include "platform/host/ISheet.h"
#include "platform/host/IView.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/DocumentModel.h"
#include "platform/host/geometry/BodyStore.h"

struct ISketchPoint;
struct ISketchSegment;

namespace halvory::host {
// Selection types of the points and lines of a 3D sketch.
inline constexpr long kSelSketchSegment = 10;
inline constexpr long kSelSketchPoint = 11;
}  // namespace halvory::host

namespace halvory::platform {
class Image;
}

class CWnd;

namespace halvory::host {

// A host text argument as a string.
inline std::string Str(BSTR b) { return com::ToString(b); }

class HostApplication;
class HostDocument;
class KeptSteps;  // HostRebuild.h
struct DocumentServicesState;  // HostDocumentServices.h
struct DocumentConstructionState;  // HostConstruction.h

using com::ComPtr;

// Hands a host object out as interface I with one reference for the caller; none is S_FALSE.
template <class I, class T>
HRESULT HandOut(T* object, I** out) {
  if (!object) return S_FALSE;
  *out = static_cast<I*>(object);
  (*out)->AddRef();
  return S_OK;
}

// A child object of a document: points back without a reference until the document closes.
class DocumentChild {
 public:
  explicit DocumentChild(HostDocument* doc) : m_doc(doc) {}
  HostDocument* Document() const { return m_doc; }
  void DetachDocument() { m_doc = nullptr; }

 protected:
  HostDocument* m_doc;
};

// ---- Features ---------------------------------------------------------------------------

class HostFeature final : public com::ComObject<IFeature>, public DocumentChild {
 public:
  HostFeature(HostDocument* doc, long id) : DocumentChild(doc), m_id(id) {}
  long Id() const { return m_id; }
  // The suite's feature id (HostInterfaceIds.h) answers this object's IFeature.
  bool QueryExtraInterface(REFIID riid, void** ppv) override;

  HRESULT GetTypeName2(BSTR* typeName) override;
  HRESULT GetName(BSTR* name) override;
  HRESULT SetName(BSTR name, VARIANT_BOOL* ok) override;
  HRESULT GetID(long* id) override;
  HRESULT GetNextFeature(IFeature** next) override;
  HRESULT GetFirstSubFeature(IFeature** sub) override;
  HRESULT GetNextSubFeature(IFeature** next) override;
  HRESULT GetOwnerFeature(IFeature** owner) override;
  HRESULT IsSuppressed(VARIANT_BOOL* suppressed) override;
  HRESULT IsSuppressedIn(BSTR configuration, VARIANT_BOOL* suppressed) override;
  HRESULT SetSuppression(long state, BSTR configuration, VARIANT_BOOL* ok) override;
  HRESULT GetFaceCount(long* count) override;
  HRESULT GetFaces(long count, IFace2** faces) override;
  HRESULT GetErrorCode(long* code) override;
  HRESULT GetMaterialPropertyValues(double* values) override;
  HRESULT SetMaterialPropertyValues(const double* values) override;
  HRESULT RemoveMaterialProperty(VARIANT_BOOL* done) override;
  HRESULT GetDefinition(IFeatureData** data) override;
  HRESULT ModifyDefinition(IFeatureData* data, VARIANT_BOOL* ok) override;
  HRESULT IsFrozen(VARIANT_BOOL* frozen) override;
  HRESULT GetSpecificFeature2(IUnknown** specific) override;
  HRESULT GetParentCount(long* count) override;
  HRESULT GetParents(long count, IFeature** parents) override;
  HRESULT IsSuppressed2(long option, long count, BSTR* names, short* states) override;
  HRESULT SetSuppression2(long state, long option, long count, BSTR* names, VARIANT_BOOL* ok) override;  // HostBodyFeatures.cpp
  // HostComponentFeatures.cpp
  HRESULT GetChildCount(long* count) override;
  HRESULT GetChildren(long count, IFeature** children) override;
  HRESULT Select2(VARIANT_BOOL append, long mark, VARIANT_BOOL* ok) override;
  HRESULT GetTextureIn(BSTR configuration, ITexture** texture) override;
  HRESULT IsRolledBack(VARIANT_BOOL* rolledBack) override;  // HostRollback.cpp
  HRESULT SetTexture(long option, BSTR configuration, ITexture* texture, VARIANT_BOOL* ok) override;
  HRESULT DeSelect(VARIANT_BOOL* ok) override;

  // The feature's record; null once the document closed or the feature is gone.
  FeatureRecord* Record() const;
  // A sketch feature's segment as ISketchSegment (HostSketch.cpp); null when it has none.
  com::ComPtr<IUnknown> SketchSegment(long segmentId);
  // A RefPlane's IRefPlane, a RefAxis's IRefAxis (HostReferenceGeometry.cpp); null for others.
  com::ComPtr<IUnknown> ReferenceGeometry();
  // Features answer IEntity (selection type by kind) as an object of their own
  // (HostReferenceGeometry.cpp).
  HRESULT QueryInterface(REFIID riid, void** ppv) override;

 private:
  // Where the top-level feature holding this one (itself, or the feature owning this
  // sub-feature) stands in the tree; false when the feature is gone.
  bool TopLevelIndex(size_t* index) const;
  std::vector<long> ParentIds(const FeatureRecord& f) const;
  std::vector<long> ChildIds() const;
  long m_id;
};

// A copy of a feature's parameters, read and written through its type's table.
struct KindContext;

class HostFeatureData final : public com::ComObject<IFeatureData> {
 public:
  HostFeatureData(long featureId, std::string typeName,
                  std::vector<std::pair<std::string, ParameterValue>> parameters)
      : m_featureId(featureId), m_typeName(std::move(typeName)), m_parameters(std::move(parameters)) {}
  long FeatureId() const { return m_featureId; }
  const std::string& TypeName() const { return m_typeName; }
  const std::vector<std::pair<std::string, ParameterValue>>& Parameters() const { return m_parameters; }
  std::vector<std::pair<std::string, ParameterValue>>& Parameters() { return m_parameters; }
  // What a definition reports besides its parameters: the document's count of open selection
  // accesses, the closed profiles of its sketch and whether it is the part's first solid
  // feature.
  struct Context {
    std::shared_ptr<long> openAccesses;
    // The sketch whose closed profiles the definition counts, as it was when the definition was
    // read (counted when first asked for: few callers ask).
    std::shared_ptr<const platform::SketchData> profile;
    bool base = false;
    // Revolutions: what they turn about, a sketch segment (selection type 10) or a reference
    // axis feature (5).
    com::ComPtr<IUnknown> axis;
    long axisType = 10;
    std::shared_ptr<const KindContext> kind;  // patterns and mirrors (HostPatterns.h)
    // The feature's references (kind 1 edge, 2 face) with the entity each names in the part's
    // body now (IEdge or IFace2; null when it names nothing there).
    std::vector<std::pair<long, com::ComPtr<IUnknown>>> references;
    // Scales about a coordinate system: that feature (IFeature).
    com::ComPtr<IUnknown> referenceFeature;
  };
  void SetContext(Context context) {
    m_context = std::move(context);
    m_contourCount.reset();
  }
  const Context& GetContext() const { return m_context; }
  // The number of closed profiles of the context's sketch (0 without one).
  long ContourCount() const;
  // A parameter's value (doubles, longs and bools), null when the definition has none of that
  // name and kind.
  ParameterValue* Value(const char* name, ParameterKind kind);
  // The kind-specific definition interfaces (IFeatureDefinitions.h), each a separate object
  // that passes IFeatureData back to this one (HostDefinitions.cpp).
  HRESULT QueryInterface(REFIID riid, void** ppv) override;

  HRESULT GetTypeName(BSTR* typeName) override;
  HRESULT GetParameterCount(long* count) override;
  HRESULT GetParameterName(long index, BSTR* name) override;
  HRESULT GetParameterKind(BSTR name, long* kind) override;
  HRESULT GetDouble(BSTR name, double* value) override;
  HRESULT SetDouble(BSTR name, double value) override;
  HRESULT GetLong(BSTR name, long* value) override;
  HRESULT SetLong(BSTR name, long value) override;
  HRESULT GetBool(BSTR name, VARIANT_BOOL* value) override;
  HRESULT SetBool(BSTR name, VARIANT_BOOL value) override;
  HRESULT GetText(BSTR name, BSTR* value) override;
  HRESULT SetText(BSTR name, BSTR value) override;

 private:
  ParameterValue* Find(BSTR name, ParameterKind kind);
  long m_featureId;
  std::string m_typeName;
  Context m_context;
  mutable std::optional<long> m_contourCount;
  std::vector<std::pair<std::string, ParameterValue>> m_parameters;
};

// ---- Configurations, components ---------------------------------------------------------

class HostConfiguration final : public com::ComObject<IConfiguration>, public DocumentChild {
 public:
  HostConfiguration(HostDocument* doc, std::string name) : DocumentChild(doc), m_name(std::move(name)) {}
  const std::string& Name() const { return m_name; }
  void Rename(std::string name) { m_name = std::move(name); }

  HRESULT GetName(BSTR* name) override;
  HRESULT SetName(BSTR name, VARIANT_BOOL* ok) override;
  HRESULT GetComment(BSTR* comment) override;
  HRESULT GetAlternateName(BSTR* name) override;
  HRESULT GetDescription(BSTR* description) override;
  HRESULT IsDerived(VARIANT_BOOL* derived) override;
  HRESULT GetParent(IConfiguration** parent) override;
  HRESULT GetRootComponent3(VARIANT_BOOL resolve, IComponent2** root) override;
  HRESULT GetChildrenCount(long* count) override;
  HRESULT GetChildren(long count, IConfiguration** children) override;

 private:
  ConfigurationRecord* Record() const;
  // The names of the configurations whose parent is this one, in the document's order.
  std::vector<std::string> ChildNames() const;
  std::string m_name;
};

class HostComponent final : public com::ComObject<IComponent2, IComponentBodies>, public DocumentChild {
 public:
  // key: the names from the top level down joined with "/"; empty for the root of
  // `configuration`. A component below the root answers in `configuration` (its referenced
  // configuration, its state), or in the active one when it is empty.
  HostComponent(HostDocument* doc, std::string key, std::string configuration)
      : DocumentChild(doc), m_key(std::move(key)), m_configuration(std::move(configuration)) {}
  // Detaches the features it handed out (HostComponentFeatures.cpp).
  ~HostComponent() override;
  const std::string& Key() const { return m_key; }
  // Drops the cached placed bodies (after a move or a change of the referenced model).
  void ForgetBodies();
  // The index of a body among the placed bodies this component handed out; -1 when not one.
  long PlacedBodyIndex(IBody2* body) const;

  HRESULT GetName2(BSTR* name) override;
  HRESULT GetPathName(BSTR* path) override;
  HRESULT GetReferencedConfiguration(BSTR* configuration) override;
  HRESULT SetReferencedConfiguration(BSTR configuration, VARIANT_BOOL* ok) override;
  HRESULT GetSuppression(long* state) override;
  HRESULT SetSuppression2(long state, long* result) override;
  HRESULT IsHidden(VARIANT_BOOL considerSuppressed, VARIANT_BOOL* hidden) override;
  HRESULT SetVisibility(VARIANT_BOOL visible) override;
  HRESULT IsFixed(VARIANT_BOOL* fixed) override;
  HRESULT GetTransform(double* values16) override;
  HRESULT SetTransform(const double* values16, VARIANT_BOOL* ok) override;
  HRESULT GetChildrenCount(long* count) override;
  HRESULT GetChildren(long count, IComponent2** children) override;
  HRESULT GetParent(IComponent2** parent) override;
  HRESULT IsRoot(VARIANT_BOOL* root) override;
  HRESULT GetModelDoc2(IModelDoc2** document) override;
  HRESULT IGetPlacement(long reserved1, long reserved2, IComponentPlacement** placement) override;
  HRESULT ApplyPlacement(IComponentPlacement** placement) override;
  HRESULT EnumBodies(long kind, IEnumBodies2** bodies) override;
  HRESULT GetBodyCount(long kind, long* count) override;
  // HostAppearances.cpp
  HRESULT GetFullName(BSTR* name) override;
  HRESULT GetBox(VARIANT_BOOL includeHidden, VARIANT_BOOL includeReferences, double* box6) override;
  HRESULT IGetMaterialPropertyValues2(double* values9) override;
  HRESULT ISetMaterialPropertyValues2(const double* values9) override;
  HRESULT IRemoveMaterialProperty2() override;
  // HostComponentFeatures.cpp
  HRESULT FirstFeature(IFeature** feature) override;
  HRESULT FeatureByName(BSTR name, IFeature** feature) override;
  // The model the component references (the assembly itself for the root); null while the
  // component is suppressed or its model is not open.
  HostDocument* ReferencedDocument() const;
  // The feature `id` of `model` (the one this component references) as this component's.
  HRESULT ComponentFeature(HostDocument* model, long id, IFeature** out);

 private:
  ComponentRecord* Record() const;
  const std::vector<ComponentRecord>* ChildRecords() const;
  // The assembly configuration this component answers in.
  std::string AssemblyConfiguration() const;
  HRESULT PlacedBodies(std::vector<ComPtr<IBody2>>& out);
  std::string m_key;
  std::string m_configuration;
  bool m_bodiesMade = false;
  // The features handed out as this component's, by model and feature id: asking twice gives
  // the same object (HostComponentFeatures.cpp).
  std::map<std::pair<const void*, long>, ComPtr<IFeature>> m_features;
  // The model and its change count the placed bodies were made from.
  const HostDocument* m_bodiesModel = nullptr;
  long m_bodiesStamp = -1;
  std::vector<ComPtr<IBody2>> m_bodies;
};

// ---- Views, selection, helper objects -----------------------------------------------------

class HostModelView final
    : public com::ComObject<IModelView, IConnectionPointContainer, IProvideClassInfo2>,
      public DocumentChild {
 public:
  explicit HostModelView(HostDocument* doc);
  ~HostModelView() override;
  void Fire(DISPID id, std::initializer_list<com::Variant> args = {});
  // The view's window (GetViewHWnd). A user's mouse reaches it as messages, which pass through
  // the procedures add-ins subclassed it with: a click (button down and up) and a resting
  // mouse (a move, then a hover notice when the window asked for one). Client coordinates.
  long Window() const { return m_window; }
  void Click(int x, int y);
  void Hover(int x, int y);
  // The window goes when the document closes.
  void DestroyWindow();
  void ApplyNamedView(const NamedViewRecord& v);
  NamedViewRecord Snapshot() const;
  // Draws the view at its window's size as the screen shows it (HostViewImage.cpp): the
  // host's shading, then the redraw event (id 5) with the drawing context current, so that
  // what add-ins draw then lands in the frame. Only while somebody listens to the view;
  // false (with the reason) when nothing was drawn.
  bool Redraw(std::string* error = nullptr);
  // The frame the last Redraw drew (empty before the first).
  const platform::Image& LastFrame() const;
  // Where a model point (metres) lands in the view's last picture (a frame or a saved
  // picture); false before any.
  bool ProjectToPicture(const double point[3], double& x, double& y) const;
  // Kept by the drawing: the picture's size, the rotation and the framing it used.
  struct PictureFraming {
    bool valid = false;
    int width = 0, height = 0;
    std::array<double, 9> rotation{};
    double centreX = 0, centreY = 0, scale = 1;
  };
  void SetPictureFraming(const PictureFraming& framing) { m_framing = framing; }
  bool HasListeners();

  HRESULT GetOrientation(double* values16) override;
  HRESULT SetOrientation(const double* values16) override;
  HRESULT GetScale(double* scale) override;
  HRESULT SetScale(double scale) override;
  HRESULT GetTranslation(double* values3) override;
  HRESULT SetTranslation(const double* values3) override;
  HRESULT GetViewState(double* values13) override;
  HRESULT GetViewHWnd(long* window) override;
  HRESULT GetDisplayState(long state, VARIANT_BOOL* set) override;
  HRESULT SetDisplayMode(long mode, VARIANT_BOOL* ok) override;
  HRESULT SetFrameState(long state, VARIANT_BOOL* ok) override;
  HRESULT GetFrameState(long* state) override;
  HRESULT GetViewObject(IUnknown** object) override;
  HRESULT GetDocument(IModelDoc** document) override;
  HRESULT SaveImage(BSTR path, long width, long height, VARIANT_BOOL* ok) override;  // HostViewImage.cpp
  HRESULT ToggleDisplayState(long state, VARIANT_BOOL* ok) override;
  HRESULT GetDynamicHighlight(VARIANT_BOOL* on) override;
  HRESULT SetDynamicHighlight(VARIANT_BOOL on) override;
  HRESULT GetRenderMode(long* mode) override;
  HRESULT SetRenderMode(long mode) override;
  HRESULT GetEnableGraphicsUpdate(VARIANT_BOOL* on) override;
  HRESULT SetEnableGraphicsUpdate(VARIANT_BOOL on) override;
  bool GraphicsUpdating() const { return m_graphicsUpdate; }
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
  HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;
  HRESULT GetClassInfo(ITypeInfo** ppTI) override;
  HRESULT GetGUID(DWORD kind, GUID* guid) override;

 protected:
  bool QueryExtraInterface(REFIID riid, void** ppv) override;

 private:
  void FireChange();
  std::unique_ptr<CWnd> m_wnd;
  long m_window = 0;
  std::array<double, 16> m_orientation{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  double m_scale = 1.0;
  std::array<double, 3> m_translation{0, 0, 0};
  long m_displayMode = 5;
  bool m_perspective = false;
  bool m_sectionView = false;
  bool m_shadedEdges = false;
  bool m_dynamicHighlight = true;
  long m_renderMode = 0;
  long m_frameState = 0;
  bool m_graphicsUpdate = true;
  PictureFraming m_framing;
  std::unique_ptr<platform::Image> m_frame;
  com::ConnectionPoints m_points;
};

// An edge drawn in a colour of its own choosing until it is drawn back.
struct ColouredEdge {
  ComPtr<IEdge> edge;
  long item = 1;
  std::array<double, 3> colour{};
};

struct SelectionEntry {
  ComPtr<IUnknown> object;
  long type = 0;
  long mark = 0;
  ComPtr<ICallout> callout;  // shown at the entity while it stays selected; may be null
};

class HostSelectionMgr final : public com::ComObject<ISelectionMgr>, public DocumentChild {
 public:
  using DocumentChild::DocumentChild;
  HRESULT GetSelectedObjectCount2(long mark, long* count) override;
  HRESULT GetSelectedObject6(long index, long mark, IUnknown** object) override;
  HRESULT GetSelectedObjectType3(long index, long mark, long* type) override;
  HRESULT GetSelectedObjectMark(long index, long* mark) override;
  HRESULT SetSelectedObjectMark(long index, long mark, VARIANT_BOOL* ok) override;  // HostReferenceGeometry.cpp
  HRESULT AddSelection(IUnknown* object, long mark, VARIANT_BOOL* ok) override;
  HRESULT DeSelect(long index, VARIANT_BOOL* ok) override;
  HRESULT DeSelect2(long count, const long* indices, long* deselected) override;
  HRESULT ClearSelection() override;
  HRESULT CreateCallout(ICallout** callout) override;
  HRESULT CreateCalloutWithHandler(long rows, IDispatch* handler, ICallout** callout) override;
};

class HostFeatureManager final : public com::ComObject<IFeatureManager>, public DocumentChild {
 public:
  using DocumentChild::DocumentChild;
  HRESULT GetFeatureCount(VARIANT_BOOL topLevelOnly, long* count) override;
  HRESULT GetFeatures(VARIANT_BOOL topLevelOnly, long count, IFeature** features) override;
  HRESULT EditFreeze(long location, BSTR featureName, VARIANT_BOOL* done) override;
  HRESULT GetTreeUpdating(VARIANT_BOOL* on) override;
  HRESULT SetTreeUpdating(VARIANT_BOOL on) override;
  HRESULT GetTreeWindowRefresh(VARIANT_BOOL* on) override;
  HRESULT SetTreeWindowRefresh(VARIANT_BOOL on) override;
  HRESULT InsertRefPlane(long constraint1, double distance1, long constraint2, double distance2,
                         long constraint3, double distance3, IRefPlane** plane) override;  // HostReferenceGeometry.cpp
  HRESULT EditRollback(long action, BSTR featureName, VARIANT_BOOL* done) override;  // HostRollback.cpp
  // HostBodySplit.cpp
  HRESULT PreSplitBody() override;
  HRESULT GetSplitBodies(VARIANT* bodies) override;
  HRESULT PostSplitBody(VARIANT bodies, long option, VARIANT names, VARIANT objects, IFeature** feature) override;
  HRESULT EndSplitBody(BSTR name, VARIANT_BOOL* done) override;
  HRESULT InsertFeatureTreeFolder2(long type, IFeature** folder) override;  // HostBodyFeatures.cpp
  bool TreeUpdating() const { return m_treeUpdating; }
  bool TreeWindowRefresh() const { return m_treeWindowRefresh; }

 private:
  bool m_treeUpdating = true;
  bool m_treeWindowRefresh = true;
  // The split under way: the pieces handed out last and the feature it made (0: none).
  bool m_splitStarted = false;
  std::vector<ComPtr<IBody2>> m_splitPieces;
  std::string m_splitPlaneNames;
  long m_splitFeature = 0;
};

class HostExtension final : public com::ComObject<IModelDocExtension>, public DocumentChild {
 public:
  using DocumentChild::DocumentChild;
  HRESULT GetAttachmentCount(long* count) override;
  HRESULT GetAttachments(long count, BSTR* paths, VARIANT_BOOL* embedded) override;
  HRESULT InsertAttachment(BSTR path, long options, long* status) override;
  HRESULT RemoveAttachment(BSTR path, VARIANT_BOOL* ok) override;
  HRESULT ExtractAttachment(BSTR storedPath, BSTR toPath, VARIANT_BOOL* ok) override;
  HRESULT GetMassProperties(long accuracy, long* status, double* values) override;
  HRESULT GetDisplayDecals(VARIANT_BOOL* on) override;
  HRESULT SetDisplayDecals(VARIANT_BOOL on) override;
  HRESULT SetFeatureMode(long mode, BSTR feature, VARIANT_BOOL* done) override;
  // HostReferenceGeometry.cpp
  HRESULT GetLastFeatureAdded(IFeature** feature) override;
  HRESULT CreateMeasure(IMeasure** measure) override;
  HRESULT MultiSelect2(long count, IUnknown** objects, VARIANT_BOOL append, IUnknown* selectData,
                       long* selected) override;
  // HostAppearances.cpp
  HRESULT SelectByID2(BSTR name, BSTR type, double x, double y, double z, VARIANT_BOOL append, long mark,
                      IUnknown* callout, long option, VARIANT_BOOL* ok) override;
  HRESULT GetMaterialPropertyValues(long configurationOption, BSTR configuration, double* values9) override;
  HRESULT SetMaterialPropertyValues(const double* values9, long configurationOption, BSTR configuration) override;
  HRESULT RemoveMaterialProperty(long configurationOption, BSTR configuration) override;
  HRESULT CreateMassProperty(IMassProperty** properties) override;  // HostMassProperty.cpp
  HRESULT CreateTexture(BSTR name, double scale, double degrees, VARIANT_BOOL blend,
                        ITexture** texture) override;  // HostFeature.cpp

 private:
  bool m_displayDecals = true;
};

class HostConfigurationManager final : public com::ComObject<IConfigurationManager>,
                                       public DocumentChild {
 public:
  using DocumentChild::DocumentChild;
  HRESULT GetActiveConfiguration(IConfiguration** configuration) override;
  HRESULT AddConfiguration2(BSTR name, BSTR comment, BSTR alternateName, long options,
                            BSTR parentName, BSTR description,
                            IConfiguration** configuration) override;
};

// ---- Drawings ------------------------------------------------------------------------------

// What every annotation answers from its record (HostAnnotations.cpp); where the record lives
// and how the walk goes on are the kind's own.
class HostAnnotationBase : public com::ComObject<IAnnotation>, public DocumentChild {
 public:
  explicit HostAnnotationBase(HostDocument* doc) : DocumentChild(doc) {}
  HRESULT GetType(long* kind) override;
  HRESULT GetName(BSTR* name) override;
  HRESULT GetText(BSTR* text) override;
  HRESULT SetText(BSTR text, VARIANT_BOOL* ok) override;
  HRESULT GetPosition(double* xyz3) override;
  HRESULT GetSpecificAnnotation(IUnknown** specific) override;
  HRESULT GetVisible(long* state) override;
  HRESULT Select3(VARIANT_BOOL append, IUnknown* data, VARIANT_BOOL* ok) override;

  // The record, for the kind's object (HostAnnotations.cpp); null once it is gone.
  AnnotationRecord* Data() const { return Record(); }
  // Whether the annotation is a note of an annotation group (its definition or a placement).
  virtual bool IsGroupMember() const { return false; }
  // The cells the last selection with data was restricted to (row1, row2, column1, column2);
  // all -1 without data.
  const std::array<long, 4>& SelectedCells() const { return m_selectedCells; }

 protected:
  // The annotation's record; null once it or its document is gone.
  virtual AnnotationRecord* Record() const = 0;

 private:
  std::array<long, 4> m_selectedCells{-1, -1, -1, -1};
};

class HostAnnotation final : public HostAnnotationBase {
 public:
  // sheet and view name the owner ("" view: the sheet itself); index within the owner.
  HostAnnotation(HostDocument* doc, std::string sheet, std::string view, size_t index)
      : HostAnnotationBase(doc), m_sheet(std::move(sheet)), m_view(std::move(view)), m_index(index) {}
  HRESULT GetNext(IAnnotation** next) override;
  HRESULT GetOwnerView(IView** view) override;
  HRESULT GetNextInOwner(IAnnotation** next) override;
  HRESULT GetOwnerType(long* type) override;
  HRESULT GetOwner(IUnknown** owner) override;
  // The document renamed the sheet the annotation lies on.
  void SheetRenamed(std::string sheet) { m_sheet = std::move(sheet); }

 private:
  AnnotationRecord* Record() const override;
  std::string m_sheet, m_view;
  size_t m_index;
};

// ---- Model annotations (HostModelAnnotations.cpp) -------------------------------------------

// An annotation of a part or an assembly itself (a note on the model and the like): the
// index-th of the model's list. Its owner view is none.
class HostModelAnnotation final : public HostAnnotationBase {
 public:
  HostModelAnnotation(HostDocument* doc, size_t index) : HostAnnotationBase(doc), m_index(index) {}
  HRESULT GetNext(IAnnotation** next) override;
  HRESULT GetOwnerView(IView** view) override;
  HRESULT GetNextInOwner(IAnnotation** next) override;
  HRESULT GetOwnerType(long* type) override;
  HRESULT GetOwner(IUnknown** owner) override;

 private:
  AnnotationRecord* Record() const override;
  size_t m_index;
};

// The annotation a feature carries (an item of the "Annotations" folder): reached through the
// feature's IAnnotationItem; it stands alone, with no next annotation and no owner view.
class HostFeatureAnnotation final : public HostAnnotationBase {
 public:
  HostFeatureAnnotation(HostDocument* doc, long featureId) : HostAnnotationBase(doc), m_featureId(featureId) {}
  HRESULT GetNext(IAnnotation** next) override;
  HRESULT GetOwnerView(IView** view) override;
  HRESULT GetNextInOwner(IAnnotation** next) override;
  HRESULT GetOwnerType(long* type) override;
  HRESULT GetOwner(IUnknown** owner) override;

 private:
  AnnotationRecord* Record() const override;
  long m_featureId;
};

// A note of an annotation group: the index-th member of the group's definition (instance -1)
// or of one of its placements. It stands alone, with no next annotation and no owner.
class HostGroupAnnotation final : public HostAnnotationBase {
 public:
  HostGroupAnnotation(HostDocument* doc, size_t group, long instance, size_t index)
      : HostAnnotationBase(doc), m_group(group), m_instance(instance), m_index(index) {}
  bool IsGroupMember() const override { return true; }
  HRESULT GetNext(IAnnotation** next) override;
  HRESULT GetOwnerView(IView** view) override;
  HRESULT GetNextInOwner(IAnnotation** next) override;
  HRESULT GetOwnerType(long* type) override;
  HRESULT GetOwner(IUnknown** owner) override;

 private:
  AnnotationRecord* Record() const override;
  size_t m_group;
  long m_instance;
  size_t m_index;
};

// The document's IAnnotationGroupSource into *ppv when riid asks for it (HostAnnotationGroups.cpp).
bool QueryAnnotationGroups(HostDocument* doc, REFIID riid, void** ppv);

// The feature's IAnnotationItem into *ppv (one reference), E_NOINTERFACE when the feature
// carries no annotation.
HRESULT QueryAnnotationItem(HostFeature* feature, void** ppv);

// The bodies a drawing view shows of its model in a configuration: a parametric part not in
// that configuration is regenerated in a copy (the model left as it is); else the bodies the
// model's own picture shows (HostViewImage.cpp).
std::vector<ComPtr<IBody2>> DrawingViewBodies(HostDocument& model, const std::string& configuration);
// The mate object (IMate2) of one of an assembly's own mate features (HostComponentFeatures.cpp);
// false, leaving `specific`, for any other feature.
bool AssemblyMateObject(HostDocument* doc, const FeatureRecord& feature, IUnknown** specific);
// The face a sheet-metal part's flattening keeps in place: the flat pattern's (or sheet-metal
// feature's) fixed face (HostSheetMetal.cpp); null when none.
ComPtr<IUnknown> SheetFixedFace(HostDocument& doc, const FeatureRecord& feature);

class HostSheet final : public com::ComObject<ISheet>, public DocumentChild {
 public:
  HostSheet(HostDocument* doc, std::string name) : DocumentChild(doc), m_name(std::move(name)) {}
  const std::string& Name() const { return m_name; }
  HRESULT GetName(BSTR* name) override;
  HRESULT SetName(BSTR name, VARIANT_BOOL* ok) override;
  HRESULT GetTemplateName(BSTR* format) override;
  HRESULT GetSize(double* width, double* height) override;
  HRESULT GetScale(double* numerator, double* denominator) override;
  HRESULT GetViewCount(long* count) override;
  HRESULT GetViews(long count, IView** views) override;
  HRESULT SetScale(double numerator, double denominator, VARIANT_BOOL firstAngle, VARIANT_BOOL keepViewScales,
                   VARIANT_BOOL* ok) override;
  HRESULT GetTitleBlockMeasures(double* measures4, VARIANT_BOOL* has) override;
  HRESULT GetBorder(double* box4) override;
  HRESULT GetFormatFile(BSTR* path) override;
  HRESULT GetFirstAngle(VARIANT_BOOL* firstAngle) override;
  // The document renamed the sheet this object stands for.
  void Renamed(std::string name) { m_name = std::move(name); }
  HRESULT GetProperties(double* values7) override;
  HRESULT SetProperties(const double* values7, VARIANT_BOOL* ok) override;

 private:
  SheetRecord* Record() const;
  std::string m_name;
};

class HostDrawingView final : public com::ComObject<IView>, public DocumentChild {
 public:
  // view "" is the sheet's own view.
  HostDrawingView(HostDocument* doc, std::string sheet, std::string view)
      : DocumentChild(doc), m_sheet(std::move(sheet)), m_view(std::move(view)) {}
  HRESULT GetName2(BSTR* name) override;
  HRESULT GetNextView(IView** next) override;
  HRESULT GetReferencedModelName(BSTR* path) override;
  HRESULT GetReferencedConfiguration(BSTR* configuration) override;
  HRESULT GetReferencedDocument(IModelDoc2** document) override;
  HRESULT GetOrientationName(BSTR* name) override;
  HRESULT GetScaleDecimal(double* scale) override;
  HRESULT SetScaleDecimal(double scale, VARIANT_BOOL* ok) override;
  HRESULT GetPosition(double* x, double* y) override;
  HRESULT GetSheet(ISheet** sheet) override;
  HRESULT GetAnnotationCount(long* count) override;
  HRESULT GetFirstAnnotation(IAnnotation** annotation) override;
  HRESULT InsertNote(BSTR text, double x, double y, IAnnotation** annotation) override;
  HRESULT GetOutline(double* box4) override;
  HRESULT GetViewKind(BSTR* kind) override;
  HRESULT GetParentViewName(BSTR* name) override;
  HRESULT SetShowBendNotes(VARIANT_BOOL show, VARIANT_BOOL* ok) override;
  HRESULT GetShowBendNotes(VARIANT_BOOL* show) override;
  // The suite's view id (HostInterfaceIds.h) answers this object's IView.
  bool QueryExtraInterface(REFIID riid, void** ppv) override;
  // The document renamed the sheet the view lies on.
  void SheetRenamed(std::string sheet) { m_sheet = std::move(sheet); }

 private:
  SheetRecord* Sheet() const;
  DrawingViewRecord* Record() const;
  std::vector<AnnotationRecord>* Annotations() const;
  std::string m_sheet, m_view;
};

// ---- The document --------------------------------------------------------------------------

class HostDocument final
    : public com::ComObject<IModelDoc, IModelDoc2, IPartDoc, IAssemblyDoc, IDrawingDoc,
                            IEntityOwner, IConnectionPointContainer, IProvideClassInfo2>,
      public platform::BodyOwner {
 public:
  HostDocument(HostApplication* app, DocumentModel model, std::string path, std::string title);
  ~HostDocument() override;

  // --- for the host's own code ---
  HostApplication* App() const { return m_app; }
  DocumentModel& Model() { return m_model; }
  // State of the further document requests (HostDocumentServices.cpp), made on first use.
  std::shared_ptr<DocumentServicesState>& ServicesState() { return m_servicesState; }
  // Construction items of the document (HostConstruction.cpp), made on first use.
  std::shared_ptr<DocumentConstructionState>& ConstructionState() { return m_constructionState; }
  // Selection accesses of definition objects opened and not yet released (tests read it).
  const std::shared_ptr<long>& SelectionAccesses() const { return m_selectionAccesses; }
  const DocumentModel& Model() const { return m_model; }
  const std::string& Path() const { return m_path; }
  const std::string& Title() const { return m_title; }
  DocumentType Type() const { return m_model.type; }
  bool Visible() const { return m_visible; }
  void SetVisibleFlag(bool v) { m_visible = v; }
  void SetReadOnly(bool v) { m_readOnly = v; }
  bool Dirty() const { return m_dirty; }
  void MarkDirty() {
    m_dirty = true;
    m_model.RecordsChanged();
  }
  IModelDoc* AsModelDoc() { return static_cast<IModelDoc*>(this); }
  IModelDoc2* AsModelDoc2() { return static_cast<IModelDoc2*>(this); }
  // Materialises the bodies of a part from the model (BREP text); false with a message when
  // one cannot be read.
  bool LoadBodies(std::string& error);
  // Parts made from sketches and definitions: regenerates the body and every feature's error
  // code and faces (HostRebuild.h), from the first feature that changed since the last
  // regeneration (the bodies before it are kept), up to the roll-back bar. The bodies are
  // written as BREP text when the document is saved. True when every feature was made (and for
  // other documents). `all` makes every feature again (a forced rebuild).
  bool Regenerate(bool all = false);
  // The same after a move of the roll-back bar alone: the steps kept from the last
  // regeneration serve while the records are as they were (DocumentModel::recordsStamp), and
  // the bodies above the bar come from what earlier regenerations made.
  bool RegenerateToBar();
  // Regenerate's work for a part made from its definitions.
  bool RegenerateKept();
  // How many times the regenerations made their steps from the records.
  long StepsMade() const;
  // A change of a regenerated part that may be refused: `change` alters the model, the part is
  // regenerated, and unless `accept` takes the result and the bodies pass the check a file's
  // bodies must pass (CheckBodies, BodyStore.h), the model, the bodies and what the
  // regeneration keeps go back to what they were, without a second regeneration. False with
  // the reason in `why` when refused.
  bool TryChange(const std::function<void()>& change, const std::function<bool()>& accept, std::string* why);
  // After the bodies were read: a part regenerated from its definitions keeps them when the
  // file says they were made from the definitions as they stand, else it is regenerated.
  void TakeStoredOrRegenerate();
  // " of feature \"Name\"" for the first feature whose faces lie on body `body`, else "".
  std::string FeatureOfBodyText(size_t body);
  // The part's bodies (owned by this document).
  const std::vector<ComPtr<IBody2>>& Bodies() const { return m_bodies; }
  // Regenerated parts: the body a feature's edge and face references were made on (the body
  // before the feature); null for other features.
  IBody2* BodyBefore(long featureId);
  // Replaces the model with bodies already made (imports), taking them over.
  void AdoptBodies(std::vector<ComPtr<IBody2>> bodies);
  // Writes the bodies back into the model as BREP text.
  bool StoreBodies(std::string& error);
  // Assemblies: the documents the components reference, opened (invisibly) when missing.
  // Missing files are reported in `missing`.
  void OpenReferencedModels(std::vector<std::string>& missing);
  HostDocument* ReferencedModel(const std::string& storedPath);
  std::string ResolveStoredPath(const std::string& stored) const;
  // Pictures of the document (HostViewImage.cpp): whether a save-as path names a picture, and
  // a view (null: the active one) saved as that picture (a part's or assembly's visible
  // bodies, shaded; a drawing's active sheet).
  static bool IsViewImagePath(const std::string& path);
  FileResult SaveViewImage(const std::string& path, long width = 800, long height = 600,
                           HostModelView* view = nullptr);
  // Draws a view into a picture (a part or assembly shaded, then the view's redraw event; a
  // drawing's active sheet by DrawSheet); false with the reason when it cannot be drawn.
  bool DrawView(HostModelView* view, long width, long height, platform::Image& picture, std::string& error);
  // A drawing's active sheet as a picture: its outline, each view's model edges by hidden-line
  // removal and the annotation texts in the headless font (docs/host.md, "Pictures of a view").
  bool DrawSheet(long width, long height, platform::Image& picture, std::string& error);
  // The orientation (16 values) of a view of this model named `name`: a named view of the
  // model, else a standard view ("*Front", ...); false for neither.
  bool ViewOrientationNamed(const std::string& name, std::array<double, 16>& orientation) const;
  // A part's body made only by features below the roll-back bar (not drawn while they are).
  bool IsRolledBackBody(IBody2* body) const;
  // The bodies a picture of the part shows: the visible ones that are not rolled back.
  void PictureBodies(std::vector<ComPtr<IBody2>>& out);
  // Assemblies (HostAssemblyBox.cpp): the bodies of `kind` (kBodyAll: every kind) of every
  // shown component, all levels, where the assembly places them, each with its component.
  struct PlacedBody {
    ComPtr<IComponent2> component;
    ComPtr<IBody2> body;
  };
  std::vector<PlacedBody> ShownComponentBodies(long kind);
  // Closing: fires the destroy event, detaches every child object and the bodies.
  void Close();
  bool Closed() const { return m_closed; }
  void Fire(DISPID id, std::initializer_list<com::Variant> args = {});
  HostModelView* ActiveView() const { return m_activeView; }
  std::vector<SelectionEntry>& Selection() { return m_selection; }
  // The edges drawn in a colour, in the order they were first coloured.
  const std::vector<ColouredEdge>& ColouredEdges() const { return m_colouredEdges; }
  HostFeatureManager* FeatureManager() const { return m_featureMgr.Get(); }
  // The sketch open for editing (IModelDoc2::EditSketch); null when none.
  FeatureRecord* EditedSketch();
  std::string ActiveConfigurationName() const { return m_model.activeConfiguration; }
  // Writes the document; `to` empty: its own path. Updates path and title on success.
  FileResult SaveTo(const std::string& to);
  // A one-line description for cvhost's state print.
  std::string Describe() const;

  // Object caches: the same record always yields the same object.
  HostFeature* FeatureObject(long id);
  HostConfiguration* ConfigurationObject(const std::string& name);
  HostComponent* ComponentObject(const std::string& key, const std::string& configuration);
  HostSheet* SheetObject(const std::string& name);
  HostDrawingView* DrawingViewObject(const std::string& sheet, const std::string& view);
  HostAnnotation* AnnotationObject(const std::string& sheet, const std::string& view, size_t index);
  // The model's own annotation at index (parts, assemblies); null past the list.
  HostModelAnnotation* ModelAnnotationObject(size_t index);
  // The annotation the feature carries; null when it carries none.
  HostFeatureAnnotation* FeatureAnnotationObject(long featureId);
  // The note of an annotation group (instance -1: the definition's member); null when none.
  HostGroupAnnotation* GroupAnnotationObject(size_t group, long instance, size_t index);
  // A note shown at a selected entity is kept as a note of the part or assembly: one per note
  // object, placed at the entity and given the note's text each time it is shown again.
  void KeepShownNote(ICallout* note, IUnknown* entity);
  // Records by id and the feature list containing them.
  FeatureRecord* FindFeature(long id, std::vector<FeatureRecord>** list = nullptr,
                             FeatureRecord** parent = nullptr);
  FeatureRecord* FindFeatureByName(const std::string& name);
  // IsParametricPart of the document's model, kept between calls while the records keep their
  // stamp (DocumentModel::recordsStamp) and stay where they are, and no change was made
  // (OnChanged and a reload forget it).
  bool IsParametric();
  // After a change that cannot alter the answer (new values for a feature's definition).
  void KeepParametric(bool parametric);
  ComponentRecord* FindComponent(const std::string& key);
  SheetRecord* FindSheet(const std::string& name);
  // Faces of the part's bodies that carry a tag.
  std::vector<ComPtr<IFace2>> FacesOfTag(long bodyIndex, std::uint64_t tag) const;
  // A face by name: "<feature name>" the first face the feature made, "<feature name>:<n>" its
  // n-th; null when there is none.
  ComPtr<IFace2> FaceByName(const std::string& name);
  // Selects an object by name and type text (SelectByID2's kinds).
  bool SelectByName(const std::string& name, const std::string& type, bool append, long mark,
                    ICallout* callout = nullptr);
  // The selection type of a feature: reference planes have their own.
  static long FeatureSelectType(const FeatureRecord& feature);
  // Every successful selection request fires the selection event, also one that leaves the
  // selection as it was.
  bool AddToSelection(IUnknown* object, long type, long mark, bool append, ICallout* callout = nullptr);
  // geometry false: the change leaves the bodies as they are (a scene light switched off).
  // While changes are held, the regeneration and the events wait for the last release.
  void OnChanged(DISPID event = 0, bool geometry = true);
  void HoldChanges() { ++m_changesHeld; }
  void ReleaseChanges();
  // How many times the part was made from its definitions since it was opened.
  long Regenerations() const { return m_regenerations; }
  // Grows with every change of the document and every new set of bodies: what was made from
  // the document before (a component's placed bodies) is stale when it differs.
  long ChangeStamp() const { return m_changeStamp; }
  void ForgetComponentBodies();
  std::string ConfigurationOrActive(BSTR name) const;

  // --- IModelDoc ---
  HRESULT GetType(long* type) override;
  HRESULT GetPathName(BSTR* path) override;
  HRESULT GetTitle(BSTR* title) override;
  HRESULT GetVisible(VARIANT_BOOL* visible) override;
  HRESULT SetVisible(VARIANT_BOOL visible) override;
  HRESULT IsLocked(VARIANT_BOOL* locked) override;
  HRESULT GetBlockingState(long* state) override;
  HRESULT SetBlockingState(long state) override;
  HRESULT ResetBlockingState() override;
  HRESULT GetSaveFlag(VARIANT_BOOL* dirty) override;
  HRESULT GetActiveSketch(IUnknown** sketch) override;
  HRESULT FirstFeature(IFeature** feature) override;
  HRESULT GetFeatureCount(long* count) override;
  HRESULT FeatureByPositionReverse(long position, IFeature** feature) override;
  HRESULT GetActiveConfiguration(IConfiguration** configuration) override;
  HRESULT GetConfigurationCount(long* count) override;
  HRESULT GetConfigurationNames(long count, BSTR* names) override;
  HRESULT GetConfigurationByName(BSTR name, IConfiguration** configuration) override;
  HRESULT ShowConfiguration2(BSTR name, VARIANT_BOOL* ok) override;
  HRESULT GetUserPreferenceToggle(long id, VARIANT_BOOL* value) override;
  HRESULT SetUserPreferenceToggle(long id, VARIANT_BOOL value, VARIANT_BOOL* ok) override;
  HRESULT GetUserPreferenceIntegerValue(long id, long* value) override;
  HRESULT SetUserPreferenceIntegerValue(long id, long value, VARIANT_BOOL* ok) override;
  HRESULT GetUserPreferenceDoubleValue(long id, double* value) override;
  HRESULT SetUserPreferenceDoubleValue(long id, double value, VARIANT_BOOL* ok) override;
  HRESULT GetUserPreferenceTextValue(long id, BSTR* value) override;
  HRESULT SetUserPreferenceTextValue(long id, BSTR value, VARIANT_BOOL* ok) override;
  HRESULT GetLengthUnit(long* unit, double* metresPerUnit) override;
  HRESULT SetLengthUnit(long unit, VARIANT_BOOL* ok) override;
  HRESULT GetActiveView(IModelView** view) override;
  HRESULT GetModelViewCount(long* count) override;
  HRESULT GetModelViews(long count, IModelView** views) override;
  HRESULT CreateModelView(IModelView** view) override;
  HRESULT GetModelViewNameCount(long* count) override;
  HRESULT GetModelViewNames(long count, BSTR* names) override;
  HRESULT ShowNamedView2(BSTR name, long id, VARIANT_BOOL* ok) override;
  HRESULT NameView(BSTR name, VARIANT_BOOL* ok) override;
  HRESULT DeleteNamedView(BSTR name, VARIANT_BOOL* ok) override;
  HRESULT GraphicsRedraw2() override;
  HRESULT WindowRedraw() override;
  HRESULT ViewZoomtofit2() override;
  HRESULT UpdateDisplay() override;
  HRESULT ClearSelection2(VARIANT_BOOL all) override;
  HRESULT SetTitle2(BSTR title, VARIANT_BOOL* ok) override;

  // --- IModelDoc2 ---
  HRESULT GetFeatureManager(IFeatureManager** manager) override;
  HRESULT GetExtension(IModelDocExtension** extension) override;
  HRESULT GetConfigurationManager(IConfigurationManager** manager) override;
  HRESULT GetSelectionManager(ISelectionMgr** manager) override;
  HRESULT Save3(long options, long* errors, long* warnings, VARIANT_BOOL* ok) override;
  HRESULT SaveAs4(BSTR path, long options, long* errors, long* warnings, VARIANT_BOOL* ok) override;
  HRESULT ForceRebuild3(VARIANT_BOOL topOnly, VARIANT_BOOL* ok) override;
  HRESULT ReloadOrReplace(VARIANT_BOOL readOnly, BSTR path, VARIANT_BOOL discard, long* errors) override;
  HRESULT IsOpenedViewOnly(VARIANT_BOOL* viewOnly) override;
  HRESULT IsOpenedReadOnly(VARIANT_BOOL* readOnly) override;
  HRESULT AddConfiguration3(BSTR name, BSTR comment, BSTR alternateName, long options,
                            IConfiguration** configuration) override;
  HRESULT DeleteConfiguration2(BSTR name, VARIANT_BOOL* ok) override;
  HRESULT SelectByID2(BSTR name, BSTR type, double x, double y, double z, VARIANT_BOOL append,
                      long mark, VARIANT_BOOL* ok) override;
  HRESULT EditSuppress2(VARIANT_BOOL* ok) override;
  HRESULT EditUnsuppress2(VARIANT_BOOL* ok) override;
  HRESULT EditUnsuppressDependent2(VARIANT_BOOL* ok) override;
  HRESULT GetCustomInfoCount(BSTR configuration, long* count) override;
  HRESULT GetCustomInfoNames(BSTR configuration, long count, BSTR* names) override;
  HRESULT GetCustomInfoValue(BSTR configuration, BSTR name, BSTR* value) override;
  HRESULT AddCustomInfo(BSTR configuration, BSTR name, BSTR value, VARIANT_BOOL* ok) override;
  HRESULT SetCustomInfoValue(BSTR configuration, BSTR name, BSTR value, VARIANT_BOOL* ok) override;
  HRESULT DeleteCustomInfo(BSTR configuration, BSTR name, VARIANT_BOOL* ok) override;
  HRESULT GetCustomInfoType(BSTR configuration, BSTR name, long* type) override;
  HRESULT SetCustomInfoType(BSTR configuration, BSTR name, long type, VARIANT_BOOL* ok) override;
  HRESULT GetFirstAnnotation(IAnnotation** annotation) override;
  HRESULT GetTreeItemCount(long* count) override;
  HRESULT IGetTreeItem(long index, IFeature** item) override;
  HRESULT InsertCoordinateSystem(VARIANT_BOOL flipX, VARIANT_BOOL secondIsY, VARIANT_BOOL flipZ,
                                 VARIANT_BOOL* done) override;  // HostCoordinateSystems.cpp
  HRESULT GetCoordinateSystemTransformByName(BSTR name, double* values16) override;
  HRESULT EditSketch(VARIANT_BOOL* ok) override;
  HRESULT EndSketchEdit(VARIANT_BOOL* ok) override;
  // HostRays.cpp
  HRESULT RayIntersections(IBody2* const* bodies, long bodyCount, const double* origins,
                           const double* directions, long rayCount, long options, double hitRadius,
                           double offset, long* hitCount) override;
  HRESULT GetRayIntersectionsPoints(long size, double* values) override;
  HRESULT IGetRayIntersectionsTopology(long count, IUnknown** entities) override;
  // HostReferenceGeometry.cpp
  HRESULT CreatePlaneFixed2(const double* p1, const double* p2, const double* p3, VARIANT_BOOL autoSize,
                            IRefPlane** plane) override;
  HRESULT DeleteSelection2(VARIANT_BOOL confirm, VARIANT_BOOL* ok) override;
  HRESULT GetImageQuality(long* quality) override;
  HRESULT SetImageQuality(long quality) override;
  HRESULT GetImageScale(double* scale) override;
  HRESULT SetImageScale(double scale) override;
  HRESULT RefreshViews() override;
  // HostReferenceSurfaces.cpp
  HRESULT SetAddToDB(VARIANT_BOOL on) override;
  HRESULT SetDisplayWhenAdded(VARIANT_BOOL on) override;
  HRESULT InsertSketch2(VARIANT_BOOL rebuild, VARIANT_BOOL* ok) override;
  HRESULT SketchRectangle(double x1, double y1, double z1, double x2, double y2, double z2,
                          VARIANT_BOOL construction, VARIANT_BOOL* ok) override;
  HRESULT InsertPlanarRefSurface(VARIANT_BOOL* ok) override;
  // HostSketch3D.cpp: the sketch manager (the document answers ISketchManager with a new
  // manager; drawings do not) and the 3D sketch it edits.
  bool QuerySketchManager(REFIID riid, void** ppv);
  HRESULT Toggle3DSketch(VARIANT_BOOL* ok);
  HRESULT Sketch3DPoint(const double xyz[3], ISketchPoint** point);
  HRESULT Sketch3DLine(const double ends[6], ISketchSegment** line);
  // The two sketch-entry switches (tests read them).
  bool SketchAddToDB() const { return m_sketchAddToDB; }
  bool SketchDisplayWhenAdded() const { return m_sketchDisplayWhenAdded; }
  // The reference surface an edge of a coordinate system's selection lies on ("" when none).
  std::string BuiltOnText(IEdge* edge);
  // Features that go when a selection is deleted: reference geometry, planar surfaces and
  // sketches (3D sketches too).
  static bool IsDeletableFeatureKind(const std::string& type);
  // Adds to ids every top-level feature that names one of them in a text; false (ids partly
  // grown) when such a feature is of another kind, which keeps the whole deletion from
  // happening.
  bool CloseOverDependents(std::vector<long>& ids);
  static bool IsUsedBy(const std::vector<FeatureRecord>& list, const std::string& name);
  // Takes the sheet bodies of the planar surfaces among the features out of the part.
  void RemoveFeatureBodies(const std::vector<long>& ids);
  // A new "RefPlane" feature at the end of the tree ("Plane<n>", the first free n); its plane
  // object.
  ComPtr<IRefPlane> AddRefPlane(const double* origin3, const double* normal3);

  // --- IPartDoc ---
  HRESULT GetBodies(long kind, VARIANT* bodies) override;
  HRESULT GetBodies2(long kind, VARIANT_BOOL visibleOnly, VARIANT* bodies) override;
  HRESULT EnumBodies(long kind, IEnumBodies2** bodies) override;
  HRESULT EnumBodies2(long kind, IEnumBodies2** bodies) override;
  HRESULT EnumBodies3(long kind, VARIANT_BOOL visibleOnly, IEnumBodies2** bodies) override;
  HRESULT GetBodyCount(long kind, long* count) override;
  HRESULT FeatureByName(BSTR name, IFeature** feature) override;
  HRESULT FeatureById(long id, IFeature** feature) override;
  HRESULT GetMaterialPropertyValues(double* values) override;
  HRESULT SetMaterialPropertyValues(const double* values) override;
  HRESULT GetMaterial(BSTR* name, double* density) override;
  HRESULT SetMaterial(BSTR name, double density) override;
  HRESULT GetBodyVisible(IBody2* body, VARIANT_BOOL* visible) override;
  HRESULT HideBody(IBody2* body) override;
  HRESULT ShowBody(IBody2* body) override;
  HRESULT CreateFeatureFromBody3(IBody2* body, VARIANT_BOOL makeRefSurface, long options,
                                 IFeature** feature) override;  // HostBodyFeatures.cpp
  HRESULT EditRebuild() override;
  // S_OK when the state changed (event 29 fired), S_FALSE when it was so already.
  HRESULT SetBodyHidden(IBody2* body, bool hidden);
  // A body of one of the assembly's components: whether the assembly shows it (false when it
  // is no such body), and hiding or showing it in its component.
  bool ComponentBodyShown(IBody2* body, bool& shown);
  HRESULT SetComponentBodyHidden(IBody2* body, bool hidden);
  HostComponent* ComponentOfBody(IBody2* body, long& index);

  // --- IAssemblyDoc ---
  HRESULT HasComponents(VARIANT_BOOL* any) override;
  HRESULT GetComponentCount(VARIANT_BOOL topLevelOnly, long* count) override;
  HRESULT GetComponents(VARIANT_BOOL topLevelOnly, long count, IComponent2** components) override;
  HRESULT AddComponent5(BSTR path, BSTR configuration, double x, double y, double z,
                        IComponent2** component) override;
  HRESULT GetComponentByName(BSTR name, IComponent2** component) override;
  HRESULT ReplaceComponent(long state, long allInstances, VARIANT_BOOL useConfiguration,
                           VARIANT_BOOL reattachMates, BSTR path, VARIANT_BOOL fixed,
                           IComponentPlacement** placement) override;
  HRESULT GetLightWeightComponentCount(long* count) override;  // HostReferenceGeometry.cpp
  HRESULT ResolveAllLightWeightComponents(VARIANT_BOOL warnUser, long* status) override;
  HRESULT GetBox(long options, double* box6) override;  // HostAssemblyBox.cpp
  HRESULT IsEditingSelf(VARIANT_BOOL* self) override;    // HostAssemblyBox.cpp

  // --- IDrawingDoc ---
  HRESULT GetSheetCount(long* count) override;
  HRESULT GetSheetNames(long count, BSTR* names) override;
  HRESULT GetCurrentSheet(ISheet** sheet) override;
  HRESULT ActivateSheet(BSTR name, VARIANT_BOOL* ok) override;
  HRESULT GetSheet(BSTR name, ISheet** sheet) override;
  HRESULT GetFirstView(IView** view) override;
  HRESULT NewSheet(BSTR name, BSTR format, double width, double height, VARIANT_BOOL* ok) override;
  HRESULT CreateDrawViewFromModelView(BSTR modelPath, BSTR orientation, double x, double y,
                                      IView** view) override;
  HRESULT GetViewCount(long* count) override;
  HRESULT NewSheet4(BSTR name, long paperSize, long templateCode, double scale1, double scale2, VARIANT_BOOL firstAngle,
                    BSTR formatPath, double width, double height, BSTR propertyViewName, VARIANT_BOOL* ok) override;
  HRESULT SetupSheet5(BSTR name, long paperSize, long templateCode, double scale1, double scale2, VARIANT_BOOL firstAngle,
                      BSTR formatPath, double width, double height, BSTR propertyViewName,
                      VARIANT_BOOL removeModifiedNotes, VARIANT_BOOL* ok) override;
  HRESULT CreateFlatPatternViewFromModelView3(BSTR modelPath, BSTR configuration, double x, double y, double z,
                                              VARIANT_BOOL hideBendLines, VARIANT_BOOL flip, IView** view) override;
  HRESULT CreateDrawViewFromModelView3(BSTR modelPath, BSTR viewName, double x, double y, double z,
                                       IView** view) override;
  HRESULT CreateUnfoldedViewAt3(double x, double y, double z, VARIANT_BOOL notAligned, IView** view) override;
  // A drawing's sheet renamed, the objects handed out for it following (HostDrawing.cpp);
  // false when the name is empty or another sheet's.
  bool RenameSheet(const std::string& from, const std::string& to);
  // The outline {x0, y0, x1, y1} of a drawing view on its sheet; false when its model is not
  // open or shows nothing.
  bool ViewOutline(const DrawingViewRecord& view, double box4[4]);
  // The rotation (9 values) a drawing view shows its model in.
  bool ViewRotation(const DrawingViewRecord& view, HostDocument& model, double rotation9[9]);
  HRESULT GetLayerManager(ILayerMgr** layers) override;

  // --- IEntityOwner, events ---
  HRESULT GetOwnerText(BSTR* text) override;
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
  HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;
  HRESULT GetClassInfo(ITypeInfo** ppTI) override;
  HRESULT GetGUID(DWORD kind, GUID* guid) override;

  // --- BodyOwner ---
  std::string OwnerText() const override;
  IEntityOwner* EntityOwnerObject() override { return this; }
  // The owner text without a copy: the path, or the title of a document never saved.
  const std::string& OwnerName() const { return m_path.empty() ? m_title : m_path; }
  HRESULT FeatureOfFace(std::uint64_t faceTag, IFeature** feature) override;
  HRESULT BodyName(IBody2* body, std::string* name) override;
  HRESULT BodyFeatures(IBody2* body, std::vector<ComPtr<IFeature>>* features, bool* sheetMetal) override;
  HRESULT SelectEntity(IUnknown* entity, bool append, IUnknown* note, long mark) override;
  HRESULT ShowEdgeColour(IEdge* edge, long item, double red, double green, double blue, bool show) override;
  platform::MassShares* MassShareStore() override { return m_massShares.get(); }

  HRESULT QueryInterface(REFIID riid, void** ppv) override;

 private:
  HRESULT CollectBodies(long kind, bool visibleOnly, std::vector<ComPtr<IBody2>>& out);
  void DetachAll();
  void CollectComponentKeys(const std::vector<ComponentRecord>& list, const std::string& prefix,
                            bool topOnly, std::vector<std::string>& keys);
  GUID EventsIID() const;

  HostApplication* m_app;
  DocumentModel m_model;
  std::string m_path;
  std::string m_title;
  bool m_visible = true;
  bool m_readOnly = false;
  bool m_viewOnly = false;
  bool m_dirty = false;
  // OnChanged while held: whether a regeneration waits, and the events that wait, in order.
  int m_changesHeld = 0;
  long m_regenerations = 0;
  long m_changeStamp = 0;
  bool m_heldRegeneration = false;
  std::vector<DISPID> m_heldEvents;
  long m_imageQuality = 128;
  double m_imageScale = 1.0;
  bool m_closed = false;
  bool m_closing = false;
  bool m_sketchAddToDB = false;
  bool m_sketchDisplayWhenAdded = false;
  long m_editedSketch = 0;  // the feature id of the sketch open for editing, 0 none
  long m_edited3DSketch = 0;  // the feature id of the open 3D sketch, 0 none
  long m_blockingState = 0;
  std::vector<ComPtr<IBody2>> m_bodies;
  std::map<long, ComPtr<HostFeature>> m_features;
  std::vector<ComPtr<HostConfiguration>> m_configurations;
  std::map<std::string, ComPtr<HostComponent>> m_components;  // config + "\n" + key
  std::vector<ComPtr<HostSheet>> m_sheets;
  std::map<std::string, ComPtr<HostDrawingView>> m_drawingViews;
  std::map<std::string, ComPtr<HostAnnotation>> m_annotations;
  std::map<size_t, ComPtr<HostModelAnnotation>> m_modelAnnotations;
  std::map<long, ComPtr<HostFeatureAnnotation>> m_featureAnnotations;
  std::map<std::tuple<size_t, long, size_t>, ComPtr<HostGroupAnnotation>> m_groupAnnotations;
  // The note objects shown at entities with the name of the model note each one keeps.
  std::vector<std::pair<ComPtr<ICallout>, std::string>> m_shownNotes;
  std::vector<ComPtr<HostModelView>> m_views;
  HostModelView* m_activeView = nullptr;
  std::vector<SelectionEntry> m_selection;
  std::vector<ColouredEdge> m_colouredEdges;
  ComPtr<HostSelectionMgr> m_selectionMgr;
  ComPtr<HostFeatureManager> m_featureMgr;
  ComPtr<HostExtension> m_extension;
  ComPtr<HostConfigurationManager> m_configMgr;
  std::map<std::string, ComPtr<HostDocument>> m_referenced;  // resolved path -> model
  std::shared_ptr<DocumentServicesState> m_servicesState;
  std::shared_ptr<DocumentConstructionState> m_constructionState;
  std::shared_ptr<long> m_selectionAccesses = std::make_shared<long>(0);
  std::map<long, ComPtr<IBody2>> m_bodiesBefore;
  // What the regenerations of a part keep for the next (the bodies after each feature), and
  // whether it knows the part as it stands: a part opened with its bodies as stored learns it
  // when first asked for a body before a feature, or at its first change.
  std::unique_ptr<platform::RebuildMemory> m_rebuildMemory = std::make_unique<platform::RebuildMemory>();
  std::unique_ptr<KeptSteps> m_keptSteps;  // made at the first regeneration (HostRebuild.h)
  bool m_rebuildKnown = false;
  // Where a feature was last found (top-level index, and its index among that feature's
  // sub-features or -1): checked against the records before it is used, so a stale hint only
  // costs a search.
  mutable std::map<long, std::pair<std::size_t, std::ptrdiff_t>> m_featureHints;
  // The components of each list of siblings by name (the last of a name, as a walk of the list
  // finds it), with the list's storage and length when it was indexed: a list moved or resized
  // since is indexed again, and an index whose record was renamed is not believed.
  struct SiblingIndex {
    const ComponentRecord* data = nullptr;
    std::size_t size = 0;
    std::map<std::string, std::size_t> at;
  };
  std::map<const std::vector<ComponentRecord>*, SiblingIndex> m_siblingIndex;
  ComponentRecord* Sibling(std::vector<ComponentRecord>& list, const std::string& name);
  // IsParametric's answer (-1: none) and the records it was given for (their stamp, 0 for
  // unknown, and the list).
  int m_parametricAnswer = -1;
  std::uint64_t m_parametricStamp = 0;
  std::size_t m_parametricCount = 0;
  const void* m_parametricFeatures = nullptr;
  // The shapes of the bodies as read from the file: a body that still has its shape is saved
  // with the text it was read from.
  std::vector<std::shared_ptr<const void>> m_storedShapes;
  // The faces of the bodies the last check of a change found sound.
  std::unique_ptr<platform::CheckedFaces> m_checkedFaces = std::make_unique<platform::CheckedFaces>();
  // The face shares of the mass measures of the bodies (those of the roll-back states share
  // most of their faces).
  std::unique_ptr<platform::MassShares> m_massShares = std::make_unique<platform::MassShares>();
  com::ConnectionPoints m_points;
  std::vector<platform::RayHit> m_rayHits;  // of the last ray request
};

// ---- Application ---------------------------------------------------------------------------

class HostFrame;

class HostApplication final
    : public com::ComObject<ICorvane, ICommandRecord, IConnectionPointContainer, IProvideClassInfo2> {
 public:
  HostApplication();
  ~HostApplication() override;

  // Answers a message box: (text, icon, buttons) -> MessageAnswer. Without a handler the
  // user agent of the class-library layer answers.
  using MessageHandler = std::function<long(const std::string&, long, long)>;
  void SetMessageHandler(MessageHandler handler) { m_messageHandler = std::move(handler); }
  struct MessageRecord {
    std::string text;
    long icon, buttons, answer;
  };
  const std::vector<MessageRecord>& Messages() const { return m_messages; }

  // Opens a document (host files, or exchange files as imported parts). `reason` receives
  // the error text on failure.
  HostDocument* Open(const std::string& path, long type, long options, const std::string& configuration,
                     long& errors, long& warnings, std::string& reason);
  HostDocument* FindDocument(const std::string& titleOrPath) const;
  // The open document of this file (SameFile), or null.
  HostDocument* FindDocumentByPath(const std::string& path) const;
  const std::vector<ComPtr<HostDocument>>& Documents() const { return m_documents; }
  HostDocument* Active() const { return m_active; }
  void Activate(HostDocument* doc);
  void CloseDocument(HostDocument* doc);
  // The application-destroy event, then every document closed and add-ins unloaded.
  void Shutdown();
  const std::vector<std::string>& Journal() const { return m_journal; }
  const std::string& StatusText() const { return m_statusText; }
  void SetStatusText(std::string text) { m_statusText = std::move(text); }
  void Fire(DISPID id, std::initializer_list<com::Variant> args = {});
  std::string LastError() const { return m_lastError; }
  // The length unit (0 mm, 1 cm, 2 m, 3 inch, 4 foot) that the numbers of imported files
  // without a unit of their own (STL, BREP) are taken in; it becomes the imported document's
  // unit. Metres until set; false for another code.
  bool SetUnitlessImportUnit(long unit);
  long UnitlessImportUnit() const { return m_unitlessImportUnit; }
  // Add-ins loaded through LoadAddIn, by path.
  std::vector<std::string> AddIns() const;
  // Loads the add-in of a COM class ("{CLSID}" or a ProgID) from the library the class
  // registry names for it, as LoadAddIn does. False with the reason in LastError().
  bool LoadAddInByClass(const std::string& classText);
  // Loads every add-in registered under the host's add-in key (HKEY_LOCAL_MACHINE
  // "SOFTWARE\Corvane\Applications\<name>", value "CLSID"), as the host does at start.
  // Answers how many started; failures are in LastError().
  int LoadRegisteredAddIns();
  // Automation objects add-ins registered (SetAddInCallbackInfo), oldest first; no reference.
  std::vector<IDispatch*> AddInObjects() const;
  struct MenuEntry {
    long docType;
    std::string text, callback;
    bool popup;
  };
  const std::vector<MenuEntry>& Menus() const { return m_menus; }
  void AddFrameMenu(MenuEntry e) { m_menus.push_back(std::move(e)); }
  // Toolbars as added, oldest first: id, module, title and each button's (index, callback)
  // (HostFrame.cpp).
  struct ToolbarRecord {
    long id;
    std::string module, title;
    std::vector<std::pair<long, std::string>> items;
  };
  std::vector<ToolbarRecord> Toolbars() const;
  std::string NewTitle(DocumentType type);
  void AddDocument(ComPtr<HostDocument> doc);

  // --- ICorvane ---
  HRESULT OpenDoc6(BSTR path, long type, long options, BSTR configuration, long* errors,
                   long* warnings, IModelDoc2** doc) override;
  HRESULT LoadFile4(BSTR path, BSTR arguments, VARIANT_BOOL* ok) override;
  HRESULT NewDocument(long type, IModelDoc2** doc) override;
  HRESULT CloseDoc(BSTR titleOrPath) override;
  HRESULT CloseAllDocuments(VARIANT_BOOL includeUnsaved, VARIANT_BOOL* ok) override;
  HRESULT ActivateDoc3(BSTR titleOrPath, VARIANT_BOOL silent, long* errors, IModelDoc2** doc) override;
  HRESULT GetActiveDoc(IModelDoc** doc) override;
  HRESULT GetActiveDoc2(IModelDoc2** doc) override;
  HRESULT EnumDocuments2(IEnumDocuments2** documents) override;
  HRESULT GetDocumentCount(long* count) override;
  HRESULT GetCurrentLanguage(BSTR* language) override;
  HRESULT RevisionNumber(BSTR* revision) override;
  HRESULT GetModeler(IModeler** modeler) override;
  HRESULT GetMathUtility(IMathUtility** utility) override;
  HRESULT GetVersion(long* major, long* minor, long* servicePack) override;
  HRESULT GetUserPreferenceToggle(long id, VARIANT_BOOL* value) override;
  HRESULT SetUserPreferenceToggle(long id, VARIANT_BOOL value) override;
  HRESULT GetUserPreferenceIntegerValue(long id, long* value) override;
  HRESULT SetUserPreferenceIntegerValue(long id, long value, VARIANT_BOOL* ok) override;
  HRESULT GetUserPreferenceDoubleValue(long id, double* value) override;
  HRESULT SetUserPreferenceDoubleValue(long id, double value, VARIANT_BOOL* ok) override;
  HRESULT GetUserPreferenceStringValue(long id, BSTR* value) override;
  HRESULT SetUserPreferenceStringValue(long id, BSTR value, VARIANT_BOOL* ok) override;
  HRESULT RecordLine(BSTR line, VARIANT_BOOL* ok) override;
  HRESULT GetRecordedLineCount(long* count) override;
  HRESULT GetRecordedLine(long index, BSTR* line) override;
  HRESULT GetFrame(IFrame** frame) override;
  HRESULT SetCurrentWorkingDirectory(BSTR folder) override;
  HRESULT GetCurrentWorkingDirectory(BSTR* folder) override;
  HRESULT SendMsgToUser2(BSTR message, long icon, long buttons, long* answer) override;
  HRESULT AddMenu(long docType, BSTR text, long position, long* result) override;
  HRESULT AddMenuItem(long docType, BSTR text, long position, BSTR callback, long* result) override;
  HRESULT RemoveMenu(long docType, BSTR text, BSTR callback, VARIANT_BOOL* ok) override;
  HRESULT AddToolbar(BSTR moduleName, BSTR title, long smallBitmap, long largeBitmap,
                     long menuPosition, long docTypes, long* toolbarId) override;
  HRESULT AddToolbarItem(BSTR moduleName, long toolbarId, long index, BSTR callback,
                         VARIANT_BOOL* ok) override;
  HRESULT RemoveToolbar(BSTR moduleName, long toolbarId, VARIANT_BOOL* ok) override;
  HRESULT LoadAddIn(BSTR path, long* result) override;
  HRESULT UnloadAddIn(BSTR path, long* result) override;
  HRESULT AddTypeLibraries(long count, BSTR* paths, VARIANT_BOOL* ok) override;
  HRESULT SetAddInCallbackInfo(BSTR progId, long moduleHandle, IDispatch* addIn, long* cookie) override;
  HRESULT GetAddInObject(BSTR progId, IDispatch** addIn) override;
  HRESULT CallBack(long request, VARIANT* arguments, VARIANT* result) override;
  // --- command manager, task panes, help (HostCommandManager.cpp, HostTaskPanes.cpp) ---
  HRESULT GetCommandManager(long cookie, ICommandManager** manager) override;
  HRESULT CreateTaskpaneView2(BSTR bitmapPath, BSTR toolTip, ITaskpaneView** view) override;
  HRESULT GetCommandInProgress(VARIANT_BOOL* value) override;
  HRESULT SetCommandInProgress(VARIANT_BOOL value) override;
  HRESULT ShowHelp(BSTR helpFile, long topic) override;
  HRESULT GetOpenFileName2(BSTR title, BSTR initialFileName, BSTR filter, long* openOptions, BSTR* configName,
                           BSTR* displayName, BSTR* fileName) override;
  // The automation object an add-in registered with this cookie (no reference), or null.
  IDispatch* AddInObjectOf(long cookie) const;
  // Command groups and task panes of the add-ins, for cvhost and tests (HostAddInUi.h).
  class HostAddInUi& AddInUi();
  // --- property-manager pages (HostPropertyManager.cpp) ---
  HRESULT CreatePropertyManagerPage(BSTR title, long options, IDispatch* handler, long* errors,
                                    IPropertyManagerPage2** page) override;
  // The pages created so far that are still open or still referenced (HostPropertyManager.h).
  class HostPropertyPages& PropertyPages();
  // --- user units bound to the application (HostUserUnits.cpp) ---
  HRESULT IGetUserUnit(long unitType, IUserUnit** unit) override;
  HRESULT GetUserUnit(long unitType, IDispatch** unit) override;
  // An integer user preference as GetUserPreferenceIntegerValue answers it, without a request.
  long IntegerPreference(long id) const;
  // --- balloon tips and run commands (HostRunCommands.cpp) ---
  HRESULT ShowBubbleTooltipAt2(long x, long y, long anchor, BSTR title, BSTR text, long icon, BSTR pictureFile,
                               BSTR linkText, long linkCommand, long linkArgument, BSTR hideKey,
                               long options) override;
  HRESULT HideBubbleTooltip() override;
  HRESULT RunCommand(long command, BSTR title, VARIANT_BOOL* ok) override;
  HRESULT NewDocument2(BSTR templatePath, long paperSize, double width, double height, IModelDoc2** doc) override;
  HRESULT DocumentVisible(VARIANT_BOOL visible, long type) override;
  HRESULT GetDocumentVisible(long type, VARIANT_BOOL* visible) override;
  // --- the hole-wizard transfer (HostHoleWizardTransfer.cpp) ---
  HRESULT GetHoleWizardTransfer(IHoleWizardTransfer** transfer) override;
  // Whether documents of a type open visible (DocumentVisible).
  bool OpensVisible(long type) const { return !m_invisibleTypes.count(type); }
  struct BalloonTip {
    long x = 0, y = 0, anchor = 0;
    std::string title, text;
    long icon = 0;
    std::string pictureFile, linkText;
    long linkCommand = 0, linkArgument = 0;
    std::string hideKey;
    long options = 0;
  };
  // Each show and hide in order: a hide carries the tip it hid (none when none was shown).
  struct BalloonEvent {
    bool show = true;
    std::optional<BalloonTip> tip;
  };
  const std::vector<BalloonEvent>& BalloonEvents() const { return m_balloonEvents; }
  const std::optional<BalloonTip>& ShownBalloon() const { return m_shownBalloon; }
  // Each command run: its number, title, answer and what came of it.
  struct RunCommandRecord {
    long command = 0;
    std::string title;
    bool ok = false;
    std::string outcome;
  };
  const std::vector<RunCommandRecord>& RunCommands() const { return m_runCommands; }
  // --- ICommandRecord ---
  HRESULT RecordCommand(BSTR text) override;
  // --- events ---
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
  HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;
  HRESULT GetClassInfo(ITypeInfo** ppTI) override;
  HRESULT GetGUID(DWORD kind, GUID* guid) override;
  // Also answers IApplicationConstruction (HostConstruction.cpp).
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  // The values handed to the application through its value receiver, in order.
  std::vector<com::Variant>& ReceivedValues() { return m_receivedValues; }

 protected:
  bool QueryExtraInterface(REFIID riid, void** ppv) override;

 private:
  std::vector<com::Variant> m_receivedValues;
  HostDocument* OpenHostFile(const std::string& path, DocumentType type, long options,
                             long& errors, std::string& reason);
  HostDocument* OpenImport(const std::string& path, long& errors, std::string& reason);

  std::vector<ComPtr<HostDocument>> m_documents;
  HostDocument* m_active = nullptr;
  std::map<long, bool> m_toggles;
  std::map<long, long> m_integers;
  std::map<long, double> m_doubles;
  std::map<long, std::string> m_texts;
  std::set<long> m_invisibleTypes;  // document types set to open invisible
  std::vector<std::string> m_journal;
  std::string m_statusText;
  std::string m_workingDirectory;
  std::string m_lastError;
  long m_unitlessImportUnit = 2;
  MessageHandler m_messageHandler;
  std::vector<MessageRecord> m_messages;
  std::vector<MenuEntry> m_menus;
  struct Toolbar {
    long id;
    std::string module, title;
    std::vector<std::pair<long, std::string>> items;
  };
  std::vector<Toolbar> m_toolbars;
  struct AddIn {
    std::string path;
    void* module;
  };
  std::vector<AddIn> m_addIns;
  std::vector<std::string> m_typeLibraries;
  struct AddInObject {
    long cookie;
    std::string progId;
    ComPtr<IDispatch> object;
  };
  std::vector<AddInObject> m_addInObjects;
  std::map<long, int> m_untitled;
  ComPtr<HostFrame> m_frame;
  bool m_shutDown = false;
  // The entry of this application in the running-object table (0 once revoked).
  DWORD m_runningCookie = 0;
  std::shared_ptr<HostAddInUi> m_addInUi;
  std::shared_ptr<HostPropertyPages> m_propertyPages;
  std::vector<BalloonEvent> m_balloonEvents;
  std::optional<BalloonTip> m_shownBalloon;
  std::vector<RunCommandRecord> m_runCommands;
  com::ConnectionPoints m_points;
};

// A fixed enumerator over bodies (each handed out with a reference).
IEnumBodies2* MakeBodyEnum(std::vector<ComPtr<IBody2>> bodies);

// The stand-in host's start: one application per process run (cvhost, tests).
ComPtr<HostApplication> CreateHostApplication();

}  // namespace halvory::host
