/*
 * Compares two sets of faces by narrowing pairs down stage by stage. Box overlap among faces of
 * one kind yields candidates, the shape test moves the survivors into the pair list, and the later
 * stages classify that list and drop from it. The pairs are then linked to their faces through
 * attributes, and from there on those attributes tell which partners a face still has, so linking
 * must precede the resolving of multiple partners. Edges are matched through records of their own.
 * Results are read out before the cleanup, which removes the attributes they are read from.
 */
#include "bodydiff/engine/BdfEngine.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

#include "MIL/Common/KMIL/MILBody.h"
#include "bodydiff/BDiffSurfParams.h"
#include "bodydiff/BdfFacePair.h"
#include "bodydiff/BodyDiffOptions.h"
#include "bodydiff/engine/BdfEngineShared.h"
#include "bodydiff/facediff/FaceDiff.h"
#include "bodydiff/facediff/FaceDiffAttributes.h"
#include "bodydiff/facediff/FaceDiffShared.h"
#include "bodydiff/results/BdfEdgePair.h"
#include "bodydiff/results/BdfSplitFaceCheck.h"

namespace {

// Kinds index the per-kind face lists in SelectCandidates, so faces of different kinds never meet.
// Kinds 0 to 3 can carry a parameter record; kind 4 has none.
constexpr int kKindCount = 5;  // plane, cylinder or cone, sphere, torus, other

struct SideFace {
    MILFace face;
    mil_box box;  // the second set's enlarged box; unused for the first set
    // Borrowed from the engine's params list; stays null for kind 4 or when no record could be
    // made.
    const BDiffSurfParams* params = nullptr;
};

// Boxes of the second set of one kind, looked up through a uniform grid. A box whose cells
// cannot be trusted (empty, unbounded, not finite or covering too many cells) is tested against
// every query; the exact test stays boxes_overlap, and the answers come back in the set's own
// order, so the candidates are those of the plain double loop, in its order.
class ClashGrid {
public:
    // Sorts every box either into the cells it covers or into the always-tested list, by its index
    // in the given vector. Indices, not pointers, are kept, so the caller's vector must keep its
    // order while the grid is in use.
    explicit ClashGrid(const std::vector<SideFace>& faces)
    {
        double extent = 0.0;
        int sized = 0;
        for (const SideFace& f : faces)
            if (Indexable(f.box)) {
                extent += std::max({f.box.x.length(), f.box.y.length(), f.box.z.length()});
                ++sized;
            }
        // The cell edge is the mean of the boxes' longest sides: sides of 1 and 3 give cells of 2.
        // The floor of 1e-6 keeps the divisions in Cells valid when all boxes are points; with no
        // usable box the size is 1.
        m_cell = sized ? std::max(extent / sized, 1e-6) : 1.0;
        for (int i = 0; i < static_cast<int>(faces.size()); ++i) {
            int lo[3], hi[3];
            // A box spanning too many cells would cost more to enter than to test each time, so it
            // joins the always-tested list.
            if (!Cells(faces[i].box, lo, hi) || CellCount(lo, hi) > kMaxCells) {
                m_always.push_back(i);
                continue;
            }
            for (int x = lo[0]; x <= hi[0]; ++x)
                for (int y = lo[1]; y <= hi[1]; ++y)
                    for (int z = lo[2]; z <= hi[2]; ++z) m_cells[Key(x, y, z)].push_back(i);
        }
    }

