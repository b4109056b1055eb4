// The feature kinds: one class per kind, each answering its fixed feature-type id. The kinds
// that derive from another kind (the extrusions from modExtrude, the revolutions from
// modRevolve, ...) are destroyed through it. A kind is paired with its reader by its creator;
// modUnsupportedFeat makes its own.
#pragma once

#include "featuremodel/modFeature.h"

#define HALVORY_FEATURE_KIND(Kind, Base, Id)                                  \
    class Kind : public Base {                                               \
    public:                                                                  \
        using Base::Base;                                                    \
        ~Kind() override = default;                                          \
        qmsrvFeatType_e GetFeatureType() override { return Id; }             \
    };

HALVORY_FEATURE_KIND(modHole, modFeature, qmsrvFeatHole)
HALVORY_FEATURE_KIND(modFillet, modFeature, qmsrvFeatFillet)
HALVORY_FEATURE_KIND(modVariableFillet, modFeature, qmsrvFeatVariableFillet)
HALVORY_FEATURE_KIND(modWzdHole, modFeature, qmsrvFeatWzdHole)
HALVORY_FEATURE_KIND(modChamfer, modFeature, qmsrvFeatChamfer)
HALVORY_FEATURE_KIND(modDraft, modFeature, qmsrvFeatDraft)
HALVORY_FEATURE_KIND(modExtrude, modFeature, qmsrvFeatExtrude)
HALVORY_FEATURE_KIND(modExtrudeThin, modExtrude, qmsrvFeatExtrudeThin)
HALVORY_FEATURE_KIND(modBossExtrude, modExtrude, qmsrvFeatBossExtrude)
HALVORY_FEATURE_KIND(modBossThin, modExtrude, qmsrvFeatBossThin)
HALVORY_FEATURE_KIND(modCutExtrude, modExtrude, qmsrvFeatCutExtrude)
HALVORY_FEATURE_KIND(modCutThin, modExtrude, qmsrvFeatCutThin)
HALVORY_FEATURE_KIND(modRevolve, modFeature, qmsrvFeatRevolve)
HALVORY_FEATURE_KIND(modCutRevolve, modRevolve, qmsrvFeatCutRevolve)
HALVORY_FEATURE_KIND(modCutRevolveThin, modRevolve, qmsrvFeatCutRevolveThin)
HALVORY_FEATURE_KIND(modBossRevolve, modRevolve, qmsrvFeatBossRevolve)
HALVORY_FEATURE_KIND(modBossRevolveThin, modRevolve, qmsrvFeatBossRevolveThin)
HALVORY_FEATURE_KIND(modRib, modFeature, qmsrvFeatRib)
HALVORY_FEATURE_KIND(modShell, modFeature, qmsrvFeatShell)
HALVORY_FEATURE_KIND(modSweep, modFeature, qmsrvFeatSweep)
HALVORY_FEATURE_KIND(modCutSweep, modSweep, qmsrvFeatCutSweep)
HALVORY_FEATURE_KIND(modLoft, modFeature, qmsrvFeatLoft)
HALVORY_FEATURE_KIND(modCutLoft, modLoft, qmsrvFeatCutLoft)
HALVORY_FEATURE_KIND(modMirrorPattern, modFeature, qmsrvFeatMirrorPattern)
HALVORY_FEATURE_KIND(modCircularPattern, modFeature, qmsrvFeatCircularPattern)
HALVORY_FEATURE_KIND(modLinearPattern, modFeature, qmsrvFeatLinearPattern)
HALVORY_FEATURE_KIND(modMirrorSolid, modFeature, qmsrvFeatMirrorSolid)
HALVORY_FEATURE_KIND(modSketchPattern, modFeature, qmsrvFeatSketchPattern)
HALVORY_FEATURE_KIND(modTablePattern, modFeature, qmsrvFeatTablePattern)
HALVORY_FEATURE_KIND(modBaseBody, modFeature, qmsrvFeatBaseBody)
HALVORY_FEATURE_KIND(modImported, modFeature, qmsrvFeatImported)
HALVORY_FEATURE_KIND(modStock, modFeature, qmsrvFeatStock)
HALVORY_FEATURE_KIND(modMirrorStock, modFeature, qmsrvFeatMirrorStock)
HALVORY_FEATURE_KIND(modScale, modFeature, qmsrvFeatScale)
HALVORY_FEATURE_KIND(modCurveDrivenPattern, modFeature, qmsrvFeatCurveDrivenPattern)
HALVORY_FEATURE_KIND(modBaseFlange, modFeature, qmsrvFeatBaseFlange)
HALVORY_FEATURE_KIND(modMiterFlange, modFeature, qmsrvFeatMiterFlange)
HALVORY_FEATURE_KIND(modEdgeFlange, modFeature, qmsrvFeatEdgeFlange)
HALVORY_FEATURE_KIND(modHem, modFeature, qmsrvFeatHem)
HALVORY_FEATURE_KIND(modJog, modFeature, qmsrvFeatJog)
HALVORY_FEATURE_KIND(modOneBend, modFeature, qmsrvFeatOneBend)
HALVORY_FEATURE_KIND(modProcessBend, modFeature, qmsrvFeatProcessBend)
HALVORY_FEATURE_KIND(modFlattenBend, modFeature, qmsrvFeatFlattenBend)
HALVORY_FEATURE_KIND(modSheetMetal, modFeature, qmsrvFeatSheetMetal)
HALVORY_FEATURE_KIND(modClosedCorner, modFeature, qmsrvFeatClosedCorner)
HALVORY_FEATURE_KIND(modFold, modFeature, qmsrvFeatFold)
HALVORY_FEATURE_KIND(modUnFold, modFold, qmsrvFeatUnFold)
HALVORY_FEATURE_KIND(modSketchedBend, modFeature, qmsrvFeatSketchedBend)
HALVORY_FEATURE_KIND(modFlatPattern, modFeature, qmsrvFeatFlatPattern)
HALVORY_FEATURE_KIND(modUiBend, modFeature, qmsrvFeatUiBend)

