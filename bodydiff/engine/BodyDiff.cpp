/*
 * Offers the entry calls that compare bodies or face sets, in two styles. The array style goes
 * through CompareBodies or straight to RunArrays, which runs the engine, sorts its face pairs into
 * groups, cleans up and hands out new arrays; the record style goes through CompareSets,
 * RunTopology or OptimiserRun and fills or refines a BdfResult. Attribute definitions must exist
 * for as long as an operation works with marks, so apart from BodyDiffBegin and BodyDiffEnd each
 * operation holds a DefinitionScope around its work. Exceptions thrown while the engine compares
 * are turned into false or an error code.
 */
#include "bodydiff/engine/BodyDiff.h"

#include <memory>
#include <vector>

#include "MIL/Common/KMIL/MILBody.h"
#include "MIL/Common/KMIL/MILEdge.h"
#include "MIL/MDLAttribDef.h"
#include "bodydiff/engine/BdfEngine.h"
#include "bodydiff/engine/BdfEngineShared.h"
#include "bodydiff/facediff/FaceDiff.h"
#include "bodydiff/facediff/FaceDiffAttributes.h"
#include "bodydiff/facediff/FaceDiffShared.h"
#include "platform/host/IBody2.h"
#include "platform/host/IEdge.h"
#include "platform/host/IFace2.h"

namespace {

void DefineAll(const MDLEntity& entity, const char* module)
{
    if (!MILGetAttribPrefix()) MILSetAttribPrefix(module);
    DefineFaceDiffAttrib(entity);
    DefineBdfFaceDiffAttrib(entity);
    DefineEdgeDiffAttrib(entity);
    DefineEdgeResolvedAttrib(entity);
}

void ReleaseAll()
{
    ReleaseFaceDiffAttribDef();
    ReleaseEdgeDiffAttribDef();
    ReleaseBdfFaceDiffAttribDef();
    ReleaseEdgeResolvedAttribDef();
}

// Releases the definitions when it goes out of scope, on every path.
struct DefinitionScope {
    // Constructed ahead of the engine in each comparison, so the engine is destroyed while the
    // definitions still stand.
    DefinitionScope(const MDLEntity& entity, const char* module) { DefineAll(entity, module); }
    ~DefinitionScope() { ReleaseAll(); }
    DefinitionScope(const DefinitionScope&) = delete;
    DefinitionScope& operator=(const DefinitionScope&) = delete;
};

template <class T>
void Clear(int* count, T*** array)
{
    if (count) *count = 0;
    if (array) *array = nullptr;
}

// A new array of the items, each with a reference for the caller; null when there are none.
template <class T>
void HandOut(const std::vector<T*>& items, int* count, T*** array)
{
    if (count) *count = static_cast<int>(items.size());
    if (!array) return;
    *array = nullptr;
    if (items.empty()) return;
    // The caller has to release each item and free the array with delete[]. A null item keeps its
    // place, because entry i of one array belongs to entry i of its partner.
    T** out = new T*[items.size()];
    for (size_t i = 0; i < items.size(); ++i) {
        out[i] = items[i];
        if (out[i]) out[i]->AddRef();
    }
    *array = out;
}

// The entry calls fill this by position, so the field order has to match their argument order.
// Both arrays of a pair group share one count.
struct FaceOutputs {
    int* nIdentical;
    IFace2*** identical1;
    IFace2*** identical2;
    int* nModified;
    IFace2*** modified1;
    IFace2*** modified2;
    int* nOnly1;
    IFace2*** only1;
    int* nOnly2;
    IFace2*** only2;

    void Clear() const
    {
        ::Clear(nIdentical, identical1);
        ::Clear(nullptr, identical2);
        ::Clear(nModified, modified1);
        ::Clear(nullptr, modified2);
        ::Clear(nOnly1, only1);
        ::Clear(nOnly2, only2);
    }
};

struct EdgeOutputs {
    int* nIdentical;
    IEdge*** identical1;
    IEdge*** identical2;
    int* nModified;
    IEdge*** modified1;
    IEdge*** modified2;
    int* nOnly1;
    IEdge*** only1;
    int* nOnly2;
    IEdge*** only2;

