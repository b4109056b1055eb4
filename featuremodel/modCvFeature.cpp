/*
 * Connects one feature of the host to its comparison data: it reads the feature's name, colour,
 * light values and texture on construction, writes changed values back, and scores the feature
 * against another one. The comparisons return 1.0 for equal and 0.0 for different, and add records
 * to a list if one is passed. Faces are compared in two ways: through indices that
 * RecordFaceIndices must have stored earlier and that GetCopyFaces resolves, or on the live faces
 * after SetDocumentMode has switched both documents. Most results live in the owner, which the
 * reader points to but does not own.
 */
#include "featuremodel/modCvFeature.h"

#include <cmath>
#include <vector>

#include "featuremodel/CompareParam.h"
#include "featuremodel/EntityCompare.h"
#include "featuremodel/FeatureCompareHelpers.h"
#include "featuremodel/HostQueries.h"
#include "framework/CCvApp.h"
#include "framework/CCvModelDoc.h"
#include "framework/CCvPartDoc.h"
#include "platform/host/ICallout.h"
#include "platform/host/IEdge.h"
#include "platform/host/IEntity.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ITexture.h"
#include "platform/host/IVertex.h"

using halvory::com::ComPtr;

namespace {

// The document wrapper of a feature's document, or null.
CCvModelDoc* WrapperOf(modFeature* feature)
{
    if (!feature || !feature->document || !g_pSRVApp)
        return nullptr;
    return g_pSRVApp->FindDoc(feature->document);
}

// A material value as a colour byte: values outside 0..1 (and NaN) are taken to the nearest end
// first, so that no value can spill into the neighbouring byte.
unsigned long ColourByte(double value)
{
    // The test is negated because every comparison with NaN is false: NaN enters this branch,
    // while a plain "value < 0.0" would let it reach the cast.
    if (!(value >= 0.0))
        value = 0.0;
    if (value > 1.0)
        value = 1.0;
    // The cast cuts the fraction off, so 0.5 becomes 127.5 and then 127, and 1.0 becomes 255.
    return static_cast<unsigned long>(static_cast<long>(value * 255.0)) & 0xFFul;
}

// Red sits in the low byte, so 0xFF8000 gives " (0,128,255)". Bits above the third byte do not
// show in the text.
CString ColourText(unsigned long colour)
{
    CString text;
    text.Format(" (%d,%d,%d)", int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
    return text;
}

// Releases the faces of an array the reader made and deletes the array.
void FreeFaces(IFace2** faces, int count)
{
    // Null arrays and null entries are both accepted, so callers can pass a result that was never
    // made or was filled only in part.
    if (!faces)
        return;
    for (int i = 0; i < count; ++i)
        if (faces[i])
            faces[i]->Release();
    delete[] faces;
}

}  // namespace

// Besides setting up the reader, this changes the owner: its name is replaced by the host's name,
// with the parent's name after an "@", so "Cut1" under "Plate" becomes "Cut1@Plate". Without a
// host feature nothing is read and the owner stays as it was.
modCvFeature::modCvFeature(modFeature* owner) : owner(owner)
{
    if (!owner || !owner->hostFeature)
        return;
    BSTR name = nullptr;
    owner->hostFeature->GetName(&name);
    owner->name = CString(halvory::com::ToString(name).c_str());
    SysFreeString(name);
    if (owner->parent)
        owner->name += "@" + owner->parent->GetName();
    ReadAppearance();
    ReadTexture();
}

// Only the index array belongs to the reader and is deleted; the owner is merely forgotten.
modCvFeature::~modCvFeature()
{
    delete[] faceIndex;
    faceIndex = nullptr;
    owner = nullptr;
    faceCount = 0;
}

IFeature* modCvFeature::HostFeature() const
{
    return owner ? owner->hostFeature : nullptr;
}

// On success the caller receives a reference and must release it. The result is null without a
// host feature or definition, or if the definition does not support the interface, so callers test
// the pointer.
void modCvFeature::QueryDefinition(const GUID& iid, void** out) const
{
    *out = nullptr;
    IFeature* feature = HostFeature();
    if (!feature)
        return;
    ComPtr<IFeatureData> data;
    feature->GetDefinition(data.Put());
    if (data)
        data->QueryInterface(iid, out);
}

// The nine values hold the colour in 0 to 2 and six light values in 3 to 8. If the feature has
// none to give, the document's preferences stand in, and fromFeature tells the two sources apart.
void modCvFeature::ReadAppearance()
{
    double values[9] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    if (SUCCEEDED(owner->hostFeature->GetMaterialPropertyValues(values))) {
        // Shifts bind tighter than "|", so each byte is placed before the three are joined: 1.0,
        // 0.5 and 0.0 give 255 | 127 << 8, which is 0x007FFF.
        owner->colour.value = ColourByte(values[0]) | ColourByte(values[1]) << 8 | ColourByte(values[2]) << 16;
        owner->ownAppearance.value = true;
        for (int i = 0; i < 6; ++i)
            light.value.values[i] = values[3 + i];
        light.value.fromFeature = true;
        return;
    }
    CCvModelDoc* doc = WrapperOf(owner);
    if (!doc)
        return;
    owner->colour.value = static_cast<unsigned long>(doc->GetUserPreferenceIntegerValue(185));
    // The six consecutive preferences 73 to 78 fill the same slots, in the same order, as values 3
    // to 8 above.
    for (int i = 0; i < 6; ++i)
        light.value.values[i] = doc->GetUserPreferenceDoubleValue(73 + i);
    light.value.fromFeature = false;
}

// Reads the texture set for the document's active configuration. Every early return leaves the
// present mark untouched, and it is set last, once all other fields are filled.
void modCvFeature::ReadTexture()
{
    IFeature* feature = HostFeature();
    CCvModelDoc* doc = WrapperOf(owner);
    if (!feature || !doc)
        return;
    BSTR configuration = SysAllocStringFrom(doc->GetActiveConfigurationName().GetString());
    ComPtr<ITexture> found;
    feature->GetTextureIn(configuration, found.Put());
    SysFreeString(configuration);
    if (!found)
        return;
    modFeatTextureProp& t = texture.value;
    BSTR name = nullptr;
    found->GetName(&name);
    t.name = CString(halvory::com::ToString(name).c_str());
    long status = 0;
    BSTR file = nullptr;
    // The name is an input here, so it must not be freed before this call. If no file comes back,
    // the name takes its place, which gives CompareTexture something to compare.
    found->GetImageFile(name, &status, &file);
    const std::string fileText = halvory::com::ToString(file);
    t.file = fileText.empty() ? t.name : CString(fileText.c_str());
    SysFreeString(file);
    SysFreeString(name);
    double scale = 0.0;
    double degrees = 0.0;
    short flag = 0;
    found->GetScale(&scale);
    found->GetAngle(&degrees);
    found->GetBlendColour(&flag);
    t.scale = scale;
    // The host's degrees are kept as radians, so 90 becomes about 1.5708; ApplyTexture converts
    // back.
    t.angle = degrees * 0.017453292519943295;
    t.flag = flag != 0;
    t.present = true;
}

// The base has no parameters to compare. Its -1.0 lies outside the 0 to 1 scores used elsewhere,
// so a caller can tell "not compared" from "different".
double modCvFeature::CompareParams(modFeature*, qmCompareInfoList*)
{
    return -1.0;
}

double modCvFeature::CompareSubType(modFeature*, qmCompareInfoList*)
{
    return -1.0;
}

double modCvFeature::GetSubTypeScore(modFeature*)
{
    return -1.0;
}

// The null list asks for the bare score without records. The call is virtual, so a derived
// reader's comparison answers here.
double modCvFeature::GetParamScore(modFeature* other)
{
    return CompareParams(other, nullptr);
}

bool modCvFeature::IsFlagged()
{
    return false;
}

// Returns the host's result code, not the state, which goes to the out parameter. That is set to
// false first, so it is defined even when E_POINTER comes back.
int modCvFeature::IsSuppressed(bool* out)
{
    if (out)
        *out = false;
    IFeature* feature = HostFeature();
    // A feature without a host feature is never asked about.
    if (!feature || !out)
        return E_POINTER;
    short state = 0;
    HRESULT hr;
    // Without a configuration name the host gets an empty name list. Otherwise the single BSTR
    // serves as a list of one, which is why its address is passed, and it may be freed only after
    // the call.
    if (owner->configurationName.IsEmpty()) {
        hr = feature->IsSuppressed2(1, 0, nullptr, &state);
    } else {
        BSTR name = SysAllocStringFrom(owner->configurationName.GetString());
        hr = feature->IsSuppressed2(3, 1, &name, &state);
        SysFreeString(name);
    }
    *out = state != 0;
    return hr;
}

// True means that this call changed the state. A feature that is already suppressed gives false,
// just as a failure does, so false does not prove that the feature is active.
bool modCvFeature::Suppress()
{
    IFeature* feature = HostFeature();
    if (!feature)
        return false;
    bool suppressed = false;
    IsSuppressed(&suppressed);
    if (suppressed)
        return false;
    VARIANT_BOOL ok = VARIANT_FALSE;
    // The call can succeed while the host still declines, so both the result code and the flag are
    // checked.
    if (FAILED(feature->SetSuppression(0, nullptr, &ok)))
        return false;
    return ok != 0;
}

// The mirror of Suppress: a feature that is not suppressed gives false, and the state passed to
// the host is 1 instead of 0.
bool modCvFeature::Unsuppress()
{
    IFeature* feature = HostFeature();
    if (!feature)
        return false;
    bool suppressed = false;
    IsSuppressed(&suppressed);
    if (!suppressed)
        return false;
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (FAILED(feature->SetSuppression(1, nullptr, &ok)))
        return false;
    return ok != 0;
}

// Returns 1 if at least one parent reports itself frozen, otherwise 0, also when there are no
// parents or they cannot be fetched.
int modCvFeature::HasFlaggedLinkedFeature()
{
    IFeature* feature = HostFeature();
    if (!feature)
        return 0;
    long count = 0;
    feature->GetParentCount(&count);
    std::vector<ComPtr<IFeature>> linked;
    if (qmhost::Count(count) < 1 || !qmhost::TakeObjects<IFeature>(qmhost::Count(count), linked, [&](long n, IFeature** out) {
            feature->GetParents(n, out);
        }))
        return 0;
    int result = 0;
    for (auto& entry : linked) {
        // The first empty entry ends the walk, so parents behind it are not asked; a hit found
        // before it still counts.
        if (!entry)
            break;
        VARIANT_BOOL state = -1;  // an entry that says nothing counts as yes
        entry->IsFrozen(&state);
        if (state != 0)
            result = 1;
    }
    return result;
}

bool modCvFeature::ModifyHostDefinition(IUnknown* definition)
{
    IFeature* feature = HostFeature();
    ComPtr<IFeatureData> data = qmhost::Query<IFeatureData>(definition);
    if (!feature || !data)
        return false;
    VARIANT_BOOL ok = VARIANT_FALSE;
    // The test is for S_OK exactly, so other success codes such as S_FALSE count as a refusal.
    return feature->ModifyDefinition(data.Get(), &ok) == S_OK && ok != 0;
}

// The result is -1 without a host feature, and also when the host leaves the status unwritten.
int modCvFeature::GetHostStatus()
{
    IFeature* feature = HostFeature();
    if (!feature)
        return -1;
    long status = -1;
    feature->GetErrorCode(&status);
    return int(status);
}

// The return value is true on every path, so callers must go by the count. A count above zero
// comes with an array in which each face holds one reference; FreeFaces gives both back. With
// nothing to return, the count is 0 and the array null.
bool modCvFeature::GetOwnFaces(int* count, IFace2*** faces)
{
    if (faces)
        *faces = nullptr;
    if (count)
        *count = 0;
    IFeature* feature = HostFeature();
    if (!feature || !count || !faces)
        return true;
    long listed = 0;
    feature->GetFaceCount(&listed);
    std::vector<ComPtr<IFace2>> all;
    if (qmhost::Count(listed) < 1 ||
        !qmhost::TakeObjects<IFace2>(qmhost::Count(listed), all, [&](long n, IFace2** out) { feature->GetFaces(n, out); }))
        return true;
    std::vector<IFace2*> own;
    for (auto& face : all) {
        if (!face)
            continue;
        ComPtr<IFeature> maker;
        face->IGetFeature(maker.Put());
        // A face whose maker is unknown is kept. If the host lists 6 faces and 2 name another
        // feature, the count becomes 4, so it can be lower than the host's own face count.
        if (maker && maker.Get() != feature)
            continue;  // made by another feature
        // Detach hands the reference over to the plain pointer; otherwise the smart pointer would
        // release the face when the list goes out of scope.
        own.push_back(face.Detach());
    }
    if (own.empty())
        return true;
    *faces = new IFace2*[own.size()];
    for (size_t i = 0; i < own.size(); ++i)
        (*faces)[i] = own[i];
    *count = int(own.size());
    return true;
}

void modCvFeature::ApplyColour()
{
    IFeature* feature = HostFeature();
    if (!feature)
        return;
    double values[9] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    feature->GetMaterialPropertyValues(values);
    // Undoes the packing of ReadAppearance: 0x007FFF gives 1.0, about 0.498 and 0.0. A value that
    // was 0.5 at first does not return exactly, because packing cut it to 127.
    const unsigned long c = owner->colour.value;
    values[0] = double(c & 0xFF) / 255.0;
    values[1] = double((c >> 8) & 0xFF) / 255.0;
    values[2] = double((c >> 16) & 0xFF) / 255.0;
    feature->SetMaterialPropertyValues(values);
}

// The host takes all nine values at once, so the current ones are read first and only 3 to 8
// replaced, which keeps the colour. The result is that of the failed read or else of the write.
long modCvFeature::ApplyLightValues()
{
    IFeature* feature = HostFeature();
    if (!feature)
        return E_POINTER;
    double values[9] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    const HRESULT read = feature->GetMaterialPropertyValues(values);
    // Written back after a failed read, the zeroed colour would replace the feature's own.
    if (FAILED(read))
        return read;
    for (int i = 0; i < 6; ++i)
        values[3 + i] = light.value.values[i];
    return feature->SetMaterialPropertyValues(values);
}

void modCvFeature::ApplyTexture()
{
    IFeature* feature = HostFeature();
    CCvModelDoc* wrapper = WrapperOf(owner);
    if (!feature || !wrapper)
        return;
    const modFeatTextureProp& t = texture.value;
    // An infinite or NaN scale or angle would otherwise go straight into the new texture.
    if (!std::isfinite(t.scale) || !std::isfinite(t.angle))
        return;
    const CString configuration = wrapper->GetActiveConfigurationName();
    ComPtr<IModelDoc2> document = qmhost::Query<IModelDoc2>(owner->document);
    if (!document)
        return;
    ComPtr<ITexture> made;
    {
        ComPtr<IModelDocExtension> maker;
        document->GetExtension(maker.Put());
        if (!maker)
            return;
        BSTR name = SysAllocStringFrom(t.name.GetString());
        // The stored angle is in radians and the host takes degrees: 1.5708 becomes about 90.
        maker->CreateTexture(name, t.scale, t.angle * 57.29577951308232, t.flag ? VARIANT_TRUE : VARIANT_FALSE,
                             made.Put());
        SysFreeString(name);
    }
    if (!made)
        return;
    // The texture is set for the active configuration, the same one ReadTexture looks in.
    BSTR name = SysAllocStringFrom(configuration.GetString());
    VARIANT_BOOL applied = VARIANT_FALSE;
    feature->SetTexture(0, name, made.Get(), &applied);
    SysFreeString(name);
}

// Stores for each own face its position in the part's list of body faces, so that the face can be
// found again without holding a reference to it. The old array is dropped first, so repeated calls
// do not leak. If the document is no part, the count is still stored but the index array stays
// null, and GetCopyFaces then fails.
void modCvFeature::RecordFaceIndices()
{
    faceCount = -1;
    delete[] faceIndex;
    faceIndex = nullptr;
    int count = 0;
    IFace2** faces = nullptr;
    GetOwnFaces(&count, &faces);
    if (count > 0 && (!faces || !faces[0])) {
        FreeFaces(faces, count);
        faceCount = 0;
        return;
    }
    faceCount = count;
    auto* part = dynamic_cast<CCvPartDoc*>(WrapperOf(owner));
    if (part && count > 0) {
        QMFpArray<IFace2*> list;
        part->GetBodyFaces(list);
        faceIndex = new int[size_t(count)];
        for (int i = 0; i < count; ++i) {
            // A face without a match keeps -1, which GetCopyFaces rejects.
            faceIndex[i] = -1;
            for (int k = 0; k < list.GetSize(); ++k) {
                // Identity is asked of the host, since two different interface pointers may stand
                // for the same face. The first match wins: a face equal to entry 5 gets index 5.
                VARIANT_BOOL same = VARIANT_FALSE;
                if (list[k])
                    list[k]->IsSame(faces[i], &same);
                if (same != 0) {
                    faceIndex[i] = k;
                    break;
                }
            }
        }
    }
    FreeFaces(faces, count);
}

// Looks up the indices recorded by the given feature's reader in the companion faces of this
// reader's document: indices 5 and 2 give companions 5 and 2, in that order. This relies on both
// lists having the same order. The result is all or nothing, and on success the caller frees it
// with FreeFaces.
bool modCvFeature::GetCopyFaces(modFeature* feature, IFace2*** out)
{
    if (out)
        *out = nullptr;
    modCvFeature* other = ReaderOf(feature);
    if (!out || !other || !other->faceIndex || other->faceCount <= 0)
        return false;
    auto* part = dynamic_cast<CCvPartDoc*>(WrapperOf(owner));
    if (!part)
        return false;
    QMFpArray<IFace2*> copies;
    part->GetCompanionFaces(copies);
    const int n = other->faceCount;
    // The empty parentheses set all entries to null, which FreeFaces needs if the walk stops half
    // way.
    IFace2** faces = new IFace2*[size_t(n)]();
    for (int i = 0; i < n; ++i) {
        const int at = other->faceIndex[i];
        if (at < 0 || at >= copies.GetSize() || !copies[at]) {
            // The walk stops here; the copies taken so far are given back, not left unowned.
            FreeFaces(faces, n);
            return false;
        }
        // The array needs a reference of its own, because FreeFaces releases each entry later.
        copies[at]->AddRef();
        faces[i] = copies[at];
    }
    *out = faces;
    return true;
}

// Compares the faces noted by RecordFaceIndices, so both readers must have run it before. If
// either feature is suppressed the score is 1.0 without a look at the faces.
double modCvFeature::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    if (!other || !HostFeature() || !other->hostFeature)
        return 0.0;
    bool s1 = false;
    bool s2 = false;
    IsSuppressed(&s1);
    if (modCvFeature* r = ReaderOf(other))
        r->IsSuppressed(&s2);
    if (s1 || s2)
        return 1.0;
    modCvFeature* otherReader = ReaderOf(other);
    const int n1 = faceCount;
    const int n2 = otherReader ? otherReader->faceCount : 0;
    if (n1 == 0 && n2 == 0)
        return 1.0;
    // The other reader needs no null test in here: without it n2 is 0, which cannot equal a
    // positive n1. Equal negative counts skip this branch and score 0.0.
    if (n1 == n2 && n1 > 0) {
        IFace2** faces1 = nullptr;
        IFace2** faces2 = nullptr;
        // Each reader resolves its own feature in its own document. If the first call fails the
        // second is not made, and its array is still null when freed.
        if (!GetCopyFaces(owner, &faces1) || !otherReader->GetCopyFaces(other, &faces2)) {
            FreeFaces(faces1, n1);
            FreeFaces(faces2, n2);
            return 0.0;
        }
        const double score = IsSameFaceSet(n1, faces1, n2, faces2) ? 1.0 : 0.0;
        FreeFaces(faces1, n1);
        FreeFaces(faces2, n2);
        if (score < 1.0 && list)
            qmAppendRecord(list, new qmTplCompareStringInfo("-", "-"), GetMessageText(40), GetMessageText(39), 0);
        return score;
    }
    if (list)
        qmAppendRecord(list, new qmTplCompareStringInfo("-", "-"), GetMessageText(40), GetMessageText(39), 0);
    return 0.0;
}

