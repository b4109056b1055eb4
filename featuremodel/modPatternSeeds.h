// What the pattern readers share: the seed block (the features, faces and bodies a pattern
// repeats, its seed kind and count), the seed part of the parameter and geometry comparisons,
// the list of skipped instances with its display text, the selection access a geometry
// comparison opens on two pattern definitions, and the edge and axis comparisons by message id.
// The host's pattern definitions all answer IPatternFeatureData, which is what this code reads.
#pragma once

#include <vector>

#include "featuremodel/qmCompareInfo.h"

struct IPatternFeatureData;
struct IModelDoc2;
class modFeature;

// Seed kinds: what a pattern repeats.
enum modPatternSeedKind {
    modSeedFeatures = 0,
    modSeedFaces = 1,
    modSeedFeaturesAndFaces = 2,
    modSeedBodies = 3,
};

// The seed-kind texts' message ids (0 features, 1 faces, 2 both, 3 bodies).
const qmValueTextMap& GetPatternSeedKindTexts();

class modPatternSeeds {
public:
    modPatternSeeds() = default;
    modPatternSeeds(const modPatternSeeds&) = delete;
    modPatternSeeds& operator=(const modPatternSeeds&) = delete;
    // Releases the seed features and any faces and bodies still held.
    ~modPatternSeeds();

    // The three counts (counts below 0 are 0), then the kind and count derived from them. A
    // pattern that reports no seed at all keeps the kind it had.
    void ReadCounts(IPatternFeatureData* definition);
    // The seed features (each entry asked for its IFeature) of the count read; the list held
    // before is released and emptied first. Nothing is asked when the count is not positive.
    void ReadFeatures(IPatternFeatureData* definition);
    // Geometry comparisons only: the seed faces (as IFace) and bodies of the count held; the
    // count becomes the number kept. The lists are emptied (released) first.
    void ReadFaces(IPatternFeatureData* definition);
    void ReadBodies(IPatternFeatureData* definition);
    void ReleaseFeatures();
    void ReleaseFaces();
    void ReleaseBodies();

    // The seed part of a parameter comparison: the kinds (719), the seed counts (counted, never
    // recorded) and, when both patterns have seed features, their counts (countNameId) and
    // their names (listNameId).
    void CompareParams(modPatternSeeds& other, int countNameId, int listNameId, qmCompareInfoList* list,
                       double* total, double* equal);
    // The seed part of a geometry comparison: faces (counts 708, sets 709, unless other message
    // ids are given) and bodies (counts 712, sets 713), read only when `granted`, released again
    // at the end. Two equal counts weigh one comparison when positive, or also when both are 0
    // with zeroFacesCount set (the face step of the patterns that compare empty face seeds).
    void CompareGeometry(modPatternSeeds& other, IPatternFeatureData* d1, IPatternFeatureData* d2, bool granted,
                         bool zeroFacesCount, qmCompareInfoList* list, double* total, double* equal,
                         int faceCountId = 708, int faceSetId = 709);
    // The face step alone, with its own messages for the counts and the sets; two counts of 0
    // weigh one comparison too unless zeroFacesCount is false (the patterns that have no body
    // seeds count them).
    void CompareFaceGeometry(modPatternSeeds& other, IPatternFeatureData* d1, IPatternFeatureData* d2, bool granted,
                             int countNameId, int setNameId, qmCompareInfoList* list, double* total, double* equal,
                             bool zeroFacesCount = true);

    modParam<QMFpArray<IFeature*>> features{QMFpArray<IFeature*>(), modParamOpEqual};
    modParam<long> featureCount{0};
    modParam<long> faceCount{0};
    modParam<QMFpArray<IFace*>> faces{QMFpArray<IFace*>(), modParamOpEqual};
    modParam<long> bodyCount{0};
    modParam<QMFpArray<IBody2*>> bodies{QMFpArray<IBody2*>(), modParamOpEqual};
    modParam<long> kind{modSeedFeatures};
    modParam<long> count{0};
};

// Skipped instances: instance numbers counted from 1 (the host's indices plus 1), and the text
// the compare control shows them by.
class modSkippedInstances {
public:
    // The host's count and indices through the definition's skipped-item requests (each pattern
    // interface has its own); the list and the text are emptied first. A count below 0 is 0,
    // and no more indices are read than the count the host answered.
    template <class D>
    void Read(D* definition)
    {
        long reported = 0;
        definition->GetSkippedItemCount(&reported);
        std::vector<int> indices;
        if (Prepare(reported, indices) && !indices.empty())
            definition->GetSkippedItems(long(indices.size()), indices.data());
        Take(indices);
    }
    // The stored numbers minus 1, with their count, in one request.
    template <class D>
    void Write(D* definition) const
    {
        std::vector<int> indices = Indices();
        definition->SetSkippedItems(long(indices.size()), indices.empty() ? nullptr : indices.data());
    }

    // Circular patterns: "(n)" per number.
    static CString CircularItem(long number);
    // Linear patterns: "(row, column)" with `columns` instances along direction 2; an empty
    // text when columns is below 1 or the place is not at row and column 1 or more.
    static CString GridItem(long number, long columns);
    // The display text: every number's item in order, joined by ",".
    void FormatText(long columns, bool grid);

    // The counts (700) and the texts (443), order and letter case ignored, of this list and
    // the other's, each formatted with its own pattern's columns; only with operator 3 on this
    // list. Grid numbers without a place make no text.
    void Compare(const modSkippedInstances& other, long columns, long otherColumns, bool grid,
                 qmCompareInfoList* list, double* total, double* equal) const;

    modParam<QMFpArray<long>> items{QMFpArray<long>(), modParamOpEqual};
    modParam<CString> text{CString()};

private:
    // Empties the list and the text and sizes the buffer for the count reported (zeroed); false
    // when the count is not believable.
    bool Prepare(long reported, std::vector<int>& indices);
    void Take(const std::vector<int>& indices);
    std::vector<int> Indices() const;
};

// The selection access a geometry comparison opens on two pattern definitions (each given its
// own document and no component); granted only when both answer on. Every access that answered
// on is closed again when this ends.
class modPatternAccess {
public:
    modPatternAccess(IPatternFeatureData* d1, IModelDoc2* doc1, IPatternFeatureData* d2, IModelDoc2* doc2);
    ~modPatternAccess();
    modPatternAccess(const modPatternAccess&) = delete;
    modPatternAccess& operator=(const modPatternAccess&) = delete;
    bool Granted() const { return m_granted1 && m_granted2; }

private:
    IPatternFeatureData* m_d1;
    IPatternFeatureData* m_d2;
    bool m_granted1 = false;
    bool m_granted2 = false;
};

// The document of a feature as the pattern definitions take it, or null.
halvory::com::ComPtr<IModelDoc2> GetPatternDocument(modFeature* feature);

// A reference known by its name (the host's named entities): whether it is one, and its name.
bool GetNamedEntityName(IUnknown* entity, CString* name);

// Edges and reference axes by their geometry, name and qualifier by message id (looked up only
// when a list is given).
int CompareParam(int nameId, modParam<IEdge*> a, modParam<IEdge*> b, qmCompareInfoList* list, double* total,
                 double* equal, int qualifierId);
int CompareParam(int nameId, modParam<IRefAxis*> a, modParam<IRefAxis*> b, qmCompareInfoList* list, double* total,
                 double* equal, int qualifierId);
