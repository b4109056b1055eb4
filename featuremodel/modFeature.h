// The generic model of one host feature: its host feature and document, display name and
// appearance, and the reader (a modCvFeature of the feature's kind) that every kind-dependent
// question goes to. The kinds themselves are in modFeatureKinds.h.
#pragma once

#include "featuremodel/modParam.h"
#include "featuremodel/qmCompareInfo.h"

struct IComponent2;
struct IFeature;
struct IModelDoc;
class modCvFeature;

// The feature kinds of the compare control; the values 21, 27-33, 53 and 63 belong to no kind
// of this library.
enum qmsrvFeatType_e {
    qmsrvFeatHole = 1,
    qmsrvFeatFillet = 2,
    qmsrvFeatVariableFillet = 3,
    qmsrvFeatWzdHole = 4,
    qmsrvFeatChamfer = 5,
    qmsrvFeatDraft = 6,
    qmsrvFeatExtrude = 7,
    qmsrvFeatExtrudeThin = 8,
    qmsrvFeatBossExtrude = 9,
    qmsrvFeatBossThin = 10,
    qmsrvFeatCutExtrude = 11,
    qmsrvFeatCutThin = 12,
    qmsrvFeatRevolve = 13,
    qmsrvFeatCutRevolve = 14,
    qmsrvFeatCutRevolveThin = 15,
    qmsrvFeatBossRevolve = 16,
    qmsrvFeatBossRevolveThin = 17,
    qmsrvFeatRib = 18,
    qmsrvFeatDome = 19,
    qmsrvFeatShell = 20,
    qmsrvFeatSweep = 22,
    qmsrvFeatCutSweep = 23,
    qmsrvFeatUnsupported = 24,
    qmsrvFeatLoft = 25,
    qmsrvFeatCutLoft = 26,
    qmsrvFeatMirrorPattern = 34,
    qmsrvFeatCircularPattern = 35,
    qmsrvFeatLinearPattern = 36,
    qmsrvFeatMirrorSolid = 37,
    qmsrvFeatSketchPattern = 38,
    qmsrvFeatTablePattern = 39,
    qmsrvFeatBaseBody = 40,
    qmsrvFeatImported = 41,
    qmsrvFeatStock = 42,
    qmsrvFeatMirrorStock = 43,
    qmsrvFeatScale = 44,
    qmsrvFeatCurveDrivenPattern = 45,
    qmsrvFeatBaseFlange = 46,
    qmsrvFeatMiterFlange = 47,
    qmsrvFeatEdgeFlange = 48,
    qmsrvFeatHem = 49,
    qmsrvFeatJog = 50,
    qmsrvFeatRip = 51,
    qmsrvFeatOneBend = 52,
    qmsrvFeatProcessBend = 54,
    qmsrvFeatFlattenBend = 55,
    qmsrvFeatSheetMetal = 56,
    qmsrvFeatBreakCorner = 57,
    qmsrvFeatClosedCorner = 58,
    qmsrvFeatFold = 59,
    qmsrvFeatUnFold = 60,
    qmsrvFeatSketchedBend = 61,
    qmsrvFeatFlatPattern = 62,
    qmsrvFeatUiBend = 64,
    qmsrvFeatLoftedBend = 65,
};

class modFeature {
public:
    // Keeps both pointers without a reference; reads nothing. The creator sets `parent` where
    // needed and then the reader.
    modFeature(IFeature* hostFeature, IModelDoc* document);
    modFeature(const modFeature&) = delete;
    modFeature& operator=(const modFeature&) = delete;
    // Deletes the reader; the host feature and the document are not released.
    virtual ~modFeature();

    // The kind-dependent operations go to the reader. A feature without a reader answers the
    // neutral value of each (false, -1.0 for scores, nothing done).
    virtual bool ReaderIsFlagged();
    virtual void Noop();
    virtual bool ReadDefinition();
    virtual bool WriteDefinition();
    virtual double CompareParams(modFeature* other, qmCompareInfoList* list);
    virtual double CompareSubType(modFeature* other, qmCompareInfoList* list);
    virtual double CompareReferences(modFeature* other, qmCompareInfoList* list);
    // 1.0 when both features have the same suppression state; a difference with a list
    // records the two states.
    virtual double CompareSuppression(modFeature* other, qmCompareInfoList* list);
    virtual double CompareAppearance(modFeature* other, qmCompareInfoList* list);
    virtual void CopyValues(modFeature* other);
    virtual double GetParamScore(modFeature* other);
    virtual qmsrvFeatType_e GetFeatureType() = 0;
    virtual CString GetName();
    // 1.0 when the display names are equal ignoring letter case.
    virtual double CompareName(modFeature* other);
    virtual int GetHostStatus();
    virtual bool IsFlagged();

    // The feature of this feature's display name inside the component that FindComponentByPath
    // finds for `componentPath`, as the assembly sees it (IComponent2::FeatureByName): one
    // reference for the caller, or null.
    IFeature* FindInComponent(const CString& componentPath);

    IFeature* hostFeature;
    modCvFeature* reader = nullptr;
    IModelDoc* document;
    modFeature* parent = nullptr;
    // The tools' texts: a feature found in an assembly keeps there its component's name (1),
    // the component's model path (2) and the configuration the component referenced when the
    // feature was found (3).
    CString toolText1;
    CString toolText2;
    CString toolText3;
    // The configuration in which suppression is asked and changed; empty: the active one.
    CString configurationName;
    CString name;
    // 0x00BBGGRR; -1 until read.
    modParam<unsigned long> colour{static_cast<unsigned long>(-1), modParamOpEqual};
    modParam<bool> ownAppearance{false, modParamOpEqual};
    // The component the feature was found in (not held); null outside assemblies.
    IComponent2* component = nullptr;
    // Set while a tool holds the feature selected in the host; 0 after construction.
    unsigned char hostSelectionMark = 0;
};

// The component of the application's active document whose select name is `componentPath`
// (component names joined by "/" or "\"): selected as "COMPONENT" and taken as the last
// selected object, one reference for the caller; null when there is none. The selection is
// appended to and taken off again, so that what was selected before stays selected.
IComponent2* FindComponentByPath(const CString& componentPath);
