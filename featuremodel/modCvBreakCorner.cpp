#include "featuremodel/modCvBreakCorner.h"

#include "featuremodel/HostQueries.h"
#include "platform/host/IFeature.h"
#include "platform/host/ISheetMetalDefinitions.h"


modCvBreakCorner::modCvBreakCorner(modFeature* owner) : modCvDefinitionReader(owner)
{
    FetchAndRead();
}

bool modCvBreakCorner::ReadDefinition()
{
    if (!definition)
        return false;
    long kind = 0;
    long option = 0;
    double size = 0.0;
    definition->GetBreakType(&kind);
    definition->GetSizeOption(&option);
    definition->GetSize(&size);
    cornerKind.value = kind;
    cornerOption.value = option;
    // The size is a distance or a radius by the option; another option keeps neither.
    if (option == 1)
        optionValue1.value = size;
    else if (option == 2)
        optionValue2.value = size;
    return true;
}

void modCvBreakCorner::CopyValues(modFeature* other)
{
    auto* o = ReaderAs<modCvBreakCorner>(other);
    if (!o)
        return;
    for (auto [to, from] : {std::pair{&cornerKind, &o->cornerKind}, std::pair{&cornerOption, &o->cornerOption}})
        if (from->op != modParamOpExcluded)
            *to = *from;
    for (auto [to, from] : {std::pair{&optionValue1, &o->optionValue1}, std::pair{&optionValue2, &o->optionValue2}})
        if (from->op != modParamOpExcluded)
            *to = *from;
}
