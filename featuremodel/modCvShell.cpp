/*
 * Reads a shell's default thickness, direction and face counts, together with the thicknesses of
 * faces that have their own, and writes, copies and compares them. The thicknesses are heap
 * objects owned by the reader. Face lists are filled only during CompareReferences, under
 * selection access and by the counts of the last read, and are released when it ends. Scores are
 * the equal parameters divided by those counted, or 1.0 when nothing was.
 */
#include "featuremodel/modCvShell.h"

#include <functional>
#include <vector>

#include "featuremodel/CompareParam.h"
#include "featuremodel/EntityCompare.h"
#include "featuremodel/HostQueries.h"
#include "featuremodel/modPatternSeeds.h"
#include "platform/host/HostInterfaceIds.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISolidFeatureDefinitions.h"

using halvory::com::ComPtr;

namespace shell_reader {

// How many of `values` the value v equals (or is not tested against) under v's operator.
int CountEqualValues(const modParam<double>& v, const QMFpArray<modParam<double>*>& values)
{
    // Null entries are passed over. A negative result of Compare means not tested, and counts here
    // like a match.
    int n = 0;
    for (modParam<double>* x : values)
        if (x && modParam<double>::Compare(v, *x) != 0)
            ++n;
    return n;
}

// The faces of a host list of `count` entries (each asked for IFace); with `associated`, only
// faces whose feature can be had are kept. Each kept face holds one reference.
void TakeFaces(long count, QMFpArray<IFace*>& out, bool associated, const std::function<void(long, IUnknown**)>& fill)
{
    std::vector<ComPtr<IUnknown>> entries;
    if (qmhost::Count(count) < 1 || !qmhost::TakeObjects<IUnknown>(qmhost::Count(count), entries, fill))
        return;
    for (auto& entry : entries) {
        ComPtr<IFace> face = qmhost::Query<IFace>(entry.Get(), halvory::host::kHostFaceId);
        if (!face)
            continue;
        // The feature is fetched only to see that there is one; its reference is dropped again at
        // the end of each pass.
        if (associated) {
            ComPtr<IFace2> asFace = qmhost::Query<IFace2>(face.Get());
            ComPtr<IFeature> feature;
            if (asFace)
                asFace->IGetFeature(feature.Put());
            if (!feature)
                continue;
        }
        // Detach hands the reference to the array, which does not release it by itself; ReleaseAll
        // has to.
        out.Add(face.Detach());
    }
}

void ReleaseAll(QMFpArray<IFace*>& faces)
{
    for (IFace* f : faces)
        if (f)
            f->Release();
    // Emptying the list keeps a second call from releasing the same faces again.
    faces.RemoveAll();
}

}  // namespace shell_reader

modCvShell::modCvShell(modFeature* owner) : modCvDefinitionReader(owner)
{
    FetchAndRead();
    // A read without a definition gives hasOwn the operator modParamOpEqual; after construction it
    // is modParamOpNone in either case.
    hasOwn.op = modParamOpNone;
}

modCvShell::~modCvShell()
{
    ClearOwnThicknesses();
    ReleaseFaces();
}

void modCvShell::ClearOwnThicknesses()
{
    for (modParam<double>* v : ownThicknesses)
        delete v;
    ownThicknesses.RemoveAll();
}

bool modCvShell::ReadDefinition()
{
    IShellFeatureData* d = definition;
    if (!d) {
        thickness.value = 0.0;
        option.value = true;
        faceCount.value = 0;
        ownFaceCount.value = 0;
        hasOwn = modParam<int>(0, modParamOpEqual);
        ClearOwnThicknesses();
        return false;
    }
    hasOwn.op = modParamOpNone;
    double t = 0.0;
    d->GetThickness(&t);
    thickness.value = t;
    // Preset to 1 so that a getter that writes nothing gives the same option, true, as a missing
    // definition.
    long outward = 1;
    d->GetOutward(&outward);
    option.value = outward != 0;
    long faces = 0;
    d->GetFaceCount(&faces);
    faceCount.value = faces;
    long own = 0;
    d->GetMultiThicknessFaceCount(&own);
    ownFaceCount.value = own;
    hasOwn.value = own > 0 ? 1 : 0;
    // A second read replaces the values of the first: the count and the values stay in step.
    ClearOwnThicknesses();
    // A thickness the host fails to give is skipped, so the list can be shorter than ownFaceCount:
    // three faces with one failure leave two values.
    if (qmhost::Readable(qmhost::Count(own)))
        for (long i = 0; i < own; ++i) {
            double v = 0.0;
            if (FAILED(d->GetMultiThickness(i, &v)))
                continue;
            ownThicknesses.Add(new modParam<double>(v, modParamOpEqual));
        }
    return true;
}

