// One host feature of a bend sequence, held by value: a bend of a sheet-metal body or one of
// the body's sheet-metal features. It keeps the feature, its name, the faces it made and the
// mark the ordering walk sets once it has placed the bend.
#pragma once

#include <vector>

#include "platform/mfc/CString.h"

struct IFeature;
struct IFace2;

class CQMBendFeature {
 public:
  CQMBendFeature() = default;
  // Keeps one reference on the feature; reads its name and faces when there is one.
  explicit CQMBendFeature(IFeature* feature);
  CQMBendFeature(const CQMBendFeature& other);
  CQMBendFeature& operator=(const CQMBendFeature& other);
  virtual ~CQMBendFeature();

  // A new reference on the feature (null when there is none).
  IFeature* GetFeature() const;
  CString GetName() const { return m_strName; }
  // Replaces the feature; the name, the faces and the mark stay.
  void SetFeature(IFeature* feature);
  // Selects the feature in the host; nothing without one.
  void Select() const;

  // The faces, in the host's order (no reference added).
  const std::vector<IFace2*>& GetFaces() const { return m_faces; }
  int GetPlaced() const { return m_nPlaced; }
  void SetPlaced(int placed) { m_nPlaced = placed; }

 private:
  void ReleaseAll();
  void CopyFrom(const CQMBendFeature& other);

  std::vector<IFace2*> m_faces;  // one reference each
  int m_nPlaced = 0;
  IFeature* m_pFeature = nullptr;
  CString m_strName;
};
