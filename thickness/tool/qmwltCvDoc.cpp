#include "thickness/tool/qmwltCvDoc.h"

#include "coordination/qmcvAdminInterface.h"
#include "framework/CResHandleScope.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelView.h"
#include "platform/mfc/UserAgent.h"
#include "thickness/tool/WelthamIds.h"
#include "thickness/tool/qmwltAnalysisParams.h"
#include "thickness/tool/qmwltCvApp.h"
#include "thickness/tool/qmwltSettings.h"
#include "thickness/tool/qmwltViewerBinder.h"
#include "thickness/tool/qmwltgrView.h"
#include "ui/ResourceStrings.h"

qmwltCvDoc::qmwltCvDoc(IModelDoc* doc) : qmwltDoc(doc) {
  // Every view of the part, wrapped in the tool's view.
  if (m_pModelDoc) {
    long count = 0;
    m_pModelDoc->GetModelViewCount(&count);
    if (count > 0) {
      std::vector<IModelView*> views(size_t(count), nullptr);
      m_pModelDoc->GetModelViews(count, views.data());
      for (IModelView* view : views) AddView(view);  // takes the reference
    }
  }
  qmwltCvApp* app = GetWltApp();
  if (app && app->GetSettings() && app->GetAnalysisParams()) {
    app->GetSettings()->CopyTo(*app->GetAnalysisParams());
    app->GetAnalysisParams()->ClearSelectedFaceIds();
  }
  if (app) {
    if (qmcvAdminInterface* admin = app->GetQMAdmin()) {
      admin->SkipPlayBack(kWltToolId, app->GetCorvaneApp());
      admin->ModifyBlock(kWltToolId, app->GetCorvaneApp());
      admin->SetToolRunning(kWltToolId);
    }
  }
  m_pViewerBinder = new qmwltViewerBinder;
}

qmwltCvDoc::~qmwltCvDoc() {
  if (qmwltCvApp* app = GetWltApp()) {
    if (qmcvAdminInterface* admin = app->GetQMAdmin()) {
      admin->UnSkipPlayBack(kWltToolId, app->GetCorvaneApp());
      admin->ModifyUnBlock(kWltToolId, app->GetCorvaneApp());
      admin->ReSetToolRunning(kWltToolId);
    }
  }
  delete m_pViewerBinder;
  m_pViewerBinder = nullptr;
}

CCvGraphicsView* qmwltCvDoc::CreateNewView() { return new qmwltCvgrView(this); }

bool qmwltCvDoc::CanRun() {
  if (GetSolidBodyCount() > 0) return true;
  if (!m_bAutomation) {
    CResHandleScope scope;
    AfxMessageBox(LoadResString(kWltStrNoSolidBody), MB_OK);
  }
  m_nStatus = kWltStrNoSolidBody;
  return false;
}

int qmwltCvDoc::StartTool() {
  if (!CanRun()) {
    if (CCvApp* app = GetApp()) app->OnDocDestroyNotify(this);  // deletes this document
    return 0;
  }
  return 0;
}
