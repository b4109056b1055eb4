// The base of every host reader: the object a modFeature owns and through which it reads its
// host feature, writes it back and compares it with another feature of its kind. The base names
// the owner, reads the appearance (colour, light values, texture), answers suppression, finds
// and compares the faces the feature made, and selects the feature in the host's graphics.
#pragma once

#include "featuremodel/modFeature.h"

struct IFace2;
struct IVertex;
struct IUnknown;
struct ICallout;

// The six light values of a feature's appearance (the host's material values 4 to 9).
struct modFeatLightProp {
    double values[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    // True when the values are the feature's own, false for the document's defaults.
    bool fromFeature = false;
};

struct modFeatTextureProp {
    CString name;
    // The texture's image file when it maps one, else its name.
    CString file;
    double scale = 0.0;
    double angle = 0.0;  // radians
    bool flag = false;
    bool present = false;
};

class modCvFeature {
public:
    // Names the owner and reads its appearance when the owner has a host feature.
    explicit modCvFeature(modFeature* owner);
    modCvFeature(const modCvFeature&) = delete;
    modCvFeature& operator=(const modCvFeature&) = delete;
    virtual ~modCvFeature();

    virtual bool ReadDefinition() = 0;
    virtual bool WriteDefinition() = 0;
    // -1.0: the kind is not compared by its parameters.
    virtual double CompareParams(modFeature* other, qmCompareInfoList* list);
    virtual double CompareSubType(modFeature* other, qmCompareInfoList* list);
    virtual double GetSubTypeScore(modFeature* other);
    // The faces the two features made, through the recorded face copies.
    virtual double CompareReferences(modFeature* other, qmCompareInfoList* list);
    // The faces the host lists for the two features now.
    virtual double CompareOwnFaces(modFeature* other, qmCompareInfoList* list);
    // The bodies the two features own, each feature selected by its name in its document: the
    // body counts, then the bodies themselves.
    virtual double CompareBodies(modFeature* other, qmCompareInfoList* list);
    virtual double CompareAppearance(modFeature* other, qmCompareInfoList* list);
    virtual void CopyValues(modFeature* other) = 0;
    virtual double GetParamScore(modFeature* other);
    // The host's status of the suppression request; *out true when suppressed.
    virtual int IsSuppressed(bool* out);
    virtual int HasFlaggedLinkedFeature();
    virtual bool Suppress();
    virtual bool Unsuppress();
    virtual bool IsFlagged();
    virtual int GetHostStatus();
    // The faces the host lists for the feature that belong to it: a new array (the caller
    // releases the faces and deletes the array) or null when there are none. Always true.
    virtual bool GetOwnFaces(int* count, IFace2*** faces);
    virtual void ApplyColour();

    // Writes the six light values into the host feature's material values; the colour values
    // stay as the host has them. Answers the host's status of the write, or of the read when
    // that failed: nothing is written then, so a colour painted just before is kept.
    long ApplyLightValues();
    // Applies the texture (its name, scale, angle and blend flag) to the host feature in the
    // document's active configuration. Nothing is applied when the application does not list the
    // document, the host makes no texture, or the scale or angle is not a finite number.
    void ApplyTexture();

    // Records the positions of the feature's own faces in the part wrapper's face list.
    void RecordFaceIndices();
    // The face copies at the positions `feature`'s reader recorded: a new array (one reference
    // per entry) in *out. False when there is nothing recorded, no part wrapper, or a position
    // lies outside the copy list; the entries taken so far are released and *out is null then.
    bool GetCopyFaces(modFeature* feature, IFace2*** out);
    // The sub-features of the given host type name, each with a reference; how many were added.
    int GetSubFeatures(QMFpArray<IFeature*>* out, const CString& typeName);
    // Their names (system strings the list owns).
    int GetSubFeatureNames(QMFpArray<BSTR>* out, const CString& typeName);
    // The document's feature mode: mode 1 plain, 4 focused on the owner.
    bool SetDocumentMode(int mode);
    bool SelectFeature(ICallout* selection);
    // The first vertex on an edge of the feature's faces (one reference), or null.
    IVertex* FindFeatureVertex(IFeature* feature);
    void ReadTexture();
    bool CompareColour(modFeature* other, qmCompareInfoList* list);
    bool CompareLight(modFeature* other, qmCompareInfoList* list);
    bool CompareTexture(modFeature* other, qmCompareInfoList* list);

