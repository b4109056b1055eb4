#include "featuremodel/modCvRip.h"

#include "featuremodel/HostQueries.h"
#include "platform/host/IFeature.h"
#include "platform/host/ISheetMetalDefinitions.h"


modCvRip::modCvRip(modFeature* owner) : modCvDefinitionReader(owner)
{
    FetchAndRead();
}

bool modCvRip::ReadDefinition()
{
    if (!definition)
        return false;
    double gap = 0.0;
    definition->GetGap(&gap);
    distance.value = gap;
    distanceUnset.value = gap == -1.0;
    return true;
}

void modCvRip::CopyValues(modFeature* other)
{
    auto* o = ReaderAs<modCvRip>(other);
    if (!o)
        return;
    if (o->distanceUnset.op != modParamOpExcluded)
        distanceUnset = o->distanceUnset;
    if (o->distance.op != modParamOpExcluded)
        distance = o->distance;
    if (o->reservedValue.op != modParamOpExcluded)
        reservedValue = o->reservedValue;
}
