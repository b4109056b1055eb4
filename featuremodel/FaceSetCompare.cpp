// The face comparisons of the feature readers, on the body comparison engine.
#include <vector>

#include "bodydiff/BodyDiffOptions.h"
#include "bodydiff/engine/BodyDiff.h"
#include "featuremodel/EntityCompare.h"
#include "platform/com/ComBase.h"
#include "platform/host/IBody2.h"
#include "platform/host/IFace2.h"

namespace {

using halvory::com::ComPtr;

// The host faces behind the pointers, with a reference each; false when one is null or no face.
bool AsHostFaces(int count, IFace** faces, std::vector<ComPtr<IFace2>>& out)
{
    // Stops at the first null or non-face entry, and the faces gathered before it stay in `out`.
    // The callers drop both lists on a false answer, so the partial result does no harm there.
    for (int i = 0; i < count; ++i) {
        ComPtr<IFace2> face;
        if (!faces[i] || FAILED(faces[i]->QueryInterface(IID_OF(IFace2), reinterpret_cast<void**>(face.Put()))) || !face)
            return false;
        // The vector's copy takes its own reference, as `face` gives up its own at the end of each
        // pass.
        out.push_back(face);
    }
    return true;
}

// The groups of one comparison; releases what it was handed.
struct FaceSetGroups {
    // Identical and modified faces come in pairs, one array per side under one shared count; the
    // faces found on one side alone have a count for each side.
    int nIdentical = 0, nModified = 0, nOnly1 = 0, nOnly2 = 0;
    IFace2 **identical1 = nullptr, **identical2 = nullptr, **modified1 = nullptr, **modified2 = nullptr;
    IFace2 **only1 = nullptr, **only2 = nullptr;
    ~FaceSetGroups()
    {
        Free(identical1, nIdentical);
        Free(identical2, nIdentical);
        Free(modified1, nModified);
        Free(modified2, nModified);
        Free(only1, nOnly1);
        Free(only2, nOnly2);
    }
    // Drops one reference per non-null entry, then the array itself, so arrays must come from
    // `new[]`. A null array is accepted whatever its count.
    static void Free(IFace2** array, int count)
    {
        for (int i = 0; array && i < count; ++i)
            if (array[i])
                array[i]->Release();
        delete[] array;
    }
};

// Every face of each list's bodies, in the host's order, with a reference each.
void CollectBodyFaces(QMFpArray<IBody2*>& bodies, std::vector<ComPtr<IFace2>>& faces)
{
    for (IBody2* body : bodies) {
        if (!body)
            continue;
        ComPtr<IFace2> face;
        body->IGetFirstFace(face.Put());
        // A host that keeps answering faces is not followed for ever.
        for (long n = 0; face && n < (1L << 20); ++n) {
            faces.push_back(face);
            // `next` starts empty on each pass, so a host that hands out nothing after the last
            // face leaves it null and ends the loop.
            ComPtr<IFace2> next;
            face->IGetNextFace(next.Put());
            face = next;
        }
    }
}

// Two empty sets match and unequal sizes do not, both settled without running the engine. The raw
// pointers are borrowed from `a` and `b`, which hold the references during the call.
bool SameHostFaceSets(std::vector<ComPtr<IFace2>>& a, std::vector<ComPtr<IFace2>>& b)
{
    if (a.size() != b.size())
        return false;
    if (a.empty())
        return true;
    std::vector<IFace*> pa, pb;
    for (auto& f : a)
        pa.push_back(f.Get());
    for (auto& f : b)
        pb.push_back(f.Get());
    return IsSameFaceSet(static_cast<int>(pa.size()), pa.data(), static_cast<int>(pb.size()), pb.data());
}

}  // namespace

bool IsSameFaceSet(int count1, IFace2** faces1, int count2, IFace2** faces2)
{
    if (count1 != count2)
        return false;
    if (!faces1 || !faces2)
        return IsSameFaceSet(count1, static_cast<IFace**>(nullptr), count2, static_cast<IFace**>(nullptr));
    // An array of `IFace2*` cannot be passed as an array of `IFace*`, so each pointer is converted
    // into a new array first.
    std::vector<IFace*> a(faces1, faces1 + count1), b(faces2, faces2 + count2);
    return IsSameFaceSet(count1, a.data(), count2, b.data());
}

