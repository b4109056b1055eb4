#include "platform/host/geometry/ValidityCheck.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_Face.hxx>
#include <BRepCheck_ListIteratorOfListOfStatus.hxx>
#include <BRepCheck_Result.hxx>
#include <BRepCheck_Shell.hxx>
#include <BRepCheck_Solid.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box2d.hxx>
#include <BndLib_Add2dCurve.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Wire.hxx>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace halvory::platform::geometry {
namespace {

// Loops per group when a many-loop face is split for the checks of its loops, edges and
// vertices.
constexpr int kLoopsPerGroup = 16;
// Pairs of inner loops whose boxes meet, per loop, beyond which the face is left whole.
constexpr int kMeetingPairsPerLoop = 4;

bool AllNoError(const BRepCheck_ListOfStatus& list) {
  for (BRepCheck_ListIteratorOfListOfStatus it(list); it.More(); it.Next())
    if (it.Value() != BRepCheck_NoError) return false;
  return true;
}

// A face's own statuses that come from how its loops lie towards each other; on a face that
// holds a group of another face's loops they say nothing about the whole face.
bool IsLoopLayoutStatus(BRepCheck_Status s) {
  return s == BRepCheck_NoError || s == BRepCheck_UnorientableShape ||
         s == BRepCheck_IntersectingWires || s == BRepCheck_RedundantWire ||
         s == BRepCheck_InvalidImbricationOfWires || s == BRepCheck_BadOrientationOfSubshape;
}

// The statuses a sub-shape of `context` took in that context; false when it has none.
bool NoErrorInContext(const Handle(BRepCheck_Result)& r, const TopoDS_Shape& context) {
  if (r.IsNull() || !r->IsStatusOnShape(context)) return false;
  return AllNoError(r->StatusOnShape(context));
}

struct Box {
  double u0, v0, u1, v1;
  bool Meets(const Box& o) const { return u0 <= o.u1 && o.u0 <= u1 && v0 <= o.v1 && o.v0 <= v1; }
  bool Holds(const Box& o) const { return u0 <= o.u0 && v0 <= o.v0 && o.u1 <= u1 && o.v1 <= v1; }
};

// One many-loop face: its loops in the face's order, the index of the outer one, and the
// faces that hold its loops in groups.
struct ManyLoopFace {
  TopoDS_Face face;  // as met first, oriented forward
  std::vector<TopoDS_Wire> loops;
  std::vector<TopoDS_Face> groups;
};

class Checker {
 public:
  explicit Checker(ValidityWork& work) : work_(work) {}

  // nullopt: the shape cannot be checked in parts, or a part failed.
  std::optional<bool> Run(const TopoDS_Shape& shape) {
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
      const TopoDS_Face& f = TopoDS::Face(ex.Current());
      if (manyKeys_.Contains(f)) continue;
      int n = 0;
      for (TopoDS_Iterator it(f); it.More(); it.Next()) ++n;
      if (n <= kManyLoops) continue;
      // A face placed again elsewhere is another face to the analyzer.
      manyKeys_.Add(f);
      many_.push_back(Split(f));
    }
    if (many_.empty()) return std::nullopt;
    work_.manyLoopFaces = static_cast<int>(many_.size());
    for (const ManyLoopFace& m : many_)
      if (m.groups.empty()) return std::nullopt;

    // Everything without a many-loop face stays as it is; those faces give their groups.
    BRep_Builder builder;
    TopoDS_Compound parts;
    builder.MakeCompound(parts);
    Collect(shape, builder, parts);
    analyzer_ = std::make_unique<BRepCheck_Analyzer>(parts);
    if (!Valid(shape)) return std::nullopt;
    for (const ManyLoopFace& m : many_)
      if (!LoopsLieWell(m)) return std::nullopt;
    return true;
  }

