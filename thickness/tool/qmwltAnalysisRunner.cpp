/*
 * Turns a tessellated host body into a kernel body, runs the thickness analysis on it and answers
 * questions about the result. Run drives the sequence: it builds the body, runs the kernel under a
 * progress indicator and, in debug mode, writes two text files. The kernel leaves a value on each
 * facet, in millimetres or as a negative marker; the query methods walk these facets and return
 * metres and square metres. They judge by m_params, the copy of the parameters taken when the
 * kernel finished, so they are meaningful only after a successful run.
 */
#include "thickness/tool/qmwltAnalysisRunner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

#include "framework/CCvApp.h"
#include "framework/CCvModelDoc.h"
#include "framework/CCvModulePaths.h"
#include "framework/CResHandleScope.h"
#include "framework/TessRecords.h"
#include "platform/win/FileWrites.h"
#include "platform/win/Files.h"
#include "platform/host/IBody2.h"
#include "platform/host/IFace2.h"
#include "platform/host/ISurface.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"
#include "thickness/kernel/qmtklSession.h"
#include "thickness/tool/WelthamIds.h"
#include "thickness/tool/qmwltCvApp.h"
#include "ui/ResourceStrings.h"
#include "ui/RunProgress.h"

namespace {

// One slack for all comparisons here, used unchanged on metres, millimetres and square metres.
constexpr double kWltEps = 1e-9;

// The pair of level-2 lines of every progress report: the title line and the percentage.
void ShowRunPercent(qmMultiProgressIndicator* indicator, int percent) {
  CResHandleScope scope;
  CString line;
  line.Format(LoadResString(kWltStrProgressPercent), percent);
  indicator->SetMessages(2, LoadResString(kWltStrProgressTitle), line);
}

// Stages 0 and 2 open a phase and bring its total, which the static keeps for the calls of stages
// 1 and 3 that bring the amount done. The result is 0 once the indicator says the run may not
// continue.
long RunnerProgress(int stage, int value) {
  static int total = 0;
  qmMultiProgressIndicator* indicator = halvory::ui::CurrentRunProgress();
  if (!indicator || !indicator->CanContinue()) return 0;
  switch (stage) {
    case 0:
    case 2:
      indicator->SetStep(stage == 0 ? 2 : 3);
      total = value;
      ShowRunPercent(indicator, stage == 0 ? 10 : 25);
      break;
    case 1:
    case 3: {
      // Maps a phase to its share of the whole: stage 1 covers 10 to 25 percent, stage 3 covers 25
      // to 100. With total 200 and value 50, p is 25, shown as 13 in stage 1 and 43 in stage 3. A
      // total of 0 gives p = 0 and avoids the division.
      const double p = total > 0 ? double(value) / double(total) * 100.0 : 0.0;
      indicator->SetProgress(int(p));
      ShowRunPercent(indicator, stage == 1 ? int(10 + 0.15 * p) : int(25 + 0.75 * p));
      break;
    }
    default:
      break;
  }
  return indicator->CanContinue() ? 1 : 0;
}

}  // namespace

// The mere presence of debug.trv switches debugging on. Its lines give the output folder, the word
// for detail columns and the word for the debug UI, the words in either case; missing lines count
// as empty.
qmwltAnalysisRunner::DebugSwitch qmwltAnalysisRunner::ReadDebugSwitch() {
  DebugSwitch result;
  qmwltCvApp* app = GetWltApp();
  if (!app) return result;
  std::ifstream in(std::string((CCvModulePaths(app).GetLoaderFolder() + "debug.trv").GetString()));
  if (!in) return result;
  result.on = true;
  std::string lines[3];
  for (std::string& line : lines)
    if (!std::getline(in, line)) line.clear();
  // A carriage return left at the end would become part of the folder name and make both word
  // comparisons fail.
  for (std::string& line : lines)
    if (!line.empty() && line.back() == '\r') line.pop_back();
  result.folder = CString(lines[0].c_str());
  CString detail(lines[1].c_str()), ui(lines[2].c_str());
  result.detail = detail.CompareNoCase("detail") == 0;
  result.debugUi = ui.CompareNoCase("Show_Debug_UI") == 0;
  return result;
}