    // Indices of the boxes that may overlap the query, ascending, each once.
    void Query(const mil_box& box, std::vector<int>& out) const
    {
        out.assign(m_always.begin(), m_always.end());
        int lo[3], hi[3];
        // A query that cannot be mapped to a modest number of cells falls back to every index
        // held, which keeps the result complete at the price of speed.
        if (!Cells(box, lo, hi) || CellCount(lo, hi) > kMaxCells) {
            out.clear();
            for (const auto& [key, list] : m_cells) out.insert(out.end(), list.begin(), list.end());
            out.insert(out.end(), m_always.begin(), m_always.end());
        } else {
            for (int x = lo[0]; x <= hi[0]; ++x)
                for (int y = lo[1]; y <= hi[1]; ++y)
                    for (int z = lo[2]; z <= hi[2]; ++z) {
                        const auto it = m_cells.find(Key(x, y, z));
                        if (it != m_cells.end()) out.insert(out.end(), it->second.begin(), it->second.end());
                    }
        }
        // A box is entered in each cell it covers, so one query can meet it several times. Sorting
        // and removing repeats restores the order of the plain loop and prevents duplicate
        // candidates.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }

private:
    static constexpr long long kMaxCells = 512;

    static bool Indexable(const mil_box& b)
    {
        // Emptiness and bounds are checked as well as finiteness, because the cell arithmetic
        // needs two real end values on each axis.
        for (const mil_interval* i : {&b.x, &b.y, &b.z})
            if (i->is_empty() || !i->bounded_below() || !i->bounded_above() || !std::isfinite(i->low) ||
                !std::isfinite(i->high))
                return false;
        return true;
    }
    // The cells of the box widened by the overlap test's slack, so that boxes the test finds
    // overlapping always share a cell.
    bool Cells(const mil_box& b, int lo[3], int hi[3]) const
    {
        if (!Indexable(b)) return false;
        const double slack = 2.0 * mil_interval_tolerance;
        const mil_interval* axes[3] = {&b.x, &b.y, &b.z};
        for (int a = 0; a < 3; ++a) {
            // Rounding down, not towards zero, keeps cells equally wide on both sides of the
            // origin. With a cell of 2 and slack ignored, an interval from -1 to 3 covers cells -1
            // to 1.
            const double l = std::floor((axes[a]->low - slack) / m_cell);
            const double h = std::floor((axes[a]->high + slack) / m_cell);
            // Keeps the conversion to int below in range; a box this far out counts as not
            // indexable.
            if (l < -1e8 || h > 1e8) return false;
            lo[a] = static_cast<int>(l);
            hi[a] = static_cast<int>(h);
        }
        return true;
    }
    static long long CellCount(const int lo[3], const int hi[3])
    {
        long long n = 1;
        for (int a = 0; a < 3; ++a) n *= static_cast<long long>(hi[a]) - lo[a] + 1;
        return n;
    }
    static long long Key(int x, int y, int z)
    {
        // The multiplications are done in long long because a cell number of up to 1e8 times these
        // factors does not fit an int.
        return (static_cast<long long>(x) * 73856093LL) ^ (static_cast<long long>(y) * 19349663LL) ^
               (static_cast<long long>(z) * 83492791LL);
    }

    double m_cell = 1.0;
    // Cells may collide on a key: harmless, the exact test follows.
    std::unordered_map<long long, std::vector<int>> m_cells;
    std::vector<int> m_always;
};

// Whether the options ask to stop: the answer of the progress slot.
bool Stopped(BDiffEvent event, int value) { return !BodyDiffReportProgress(event, value); }

}  // namespace

BdfEngine::BdfEngine(IFace2** first, int count1, IFace2** second, int count2)
{
    // A null array leaves its side empty whatever count says.
    for (int i = 0; first && i < count1; ++i)
        if (first[i]) faces1.Add(first[i]);
    for (int i = 0; second && i < count2; ++i)
        if (second[i]) faces2.Add(second[i]);
}

BdfEngine::~BdfEngine()
{
    // Pairs hold plain pointers into params, which as a member is destroyed only after this body,
    // so the records outlive the pairs. Candidates still listed here are those the shape test
    // never took over; entries it cleared are null, and deleting null does nothing.
    for (FaceDiff* c : candidates) delete c;
    for (FaceDiff* p : pairs) delete p;
    for (BdfFacePair* p : facePairs) delete p;
}

FaceDiff* BdfEngine::GetPair(int index) const
{
    if (index < 0 || index >= GetPairCount()) return nullptr;
    return pairs[static_cast<size_t>(index)];
}

FaceDiff* BdfEngine::MakeFaceDiff(const MILFace& face1, const MILFace& face2) const
{
    if (GetBodyDiffOptions().toleranceFaceDiff) return new FaceDiffTol(face1, face2);
    return new FaceDiff(face1, face2);
}

int BdfEngine::BoxesOverlapCallback(void*, const mil_box* a, const mil_box* b) { return boxes_overlap(a, b) ? 1 : 0; }

// The stages depend on this order, each reading the list the one before it left. A stop ends only
// the stage that asked; the following ones still run on what was collected.
bool BdfEngine::Run()
{
    SelectCandidates();
    TestShapes();
    ClassifyTopology();
    bool answer = ClassifyInteractions();
    // The edge linking's answer replaces the interaction stage's, so with sameLoopsOnly also set
    // the result is false, since LinkEdges then declines to work.
    if (GetBodyDiffOptions().compareEdges) answer = LinkEdges();
    DropUnkept();
    return answer;
}

// Classifies both sets, then tests boxes kind by kind. A stop while classifying returns 0 with no
// candidates made; a stop during the box tests keeps the candidates found so far and returns their
// number.
int BdfEngine::SelectCandidates()
{
    const BodyDiffOptions& options = GetBodyDiffOptions();
    const double tol = options.linearTolerance;
    std::vector<SideFace> first[kKindCount];
    std::vector<SideFace> second[kKindCount];

    // The face's kind and, for kinds 0 to 3, its parameter record (kept by the engine).
    auto classify = [&](const MILFace& face, SideFace& entry) {
        bool recognised = false;
        const int kind = BDiffFaceKind(face, recognised);
        // A face of a kind outside the range joins no list and so gets no candidate; without a
        // pair it later ends among the unmatched faces.
        if (kind < 0 || kind >= kKindCount) return -1;
        entry.face = face;
        if (kind <= 3) {
            BDiffSurfParams* record = nullptr;
            BDiffMakeSurfParams(face, kind, record, recognised);
            if (record) {
                // The engine owns the record, because one face can appear in many candidates that
                // all point to the same parameters.
                params.emplace_back(record);
                entry.params = record;
            }
        }
        return kind;
    };

    if (Stopped(BDIFF_NUM_BOX_CLASHING_STAGE1_CALLBACKS, faces1.GetCount())) return 0;
    for (int i = 0; i < faces1.GetCount(); ++i) {
        if (Stopped(BDIFF_BOX_CLASHING_STAGE1_CALLBACK, i)) return 0;
        SideFace entry;
        const int kind = classify(FdFaceAt(faces1, i), entry);
        if (kind >= 0) first[kind].push_back(entry);
    }
    if (Stopped(BDIFF_BOX_CLASHING_STAGE1_OVER, 0)) return 0;
    if (Stopped(BDIFF_NUM_BOX_CLASHING_STAGE2_CALLBACKS, faces2.GetCount())) return 0;
    for (int i = 0; i < faces2.GetCount(); ++i) {
        if (Stopped(BDIFF_BOX_CLASHING_STAGE2_CALLBACK, i)) return 0;
        SideFace entry;
        const MILFace face = FdFaceAt(faces2, i);
        entry.box = face.GetBox().value;
        // The first set's box is inflated by the same tolerance before the test, so the gap
        // allowed between two faces takes the tolerance from both sides.
        entry.box.inflate(tol);
        const int kind = classify(face, entry);
        if (kind >= 0) second[kind].push_back(entry);
    }
    if (Stopped(BDIFF_BOX_CLASHING_STAGE2_OVER, 0)) return 0;
    if (Stopped(BDIFF_NUM_BOX_CLASHING_STAGE3_CALLBACKS, faces1.GetCount())) return 0;

    // Counts first-set faces across all kinds and starts at 1 in the reports, unlike the two
    // earlier loops, which report from 0. Faces without a usable kind are not counted, so it may
    // end below the number announced.
    int running = 0;
    bool stopped = false;
    std::vector<int> near;
    for (int kind = 0; kind < kKindCount && !stopped; ++kind) {
        const std::vector<SideFace>& others = second[kind];
        std::unique_ptr<ClashGrid> grid;
        // Building the grid pays off only for large products: 64 by 64 faces give 4096 and still
        // use the plain loop, 65 by 64 give 4160 and use the grid.
        if (useClashIndex && !others.empty() && first[kind].size() * others.size() > 4096)
            grid = std::make_unique<ClashGrid>(others);
        for (const SideFace& f : first[kind]) {
            if (Stopped(BDIFF_BOX_CLASHING_STAGE3_CALLBACK, ++running)) {
                stopped = true;
                break;
            }
            const mil_box own = f.face.GetBox().value;
            mil_box enlarged = own;
            enlarged.inflate(tol);
            if (grid) {
                grid->Query(enlarged, near);
            } else {
                // Without a grid every index is listed in order, so one loop below serves both
                // cases.
                near.resize(others.size());
                for (size_t j = 0; j < others.size(); ++j) near[j] = static_cast<int>(j);
            }
            for (const int j : near) {
                const SideFace& g = others[static_cast<size_t>(j)];
                // The grid only proposes; this test decides, which is why extra indices from it do
                // no harm.
                if (!boxes_overlap(&enlarged, &g.box)) continue;
                FaceDiff* pair = MakeFaceDiff(f.face, g.face);
                pair->kind = kind;
                // The two boxes are not alike: box1 is the face's own box, box2 the one already
                // inflated by the tolerance.
                pair->box1 = own;
                pair->box2 = g.box;
                if (kind <= 3) {
                    pair->params1 = f.params;
                    pair->params2 = g.params;
                }
                candidates.push_back(pair);
            }
        }
    }
    // The closing event is sent only if the loop was not stopped, and the total only if the
    // closing event was not answered with a stop.
    if (!stopped && !Stopped(BDIFF_BOX_CLASHING_STAGE3_OVER, 0))
        BodyDiffReportProgress(BDIFF_NUM_BOX_CLASHING_FACE_PAIRS, static_cast<int>(candidates.size()));
    return static_cast<int>(candidates.size());
}

// Moves each candidate whose surfaces match into pairs and deletes the others. Ownership goes from
// the list to a local owner to pairs, so a pair has one owner at each moment.
void BdfEngine::TestShapes()
{
    const bool orientation = GetBodyDiffOptions().checkOrientation;
    // Each candidate leaves the list before it is tested, so that an exception deletes it once.
    size_t i = 0;
    for (; i < candidates.size(); ++i) {
        std::unique_ptr<FaceDiff> pair(candidates[i]);
        candidates[i] = nullptr;
        if (pair->SurfacesMatch(orientation)) pairs.push_back(pair.release());
        if (Stopped(BDIFF_NUM_FACE_PAIR_PROCESSED_FOR_GEOMETRY_COMPARISON, static_cast<int>(i + 1))) {
            // The current candidate is already settled, so the index steps past it before the rest
            // is deleted below.
            ++i;
            break;
        }
    }
    for (; i < candidates.size(); ++i) {
        delete candidates[i];
        candidates[i] = nullptr;
    }
    candidates.clear();
}

void BdfEngine::ClassifyTopology()
{
    geometryMatches = pairs;
    const bool sameLoopsOnly = GetBodyDiffOptions().sameLoopsOnly;
    // The index advances only when the pair stays, because DropAt moves the next pair into the
    // freed position.
    for (size_t i = 0; i < pairs.size();) {
        pairs[i]->ComputeRelation();
        if (sameLoopsOnly && pairs[i]->relation != FaceRelation::SameLoopCounts)
            DropAt(i);
        else
            ++i;
    }
}

bool BdfEngine::ClassifyInteractions()
{
    const bool compareEdges = GetBodyDiffOptions().compareEdges;
    if (Stopped(BDIFF_NUM_GEOMETRY_MATCHING_FACE_PAIRS, GetPairCount())) return false;
    for (size_t i = 0; i < pairs.size(); ++i) {
        pairs[i]->Compare();
        // Runs right after the comparison of the same pair and before LinkEdges, which passes over
        // edges that already have a record.
        if (compareEdges) pairs[i]->RecordEdgePairs();
        if (Stopped(BDIFF_NUM_FACE_PAIR_PROCESSED_FOR_INTERACTION_TYPE, static_cast<int>(i + 1))) return false;
    }
    return true;
}

// Links edges that the face pairs left without a record, going by end points alone. A first-set
// edge is tied to each still unrecorded second-set edge that touches it, and edges left over on
// either side get a one-sided record. Refuses with false under sameLoopsOnly.
bool BdfEngine::LinkEdges()
{
    if (GetBodyDiffOptions().sameLoopsOnly) return false;
    const double tol = GetBodyDiffOptions().linearTolerance;

    struct EdgeEnds {
        MILEdge edge;
        mil_position start;
        mil_position end;
    };
    // The second set's edges face by face, as the faces list them; their ends are read once.
    std::vector<EdgeEnds> seconds;
    for (int f = 0; f < faces2.GetCount(); ++f) {
        MILEntityList edges;
        FdFaceAt(faces2, f).GetEdges(edges);
        for (int e = 0; e < edges.GetCount(); ++e) {
            const MILEdge edge = FdEdgeAt(edges, e);
            seconds.push_back({edge, edge.GetStartPoint().value, edge.GetEndPoint().value});
        }
    }
    for (int f = 0; f < faces1.GetCount(); ++f) {
        MILEntityList edges;
        FdFaceAt(faces1, f).GetEdges(edges);
        for (int e = 0; e < edges.GetCount(); ++e) {
            const MILEdge edge = FdEdgeAt(edges, e);
            // Skips edges recorded during the interaction stage and edges met a second time
            // through a neighbouring face.
            if (GetEdgeDiffAttrib(edge)) continue;
            const mil_position start = edge.GetStartPoint().value;
            const mil_position end = edge.GetEndPoint().value;
            bool linked = false;
            for (const EdgeEnds& other : seconds) {
                if (GetEdgeDiffAttrib(other.edge)) continue;
                // One coinciding end is enough, in either direction, since the two edges may run
                // opposite ways. With a tolerance of 1e-4, an end 5e-5 from the other edge's start
                // links them even if their far ends differ.
                if (near_point(start, other.start, tol) || near_point(end, other.end, tol) ||
                    near_point(start, other.end, tol) || near_point(end, other.start, tol)) {
                    // The search goes on after a hit, so one first-set edge may collect several
                    // records, which CollectEdgePairs turns into separate modified pairs.
                    auto* record = new EdgeDiffRecord(edge, other.edge);
                    record->status = 1;
                    record->Attach();
                    linked = true;
                }
            }
            if (!linked) {
                // Status 2 marks an edge without a partner; the null edge on the other side tells
                // which set it belongs to.
                auto* record = new EdgeDiffRecord(edge, MILEdge());
                record->status = 2;
                record->Attach();
            }
        }
    }
    // Must follow the loop over the first set: only then is it settled which second-set edges
    // found no partner.
    for (const EdgeEnds& other : seconds) {
        if (GetEdgeDiffAttrib(other.edge)) continue;
        auto* record = new EdgeDiffRecord(MILEdge(), other.edge);
        record->status = 2;
        record->Attach();
    }
    return true;
}

void BdfEngine::DropUnkept()
{
    for (size_t i = 0; i < pairs.size();) {
        if (pairs[i]->keep)
            ++i;
        else
            DropAt(i);
    }
}

void BdfEngine::DropAt(size_t i)
{
    FaceDiff* pair = pairs[i];
    // The entry goes before the object, so pairs never names a deleted pair. No unlinking is done,
    // as Compare links pairs to faces only after Run.
    pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(i));
    delete pair;
}

