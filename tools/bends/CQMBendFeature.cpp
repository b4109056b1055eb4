/*
 * Holds counted references to a host feature and its faces with value semantics, so bend records
 * can be copied, stored in containers and erased. The constructor reads name and faces once from
 * the host. Copies share the same host objects by adding references, and ReleaseAll gives back
 * what the constructor or CopyFrom took.
 */
#include "tools/bends/CQMBendFeature.h"

#include "framework/BstrArg.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"

CQMBendFeature::CQMBendFeature(IFeature* feature) : m_pFeature(feature) {
  if (!m_pFeature) return;
  m_pFeature->AddRef();
  BSTR name = nullptr;
  if (SUCCEEDED(m_pFeature->GetName(&name))) m_strName = TakeBstr(name);
  m_nPlaced = 0;
  long count = 0;
  if (FAILED(m_pFeature->GetFaceCount(&count)) || count <= 0) return;
  std::vector<IFace2*> faces(size_t(count), nullptr);
  if (FAILED(m_pFeature->GetFaces(count, faces.data()))) {
    // A failed call may have filled part of the array; the slots start null, so just the filled
    // ones are given back.
    for (IFace2* f : faces)
      if (f) f->Release();
    return;
  }
  // The host may hand out fewer faces than it counted.
  for (IFace2* f : faces)
    if (f) m_faces.push_back(f);
}

CQMBendFeature::CQMBendFeature(const CQMBendFeature& other) { CopyFrom(other); }

CQMBendFeature& CQMBendFeature::operator=(const CQMBendFeature& other) {
  if (this != &other) {
    ReleaseAll();
    CopyFrom(other);
  }
  return *this;
}

CQMBendFeature::~CQMBendFeature() { ReleaseAll(); }

void CQMBendFeature::ReleaseAll() {
  for (IFace2* f : m_faces) f->Release();
  m_faces.clear();
  if (m_pFeature) m_pFeature->Release();
  m_pFeature = nullptr;
}

void CQMBendFeature::CopyFrom(const CQMBendFeature& other) {
  m_faces = other.m_faces;
  for (IFace2* f : m_faces) f->AddRef();
  m_nPlaced = other.m_nPlaced;
  m_pFeature = other.m_pFeature;
  if (m_pFeature) m_pFeature->AddRef();
  m_strName = other.m_strName;
}

IFeature* CQMBendFeature::GetFeature() const {
  if (m_pFeature) m_pFeature->AddRef();
  return m_pFeature;
}

void CQMBendFeature::SetFeature(IFeature* feature) {
  // Taking the new reference first keeps the object alive when the feature already held is passed
  // in again.
  if (feature) feature->AddRef();
  if (m_pFeature) m_pFeature->Release();
  m_pFeature = feature;
}

void CQMBendFeature::Select() const {
  if (!m_pFeature) return;
  VARIANT_BOOL ok = VARIANT_FALSE;
  m_pFeature->Select2(VARIANT_FALSE, -1, &ok);
}
