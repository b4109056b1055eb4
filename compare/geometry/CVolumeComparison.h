// The volume comparison of two compared documents: with the host's Boolean operations on
// copies of their solid bodies it builds the material only document 1 has (A minus B), the
// material only document 2 has (B minus A) and the common material (A intersected with B).
// Very small or very large bodies are scaled before an operation and the results scaled back;
// an operation the host fails is tried again on pieces of the bodies cut by planes through
// their boxes' centres, and the pieces of its result are united again.
#pragma once

#include <vector>

#include "MIL/mil_transform.h"
#include "platform/com/ComBase.h"
#include "platform/mfc/CString.h"

struct IBody2;
class CAddInDoc;
class CDiffSet;

// Bodies held by the comparison's work lists, one reference each.
using qmnvtBodies = std::vector<halvory::com::ComPtr<IBody2>>;

// The host's Boolean operation codes.
enum : int { qmnvtBooleanIntersect = 15901, qmnvtBooleanSubtract = 15902, qmnvtBooleanUnite = 15903 };
// The host's successes (6: the result is empty); every other code is a failure.
inline bool IsBooleanSuccess(int code) { return code == 0 || code == 6; }
// The code of an operation whose retry on pieces raised an exception.
inline constexpr int kNvtFallbackException = 1058;
// The code of an operation whose retry on pieces left pieces it could neither compute nor cut.
inline constexpr int kNvtFallbackIncomplete = 2;
// The retry on pieces cuts at most this many times in a row and keeps at most this many pieces
// waiting; what is left then is not computed and the operation fails.
inline constexpr int kNvtFallbackMaxPasses = 4;
inline constexpr int kNvtFallbackMaxPieces = 32;

// Results of RunVolumeComparison.
enum {
  qmnvtVolumeDone = 0,
  qmnvtVolumeStopped = 2,
  qmnvtVolumeFailed = 3,
  qmnvtVolumeNoDifference = 4,
  qmnvtVolumeNoSolid = 6,
};

// 0 done, 2 stopped by the user, 3 all three operations failed or the result document did not
// open, 4 both subtractions empty (no difference in volume), 6 a document without solid body.
int RunVolumeComparison(CDiffSet& set, CAddInDoc* docA, CAddInDoc* docB, const mil_transform& alignment);

// One operation, first op second, over all solid bodies of both documents; the result bodies
// are appended to results. 0 or the host's code (see the implementation).
int BooleanBodiesScaled(CAddInDoc* first, CAddInDoc* second, const mil_transform& alignment, int operation,
                        qmnvtBodies& results, bool& carryOn);

// The factor one document's bodies are scaled by before an operation: 1 unless an extent is
// below 1e-4, then 1e-4 over the smallest extent, but no more than makes the largest 100.
double ComputeBooleanScale(const qmnvtBodies& bodies);
// The same from the smallest extent (at most 1e-4) and the largest extent of the bodies.
double BooleanScaleFromExtents(double smallest, double largest);
// The factor an operation uses: the larger of the two documents' factors, at most 10000.
double BooleanScaleOfBoth(double first, double second);
// Scales each present body about the origin.
void ScaleBodies(IBody2* const* bodies, int count, double factor);

// The retry on pieces of one failed operation: body op tools. True when it ran to its end,
// false when the user stopped it or a copy could not be made. code receives the host's code of
// the last piece, or kNvtFallbackIncomplete when pieces were left.
bool BooleanBodiesFallback(int operation, IBody2* body, int toolCount, IBody2* const* tools, int& code,
                           qmnvtBodies& results, bool& carryOn);

// A cutting plane: through the centre of a box, square to one of the axes (0 x, 1 y, 2 z).
struct qmnvtCutPlane {
  bool chosen = false;
  int axis = 0;
  double centre[3] = {0, 0, 0};
  // How far the cutting sheet reaches from the centre along each of its directions.
  double size = 0;
};

// The axis of the given rank (0 to 2) among a box's extents: see SplitBodyByPlane.
int RankedCutAxis(const double extents[3], int rank);

// The body and the tools cut by one plane chosen from the body: at most three attempts, one
// axis each. False when the body cannot be cut.
bool SplitBodiesByPlane(IBody2* body, const qmnvtBodies& tools, qmnvtBodies& bodyAbove, qmnvtBodies& bodyBelow,
                        qmnvtBodies& toolsAbove, qmnvtBodies& toolsBelow, int& code);
// A copy of the body cut by the plane (chosen from the body's box when not chosen yet); the
// pieces go above or below it.
bool SplitBodyByPlane(IBody2* body, qmnvtBodies& above, qmnvtBodies& below, qmnvtCutPlane& plane, short& attempt,
                      int& code);

// Whether a body has a fault of the host's body check with the code (any fault for -1).
bool HasBodyFault(const qmnvtBodies& bodies, int code);
// Unites result pieces that make one body together.
void MergeResultPieces(qmnvtBodies& results);

// 2 when the volumes are identical (nothing but common material), else 0.
int ClassifyVolumeResult(const CDiffSet& set);
// The text of a host Boolean code (empty for a code without one).
CString BooleanErrorText(int code);
