// The document wrapper for host parts: hears the part's events, counts and lists its bodies,
// keeps the volume maps the simplification uses, tessellates a body into the faceted records
// the wall-thickness tool reads, and holds the two face lists of the feature comparison.
//
// Every query works on a wrapper that was never given an application (the loader makes such
// wrappers to decide enable states); only the last fallback of GetFaceDisplayValues needs one.
#pragma once

#include <unordered_map>

#include "framework/CCvModelDoc.h"
#include "framework/QMFpArray.h"
#include "framework/TessRecords.h"
#include "platform/com/ComBase.h"

struct IBody2;
struct IFace2;
struct IPartDoc;
struct ITessellation;
class cvxPartEvents;

class CCvPartDoc : public CCvModelDoc {
 public:
  // Keys hold one reference each, released when the maps are freed.
  using FeatureVolumeMap = std::unordered_map<IFeature*, double>;
  using BodyVolumeMap = std::unordered_map<IBody2*, double>;

  // Takes over the caller's reference on doc.
  explicit CCvPartDoc(IModelDoc* doc);
  ~CCvPartDoc() override;

  void SetApp(CCvApp* app) override;
  // True for a document that is not a part, or a part without solid and sheet bodies.
  bool IsEmpty() override;
  // The caller releases the feature; null when no feature has that name.
  IFeature* FindFeature(CString name) override;

  // Hooks of part events 1, 3, 5, 27 and 29; 1 here.
  virtual int OnPartEvent1();
  virtual int OnPartEvent3();
  virtual int OnPartEvent5();
  virtual int OnPartEvent27();
  virtual int OnPartEvent29();

  // Deletes (and so disconnects) the event sink.
  void DeleteEventSink();
  // The part interface of the document; the caller releases it. Null for other documents.
  IPartDoc* GetPartDoc();

  // --- Bodies -------------------------------------------------------------------------------

  int GetSolidBodyCount();
  int GetSheetBodyCount();
  // Sum of the face counts of the bodies of that kind (0 solid, 1 sheet).
  int GetBodyFaceCount(int kind);
  int GetSolidFaceCount() { return GetBodyFaceCount(0); }
  int GetSheetFaceCount() { return GetBodyFaceCount(1); }
  // The list takes over one reference per body appended. GetBodies and
  // GetSolidAndSheetBodies answer true when the list holds a body; CollectBodies only when it
  // holds two or more.
  bool GetBodies(QMFpArray<IBody2*>& list);
  bool GetSolidAndSheetBodies(QMFpArray<IBody2*>& list);
  bool CollectBodies(QMFpArray<IBody2*>& list, int kind, short flag);
  // The caller releases the feature.
  IFeature* GetFirstFeature();

  // --- Volumes ------------------------------------------------------------------------------

  // Volume of a solid body at density 1; 0 for sheets, null and failed requests.
  double GetBodyVolume(IBody2* body);
  // Builds the body volume map and the feature volume map (a feature maps to the volume of the
  // smallest body it has a face on). 1 when features were visited or the maps existed already.
  int BuildVolumeMaps();
  // The smallest body-map volume among the bodies of the feature's faces.
  double GetFeatureVolume(IFeature* feature);
  void FreeVolumeMaps();
  // Null before BuildVolumeMaps and after FreeVolumeMaps.
  const FeatureVolumeMap* GetFeatureVolumeMap() const { return m_pFeatureVolumes; }
  const BodyVolumeMap* GetBodyVolumeMap() const { return m_pBodyVolumes; }

  // --- Geometry for the wall-thickness tool -------------------------------------------------

  // Numbers the body's faces 1, 2, 3, ... in face order.
  void NumberBodyFaces(IBody2* body);
  // Extent of the body's box along x, y and z.
  void GetBodyBoxSize(IBody2* body, double size[3]);
  // The default tolerance a new tessellation of the body has; -1 without one.
  double GetTessellationValue(IBody2*& body);
  // A tessellation of the body run with the tolerance (tolerance2 is accepted, not used); the
  // caller releases it. Null when the host could not tessellate.
  ITessellation* CreateTessellation(IBody2* body, double tolerance, double tolerance2);
  // The body's facets as records, one face list per face in face order; the caller deletes
  // the result. Null when the body could not be tessellated.
  CTessBodyList* TessellateBody(IBody2* body, double tolerance, double tolerance2);
  // The triangle of one facet, or null for a facet with fewer than three distinct corners.
  CTessTriangle* MakeFacetTriangle(ITessellation* tessellation, int facet);
  // The face's nine display values, falling back to its body, its feature and the active part
  // while value 7 is 0.0.
  void GetFaceDisplayValues(IFace2* face, double values[9]);

  // --- Face lists for the feature comparison ------------------------------------------------

  // Appends the faces of the solid bodies, and those of their companion bodies to the
  // companion list. The lists are not emptied first; the wrapper releases what they still
  // hold when it is destroyed.
  bool CollectBodyFaces();
  // Releases every face held by either list and empties both.
  void ClearBodyFaces();
  // Copies of the lists; the pointers are shared, no reference is added.
  void GetBodyFaces(QMFpArray<IFace2*>& out) { out = m_bodyFaces; }
  using CCvModelDoc::GetBodyFaces;
  void GetCompanionFaces(QMFpArray<IFace2*>& out) { out = m_companionFaces; }

  // --- Stored item name (the symmetry tool) -------------------------------------------------

  // Remembers the name of the first feature that is not frozen.
  void StoreFirstClearItemName();
  // The stored name itself (not a copy), or null.
  BSTR GetStoredItemName() { return m_bstrStoredItemName; }
  void FreeStoredItemName();
  // Moves the freeze bar back to the stored feature.
  void ApplyStoredItemName();
  // The bracket of a find/replace search: the first feature that is not frozen is remembered
  // before the walk, and the freeze bar goes back above it afterwards, while the wrapper holds
  // the document's extension object (nothing without it).
  void MarkFirstUnflaggedFeature() { StoreFirstClearItemName(); }
  void ReturnToMarkedFeature() {
    if (m_pDocExtension) ApplyStoredItemName();
  }

 protected:
  cvxPartEvents* m_pPartEvents = nullptr;
  QMFpArray<IFace2*> m_bodyFaces;
  QMFpArray<IFace2*> m_companionFaces;
  // Kept for the tools; the framework never reads or writes them.
  int m_nReserved = 0;
  CString m_strReserved1;
  CString m_strReserved2;
  BSTR m_bstrStoredItemName = nullptr;
  FeatureVolumeMap* m_pFeatureVolumes = nullptr;
  BodyVolumeMap* m_pBodyVolumes = nullptr;

 private:
  // Appends the bodies an enumerator of the part yields; the enumerator is released.
  template <class Enumerate>
  void AppendEnumerated(QMFpArray<IBody2*>& list, Enumerate enumerate);
};