void BdfEngine::AttachPairAttributes()
{
    for (FaceDiff* pair : pairs) pair->LinkToFaces();
}

// For use once pairs are linked to faces. It changes the attribute lists of both faces, so callers
// loop over a copy of the list and fetch the attribute again afterwards.
void BdfEngine::DeletePair(FaceDiff* pair)
{
    pair->UnlinkFromFaces();
    pairs.erase(std::remove(pairs.begin(), pairs.end(), pair), pairs.end());
    delete pair;
}

void BdfEngine::AddUnmatched(MILEntityList& list, const MILFace& face)
{
    // The same face can be reported both by its own pass and when a partner's pair is deleted, so
    // repeats are filtered by host pointer.
    if (face.IsNull() || list.Find(face.GetHostPtr())) return;
    list.Add(face.GetHostPtr());
}

// Works on one side at a time. A face without an attribute is unmatched, a face with one pair is
// left alone whatever its result, and a face with several keeps only its first identical pair. If
// none is identical, the face is remembered for the overlap check.
void BdfEngine::KeepIdenticalPartners(const MILEntityList& faces, bool firstSide, std::vector<MILFace>& remembered)
{
    MILEntityList& ownUnmatched = firstSide ? onlyInFirst : onlyInSecond;
    MILEntityList& otherUnmatched = firstSide ? onlyInSecond : onlyInFirst;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const MILFace face = FdFaceAt(faces, i);
        const FACEDIFF_ATTRIBUTE* attribute = GetFaceDiffAttrib(face);
        if (!attribute) {
            AddUnmatched(ownUnmatched, face);
            continue;
        }
        if (attribute->items.GetCount() < 2) continue;
        std::vector<FaceDiff*> held;
        // Copied first, because DeletePair below shortens the list being read.
        for (int j = 0; j < attribute->items.GetCount(); ++j) held.push_back(attribute->At(j));
        FaceDiff* same = nullptr;
        for (FaceDiff* pair : held)
            if (pair->result == FaceDiffResult::Same) {
                same = pair;
                break;
            }
        if (!same) {
            if (std::find(remembered.begin(), remembered.end(), face) == remembered.end()) remembered.push_back(face);
            continue;
        }
        for (FaceDiff* pair : held) {
            if (pair == same) continue;
            const MILFace other = firstSide ? pair->face2 : pair->face1;
            DeletePair(pair);
            // The partner may have lost its last pair through the deletion, and its own pass may
            // already be over, so it is checked here.
            const FACEDIFF_ATTRIBUTE* left = GetFaceDiffAttrib(other);
            if (!left || left->items.GetCount() == 0) AddUnmatched(otherUnmatched, other);
        }
    }
}

