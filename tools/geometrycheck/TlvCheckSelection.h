// The check selection of one run: the seven check switches with their values, filled by the
// results page, the input dialog or the automation object and read by the driver, the
// journal, the report and the summary file. Lengths in metres, angles in degrees.
#pragma once

struct TlvCheckSelection {
  int shortEdgeOn = 0;
  double shortEdgeThreshold = 0.0;
  int smallFaceOn = 0;
  double smallFaceThreshold = 0.0;
  int sliverFaceOn = 0;
  double sliverFaceThreshold = 0.0;
  int knifeEdgeOn = 0;
  double knifeEdgeAngle = 0.0;
  int knifeVertexOn = 0;
  double knifeVertexAngle = 0.0;
  // The two discontinuity values are read by no check.
  int discontinuousEdgeOn = 0;
  double discontinuousEdgeValue = 0.0;
  int discontinuousFaceOn = 0;
  double discontinuousFaceValue = 0.0;
};