bool modCvShell::WriteDefinition()
{
    IShellFeatureData* d = definition;
    if (!d)
        return false;
    d->SetThickness(thickness.value);
    d->SetOutward(option.value ? 1 : 0);
    // Written only when there is one value for each counted face. With a skipped entry the indexes
    // would have shifted, and a value could land on the wrong face.
    if (ownFaceCount.value > 0 && ownFaceCount.value == ownThicknesses.GetSize())
        for (int i = 0; i < ownThicknesses.GetSize(); ++i)
            d->SetMultiThickness(i, ownThicknesses[i]->value);
    if (!ApplyDefinition())
        return false;
    return GetHostStatus() == 0;
}

void modCvShell::CopyValues(modFeature* other)
{
    modCvShell* o = ReaderAs<modCvShell>(other);
    if (!o)
        return;
    CopyUnlessExcluded(thickness, o->thickness);
    CopyUnlessExcluded(option, o->option);
    CopyUnlessExcluded(faceCount, o->faceCount);
    CopyUnlessExcluded(ownFaceCount, o->ownFaceCount);
    ClearOwnThicknesses();
    // Each value is copied into a new object because both readers delete their own.
    for (modParam<double>* v : o->ownThicknesses)
        if (v)
            ownThicknesses.Add(new modParam<double>(*v));
}

double modCvShell::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    modCvShell* o = ReaderAs<modCvShell>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    // Compare answers 1 for equal, 0 for different and a negative number when the operator leaves
    // the value untested, in which case it does not enter the score.
    const int own = modParam<int>::Compare(hasOwn, o->hasOwn);
    if (own >= 0)
        T += 1;
    if (own > 0)
        E += 1;
    CompareParam(216, option, o->option, list, &T, &E);
    CompareParam(217, faceCount, o->faceCount, list, &T, &E);
    CompareParam(218, ownFaceCount, o->ownFaceCount, list, &T, &E);
    // The operator of ownFaceCount chooses the test. When the count is tested, the default
    // thicknesses are compared directly; when it is not, one thickness in common is enough.
    if (ownFaceCount.op != modParamOpNone) {
        int length = 1;
        CompareParamValues(list ? GetMessageText(215) : CString(), thickness, o->thickness, list, &T, &E, CString(),
                           &length);
    } else {
        // This direct comparison is an extra parameter for a shell without own thicknesses on the
        // other side; the search below adds its one parameter in every case.
        if (o->ownFaceCount.value == 0)
            CompareParam(215, thickness, o->thickness, list, &T, &E);
        const bool mine = hasOwn.value == 1;
        const bool theirs = o->hasOwn.value == 1;
        int m = 0;
        // Both shells have own thicknesses, so every pair is tried and the defaults play no part.
        // Own values 2 and 3 against 3 and 5 give m = 1, which is a match.
        if (mine && theirs) {
            for (modParam<double>* a : ownThicknesses)
                for (modParam<double>* b : o->ownThicknesses)
                    if (a && b && modParam<double>::Compare(*a, *b) == 1)
                        ++m;
        } else if (mine) {
            // The other shell's default is looked for among this shell's own thicknesses, under
            // this side's operator.
            m = shell_reader::CountEqualValues(modParam<double>(o->thickness.value, thickness.op), ownThicknesses);
        } else {
            // The two defaults are compared first; if only the other shell has own thicknesses,
            // this default is looked for among them as well.
            m = modParam<double>::Compare(thickness, o->thickness) == 1 ? 1 : 0;
            if (theirs)
                m += shell_reader::CountEqualValues(modParam<double>(thickness.value, thickness.op), o->ownThicknesses);
        }
        // However many matches m holds, they count as one parameter.
        T += 1;
        if (m > 0)
            E += 1;
    }
    return T > 0.0 ? E / T : 1.0;
}

void modCvShell::ReadShellFaces()
{
    // Faces of an earlier read are released first. The caller must have selection access open, and
    // faceCount must come from the current definition.
    shell_reader::ReleaseAll(shellFaces.value);
    IShellFeatureData* d = definition;
    shell_reader::TakeFaces(faceCount.value, shellFaces.value, true, [d](long n, IUnknown** out) { d->GetFaces(n, out); });
}

