#include "tools/symmetry/qmmrlCvAsmDoc.h"

#include "platform/host/IAssemblyDoc.h"
#include "platform/host/IBody2.h"
#include "platform/host/IModelDoc.h"

qmmrlCvAsmDoc::qmmrlCvAsmDoc(IModelDoc* doc) : CCvAssemblyDoc(doc, true) {}

qmmrlCvAsmDoc::~qmmrlCvAsmDoc() = default;

void qmmrlCvAsmDoc::Start() {
  ResetComponentInfo();
  qmmrlDoc::Start();
}

// The assembly check comes with the symmetry engine; until then a check finds nothing.
bool qmmrlCvAsmDoc::RunCheck() { return false; }

bool qmmrlCvAsmDoc::PrepareReferenceSurface() { return false; }

int qmmrlCvAsmDoc::RecordBodyStates() {
  if (!m_pHostDoc) return 0;
  ReleaseBodyStates();
  m_nSolidCount = 0;
  IAssemblyDoc* assembly = nullptr;
  m_pHostDoc->QueryInterface(IID_OF(IAssemblyDoc), reinterpret_cast<void**>(&assembly));
  if (assembly) {
    assembly->Release();
    QMFpArray<IBody2*>* bodies = GetCollectedBodies();
    for (int i = 0; i < bodies->GetSize(); ++i) EnterBodyState((*bodies)[i]);
  }
  m_bMultiBody = m_bodyStates.size() >= 2;
  return 0;
}

int qmmrlCvAsmDoc::GetBodies(QMFpArray<IBody2*>& list) {
  QMFpArray<IBody2*>* solids = GetCollectedSolidBodies();
  for (int i = 0; i < solids->GetSize(); ++i) {
    (*solids)[i]->AddRef();
    list.Add((*solids)[i]);
  }
  return solids->GetSize();
}
