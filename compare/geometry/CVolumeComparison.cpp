/*
 * Compares the solids of two documents by Boolean operations. RunVolumeComparison computes first
 * minus second, second minus first and the common part, each through BooleanBodiesScaled, and
 * stores the bodies in the diff set and the second document. BooleanBodiesScaled works on copies,
 * enlarged when extents are tiny; if the host fails, BooleanBodiesFallback cuts the body and its
 * tools by planes, computes the pieces, and MergeResultPieces joins them again. Progress reports
 * between the steps also tell whether the user stopped. The remaining functions turn result codes
 * and status into a classification, messages and a document title.
 */
#include "compare/geometry/CVolumeComparison.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "MIL/CV/MDL/MDLBody.h"
#include "MIL/mil_tolerance.h"
#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/CNvtProgress.h"
#include "compare/geometry/NuvantaIds.h"
#include "framework/CPathSplitter.h"
#include "framework/CResHandleScope.h"
#include "platform/host/IBody2.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IModeler.h"
#include "ui/ResourceStrings.h"
#include "ui/qmMultiProgressDlg.h"

using halvory::com::ComPtr;

namespace {

// Message strings of the tool's language file.
constexpr int kVcStrResultTitle = 69;        // "%s", "%s": document 1's name, document 2's title
constexpr int kVcStrShortResultTitle = 76;
constexpr int kVcStrAMinusB = 110;
constexpr int kVcStrBMinusA = 111;
constexpr int kVcStrIntersection = 112;
constexpr int kVcStrStopped = 179;
constexpr int kVcStrNothingInCommon = 235;
constexpr int kVcStrNoDifference = 2824;
constexpr int kVcStrNoSolid = 2825;

constexpr int kVcMaxTitleLength = 256;
constexpr int kVcLastTitleSuffix = 100;
// A host answer holds at most this many pieces; a larger one counts as failed.
constexpr long kVcMaxPieces = 65536;
// These three steer the enlarging: an extent below kVcSmallestExtent asks for it,
// kVcLargestScaledExtent limits how far the largest extent may grow, and kVcScaleCap bounds the
// factor finally used.
constexpr double kVcScaleCap = 10000.0;
constexpr double kVcSmallestExtent = 1e-4;
constexpr double kVcLargestScaledExtent = 100.0;
// A piece whose extreme point along the normal lies this close to the plane is below it.
constexpr double kVcPlaneSlack = 1e-5;
// Fault codes of the host's body check: a free edge, a face without surface.
constexpr long kVcFaultFreeEdge = 13;
constexpr long kVcFaultNoSurface = 19;
// The host's user preference whose value the mass properties of a union are computed with.
constexpr int kVcMassPreference = 7;

// Set by BooleanBodiesScaled just before it calls the retry on pieces, cleared by the retry's
// first attempt: the caller has just failed with the same bodies.
bool g_vcSkipFirstAttempt = false;

// The default code -1 stands for an operation that gave no answer, for instance because a body or
// the tools were missing.
struct VcAnswer {
  int code = -1;
  qmnvtBodies bodies;
};

// The host's Boolean on the body with the tools; a failed request answers the host's error
// value (or -1 when it gave none).
VcAnswer VcBoolean(IBody2* body, int operation, IBody2* const* tools, int toolCount) {
  VcAnswer answer;
  if (!body || toolCount <= 0) return answer;
  // Filled with nulls, so that a slot the host leaves unset is recognised and skipped below.
  std::vector<IBody2*> raw(size_t(kVcMaxPieces), nullptr);
  long count = 0, error = -1;
  const HRESULT hr = body->IOperations(operation, toolCount, tools, kVcMaxPieces, raw.data(), &count, &error);
  const long n = std::clamp<long>(count, 0, kVcMaxPieces);
  // Every returned pointer is attached before the code is judged, so clearing the list on failure
  // also releases whatever came with a failed answer.
  for (long i = 0; i < n; ++i)
    if (raw[size_t(i)]) answer.bodies.push_back(ComPtr<IBody2>::Attach(raw[size_t(i)]));
  answer.code = int(error);
  // A failed call may still leave a success value in error; it must not pass as a result.
  if (FAILED(hr) && IsBooleanSuccess(answer.code)) answer.code = -1;
  // Pieces the host could not hand over are material lost: no answer.
  if (count > kVcMaxPieces && IsBooleanSuccess(answer.code)) answer.code = HOST_BOOLEAN_FAILED;
  if (!IsBooleanSuccess(answer.code)) answer.bodies.clear();
  return answer;
}

VcAnswer VcBoolean(IBody2* body, int operation, const qmnvtBodies& tools) {
  std::vector<IBody2*> raw;
  for (const auto& tool : tools) raw.push_back(tool.Get());
  return VcBoolean(body, operation, raw.data(), int(raw.size()));
}

ComPtr<IBody2> VcCopy(IBody2* body) {
  ComPtr<IBody2> copy;
  if (!body || FAILED(body->ICopy(copy.Put()))) copy.Reset();
  return copy;
}

// Copies of all bodies; false when one cannot be made.
bool VcCopies(const qmnvtBodies& from, qmnvtBodies& to) {
  to.clear();
  for (const auto& body : from) {
    to.push_back(VcCopy(body.Get()));
    if (!to.back()) return false;
  }
  return true;
}

// The box holds the three minima first and then the three maxima, so the extent along axis i is
// box[3 + i] - box[i]. Infinite or NaN values count as no box, which keeps them out of the scale
// and plane arithmetic.
bool VcBox(IBody2* body, double box[6]) {
  if (!body || FAILED(body->IGetBodyBox(box))) return false;
  for (int i = 0; i < 6; ++i)
    if (!std::isfinite(box[i])) return false;
  return true;
}

double VcCoordinate(const double point[3], int axis) { return point[axis]; }

void VcAppend(qmnvtBodies& to, const qmnvtBodies& from) { to.insert(to.end(), from.begin(), from.end()); }

// Scales in place from index `from` on, so a caller can leave out entries that were in the list
// before its own.
void VcScale(const qmnvtBodies& bodies, size_t from, double factor) {
  std::vector<IBody2*> raw;
  for (size_t i = from; i < bodies.size(); ++i) raw.push_back(bodies[i].Get());
  ScaleBodies(raw.data(), int(raw.size()), factor);
}

// Without a progress window there is nobody to stop the run, and the answer is false.
bool VcUserStopped() {
  qmMultiProgressDlg* window = qmMultiProgressIndicator::GetWindow();
  return window && !window->CanContinue();
}

// The body's surface area from its mass properties, computed with the host's preference 7.
double VcArea(IBody2* body) {
  double density = 1.0;
  if (m_pTheApp) m_pTheApp->GetCVUserPreferenceDoubleValue(kVcMassPreference, density);
  double values[12] = {};
  if (!body || FAILED(body->IGetMassProperties(density, values))) return 0.0;
  return values[4];
}

ICorvane* VcHost() { return m_pTheApp ? m_pTheApp->GetCVptr() : nullptr; }

// The sheet of the plane: centred on it, reaching its size either way along both directions.
ComPtr<IBody2> VcCuttingSheet(const qmnvtCutPlane& plane) {
  ComPtr<IBody2> sheet;
  ICorvane* host = VcHost();
  ComPtr<IModeler> modeller;
  if (!host || FAILED(host->GetModeler(modeller.Put())) || !modeller) return sheet;
  // Slots 0 to 2 hold the centre and 3 to 5 the normal, of which only the cutting axis is set: for
  // axis 1, values[4] becomes 1.
  double values[9] = {plane.centre[0], plane.centre[1], plane.centre[2], 0, 0, 0, plane.size, plane.size, 0};
  values[3 + plane.axis] = 1.0;
  if (FAILED(modeller->ICreatePlanarSheet(values, sheet.Put()))) sheet.Reset();
  return sheet;
}

// Where a piece lies: below when its farthest point along the normal is on the plane.
bool VcIsBelow(IBody2* piece, const qmnvtCutPlane& plane) {
  double direction[3] = {0, 0, 0};
  direction[plane.axis] = 1.0;
  double point[3] = {0, 0, 0};
  long flag = 0;
  if (FAILED(piece->GetExtremePoint(direction[0], direction[1], direction[2], &point[0], &point[1], &point[2], &flag)))
    return false;
  // This relies on the piece having been cut at the plane, so that it lies on one side only. With
  // the plane at 0.05, a top at 0.050004 means below and a top at 0.08 means above. A failed query
  // above also counts as above.
  return std::fabs(VcCoordinate(point, plane.axis) - plane.centre[plane.axis]) <= kVcPlaneSlack;
}

// A tool the plane leaves whole goes to each side it reaches into: a tool only reaches its
// own part of a side's pieces, so one that crosses the plane serves both.
bool VcPlaceWhole(IBody2* tool, const qmnvtCutPlane& plane, qmnvtBodies& above, qmnvtBodies& below) {
  double box[6];
  if (!VcBox(tool, box)) return false;
  const double at = plane.centre[plane.axis];
  const bool reachesBelow = box[plane.axis] < at - kVcPlaneSlack;
  const bool reachesAbove = box[3 + plane.axis] > at + kVcPlaneSlack;
  if (reachesAbove) {
    above.push_back(VcCopy(tool));
    if (!above.back()) return false;
  }
  // A tool lying within the slack of the plane reaches neither side and is put below, so no tool
  // gets lost. With the plane at 0.05, a box from 0.02 to 0.08 goes to both sides as two separate
  // copies.
  if (reachesBelow || !reachesAbove) {
    below.push_back(VcCopy(tool));
    if (!below.back()) return false;
  }
  return true;
}

// Boxes are apart as soon as the gap along one axis exceeds the slack. With a slack of 0.001, a
// box ending at 1.0 meets one starting at 1.0005 but not one starting at 1.002.
bool VcBoxesMeet(const double a[6], const double b[6], double slack) {
  for (int i = 0; i < 3; ++i)
    if (a[i] > b[3 + i] + slack || b[i] > a[3 + i] + slack) return false;
  return true;
}

// Both lists' bodies released when the scope ends: the copies of one operation.
struct VcScratch {
  qmnvtBodies tools, spareTools;
  ComPtr<IBody2> spare;
};

}  // namespace