// Both sides go through the identical-partner step before any overlap check, so pairs ruled out by
// an identical partner need not be tested for overlap.
void BdfEngine::ResolveMultiplePartners()
{
    std::vector<MILFace> remembered1, remembered2;
    KeepIdenticalPartners(faces1, true, remembered1);
    KeepIdenticalPartners(faces2, false, remembered2);

    std::vector<MILFace> split1, split2;
    auto settle = [&](const std::vector<MILFace>& remembered, bool firstSide, std::vector<MILFace>& split) {
        for (const MILFace& face : remembered) {
            const FACEDIFF_ATTRIBUTE* attribute = GetFaceDiffAttrib(face);
            // The face was remembered before the other side's pass, which may have deleted pairs
            // since, so its attribute is looked up anew.
            if (!attribute) continue;
            std::vector<FaceDiff*> held;
            for (int j = 0; j < attribute->items.GetCount(); ++j) held.push_back(attribute->At(j));
            for (FaceDiff* pair : held) {
                // For example, a face with three changed partners of which one cannot overlap
                // keeps two and is then listed as split.
                if (pair->MayOverlap()) continue;
                const MILFace other = firstSide ? pair->face2 : pair->face1;
                DeletePair(pair);
                // A face whose pairs all went has no partner: it is listed as unmatched.
                const FACEDIFF_ATTRIBUTE* left = GetFaceDiffAttrib(other);
                if (!left || left->items.GetCount() == 0) AddUnmatched(firstSide ? onlyInSecond : onlyInFirst, other);
            }
            // Read again, since the deletions above may have changed or removed the attribute.
            const FACEDIFF_ATTRIBUTE* now = GetFaceDiffAttrib(face);
            const int count = now ? now->items.GetCount() : 0;
            if (count == 0) AddUnmatched(firstSide ? onlyInFirst : onlyInSecond, face);
            if (count > 1 && std::find(split.begin(), split.end(), face) == split.end()) split.push_back(face);
        }
    };
    settle(remembered1, true, split1);
    settle(remembered2, false, split2);

    if (GetBodyDiffOptions().mergeSplitFaces) {
        // The number names the side of the pieces: a split face of the first set has its related
        // faces in the second.
        MergeSplitFaces(split1, 2);
        MergeSplitFaces(split2, 1);
    }
}

