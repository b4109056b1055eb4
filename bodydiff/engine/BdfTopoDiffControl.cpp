/*
 * Grows pairs outward from faces already matched. BdfMarkResult turns a result record into marks
 * on the faces, and the later steps read those marks: a mark listing a pair means matched, an
 * empty one unmatched, and a face without a mark takes no part. Run repeats PropagatePass, first
 * for faces with a single candidate and then also for those with several, before CollectPairs
 * moves the accepted pairs into the record and ClassifyChanges describes them. Marks hold bare
 * pointers to pairs, so they have to come off before a pair is deleted.
 */
#include "bodydiff/engine/BdfTopoDiffControl.h"

#include <algorithm>
#include <memory>

#include "bodydiff/BDiffSurfParams.h"
#include "bodydiff/BdfFacePair.h"
#include "bodydiff/engine/BdfEngineShared.h"
#include "bodydiff/facediff/FaceDiffAttributes.h"
#include "bodydiff/results/BdfFacepairChangeInfo.h"

namespace {

template <class Visit>
void ForEachPairFace(const BdfFacePair* pair, Visit&& visit)
{
    for (const BdfFaceList* side : {&pair->faces1, &pair->faces2})
        for (int i = 0; i < side->GetCount(); ++i) visit(MILFace(side->GetAt(i)));
}

template <class Visit>
void ForEachResultFace(const BdfResult& result, bool withTopology, Visit&& visit)
{
    const BdfFacePairList* lists[] = {&result.identicalPairs, &result.modifiedPairs, &result.topologyPairs};
    for (const BdfFacePairList* list : lists) {
        if (list == &result.topologyPairs && !withTopology) continue;
        for (int i = 0; i < list->GetCount(); ++i) ForEachPairFace(list->GetAt(i), visit);
    }
}

// A null pair leaves an existing mark as it is and otherwise attaches an empty one, which is what
// IsUnmatched looks for. A face in two pairs ends with one mark listing both.
void MarkWith(const MILFace& face, BdfFacePair* pair)
{
    if (face.IsNull()) return;
    if (BDF_FACEDIFF_ATTRIBUTE* mark = GetBdfFaceDiffAttrib(face)) {
        if (pair) mark->Add(pair);
        return;
    }
    AttachBdfFaceDiffAttrib(face, pair);
}

// Null faces come from co-edges without a partner; answering null here lets IsUnmatched and
// FirstPairOf take BdfNeighbours results unchecked.
BDF_FACEDIFF_ATTRIBUTE* MarkOf(const MILFace& face) { return face.IsNull() ? nullptr : GetBdfFaceDiffAttrib(face); }

bool IsUnmatched(const MILFace& face)
{
    const BDF_FACEDIFF_ATTRIBUTE* mark = MarkOf(face);
    return mark && mark->items.GetCount() == 0;
}

const BdfFacePair* FirstPairOf(const MILFace& face)
{
    const BDF_FACEDIFF_ATTRIBUTE* mark = MarkOf(face);
    if (!mark || mark->items.GetCount() == 0) return nullptr;
    return static_cast<const BdfFacePair*>(mark->items.GetAt(0));
}

// The face on the other side of the face's first pair.
MILFace CounterpartOf(const MILFace& face)
{
    const BdfFacePair* pair = FirstPairOf(face);
    if (!pair) return MILFace();
    const bool onSecondSide = pair->faces2.Find(face.GetHostPtr());
    const BdfFaceList& other = onSecondSide ? pair->faces1 : pair->faces2;
    return other.GetCount() > 0 ? MILFace(other.GetAt(0)) : MILFace();
}

int KindOf(const MILFace& face, bool& recognised)
{
    recognised = false;
    return BDiffFaceKind(face, recognised);
}

std::unique_ptr<BDiffSurfParams> RecordOf(const MILFace& face, int& kind)
{
    bool recognised = false;
    kind = KindOf(face, recognised);
    BDiffSurfParams* record = nullptr;
    BDiffMakeSurfParams(face, kind, record, recognised);
    return std::unique_ptr<BDiffSurfParams>(record);
}

}  // namespace

