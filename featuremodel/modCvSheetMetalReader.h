// What the readers of flanges, hems and jogs share: the definition of their kind, the names of
// their bend sub-features, the profile sketch, the feature's own bend allowance with the flag
// that says it is used, and the steps every one of them takes to apply a written definition, to
// open access to its references and to start a comparison of entities.
#pragma once

#include <functional>
#include <vector>

#include "featuremodel/CompareParam.h"
#include "featuremodel/EntityCompare.h"
#include "featuremodel/EntityParamCompare.h"
#include "featuremodel/HostQueries.h"
#include "featuremodel/modCvBendAllowance.h"
#include "featuremodel/modCvFeature.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISheetMetalDefinitions.h"
#include "platform/host/ISketch.h"

// The texts of the own-allowance and relief-group flags: on 740, off 741.
const qmValueTextMap& SheetMetalOwnFlagTexts();
// The kinds of the references a sheet-metal end condition runs to (1 to 7).
const qmValueTextMap& SheetMetalReferenceKindTexts();
// The extent kinds 1 to 5 (blind, up to vertex, up to surface, offset from surface, mid plane).
const qmValueTextMap& SheetMetalExtentKindTexts();
// A flag shown as off 514 / on 515.
const qmValueTextMap& SheetMetalFlagTexts();
// Scores as equal / total, 1.0 when nothing was compared.
inline double SheetMetalScore(double total, double equal) { return total > 0.0 ? equal / total : 1.0; }
// Counts one parameter that compares the own allowances of two readers that both use one:
// equal when the allowances score 1 (within 1e-9). Without an allowance on this side the
// pair differs and nothing is recorded.
void CompareOwnAllowanceObjects(modCvBendAllowance* a, modCvBendAllowance* b, qmCompareInfoList* list, double* total,
                                double* equal);
// The positions of two end references that are vertices; nothing when either is not one.
void CompareReferenceVertexPositions(IUnknown* a, IUnknown* b, int nameId, qmCompareInfoList* list, double* total,
                                     double* equal);
// An extent's reference by both sides' extent kinds: up to a vertex (2 on both sides) by the
// vertices' positions (vertexNameId); up to or offset from a surface (3 or 4, the same on both
// sides) by the reference kinds, which readKinds gives only then (kindNameId), and for kinds 3
// to 5 by the entities (messages 737 to 739). Nothing without both references.
void CompareExtentReference(IUnknown* a, IUnknown* b, long extent1, long extent2, int vertexNameId, int kindNameId,
                            const std::function<void(long*, long*)>& readKinds, qmCompareInfoList* list,
                            double* total, double* equal);
// Two entity lists of sheet-metal definitions pair by pair over the shorter one, by their edges;
// false when either list is empty.
bool CompareSheetMetalEntityLists(const std::vector<halvory::com::ComPtr<IUnknown>>& a,
                                  const std::vector<halvory::com::ComPtr<IUnknown>>& b, qmCompareInfoList* list);

// Access to a definition's references with its owner's document and no component.
template <class D>
bool GrantSheetMetalAccess(D* d, modFeature* owner)
{
    if (!d)
        return false;
    halvory::com::ComPtr<IModelDoc2> doc = qmhost::Query<IModelDoc2>(owner ? owner->document : nullptr);
    VARIANT_BOOL granted = VARIANT_FALSE;
    d->AccessSelections(doc.Get(), nullptr, &granted);
    return granted != 0;
}

// T: the kind's definition interface; R: the reader itself.
template <class T, class R>
class modCvSheetMetalReader : public modCvDefinitionReader<T> {
public:
    ~modCvSheetMetalReader() override
    {
        FreeNames();
        delete bendAllowance.value;
        bendAllowance.value = nullptr;
        if (profileSketch.value)
            profileSketch.value->Release();
        profileSketch.value = nullptr;
    }
    void CopyValues(modFeature*) override {}

    // Held with one reference while the reader has it; null when there is none.
    modParam<ISketch*> profileSketch{nullptr, modParamOpEqual};
    // On: the feature bends by its own allowance (the definition's flag negated).
    modParam<bool> ownAllowance{false, modParamOpEqual};
    modParam<modCvBendAllowance*> bendAllowance{nullptr, modParamOpEqual};
    modParam<long> subFeatureCount{0, modParamOpEqual};
    // The names of the bend sub-features, owned by the reader.
    modParam<qmNameList> subFeatureNames;

    using modCvDefinitionReader<T>::definition;

protected:
    explicit modCvSheetMetalReader(modFeature* owner) : modCvDefinitionReader<T>(owner) {}