// Gathers all partners of a split face and tries to build one face pair from them. When that
// fails, the single pairs stay as they are and are reported one by one.
void BdfEngine::MergeSplitFaces(const std::vector<MILFace>& split, int side)
{
    for (const MILFace& face : split) {
        const FACEDIFF_ATTRIBUTE* attribute = GetFaceDiffAttrib(face);
        if (!attribute) continue;
        BdfSplitFaceCheck check;
        check.face = face;
        check.side = side;
        for (int j = 0; j < attribute->items.GetCount(); ++j) {
            const FaceDiff* pair = attribute->At(j);
            check.AddRelatedFace(side == 2 ? pair->face2 : pair->face1);
        }
        BdfFacePair* made = nullptr;
        if (!check.BuildPair(&made) || !made) continue;
        // Marked pairs are passed over by CollectFacePairs, as the merged face pair already stands
        // for them.
        for (int j = 0; j < attribute->items.GetCount(); ++j) attribute->At(j)->merged = true;
        facePairs.push_back(made);
    }
}

void BdfEngine::PromoteMovedPairs()
{
    for (FaceDiff* pair : pairs) {
        if (pair->result != FaceDiffResult::Modified || !pair->NeighboursPaired()) continue;
        // changeKind keeps the reason although the result becomes identical. Ambiguity is asked
        // first, so an ambiguous pair whose edge counts also differ gets 1, not 2.
        if (pair->IsAmbiguous())
            pair->changeKind = 1;
        else if (pair->EdgeCountsDiffer())
            pair->changeKind = 2;
        else
            pair->changeKind = 3;
        pair->result = FaceDiffResult::Same;
    }
}

