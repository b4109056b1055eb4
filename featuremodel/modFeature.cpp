#include "featuremodel/modFeature.h"

#include "featuremodel/modCvFeature.h"

modFeature::modFeature(IFeature* hostFeature, IModelDoc* document) : hostFeature(hostFeature), document(document) {}

modFeature::~modFeature()
{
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
    bool s1 = false;
    bool s2 = false;
    if (reader)
        reader->IsSuppressed(&s1);
    if (other->reader)
        other->reader->IsSuppressed(&s2);
    const double score = s1 == s2 ? 1.0 : 0.0;
    if (list && score < 1.0 - 1e-9) {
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