// ---- Scaling ------------------------------------------------------------------------------------

double ComputeBooleanScale(const qmnvtBodies& bodies) {
  if (bodies.empty()) return 1.0;
  // Starting at the limit means that only extents below it change `smallest`. If no box can be
  // read, the values stay 1e-4 and 0, which gives the factor 1.
  double smallest = kVcSmallestExtent, largest = 0.0;
  for (const auto& body : bodies) {
    double box[6];
    if (!VcBox(body.Get(), box)) continue;
    for (int i = 0; i < 3; ++i) {
      const double extent = box[3 + i] - box[i];
      smallest = std::min(smallest, extent);
      largest = std::max(largest, extent);
    }
  }
  return BooleanScaleFromExtents(smallest, largest);
}

// Enlarges the smallest extent to 1e-4 unless that would take the largest beyond 100. For 1e-5 and
// 0.5 the factor is 10, as the limit is 200; for 1e-5 and 50 the limit 2 replaces it. A largest
// extent above 100 can give a factor below 1, which BooleanBodiesScaled treats as no scaling.
double BooleanScaleFromExtents(double smallest, double largest) {
  const double tol = mil_linear_tolerance;
  double factor = smallest < kVcSmallestExtent ? kVcSmallestExtent / smallest : 1.0;
  if (factor > tol + 1.0 && factor > tol + kVcLargestScaledExtent / largest) factor = kVcLargestScaledExtent / largest;
  return factor;
}