    void FreeNames()
    {
        for (BSTR name : subFeatureNames.value)
            SysFreeString(name);
        subFeatureNames.value.RemoveAll();
    }
    void CollectSubFeatures(const char* typeName)
    {
        FreeNames();
        subFeatureCount.value = this->GetSubFeatureNames(&subFeatureNames.value, CString(typeName));
    }
    void TakeProfileSketch()
    {
        IFeature* feature = this->HostFeature();
        if (!feature)
            return;
        ISketch* sketch = FindProfileSketch(feature);
        if (profileSketch.value)
            profileSketch.value->Release();
        profileSketch.value = sketch;
    }

    // Reads a host value into p; a value the host does not give keeps p's.
    template <class V>
    void Read(HRESULT (T::*get)(V*), modParam<V>& p)
    {
        V v = p.value;
        std::invoke(get, definition, &v);
        p.value = v;
    }
    void ReadFlag(HRESULT (T::*get)(VARIANT_BOOL*), modParam<bool>& p, bool negated = false)
    {
        VARIANT_BOOL v = p.value != negated ? VARIANT_TRUE : VARIANT_FALSE;
        std::invoke(get, definition, &v);
        p.value = (v != 0) != negated;
    }
    void WriteFlag(HRESULT (T::*set)(VARIANT_BOOL), const modParam<bool>& p, bool negated = false)
    {
        std::invoke(set, definition, p.value != negated ? 1 : 0);
    }

    // The own-allowance flag (negated from the definition's), then the allowance object.
    void ReadOwnAllowance()
    {
        ReadFlag(&T::GetUseDefaultAllowance, ownAllowance, true);
        IBendAllowance* host = nullptr;
        definition->GetBendAllowance(&host);
        delete bendAllowance.value;
        bendAllowance.value = nullptr;
        if (host) {
            bendAllowance.value = new modCvBendAllowance(host);
            bendAllowance.value->Read();
        }
    }
    // The flag back (negated again); the allowance only when the feature uses its own, under
    // access to the definition's references.
    void WriteOwnAllowance()
    {
        WriteFlag(&T::SetUseDefaultAllowance, ownAllowance, true);
        modCvBendAllowance* a = bendAllowance.value;
        if (!ownAllowance.value || !a || !a->Host())
            return;
        if (!GrantAccess(definition, this->owner))
            return;
        a->Write();
        definition->SetBendAllowance(a->Host());
        definition->ReleaseSelectionAccess();
    }

    // The definition's entity list of `count` entries; false (empty) when the count is 0 or less
    // or not believable.
    template <class D>
    static bool EntityList(D* d, long count, std::vector<halvory::com::ComPtr<IUnknown>>& out)
    {
        out.clear();
        if (!d || count <= 0)
            return false;
        return qmhost::TakeObjects<IUnknown>(count, out, [&](long n, IUnknown** raw) { d->GetEdges(n, raw); });
    }

    static bool GrantAccess(T* d, modFeature* owner) { return GrantSheetMetalAccess(d, owner); }

    // Hands the definition back to the host feature: true only when the host took it and the
    // feature rebuilt without error. A refused definition is fetched again, so that the held
    // one does not carry the refused values on.
    bool ApplyDefinition()
    {
        if (!this->owner)
            return false;
        return modCvDefinitionReader<T>::ApplyDefinition() && this->GetHostStatus() == 0;
    }

    // The start of every entity comparison: 1.0 when either feature has a flagged parent, 0.0
    // when a definition is missing, else -1.0 (go on) with the other reader in *other.
    double StartEntities(modFeature* otherFeature, R** other)
    {
        modCvFeature* any = modCvFeature::ReaderOf(otherFeature);
        *other = modCvFeature::template ReaderAs<R>(otherFeature);
        if (this->HasFlaggedLinkedFeature() != 0 || (any && any->HasFlaggedLinkedFeature() != 0))
            return 1.0;
        if (!*other || !(*other)->definition || !definition)
            return 0.0;
        return -1.0;
    }

    void CompareSubFeatures(R* o, int countId, int namesId, qmCompareInfoList* list, double* total, double* equal)
    {
        CompareParam(countId, subFeatureCount, o->subFeatureCount, list, total, equal);
        CompareParam(namesId, subFeatureNames, o->subFeatureNames, list, total, equal);
    }
    void CompareSketches(R* o, int nameId, int qualifierId, qmCompareInfoList* list, double* total, double* equal)
    {
        if (profileSketch.value && o->profileSketch.value)
            CompareParam(nameId, profileSketch, o->profileSketch, list, total, equal, qualifierId);
    }
    // The own-allowance flags; when both are on, the allowances as one further parameter.
    void CompareOwnAllowances(R* o, qmCompareInfoList* list, double* total, double* equal)
    {
        CompareMappedParam(610, ownAllowance, o->ownAllowance, list, total, equal, &SheetMetalOwnFlagTexts());
        if (ownAllowance.value && o->ownAllowance.value)
            CompareOwnAllowanceObjects(bendAllowance.value, o->bendAllowance.value, list, total, equal);
    }
};