// Intersects sheet bodies made from the two faces and measures the common area against the smaller
// face. Identical pairs are exempt; any other pair either becomes modified or is split into two
// unmatched faces.
void BdfEngine::FilterByCommonArea()
{
    const double ratio = GetBodyDiffOptions().minCommonAreaRatio;
    // A copy, because DeletePair erases from pairs during the loop.
    const std::vector<FaceDiff*> held = pairs;
    for (FaceDiff* pair : held) {
        if (pair->result == FaceDiffResult::Same) continue;
        const double area1 = pair->face1.GetArea().value;
        const double area2 = pair->face2.GetArea().value;
        const MILBody sheet1 = pair->face1.CreateSheetBody();
        const MILBody sheet2 = pair->face2.CreateSheetBody();
        double common = 0.0;
        if (!sheet1.IsNull() && !sheet2.IsNull()) {
            MILEntityList pieces;
            sheet1.TryIntersect(sheet2, pieces);
            for (int i = 0; i < pieces.GetCount(); ++i) {
                double area = 0.0;
                MILBody(static_cast<IBody2*>(pieces.GetAt(i))).GetMassProperties(nullptr, nullptr, &area, nullptr, nullptr,
                                                                                   nullptr, nullptr, nullptr, nullptr,
                                                                                   nullptr);
                common += area;
            }
        }
        const double smaller = std::min(area1, area2);
        // A face without a measurable area shares nothing.
        if (smaller > 0.0 && ratio < common / smaller) {
            pair->result = FaceDiffResult::Modified;
            continue;
        }
        // The faces are held here because the pair that names them is deleted next.
        const MILFace face1 = pair->face1;
        const MILFace face2 = pair->face2;
        DeletePair(pair);
        AddUnmatched(onlyInFirst, face1);
        AddUnmatched(onlyInSecond, face2);
    }
}