// Unlike CompareReferences, this asks the host for the current faces and needs no recorded
// indices. Both documents must be in mode 4 while faces are counted and fetched, so the switch
// back comes after the comparison.
double modCvFeature::CompareOwnFaces(modFeature* other, qmCompareInfoList* list)
{
    modCvFeature* otherReader = ReaderOf(other);
    if (!other || !HostFeature() || !other->hostFeature || !otherReader)
        return 0.0;
    bool s1 = false;
    bool s2 = false;
    IsSuppressed(&s1);
    otherReader->IsSuppressed(&s2);
    if (s1 || s2)
        return 1.0;
    long n1 = 0;
    long n2 = 0;
    if (SetDocumentMode(4))
        HostFeature()->GetFaceCount(&n1);
    if (otherReader->SetDocumentMode(4))
        other->hostFeature->GetFaceCount(&n2);
    double score = 0.0;
    if (n1 == 0 && n2 == 0) {
        score = 1.0;
    } else if (n1 == n2 && n1 > 0) {
        {
            // These counts can differ although n1 and n2 agree, because GetOwnFaces drops faces
            // made by other features. The set comparison therefore gets c1 and c2.
            int c1 = 0;
            int c2 = 0;
            IFace2** faces1 = nullptr;
            IFace2** faces2 = nullptr;
            GetOwnFaces(&c1, &faces1);
            otherReader->GetOwnFaces(&c2, &faces2);
            score = IsSameFaceSet(c1, faces1, c2, faces2) ? 1.0 : 0.0;
            FreeFaces(faces1, c1);
            FreeFaces(faces2, c2);
            if (score < 1.0 && list)
                qmAppendRecord(list, new qmTplCompareStringInfo("-", "-"), GetMessageText(40), GetMessageText(39), 0);
        }
    } else if (list) {
        qmAppendRecord(list, new qmTplCompareStringInfo(FormatMessageInt(203, n1), FormatMessageInt(203, n2)),
                       GetMessageText(40), CString(), 0);
    }
    // Both documents go back to the plain mode in every case, also when neither feature had
    // faces: a document left in mode 4 would skew the next comparison.
    SetDocumentMode(1);
    otherReader->SetDocumentMode(1);
    return score;
}