 private:
  bool HoldsManyLoopFace(const TopoDS_Shape& s) {
    if (s.ShapeType() == TopAbs_FACE) return manyKeys_.Contains(s);
    if (s.ShapeType() > TopAbs_FACE) return false;
    auto known = holds_.find(s.TShape().get());
    if (known != holds_.end()) return known->second;
    bool any = false;
    for (TopoDS_Iterator it(s); it.More() && !any; it.Next()) any = HoldsManyLoopFace(it.Value());
    holds_[s.TShape().get()] = any;
    return any;
  }

  // Splits a face's loops into faces of kLoopsPerGroup loops on the same surface. Leaves the
  // groups empty when a loop comes twice or two loops share an edge or a vertex, as the
  // checks of edges and vertices in the face would then span groups.
  ManyLoopFace Split(const TopoDS_Face& f) {
    ManyLoopFace m;
    m.face = TopoDS::Face(f.Oriented(TopAbs_FORWARD));
    for (TopoDS_Iterator it(m.face); it.More(); it.Next()) {
      if (it.Value().ShapeType() != TopAbs_WIRE) return m;
      m.loops.push_back(TopoDS::Wire(it.Value()));
    }
    TopTools_IndexedMapOfShape seenLoops;
    TopTools_IndexedDataMapOfShapeListOfShape owner;
    for (std::size_t i = 0; i < m.loops.size(); ++i) {
      if (seenLoops.Contains(m.loops[i])) return m;
      seenLoops.Add(m.loops[i]);
      TopTools_IndexedMapOfShape own;
      TopExp::MapShapes(m.loops[i], TopAbs_EDGE, own);
      TopExp::MapShapes(m.loops[i], TopAbs_VERTEX, own);
      for (int k = 1; k <= own.Extent(); ++k) {
        if (owner.Contains(own(k))) return m;
        owner.Add(own(k), TopTools_ListOfShape());
      }
    }
    BRep_Builder builder;
    for (std::size_t start = 0; start < m.loops.size(); start += kLoopsPerGroup) {
      TopoDS_Face g = TopoDS::Face(m.face.EmptyCopied());
      for (std::size_t i = start; i < std::min(m.loops.size(), start + kLoopsPerGroup); ++i)
        builder.Add(g, m.loops[i]);
      g.Orientation(f.Orientation());
      m.groups.push_back(g);
    }
    return m;
  }

  void Collect(const TopoDS_Shape& s, BRep_Builder& builder, TopoDS_Compound& parts) {
    if (!HoldsManyLoopFace(s)) {
      builder.Add(parts, s);
      return;
    }
    if (s.ShapeType() == TopAbs_FACE) {
      for (const TopoDS_Face& g : Many(s).groups) builder.Add(parts, g);
      return;
    }
    for (TopoDS_Iterator it(s); it.More(); it.Next()) Collect(it.Value(), builder, parts);
  }

  const ManyLoopFace& Many(const TopoDS_Shape& face) const {
    return many_[manyKeys_.FindIndex(face) - 1];
  }

  const Handle(BRepCheck_Shell)& ShellCheck(const TopoDS_Shape& shell) {
    int index = shellKeys_.FindIndex(shell);
    if (index == 0) {
      index = shellKeys_.Add(shell);
      shells_.push_back(new BRepCheck_Shell(TopoDS::Shell(shell)));
    }
    return shells_[index - 1];
  }

  // What the analyzer answers for `s` within the original shape, from the parts.
  bool Valid(const TopoDS_Shape& s) {
    if (!HoldsManyLoopFace(s)) return analyzer_->IsValid(s);
    switch (s.ShapeType()) {
      case TopAbs_FACE:
        for (const TopoDS_Face& g : Many(s).groups)
          if (!GroupValid(g)) return false;
        return true;
      case TopAbs_SHELL:
        if (!AllNoError(ShellCheck(s)->Status())) return false;
        break;
      case TopAbs_SOLID: {
        Handle(BRepCheck_Solid) solid = new BRepCheck_Solid(TopoDS::Solid(s));
        if (!AllNoError(solid->Status())) return false;
        for (TopExp_Explorer ex(s, TopAbs_SHELL); ex.More(); ex.Next()) {
          const Handle(BRepCheck_Shell)& shell = ShellCheck(ex.Current());
          shell->InContext(s);
          if (!NoErrorInContext(shell, s)) return false;
        }
        break;
      }
      default:
        break;
    }
    for (TopoDS_Iterator it(s); it.More(); it.Next())
      if (!Valid(it.Value())) return false;
    return true;
  }