// The switch is read once per runner, so a change to the file takes effect with the next runner.
qmwltAnalysisRunner::qmwltAnalysisRunner() {
  const DebugSwitch debug = ReadDebugSwitch();
  m_bDebug = debug.on;
  m_debugFolder = debug.folder;
  m_bDetail = debug.detail;
  m_bDebugUi = debug.debugUi;
}

qmwltAnalysisRunner::~qmwltAnalysisRunner() {
  // The colour records come from new int[3] in BuildKernelBody and have to be freed while the
  // facets can still be reached, that is before the session goes.
  ForEachFacet([](const qmtklLibFacet* facet) { delete[] static_cast<int*>(facet->GetUserData()); });
  qmtklDeleteSession(&m_pSession);
}

template <class Visit>
void qmwltAnalysisRunner::ForEachFacet(Visit visit) const {
  // Before BuildKernelBody there is no body, and the visitor is simply not called; sums built on
  // this walk then stay 0.
  if (!m_pBody) return;
  for (int i = 0; i < m_pBody->GetFaceCount(); ++i) {
    const qmtklLibFace* face = m_pBody->GetFace(i);
    for (int j = 0; j < face->GetFacetCount(); ++j) visit(face->GetFacet(j));
  }
}

// Takes ownership of the tessellation, whether the run succeeds, fails or is stopped. Returns
// false for a null tessellation, a failed kernel run or a stop by the user.
bool qmwltAnalysisRunner::Run(CTessBodyList* tessellation, IBody2* body) {
  if (!tessellation) return false;
  // The weights add up to 100 and match the percentages shown: 8 + 2 = 10 when the kernel starts,
  // 25 after the third step, 100 after the fourth.
  int weights[4] = {8, 2, 15, 75};
  // Any earlier indicator is closed before its place is taken by the new one.
  halvory::ui::CloseRunProgress();
  auto* indicator = new qmMultiProgressIndicator(4, weights);
  halvory::ui::CurrentRunProgress() = indicator;
  if (qmwltCvApp* app = GetWltApp())
    if (CCvModelDoc* doc = app->GetActiveDoc()) indicator->SetTitle(indicator->GetTitle() + doc->GetTitle());
  const std::clock_t start = std::clock();

  bool ok = false;
  if (!halvory::ui::RunProgressStopped()) {
    indicator->SetStep(1);
    indicator->SetProgress(100);
    ShowRunPercent(indicator, 10);
    BuildKernelBody(tessellation, body);
    // BuildKernelBody has deleted the tessellation; clearing the pointer keeps the delete below
    // for the case where the run was stopped before building.
    tessellation = nullptr;
    ok = RunKernel() && !halvory::ui::RunProgressStopped();
  }
  delete tessellation;
  // Covers building the body and running the kernel, but not the debug files, which print this
  // time and so must come later.
  m_dAlgorithmTime = double(std::clock() - start) / CLOCKS_PER_SEC;
  if (ok && m_bDebug) {
    qmwltCvApp* app = GetWltApp();
    CCvModelDoc* doc = app ? app->GetActiveDoc() : nullptr;
    WriteDebugFiles(doc ? doc->GetTitle() : CString());
  }
  halvory::ui::CloseRunProgress();
  return ok;
}

