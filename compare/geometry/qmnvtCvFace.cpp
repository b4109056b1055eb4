#include "compare/geometry/qmnvtCvFace.h"

#include "platform/host/IFace2.h"

namespace {

long g_nextFaceNumber = 21;

}  // namespace

qmnvtCvFace::qmnvtCvFace(IFace2* face, CAddInDoc* doc) : m_lNumber(g_nextFaceNumber++), m_pFace(face), m_pDoc(doc) {
  if (m_pFace) m_pFace->AddRef();
}

qmnvtCvFace::~qmnvtCvFace() {
  if (m_pFace) m_pFace->Release();
}