    void Clear() const
    {
        ::Clear(nIdentical, identical1);
        ::Clear(nullptr, identical2);
        ::Clear(nModified, modified1);
        ::Clear(nullptr, modified2);
        ::Clear(nOnly1, only1);
        ::Clear(nOnly2, only2);
    }
};

// RunAndAttach stops after the pair attributes, so a face may keep several partners and moved
// pairs are not promoted.
enum class Passes { Full, RunAndAttach };

// Holds pointers only: sets, bodies and outputs must outlive the run. Whoever sets edges has to
// set both bodies too, as they are dereferenced without a test.
struct ArrayRun {
    const MILEntityList* set1;
    const MILEntityList* set2;
    Passes passes = Passes::Full;
    // The bodies whose edges give the edge groups (BodyDiffBodiesEx only).
    const MILBody* body1 = nullptr;
    const MILBody* body2 = nullptr;
    const EdgeOutputs* edges = nullptr;
};

std::vector<IFace2*> Faces(const MILEntityList& list)
{
    std::vector<IFace2*> faces;
    faces.reserve(static_cast<size_t>(list.GetCount()));
    // The vector takes no references; something else has to keep the faces alive.
    for (int i = 0; i < list.GetCount(); ++i) faces.push_back(static_cast<IFace2*>(list.GetAt(i)));
    return faces;
}

void ReadEdgeGroups(const MILBody& body1, const MILBody& body2, const EdgeOutputs& out)
{
    std::vector<IEdge*> identical1, identical2, modified1, modified2, only1, only2;
    MILEntityList edges1, edges2;
    body1.AllEdges(edges1);
    body2.AllEdges(edges2);
    // A record is listed by both of its edges, so pairs are read from the first body alone;
    // reading them from the second as well would report each twice. The second body supplies just
    // its own unmatched edges.
    for (int i = 0; i < edges1.GetCount(); ++i) {
        const EDGEDIFF_ATTRIBUTE* attribute = GetEdgeDiffAttrib(FdEdgeAt(edges1, i));
        if (!attribute) continue;
        for (int j = 0; j < attribute->items.GetCount(); ++j) {
            const auto* record = static_cast<const EdgeDiffRecord*>(attribute->items.GetAt(j));
            if (record->status == 0) {
                identical1.push_back(record->edge1.GetHostPtr());
                identical2.push_back(record->edge2.GetHostPtr());
            } else if (record->status == 1) {
                modified1.push_back(record->edge1.GetHostPtr());
                modified2.push_back(record->edge2.GetHostPtr());
            } else if (record->status == 2 && !record->edge1.IsNull()) {
                only1.push_back(record->edge1.GetHostPtr());
            }
        }
    }
    for (int i = 0; i < edges2.GetCount(); ++i) {
        const EDGEDIFF_ATTRIBUTE* attribute = GetEdgeDiffAttrib(FdEdgeAt(edges2, i));
        if (!attribute) continue;
        for (int j = 0; j < attribute->items.GetCount(); ++j) {
            const auto* record = static_cast<const EdgeDiffRecord*>(attribute->items.GetAt(j));
            if (record->status == 2 && !record->edge2.IsNull()) only2.push_back(record->edge2.GetHostPtr());
        }
    }
    HandOut(identical1, out.nIdentical, out.identical1);
    HandOut(identical2, nullptr, out.identical2);
    HandOut(modified1, out.nModified, out.modified1);
    HandOut(modified2, nullptr, out.modified2);
    HandOut(only1, out.nOnly1, out.only1);
    HandOut(only2, out.nOnly2, out.only2);
}

// The engine over the two sets, its passes, the classification into groups and the cleanup.
// False after an exception in the passes; the marks are gone either way.
bool RunArrays(const ArrayRun& run, const FaceOutputs& out)
{
    std::vector<IFace2*> first = Faces(*run.set1);
    std::vector<IFace2*> second = Faces(*run.set2);
    BdfEngine engine(first.data(), static_cast<int>(first.size()), second.data(), static_cast<int>(second.size()));
    try {
        engine.Run();
        engine.AttachPairAttributes();
        if (run.passes == Passes::Full) {
            engine.ResolveMultiplePartners();
            if (GetBodyDiffOptions().optimise) engine.PromoteMovedPairs();
        }
    } catch (...) {
        // A second exception from the clean-up must not escape, since callers expect false; their
        // outputs were cleared beforehand and stay empty.
        try {
            engine.Cleanup();
        } catch (...) {
        }
        return false;
    }

    std::vector<IFace2*> identical1, identical2, modified1, modified2, only1, only2;
    MILEntityList remaining1, remaining2;
    // Working copies without references: they must be emptied with ClearNoRelease before they go
    // out of scope, or their destructors would release references never taken.
    remaining1.CopyNoRef(*run.set1);
    remaining2.CopyNoRef(*run.set2);
    MILEntityList identicalFirst, identicalSecond;
    for (int i = 0; i < engine.GetPairCount(); ++i) {
        const FaceDiff* pair = engine.GetPair(i);
        // Identical pairs are taken in a pass of their own so that they win over modified ones
        // whatever the engine's order.
        if (pair->result != FaceDiffResult::Same) continue;
        identical1.push_back(pair->face1.GetHostPtr());
        identical2.push_back(pair->face2.GetHostPtr());
        identicalFirst.AddNoRef(pair->face1.GetHostPtr());
        identicalSecond.AddNoRef(pair->face2.GetHostPtr());
        remaining1.RemoveNoRelease(pair->face1.GetHostPtr());
        remaining2.RemoveNoRelease(pair->face2.GetHostPtr());
    }
    for (int i = 0; i < engine.GetPairCount(); ++i) {
        const FaceDiff* pair = engine.GetPair(i);
        if (pair->result != FaceDiffResult::Modified) continue;
        // If face A is the same as X and also modified against Y, A and X are identical and the
        // pair with Y is dropped. Y then stays in remaining2 and is reported as only in the second
        // set, unless another pair takes it.
        if (identicalFirst.Find(pair->face1.GetHostPtr()) || identicalSecond.Find(pair->face2.GetHostPtr())) continue;
        modified1.push_back(pair->face1.GetHostPtr());
        modified2.push_back(pair->face2.GetHostPtr());
        // Removes every occurrence; for a face already taken out by an earlier pair the loop ends
        // at once.
        while (remaining1.RemoveNoRelease(pair->face1.GetHostPtr())) {
        }
        while (remaining2.RemoveNoRelease(pair->face2.GetHostPtr())) {
        }
    }
    only1 = Faces(remaining1);
    only2 = Faces(remaining2);
    remaining1.ClearNoRelease();
    remaining2.ClearNoRelease();
    identicalFirst.ClearNoRelease();
    identicalSecond.ClearNoRelease();

    // Edge groups live in records on the edges, so they have to be read before Cleanup takes the
    // marks away.
    if (run.edges) {
        if (GetBodyDiffOptions().compareEdges)
            ReadEdgeGroups(*run.body1, *run.body2, *run.edges);
        else
            run.edges->Clear();
    }
    try {
        engine.Cleanup();
    } catch (...) {
        // The groups are read; a failed cleanup changes none of them.
    }
    HandOut(identical1, out.nIdentical, out.identical1);
    HandOut(identical2, nullptr, out.identical2);
    HandOut(modified1, out.nModified, out.modified1);
    HandOut(modified2, nullptr, out.modified2);
    HandOut(only1, out.nOnly1, out.only1);
    HandOut(only2, out.nOnly2, out.only2);
    return true;
}

// Earlier marks on the bodies are taken off their entities; the objects are not deleted.
void RemoveEarlierMarks(const MILBody& body)
{
    RemoveFaceDiffAttribs(body, false);
    RemoveEdgeResolvedAttribs(body, false);
    MILEntityList faces;
    body.AllFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i) RemoveBdfFaceDiffAttrib(FdFaceAt(faces, i), false);
    RemoveEdgeDiffAttribs(body, false);
}