  // A group face: its own statuses other than those of the loop layout, its loops, and its
  // loops, edges and vertices in the face. A sub-shape that holds nothing for the face is
  // passed over (the analyzer stops reading that kind there), so a group reads at least what
  // the whole face would.
  bool GroupValid(const TopoDS_Face& g) {
    const Handle(BRepCheck_Result)& r = analyzer_->Result(g);
    if (r.IsNull()) return false;
    for (BRepCheck_ListIteratorOfListOfStatus it(r->Status()); it.More(); it.Next())
      if (!IsLoopLayoutStatus(it.Value())) return false;
    for (TopoDS_Iterator it(g); it.More(); it.Next())
      if (!analyzer_->IsValid(it.Value())) return false;
    for (TopAbs_ShapeEnum type : {TopAbs_WIRE, TopAbs_EDGE, TopAbs_VERTEX})
      for (TopExp_Explorer ex(g, type); ex.More(); ex.Next()) {
        const Handle(BRepCheck_Result)& sub = analyzer_->Result(ex.Current());
        if (sub.IsNull()) return false;
        if (!sub->IsStatusOnShape(g)) continue;
        if (!AllNoError(sub->StatusOnShape(g))) return false;
      }
    return true;
  }

  // Checks how the loops of a face lie: the outer loop with each inner loop, and with each pair
  // of inner loops whose boxes meet, each as a face of its own. Loops whose boxes are apart can
  // neither cross nor hold one another.
  bool LoopsLieWell(const ManyLoopFace& m) {
    const std::size_t n = m.loops.size();
    std::vector<Box> boxes(n);
    double spanU = 0.0, spanV = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      Bnd_Box2d box;
      for (TopExp_Explorer ex(m.loops[i], TopAbs_EDGE); ex.More(); ex.Next()) {
        double first = 0.0, last = 0.0;
        Handle(Geom2d_Curve) pcurve =
            BRep_Tool::CurveOnSurface(TopoDS::Edge(ex.Current()), m.face, first, last);
        if (pcurve.IsNull()) return false;
        Geom2dAdaptor_Curve curve(pcurve);
        first = std::max(first, curve.FirstParameter());
        last = std::min(last, curve.LastParameter());
        BndLib_Add2dCurve::Add(curve, first, last, 0.0, box);
      }
      if (box.IsVoid()) return false;
      box.Get(boxes[i].u0, boxes[i].v0, boxes[i].u1, boxes[i].v1);
      spanU = std::max(spanU, boxes[i].u1 - boxes[i].u0);
      spanV = std::max(spanV, boxes[i].v1 - boxes[i].v0);
    }
    // A margin well beyond the tolerances the classification of points uses.
    const double margin = 1e-6 * std::max(spanU, spanV) + 100.0 * Precision::PConfusion();
    for (Box& b : boxes) {
      b.u0 -= margin;
      b.v0 -= margin;
      b.u1 += margin;
      b.v1 += margin;
    }
    std::size_t outer = n;
    for (std::size_t i = 0; i < n; ++i) {
      bool holdsAll = true;
      for (std::size_t j = 0; j < n && holdsAll; ++j) holdsAll = i == j || boxes[i].Holds(boxes[j]);
      if (holdsAll) {
        if (outer != n) return false;
        outer = i;
      }
    }
    if (outer == n) return false;