// Takes the larger of the two factors, at most 10000: 10 and 200 give 200. Both documents' bodies
// must be scaled by the same factor, or they would no longer fit each other in size and position.
double BooleanScaleOfBoth(double first, double second) {
  const double tol = mil_linear_tolerance;
  double d = first;
  if (second > tol + d) d = second;
  if (d > tol + kVcScaleCap) d = kVcScaleCap;
  return d;
}

void ScaleBodies(IBody2* const* bodies, int count, double factor) {
  // Nine values of an identity rotation, three of a zero shift, then the scale in slot 12. Without
  // a shift the scaling is about the origin, so bodies scaled by the same factor keep their
  // relative places. Null entries are passed over.
  double transform[16] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, factor, 0, 0, 0};
  for (int i = 0; i < count; ++i) {
    if (!bodies || !bodies[i]) continue;
    VARIANT_BOOL done = VARIANT_FALSE;
    bodies[i]->ISetXform(transform, &done);
  }
}

// ---- Cutting ------------------------------------------------------------------------------------

int RankedCutAxis(const double e[3], int rank) {
  const int first = e[0] > e[1] && e[0] > e[2] ? 0 : e[1] > e[0] && e[1] > e[2] ? 1 : 2;
  // The other two in the order x, y, z: the strictly larger first, on equal extents the later.
  int a = -1, b = -1;
  for (int i = 0; i < 3; ++i) {
    if (i == first) continue;
    (a < 0 ? a : b) = i;
  }
  const int second = e[a] > e[b] ? a : b;
  const int third = second == a ? b : a;
  // Extents 0.3, 0.1 and 0.2 give x, z, y, so rank 0 cuts across the longest direction and rank 1
  // across z. A rank outside 0 to 2 is taken as the nearest valid one.
  const int order[3] = {first, second, third};
  return order[std::clamp(rank, 0, 2)];
}