// Collecting has to come before Cleanup, which removes the edge attributes that CollectEdgePairs
// reads. The answer of Run is not used, so a stopped comparison still delivers what it had
// gathered.
bool BdfEngine::Compare(BdfResult& result)
{
    Run();
    AttachPairAttributes();
    ResolveMultiplePartners();
    if (GetBodyDiffOptions().optimise) PromoteMovedPairs();
    CollectFacePairs(result);
    CollectEdgePairs(result);
    Cleanup();
    return true;
}

// Turns each identical or modified pair that was not merged into a face pair and then hands over
// the whole list. Merged face pairs were entered earlier and so come first.
void BdfEngine::CollectFacePairs(BdfResult& result)
{
    for (FaceDiff* pair : pairs) {
        if (pair->merged) continue;
        int kind = 0;
        if (pair->result == FaceDiffResult::Same)
            kind = 1;
        else if (pair->result == FaceDiffResult::Modified)
            kind = 2;
        else
            continue;
        auto* made = new BdfFacePair(kind);
        facePairs.push_back(made);
        made->AddFace1(pair->face1.GetHostPtr());
        made->AddFace2(pair->face2.GetHostPtr());
    }
    // Each face pair leaves the engine's list as it is handed over.
    for (BdfFacePair*& held : facePairs) {
        BdfFacePair* made = held;
        // Cleared before the hand-over, so that the destructor cannot delete a face pair that a
        // result list has taken.
        held = nullptr;
        if (made->kind == 1) {
            result.identicalPairs.Add(made);
        } else if (made->kind == 2) {
            made->SetSubKind(1);
            result.modifiedPairs.Add(made);
        } else {
            // No list takes it: it is nobody's unless deleted here.
            delete made;
        }
    }
    facePairs.clear();
    for (int i = 0; i < onlyInFirst.GetCount(); ++i) result.onlyInFirst.AddCounted(FdFaceAt(onlyInFirst, i).GetHostPtr());
    for (int i = 0; i < onlyInSecond.GetCount(); ++i)
        result.onlyInSecond.AddCounted(FdFaceAt(onlyInSecond, i).GetHostPtr());
}