    // Sort and sweep along u for the inner loops whose boxes meet.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < n; ++i)
      if (i != outer) order.push_back(i);
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return boxes[a].u0 < boxes[b].u0; });
    std::vector<std::pair<std::size_t, std::size_t>> meeting;
    const std::size_t budget = kMeetingPairsPerLoop * n;
    for (std::size_t a = 0; a < order.size(); ++a)
      for (std::size_t b = a + 1; b < order.size() && boxes[order[b]].u0 <= boxes[order[a]].u1; ++b)
        if (boxes[order[a]].Meets(boxes[order[b]])) {
          if (meeting.size() >= budget) return false;
          meeting.emplace_back(std::min(order[a], order[b]), std::max(order[a], order[b]));
        }

    for (std::size_t i = 0; i < n; ++i)
      if (i != outer && !SmallFaceLiesWell(m, {outer, i})) return false;
    for (auto [i, j] : meeting)
      if (!SmallFaceLiesWell(m, {outer, i, j})) return false;
    return true;
  }

  // The loops, kept in the face's order, as a face of their own on the same surface.
  bool SmallFaceLiesWell(const ManyLoopFace& m, std::vector<std::size_t> loops) {
    std::sort(loops.begin(), loops.end());
    BRep_Builder builder;
    TopoDS_Face small = TopoDS::Face(m.face.EmptyCopied());
    for (std::size_t i : loops) builder.Add(small, m.loops[i]);
    ++work_.loopFaceChecks;
    Handle(BRepCheck_Face) check = new BRepCheck_Face(small);
    return check->OrientationOfWires() == BRepCheck_NoError;
  }

  ValidityWork& work_;
  TopTools_IndexedMapOfShape manyKeys_;  // faces as placed in the shape
  std::vector<ManyLoopFace> many_;
  std::map<const void*, bool> holds_;  // by the shared shape: what it holds is placed alike
  TopTools_IndexedMapOfShape shellKeys_;
  std::vector<Handle(BRepCheck_Shell)> shells_;
  std::unique_ptr<BRepCheck_Analyzer> analyzer_;
};

}  // namespace

bool ValidInParts(const TopoDS_Shape& shape, ValidityWork* work) {
  ValidityWork local;
  ValidityWork& w = work ? *work : local;
  w = ValidityWork{};
  try {
    Checker checker(w);
    return checker.Run(shape).value_or(false);
  } catch (const Standard_Failure&) {
    return false;
  }
}

bool CheckShapeValidityBeside(const TopoDS_Shape& shape, const TopTools_MapOfShape& sound) {
  try {
    BRep_Builder builder;
    TopoDS_Compound changed;
    builder.MakeCompound(changed);
    TopTools_MapOfShape seen;
    bool any = false;
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next())
      if (!sound.Contains(ex.Current()) && seen.Add(ex.Current())) {
        builder.Add(changed, ex.Current());
        any = true;
      }
    if (any && !CheckShapeValidity(changed)) return false;
    // Shells and solids as the analyzer takes them: their own statuses, and each shell's in its
    // solid.
    for (TopExp_Explorer ex(shape, TopAbs_SHELL); ex.More(); ex.Next()) {
      Handle(BRepCheck_Shell) shell = new BRepCheck_Shell(TopoDS::Shell(ex.Current()));
      if (!AllNoError(shell->Status())) return false;
    }
    for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next()) {
      Handle(BRepCheck_Solid) solid = new BRepCheck_Solid(TopoDS::Solid(ex.Current()));
      if (!AllNoError(solid->Status())) return false;
      for (TopExp_Explorer sh(ex.Current(), TopAbs_SHELL); sh.More(); sh.Next()) {
        Handle(BRepCheck_Shell) shell = new BRepCheck_Shell(TopoDS::Shell(sh.Current()));
        shell->InContext(ex.Current());
        if (!NoErrorInContext(shell, ex.Current())) return false;
      }
    }
    return true;
  } catch (const Standard_Failure&) {
    return false;
  }
}

bool CheckShapeValidity(const TopoDS_Shape& shape, ValidityWork* work) {
  ValidityWork local;
  ValidityWork& w = work ? *work : local;
  if (ValidInParts(shape, &w)) return true;
  w.fullCheck = true;
  return BRepCheck_Analyzer(shape).IsValid();
}

}  // namespace halvory::platform::geometry
