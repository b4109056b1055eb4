#include "tools/symmetry/qmmrlCvAsmDoc.h"

#include <vector>

#include "framework/BstrArg.h"
#include "framework/CResHandleScope.h"
#include "platform/host/IAssemblyDoc.h"
#include "platform/host/IBody2.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/mfc/UserAgent.h"
#include "tools/symmetry/qmmrlApp.h"
#include "ui/ResourceStrings.h"

namespace {

constexpr int kStrTooFewBodies = 411;
constexpr int kStrManyBodies = 409;
constexpr int kManyBodies = 50;

}  // namespace

qmmrlCvAsmDoc::qmmrlCvAsmDoc(IModelDoc* doc) : CCvAssemblyDoc(doc, true) {}

qmmrlCvAsmDoc::~qmmrlCvAsmDoc() = default;

void qmmrlCvAsmDoc::Start() {
  CResHandleScope scope;
  ResetComponentInfo();
  IModelDoc* host = GetModelDoc();
  IAssemblyDoc* assembly = nullptr;
  if (host) host->QueryInterface(IID_OF(IAssemblyDoc), reinterpret_cast<void**>(&assembly));
  if (assembly) {
    long lightweight = 0;
    assembly->GetLightWeightComponentCount(&lightweight);
    if (lightweight > 0) {
      // Resolving puts the selection the user made aside; it is selected again afterwards.
      m_selections.Refresh();
      std::vector<IUnknown*> objects;
      for (const qmmrlSelectionItem& item : m_selections.GetItems()) {
        item.object->AddRef();
        objects.push_back(item.object);
      }
      long status = 0;
      assembly->ResolveAllLightWeightComponents(VARIANT_TRUE, &status);
      if (!objects.empty()) {
        IModelDoc2* doc2 = GetModelDoc2();
        IModelDocExtension* extension = nullptr;
        if (doc2) doc2->GetExtension(&extension);
        long selected = 0;
        if (extension) extension->MultiSelect2(long(objects.size()), objects.data(), VARIANT_FALSE, nullptr, &selected);
        if (extension) extension->Release();
        if (doc2) doc2->Release();
      }
      for (IUnknown* object : objects) object->Release();
      if (status != 0) {
        assembly->Release();
        // The wrapper goes with the document's entry: nothing of this object is touched after.
        if (g_pToolApp) g_pToolApp->OnDocDestroyNotify(this);
        return;
      }
    }
    assembly->Release();
    if (GetBodyCount() - GetState0Count() - GetFlaggedCount() < 2) {
      if (ICorvane* app = g_pToolApp ? g_pToolApp->GetCorvaneApp() : nullptr) {
        long answer = 0;
        app->SendMsgToUser2(BstrArg(LoadResString(kStrTooFewBodies)), 2, 2, &answer);
      }
      return;
    }
  }
  if (CCvAssemblyDoc::GetSolidBodyCount() > kManyBodies &&
      AfxMessageBox(LoadResString(kStrManyBodies), MB_YESNO | MB_ICONQUESTION) == IDNO) {
    if (g_pToolApp) g_pToolApp->OnDocDestroyNotify(this);
    return;
  }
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
