/*
 * Keeps the appearances of features and faces in two maps: the save methods fill them, the lookups
 * copy nine values out, and the destructor empties them. The maps differ in ownership. A face
 * record carries a reference on its face, while the feature map uses its pointers purely as keys.
 */
#include "compare/features/qmsrvColorStore.h"

#include "compare/features/qmsrvDoc.h"
#include "featuremodel/modCvFeature.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IPartDoc.h"

qmsrvColorStore::qmsrvColorStore(qmsrvDoc* document) : m_pDoc(document) {
  if (!document || !document->GetModelDoc()) return;
  if (IPartDoc* part = document->GetPartDoc()) {
    part->GetMaterialPropertyValues(m_default.data());
    part->Release();
  }
}

qmsrvColorStore::~qmsrvColorStore() {
  ClearFeatureColors();
  ClearFaceColors();
}

void qmsrvColorStore::SaveFeatureColors(const QMFpArray<modFeature*>& features) {
  for (modFeature* feature : features) {
    if (!feature || !feature->hostFeature) continue;
    Appearance values{};
    if (FAILED(feature->hostFeature->GetMaterialPropertyValues(values.data()))) continue;
    m_features[feature->hostFeature] = values;
  }
}

void qmsrvColorStore::SaveFaceColors(const QMFpArray<modFeature*>& features) {
  for (modFeature* feature : features) {
    if (!feature || !feature->reader) continue;
    int count = 0;
    IFace2** faces = nullptr;
    // The call hands over an array and a reference on each face in it. That reference moves into a
    // new record, or is released when the appearance cannot be read or the face already has a
    // record. The array itself is deleted after the loop.
    feature->reader->GetOwnFaces(&count, &faces);
    for (int i = 0; i < count; ++i) {
      IFace2* face = faces[i];
      if (!face) continue;
      Appearance values{};
      if (FAILED(face->IGetMaterialPropertyValues2(values.data()))) {
        face->Release();
        continue;
      }
      auto [it, added] = m_faces.emplace(face, values);
      if (!added) {
        // The record holds one reference already.
        it->second = values;
        face->Release();
      }
    }
    delete[] faces;
  }
}

void qmsrvColorStore::ClearFeatureColors() { m_features.clear(); }

void qmsrvColorStore::ClearFaceColors() {
  // The references go first, because the map's keys are the pointers needed to release them.
  for (auto& [face, values] : m_faces) face->Release();
  m_faces.clear();
}

int qmsrvColorStore::LookupFaceColor(IFace2* face, double out[9]) const {
  if (!face) return 0;
  auto it = m_faces.find(face);
  if (it == m_faces.end()) return 0;
  std::copy(it->second.begin(), it->second.end(), out);
  return 1;
}

bool qmsrvColorStore::LookupFeatureColor(IFeature* feature, double out[9]) const {
  auto it = m_features.find(feature);
  if (!feature || it == m_features.end()) return false;
  std::copy(it->second.begin(), it->second.end(), out);
  return true;
}