// The body that comes with an unchosen plane decides it from its own box and may move on to the
// next axis, raising attempt. Bodies that follow get the same plane and cannot change it; when one
// of them fails, the caller has to start again. Pieces are appended to the lists, so those of
// several tools collect there.
bool SplitBodyByPlane(IBody2* body, qmnvtBodies& above, qmnvtBodies& below, qmnvtCutPlane& plane, short& attempt,
                      int& code) {
  double box[6];
  if (!VcBox(body, box)) return false;
  const bool firstBody = !plane.chosen;
  auto choose = [&] {
    const double extents[3] = {box[3] - box[0], box[4] - box[1], box[5] - box[2]};
    plane.axis = RankedCutAxis(extents, attempt);
    for (int i = 0; i < 3; ++i) plane.centre[i] = (box[i] + box[3 + i]) / 2;
    // The larger of the two extents across the axis. As the sheet reaches this far either way from
    // the centre of the box, it covers the body's whole cross section.
    plane.size = 0;
    for (int i = 0; i < 3; ++i)
      if (i != plane.axis) plane.size = std::max(plane.size, extents[i]);
    plane.chosen = true;
  };
  if (firstBody) choose();
  while (attempt < 3) {
    const ComPtr<IBody2> sheet = VcCuttingSheet(plane);
    // Cutting a copy leaves the body itself as it was for an attempt along the next axis.
    const ComPtr<IBody2> copy = VcCopy(body);
    VcAnswer cut;
    if (sheet && copy) {
      IBody2* tool = sheet.Get();
      cut = VcBoolean(copy.Get(), qmnvtBooleanSubtract, &tool, 1);
    }
    code = cut.code;
    if (!IsBooleanSuccess(code) && attempt == 2) return false;
    // A usable cut has at least two pieces and no free edge; a free edge would mean that a piece
    // is not closed. Success with a single piece means the plane did not divide the body.
    const bool accepted = IsBooleanSuccess(code) && cut.bodies.size() >= 2 && !HasBodyFault(cut.bodies, kVcFaultFreeEdge);
    if (accepted) {
      for (const auto& piece : cut.bodies) (VcIsBelow(piece.Get(), plane) ? below : above).push_back(piece);
      return true;
    }
    if (!firstBody) {
      // A tool the plane does not divide stays whole.
      return IsBooleanSuccess(code) && cut.bodies.size() < 2 && VcPlaceWhole(body, plane, above, below);
    }
    ++attempt;
    if (attempt < 3) choose();
  }
  return false;
}

// Cuts the body and then all tools by the same plane, so that each side can be computed on its
// own. The attempt counter is shared with SplitBodyByPlane: if the body divides only at rank 1 and
// a tool then fails, attempt becomes 2 and everything is cut again across the last axis.
bool SplitBodiesByPlane(IBody2* body, const qmnvtBodies& tools, qmnvtBodies& bodyAbove, qmnvtBodies& bodyBelow,
                        qmnvtBodies& toolsAbove, qmnvtBodies& toolsBelow, int& code) {
  short attempt = 0;
  while (attempt < 3) {
    // The lists must be emptied in each round, because they may hold pieces of the previous plane.
    // The fresh plane below is unchosen, which lets the body decide it anew.
    bodyAbove.clear();
    bodyBelow.clear();
    toolsAbove.clear();
    toolsBelow.clear();
    qmnvtCutPlane plane;
    if (!SplitBodyByPlane(body, bodyAbove, bodyBelow, plane, attempt, code) || (bodyAbove.empty() && bodyBelow.empty()))
      return false;
    bool all = true;
    for (const auto& tool : tools)
      if (!SplitBodyByPlane(tool.Get(), toolsAbove, toolsBelow, plane, attempt, code)) {
        all = false;
        break;
      }
    if (all) return true;
    ++attempt;
  }
  bodyAbove.clear();
  bodyBelow.clear();
  toolsAbove.clear();
  toolsBelow.clear();
  return false;
}

// Code -1 matches any fault, other values only that fault. A body that is null or whose check
// cannot be run adds nothing to the answer.
bool HasBodyFault(const qmnvtBodies& bodies, int code) {
  for (const auto& body : bodies) {
    ComPtr<IFaultList> faults;
    if (!body || FAILED(body->ICheckFaults(faults.Put())) || !faults) continue;
    long count = 0;
    faults->GetCount(&count);
    for (long i = 0; i < count; ++i) {
      long fault = 0;
      if (SUCCEEDED(faults->GetErrorCode(i, &fault)) && (code == -1 || fault == code)) return true;
    }
  }
  return false;
}

// ---- The retry on pieces ------------------------------------------------------------------------