// Describes the face's surface to the kernel: lengths are scaled from metres to millimetres, axes
// are directions and stay as they are. Type 1 is a plane, 2 a cylinder, sphere or torus, 0 any
// other surface; without a surface the default type remains.
void qmwltAnalysisRunner::ReadSurface(IFace2* face, qmtklSurfaceInfo& info) {
  info = qmtklSurfaceInfo();
  info.defined = 1;
  VARIANT_BOOL sense = VARIANT_FALSE;
  face->FaceInSurfaceSense(&sense);
  info.mark = sense ? 1 : 0;
  ISurface* surface = nullptr;
  face->IGetSurface(&surface);
  if (!surface) return;
  info.type = 0;
  VARIANT_BOOL is = VARIANT_FALSE;
  double v[8] = {};
  const auto copy3 = [](double* to, const double* from, double f) {
    for (int k = 0; k < 3; ++k) to[k] = from[k] * f;
  };
  // The comma operator makes each branch depend on the flag the call fills in, not on its return
  // code. The first match wins.
  if (surface->IsPlane(&is), is) {
    info.type = 1;
  } else if (surface->IsCylinder(&is), is) {
    surface->get_ICylinderParams(v);
    info.type = 2;
    copy3(info.origin, v, 1000.0);
    copy3(info.axis, v + 3, 1.0);
    info.radius = v[6] * 1000.0;
  } else if (surface->IsSphere(&is), is) {
    surface->get_ISphereParams(v);
    info.type = 2;
    copy3(info.origin, v, 1000.0);
    info.radius = v[3] * 1000.0;
  } else if (surface->IsTorus(&is), is) {
    surface->get_ITorusParams(v);
    info.type = 2;
    copy3(info.origin, v, 1000.0);
    copy3(info.axis, v + 3, 1.0);
    // The torus gives two radii: v[6] goes to secondRadius and v[7] to radius, the field that
    // cylinder and sphere use for their only one.
    info.secondRadius = v[6] * 1000.0;
    info.radius = v[7] * 1000.0;
  }
  surface->Release();
}

void qmwltAnalysisRunner::BuildKernelBody(CTessBodyList* tessellation, IBody2* body) {
  // The host faces in host order: the i-th face list is the i-th face's.
  std::vector<IFace2*> hostFaces;
  IFace2* hostFace = nullptr;
  if (body) body->IGetFirstFace(&hostFace);
  // Each face keeps the reference the host gave until the loop near the end releases it, so the
  // faces remain usable while the kernel body is built.
  while (hostFace) {
    hostFaces.push_back(hostFace);
    IFace2* next = nullptr;
    hostFace->IGetNextFace(&next);
    hostFace = next;
  }
  qmtklCreateSession(&m_pSession);
  qmtklSetProgressCallback(&m_pSession, RunnerProgress);
  m_pBody = qmtklAddBody(&m_pSession, 0, nullptr, nullptr, 1.0);
  int facetNumber = 1;
  for (int i = 0; i < tessellation->GetSize(); ++i) {
    CTessFaceList* list = *tessellation->ElementAt(i);
    // An empty list makes no kernel face, but i still advances, so later lists stay paired with
    // their host faces.
    if (!list || list->GetSize() == 0) continue;
    qmtklLibFace* face = m_pBody->AddFace(list->GetId(), nullptr);
    if (!face) break;
    // The vertices receive this raw pointer. Each block is allocated on its own, so its address
    // holds when the vector grows, and it lives as long as the runner.
    m_appearance.push_back(std::make_unique<double[]>(9));
    double* appearance = m_appearance.back().get();
    // With a null body or more lists than host faces, the face gets no surface and its nine
    // appearance values stay 0.
    if (size_t(i) < hostFaces.size()) {
      qmtklSurfaceInfo info;
      ReadSurface(hostFaces[size_t(i)], info);
      face->SetSurface(info);
      if (FAILED(hostFaces[size_t(i)]->IGetDisplayValues(appearance)))
        for (int k = 0; k < 9; ++k) appearance[k] = 0.0;
    }
    // facetNumber runs on across faces, so a facet number occurs once in the whole body.
    for (int t = 0; t < list->GetSize(); ++t, ++facetNumber) {
      CTessTriangle* triangle = *list->ElementAt(t);
      qmtklLibVertex* v[3];
      for (int k = 0; k < 3; ++k) {
        const CTessVertex* p = triangle->GetVertex(k);
        v[k] = face->AddVertex(p->m_x * 1000.0, p->m_y * 1000.0, p->m_z * 1000.0, appearance);
      }
      // A triangle with two equal corners makes no facet but still uses its number.
      if (qmtklLibFacet* facet = face->AddFacet(v[0], v[1], v[2], facetNumber, nullptr)) {
        facet->ComputeNormal();
        facet->SetUserData(new int[3]{0, 0, 0});  // the display's colours
      }
    }
  }
  // Runs once all faces and facets have been added.
  m_pBody->BuildTopology();
  for (IFace2* f : hostFaces) f->Release();
  delete tessellation;
}

