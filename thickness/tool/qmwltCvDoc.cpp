#include "thickness/tool/qmwltCvDoc.h"

#include <algorithm>
#include <cmath>

#include "coordination/qmcvAdminInterface.h"
#include "platform/host/IBody2.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/com/ComBase.h"
#include "thickness/tool/qmwltAnalysisRunner.h"
#include "ui/RunProgress.h"
#include "framework/CResHandleScope.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelView.h"
#include "platform/mfc/UserAgent.h"
#include "thickness/tool/WelthamIds.h"
#include "thickness/tool/qmwltAnalysisParams.h"
#include "thickness/tool/qmwltCvApp.h"
#include "thickness/tool/qmwltCvJournalManager.h"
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
  // The application toggle 136 is off while the tool runs.
  if (ICorvane* host = app ? app->GetCorvaneApp() : nullptr) {
    VARIANT_BOOL on = VARIANT_FALSE;
    host->GetUserPreferenceToggle(136, &on);
    m_bSavedToggle136 = on != VARIANT_FALSE;
    host->SetUserPreferenceToggle(136, VARIANT_FALSE);
  }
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
  if (qmwltCvApp* app = GetWltApp())
    if (ICorvane* host = app->GetCorvaneApp())
      host->SetUserPreferenceToggle(136, m_bSavedToggle136 ? VARIANT_TRUE : VARIANT_FALSE);
  if (qmwltCvApp* app = GetWltApp()) {
    if (qmcvAdminInterface* admin = app->GetQMAdmin()) {
      admin->UnSkipPlayBack(kWltToolId, app->GetCorvaneApp());
      admin->ModifyUnBlock(kWltToolId, app->GetCorvaneApp());
      admin->ReSetToolRunning(kWltToolId);
    }
    if (qmwltCvJournalManager* journal = app->GetJournalManager()) journal->WriteClose();
  }
  delete m_pViewerBinder;
  m_pViewerBinder = nullptr;
  DiscardResults();
  if (m_pAnalysedBody) m_pAnalysedBody->Release();
  if (m_pCurrentBody) m_pCurrentBody->Release();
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

namespace {

// Keeps one reference of the document's own in slot.
void HoldBody(IBody2*& slot, IBody2* body) {
  if (slot == body) return;
  if (body) body->AddRef();
  if (slot) slot->Release();
  slot = body;
}

}  // namespace

bool qmwltCvDoc::DiscardResults() {
  delete m_pRunner;
  m_pRunner = nullptr;
  if (qmwltCvApp* app = GetWltApp())
    if (qmwltAnalysisParams* live = app->GetAnalysisParams()) live->ClearSelectedFaceIds();
  ClearSelection();
  return true;
}

bool qmwltCvDoc::RunAnalysis(const std::vector<IBody2*>& bodies, const std::vector<IFace2*>& faces) {
  m_lastRun = kRunNothing;
  qmwltCvApp* app = GetWltApp();
  qmwltAnalysisParams* live = app ? app->GetAnalysisParams() : nullptr;
  IBody2* body = bodies.empty() ? nullptr : bodies.front();
  if (!live || !body) return false;
  // The toggles as the user had them: saved once, until they are put back, so that a second
  // run command does not save the ones the first switched off.
  if (!m_bTogglesSaved) SavePreferenceToggles();
  m_bTogglesSaved = true;
  ClearToggles32And33();
  ClearToggle197();
  m_nStatus = 0;

  if (body != m_pCurrentBody) {
    HoldBody(m_pCurrentBody, body);
    NumberBodyFaces(body);
  }
  std::vector<int> ids;
  for (IFace2* face : faces) {
    long id = 0;
    if (face && SUCCEEDED(face->GetFaceId(&id))) ids.push_back(int(id));
  }
  live->SetSelectedFaceIds(ids.data(), int(ids.size()));

  // A failed or cancelled run leaves its own status (0, or 566 without a tessellation); it is
  // never read as done.
  if (m_pRunner) {
    m_nStatus = 1;
    if (body != m_pAnalysedBody || live->Resolution != m_pRunner->GetParams().Resolution) {
      delete m_pRunner;
      m_pRunner = nullptr;
      FullAnalysis(body);
    } else if (NeedsKernelRun()) {
      RerunKernel();
    } else if (NeedsRecolour()) {
      m_lastRun = kRunRecolour;
      ApplyColours();
    }
  } else {
    if (qmwltCvApp* app = GetWltApp()) {
      qmcvAdminInterface* admin = app->GetQMAdmin();
      if (admin) admin->UnSkipPlayBack(kWltToolId, app->GetCorvaneApp());
      if (qmwltCvJournalManager* journal = app->GetJournalManager()) journal->WriteHeader();
      if (admin) admin->SkipPlayBack(kWltToolId, app->GetCorvaneApp());
    }
    FullAnalysis(body);
  }
  m_bJournalSuppressed = false;
  return true;
}

