// The reader base's body comparison: the bodies two features own, each feature selected by its
// display name in its own document first.
#include <vector>

#include "featuremodel/EntityCompare.h"
#include "featuremodel/HostQueries.h"
#include "featuremodel/modCvFeature.h"
#include "platform/host/IBody2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IFeatureBodies.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"

using halvory::com::ComPtr;

// Named (not anonymous): this file shares a unity batch with the other readers.
namespace feature_bodies {

// A feature's owned bodies as its document has them once the feature is selected by its display
// name: the count the host reports (0 when the selection fails), and the bodies when asked.
class SelectedFeatureBodies {
public:
    explicit SelectedFeatureBodies(modFeature* feature)
    {
        m_doc = qmhost::Query<IModelDoc2>(feature->document);
        if (!m_doc)
            return;
        m_plain = feature->document;
        BSTR name = SysAllocStringFrom(feature->GetName().GetString());
        BSTR type = SysAllocStringFrom("BODYFEATURE");
        VARIANT_BOOL selected = VARIANT_FALSE;
        m_doc->SelectByID2(name, type, 0.0, 0.0, 0.0, VARIANT_FALSE, 0, &selected);
        SysFreeString(type);
        SysFreeString(name);
        if (selected == 0)
            return;
        m_bodies = qmhost::Query<IFeatureBodies>(feature->hostFeature);
        long reported = 0;
        if (m_bodies)
            m_bodies->GetBodyCount(&reported);
        count = long(qmhost::Count(reported));
    }
    SelectedFeatureBodies(const SelectedFeatureBodies&) = delete;
    SelectedFeatureBodies& operator=(const SelectedFeatureBodies&) = delete;
    // The selection made for the comparison is cleared again.
    ~SelectedFeatureBodies()
    {
        if (m_plain)
            m_plain->ClearSelection2(VARIANT_TRUE);
        for (IBody2* b : list)
            if (b)
                b->Release();
    }

    // The bodies of the count read (null entries left out); false when the count is not
    // believable.
    bool Read()
    {
        std::vector<ComPtr<IBody2>> entries;
        if (!m_bodies || !qmhost::TakeObjects<IBody2>(count, entries, [&](long n, IBody2** out) { m_bodies->GetBodies(n, out); }))
            return false;
        for (auto& entry : entries)
            if (entry && list.Add(entry.Get()) >= 0)
                entry.Detach();
        return true;
    }

    long count = 0;
    QMFpArray<IBody2*> list;

private:
    ComPtr<IModelDoc2> m_doc;
    IModelDoc* m_plain = nullptr;
    ComPtr<IFeatureBodies> m_bodies;
};

}  // namespace feature_bodies

double modCvFeature::CompareBodies(modFeature* other, qmCompareInfoList* list)
{
    modCvFeature* otherReader = ReaderOf(other);
    if (!other || !HostFeature() || !other->hostFeature)
        return 0.0;
    bool s1 = false;
    bool s2 = false;
    IsSuppressed(&s1);
    if (otherReader)
        otherReader->IsSuppressed(&s2);
    if (s1 || s2)
        return 1.0;
    feature_bodies::SelectedFeatureBodies b1(owner);
    feature_bodies::SelectedFeatureBodies b2(other);
    if (b1.count == 0 && b2.count == 0)
        return 1.0;
    if (b1.count == b2.count) {
        const bool same = b1.Read() && b2.Read() && CompareBodySets(b1.list, b2.list);
        if (!same && list)
            qmAppendRecord(list, new qmTplCompareStringInfo("-", "-"), GetMessageText(40), GetMessageText(39), 0);
        return same ? 1.0 : 0.0;
    }
    if (list)
        qmAppendRecord(list, new qmTplCompareStringInfo(FormatMessageInt(203, b1.count), FormatMessageInt(203, b2.count)),
                       GetMessageText(40), CString(), 0);
    return 0.0;
}