bool qmwltAnalysisRunner::RunKernel() {
  if (!m_pSession || !m_pBody) return false;
  const qmwltAnalysisParams* live = GetWltApp() ? GetWltApp()->GetAnalysisParams() : nullptr;
  if (!live) return false;
  qmtklParameters record;
  qmtklInitParameters(&record);
  // The kernel works in millimetres: the default of 1e-5 m becomes 0.01.
  record.tolerance = 1000.0 * live->MidSurfaceTolerance;
  record.acceptanceAngle = 75.0;
  // Details are recorded only in debug mode, where WriteDebugFiles prints them for each facet that
  // has them.
  record.recordDetails = m_bDebug ? 1 : 0;
  // The sphere method is used only for a thick-region analysis with corners taken as zero
  // thickness; every other combination uses the one-ray method.
  const bool sphere = live->AnalysisType == 1 && live->CornersZeroThickness != 0;
  const int result = qmtklRun(&m_pSession, &record, sphere ? qmtklSphereThicknessOfFacet : qmtkl1RayThicknessOfFacet,
                              m_pBody->GetId(), live->SelectedFaceCount,
                              live->SelectedFaceCount > 0 ? live->SelectedFaceIds : nullptr, nullptr);
  if (result != 0 && result != -1) return false;
  // The copy ties the results to the parameters they were made with; later changes on the page do
  // not alter what the query methods report.
  m_params = *live;
  bool any = false;
  ForEachFacet([&](const qmtklLibFacet* facet) {
    const double v = facet->GetValue();
    // Negative values are markers, not thicknesses. The first real value seeds both extremes, and
    // 0 counts as real. Both stay in millimetres.
    if (v < 0) return;
    m_dMin = any ? std::min(m_dMin, v) : v;
    m_dMax = any ? std::max(m_dMax, v) : v;
    any = true;
  });
  if (!any) m_dMin = m_dMax = 0.0;
  return true;
}

// Half the length of the cross product of two edges, in square metres. Legs of 3 mm and 4 mm at a
// right angle give 0.5 * 0.003 * 0.004 = 6e-6.
double qmwltAnalysisRunner::GetFacetArea(const qmtklLibFacet* facet) {
  double p[3][3];
  for (int k = 0; k < 3; ++k) {
    facet->GetVertices()[k]->GetPosition(p[k]);
    for (double& c : p[k]) c /= 1000.0;
  }
  const double a[3] = {p[0][0] - p[1][0], p[0][1] - p[1][1], p[0][2] - p[1][2]};
  const double b[3] = {p[1][0] - p[2][0], p[1][1] - p[2][1], p[1][2] - p[2][2]};
  const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  return 0.5 * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}

// Takes metres. Zero and the negative markers are never critical. With target 0.002 and limit
// 0.005, a thin analysis accepts values below 0.002 but not 0.002 itself; a thick one accepts
// values above 0.002 up to and including 0.005.
bool qmwltAnalysisRunner::IsCritical(double t) const {
  if (!(t > kWltEps)) return false;
  if (m_params.AnalysisType == 1)
    return m_params.TargetThickness + kWltEps < t && t < m_params.ThickRegionLimit + kWltEps;
  return t < m_params.TargetThickness - kWltEps;
}

