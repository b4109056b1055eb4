/*
 * Reads what a pattern repeats (features, faces or bodies) and which instances it skips, and
 * scores two patterns against each other. ReadCounts must run first, because the list readers ask
 * for as many objects as it stored. The feature list stays until the next read or destruction,
 * while face and body lists are filled for one geometry comparison and released after it.
 * Comparisons add their weight to total and the agreeing part to equal, and report differences
 * through the list. Face and body reads there depend on the caller's granted flag, and
 * modPatternAccess opens and closes such access.
 */
#include "featuremodel/modPatternSeeds.h"

#include "featuremodel/CompareParam.h"
#include "featuremodel/EntityCompare.h"
#include "featuremodel/EntityParamCompare.h"
#include "featuremodel/HostQueries.h"
#include "featuremodel/modFeature.h"
#include "platform/host/HostInterfaceIds.h"
#include "platform/host/IBody2.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IPatternDefinitions.h"

using halvory::com::ComPtr;

// Named (not anonymous): this file shares a unity batch with the other readers.
namespace pattern_seeds {

// The lists hold raw interface pointers, one reference each, which nothing else gives back.
// Emptying the list afterwards makes a second call harmless.
template <class T>
void ReleaseAll(QMFpArray<T*>& list)
{
    for (T* p : list)
        if (p)
            p->Release();
    list.RemoveAll();
}

void AppendUnknownPair(qmCompareInfoList* list, int nameId)
{
    // Without a list only the score is wanted, so no record is allocated. Both sides show "-"
    // because a set of entities has no printable value.
    if (list)
        qmAppendRecord(list, new qmTplCompareStringInfo("-", "-"), GetMessageText(nameId), GetMessageText(39), 0);
}

// One step of the seed geometry: the counts when both have some, then one comparison of the
// two sets when the counts agree (and are positive, or both 0 where that counts too).
template <class T, class Same>
void CompareSeedSets(modParam<long>& count1, modParam<long>& count2, QMFpArray<T*>& set1, QMFpArray<T*>& set2,
                     int countNameId, int setNameId, bool zeroCounts, Same same, qmCompareInfoList* list,
                     double* total, double* equal)
{
    // Counts 3 and 4 are compared here and the sets are skipped; 2 and 2 go through both steps; 0
    // and 3 go through neither and leave the score alone.
    if (count1.value != 0 && count2.value != 0)
        CompareParam(countNameId, count1, count2, list, total, equal);
    // For two zero counts, zeroCounts decides whether the empty sets are compared and weigh 1 in
    // the score.
    if (count1.value == count2.value && (count1.value > 0 || (zeroCounts && count1.value == 0))) {
        *total += 1.0;
        if (same(set1, set2))
            *equal += 1.0;
        else
            AppendUnknownPair(list, setNameId);
    }
}

}  // namespace pattern_seeds

const qmValueTextMap& GetPatternSeedKindTexts()
{
    return qmsrvValueTable(61);
}

modPatternSeeds::~modPatternSeeds()
{
    ReleaseFeatures();
    ReleaseFaces();
    ReleaseBodies();
}

void modPatternSeeds::ReleaseFeatures() { pattern_seeds::ReleaseAll(features.value); }
void modPatternSeeds::ReleaseFaces() { pattern_seeds::ReleaseAll(faces.value); }
void modPatternSeeds::ReleaseBodies() { pattern_seeds::ReleaseAll(bodies.value); }

// Stores the three counts, then derives the seed kind and the total from them without fetching an
// object.
void modPatternSeeds::ReadCounts(IPatternFeatureData* d)
{
    long n = 0;
    d->GetSeedFeatureCount(&n);
    featureCount.value = long(qmhost::Count(n));
    // Reset before each call, so a call that sets nothing yields 0 and not the previous count.
    n = 0;
    d->GetSeedFaceCount(&n);
    faceCount.value = long(qmhost::Count(n));
    n = 0;
    d->GetSeedBodyCount(&n);
    bodyCount.value = long(qmhost::Count(n));
    // Bodies decide the kind only when there are no features and no faces. With 2 features, 3
    // faces and 1 body the kind is features and faces and the total is 5; the body count is kept
    // but not added.
    if (featureCount.value != 0)
        kind.value = faceCount.value != 0 ? modSeedFeaturesAndFaces : modSeedFeatures;
    else if (faceCount.value != 0)
        kind.value = modSeedFaces;
    else if (bodyCount.value != 0)
        kind.value = modSeedBodies;
    // When all three counts are 0, kind keeps its earlier value, yet each branch still gives a
    // total of 0.
    switch (kind.value) {
    case modSeedFeatures: count.value = featureCount.value; break;
    case modSeedFaces: count.value = faceCount.value; break;
    case modSeedFeaturesAndFaces: count.value = featureCount.value + faceCount.value; break;
    case modSeedBodies: count.value = bodyCount.value; break;
    default: count.value = 0; break;
    }
}