bool BooleanBodiesFallback(int operation, IBody2* body, int toolCount, IBody2* const* tools, int& code,
                           qmnvtBodies& results, bool& carryOn) {
  // Works through a list of pairs, each a group of pieces with the tools that reach them. Each
  // pass computes every piece and cuts those that fail into the pairs of the next pass. False
  // means a stop or a copy that could not be made; true means the retry ran to its end or a bound,
  // and then code tells whether the result is usable.
  code = -1;
  struct Pair {
    qmnvtBodies pieces, tools;
  };
  std::vector<Pair> work(1);
  work[0].pieces.push_back(ComPtr<IBody2>(body));
  for (int i = 0; i < toolCount; ++i) work[0].tools.push_back(ComPtr<IBody2>(tools[i]));
  bool incomplete = false;
  for (int pass = 0; !work.empty(); ++pass) {
    // Every pass cuts again what failed: without a bound a piece the host fails at every size
    // would be cut for ever, and a hidden progress window could not stop it.
    if (pass == kNvtFallbackMaxPasses) {
      incomplete = true;
      break;
    }
    std::vector<Pair> next;
    size_t waiting = 0;
    for (Pair& pair : work) {
      for (const auto& piece : pair.pieces) {
        bool done = false;
        if (g_vcSkipFirstAttempt) {
          g_vcSkipFirstAttempt = false;
        } else {
          VcAnswer answer;
          {
            // The operation gets copies because the piece and its tools are still needed for
            // cutting if it fails. The inner scope releases the copies before progress is
            // reported.
            qmnvtBodies toolCopies;
            const ComPtr<IBody2> copy = VcCopy(piece.Get());
            if (!copy || !VcCopies(pair.tools, toolCopies)) return false;
            answer = VcBoolean(copy.Get(), operation, toolCopies);
          }
          // Called here to learn of a stop between two operations. On a stop the results hold only
          // the pieces finished so far.
          carryOn = ReportStage(-1, 0);
          if (!carryOn) return false;
          code = answer.code;
          // An empty answer finishes the piece with nothing to add. An OK answer with a face
          // without surface does not count as done, so the piece is cut and computed again.
          done = code == HOST_BOOLEAN_EMPTY || (code == HOST_BOOLEAN_OK && !HasBodyFault(answer.bodies, kVcFaultNoSurface));
          if (done && code == HOST_BOOLEAN_OK) VcAppend(results, answer.bodies);
        }
        if (done) continue;
        Pair sides[2];
        int cutCode = -1;
        if (!SplitBodiesByPlane(piece.Get(), pair.tools, sides[0].pieces, sides[1].pieces, sides[0].tools,
                                sides[1].tools, cutCode)) {
          // Neither computed nor cut: its part of the result is missing.
          incomplete = true;
          continue;
        }
        // Suppose the cut leaves the only tool above the plane. When subtracting, the lower pieces
        // go straight to the results and the upper ones wait for the next pass; when intersecting,
        // the lower pieces are dropped.
        for (Pair& side : sides) {
          if (side.pieces.empty()) continue;
          if (!side.tools.empty()) {
            waiting += side.pieces.size();
            next.push_back(std::move(side));
          } else if (operation == qmnvtBooleanSubtract) {
            // Nothing to take away from these.
            VcAppend(results, side.pieces);
          }
          // An intersection has nothing in common with the pieces of a side without tools.
        }
      }
    }
    work = std::move(next);
    // Cutting can multiply the pieces with each pass. Beyond this bound the waiting ones are given
    // up, which makes the result incomplete.
    if (waiting > size_t(kNvtFallbackMaxPieces)) {
      incomplete = true;
      break;
    }
  }
  // Later pieces overwrite code, so a success may hide an earlier piece that was given up. A host
  // error is kept, as it says more than the general incomplete code.
  if (incomplete && (IsBooleanSuccess(code) || code == -1)) code = kNvtFallbackIncomplete;
  // Every piece was computed or kept without an operation of its own.
  if (!incomplete && code == -1) code = HOST_BOOLEAN_OK;
  return true;
}

// Joins pieces that the cutting planes separated, by trying to unite each with those after it.
// Pairs that cannot be copied or united, or that stay two bodies, are left apart. Each merge
// shortens the list by one, so the loop ends.
void MergeResultPieces(qmnvtBodies& results) {
  // Pieces from two sides of a cut touch at the plane; the slack keeps rounding in their boxes
  // from ruling out such a pair.
  const double slack = 10 * mil_linear_tolerance;
  size_t i = 0;
  while (i < results.size()) {
    bool merged = false;
    double boxI[6];
    const bool hasBoxI = VcBox(results[i].Get(), boxI);
    for (size_t b = i + 1; b < results.size() && !merged; ++b) {
      double boxB[6];
      // Bodies whose boxes are apart never unite into one.
      if (hasBoxI && VcBox(results[b].Get(), boxB) && !VcBoxesMeet(boxI, boxB, slack)) continue;
      const ComPtr<IBody2> first = VcCopy(results[i].Get());
      const ComPtr<IBody2> second = VcCopy(results[b].Get());
      if (!first || !second) continue;
      IBody2* tool = second.Get();
      const VcAnswer united = VcBoolean(first.Get(), qmnvtBooleanUnite, &tool, 1);
      if (!IsBooleanSuccess(united.code) || united.bodies.size() != 1) continue;
      const ComPtr<IBody2>& body = united.bodies[0];
      const double area = VcArea(body.Get());
      // A union with faults is still taken when its area exceeds that of each part: for parts of 6
      // and 4, a union of 8 passes and one of 5 does not. An area that cannot be read is 0 and
      // fails this test.
      const bool accepted = !HasBodyFault(united.bodies, -1) ||
                            (area > VcArea(results[i].Get()) && area > VcArea(results[b].Get()));
      if (!accepted) continue;
      results.push_back(body);
      // Index b is greater than i, so it is erased first to keep i valid. Merging P and R in P, Q,
      // R leaves Q, PR; i stays put, and Q is then tried against PR.
      results.erase(results.begin() + long(b));
      results.erase(results.begin() + long(i));
      merged = true;
    }
    if (!merged) ++i;
  }
}