// Switches the feature mode of the owner's document; true means the host confirmed it. Mode 1 is
// passed with an empty name, any other mode with the owner's name.
bool modCvFeature::SetDocumentMode(int mode)
{
    if (!owner || !owner->document)
        return false;
    ComPtr<IModelDoc2> doc = qmhost::Query<IModelDoc2>(owner->document);
    if (!doc)
        return false;
    ComPtr<IModelDocExtension> extension;
    doc->GetExtension(extension.Put());
    if (!extension)
        return false;
    BSTR name = SysAllocStringFrom(mode == 1 ? "" : owner->GetName().GetString());
    VARIANT_BOOL done = VARIANT_FALSE;
    extension->SetFeatureMode(mode, name, &done);
    SysFreeString(name);
    return done != 0;
}

double modCvFeature::CompareAppearance(modFeature* other, qmCompareInfoList* list)
{
    // All three results are taken before they are joined. Calls placed directly in the "&&" would
    // stop at the first difference, and later ones would be missing from the list.
    const bool colour = CompareColour(other, list);
    const bool lightSame = CompareLight(other, list);
    const bool textureSame = CompareTexture(other, list);
    return colour && lightSame && textureSame ? 1.0 : 0.0;
}

bool modCvFeature::CompareColour(modFeature* other, qmCompareInfoList* list)
{
    if (!other)
        return false;
    // The helpers add up what was compared and what agreed; the colours match if both sums are the
    // same.
    double total = 0.0;
    double equal = 0.0;
    CompareMappedParam(1133, modParam<bool>(owner->ownAppearance.value), modParam<bool>(other->ownAppearance.value), list,
                       &total, &equal, qmsrvGetValueTable(qmsrvTableOnOff));
    int kind = 7;
    const unsigned long c1 = owner->colour.value;
    const unsigned long c2 = other->colour.value;
    CompareParamValues(list ? GetMessageText(1140) : CString(), modParam<long>(static_cast<long>(c1)),
                       modParam<long>(static_cast<long>(c2)), list, &total, &equal, CString(), &kind);
    // The colour is compared a second time as text, so that the list also shows its red, green and
    // blue parts.
    CompareParam(1131, modParam<CString>(ColourText(c1)), modParam<CString>(ColourText(c2)), list, &total, &equal);
    return equal == total;
}