void modPatternSeeds::ReadFeatures(IPatternFeatureData* d)
{
    // A second read replaces the list: features appended to the old one would count twice.
    ReleaseFeatures();
    // The old list is already gone here, so a count of 0 leaves the list empty.
    if (featureCount.value <= 0)
        return;
    std::vector<ComPtr<IUnknown>> entries;
    qmhost::TakeObjects<IUnknown>(featureCount.value, entries, [&](long n, IUnknown** out) { d->GetSeedFeatures(n, out); });
    for (auto& entry : entries) {
        ComPtr<IFeature> feature = qmhost::Query<IFeature>(entry.Get(), halvory::host::kHostFeatureId);
        // The list stores a plain pointer, so after a successful Add, Detach leaves the reference
        // with the list for ReleaseFeatures to give back. Otherwise the ComPtr releases it.
        if (feature && features.value.Add(feature.Get()) > 0)
            feature.Detach();
    }
}

void modPatternSeeds::ReadFaces(IPatternFeatureData* d)
{
    ReleaseFaces();
    std::vector<ComPtr<IUnknown>> entries;
    if (faceCount.value > 0)
        qmhost::TakeObjects<IUnknown>(faceCount.value, entries, [&](long n, IUnknown** out) { d->GetSeedFaces(n, out); });
    for (auto& entry : entries) {
        ComPtr<IFace> face = qmhost::Query<IFace>(entry.Get(), halvory::host::kHostFaceId);
        if (face && faces.value.Add(face.Get()) > 0)
            face.Detach();
    }
    // The count becomes the number of faces really held: 3 reported with 2 usable gives 2.
    // ReadFeatures leaves its count as reported, and the total from ReadCounts is not recomputed
    // here.
    faceCount.value = faces.value.GetSize();
}

void modPatternSeeds::ReadBodies(IPatternFeatureData* d)
{
    ReleaseBodies();
    std::vector<ComPtr<IBody2>> entries;
    if (bodyCount.value > 0)
        qmhost::TakeObjects<IBody2>(bodyCount.value, entries, [&](long n, IBody2** out) { d->GetSeedBodies(n, out); });
    // Bodies are requested by their own interface, so they need no query; null entries are passed
    // over.
    for (auto& entry : entries)
        if (entry && bodies.value.Add(entry.Get()) > 0)
            entry.Detach();
    bodyCount.value = bodies.value.GetSize();
}

void modPatternSeeds::CompareParams(modPatternSeeds& o, int countNameId, int listNameId, qmCompareInfoList* list,
                                    double* total, double* equal)
{
    CompareMappedParam(719, kind, o.kind, list, total, equal, &GetPatternSeedKindTexts());
    // The seed count weighs in the score but is never shown.
    CompareParamValues(CString(), count, o.count, nullptr, total, equal);
    // When one side has no features, the mismatch is left to the kind and count comparisons above.
    if (featureCount.value != 0 && o.featureCount.value != 0) {
        CompareParam(countNameId, featureCount, o.featureCount, list, total, equal);
        CompareParam(listNameId, features, o.features, list, total, equal);
    }
}

// Scores faces first, then bodies. Either part can change the stored counts, because a read
// replaces the reported count with the number obtained.
void modPatternSeeds::CompareGeometry(modPatternSeeds& o, IPatternFeatureData* d1, IPatternFeatureData* d2,
                                      bool granted, bool zeroFacesCount, qmCompareInfoList* list, double* total,
                                      double* equal, int faceCountId, int faceSetId)
{
    CompareFaceGeometry(o, d1, d2, granted, faceCountId, faceSetId, list, total, equal, zeroFacesCount);
    // The host is asked for bodies only if both sides have some, as the sets are not compared when
    // either count is 0. Without access, the counts from ReadCounts are still used.
    if (granted && bodyCount.value != 0 && o.bodyCount.value != 0) {
        ReadBodies(d1);
        o.ReadBodies(d2);
    }
    // The false means that two patterns without seed bodies add nothing to the score.
    pattern_seeds::CompareSeedSets(bodyCount, o.bodyCount, bodies.value, o.bodies.value, 712, 713, false,
                                   [](QMFpArray<IBody2*>& a, QMFpArray<IBody2*>& b) { return CompareBodySets(a, b); },
                                   list, total, equal);
    // Gives back the body references on both sides; the counts stay.
    ReleaseBodies();
    o.ReleaseBodies();
}

