// The symmetry tool's state of one host document, the second base of the tool's part and
// assembly wrappers: the reference, the body under test, the mirror transform, the record of
// the display settings and body visibility the check changes, the page and the result counts.
// The command calls Start; the page drives the rest and ends with ClosePage.
#pragma once

#include <utility>
#include <vector>

#include "framework/QMFpArray.h"
#include "platform/mfc/CString.h"
#include "tools/symmetry/qmmrlSelections.h"

struct IBody2;
struct IEdge;
struct ICallout;
struct IFace2;
struct IFeature;
struct IMathTransform;
struct IMathUtility;
struct IModelDoc;
struct IModelDoc2;
struct IUnknown;
struct IVertex;
class CCvModelDoc;
class qmPMPageMirelle;
class qmCalloutHandler;

class qmmrlDoc {
 public:
  // Each body and whether it was shown when recorded; one reference per body.
  using BodyStates = std::vector<std::pair<IBody2*, int>>;

  qmmrlDoc();
  virtual ~qmmrlDoc();

  // --- Steps of a check (the part and assembly wrappers supply what differs) -----------------
  virtual void Start();
  virtual bool RunCheck() = 0;
  virtual void ReleaseReferences();
  virtual void DeleteReferenceFeatures();
  virtual int RecordBodyStates() = 0;
  virtual int GetBodies(QMFpArray<IBody2*>& list) = 0;
  virtual bool PrepareReferenceSurface() = 0;
  virtual void BuildMirrorTransform();

  void ResetState();

  // --- Display and visibility during a check --------------------------------------------------
  void SaveDisplaySettings();
  void RestoreDisplaySettings();
  void SaveViewRenderMode();
  void RestoreViewRenderMode();
  bool IsViewDisplayState0();
  int RestoreBodyStates(bool keepNonSolidHidden);
  void ShowBodies(QMFpArray<IBody2*>& list, bool show);
  bool IsolateBody(IUnknown* object);
  // Whether one of the document's bodies is shown; false when it cannot be asked.
  bool IsBodyShown(IBody2* body) {
    bool shown = false;
    return QueryBodyShown(body, shown) && shown;
  }
  void ReleaseBodyStates();

  // --- Offered to the page and the report -----------------------------------------------------
  // The defined-by mode (ReferenceKind) lives in the selections.
  void SetDefinedBy(int mode) { m_selections.SetMode(mode); }
  int GetDefinedBy() const { return m_selections.GetMode(); }
  IFeature* GetReferenceEntity() { return m_pReferenceEntity; }
  // Takes over the caller's reference.
  void SetBody(IBody2* body);
  IBody2* GetBody() { return m_pBody; }
  bool EnsureBody();
  void SetFullySymmetric(int value) { m_bFullySymmetric = value != 0; }
  bool IsFullySymmetric() const { return m_bFullySymmetric; }
  int GetSolidBodyCount() const { return m_nSolidCount; }
  bool IsMultiBody() const { return m_bMultiBody; }
  bool HasResults() const { return m_bHasResults; }
  int GetUniqueFaceCount() const { return m_nUniqueFaces; }
  int GetSymmetricFaceCount() const { return m_nSymmetricFaces; }
  int GetUnsymmetricFaceCount() const { return m_nUnsymmetricFaces; }
  void SetUniqueFaceCount(int n) { m_nUniqueFaces = n; }
  void SetSymmetricFaceCount(int n) { m_nSymmetricFaces = n; }
  void SetUnsymmetricFaceCount(int n) { m_nUnsymmetricFaces = n; }
  // Assemblies: mirror pairs of components and components without a partner.
  int GetSymmetricPairCount() const { return m_nSymmetricPairs; }
  int GetUnsymmetricComponentCount() const { return m_nUnsymmetricComponents; }
  void SetSymmetricPairCount(int n) { m_nSymmetricPairs = n; }
  void SetUnsymmetricComponentCount(int n) { m_nUnsymmetricComponents = n; }
  void CopyReportViews(std::vector<CString>& out) const { out = m_reportViews; }
  void SetReportViews(const std::vector<CString>& views) { m_reportViews = views; }
  int ClosePage();
  // Re-reads the host selection into the selection records; right after Start the page takes
  // them too. Re-arms g_followSelection in every case.
  void RefreshSelection();
  // The document's selection event.
  int OnSelectionChange();
  // The document's body event (a body hidden or shown): the page selects its body again.
  int OnBodyEvent();
  qmmrlSelections& GetSelections() { return m_selections; }
  // The callouts made by Start (null before, or without a selection manager).
  ICallout* GetPlainCallout() { return m_pPlainCallout; }
  ICallout* GetHandlerCallout() { return m_pHandlerCallout; }
  qmPMPageMirelle* GetPage() { return m_pPage; }
  CCvModelDoc* GetModelDocWrapper() { return m_pModelDoc; }
  const BodyStates& GetBodyStates() const { return m_bodyStates; }
  // The mirror transform's 16 values (rotation row by row, translation, scale, three more);
  // false without a transform.
  bool GetMirrorTransform(double values16[16]) const;
  IFace2* GetReferenceFace() { return m_pReferenceFace; }
  IModelDoc* GetHostDoc() const { return m_pHostDoc; }
  bool IsPartDocument() const { return m_bIsPart; }
  // The sketch and the surface the current check made for its reference (empty when none).
  const CString& GetMadeSketchName() const { return m_strMadeSketch; }
  const CString& GetMadeSurfaceName() const { return m_strMadeSurface; }
  // The face of the temporary reference surface; takes over the caller's reference.
  void SetReferenceFace(IFace2* face);

