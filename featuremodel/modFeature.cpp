/*
 * Passes the questions that depend on the feature's kind on to the reader and answers the rest
 * itself: suppression, name, and the search for the feature inside an assembly component.
 * FindInComponent first has FindComponentByPath resolve the component through the host's
 * selection, then asks that component for the feature by display name. Both hand a reference to
 * their caller.
 */
#include "featuremodel/modFeature.h"

#include "featuremodel/modCvFeature.h"
#include "featuremodel/qmsrvServices.h"
#include "framework/BstrArg.h"
#include "framework/CCvApp.h"
#include "framework/CCvModelDoc.h"
#include "platform/host/IComponent2.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IPartDoc.h"
#include "platform/host/ISelectionMgr.h"
#include "platform/host/HostTypes.h"

modFeature::modFeature(IFeature* hostFeature, IModelDoc* document) : hostFeature(hostFeature), document(document) {}

modFeature::~modFeature()
{
    // The reader goes first, while the host feature pointer of its owner is still set.
    delete reader;
    reader = nullptr;
    hostFeature = nullptr;
}

bool modFeature::ReaderIsFlagged()
{
    return reader ? reader->IsFlagged() : false;
}

void modFeature::Noop() {}

bool modFeature::ReadDefinition()
{
    return reader ? reader->ReadDefinition() : false;
}

bool modFeature::WriteDefinition()
{
    return reader ? reader->WriteDefinition() : false;
}

double modFeature::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    // The score -1.0 means not compared, which callers can tell from 0.0, a comparison that found
    // no agreement.
    return reader ? reader->CompareParams(other, list) : -1.0;
}

double modFeature::CompareSubType(modFeature* other, qmCompareInfoList* list)
{
    return reader ? reader->CompareSubType(other, list) : -1.0;
}

double modFeature::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    return reader ? reader->CompareReferences(other, list) : -1.0;
}

double modFeature::CompareSuppression(modFeature* other, qmCompareInfoList* list)
{
    if (!other)
        return 0.0;
    // A feature without a reader counts as not suppressed, so two such features score 1.0 here and
    // not -1.0.
    bool s1 = false;
    bool s2 = false;
    if (reader)
        reader->IsSuppressed(&s1);
    if (other->reader)
        other->reader->IsSuppressed(&s2);
    const double score = s1 == s2 ? 1.0 : 0.0;
    if (list && score < 1.0 - 1e-9) {
        // Message 4 stands for the suppressed state and 5 for the other.
        auto* record = new qmTplCompareStringInfo(GetMessageText(s1 ? 4 : 5), GetMessageText(s2 ? 4 : 5));
        qmAppendRecord(list, record, GetMessageText(6), CString(), 0);
    }
    return score;
}

double modFeature::CompareAppearance(modFeature* other, qmCompareInfoList* list)
{
    return reader ? reader->CompareAppearance(other, list) : -1.0;
}

void modFeature::CopyValues(modFeature* other)
{
    if (reader)
        reader->CopyValues(other);
}

double modFeature::GetParamScore(modFeature* other)
{
    return reader ? reader->GetParamScore(other) : -1.0;
}

CString modFeature::GetName()
{
    return name;
}

double modFeature::CompareName(modFeature* other)
{
    if (!other)
        return 0.0;
    const CString t1 = GetName();
    const CString t2 = other->GetName();
    return t1.CompareNoCase(t2) == 0 ? 1.0 : 0.0;
}

int modFeature::GetHostStatus()
{
    return reader ? reader->GetHostStatus() : -1;
}

bool modFeature::IsFlagged()
{
    return false;
}

IFeature* modFeature::FindInComponent(const CString& componentPath)
{
    IComponent2* found = FindComponentByPath(componentPath);
    if (!found)
        return nullptr;
    // The component's feature as the assembly sees it: selecting it selects in the assembly,
    // and its suppression is that of the configuration the component references.
    IFeature* feature = nullptr;
    found->FeatureByName(BstrArg(GetName()), &feature);
    // The component was needed only for the lookup; the feature keeps the reference that goes to
    // the caller.
    found->Release();
    return feature;
}

IComponent2* FindComponentByPath(const CString& componentPath)
{
    CCvModelDoc* active = g_pSRVApp ? g_pSRVApp->GetActiveDoc() : nullptr;
    IModelDoc2* model = active ? active->GetModelDoc2() : nullptr;
    if (!model || componentPath.IsEmpty())
        return nullptr;
    // Replaced in a copy, as the parameter is const: "A\B" becomes "A/B", the form used for
    // selecting.
    CString selectName = componentPath;
    selectName.Replace("\\", "/");
    // Appended and taken off again: the features a caller selected before stay selected.
    long before = 0;
    // Without a selection manager the pointer stays null, and the steps that need it are skipped.
    ISelectionMgr* selection = nullptr;
    if (SUCCEEDED(model->GetSelectionManager(&selection)) && selection)
        selection->GetSelectedObjectCount2(-1, &before);
    VARIANT_BOOL ok = VARIANT_FALSE;
    model->SelectByID2(BstrArg(selectName), BstrArg(CString("COMPONENT")), 0, 0, 0, VARIANT_TRUE, 0, &ok);
    IComponent2* component = nullptr;
    if (ok && selection) {
        long count = 0;
        selection->GetSelectedObjectCount2(-1, &count);
        IUnknown* object = nullptr;
        // Selected objects are numbered from 1, so the count is also the index of the last one,
        // the one just appended.
        if (count > 0 && SUCCEEDED(selection->GetSelectedObject6(count, -1, &object)) && object) {
            // The query adds the reference for the caller, so the object's own can be released at
            // once; an object of another kind leaves the component null.
            object->QueryInterface(IID_OF(IComponent2), reinterpret_cast<void**>(&component));
            object->Release();
        }
        // Taken off only when the selection has grown: from 2 to 3, entry 3 goes; still at 2,
        // nothing was added and the caller's entries stay.
        if (count > before) {
            VARIANT_BOOL gone = VARIANT_FALSE;
            selection->DeSelect(count, &gone);
        }
    }
    if (selection)
        selection->Release();
    // Gives back the reference to the model; the component holds its own.
    model->Release();
    return component;
}