// ---- One operation over all bodies --------------------------------------------------------------

int BooleanBodiesScaled(CAddInDoc* first, CAddInDoc* second, const mil_transform& alignment, int operation,
                        qmnvtBodies& results, bool& carryOn) {
  const size_t start = results.size();
  CAddInDoc::BodyList rawF, rawS;
  if (first) first->GetBodies(0, rawF);
  if (second) second->GetBodies(0, rawS);
  qmnvtBodies f, s;
  // GetBodies hands over a reference with each body, so the pointers are attached and released
  // with the lists.
  for (IBody2* body : rawF) f.push_back(ComPtr<IBody2>::Attach(body));
  for (IBody2* body : rawS) s.push_back(ComPtr<IBody2>::Attach(body));

  // One factor for both documents, taken over all their bodies.
  const double d = BooleanScaleOfBoth(ComputeBooleanScale(f), ComputeBooleanScale(s));
  const bool scaled = d > mil_linear_tolerance + 1.0;

  qmnvtBodies copies;
  // Scaling, moving and the operations touch only copies; the bodies taken from the documents keep
  // their size and place.
  for (const auto& body : f) copies.push_back(VcCopy(body.Get()));
  if (scaled) VcScale(copies, 0, d);

  const bool moved = !(alignment == mil_transform::identity());
  int code = 0;
  bool failed = false, fallbackRan = false;
  for (const auto& copy : copies) {
    if (!copy) continue;
    qmnvtBodies opResults;
    {
      VcScratch scratch;
      const bool tools = VcCopies(s, scratch.tools);
      if (scaled) VcScale(scratch.tools, 0, d);
      if (moved) MDLBody(copy.Get()).Trandform(&alignment);
      // Taken after scaling and moving but before the operation, so the retry starts from the same
      // state with bodies the failed operation has not touched. If a spare is missing there is no
      // retry, and the host's code stands.
      scratch.spare = VcCopy(copy.Get());
      const bool spares = tools && scratch.spare && VcCopies(scratch.tools, scratch.spareTools);
      VcAnswer answer = tools ? VcBoolean(copy.Get(), operation, scratch.tools) : VcAnswer{};
      code = answer.code;
      opResults = std::move(answer.bodies);
      if (!IsBooleanSuccess(code) && spares) {
        opResults.clear();
        std::vector<IBody2*> spareTools;
        for (const auto& tool : scratch.spareTools) spareTools.push_back(tool.Get());
        // The operation has just failed on these bodies, so the retry goes straight to cutting
        // instead of repeating it.
        g_vcSkipFirstAttempt = true;
        try {
          qmnvtBodies pieces;
          const bool ran = BooleanBodiesFallback(operation, scratch.spare.Get(), int(spareTools.size()),
                                                 spareTools.data(), code, pieces, carryOn);
          if (ran) {
            MergeResultPieces(pieces);
            opResults = std::move(pieces);
            fallbackRan = true;
          } else if (carryOn && IsBooleanSuccess(code)) {
            // Not stopped by the user: a copy the retry needed could not be made, and what it
            // computed until then is not the whole result.
            code = kNvtFallbackIncomplete;
          }
        } catch (...) {
          // An exception in the retry ends as an ordinary failure code with no bodies, so the
          // scaling back below still runs.
          code = kNvtFallbackException;
          opResults.clear();
        }
        // Also needed after an exception, which may come before the retry has cleared the flag;
        // otherwise a later retry would wrongly skip its first attempt.
        g_vcSkipFirstAttempt = false;
      }
    }
    if (!carryOn) break;
    if (!IsBooleanSuccess(code)) {
      failed = true;
      break;
    }
    VcAppend(results, opResults);
  }
  // Only entries from start on were enlarged here; those the caller already had must keep their
  // size. With a factor of 10 the new ones are scaled by 0.1. A stopped run skips this step.
  if (carryOn && scaled) VcScale(results, start, 1.0 / d);
  if (failed) return code;
  // With no bodies and no retry, the last host code is passed on. RunVolumeComparison needs this
  // to see HOST_BOOLEAN_EMPTY in both differences.
  return results.size() > start || fallbackRan ? 0 : code;
}

// ---- The comparison ------------------------------------------------------------------------------

namespace {

// Releases what the list held and moves the references of the new bodies into it. Afterwards the
// raw list owns them and `from` is empty.
void VcStore(CDiffSet::BodyList& into, qmnvtBodies& from) {
  for (IBody2* body : into)
    if (body) body->Release();
  into.clear();
  for (auto& body : from) into.push_back(body.Detach());
  from.clear();
}

void VcStoreCopies(CDiffSet::BodyList& into, const CDiffSet::BodyList& of) {
  qmnvtBodies copies;
  for (IBody2* body : of)
    if (ComPtr<IBody2> copy = VcCopy(body)) copies.push_back(copy);
  VcStore(into, copies);
}

}  // namespace