void BdfMarkResult(const BdfResult& result)
{
    for (const BdfFacePairList* list : {&result.identicalPairs, &result.modifiedPairs})
        for (int i = 0; i < list->GetCount(); ++i) {
            BdfFacePair* pair = list->GetAt(i);
            ForEachPairFace(pair, [&](const MILFace& face) { MarkWith(face, pair); });
        }
    for (const BdfFaceList* list : {&result.onlyInFirst, &result.onlyInSecond})
        for (int i = 0; i < list->GetCount(); ++i) MarkWith(MILFace(list->GetAt(i)), nullptr);
}

void BdfUnmarkResult(const BdfResult& result)
{
    // Topology pairs are included because CollectPairs takes their faces out of onlyInFirst and
    // onlyInSecond; their marks would otherwise stay behind. A face in two pairs is visited twice,
    // so the removal has to cope with a face already cleared.
    ForEachResultFace(result, true, [](const MILFace& face) { RemoveBdfFaceDiffAttrib(face, true); });
    for (const BdfFaceList* list : {&result.onlyInFirst, &result.onlyInSecond})
        for (int i = 0; i < list->GetCount(); ++i) RemoveBdfFaceDiffAttrib(MILFace(list->GetAt(i)), true);
}

// The pair lists stay empty in the copy, since two controls owning the same pairs would delete
// them twice.
BdfTopoDiffControl::BdfTopoDiffControl(const BdfTopoDiffControl& settings)
    : enabled(settings.enabled), acceptKindChange(settings.acceptKindChange)
{
}

BdfTopoDiffControl::~BdfTopoDiffControl()
{
    for (BdfFacePair* pair : m_made) delete pair;
}

bool BdfTopoDiffControl::Run(BdfResult& result)
{
    if (!enabled) return false;
    m_made.clear();
    m_added.clear();
    BdfMarkResult(result);
    try {
        // Each successful pass uses up at least one unmatched face, so the loop ends; three
        // unmatched faces allow at most three successful passes and one that makes nothing.
        while (PropagatePass(result, false)) {
        }
        // Faces tried without success carry mark 1 and would be skipped, so they are opened again
        // for the phase that resolves several candidates.
        for (int i = 0; i < result.onlyInFirst.GetCount(); ++i) {
            BDF_FACEDIFF_ATTRIBUTE* mark = MarkOf(MILFace(result.onlyInFirst.GetAt(i)));
            if (mark && mark->items.GetCount() == 0) mark->mark = 0;
        }
        while (PropagatePass(result, true)) {
        }
        CollectPairs(result);
        ClassifyChanges();
    } catch (...) {
        // The marks list pairs that are deleted below: no face may keep them.
        BdfUnmarkResult(result);
        for (const BdfFacePair* pair : m_made) ForEachPairFace(pair, [](const MILFace& face) { RemoveBdfFaceDiffAttrib(face, true); });
        throw;
    }
    BdfUnmarkResult(result);
    return true;
}

bool BdfTopoDiffControl::PropagatePass(BdfResult& result, bool resolve)
{
    bool made = false;
    for (int i = 0; i < result.onlyInFirst.GetCount(); ++i) {
        const MILFace f(result.onlyInFirst.GetAt(i));
        BDF_FACEDIFF_ATTRIBUTE* mark = MarkOf(f);
        if (!mark || mark->items.GetCount() != 0 || mark->mark != 0) continue;
        // Set before the attempt, so a face that fails is not tried again until a new pair beside
        // it resets the mark. A neighbour further down the list is then taken in this same pass,
        // an earlier one in the next.
        mark->mark = 1;
        std::vector<MILFace> candidates = Candidates(f);
        if (candidates.size() > 1 && resolve) ResolveAmbiguity(f, candidates);
        if (candidates.size() == 1 && TryPairFaces(f, candidates[0])) made = true;
    }
    return made;
}