bool CompareBodies(IBody2* b1, IBody2* b2, const FaceOutputs& out, const EdgeOutputs* edges, bool removeMarks)
{
    // Cleared before the first test, so the caller finds zero counts and null arrays after any
    // early return.
    out.Clear();
    if (edges) edges->Clear();
    if (!b1 || !b2) return false;
    const MILBody body1(b1), body2(b2);
    const MILFace first = body1.GetFirstFace();
    if (first.IsNull()) return false;
    DefinitionScope definitions(first.Entity(), "BodyDiff");
    if (removeMarks) {
        RemoveEarlierMarks(body1);
        RemoveEarlierMarks(body2);
    }
    MILEntityList set1, set2;
    body1.AllFaces(set1);
    body2.AllFaces(set2);
    ArrayRun run{&set1, &set2};
    run.body1 = &body1;
    run.body2 = &body2;
    run.edges = edges;
    return RunArrays(run, out);
}

// Null entries are dropped, so the list may be shorter than count, and a null array gives an empty
// list. With count 3 and faces A, null, B the list holds two.
MILEntityList ListOf(int count, IFace2** faces)
{
    MILEntityList list;
    for (int i = 0; faces && i < count; ++i)
        if (faces[i]) list.Add(faces[i]);
    return list;
}

Outcome CompareSets(const MILEntityList& set1, const MILEntityList& set2, const MDLEntity& entity, BdfResult& result,
                    const BodyDiffOptions& options)
{
    DefinitionScope definitions(entity, "BodyDiff");
    // The options do not travel with the engine's constructor, so they have to be set before
    // Compare runs.
    BodyDiffSetOptions(options.linearTolerance, options.angularTolerance, options.checkOrientation, options.sameLoopsOnly,
                       options.compareEdges, options.optimise, false, options.minCommonAreaRatio);
    std::vector<IFace2*> first = Faces(set1);
    std::vector<IFace2*> second = Faces(set2);
    BdfEngine engine(first.data(), static_cast<int>(first.size()), second.data(), static_cast<int>(second.size()));
    try {
        engine.Compare(result);
    } catch (...) {
        try {
            engine.Cleanup();
        } catch (...) {
        }
        return Outcome(BDF_ERROR_exception);
    }
    return Outcome();
}

