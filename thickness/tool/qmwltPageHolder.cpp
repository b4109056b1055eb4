/*
 * Joins the thickness document to its property page and, when the debug switch asks for it, to a
 * debug window. The constructor makes the page and then that window; the destructor deletes both,
 * while the document is only pointed to. LoadParams fills the page, but Run checks the
 * application's live parameters, not the page's copy, before it hands the bodies and faces to the
 * document. A refused run returns false and leaves a status on the document.
 */
#include "thickness/tool/qmwltPageHolder.h"

#include "framework/CResHandleScope.h"
#include "platform/host/IBody2.h"
#include "platform/mfc/UserAgent.h"
#include "thickness/tool/qmPMPropPageWeltham.h"
#include "thickness/tool/qmwltCvApp.h"
#include "thickness/tool/qmwltAnalysisRunner.h"
#include "thickness/tool/qmwltCvDoc.h"
#include "thickness/tool/qmwltDebugToolDlg.h"
#include "ui/ResourceStrings.h"

namespace {
constexpr int kStrPageTitle = 357;
constexpr int kStrBodyRefused = 620;
constexpr const char* kLimitBelowTarget = "Thick Region Limit should be \n greater than Target Thickness Value ";
}  // namespace

qmwltPageHolder::qmwltPageHolder(qmwltCvDoc* doc) : m_pDoc(doc) {
  qmwltCvApp* app = GetWltApp();
  CreatePage(app ? app->GetCorvaneApp() : nullptr);
  if (qmwltAnalysisRunner::ReadDebugSwitch().debugUi) {
    m_pDebugDlg = new qmwltDebugToolDlg;
    CResHandleScope scope;
    m_pDebugDlg->Create(qmwltDebugToolDlg::IDD, nullptr);
    if (m_pDebugDlg->GetSafeHwnd()) m_pDebugDlg->ShowWindow(SW_SHOWMINIMIZED);
  }
}

qmwltPageHolder::~qmwltPageHolder() {
  delete m_pDebugDlg;
  m_pDebugDlg = nullptr;
  delete m_pPage;
  m_pPage = nullptr;
}

qmPMPropPageWeltham* qmwltPageHolder::CreatePage(ICorvane* app) {
  CString title;
  {
    CResHandleScope scope;
    title = LoadResString(kStrPageTitle);
  }
  m_pPage = new qmPMPropPageWeltham(app, this, title, 12, 1);
  return m_pPage;
}

void qmwltPageHolder::LoadParams(const qmwltAnalysisParams& params) {
  if (!m_pPage) return;
  *m_pPage->GetParams() = params;
  m_pPage->TransferParams(false);
}

bool qmwltPageHolder::Run(const std::vector<IBody2*>& bodies, const std::vector<IFace2*>& faces) {
  if (!m_pDoc) return false;
  // A macro sees the refusal in the status; a person reads it in a message.
  const bool quiet = m_pDoc->IsAutomation();
  qmwltCvApp* app = GetWltApp();
  const qmwltAnalysisParams* live = app ? app->GetAnalysisParams() : nullptr;
  // The negated comparison also refuses a limit equal to the target: 0.005 against 0.005 stops
  // here, 0.006 passes.
  if (live && live->AnalysisType == 1 && !(live->ThickRegionLimit > live->TargetThickness)) {
    if (!quiet) AfxMessageBox(kLimitBelowTarget, MB_OK);
    m_pDoc->SetStatus(0);
    return false;
  }
  for (IBody2* body : bodies) {
    VARIANT_BOOL temporary = VARIANT_FALSE;
    IBody2Ex* ex = nullptr;
    // A body without the extended interface keeps VARIANT_FALSE and is accepted. The pointer
    // obtained here has to be released.
    if (body && SUCCEEDED(body->QueryInterface(IID_OF(IBody2Ex), reinterpret_cast<void**>(&ex))) && ex) {
      ex->IsTemporaryBody(&temporary);
      ex->Release();
    }
    if (temporary) {
      CResHandleScope scope;
      if (!quiet) AfxMessageBox(LoadResString(kStrBodyRefused), MB_OK);
      // The status is the string id of the message, the form in which the report's summary section
      // turns a status into text.
      m_pDoc->SetStatus(kStrBodyRefused);
      return false;
    }
  }
  m_pDoc->RunAnalysis(bodies, faces);
  return true;
}

void qmwltPageHolder::OnPageClosed() {
  // Nothing may follow this call: the document deletes this holder when the tool ends, so the
  // members may be gone afterwards.
  if (m_pDoc) m_pDoc->EndTool(false);
}

void qmwltPageHolder::ForwardPickedFacet(qmtklLibFacet* facet, qmtklLibBody* body) {
  if (m_pDebugDlg) m_pDebugDlg->ShowTriangle(facet, body);
}

bool qmwltPageHolder::SaveColorBarImage(const CString& path) { return m_pPage && m_pPage->SaveColorBarImage(path); }