std::vector<MILFace> BdfTopoDiffControl::Candidates(const MILFace& face) const
{
    std::vector<MILFace> counterparts;
    for (const MILFace& neighbour : BdfNeighbours(face)) {
        if (!FirstPairOf(neighbour)) continue;
        const MILFace counterpart = CounterpartOf(neighbour);
        if (!counterpart.IsNull()) counterparts.push_back(counterpart);
    }
    std::vector<MILFace> candidates;
    if (counterparts.empty()) return candidates;
    std::vector<std::vector<MILFace>> around;
    around.reserve(counterparts.size());
    for (const MILFace& counterpart : counterparts) {
        std::vector<MILFace> unmatched;
        for (const MILFace& n : BdfNeighbours(counterpart))
            if (IsUnmatched(n)) unmatched.push_back(n);
        around.push_back(std::move(unmatched));
    }
    // Only faces around the first counterpart can be shared by all. With unmatched faces A, B
    // around the first and B, C around the second, A fails at k = 1 and B alone remains.
    for (const MILFace& c : around.front()) {
        if (std::find(candidates.begin(), candidates.end(), c) != candidates.end()) continue;
        bool everywhere = true;
        for (size_t k = 1; k < around.size() && everywhere; ++k)
            everywhere = std::find(around[k].begin(), around[k].end(), c) != around[k].end();
        if (everywhere) candidates.push_back(c);
    }
    return candidates;
}

bool BdfTopoDiffControl::TryPairFaces(const MILFace& f, const MILFace& g)
{
    // The pairing must hold in both directions: f has to be the single candidate seen from g.
    // Ambiguity on this side is resolved in either phase.
    std::vector<MILFace> back = Candidates(g);
    if (back.size() > 1) ResolveAmbiguity(g, back);
    if (back.size() != 1 || back[0] != f) return false;

    auto* pair = new BdfFacePair(3);
    m_made.push_back(pair);
    pair->AddFace1(f.GetHostPtr());
    pair->AddFace2(g.GetHostPtr());
    MarkWith(f, pair);
    MarkWith(g, pair);
    // The new pair may decide faces the pass already gave up on.
    for (const MILFace& n : BdfNeighbours(f))
        if (IsUnmatched(n)) MarkOf(n)->mark = 0;
    return true;
}

void BdfTopoDiffControl::ResolveAmbiguity(const MILFace& face, std::vector<MILFace>& candidates) const
{
    bool recognised = false;
    const int kind = KindOf(face, recognised);
    struct Entry {
        MILFace face;
        int kind;
    };
    std::vector<Entry> list;
    for (const MILFace& c : candidates) {
        bool r = false;
        list.push_back({c, KindOf(c, r)});
    }
    auto store = [&](const std::vector<Entry>& from) {
        candidates.clear();
        for (const Entry& e : from) candidates.push_back(e.face);
    };

    std::vector<Entry> sameKind;
    for (const Entry& e : list)
        if (e.kind == kind) sameKind.push_back(e);
    // A single candidate of the face's own kind wins without a look at size or position; with
    // none, the candidates of other kinds stay in.
    if (sameKind.size() == 1) return store(sameKind);
    if (!sameKind.empty()) list = sameKind;

    int ownKind = kind;
    const std::unique_ptr<BDiffSurfParams> own = RecordOf(face, ownKind);
    std::vector<std::unique_ptr<BDiffSurfParams>> records;
    for (Entry& e : list) {
        int k = e.kind;
        records.push_back(RecordOf(e.face, k));
    }
    // A candidate of another kind has no parameters comparable with the face's: its record is
    // passed as none, which every test accepts.
    auto ownFor = [&](const Entry& e) { return e.kind == kind ? own.get() : nullptr; };

    std::vector<size_t> remaining(list.size());
    for (size_t i = 0; i < list.size(); ++i) remaining[i] = i;
    std::vector<size_t> oriented;
    for (size_t i : remaining)
        if (BDiffSameOrientation(list[i].kind, ownFor(list[i]), records[i].get())) oriented.push_back(i);
    // A test that rejects everybody is ignored rather than emptying the list. Of three candidates,
    // one with the same orientation ends the narrowing; with two or none, the size test follows on
    // those two or on all three.
    if (!oriented.empty()) remaining = oriented;
    if (oriented.size() != 1) {
        std::vector<size_t> sized;
        for (size_t i : remaining)
            if (BDiffSameSize(list[i].kind, ownFor(list[i]), records[i].get())) sized.push_back(i);
        if (!sized.empty()) remaining = sized;
    }
    std::vector<Entry> narrowed;
    for (size_t i : remaining) narrowed.push_back(list[i]);
    if (narrowed.size() == 1) return store(narrowed);

    const mil_box box = face.GetBox().value;
    std::vector<std::pair<Entry, mil_box>> overlapping;
    for (const Entry& e : narrowed) {
        const mil_box other = e.face.GetBox().value;
        // Unlike the earlier tests, this one may leave no candidate at all, and then no pair is
        // made from this attempt.
        if (boxes_overlap(&other, &box)) overlapping.push_back({e, other});
    }
    if (overlapping.size() > 1) {
        size_t best = 0;
        double bestRatio = -1.0;
        for (size_t i = 0; i < overlapping.size(); ++i) {
            // The shared volume is measured against the candidate's box: 2 of 8 gives 0.25 and
            // loses to 2 of 4 with 0.5. Boxes without volume count as 0, and starting at -1 lets
            // the first one still win; ties keep the earlier candidate.
            const mil_box common = intersect(&overlapping[i].second, &box);
            const double volume = BDiffBoxVolume(overlapping[i].second);
            const double ratio = volume > 0.0 ? BDiffBoxVolume(common) / volume : 0.0;
            if (ratio > bestRatio) {
                bestRatio = ratio;
                best = i;
            }
        }
        overlapping = {overlapping[best]};
    }
    candidates.clear();
    for (const auto& [e, b] : overlapping) candidates.push_back(e.face);
}