// A face is represented by its worst facet: the smallest non-negative value in a thin analysis,
// the largest one within the limit in a thick one.
double qmwltAnalysisRunner::GetFaceThickness(const qmtklLibFace* face) const {
  const bool thick = m_params.AnalysisType == 1;
  double best = thick ? -1.7e308 : 1.7e308;
  const double limit = m_params.ThickRegionLimit * 1000.0;
  for (int j = 0; j < face->GetFacetCount(); ++j) {
    const double v = face->GetFacet(j)->GetValue();
    if (thick) {
      if (kWltEps < v && v < limit + kWltEps && v > best + kWltEps) best = v;
    } else if (v >= 0 && v < best - kWltEps) {
      best = v;
    }
  }
  // If no facet qualified, the huge starting value comes through, positive for thin and negative
  // for thick. IsCritical rejects both, so such a face is not reported as critical.
  return best / 1000.0;
}

double qmwltAnalysisRunner::GetTotalArea() const {
  double sum = 0.0;
  ForEachFacet([&](const qmtklLibFacet* f) {
    // Only -1.0, counted as not analysed in the debug file, is left out; facets marked -2.0 or
    // -3.0 still add their area.
    if (f->GetValue() != -1.0) sum += GetFacetArea(f);
  });
  return sum;
}

double qmwltAnalysisRunner::GetCriticalArea() const {
  double sum = 0.0;
  ForEachFacet([&](const qmtklLibFacet* f) {
    if (IsCritical(f->GetValue() / 1000.0)) sum += GetFacetArea(f);
  });
  return sum;
}

// Weights each thickness by its facet's area, so a finer mesh in one place does not pull the
// average. Areas 3 and 1 with thicknesses 0.002 and 0.004 give 0.010 / 4 = 0.0025.
double qmwltAnalysisRunner::GetAvgThicknessOnAnalysedArea() const {
  double area = 0.0, weighted = 0.0;
  ForEachFacet([&](const qmtklLibFacet* f) {
    const double t = f->GetValue() / 1000.0;
    if (t <= kWltEps) return;
    const double a = GetFacetArea(f);
    area += a;
    weighted += a * t;
  });
  // Also covers the case where no facet qualified, which would otherwise divide by zero.
  return area <= kWltEps ? 0.0 : weighted / area;
}

double qmwltAnalysisRunner::GetAvgThicknessOnCriticalArea() const {
  double area = 0.0, weighted = 0.0;
  ForEachFacet([&](const qmtklLibFacet* f) {
    const double t = f->GetValue() / 1000.0;
    if (!IsCritical(t)) return;
    const double a = GetFacetArea(f);
    area += a;
    weighted += a * t;
  });
  return area <= kWltEps ? 0.0 : weighted / area;
}

// One critical facet is enough, and the break keeps a face from being counted twice.
// CollectCriticalFaces judges the face's single thickness instead, so the two can differ: with
// target 2 mm, thin facets of 0 and 1 mm count here, but the face thickness is 0, which IsCritical
// rejects.
int qmwltAnalysisRunner::GetCriticalFaceCount() const {
  int count = 0;
  for (int i = 0; m_pBody && i < m_pBody->GetFaceCount(); ++i) {
    const qmtklLibFace* face = m_pBody->GetFace(i);
    for (int j = 0; j < face->GetFacetCount(); ++j)
      if (IsCritical(face->GetFacet(j)->GetValue() / 1000.0)) {
        ++count;
        break;
      }
  }
  return count;
}