    modFeature* owner;
    int faceCount = 0;
    int* faceIndex = nullptr;
    modParam<modFeatLightProp> light{modFeatLightProp(), modParamOpEqual};
    modParam<modFeatTextureProp> texture{modFeatTextureProp(), modParamOpEqual};

protected:
    // The host feature of the owner, or null.
    IFeature* HostFeature() const;
    // The reader of another feature, or null.
    static modCvFeature* ReaderOf(modFeature* feature) { return feature ? feature->reader : nullptr; }
    // The reader of another feature as the reader kind R, or null.
    template <class R>
    static R* ReaderAs(modFeature* feature)
    {
        return dynamic_cast<R*>(ReaderOf(feature));
    }
    // The host feature's definition asked for the interface iid into *out; null when the
    // feature, its definition or that interface is missing.
    void QueryDefinition(const GUID& iid, void** out) const;
    // Releases the definition held in *held and fetches it again as T.
    template <class T>
    void FetchDefinitionAs(T** held) const
    {
        if (*held)
            (*held)->Release();
        *held = nullptr;
        QueryDefinition(IID_OF(T), reinterpret_cast<void**>(held));
    }
    // Hands a written definition to the host feature: true when the host took it.
    bool ModifyHostDefinition(IUnknown* definition);

private:
    void ReadAppearance();
};

// The reader of a kind whose host definition answers the interface T: it holds that definition
// (one reference, released with the reader) and fetches it again on request.
template <class T>
class modCvDefinitionReader : public modCvFeature {
public:
    ~modCvDefinitionReader() override
    {
        if (definition)
            definition->Release();
    }

    T* definition = nullptr;

protected:
    explicit modCvDefinitionReader(modFeature* owner) : modCvFeature(owner) {}
    // Fetches the host feature's definition as T (null when it has none).
    void FetchDefinition() { FetchDefinitionAs(&definition); }
    // The start of an entity comparison with a reader of the same kind R: 1.0 when either
    // feature has a flagged parent, 0.0 when the other is no R or a definition is missing, else
    // -1.0 (go on) with the other reader in *other.
    template <class R>
    double StartEntityComparison(modFeature* otherFeature, R** other)
    {
        *other = ReaderAs<R>(otherFeature);
        if (HasFlaggedLinkedFeature() != 0 || (*other && (*other)->HasFlaggedLinkedFeature() != 0))
            return 1.0;
        if (!*other || !definition || !(*other)->definition)
            return 0.0;
        return -1.0;
    }
    // Hands the held definition, as written, to the host feature: true when the host took it. A
    // refused definition is fetched again: the host kept its own values, and the held one would
    // go on carrying the refused ones into the next comparison or write.
    bool ApplyDefinition()
    {
        if (!HostFeature())
            return false;
        if (ModifyHostDefinition(definition))
            return true;
        FetchDefinition();
        return false;
    }
    // What the kinds' constructors do: fetch the definition and read it.
    void FetchAndRead()
    {
        if (!HostFeature())
            return;
        FetchDefinition();
        ReadDefinition();
    }
};

// Readers of features that have no definition to read (unsupported kinds): the base's
// appearance, suppression and face comparisons only. There is nothing to read or write, which
// always succeeds, and no parameter that could differ.
class modCvUnsupportedFeat : public modCvFeature {
public:
    explicit modCvUnsupportedFeat(modFeature* owner) : modCvFeature(owner) {}
    bool ReadDefinition() override { return true; }
    bool WriteDefinition() override { return true; }
    double CompareParams(modFeature*, qmCompareInfoList*) override { return 1.0; }
    void CopyValues(modFeature*) override {}
};