void BdfTopoDiffControl::CollectPairs(BdfResult& result)
{
    std::vector<MILFace> firsts;
    for (int i = 0; i < result.onlyInFirst.GetCount(); ++i) firsts.emplace_back(result.onlyInFirst.GetAt(i));
    for (const MILFace& f : firsts) {
        BDF_FACEDIFF_ATTRIBUTE* mark = MarkOf(f);
        if (!mark || mark->items.GetCount() == 0) continue;
        auto* pair = static_cast<BdfFacePair*>(mark->items.GetAt(0));
        IFace2* second = nullptr;
        pair->GetFace2(second);
        const MILFace g(second);
        bool r1 = false, r2 = false;
        // Kinds are compared after propagation has ended, so a pair refused here may already have
        // helped its neighbours to theirs. The refused pair leaves both marks before it is
        // deleted, and its faces stay in the unmatched lists.
        if (!acceptKindChange && KindOf(f, r1) != KindOf(g, r2)) {
            for (const MILFace& face : {f, g})
                if (BDF_FACEDIFF_ATTRIBUTE* m = MarkOf(face)) m->items.RemoveNoRelease(pair);
            m_made.erase(std::remove(m_made.begin(), m_made.end(), pair), m_made.end());
            delete pair;
            continue;
        }
        pair->SetSubKind(2);
        result.topologyPairs.Add(pair);
        // The record holds the pair from here on, so the destructor must not find it in m_made.
        m_made.erase(std::remove(m_made.begin(), m_made.end(), pair), m_made.end());
        m_added.push_back(pair);
        result.onlyInFirst.Remove(f.GetHostPtr());
        result.onlyInSecond.Remove(g.GetHostPtr());
    }
}

void BdfTopoDiffControl::ClassifyChanges()
{
    for (BdfFacePair* pair : m_added) {
        IFace2* first = nullptr;
        IFace2* second = nullptr;
        pair->GetFace1(first);
        pair->GetFace2(second);
        const MILFace f(first), g(second);
        int kindF = 5, kindG = 5;
        const std::unique_ptr<BDiffSurfParams> a = RecordOf(f, kindF);
        const std::unique_ptr<BDiffSurfParams> b = RecordOf(g, kindG);
        // Parameters of different kinds cannot be compared, so the geometry change is the only
        // entry added.
        if (kindF != kindG) {
            pair->changes.Add(new BdfFacepairGeometryChange());
            continue;
        }
        const int before = pair->changes.GetCount();
        if (!BDiffSameSize(kindF, a.get(), b.get())) pair->changes.Add(new BdfFacepairRadiusChange());
        if (!BDiffSameOrientation(kindF, a.get(), b.get())) pair->changes.Add(new BdfFacepairRotationalChange());
        const mil_box boxF = f.GetBox().value;
        const mil_box boxG = g.GetBox().value;
        // Every pair leaves with at least one change: same size, same orientation and overlapping
        // boxes still count as moved, whereas a different size with overlapping boxes adds nothing
        // here.
        if (!boxes_overlap(&boxF, &boxG) || pair->changes.GetCount() == before)
            pair->changes.Add(new BdfFacepairTranslationalChange());
    }
}