bool modCvFeature::CompareLight(modFeature* other, qmCompareInfoList* list)
{
    modCvFeature* r = ReaderOf(other);
    if (!r)
        return false;
    // Pairs an index into the light values with its message number. The order of the rows sets the
    // order of the records, so index 4 is reported first.
    static const int kOrder[6][2] = {{4, 1134}, {0, 1135}, {1, 1136}, {2, 1137}, {3, 1138}, {5, 1139}};
    double total = 0.0;
    double equal = 0.0;
    for (const auto& [index, message] : kOrder) {
        int kind = 11;
        CompareParamValues(list ? GetMessageText(message) : CString(), modParam<double>(light.value.values[index]),
                           modParam<double>(r->light.value.values[index]), list, &total, &equal, CString(), &kind);
    }
    return equal == total;
}

bool modCvFeature::CompareTexture(modFeature* other, qmCompareInfoList* list)
{
    modCvFeature* r = ReaderOf(other);
    if (!r)
        return false;
    const modFeatTextureProp& a = texture.value;
    const modFeatTextureProp& b = r->texture.value;
    double total = 0.0;
    double equal = 0.0;
    // If neither side has a texture, no branch runs, both sums stay 0 and the result is true.
    if (a.present && b.present) {
        CompareParam(1145, modParam<CString>(a.file), modParam<CString>(b.file), list, &total, &equal);
        int scaleKind = 0;
        CompareParam(1142, modParam<double>(a.scale), modParam<double>(b.scale), list, &total, &equal, 0, &scaleKind);
        int angleKind = 3;
        CompareParam(1143, modParam<double>(a.angle), modParam<double>(b.angle), list, &total, &equal, 0, &angleKind);
        CompareParam(1144, modParam<bool>(a.flag), modParam<bool>(b.flag), list, &total, &equal);
    } else if (a.present != b.present) {
        if (list) {
            const CString missing = GetMessageText(1146);
            // The side without a texture shows the "missing" text in place of its file, so the
            // record names what the other side has.
            CompareParam(1145, modParam<CString>(a.present ? a.file : missing),
                         modParam<CString>(b.present ? b.file : missing), list, &total, &equal);
        } else {
            total += 1.0;  // a texture against none: a difference, told without looking a text up
        }
    }
    return equal == total;
}