// Returns the outcome, and leaves codes, time, status and bodies in the set for the message and
// the classification. The three operations are nested in progress checks, so a stop keeps the
// later ones from starting. One usable operation is enough for a result to be shown; the failed
// ones are reported by GetVolumeMessage.
int RunVolumeComparison(CDiffSet& set, CAddInDoc* docA, CAddInDoc* docB, const mil_transform& alignment) {
  CResHandleScope scope(m_pTheApp ? m_pTheApp->GetResourceHandle() : nullptr);
  {
    // Fetched only to see whether both sides have bodies, and released at once. Without them the
    // function returns before it changes the set.
    CAddInDoc::BodyList a, b;
    if (docA) docA->GetBodies(0, a);
    if (docB) docB->GetBodies(0, b);
    const bool none = a.empty() || b.empty();
    for (auto* list : {&a, &b})
      for (IBody2* body : *list) body->Release();
    if (none) return qmnvtVolumeNoSolid;
  }
  qmnvtProgressWeights weights = {{10, 5, 5, 10, 15, 25, 30}};
  SetupProgressWeights(weights);
  qmMultiProgressIndicator level(7, weights.step);
  set.m_VolDiffTime = 0.0;
  const auto started = std::chrono::steady_clock::now();
  set.SetDocs(docA, docB);

  qmnvtBodies aMinusB, bMinusA, common;
  int result = qmnvtVolumeFailed;
  bool carryOn = ReportStage(6, 0);
  set.m_AmBResult = BooleanBodiesScaled(docA, docB, alignment, qmnvtBooleanSubtract, aMinusB, carryOn);
  if (ReportStage(6, 30)) {
    set.m_BmAResult = BooleanBodiesScaled(docB, docA, alignment, qmnvtBooleanSubtract, bMinusA, carryOn);
    if (ReportStage(6, 60)) {
      set.m_CommonResult = BooleanBodiesScaled(docA, docB, alignment, qmnvtBooleanIntersect, common, carryOn);
      if (ReportStage(6, 100)) {
        const bool allFailed = !IsBooleanSuccess(set.m_AmBResult) && !IsBooleanSuccess(set.m_BmAResult) &&
                               !IsBooleanSuccess(set.m_CommonResult);
        if (allFailed) {
          result = qmnvtVolumeFailed;
        } else if (set.m_AmBResult == HOST_BOOLEAN_EMPTY && set.m_BmAResult == HOST_BOOLEAN_EMPTY) {
          set.m_VolDiffStatus = DiffStatusNoDifference;
          result = qmnvtVolumeNoDifference;
        } else {
          bool shown = true;
          if (!set.m_bSilent) {
            // Document type 1 shows the results with its own bodies made transparent; other types
            // get a new result document, without which the run counts as failed. A silent run does
            // neither but still stores the bodies.
            if (set.m_DocType == 1) {
              set.MakeBodiesTransparent();
            } else {
              CAddInDoc* resultDoc = m_pTheApp ? m_pTheApp->OpenNewDoc() : nullptr;
              set.SetResultDoc(resultDoc);
              if (!resultDoc) {
                result = qmnvtVolumeFailed;
                shown = false;
              } else {
                resultDoc->SetTitle(set.MakeResultDocumentTitle());
              }
            }
          }
          // Asked before storing, so that a stop noticed here leaves the previously stored bodies
          // in place.
          if (shown && VcUserStopped()) {
            result = qmnvtVolumeStopped;
          } else if (shown) {
            const bool part = set.m_DocType == 1;
            // First minus second and the common part go to the set, second minus first to docB.
            // Document type 1 also keeps copies of the two differences, made from the stored
            // bodies and therefore after them.
            VcStore(set.GetAmBBodies(), aMinusB);
            if (part) VcStoreCopies(set.GetAmBBodyCopies(), set.GetAmBBodies());
            VcStore(docB->GetSubtractBodies(), bMinusA);
            if (part) VcStoreCopies(docB->GetSubtractBodyCopies(), docB->GetSubtractBodies());
            VcStore(set.GetCommonBodies(), common);
            result = qmnvtVolumeDone;
          }
        }
      }
    }
  }
  set.m_VolDiffTime =
      double(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()) /
      1000.0;
  // A stop overrides every other outcome, even a finished one, and so leads to the clearing below.
  if (VcUserStopped()) result = qmnvtVolumeStopped;
  if (result != qmnvtVolumeDone) {
    aMinusB.clear();
    bMinusA.clear();
    common.clear();
    if (CAddInDoc* resultDoc = set.GetResultDoc(); resultDoc && m_pTheApp) {
      // The set lets go of the document before it is closed, so it does not keep a pointer to a
      // closed one.
      set.SetResultDoc(nullptr);
      m_pTheApp->CloseDoc(resultDoc);
    }
  }
  return result;
}