// Can also be called by itself when only faces matter. It fills and releases the face lists of
// both objects, so neither holds faces afterwards.
void modPatternSeeds::CompareFaceGeometry(modPatternSeeds& o, IPatternFeatureData* d1, IPatternFeatureData* d2,
                                          bool granted, int countNameId, int setNameId, qmCompareInfoList* list,
                                          double* total, double* equal, bool zeroFacesCount)
{
    // Must come before the set comparison, which uses the counts that these reads correct.
    if (granted && faceCount.value != 0 && o.faceCount.value != 0) {
        ReadFaces(d1);
        o.ReadFaces(d2);
    }
    // With zeroFacesCount set, two patterns without seed faces still compare their empty lists and
    // add 1 to the total.
    pattern_seeds::CompareSeedSets(faceCount, o.faceCount, faces.value, o.faces.value, countNameId, setNameId, zeroFacesCount,
                                   [](QMFpArray<IFace*>& a, QMFpArray<IFace*>& b) { return CompareFaceSets(a, b); },
                                   list, total, equal);
    ReleaseFaces();
    o.ReleaseFaces();
}

// ---- skipped instances -----------------------------------------------------------------------

bool modSkippedInstances::Prepare(long reported, std::vector<int>& indices)
{
    // A second read replaces the list and its text.
    items.value.RemoveAll();
    text.value = CString();
    indices.clear();
    // The reported count is checked before it sizes the buffer. On failure the list, its text and
    // the indices are all left empty.
    const long long n = qmhost::Count(reported);
    if (!qmhost::Readable(n))
        return false;
    // Gives the caller n zeroed slots to fill before passing the vector to Take.
    indices.assign(size_t(n), 0);
    return true;
}

// Turns indices counted from 0 into instance numbers counted from 1: 0 and 4 become 1 and 5. It
// appends, so Prepare has to clear the list first.
void modSkippedInstances::Take(const std::vector<int>& indices)
{
    for (int index : indices)
        items.value.Add(long(index) + 1);
}

// The reverse of Take: stored numbers 1 and 5 come back as 0 and 4.
std::vector<int> modSkippedInstances::Indices() const
{
    std::vector<int> out;
    for (long n : items.value)
        out.push_back(int(n - 1));
    return out;
}

CString modSkippedInstances::CircularItem(long number)
{
    CString out;
    out.Format("(%ld)", number);
    return out;
}

CString modSkippedInstances::GridItem(long number, long columns)
{
    // A count of 0 (or one the host left below it) has no rows: the item stays empty rather
    // than divide by it.
    if (columns < 1)
        return CString();
    // Numbers run along a row first. With 3 columns, number 7 gives row 6 / 3 + 1 = 3 and column 6
    // % 3 + 1 = 1, so "(3, 1)".
    const long row = (number - 1) / columns + 1;
    const long column = (number - 1) % columns + 1;
    // Catches numbers below 1: with 3 columns, number 0 gives column -1 % 3 + 1 = 0 and so no
    // item.
    if (row < 1 || column < 1)
        return CString();
    CString out;
    out.Format("(%ld, %ld)", row, column);
    return out;
}

// Builds the text from the numbers held at the time, so it must follow Take. Numbers 1 and 5 in a
// grid of 3 columns give "(1, 1),(2, 2)"; columns is ignored when grid is false.
void modSkippedInstances::FormatText(long columns, bool grid)
{
    CString out;
    for (int i = 0; i < items.value.GetSize(); ++i) {
        if (i > 0)
            out += ",";
        out += grid ? GridItem(items.value[i], columns) : CircularItem(items.value[i]);
    }
    text.value = out;
}