// The face through which a record's operations make their definitions.
MILFace FirstFaceOf(const BdfResult& result)
{
    // Just the first pair of each list is looked at, then the unmatched faces of the first body.
    // Without any of these the result is a null face, and the callers define through an empty
    // MDLEntity instead.
    for (const BdfFacePairList* list : {&result.identicalPairs, &result.modifiedPairs})
        if (list->GetCount() > 0 && list->GetAt(0)->faces1.GetCount() > 0)
            return MILFace(list->GetAt(0)->faces1.GetAt(0));
    if (result.onlyInFirst.GetCount() > 0) return MILFace(result.onlyInFirst.GetAt(0));
    return MILFace();
}

Outcome RunTopology(const MILFace& face, BdfResult& result, const BdfTopoDiffControl& settings)
{
    // Working on a copy keeps the caller's settings constant and the run's pair lists private. The
    // control is declared first and so destroyed last; pairs left after an exception are deleted
    // when Run has already taken the marks off the faces.
    std::unique_ptr<BdfTopoDiffControl> control(new (std::nothrow) BdfTopoDiffControl(settings));
    if (!control) return Outcome(BDF_ERROR_general_error);
    DefinitionScope definitions(face.IsNull() ? MDLEntity() : face.Entity(), "TopoDiff");
    try {
        control->Run(result);
    } catch (...) {
        return Outcome(BDF_ERROR_exception);
    }
    return Outcome();
}

}  // namespace

