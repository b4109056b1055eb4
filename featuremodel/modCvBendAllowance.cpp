/*
 * Holds one bend allowance as a kind plus one value field for each kind, and moves it between
 * these fields and the host object. Reading, comparing and writing all switch on the kind, so only
 * the field belonging to the current kind takes part. The object owns one reference on the host
 * object from construction to destruction. Reading and writing do nothing without a host object,
 * while comparing uses the stored fields alone.
 */
#include "featuremodel/modCvBendAllowance.h"

#include <new>

#include "featuremodel/CompareParam.h"
#include "platform/host/ISheetMetalDefinitions.h"

namespace bend_allowance {

const qmValueTextMap& kKindTexts = qmsrvValueTable(33);

}  // namespace bend_allowance

modCvBendAllowance::modCvBendAllowance(IBendAllowance* hostObject) : host(hostObject) {}

modCvBendAllowance::~modCvBendAllowance()
{
    if (host)
        host->Release();
    host = nullptr;
}

bool modCvBendAllowance::Read()
{
    if (!host)
        return false;
    // Starts from the current kind, so a host that leaves the variable untouched does not change
    // it.
    long k = kind.value;
    host->GetType(&k);
    kind.value = k;
    switch (k) {
    case 1: {
        // A host that answers nothing leaves the dash in place.
        BSTR answer = SysAllocString("-");
        if (!answer)
            throw std::bad_alloc();
        // The host may put its own string into slot. Keeping answer apart lets both strings be
        // freed when they differ and the single one be freed just once when they are the same.
        BSTR slot = answer;
        host->GetBendTable(&slot);
        text.value = CString(halvory::com::ToString(slot).c_str());
        if (slot != answer)
            SysFreeString(slot);
        SysFreeString(answer);
        break;
    }
    // These getters write straight into the field of their kind; the fields of the other kinds
    // keep what they held.
    case 2: host->GetKFactor(&number2.value); break;
    case 3: host->GetBendAllowance(&length3.value); break;
    case 4: host->GetBendDeduction(&length4.value); break;
    default: break;
    }
    return true;
}

double modCvBendAllowance::Compare(modCvBendAllowance* other, qmCompareInfoList* list)
{
    if (!other)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    CompareMappedParam(743, kind, other->kind, list, &T, &E, &bend_allowance::kKindTexts);
    // Values of different kinds are not comparable, such as a K-factor and a length, so unequal
    // kinds leave only the kind itself in the sums.
    if (kind.value == other->kind.value) {
        int length = 1;
        switch (kind.value) {
        case 1: CompareParam(744, text, other->text, list, &T, &E); break;
        case 2: CompareParam(609, number2, other->number2, list, &T, &E); break;
        case 3: CompareParam(610, length3, other->length3, list, &T, &E, 0, &length); break;
        case 4: CompareParam(745, length4, other->length4, list, &T, &E, 0, &length); break;
        default: break;
        }
    }
    // With T at 2 and E at 1 the score is 0.5. T can stay 0 when no comparison counted, and the
    // test then also avoids a division by zero.
    return T > 0.0 ? E / T : 1.0;
}

bool modCvBendAllowance::Write()
{
    if (!host)
        return false;
    // A field marked not applied keeps the host object's own value: the read fills only the value
    // of its kind, so a field of another kind holds nothing the host gave.
    auto applied = [](int op) { return op != modParamOpExcluded; };
    // The kind goes to the host before its value. The switch below follows kind.value even when
    // the kind itself is marked as not applied.
    if (applied(kind.op))
        host->SetType(kind.value);
    switch (kind.value) {
    case 3:
        if (applied(length3.op))
            host->SetBendAllowance(length3.value);
        break;
    case 4:
        if (applied(length4.op))
            host->SetBendDeduction(length4.value);
        break;
    case 1: {
        if (!applied(text.op))
            break;
        BSTR table = SysAllocStringFrom(text.value.GetString());
        host->SetBendTable(table);
        // The setter only borrows the string, so it is freed here after the call.
        SysFreeString(table);
        break;
    }
    case 2:
        if (applied(number2.op))
            host->SetKFactor(number2.value);
        break;
    default: break;
    }
    return true;
}