void modSkippedInstances::Compare(const modSkippedInstances& o, long columns, long otherColumns, bool grid,
                                  qmCompareInfoList* list, double* total, double* equal) const
{
    // Only this side's operator is checked; with another one, skipped instances do not weigh in
    // the score.
    if (items.op != modParamOpEqual)
        return;
    // Places are compared as text, each side with its own column count. Number 4 is "(2, 1)" with
    // 3 columns but "(2, 2)" with 2, so equal numbers can still differ.
    auto texts = [grid](const QMFpArray<long>& numbers, long c) {
        modParam<qmNameList> out{qmNameList(), modParamOpEqual};
        for (long n : numbers) {
            CString item;
            if (grid)
                item = GridItem(n, c);
            else if (n >= 1)
                item = CircularItem(n);
            // Numbers without a valid place are dropped here, so the text list can be shorter than
            // the number list, whose full size is what the count comparison uses.
            if (!item.IsEmpty())
                out.value.Add(SysAllocStringFrom(item.GetString()));
        }
        return out;
    };
    modParam<qmNameList> texts1 = texts(items.value, columns);
    modParam<qmNameList> texts2 = texts(o.items.value, otherColumns);
    CompareParam(700, modParam<int>(items.value.GetSize()), modParam<int>(o.items.value.GetSize()), list, total, equal);
    CompareParam(443, texts1, texts2, list, total, equal);
    // The strings were allocated in this method and are freed only after the comparison has used
    // them.
    for (BSTR s : texts1.value)
        SysFreeString(s);
    for (BSTR s : texts2.value)
        SysFreeString(s);
}

// ---- access, documents, entities -------------------------------------------------------------

modPatternAccess::modPatternAccess(IPatternFeatureData* d1, IModelDoc2* doc1, IPatternFeatureData* d2, IModelDoc2* doc2)
    : m_d1(d1), m_d2(d2)
{
    // Starting from false makes a null definition, or a call that sets nothing, count as not
    // granted.
    VARIANT_BOOL on1 = VARIANT_FALSE;
    VARIANT_BOOL on2 = VARIANT_FALSE;
    if (d1)
        d1->AccessSelections(doc1, nullptr, &on1);
    if (d2)
        d2->AccessSelections(doc2, nullptr, &on2);
    // VARIANT_TRUE is -1, so the test is against 0 and not against 1.
    m_granted1 = on1 != 0;
    m_granted2 = on2 != 0;
}

modPatternAccess::~modPatternAccess()
{
    // The document counts every open access: close what was opened here.
    if (m_granted1)
        m_d1->ReleaseSelectionAccess();
    if (m_granted2)
        m_d2->ReleaseSelectionAccess();
}

// A null feature gives an empty pointer, which the caller has to test for.
ComPtr<IModelDoc2> GetPatternDocument(modFeature* feature)
{
    return feature ? qmhost::Query<IModelDoc2>(feature->document) : ComPtr<IModelDoc2>();
}

// False means that the entity has no name interface, and *name is then untouched. A named entity
// whose text is null gives true with an empty name.
bool GetNamedEntityName(IUnknown* entity, CString* name)
{
    ComPtr<INamedEntity> named = qmhost::Query<INamedEntity>(entity);
    if (!named)
        return false;
    BSTR text = nullptr;
    named->GetName(&text);
    *name = text ? CString(halvory::com::ToString(text)) : CString();
    // The string must be freed after the copy above; a null one is accepted.
    SysFreeString(text);
    return true;
}

int CompareParam(int nameId, modParam<IEdge*> a, modParam<IEdge*> b, qmCompareInfoList* list, double* total,
                 double* equal, int qualifierId)
{
    // Message texts are looked up only when there is a list to record in. The score is updated the
    // same way with or without one.
    const CString name = list ? GetMessageText(nameId) : CString();
    const CString qualifier = list ? GetMessageText(qualifierId) : CString();
    return CompareParamValues(name, a, b, list, total, equal, qualifier);
}

// Works as the edge overload does: the names are prepared here and the axes themselves are
// compared in CompareParamValues.
int CompareParam(int nameId, modParam<IRefAxis*> a, modParam<IRefAxis*> b, qmCompareInfoList* list, double* total,
                 double* equal, int qualifierId)
{
    const CString name = list ? GetMessageText(nameId) : CString();
    const CString qualifier = list ? GetMessageText(qualifierId) : CString();
    return CompareParamValues(name, a, b, list, total, equal, qualifier);
}