bool qmwltCvDoc::FullAnalysis(IBody2* body) {
  m_lastRun = kRunFull;
  qmwltAnalysisParams* live = GetWltApp()->GetAnalysisParams();
  double size[3] = {};
  GetBodyBoxSize(body, size);
  const double tolerance = std::max({size[0], size[1], size[2]}) * (100.0 - live->Resolution) / 1000.0;
  CTessBodyList* tessellation = TessellateBody(body, tolerance, live->SecondTolerance);
  if (!tessellation) {
    if (!m_bAutomation) {
      CResHandleScope scope;
      AfxMessageBox(LoadResString(kWltStrNoTessellation), MB_OK);
    }
    m_nStatus = kWltStrNoTessellation;
    return false;
  }
  m_pRunner = new qmwltAnalysisRunner;
  if (!m_pRunner->Run(tessellation, body)) {
    m_nStatus = 0;
    RestoreToggles();
    DiscardResults();
    return false;
  }
  HoldBody(m_pAnalysedBody, body);
  m_nStatus = 1;
  ApplyColours();
  return true;
}

bool qmwltCvDoc::RerunKernel() {
  m_lastRun = kRunKernel;
  halvory::ui::CloseRunProgress();
  int weights[4] = {8, 2, 15, 75};
  halvory::ui::CurrentRunProgress() = new qmMultiProgressIndicator(4, weights);
  const bool ok = m_pRunner->RunKernel() && !halvory::ui::RunProgressStopped();
  halvory::ui::CloseRunProgress();
  if (ok) {
    ApplyColours();
    return true;
  }
  m_nStatus = 0;
  RestoreToggles();
  DiscardResults();
  return false;
}

void qmwltCvDoc::RestoreToggles() {
  if (!m_bTogglesSaved) return;
  RestorePreferenceToggles();
  m_bTogglesSaved = false;
}

void qmwltCvDoc::ApplyColours() {
  qmwltCvApp* app = GetWltApp();
  if (m_pRunner && app && app->GetAnalysisParams()) m_pRunner->SetParams(*app->GetAnalysisParams());
  if (app) app->SaveSettings();
  RedrawGraphics();
}

bool qmwltCvDoc::NeedsKernelRun() const {
  const qmwltAnalysisParams& copy = m_pRunner->GetParams();
  const qmwltAnalysisParams& live = *GetWltApp()->GetAnalysisParams();
  const auto sphere = [](const qmwltAnalysisParams& p) { return p.AnalysisType == 1 && p.CornersZeroThickness != 0; };
  if (sphere(copy) != sphere(live) || copy.SelectedFaceCount != live.SelectedFaceCount) return true;
  for (int i = 0; i < live.SelectedFaceCount; ++i)
    if (std::find(copy.SelectedFaceIds, copy.SelectedFaceIds + copy.SelectedFaceCount, live.SelectedFaceIds[i]) ==
        copy.SelectedFaceIds + copy.SelectedFaceCount)
      return true;
  return false;
}

bool qmwltCvDoc::NeedsRecolour() const {
  const qmwltAnalysisParams& a = m_pRunner->GetParams();
  const qmwltAnalysisParams& b = *GetWltApp()->GetAnalysisParams();
  return a.TargetThickness != b.TargetThickness || a.AnalysisType != b.AnalysisType ||
         a.ThickRegionLimit != b.ThickRegionLimit || a.FullColorRange != b.FullColorRange ||
         a.TargetThicknessColor != b.TargetThicknessColor || a.MinimumThicknessColor != b.MinimumThicknessColor ||
         a.ThickRegionThicknessColor != b.ThickRegionThicknessColor;
}

double qmwltCvDoc::SnapToBand(double low, double high, double value) const {
  if (value < low || value > high) return -1.0;
  qmwltCvApp* app = GetWltApp();
  const int n = app && app->GetAnalysisParams() ? app->GetAnalysisParams()->NumberOfColorBands : 0;
  // Without bands the whole range is one band.
  const double w = n > 0 ? (high - low) / n : high - low;
  const double k = w != 0.0 ? std::ceil((value - low) / w) : 0.0;
  return low + std::max(k - 1.0, 0.0) * w + w / 2.0;
}