double qmwltAnalysisRunner::GetMaxDeviation() const {
  // With target 0.002 and a minimum of 0.5 mm the deviation is 0.0015. It is negative when the
  // whole body is thicker than the target.
  if (m_params.AnalysisType != 1) return m_params.TargetThickness - m_dMin / 1000.0;
  // The thick case goes through the face thicknesses because m_dMax may lie beyond the limit,
  // which GetFaceThickness leaves out.
  double largest = -1.0;
  for (int i = 0; m_pBody && i < m_pBody->GetFaceCount(); ++i)
    largest = std::max(largest, GetFaceThickness(m_pBody->GetFace(i)));
  return largest - m_params.TargetThickness;
}

void qmwltAnalysisRunner::CollectCriticalFaces(std::vector<int>& ids) const {
  ids.clear();
  for (int i = 0; m_pBody && i < m_pBody->GetFaceCount(); ++i) {
    const qmtklLibFace* face = m_pBody->GetFace(i);
    if (IsCritical(GetFaceThickness(face))) ids.push_back(face->GetId());
  }
}

// The target is one end of the range: the top for thin, the bottom for thick. The other end comes
// from the results, capped by the limit for thick.
void qmwltAnalysisRunner::GetBandRange(double& low, double& high) const {
  if (m_params.AnalysisType == 1) {
    low = m_params.TargetThickness;
    high = std::min(m_dMax / 1000.0, m_params.ThickRegionLimit);
  } else {
    low = m_dMin / 1000.0;
    high = m_params.TargetThickness;
  }
}

void qmwltAnalysisRunner::GetIntervals(double bounds[5], int counts[4], double areas[4]) const {
  double low = 0.0, high = 0.0;
  GetBandRange(low, high);
  const double d = high - low;
  // Four equal steps: a thin range from 0.0005 to 0.002 gives 0.0005, 0.000875, 0.00125, 0.001625
  // and 0.002. If the minimum is 3 mm and the target 2 mm, the bounds fall instead of rising and
  // no value fits an interval.
  bounds[0] = low;
  bounds[1] = low + d / 4;
  bounds[2] = low + d / 2;
  bounds[3] = low + 3 * d / 4;
  bounds[4] = high;
  const bool thick = m_params.AnalysisType == 1;
  const double e = kWltEps;
  // Which interval holds v; -1 when none. Thin intervals close at their top, thick ones at
  // their bottom (the first thin and the last thick are closed at both ends).
  auto interval = [&](double v) {
    for (int k = 0; k < 4; ++k) {
      const double lo = bounds[k], hi = bounds[k + 1];
      bool in;
      // The end that is the target itself stays out, as in IsCritical: the bottom of the first
      // thick interval and the top of the last thin one. A thin value of 0.000875 in the example
      // above belongs to interval 0, not 1.
      if (thick)
        in = (k == 0 ? lo + e < v : lo - e < v) && (k == 3 ? v < hi + e : v < hi - e);
      else
        in = (k == 0 ? lo - e < v : lo + e < v) && (k == 3 ? v < hi - e : v < hi + e);
      if (in) return k;
    }
    return -1;
  };
  for (int k = 0; k < 4; ++k) {
    counts[k] = 0;
    areas[k] = 0.0;
  }
  // Counts go by face and areas by facet, so an interval can have an area while its count is 0.
  for (int i = 0; m_pBody && i < m_pBody->GetFaceCount(); ++i) {
    const qmtklLibFace* face = m_pBody->GetFace(i);
    const int k = interval(GetFaceThickness(face));
    if (k >= 0) ++counts[k];
  }
  ForEachFacet([&](const qmtklLibFacet* f) {
    const double v = f->GetValue();
    // Zero passes, unlike in IsCritical, and falls in the first thin interval when the minimum is
    // 0.
    if (v < 0) return;
    const int k = interval(v / 1000.0);
    if (k >= 0) areas[k] += GetFacetArea(f);
  });
}

// Asks the faces in turn and returns null when none has the id.
qmtklLibFacet* qmwltAnalysisRunner::FindFacet(int id) const {
  for (int i = 0; m_pBody && i < m_pBody->GetFaceCount(); ++i)
    if (qmtklLibFacet* f = m_pBody->GetFace(i)->FindFacet(id)) return f;
  return nullptr;
}

