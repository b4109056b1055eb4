#pragma once

// Recognition of straight and circular edges by sampling the edge through the modelling layer,
// whatever curve the host gives it; elliptical and parabolic edges only while their switches
// are on (nothing in the product turns them on).

class MILEdge;
class CSimGeomCurve;

// Samples taken along an edge.
inline constexpr int kCurveSampleCount = 20;

// The curve kind of the edge (1 linear, 2 circular, 3 elliptical, 4 parabolic, 0 none), the
// fits tried in that order on the same samples. *out is set to null and, only when build is
// exactly 1 and a kind was found, to a new recognised curve owned by the caller. An edge whose
// ends or samples the host cannot evaluate is none. The caller sets the recognition tolerance
// first.
int RecogniseCurve(const MILEdge& edge, int build, CSimGeomCurve** out);

// The switches of the ellipse and parabola fits; both off at start.
void SetCurveRecognitionSwitches(bool ellipse, bool parabola);
bool EllipseRecognitionOn();
bool ParabolaRecognitionOn();