// Unlike a DefinitionScope, these definitions last beyond the return and need a BodyDiffEnd to
// release them. The prefix counts only if none is set yet.
bool BodyDiffBegin(IEntity* entity, const char* prefix)
{
    if (!MILGetAttribPrefix()) MILSetAttribPrefix(prefix);
    const MDLEntity held(entity);
    DefineFaceDiffAttrib(held);
    DefineBdfFaceDiffAttrib(held);
    DefineEdgeDiffAttrib(held);
    DefineEdgeResolvedAttrib(held);
    return true;
}

bool BodyDiffEnd()
{
    ReleaseAll();
    return true;
}

bool BodyDiffBodies(IBody2* body1, IBody2* body2, int* nIdentical, IFace2*** identical1, IFace2*** identical2,
                    int* nModified, IFace2*** modified1, IFace2*** modified2, int* nOnly1, IFace2*** only1, int* nOnly2,
                    IFace2*** only2)
{
    const FaceOutputs out{nIdentical, identical1, identical2, nModified, modified1, modified2, nOnly1, only1, nOnly2, only2};
    // Without edge outputs the edge groups are not read, and marks from earlier comparisons are
    // taken off both bodies first.
    return CompareBodies(body1, body2, out, nullptr, true);
}

bool BodyDiffBodiesEx(IBody2* body1, IBody2* body2, int* nIdentical, IFace2*** identical1, IFace2*** identical2,
                      int* nModified, IFace2*** modified1, IFace2*** modified2, int* nOnly1, IFace2*** only1,
                      int* nOnly2, IFace2*** only2, int* nIdenticalEdges, IEdge*** identicalEdges1,
                      IEdge*** identicalEdges2, int* nModifiedEdges, IEdge*** modifiedEdges1,
                      IEdge*** modifiedEdges2, int* nEdgesOnly1, IEdge*** edgesOnly1, int* nEdgesOnly2,
                      IEdge*** edgesOnly2)
{
    const FaceOutputs out{nIdentical, identical1, identical2, nModified, modified1, modified2, nOnly1, only1, nOnly2, only2};
    const EdgeOutputs edges{nIdenticalEdges, identicalEdges1, identicalEdges2, nModifiedEdges, modifiedEdges1,
                            modifiedEdges2,  nEdgesOnly1,     edgesOnly1,      nEdgesOnly2,    edgesOnly2};
    // Earlier marks stay on the bodies here, in contrast to BodyDiffBodies.
    return CompareBodies(body1, body2, out, &edges, false);
}

bool BodyDiffFaces(int count1, IFace2** faces1, int count2, IFace2** faces2, int* nIdentical, IFace2*** identical1,
                   IFace2*** identical2, int* nModified, IFace2*** modified1, IFace2*** modified2, int* nOnly1,
                   IFace2*** only1, int* nOnly2, IFace2*** only2)
{
    const FaceOutputs out{nIdentical, identical1, identical2, nModified, modified1, modified2, nOnly1, only1, nOnly2, only2};
    out.Clear();
    // The first entry must not be null because the definitions are made through it; nulls further
    // on are dropped by ListOf.
    if (count1 <= 0 || count2 <= 0 || !faces1 || !faces2 || !faces1[0]) return false;
    DefinitionScope definitions(MILFace(faces1[0]).Entity(), "BodyDiff");
    const MILEntityList set1 = ListOf(count1, faces1);
    const MILEntityList set2 = ListOf(count2, faces2);
    return RunArrays(ArrayRun{&set1, &set2}, out);
}

