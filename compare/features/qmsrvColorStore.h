// The saved appearances of a part document's features and faces, so that every feature and
// face the comparison paints gets its own appearance back, and the part's default appearance
// that painting starts from. An appearance is the host's nine values: red, green and blue from
// 0 to 1, then six lighting values.
#pragma once

#include <array>
#include <map>

#include "framework/QMFpArray.h"

struct IFace2;
struct IFeature;
class modFeature;
class qmsrvDoc;

class qmsrvColorStore {
 public:
  using Appearance = std::array<double, 9>;

  // Reads the part's default appearance (zero when the host gives none).
  explicit qmsrvColorStore(qmsrvDoc* document);
  // Empties both maps.
  ~qmsrvColorStore();
  qmsrvColorStore(const qmsrvColorStore&) = delete;
  qmsrvColorStore& operator=(const qmsrvColorStore&) = delete;

  // The host features' own appearances, under the host feature (no reference held). A feature
  // whose appearance cannot be read gets no record; saving a feature again replaces its record.
  void SaveFeatureColors(const QMFpArray<modFeature*>& features);
  // The appearances of the features' own faces, under the face, which the record holds one
  // reference on. Saving a face again replaces its record and keeps one reference.
  void SaveFaceColors(const QMFpArray<modFeature*>& features);
  void ClearFeatureColors();
  // Releases every face the records hold.
  void ClearFaceColors();
  // 1 and the saved values in out when the face has a record; 0 (out unchanged) otherwise.
  int LookupFaceColor(IFace2* face, double out[9]) const;
  // The same for a host feature.
  bool LookupFeatureColor(IFeature* feature, double out[9]) const;

  const Appearance& GetDefaultAppearance() const { return m_default; }
  qmsrvDoc* GetDocument() const { return m_pDoc; }
  int GetFeatureRecordCount() const { return int(m_features.size()); }
  int GetFaceRecordCount() const { return int(m_faces.size()); }

 private:
  qmsrvDoc* m_pDoc;
  std::map<IFeature*, Appearance> m_features;
  std::map<IFace2*, Appearance> m_faces;
  Appearance m_default{};
};
