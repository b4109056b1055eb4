/*
 * Holds one counted reference to a host entity and turns its selection type into display text. The
 * constructors and the assignment add a reference and the destructor gives it back, so copies can
 * be destroyed in any order. The type is asked of the host once, at construction, and copied from
 * then on; names are fetched from the entity's feature at each call.
 */
#include "featuremodel/modEntityRef.h"

#include "featuremodel/HostQueries.h"
#include "platform/host/HostInterfaceIds.h"
#include "platform/host/IEntity.h"
#include "platform/host/IFeature.h"

using halvory::com::ComPtr;

namespace {

// A feature's text as the host hands it out (name or type name); empty when it gives none.
template <class Getter>
CString FeatureText(IUnknown* entity, Getter get)
{
    ComPtr<IFeature> feature = qmhost::Query<IFeature>(entity, halvory::host::kHostFeatureId);
    if (!feature)
        return CString();
    BSTR text = nullptr;
    get(feature.Get(), &text);
    CString out(halvory::com::ToString(text));
    // Freed only after the copy into out; SysFreeString accepts the null of a getter that set
    // nothing.
    SysFreeString(text);
    return out;
}

}  // namespace

modEntityRef::modEntityRef(IUnknown* e) : entity(e)
{
    if (!entity)
        return;
    entity->AddRef();
    // An entity without this interface is still held, with the type left at 0, which GetTypeName
    // shows as "-".
    if (ComPtr<IEntity> host = qmhost::Query<IEntity>(entity)) {
        long reported = 0;
        host->GetSelectionType(&reported);
        type = int(reported);
    }
}

modEntityRef::modEntityRef(const modEntityRef& other) : type(other.type), entity(other.entity)
{
    if (entity)
        entity->AddRef();
}

modEntityRef& modEntityRef::operator=(const modEntityRef& other)
{
    // The new entity is referenced before the old one is released, so assigning an object to
    // itself cannot drop the last reference in between.
    if (other.entity)
        other.entity->AddRef();
    if (entity)
        entity->Release();
    entity = other.entity;
    type = other.type;
    return *this;
}

modEntityRef::~modEntityRef()
{
    if (entity)
        entity->Release();
}

CString modEntityRef::GetTypeName()
{
    switch (type) {
    case 1: return GetMessageText(199);
    case 2: return GetMessageText(197);
    case 3: return GetMessageText(201);
    case 4: return GetMessageText(198);
    case 5: return GetMessageText(244);
    case 9: return GetMessageText(242);
    case 22: return GetMessageText(1147);
    case 23: return GetMessageText(245);
    case 26: return GetCurveKindName();
    case 27: return GetMessageText(430);
    default: return "-";
    }
}

CString modEntityRef::GetFeatureName()
{
    return FeatureText(entity, [](IFeature* f, BSTR* text) { f->GetName(text); });
}

CString modEntityRef::GetCurveKindName()
{
    const int id = GetCurveKindId();
    return id ? GetMessageText(id) : CString();
}

int modEntityRef::GetCurveKindId()
{
    // Other types leave before the host is asked for a type name.
    if (type != 26)
        return 0;
    const CString kind = FeatureText(entity, [](IFeature* f, BSTR* text) { f->GetTypeName2(text); });
    static const struct {
        const char* typeName;
        int messageId;
    } kCurveKinds[] = {{"CompositeCurve", 413}, {"3DSplineCurve", 414}, {"Helix", 415}, {"CurveInFile", 416}};
    // Letter case is ignored, so "HELIX" gives 415 too; a name not in the table ends in 0 and so
    // in an empty text.
    for (const auto& k : kCurveKinds)
        if (kind.CompareNoCase(k.typeName) == 0)
            return k.messageId;
    return 0;
}