bool IsSameFaceSet(int count1, IFace** faces1, int count2, IFace** faces2)
{
    if (count1 != count2)
        return false;
    if (!faces1 || !faces2 || count1 <= 0)
        return true;
    std::vector<ComPtr<IFace2>> first, second;
    if (!AsHostFaces(count1, faces1, first) || !AsHostFaces(count2, faces2, second))
        return false;
    // The engine takes plain arrays; `first` and `second` must outlive the call, since they hold
    // the references.
    std::vector<IFace2*> p1, p2;
    for (auto& f : first)
        p1.push_back(f.Get());
    for (auto& f : second)
        p2.push_back(f.Get());
    // Set again before each comparison, so the result does not hang on options left by another
    // caller.
    BodyDiffSetOptions(1e-6, 1e-9, true, false, false, false, false, -1.0);
    // Declared before the call so that the arrays are released on each way out, the failed
    // comparison included.
    FaceSetGroups g;
    if (!BodyDiffFaces(count1, p1.data(), count2, p2.data(), &g.nIdentical, &g.identical1, &g.identical2, &g.nModified,
                       &g.modified1, &g.modified2, &g.nOnly1, &g.only1, &g.nOnly2, &g.only2))
        return false;
    // For one face against one, a modified pair is enough to match, and the faces reported on one
    // side alone are not looked at.
    if (count1 == 1 && (g.nIdentical == 1 || g.nModified >= 1))
        return true;
    // Modified pairs pass here too. Three faces against three with two identical and one modified
    // match; two identical and one left over on each side do not.
    return g.nOnly1 == 0 && g.nOnly2 == 0;
}

// The parameters' own addresses serve as arrays of one. A null face fails the host query, so two
// nulls are not the same face.
bool IsSameFace(IFace* a, IFace* b) { return IsSameFaceSet(1, &a, 1, &b); }

bool IsSameFaceList(QMFpArray<IFace*>& a, QMFpArray<IFace*>& b)
{
    if (a.GetSize() != b.GetSize())
        return false;
    if (!a.begin() && !b.begin())
        return true;
    return IsSameFaceSet(a.GetSize(), a.begin(), b.GetSize(), b.begin());
}

bool IsSameBody(IBody2* a, IBody2* b)
{
    QMFpArray<IBody2*> first, second;
    first.Add(a);
    second.Add(b);
    std::vector<ComPtr<IFace2>> fa, fb;
    CollectBodyFaces(first, fa);
    CollectBodyFaces(second, fb);
    // Borrowed pointers again: `fa` and `fb` keep the faces alive until the comparison returns. A
    // null body adds no faces, so it equals another null body.
    QMFpArray<IFace*> la, lb;
    for (auto& f : fa)
        la.Add(f.Get());
    for (auto& f : fb)
        lb.Add(f.Get());
    return IsSameFaceList(la, lb);
}

bool CompareFacePair(IFace* face1, IFace* face2)
{
    if (!face1 || !face2)
        return false;
    return IsSameFace(face1, face2);
}

bool CompareFaceSets(QMFpArray<IFace*>& a, QMFpArray<IFace*>& b)
{
    if (a.GetSize() != b.GetSize())
        return false;
    if (a.GetSize() == 0)
        return true;
    return IsSameFaceSet(a.GetSize(), a.begin(), b.GetSize(), b.begin());
}

bool CompareBodySets(QMFpArray<IBody2*>& a, QMFpArray<IBody2*>& b)
{
    if (a.GetSize() != b.GetSize())
        return false;
    // The faces of all bodies are pooled, so their division among bodies does not count: bodies of
    // 6 and 4 faces against 5 and 5 reach the engine as 10 against 10.
    std::vector<ComPtr<IFace2>> fa, fb;
    CollectBodyFaces(a, fa);
    CollectBodyFaces(b, fb);
    return SameHostFaceSets(fa, fb);
}
