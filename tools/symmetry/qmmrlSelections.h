// What the user has selected in the host that can define the symmetry plane: reference planes,
// planar faces, vertices and reference points, in the order they were picked, each object once.
// A symmetry document keeps one and refreshes it on every selection event of its document.
#pragma once

#include <vector>

#include "tools/symmetry/qmmrlOptions.h"

struct IFeature;
struct IMathUtility;
struct IRefPlane;
struct IUnknown;

// Host selection types the reference can be made of.
enum qmmrlSelectionType : int {
  kMrlSelFace = 2,
  kMrlSelVertex = 3,
  kMrlSelRefPlane = 4,
  kMrlSelRefPoint = 6,
};

struct qmmrlSelectionItem {
  int type = 0;
  IUnknown* object = nullptr;  // one reference, the item's own
  int selected = 1;
  int order = 0;  // 1-based: the number of items before it plus one
};

class qmmrlSelections {
 public:
  qmmrlSelections() = default;
  qmmrlSelections(const qmmrlSelections&) = delete;
  qmmrlSelections& operator=(const qmmrlSelections&) = delete;
  virtual ~qmmrlSelections();

  // Releases the items, the plane and its feature.
  void Clear();
  // Empties the items and reads the host's current selection again.
  void Refresh();
  // Appends the accepted objects of the host selection of the tool's active document.
  void ReadHostSelection();
  // Appends an item unless one holds the same object; takes a reference of its own.
  void AddSelection(int type, IUnknown* object);
  const std::vector<qmmrlSelectionItem>& GetItems() const { return m_items; }

  void SetMode(int mode) { m_mode = mode; }
  int GetMode() const { return m_mode; }

  // Sets the plane and its feature for the mode from the newest items; leaves them null when
  // it cannot. Modes 1 and 2 create the plane in the model.
  void ResolveReference();
  // No new reference.
  IFeature* GetReferenceFeature() const { return m_pFeature; }
  IRefPlane* GetReferencePlane() const { return m_pPlane; }
  // Deletes the plane ResolveReference created (modes 1 and 2 only); a plane of mode 0 is the
  // user's own.
  void DeleteCreatedPlane();

  void CreateMidPlaneOfFaces();
  void CreatePlaneBetweenPoints();
  // The position of a vertex (type 3) or reference point (type 6); other types leave point.
  static void GetSelectionPoint(int type, IUnknown* object, double point[3]);
  // x projected along the unit normal onto the plane through planePoint.
  static void ProjectOntoPlane(IMathUtility* maths, const double x[3], const double planePoint[3],
                               const double unitNormal[3], double out[3]);

 private:
  std::vector<qmmrlSelectionItem> m_items;
  IRefPlane* m_pPlane = nullptr;
  IFeature* m_pFeature = nullptr;
  int m_mode = kReferenceTwoPoints;
};
