/*
 * Copies the parameter record field by field and manages its one owned array, the face ids.
 * Copying goes through SetSelectedFaceIds, so each record frees its own array.
 */
#include "thickness/tool/qmwltAnalysisParams.h"

#include <algorithm>

qmwltAnalysisParams::~qmwltAnalysisParams() { ClearSelectedFaceIds(); }

// The members' default initialisers run first, so the assignment finds a null id array to delete.
qmwltAnalysisParams::qmwltAnalysisParams(const qmwltAnalysisParams& other) { *this = other; }

qmwltAnalysisParams& qmwltAnalysisParams::operator=(const qmwltAnalysisParams& other) {
  // Without this test a self-assignment would free the ids and then copy from the freed array.
  if (this == &other) return *this;
  TargetThickness = other.TargetThickness;
  AnalysisType = other.AnalysisType;
  ThickRegionLimit = other.ThickRegionLimit;
  CornersZeroThickness = other.CornersZeroThickness;
  FullColorRange = other.FullColorRange;
  DiscreteColorBand = other.DiscreteColorBand;
  NumberOfColorBands = other.NumberOfColorBands;
  UserDefinedTargetColor = other.UserDefinedTargetColor;
  TargetThicknessColor = other.TargetThicknessColor;
  MinimumThicknessColor = other.MinimumThicknessColor;
  Resolution = other.Resolution;
  ThickRegionThicknessColor = other.ThickRegionThicknessColor;
  SecondTolerance = other.SecondTolerance;
  MidSurfaceTolerance = other.MidSurfaceTolerance;
  SetSelectedFaceIds(other.SelectedFaceIds, other.SelectedFaceCount);
  return *this;
}

void qmwltAnalysisParams::SetSelectedFaceIds(const int* ids, int count) {
  ClearSelectedFaceIds();
  if (!ids || count <= 0) return;
  SelectedFaceIds = new int[count];
  std::copy(ids, ids + count, SelectedFaceIds);
  // Set after the copy, so a failed allocation leaves an empty list.
  SelectedFaceCount = count;
}

void qmwltAnalysisParams::ClearSelectedFaceIds() {
  delete[] SelectedFaceIds;
  SelectedFaceIds = nullptr;
  SelectedFaceCount = 0;
}