void qmwltCvDoc::GetCriticalFaceFeatures(std::vector<CString>& names) {
  names.clear();
  if (!m_pRunner || !m_pAnalysedBody) return;
  std::vector<int> critical;
  m_pRunner->CollectCriticalFaces(critical);
  std::vector<IFeature*> seen;
  IFace2* face = nullptr;
  m_pAnalysedBody->IGetFirstFace(&face);
  while (face) {
    long id = 0;
    face->GetFaceId(&id);
    if (std::find(critical.begin(), critical.end(), int(id)) != critical.end()) {
      IFeature* feature = nullptr;
      face->IGetFeature(&feature);
      if (feature && std::find(seen.begin(), seen.end(), feature) == seen.end()) {
        BSTR text = nullptr;
        feature->GetName(&text);
        names.push_back(CString(halvory::com::ToString(text)));
        SysFreeString(text);
        seen.push_back(feature);
      } else if (feature) {
        feature->Release();
      }
    }
    IFace2* next = nullptr;
    face->IGetNextFace(&next);
    face->Release();
    face = next;
  }
  for (IFeature* f : seen) f->Release();
}

int qmwltCvDoc::CountCriticalFeatures() {
  std::vector<CString> names;
  GetCriticalFaceFeatures(names);
  return int(names.size());
}

bool qmwltCvDoc::FillSummary(qmwltAnalysisSummary& summary) {
  if (!m_pRunner) return false;
  qmwltAnalysisRunner& r = *m_pRunner;
  summary.TotalArea = r.GetTotalArea();
  summary.CriticalArea = r.GetCriticalArea();
  summary.MaxDeviation = r.GetMaxDeviation();
  summary.AvgThicknessOnCriticalArea = r.GetAvgThicknessOnCriticalArea();
  summary.AvgThicknessOnAnalysedArea = r.GetAvgThicknessOnAnalysedArea();
  summary.CriticalFaceCount = r.GetCriticalFaceCount();
  GetCriticalFaceFeatures(summary.CriticalFeatureNames);
  summary.CriticalFeatureCount = int(summary.CriticalFeatureNames.size());
  r.GetRange(summary.MinThickness, summary.MaxThickness);
  summary.MinThickness /= 1000.0;
  summary.MaxThickness /= 1000.0;
  summary.IntervalCount = 4;
  r.GetIntervals(summary.Bounds, summary.FaceCounts, summary.Areas);
  if (r.GetParams().AnalysisType != 1) {
    std::reverse(summary.Bounds, summary.Bounds + 5);
    std::reverse(summary.FaceCounts, summary.FaceCounts + 4);
    std::reverse(summary.Areas, summary.Areas + 4);
  }
  for (int k = 0; k < 4; ++k)
    summary.Percentages[k] = summary.TotalArea > 0.0 ? summary.Areas[k] / summary.TotalArea * 100.0 : 0.0;
  return true;
}

void qmwltCvDoc::RecordJournal(CString reportPath) {
  if (m_bJournalSuppressed) return;
  qmwltCvApp* app = GetWltApp();
  qmwltCvJournalManager* journal = app ? app->GetJournalManager() : nullptr;
  const qmwltAnalysisParams* live = app ? app->GetAnalysisParams() : nullptr;
  if (!journal || !live) return;
  if (reportPath.IsEmpty()) {
    // The model's folder and title: its path without the extension.
    CString path = GetPathName();
    const int dot = path.ReverseFind('.');
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    reportPath = dot > slash ? path.Left(dot) : path;
  }
  const int level = live->Resolution == 60 ? 2 : live->Resolution == 80 ? 3 : 1;
  qmcvAdminInterface* admin = app->GetQMAdmin();
  if (admin) admin->UnSkipPlayBack(kWltToolId, app->GetCorvaneApp());
  // The host gives bodies no name the tool could read: a blank stands for it.
  if (GetSolidBodyCount() >= 2) journal->WriteSetBody(" ");
  if (live->AnalysisType != 0)
    journal->WriteRunThick(live->TargetThickness, live->ThickRegionLimit, live->CornersZeroThickness, level,
                           reportPath);
  else
    journal->WriteRunThin(live->TargetThickness, level, reportPath);
  if (admin) admin->SkipPlayBack(kWltToolId, app->GetCorvaneApp());
}