// Walks the chain of direct sub-features and collects those whose type name matches exactly. It
// returns how many were added by this call, not the size of the array, and the caller must release
// each added entry.
int modCvFeature::GetSubFeatures(QMFpArray<IFeature*>* out, const CString& typeName)
{
    IFeature* feature = HostFeature();
    if (!feature || !out)
        return 0;
    int added = 0;
    ComPtr<IFeature> sub;
    feature->GetFirstSubFeature(sub.Put());
    while (sub) {
        BSTR type = nullptr;
        sub->GetTypeName2(&type);
        const bool match = halvory::com::ToString(type) == typeName.GetString();
        SysFreeString(type);
        if (match) {
            // The array stores a plain pointer, so the reference is taken before adding and given
            // back if Add reports failure with a negative index.
            sub->AddRef();
            if (out->Add(sub.Get()) < 0)
                sub->Release();
            else
                ++added;
        }
        // The successor is fetched into its own pointer, because the current feature must stay
        // alive while it is asked for the next one.
        ComPtr<IFeature> next;
        sub->GetNextSubFeature(next.Put());
        sub = next;
    }
    return added;
}

// The same walk as GetSubFeatures, but it collects names. Each added string passes to the caller,
// who frees it with SysFreeString; one that could not be added is freed here.
int modCvFeature::GetSubFeatureNames(QMFpArray<BSTR>* out, const CString& typeName)
{
    IFeature* feature = HostFeature();
    if (!feature || !out)
        return 0;
    int added = 0;
    ComPtr<IFeature> sub;
    feature->GetFirstSubFeature(sub.Put());
    while (sub) {
        BSTR type = nullptr;
        sub->GetTypeName2(&type);
        const bool match = halvory::com::ToString(type) == typeName.GetString();
        SysFreeString(type);
        if (match) {
            BSTR name = nullptr;
            sub->GetName(&name);
            if (out->Add(name) < 0)
                SysFreeString(name);
            else
                ++added;
        }
        ComPtr<IFeature> next;
        sub->GetNextSubFeature(next.Put());
        sub = next;
    }
    return added;
}