namespace {

// A length of the debug file's summary, in metres.
CString DebugLength(double metres) {
  CString text;
  text.Format("%.6f m", metres);
  return text;
}

}  // namespace

// Writes two files named after the document title in the debug folder: .wltf with a block per
// face, and .wlt with the parameters, a row per facet and a summary. Needs the results and the
// time that Run stored before.
void qmwltAnalysisRunner::WriteDebugFiles(const CString& title) const {
  if (!m_pBody) return;
  const std::string base = std::string((m_debugFolder + "/" + title).GetString());
  // Each file is made whole in memory and written through the platform's file requests.
  const auto write = [](const std::string& path, const CString& text) {
    // The length leaves out the terminating zero, and CREATE_ALWAYS replaces a file of an earlier
    // run.
    halvory::platform::WriteWholeFile(path.c_str(), text.GetString(), std::size_t(text.GetLength()), CREATE_ALWAYS);
  };
  // The per-face file.
  {
    CString faces;
    for (int i = 0; i < m_pBody->GetFaceCount(); ++i) {
      const qmtklLibFace* face = m_pBody->GetFace(i);
      int slivers = 0, invalid = 0, valid = 0;
      double lo = 1.7e308, hi = 0.0, sum = 0.0;
      for (int j = 0; j < face->GetFacetCount(); ++j) {
        const double v = face->GetFacet(j)->GetValue();
        // The markers are whole numbers that a double holds exactly, so comparing with == works.
        if (v == -3.0) ++slivers;
        if (v == -2.0) ++invalid;
        if (v != -1.0 && v > 0.0) {
          ++valid;
          sum += v;
          lo = std::min(lo, v);
          hi = std::max(hi, v);
        }
      }
      faces.AppendFormat("FaceID\t\t\t\t:%4d\n", face->GetId());
      faces.AppendFormat("Avg\t\t\t\t:%8.4f\n", valid ? sum / valid : 0.0);
      faces.AppendFormat("Min\t\t\t\t:%8.4f\n", lo);
      faces.AppendFormat("Max\t\t\t\t:%8.4f\n", hi);
      faces.AppendFormat("Sliver \t\t\t\t:%d\n", slivers);
      faces.AppendFormat("Invalid \t\t\t:%d\n", invalid);
      faces.AppendFormat("Valid\t\t\t\t:%d\n", valid);
      faces.AppendFormat("Total Facets\t \t\t:%d\n", face->GetFacetCount());
      faces.AppendFormat("---------------------------------------------------\n");
    }
    write(base + ".wltf", faces);
  }
  CString data;
  data.AppendFormat("FileName\t\t: %s\n", title.GetString());
  data.AppendFormat("Resolution\t: %f\n", m_params.Resolution);
  data.AppendFormat("Target Thickness\t: %f mm\n", m_params.TargetThickness * 1000);
  data += m_params.AnalysisType == 1 ? "Analysis Type\t: thick\n" : "Analysis Type\t: thin\n";
  data.AppendFormat("Corner as Zero\t: %d\n", m_params.CornersZeroThickness);
  data.AppendFormat("Thick Region Limit\t: %f mm\n", m_params.ThickRegionLimit * 1000);
  data.AppendFormat("Tolerance Mid-Surface\t: %f mm\n", m_params.MidSurfaceTolerance * 1000);
  data.AppendFormat("\n--------------------------------------\n");
  data.AppendFormat("Tabular value in 'mm' and 'degrees'\n");
  data.AppendFormat("---------------------------------------\n");
  data.AppendFormat("FaceID\tFacetID RayID\tThickness\tAngle\t\tsrcX\t\tsrcY\t\tsrcZ\t\ttgtX\t\ttgtY\t\ttgtZ\t\t"
               "Sphere-X\t\t\tSphere-Y\t\t\tSphere-Z\t\t\tVert1Color\tVert2Color\tVert3Color");
  // These nine headings belong to the nine values written per row below under the same switch, so
  // both have to change together and keep the order normal, direction, second direction.
  if (m_bDetail)
    data.AppendFormat("\tNormal-A\t\tNormal-B\t\tNormal-C\t\tHitRay-A\t\tHitRay-B\t\tHitRay-C\t\t"
                 "OtherRay-A\tOtherRay-B\tOtherRay-C");
  data.AppendFormat("\n\n");
  int slivers = 0, invalid = 0, valid = 0, notAnalysed = 0;
  double sum = 0.0;
  for (int i = 0; i < m_pBody->GetFaceCount(); ++i) {
    const qmtklLibFace* face = m_pBody->GetFace(i);
    for (int j = 0; j < face->GetFacetCount(); ++j) {
      const qmtklLibFacet* facet = face->GetFacet(j);
      const double v = facet->GetValue();
      if (const qmtklFacetDetails* d = facet->GetDetails()) {
        // The colours the display gave the facet's three corners.
        const int* record = static_cast<const int*>(facet->GetUserData());
        // A facet without a colour record prints zeros.
        const int colours[3] = {record ? record[0] : 0, record ? record[1] : 0, record ? record[2] : 0};
        data.AppendFormat(
                     "%4d\t%4d\t%4d\t%10.5f\t%10.2f\t%10.5f\t%10.5f\t%10.5f\t%10.5f\t%10.5f\t%10.5f\t%10.5f\t\t%10.5f"
                     "\t\t%010.5f\t\t%09d\t%09d\t%09d",
                     d->faceId, d->facetId, d->rayIndex, d->value, d->angle, d->origin[0], d->origin[1], d->origin[2],
                     d->hitPoint[0], d->hitPoint[1], d->hitPoint[2], d->centre[0], d->centre[1], d->centre[2],
                     colours[0], colours[1], colours[2]);
        if (m_bDetail)
          for (const double* vec : {d->normal, d->direction, d->secondDirection})
            for (int k = 0; k < 3; ++k) data.AppendFormat("\t%10.5f", vec[k]);
      } else {
        // Without details only the ids and the value are known; -1 fills the ray column.
        data.AppendFormat("%4d\t%4d\t%4d\t%10.5f", face->GetId(), facet->GetId(), -1, v);
      }
      data.AppendFormat("\n");
      // Here every value that is not one of the three markers counts as valid, zero included,
      // whereas the per-face file asks for more than 0.
      if (v == -3.0)
        ++slivers;
      else if (v == -2.0)
        ++invalid;
      else if (v == -1.0)
        ++notAnalysed;
      else {
        ++valid;
        sum += v;
      }
    }
  }
  data.AppendFormat("\n");
  data.AppendFormat("Sliver Triangle Count\t\t: %-8d\n", slivers);
  data.AppendFormat("Invalid Thickness Triangle Count\t: %-8d\n", invalid);
  data.AppendFormat("Valid Thickness Triangle Count\t: %-8d\n", valid);
  data.AppendFormat("Not Analyzed Triangle Count\t\t: %-8d\n", notAnalysed);
  data.AppendFormat("Minimum Thickness\t\t\t: %s\n", DebugLength(m_dMin / 1000.0).GetString());
  data.AppendFormat("Maximum Thickness\t\t: %s\n", DebugLength(m_dMax / 1000.0).GetString());
  // A plain mean over the facets, not weighted by area, so it can differ from
  // GetAvgThicknessOnAnalysedArea. The sum is in millimetres, hence the division by 1000.
  data.AppendFormat("Average Thickness\t\t\t: %s\n", DebugLength(valid ? sum / valid / 1000.0 : 0.0).GetString());
  data.AppendFormat("Algorithm time required\t\t: %-8fsec.\n", m_dAlgorithmTime);
  write(base + ".wlt", data);
}