// ---- Outcome and texts --------------------------------------------------------------------------

int ClassifyVolumeResult(const CDiffSet& set) {
  CAddInDoc* doc2 = set.GetDoc2();
  // Identical (2) needs a finished run, three successful operations, no body in either difference
  // and at least one common body. The last condition keeps a run that produced no bodies at all
  // from counting as identical.
  const bool identical = set.m_VolDiffStatus == DiffStatusDone && IsBooleanSuccess(set.m_AmBResult) &&
                         IsBooleanSuccess(set.m_BmAResult) && IsBooleanSuccess(set.m_CommonResult) &&
                         set.GetAmBBodies().empty() && (!doc2 || doc2->GetSubtractBodies().empty()) &&
                         !set.GetCommonBodies().empty();
  return identical ? 2 : 0;
}

// Code 2, for example, gives message 2847, while 6 has no entry and gives an empty text. The entry
// for -1 serves operations that returned no code of their own.
CString BooleanErrorText(int code) {
  struct Text {
    int code, message;
  };
  static const Text kTexts[] = {{1, 2846},   {2, 2847},    {3, 2853},    {4, 2854},    {5, 2887},
                                {7, 2852},   {96, 2850},   {543, 2849},  {545, 2851},  {547, 2842},
                                {972, 2848}, {1040, 2844}, {1058, 2843}, {1067, 2855}, {-1, 2845}};
  for (const Text& t : kTexts)
    if (t.code == code) {
      CResHandleScope scope(m_pTheApp ? m_pTheApp->GetResourceHandle() : nullptr);
      return LoadResString(t.message);
    }
  return CString();
}

// Writes one line per failed operation, heading first. If only the second failed with code 2, the
// text is heading 111, a colon, message 2847 and a line break. A status with its own message then
// replaces all of this, and DiffStatusNotRun empties it; other statuses keep the lines.
CString CDiffSet::GetVolumeMessage() const {
  CResHandleScope scope(m_pTheApp ? m_pTheApp->GetResourceHandle() : nullptr);
  CString text;
  const int codes[3] = {m_AmBResult, m_BmAResult, m_CommonResult};
  const int headings[3] = {kVcStrAMinusB, kVcStrBMinusA, kVcStrIntersection};
  for (int i = 0; i < 3; ++i) {
    if (IsBooleanSuccess(codes[i])) continue;
    text += LoadResString(headings[i]) + ": " + BooleanErrorText(codes[i]);
    if (i < 2) text += "\r\n";
  }
  switch (m_VolDiffStatus) {
    case DiffStatusFailed: text = LoadResString(kVcStrStopped); break;
    case DiffStatusNoDifference: text = LoadResString(kVcStrNoDifference); break;
    case DiffStatusNothingInCommon: text = LoadResString(kVcStrNothingInCommon); break;
    case DiffStatusOther: text = LoadResString(kVcStrNoSolid); break;
    case DiffStatusNotRun: text.Empty(); break;
    default: break;
  }
  return text;
}

CString CDiffSet::MakeResultDocumentTitle() const {
  CResHandleScope scope(m_pTheApp ? m_pTheApp->GetResourceHandle() : nullptr);
  CString name1;
  if (m_pDoc1) {
    const CString path = m_pDoc1->GetPathName();
    // The name comes from the path when there is one, and from the title for a document without a
    // path.
    name1 = CPathSplitter(path.IsEmpty() ? m_pDoc1->GetTitle() : path).GetFileTitle();
  }
  const CString title2 = m_pDoc2 ? m_pDoc2->GetTitle() : CString();
  CString text;
  text.Format(LoadResString(kVcStrResultTitle).str().c_str(), name1, title2);
  const CString extension = LoadResString(kNvtStrPartExtension);
  // An overlong title is replaced as a whole by the short one, not cut off, so the extension stays
  // intact.
  if (text.GetLength() > kVcMaxTitleLength) text = LoadResString(kVcStrShortResultTitle) + extension;
  const CString base = CPathSplitter(text).GetFileTitle();
  CString candidate = base + extension;
  if (!m_pTheApp || !m_pTheApp->isDocTitleExists(candidate)) return candidate;
  // Tries base_1 to base_100 until a title is free; if all are taken, the loop ends with base_101.
  for (int n = 1; n <= kVcLastTitleSuffix + 1; ++n) {
    CString numbered;
    numbered.Format("%s_%d", base, n);
    candidate = numbered + extension;
    // The last candidate is taken without asking.
    if (n > kVcLastTitleSuffix || !m_pTheApp->isDocTitleExists(candidate)) break;
  }
  return candidate;
}
