#include "paint/control/qmdbrCvSet.h"

#include "coordination/qmcvAdminInterface.h"
#include "paint/control/qmdbrCvApp.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISelectionMgr.h"

namespace {

constexpr long kDbrSetToolId = 6;

}  // namespace

qmdbrCvSet::qmdbrCvSet(qmdbrPaintView* view) : m_pView(view) {
  if (qmdbrCvApp* app = GetDabrinoApp())
    if (qmcvAdminInterface* admin = app->GetQMAdmin()) {
      admin->PartialModifyBlock(kDbrSetToolId, app->GetCorvaneApp());
      admin->SetToolRunning(kDbrSetToolId);
    }
}

qmdbrCvSet::~qmdbrCvSet() {
  Drop(m_source);
  for (Member& m : m_targets) Drop(m);
  m_targets.clear();
  if (qmdbrCvApp* app = GetDabrinoApp())
    if (qmcvAdminInterface* admin = app->GetQMAdmin()) {
      admin->PartialModifyUnBlock(kDbrSetToolId, app->GetCorvaneApp());
      admin->ReSetToolRunning(kDbrSetToolId);
    }
}

qmdbrCvSet::Member qmdbrCvSet::Take(IFeature* feature, IModelDoc2* document) {
  if (feature) feature->AddRef();
  if (document) document->AddRef();
  Member member{feature, document, CString()};
  if (feature) {
    BSTR name = nullptr;
    feature->GetName(&name);
    member.name = CString(name);
    ::SysFreeString(name);
  }
  return member;
}

void qmdbrCvSet::Drop(Member& member) {
  if (member.feature) member.feature->Release();
  if (member.document) member.document->Release();
  member = Member{};
}

bool qmdbrCvSet::Holds(IFeature* feature) const {
  if (feature == m_source.feature) return true;
  for (const Member& m : m_targets)
    if (m.feature == feature) return true;
  return false;
}

IFeature* qmdbrCvSet::GetTargetFeature(int index) const {
  return index >= 0 && index < GetTargetCount() ? m_targets[size_t(index)].feature : nullptr;
}

CString qmdbrCvSet::GetTargetName(int index) const {
  return index >= 0 && index < GetTargetCount() ? m_targets[size_t(index)].name : CString();
}

IModelDoc2* qmdbrCvSet::GetTargetDocument(int index) const {
  return index >= 0 && index < GetTargetCount() ? m_targets[size_t(index)].document : nullptr;
}

void qmdbrCvSet::InitFromSelection() {
  qmdbrCvApp* app = GetDabrinoApp();
  if (!app) return;
  QMFpArray<IFeature*> features;
  IModelDoc2* document = nullptr;
  {
    qmdbrBusy busy(app);
    app->GetActiveSelection(features, &document);
  }
  if (features.GetSize() > 0 && document) {
    QMFpArray<IFeature*> first;
    first.Add(features[0]);
    SetSource(first, document);
    QMFpArray<IFeature*> rest;
    for (int i = 1; i < features.GetSize(); ++i) rest.Add(features[i]);
    AddTarget(rest, document);
  }
  for (IFeature* f : features) f->Release();
}

bool qmdbrCvSet::SetSource(QMFpArray<IFeature*>& features, IModelDoc2* document) {
  if (features.GetSize() < 1 || !features[0] || !document) return false;
  IFeature* feature = features[0];
  if (feature == m_source.feature) return false;
  // A target that becomes the source leaves the targets.
  for (size_t i = 0; i < m_targets.size(); ++i)
    if (m_targets[i].feature == feature) {
      Drop(m_targets[i]);
      m_targets.erase(m_targets.begin() + long(i));
      break;
    }
  Member taken = Take(feature, document);
  Drop(m_source);
  m_source = taken;
  return true;
}

int qmdbrCvSet::AddTarget(QMFpArray<IFeature*>& features, IModelDoc2* document) {
  int last = -1;
  if (!document) return last;
  for (IFeature* f : features) {
    if (!f || Holds(f)) continue;
    m_targets.push_back(Take(f, document));
    last = GetTargetCount() - 1;
  }
  return last;
}

void qmdbrCvSet::ClearSource() { Drop(m_source); }

void qmdbrCvSet::RemoveTargetAt(int index) {
  if (index < 0 || index >= GetTargetCount()) return;
  Drop(m_targets[size_t(index)]);
  m_targets.erase(m_targets.begin() + index);
}

void qmdbrCvSet::RefreshWrappers() {
  qmdbrCvApp* app = GetDabrinoApp();
  // The wrappers make no selection while a selection notification is handled.
  if (app && app->IsSelNotifyRunning()) return;
  std::vector<IModelDoc2*> cleared;
  auto clear = [&cleared](IModelDoc2* document) {
    if (!document) return;
    for (IModelDoc2* d : cleared)
      if (d == document) return;
    cleared.push_back(document);
    ISelectionMgr* selection = nullptr;
    document->GetSelectionManager(&selection);
    if (selection) {
      selection->ClearSelection();
      selection->Release();
    }
  };
  clear(m_source.document);
  for (const Member& m : m_targets) clear(m.document);
}