// Reads the edge records back from the edges, each edge once even if several faces share it.
// Status 0 becomes kind 1, status 1 kind 2 and a one-sided status 2 kind 3.
void BdfEngine::CollectEdgePairs(BdfResult& result)
{
    if (!GetBodyDiffOptions().compareEdges) return;
    MILEntityList edges1, edges2;
    BdfDistinctEdges(faces1, edges1);
    BdfDistinctEdges(faces2, edges2);
    for (int i = 0; i < edges1.GetCount(); ++i) {
        const EDGEDIFF_ATTRIBUTE* attribute = GetEdgeDiffAttrib(FdEdgeAt(edges1, i));
        if (!attribute) continue;
        for (int j = 0; j < attribute->items.GetCount(); ++j) {
            const auto* record = static_cast<const EdgeDiffRecord*>(attribute->items.GetAt(j));
            if (record->status == 0 || record->status == 1) {
                auto* pair = new BdfEdgePair(record->status == 0 ? 1 : 2, 0);
                pair->AddFirstEdge(record->edge1.GetHostPtr());
                pair->AddSecondEdge(record->edge2.GetHostPtr());
                (record->status == 0 ? result.identicalEdgePairs : result.modifiedEdgePairs).Add(pair);
            } else if (record->status == 2 && !record->edge1.IsNull()) {
                auto* pair = new BdfEdgePair(3, 0);
                pair->AddFirstEdge(record->edge1.GetHostPtr());
                pair->SetSide(2);
                result.edgesOnlyInFirst.Add(pair);
            }
        }
    }
    for (int i = 0; i < edges2.GetCount(); ++i) {
        const EDGEDIFF_ATTRIBUTE* attribute = GetEdgeDiffAttrib(FdEdgeAt(edges2, i));
        if (!attribute) continue;
        for (int j = 0; j < attribute->items.GetCount(); ++j) {
            const auto* record = static_cast<const EdgeDiffRecord*>(attribute->items.GetAt(j));
            // Two-sided records were already reported from their first edge, so this pass takes
            // only those without a partner; taking the others too would list them twice.
            if (record->status != 2 || record->edge2.IsNull()) continue;
            auto* pair = new BdfEdgePair(3, 0);
            pair->AddSecondEdge(record->edge2.GetHostPtr());
            pair->SetSide(3);
            result.edgesOnlyInSecond.Add(pair);
        }
    }
}

// Attributes go first from both face sets, then each remaining pair clears the marks it set on its
// faces. The pairs themselves stay until the engine is destroyed.
void BdfEngine::Cleanup()
{
    BdfRemoveComparisonMarks(faces1);
    BdfRemoveComparisonMarks(faces2);
    for (FaceDiff* pair : pairs) pair->ClearFaceMarks();
}
