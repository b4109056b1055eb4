// Turns the host's tessellation of one body into a kernel body in millimetres, runs the
// thickness kernel on it with the tool's parameters and answers the statistics the document,
// the display, the report and the automation object read. Lengths the statistics answer are
// metres (areas m²); the range and the facet values are the kernel's millimetres.
#pragma once

#include <memory>
#include <vector>

#include "platform/mfc/CString.h"
#include "thickness/tool/qmwltAnalysisParams.h"

class CTessBodyList;
struct IBody2;
struct IFace2;
struct qmtklSurfaceInfo;
class qmtklSession;
class qmtklLibBody;
class qmtklLibFace;
class qmtklLibFacet;

class qmwltAnalysisRunner {
 public:
  qmwltAnalysisRunner();
  ~qmwltAnalysisRunner();
  qmwltAnalysisRunner(const qmwltAnalysisRunner&) = delete;
  qmwltAnalysisRunner& operator=(const qmwltAnalysisRunner&) = delete;

  // The whole first analysis of a tessellation of the body, which the runner frees: kernel
  // body (each face with the record of its host face's surface), kernel run, timing. False
  // without a tessellation, on a kernel failure or when cancelled.
  bool Run(CTessBodyList* tessellation, IBody2* body);
  // A kernel run on the existing kernel body with the live parameters. On success the live
  // parameters become the runner's copy and the range is recomputed; on failure both keep
  // their previous values.
  bool RunKernel();

  void GetRange(double& minimum, double& maximum) const {
    minimum = m_dMin;
    maximum = m_dMax;
  }
  double GetAlgorithmTime() const { return m_dAlgorithmTime; }
  const qmwltAnalysisParams& GetParams() const { return m_params; }
  void SetParams(const qmwltAnalysisParams& params) { m_params = params; }
  qmtklLibBody* GetKernelBody() const { return m_pBody; }

  double GetTotalArea() const;
  double GetCriticalArea() const;
  double GetMaxDeviation() const;
  double GetAvgThicknessOnCriticalArea() const;
  double GetAvgThicknessOnAnalysedArea() const;
  int GetCriticalFaceCount() const;
  // Ids of the faces whose face thickness is critical, in kernel face order.
  void CollectCriticalFaces(std::vector<int>& ids) const;
  // Interval range: thick [target, min(maximum, limit)], thin [minimum, target] (metres).
  void GetBandRange(double& low, double& high) const;
  // Five bounds, four face counts and four areas, lowest interval first.
  void GetIntervals(double bounds[5], int counts[4], double areas[4]) const;

  // Debug mode: a file "debug.trv" in the loader folder; its line 1 is the folder of the data
  // files, line 2 "detail" adds the detail columns, line 3 "Show_Debug_UI" enables the debug
  // dialog (any case).
  bool IsDebugMode() const { return m_bDebug; }
  bool IsDetailMode() const { return m_bDetail; }
  bool IsDebugUiEnabled() const { return m_bDebugUi; }
  // The switch file read now: whether it exists (false without one), its folder and flags.
  struct DebugSwitch {
    bool on = false;
    bool detail = false;
    bool debugUi = false;
    CString folder;
  };
  static DebugSwitch ReadDebugSwitch();
  // The data file "<folder>/<title>.wlt" and the per-face file "<title>.wltf"; nothing for a
  // file that cannot be opened.
  void WriteDebugFiles(const CString& title) const;

  static double GetFacetArea(const qmtklLibFacet* facet);
  // Thin: the smallest analysed facet value of the face; thick: the largest below the limit;
  // metres (±1.7e308 / 1000 when none).
  double GetFaceThickness(const qmtklLibFace* face) const;
  qmtklLibFacet* FindFacet(int id) const;

 private:
  bool IsCritical(double t) const;
  template <class Visit>
  void ForEachFacet(Visit visit) const;
  void BuildKernelBody(CTessBodyList* tessellation, IBody2* body);
  // The record of the host face's surface, millimetres.
  static void ReadSurface(IFace2* face, qmtklSurfaceInfo& info);

  // The nine appearance values of each host face, which the face's vertices carry for the
  // display (the eighth is the face's see-through value).
  std::vector<std::unique_ptr<double[]>> m_appearance;
  qmtklSession* m_pSession = nullptr;
  qmtklLibBody* m_pBody = nullptr;
  double m_dMin = 0.0;
  double m_dMax = 0.0;
  double m_dAlgorithmTime = 0.0;
  qmwltAnalysisParams m_params;
  bool m_bDebug = false;
  bool m_bDetail = false;
  bool m_bDebugUi = false;
  CString m_debugFolder;
};