bool BodyDiffBodyFaces(IBody2* body, int n, IFace2*** faces, int* nIdentical, IFace2*** identical1,
                       IFace2*** identical2, int* nModified, IFace2*** modified1, IFace2*** modified2, int* nOnly1,
                       IFace2*** only1, int* nOnly2, IFace2*** only2)
{
    const FaceOutputs out{nIdentical, identical1, identical2, nModified, modified1, modified2, nOnly1, only1, nOnly2, only2};
    out.Clear();
    // The parameter faces is the address of an array, which is only read; nothing is stored back
    // through it.
    if (!body || n <= 0 || !faces || !*faces) return false;
    const MILBody held(body);
    const MILFace first = held.GetFirstFace();
    if (first.IsNull()) return false;
    DefinitionScope definitions(first.Entity(), "BodyDiff");
    MILEntityList set1;
    held.AllFaces(set1);
    const MILEntityList set2 = ListOf(n, *faces);
    ArrayRun run{&set1, &set2};
    run.passes = Passes::RunAndAttach;
    return RunArrays(run, out);
}

Outcome BdfCompareBodies(IBody2* body1, IBody2* body2, BdfResult& result, BodyDiffOptions options)
{
    // Here a null body or a first body without faces is an error, and result is left untouched.
    if (!body1 || !body2) return Outcome(BDF_ERROR_general_error);
    const MILBody first(body1), second(body2);
    const MILFace face = first.GetFirstFace();
    if (face.IsNull()) return Outcome(BDF_ERROR_general_error);
    MILEntityList set1, set2;
    first.AllFaces(set1);
    second.AllFaces(set2);
    return CompareSets(set1, set2, face.Entity(), result, options);
}

Outcome BdfCompareFaces(int count1, IFace2** faces1, int count2, IFace2** faces2, BdfResult& result,
                        BodyDiffOptions options)
{
    // Tested ahead of the pointers: an empty side is a success that leaves the record as it was,
    // even with null arrays.
    if (count1 <= 0 || count2 <= 0) return Outcome();
    if (!faces1 || !faces2 || !faces1[0]) return Outcome(BDF_ERROR_general_error);
    const MILEntityList set1 = ListOf(count1, faces1);
    const MILEntityList set2 = ListOf(count2, faces2);
    return CompareSets(set1, set2, MILFace(faces1[0]).Entity(), result, options);
}

Outcome TopoDiffBody(IBody2* body, void*, BdfResult& result, const BdfTopoDiffControl& settings)
{
    // A missing body is accepted: the record alone decides what is compared, and the body merely
    // supplies the face for the definitions.
    const MILFace face = body ? MILBody(body).GetFirstFace() : MILFace();
    return RunTopology(face, result, settings);
}

Outcome TopoDiffRun(BdfResult& result, const BdfTopoDiffControl& settings)
{
    return RunTopology(FirstFaceOf(result), result, settings);
}

Outcome OptimiserRun(BdfResult& result, BodyDiffOptions)
{
    const MILFace face = FirstFaceOf(result);
    DefinitionScope definitions(face.IsNull() ? MDLEntity() : face.Entity(), "Optimiser");
    try {
        // IsSurroundedByMatches reads these marks; without them every neighbour would look
        // unmatched and no pair with neighbours would move.
        BdfMarkResult(result);
        // The index advances only when the pair stays. After moving the pair at index 1 of three,
        // the former index 2 stands at 1 and is tested next.
        for (int i = 0; i < result.modifiedPairs.GetCount();) {
            BdfFacePair* pair = result.modifiedPairs.GetAt(i);
            if (!pair->IsSurroundedByMatches()) {
                ++i;
                continue;
            }
            result.modifiedPairs.RemoveAt(i);
            result.identicalPairs.Add(pair);
        }
        BdfUnmarkResult(result);
    } catch (...) {
        // The marks must come off after a failure as well; a further exception in doing so is
        // swallowed to keep the error code.
        try {
            BdfUnmarkResult(result);
        } catch (...) {
        }
        return Outcome(BDF_ERROR_exception);
    }
    return Outcome();
}
