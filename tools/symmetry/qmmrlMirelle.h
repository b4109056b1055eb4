// The symmetry test engine. One object serves one run: the faces of the body under test are
// numbered, a copy is cut in two by the plane, both halves are moved into the plane's frame
// (where the plane is z = 0), the upper half is reflected, and the body comparison pairs the
// faces of the reflected upper half with those of the lower half. The face numbers lead every
// compared face back to the face of the body it came from.
#pragma once

#include <map>
#include <vector>

struct FACENODE;
struct IBody2;
struct IFace2;
struct IMathTransform;
class qmmrlDoc;

class qmmrlMirelle {
 public:
  // planeTransform places the plane's frame in the model; the engine moves the halves by its
  // inverse. No references are taken over.
  qmmrlMirelle(IBody2* body, IFace2* planarFace, IMathTransform* planeTransform);
  virtual bool ReportResults();
  virtual ~qmmrlMirelle();
  qmmrlMirelle(const qmmrlMirelle&) = delete;
  qmmrlMirelle& operator=(const qmmrlMirelle&) = delete;

  virtual bool PrepareBodies() = 0;
  virtual bool TransformToPlane() = 0;
  virtual bool SortBySide() = 0;
  virtual bool MirrorUpperSide();
  virtual bool CompareSides() = 0;
  virtual bool RestoreBodies() = 0;

  // The whole run.
  bool Check();
  // Numbers the body's faces 1, 2, ... in the host's order.
  void NumberFaces(IBody2* body);
  // The face of the body under test with the number; null when none.
  IFace2* FindFaceById(int id);

  // The comparison's answer (for the part check's callers and tests).
  int GetPieceCount() const { return m_nPieces; }
  int GetUpperCount() const { return int(m_upper.size()); }
  int GetLowerCount() const { return int(m_lower.size()); }

  // Reflection in z = 0 in the host's transform layout.
  static const double kMirrorTransform[16];

 protected:
  IBody2* m_pBody = nullptr;
  qmmrlDoc* m_pDoc = nullptr;
  IBody2* m_pBodyCopy = nullptr;
  IFace2* m_pPlanarFace = nullptr;
  bool m_bHasPlaneTransform = false;
  double m_planeTransform[16] = {};
  double m_inversePlaneTransform[16] = {};
  std::vector<IBody2*> m_pieces;
  int m_nPieces = 0;
  std::map<int, IFace2*> m_faceMap;
  std::vector<IBody2*> m_lower;
  std::vector<IBody2*> m_upper;
  int m_nIdentical = 0;
  IFace2** m_pIdenticalUpper = nullptr;
  IFace2** m_pIdenticalLower = nullptr;
  int m_nChanged = 0;
  IFace2** m_pChangedUpper = nullptr;
  IFace2** m_pChangedLower = nullptr;
  int m_nUpperOnly = 0;
  IFace2** m_pUpperOnly = nullptr;
  int m_nLowerOnly = 0;
  IFace2** m_pLowerOnly = nullptr;
};

// The body comparison judges with a fixed linear tolerance (0.1 mm), as large as the details of
// a part a few millimetres across. The halves are therefore compared scaled up about the plane
// frame's origin (where the reflection plane stays put) until the body measures
// kComparisonSize across; larger bodies are compared as they are.
constexpr double kComparisonSize = 1.0;
// The factor for a body: 1 for one at least kComparisonSize across (its box diagonal) or
// without a box.
double ComparisonScale(IBody2* body);
// Scales the bodies about the origin by the factor (nothing for 1).
void ScaleBodies(const std::vector<IBody2*>& bodies, double factor);

// The part check.
class qmmrlMirellePrt : public qmmrlMirelle {
 public:
  qmmrlMirellePrt(IBody2* body, IFace2* planarFace, IMathTransform* planeTransform);
  bool PrepareBodies() override;
  bool TransformToPlane() override;
  bool SortBySide() override;
  bool CompareSides() override;
  bool RestoreBodies() override;
};

// The records of one part check, as the page receives them (it owns the arrays).
struct qmmrlPartResults {
  FACENODE* symmetric = nullptr;
  int nSymmetric = 0;
  FACENODE* unsymmetric = nullptr;
  int nUnsymmetric = 0;
  FACENODE* symmetricPairsA = nullptr;
  int nSymmetricPairsA = 0;
  FACENODE* symmetricPairsB = nullptr;
  int nSymmetricPairsB = 0;
  FACENODE* unsymmetricPairsA = nullptr;
  int nUnsymmetricPairsA = 0;
  FACENODE* unsymmetricPairsB = nullptr;
  int nUnsymmetricPairsB = 0;
  FACENODE* uniqueUpper = nullptr;
  int nUniqueUpper = 0;
  FACENODE* uniqueLower = nullptr;
  int nUniqueLower = 0;

  qmmrlPartResults() = default;
  ~qmmrlPartResults();
  // The arrays were handed over: forget them without freeing.
  void Disown();
  qmmrlPartResults(const qmmrlPartResults&) = delete;
  qmmrlPartResults& operator=(const qmmrlPartResults&) = delete;
};
