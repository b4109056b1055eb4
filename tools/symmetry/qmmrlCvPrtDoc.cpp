#include "tools/symmetry/qmmrlCvPrtDoc.h"

#include "platform/host/HostTypes.h"
#include "platform/host/IBody2.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IPartDoc.h"

qmmrlCvPrtDoc::qmmrlCvPrtDoc(IModelDoc* doc) : CCvPartDoc(doc) {}

qmmrlCvPrtDoc::~qmmrlCvPrtDoc() = default;

// The part check itself comes with the symmetry engine; until then a check finds nothing.
bool qmmrlCvPrtDoc::RunCheck() { return false; }

bool qmmrlCvPrtDoc::PrepareReferenceSurface() { return false; }

int qmmrlCvPrtDoc::RecordBodyStates() {
  if (!m_pHostDoc) return 0;
  ReleaseBodyStates();
  m_nSolidCount = 0;
  IPartDoc* part = nullptr;
  m_pHostDoc->QueryInterface(IID_OF(IPartDoc), reinterpret_cast<void**>(&part));
  if (part) {
    IEnumBodies2* bodies = nullptr;
    part->EnumBodies3(halvory::host::kBodyAll, VARIANT_FALSE, &bodies);
    if (bodies) {
      IBody2* body = nullptr;
      long fetched = 0;
      while (bodies->Next(1, &body, &fetched) == S_OK && body) {
        EnterBodyState(body);
        body->Release();
        body = nullptr;
      }
      bodies->Release();
    }
    part->Release();
  }
  m_bMultiBody = m_bodyStates.size() >= 2;
  return 0;
}

int qmmrlCvPrtDoc::GetBodies(QMFpArray<IBody2*>& list) { return CCvPartDoc::GetBodies(list) ? 1 : 0; }