namespace {

// Selects an entity with the selection object; true when the host did.
bool SelectEntity(IUnknown* object, ICallout* selection, bool* answered)
{
    ComPtr<IEntity> entity = qmhost::Query<IEntity>(object);
    *answered = bool(entity);
    // The answered mark says that the object is an entity, not that it was selected, so a refused
    // selection can be told from an unsuitable object.
    if (!entity)
        return false;
    VARIANT_BOOL done = VARIANT_FALSE;
    return SUCCEEDED(entity->SelectWithNote(1, 0, selection, &done)) && done != 0;
}

}  // namespace

// Labels the callout, selects the feature itself, then attaches the callout to one of its own
// faces or, if it has none, to a vertex. The result tells whether the callout was attached; the
// outcome of selecting the feature is not part of it.
bool modCvFeature::SelectFeature(ICallout* selection)
{
    if (!selection || !owner)
        return false;
    BSTR label = SysAllocStringFrom(owner->GetName().GetString());
    selection->SetLabel(label);
    SysFreeString(label);
    IFeature* feature = HostFeature();
    if (feature) {
        VARIANT_BOOL ok = VARIANT_FALSE;
        feature->Select2(VARIANT_FALSE, 0, &ok);
    }
    int count = 0;
    IFace2** faces = nullptr;
    GetOwnFaces(&count, &faces);
    if (count > 0) {
        bool result = false;
        for (int i = 0; i < count; ++i) {
            bool answered = false;
            result = SelectEntity(faces[i], selection, &answered);
            // The first face that is an entity decides, even if its selection fails; later faces
            // are tried only when a face cannot be asked.
            if (answered)
                break;
        }
        FreeFaces(faces, count);
        return result;
    }
    // The vertex search uses all faces the host lists, including those GetOwnFaces left out as
    // made by another feature, so it can succeed where no own face was found.
    IVertex* vertex = FindFeatureVertex(feature);
    if (!vertex)
        return false;
    bool answered = false;
    const bool result = SelectEntity(vertex, selection, &answered);
    vertex->Release();
    return result;
}

