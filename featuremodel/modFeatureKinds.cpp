/*
 * Builds the five feature kinds that create their own reader and maps feature-type ids to host
 * type names. Each constructor first passes the host feature and document to modFeature, then
 * stores a new reader built on the object itself, so the base part is complete before the reader
 * receives it. The unsupported kind also copies the host feature's name. The name lookup needs no
 * feature object: it takes an id and yields a constant string or null.
 */
#include "featuremodel/modFeatureKinds.h"

#include "featuremodel/modCvBreakCorner.h"
#include "featuremodel/modCvDome.h"
#include "featuremodel/modCvFeature.h"
#include "featuremodel/modCvRip.h"
#include "featuremodel/modCvSketchedBend.h"
#include "platform/host/IFeature.h"

modUnsupportedFeat::modUnsupportedFeat(IFeature* hostFeature, IModelDoc* document) : modFeature(hostFeature, document)
{
    // Made before the null check, so a feature without a host object still gets a reader; only its
    // name is left as the base set it.
    reader = new modCvUnsupportedFeat(this);
    if (hostFeature) {
        // GetName hands over a system string that this constructor must free. Starting from null
        // keeps SysFreeString harmless if the call sets nothing, since freeing null does nothing.
        BSTR text = nullptr;
        hostFeature->GetName(&text);
        // The name has to be converted before the string is freed on the next line.
        name = CString(halvory::com::ToString(text).c_str());
        SysFreeString(text);
    }
}

modRip::modRip(IFeature* hostFeature, IModelDoc* document) : modFeature(hostFeature, document)
{
    // In this constructor body the object is already a modRip, so a virtual call the reader makes
    // on it, such as GetFeatureType, reaches modRip's override and not the base version.
    reader = new modCvRip(this);
}

modDome::modDome(IFeature* hostFeature, IModelDoc* document) : modFeature(hostFeature, document)
{
    reader = new modCvDome(this);
}

modBreakCorner::modBreakCorner(IFeature* hostFeature, IModelDoc* document) : modFeature(hostFeature, document)
{
    reader = new modCvBreakCorner(this);
}

modLoftedBend::modLoftedBend(IFeature* hostFeature, IModelDoc* document) : modFeature(hostFeature, document)
{
    reader = new modCvLoftedBend(this);
}

// The results are string literals: they stay valid for the whole run and must not be freed.
const char* GetFeatureKindTypeName(qmsrvFeatType_e kind)
{
    switch (kind) {
    case qmsrvFeatHole: return "SketchHole";
    case qmsrvFeatFillet: return "Fillet";
    case qmsrvFeatVariableFillet: return "VarFillet";
    case qmsrvFeatWzdHole: return "HoleWzd";
    case qmsrvFeatChamfer: return "Chamfer";
    case qmsrvFeatDraft: return "Draft";
    case qmsrvFeatExtrude: return "Extrusion";
    case qmsrvFeatExtrudeThin: return "ExtruThin";
    case qmsrvFeatBossExtrude: return "Boss";
    case qmsrvFeatBossThin: return "BossThin";
    case qmsrvFeatCutExtrude: return "Cut";
    case qmsrvFeatCutThin: return "CutThin";
    case qmsrvFeatCutRevolve: return "RevCut";
    case qmsrvFeatCutRevolveThin: return "RevCutThin";
    case qmsrvFeatBossRevolve: return "Revolution";
    case qmsrvFeatBossRevolveThin: return "RevolutionThin";
    case qmsrvFeatRib: return "Rib";
    case qmsrvFeatDome: return "Dome";
    case qmsrvFeatShell: return "Shell";
    case qmsrvFeatSweep: return "Sweep";
    case qmsrvFeatCutSweep: return "SweepCut";
    // The spelling need not follow the enum name: a loft is "Blend" and a sketched bend is
    // "SM3dBend". Changing a string to match its id would break matching by host type name.
    case qmsrvFeatLoft: return "Blend";
    case qmsrvFeatCutLoft: return "BlendCut";
    case qmsrvFeatMirrorPattern: return "MirrorPattern";
    case qmsrvFeatCircularPattern: return "CirPattern";
    case qmsrvFeatLinearPattern: return "LPattern";
    case qmsrvFeatMirrorSolid: return "MirrorSolid";
    case qmsrvFeatSketchPattern: return "SketchPattern";
    case qmsrvFeatTablePattern: return "TablePattern";
    case qmsrvFeatBaseBody: return "BaseBody";
    case qmsrvFeatImported: return "Imported";
    case qmsrvFeatStock: return "Stock";
    case qmsrvFeatMirrorStock: return "MirrorStock";
    case qmsrvFeatScale: return "Scale";
    case qmsrvFeatCurveDrivenPattern: return "CurvePattern";
    case qmsrvFeatBaseFlange: return "SMBaseFlange";
    case qmsrvFeatMiterFlange: return "SMMiteredFlange";
    case qmsrvFeatEdgeFlange: return "EdgeFlange";
    case qmsrvFeatHem: return "Hem";
    case qmsrvFeatJog: return "Jog";
    case qmsrvFeatRip: return "Rip";
    case qmsrvFeatProcessBend: return "ProcessBends";
    case qmsrvFeatFlattenBend: return "FlattenBends";
    case qmsrvFeatSheetMetal: return "SheetMetal";
    case qmsrvFeatBreakCorner: return "BreakCornerFeat";
    case qmsrvFeatClosedCorner: return "CornerFeat";
    case qmsrvFeatFold: return "Fold";
    case qmsrvFeatUnFold: return "UnFold";
    case qmsrvFeatSketchedBend: return "SM3dBend";
    case qmsrvFeatFlatPattern: return "FlatPattern";
    case qmsrvFeatLoftedBend: return "LoftedBend";
    // qmsrvFeatRevolve ends here although the four kinds derived from modRevolve have names, while
    // qmsrvFeatExtrude has a name of its own. Callers must test for null before using the result
    // as text.
    default: return nullptr;
    }
}
