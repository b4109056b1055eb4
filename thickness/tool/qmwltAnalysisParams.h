// The thickness tool's analysis parameters. The application owns the live record; the page
// writes it, the document and the runner copy it, and the application's SaveSettings stores
// it. Lengths in metres, colours as COLORREF (red in the low byte).
#pragma once

class qmwltAnalysisParams {
 public:
  qmwltAnalysisParams() = default;
  ~qmwltAnalysisParams();
  // Copies every field and duplicates the selected face ids.
  qmwltAnalysisParams(const qmwltAnalysisParams& other);
  qmwltAnalysisParams& operator=(const qmwltAnalysisParams& other);

  // Replaces the selected face ids by a copy of ids (none for count <= 0 or null ids).
  void SetSelectedFaceIds(const int* ids, int count);
  void ClearSelectedFaceIds();

  double TargetThickness = 0.0;
  int AnalysisType = 0;  // 0 thin-region, 1 thick-region analysis
  double ThickRegionLimit = 0.0;
  int CornersZeroThickness = 0;
  int FullColorRange = 0;
  int DiscreteColorBand = 0;
  short NumberOfColorBands = 0;
  int UserDefinedTargetColor = 0;
  int TargetThicknessColor = 0;
  int MinimumThicknessColor = 0;
  double Resolution = 0.0;
  int ThickRegionThicknessColor = 0;
  double SecondTolerance = 0.0;
  // Starts at the kernel's own distance tolerance, 0.01 mm, until the page sets it.
  double MidSurfaceTolerance = 1e-5;
  // Host face ids of the faces chosen on the page; none means the whole body.
  int* SelectedFaceIds = nullptr;
  int SelectedFaceCount = 0;
};