// Returns the first vertex found, going face by face and edge by edge, with a reference the caller
// must release, or null.
IVertex* modCvFeature::FindFeatureVertex(IFeature* feature)
{
    if (!feature)
        return nullptr;
    long count = 0;
    feature->GetFaceCount(&count);
    std::vector<ComPtr<IFace2>> faces;
    if (qmhost::Count(count) < 1 ||
        !qmhost::TakeObjects<IFace2>(qmhost::Count(count), faces, [&](long n, IFace2** out) { feature->GetFaces(n, out); }))
        return nullptr;
    for (auto& face : faces) {
        if (!face)
            continue;
        long edgeCount = 0;
        face->GetEdgeCount(&edgeCount);
        std::vector<ComPtr<IEdge>> edges;
        if (qmhost::Count(edgeCount) < 1 ||
            !qmhost::TakeObjects<IEdge>(qmhost::Count(edgeCount), edges, [&](long n, IEdge** out) { face->GetEdges(n, out); }))
            continue;
        for (auto& edge : edges) {
            if (!edge)
                continue;
            ComPtr<IVertex> vertex;
            edge->IGetStartVertex(vertex.Put());
            // The end vertex is the second choice; an edge with neither is passed over and the
            // search goes on.
            if (!vertex)
                edge->IGetEndVertex(vertex.Put());
            if (vertex)
                return vertex.Detach();
        }
    }
    return nullptr;
}