void modCvShell::ReadThicknessFaces()
{
    shell_reader::ReleaseAll(ownFaces.value);
    IShellFeatureData* d = definition;
    shell_reader::TakeFaces(ownFaceCount.value, ownFaces.value, false,
                            [d](long n, IUnknown** out) { d->GetMultiThicknessFaces(n, out); });
}

void modCvShell::ReleaseFaces()
{
    shell_reader::ReleaseAll(shellFaces.value);
    shell_reader::ReleaseAll(ownFaces.value);
}

double modCvShell::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    modCvShell* o = nullptr;
    // A result of 0.0 or more is final; a negative one means both readers can be compared and o is
    // set.
    if (const double settled = StartEntityComparison(other, &o); settled >= 0.0)
        return settled;
    ComPtr<IModelDoc2> doc1 = qmhost::Query<IModelDoc2>(owner->document);
    ComPtr<IModelDoc2> doc2 = qmhost::Query<IModelDoc2>(other->document);
    VARIANT_BOOL granted1 = VARIANT_FALSE;
    VARIANT_BOOL granted2 = VARIANT_FALSE;
    definition->AccessSelections(doc1.Get(), nullptr, &granted1);
    o->definition->AccessSelections(doc2.Get(), nullptr, &granted2);
    double count = 0.0;
    double agree = 0.0;
    if (granted1 && granted2) {
        // Faces are fetched only for equal, non-zero counts. Unequal counts are left to
        // CompareParams, which compares them as values.
        if (faceCount.value == o->faceCount.value && faceCount.value > 0) {
            ReadShellFaces();
            o->ReadShellFaces();
            count = 1;
            if (CompareFaceSets(shellFaces.value, o->shellFaces.value))
                agree = 1;
            else if (list)
                qmAppendRecord(list, new qmTplCompareStringInfo("-", "-"), GetMessageText(1686), GetMessageText(39), 0);
        }
        if (ownFaceCount.value == o->ownFaceCount.value && ownFaceCount.value > 0) {
            count += 1;
            ReadThicknessFaces();
            o->ReadThicknessFaces();
            if (CompareFaceSets(ownFaces.value, o->ownFaces.value)) {
                agree += 1;
                // Only matching face sets go on to their thicknesses, which enlarge both sums. If
                // both sets agree and one of two thicknesses differs, the score is 3 / 4 = 0.75.
                CompareFaceThicknesses(&count, &agree, o, list);
            } else if (list) {
                qmAppendRecord(list, new qmTplCompareStringInfo("-", "-"), GetMessageText(1687), GetMessageText(39), 0);
            }
        }
    }
    // Every access that answered on is ended again.
    if (granted1)
        definition->ReleaseSelectionAccess();
    if (granted2)
        o->definition->ReleaseSelectionAccess();
    // Both readers give their faces back, so no host face is held between comparisons.
    ReleaseFaces();
    o->ReleaseFaces();
    return count > 0.0 ? agree / count : 1.0;
}

// Finds for each face of this shell the first matching face of the other and compares the
// thicknesses at the same indexes. The break keeps a face from being counted twice.
void modCvShell::CompareFaceThicknesses(double* total, double* equal, modCvShell* o, qmCompareInfoList* list)
{
    QMFpArray<IFace*>& mine = ownFaces.value;
    QMFpArray<IFace*>& theirs = o->ownFaces.value;
    for (int i = 0; i < mine.GetSize(); ++i)
        for (int j = 0; j < theirs.GetSize(); ++j) {
            if (!CompareFacePair(mine[i], theirs[j]))
                continue;
            // A face without a stored thickness gets -1.0: two such faces compare as equal, while
            // one of them differs from any real thickness.
            modParam<double> a = i < ownThicknesses.GetSize() && ownThicknesses[i] ? *ownThicknesses[i]
                                                                                  : modParam<double>(-1.0, modParamOpEqual);
            modParam<double> b = j < o->ownThicknesses.GetSize() && o->ownThicknesses[j]
                                     ? *o->ownThicknesses[j]
                                     : modParam<double>(-1.0, modParamOpEqual);
            CString name;
            if (list) {
                CString number;
                // The number shown starts at 1, so the face at index 0 appears as <1>.
                number.Format("%s<%d> %s", GetMessageText(197).GetString(), i + 1, GetMessageText(219).GetString());
                name = number;
            }
            int length = 1;
            CompareParamValues(name, a, b, list, total, equal, list ? GetMessageText(1687) : CString(), &length);
            break;
        }
}