  // The first feature, newest first, whose type name equals `type` ignoring case; the caller
  // releases it.
  static IFeature* FindFeatureByType(IModelDoc2* doc, const CString& type);
  static double MaxAbsComponent(double a, double b, double c);
  // The feature of that name, newest first; the caller releases it.
  static IFeature* FindFeatureByName(IModelDoc2* doc, const CString& name);

 protected:
  // Selects the feature by name and type and deletes the selection without asking; the tool's
  // own selection and deletion are not taken for the user's.
  static bool DeleteFeatureByName(IModelDoc2* doc, const CString& name, const char* type);
  // The reference face's corner: its edges (the caller releases each), the end vertex of the
  // first edge and the first of edges 2 to 4 that meets it there. False, with nothing held
  // beyond the edges, when the face has fewer than two edges or no such edge.
  struct ReferenceCorner {
    std::vector<IEdge*> edges;
    IVertex* corner = nullptr;
    IEdge* adjacent = nullptr;
    ReferenceCorner() = default;
    ReferenceCorner(const ReferenceCorner&) = delete;
    ReferenceCorner& operator=(const ReferenceCorner&) = delete;
    ~ReferenceCorner();
  };
  bool FindReferenceCorner(ReferenceCorner& found) const;
  // Selects the corner's first edge (mark 2), the adjacent edge (mark 4) and the corner point
  // (mark 1), inserts a coordinate system on them and makes the mirror transform from its frame;
  // no transform when the system is not made.
  void TransformFromCornerFrame(IModelDoc2* doc, IUnknown* firstEdge, IUnknown* adjacentEdge, IUnknown* corner);
  // Shown state of one of the document's bodies; false when it cannot be asked.
  bool QueryBodyShown(IBody2* body, bool& shown);
  void SetBodyShown(IBody2* body, bool show);
  void EnterBodyState(IBody2* body);
  // Makes the plain callout and the callout with the handler from the document's selection
  // manager.
  void CreateCallouts();
  void ReleaseCallouts();
  // The wrapper seen as the framework's model document, found by the wrapper's own class.
  CCvModelDoc* FindModelDoc(bool& isPart);

  CCvModelDoc* m_pModelDoc = nullptr;
  IModelDoc* m_pHostDoc = nullptr;  // the wrapper's, no reference of its own
  qmPMPageMirelle* m_pPage = nullptr;
  qmmrlSelections m_selections;
  qmCalloutHandler* m_pCalloutHandler = nullptr;
  ICallout* m_pPlainCallout = nullptr;
  ICallout* m_pHandlerCallout = nullptr;
  IFeature* m_pReferenceEntity = nullptr;
  IBody2* m_pBody = nullptr;
  IFace2* m_pReferenceFace = nullptr;
  IMathUtility* m_pMathUtility = nullptr;
  IMathTransform* m_pMirrorTransform = nullptr;
  BodyStates m_bodyStates;
  bool m_bMultiBody = false;
  std::vector<CString> m_reportViews;
  bool m_bHostSelection = false;
  int m_nSolidCount = 0;
  bool m_bFullySymmetric = false;
  // Saved display settings; restored once.
  bool m_bDisplaySaved = false;
  int m_nSavedToggle136 = 0;
  int m_nSavedToggle13 = 0;
  int m_nSavedToggle196 = 0;
  int m_nDisplayMode = 2;
  int m_nDisplayState6 = 2;
  short m_nViewFlag = 0;
  short m_nExtensionFlag = 0;
  int m_nUniqueFaces = 0;
  int m_nSymmetricFaces = 0;
  int m_nUnsymmetricFaces = 0;
  int m_nSymmetricPairs = 0;
  int m_nUnsymmetricComponents = 0;
  bool m_bHasResults = false;
  int m_nSavedRenderMode = -1;
  bool m_bIsPart = false;
  // The temporary features of the check, by name: only these are deleted afterwards.
  CString m_strMadeSketch;
  CString m_strMadeSurface;
};

// While cleared, a document ignores the selection and body events its own requests cause.
extern int g_followSelection;
extern int g_followBodyEvents;