#undef HALVORY_FEATURE_KIND

// Features of host types the compare control lists but does not compare by their definition.
// It builds its own plain reader and keeps the host feature's name without a parent suffix.
class modUnsupportedFeat : public modFeature {
public:
    modUnsupportedFeat(IFeature* hostFeature, IModelDoc* document);
    ~modUnsupportedFeat() override = default;
    qmsrvFeatType_e GetFeatureType() override { return qmsrvFeatUnsupported; }
};

// Rips and break corners make their own readers (modCvRip, modCvBreakCorner), which read the
// definition at once.
class modRip : public modFeature {
public:
    modRip(IFeature* hostFeature, IModelDoc* document);
    ~modRip() override = default;
    qmsrvFeatType_e GetFeatureType() override { return qmsrvFeatRip; }
};

// Domes make their own reader (modCvDome), which reads the definition at once.
class modDome : public modFeature {
public:
    modDome(IFeature* hostFeature, IModelDoc* document);
    ~modDome() override = default;
    qmsrvFeatType_e GetFeatureType() override { return qmsrvFeatDome; }
};

class modBreakCorner : public modFeature {
public:
    modBreakCorner(IFeature* hostFeature, IModelDoc* document);
    ~modBreakCorner() override = default;
    qmsrvFeatType_e GetFeatureType() override { return qmsrvFeatBreakCorner; }
};

// Lofted bends make their own reader (modCvLoftedBend), which reads the definition at once.
class modLoftedBend : public modFeature {
public:
    modLoftedBend(IFeature* hostFeature, IModelDoc* document);
    ~modLoftedBend() override = default;
    qmsrvFeatType_e GetFeatureType() override { return qmsrvFeatLoftedBend; }
};

// The host type name a kind's features carry ("Boss", "Fillet", ...); null for the kinds found
// as sub-features (52, 64), for 13 and 24, and for values of no kind.
const char* GetFeatureKindTypeName(qmsrvFeatType_e kind);
