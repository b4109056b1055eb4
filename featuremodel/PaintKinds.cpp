/*
 * Turns a feature kind id into a newly made feature object bound to a host feature and its
 * document. A constant table pairs each id with a function pointer to one of two template makers,
 * instantiated for the concrete kind and, where the maker has to supply it, the reader class.
 * MakePaintKind finds the row through FindPaintKind and calls its maker, so an id without a row
 * ends as null before anything is constructed. Nothing is cached between calls: asking twice for
 * one id gives two separate objects.
 */
#include "featuremodel/PaintKinds.h"

#include "featuremodel/modCvBaseFlange.h"
#include "featuremodel/modCvChamfer.h"
#include "featuremodel/modCvCircularPattern.h"
#include "featuremodel/modCvCurveDrivenPattern.h"
#include "featuremodel/modCvDraft.h"
#include "featuremodel/modCvEdgeFlange.h"
#include "featuremodel/modCvExtrude.h"
#include "featuremodel/modCvFillet.h"
#include "featuremodel/modCvFold.h"
#include "featuremodel/modCvHem.h"
#include "featuremodel/modCvHole.h"
#include "featuremodel/modCvJog.h"
#include "featuremodel/modCvLinearPattern.h"
#include "featuremodel/modCvLoft.h"
#include "featuremodel/modCvMiterFlange.h"
#include "featuremodel/modCvRevolve.h"
#include "featuremodel/modCvRib.h"
#include "featuremodel/modCvScale.h"
#include "featuremodel/modCvSheetMetal.h"
#include "featuremodel/modCvShell.h"
#include "featuremodel/modCvSketchedBend.h"
#include "featuremodel/modCvSweep.h"
#include "featuremodel/modCvWzdHole.h"
#include "featuremodel/modFeatureKinds.h"

namespace {

// A kind whose creator gives it its reader.
template <class Kind, class Reader>
modFeature* MakePaintKindWithReader(IFeature* hostFeature, IModelDoc* document)
{
    // The kind has to exist first because the reader takes it as its owner. A reader such as
    // modCvBaseFlange already fetches and reads the definition in its constructor, so host calls
    // can happen inside this function.
    auto* kind = new Kind(hostFeature, document);
    kind->reader = new Reader(kind);
    return kind;
}

// A kind that makes its own reader.
template <class Kind>
modFeature* MakePaintKindOwnReader(IFeature* hostFeature, IModelDoc* document)
{
    // Nothing here sets the reader, so a kind belongs to this maker only if it sets one up itself.
    return new Kind(hostFeature, document);
}

// Related kinds share a reader class: the six extrude rows use modCvExtrude and the five revolve
// rows modCvRevolve, so a change to one of those readers reaches the whole group.
// qmsrvFeatUnsupported has a row of its own and yields an object, unlike an id missing from the
// table.
const modPaintKind kPaintKinds[] = {
    {qmsrvFeatHole, &MakePaintKindWithReader<modHole, modCvHole>},
    {qmsrvFeatFillet, &MakePaintKindWithReader<modFillet, modCvFillet>},
    {qmsrvFeatWzdHole, &MakePaintKindWithReader<modWzdHole, modCvWzdHole>},
    {qmsrvFeatChamfer, &MakePaintKindWithReader<modChamfer, modCvChamfer>},
    {qmsrvFeatDraft, &MakePaintKindWithReader<modDraft, modCvDraft>},
    {qmsrvFeatExtrude, &MakePaintKindWithReader<modExtrude, modCvExtrude>},
    {qmsrvFeatExtrudeThin, &MakePaintKindWithReader<modExtrudeThin, modCvExtrude>},
    {qmsrvFeatBossExtrude, &MakePaintKindWithReader<modBossExtrude, modCvExtrude>},
    {qmsrvFeatBossThin, &MakePaintKindWithReader<modBossThin, modCvExtrude>},
    {qmsrvFeatCutExtrude, &MakePaintKindWithReader<modCutExtrude, modCvExtrude>},
    {qmsrvFeatCutThin, &MakePaintKindWithReader<modCutThin, modCvExtrude>},
    {qmsrvFeatRevolve, &MakePaintKindWithReader<modRevolve, modCvRevolve>},
    {qmsrvFeatCutRevolve, &MakePaintKindWithReader<modCutRevolve, modCvRevolve>},
    {qmsrvFeatCutRevolveThin, &MakePaintKindWithReader<modCutRevolveThin, modCvRevolve>},
    {qmsrvFeatBossRevolve, &MakePaintKindWithReader<modBossRevolve, modCvRevolve>},
    {qmsrvFeatBossRevolveThin, &MakePaintKindWithReader<modBossRevolveThin, modCvRevolve>},
    {qmsrvFeatRib, &MakePaintKindWithReader<modRib, modCvRib>},
    {qmsrvFeatDome, &MakePaintKindOwnReader<modDome>},
    {qmsrvFeatShell, &MakePaintKindWithReader<modShell, modCvShell>},
    {qmsrvFeatSweep, &MakePaintKindWithReader<modSweep, modCvSweep>},
    {qmsrvFeatCutSweep, &MakePaintKindWithReader<modCutSweep, modCvSweep>},
    {qmsrvFeatUnsupported, &MakePaintKindOwnReader<modUnsupportedFeat>},
    {qmsrvFeatLoft, &MakePaintKindWithReader<modLoft, modCvLoft>},
    {qmsrvFeatCutLoft, &MakePaintKindWithReader<modCutLoft, modCvLoft>},
    {qmsrvFeatCircularPattern, &MakePaintKindWithReader<modCircularPattern, modCvCircularPattern>},
    {qmsrvFeatLinearPattern, &MakePaintKindWithReader<modLinearPattern, modCvLinearPattern>},
    {qmsrvFeatScale, &MakePaintKindWithReader<modScale, modCvScale>},
    {qmsrvFeatCurveDrivenPattern, &MakePaintKindWithReader<modCurveDrivenPattern, modCvCurveDrivenPattern>},
    {qmsrvFeatBaseFlange, &MakePaintKindWithReader<modBaseFlange, modCvBaseFlange>},
    {qmsrvFeatMiterFlange, &MakePaintKindWithReader<modMiterFlange, modCvMiterFlange>},
    {qmsrvFeatEdgeFlange, &MakePaintKindWithReader<modEdgeFlange, modCvEdgeFlange>},
    {qmsrvFeatHem, &MakePaintKindWithReader<modHem, modCvHem>},
    {qmsrvFeatJog, &MakePaintKindWithReader<modJog, modCvJog>},
    {qmsrvFeatRip, &MakePaintKindOwnReader<modRip>},
    {qmsrvFeatSheetMetal, &MakePaintKindWithReader<modSheetMetal, modCvSheetMetal>},
    {qmsrvFeatBreakCorner, &MakePaintKindOwnReader<modBreakCorner>},
    {qmsrvFeatClosedCorner, &MakePaintKindWithReader<modClosedCorner, modCvClosedCorner>},
    {qmsrvFeatSketchedBend, &MakePaintKindWithReader<modSketchedBend, modCvSketchedBend>},
    {qmsrvFeatFlatPattern, &MakePaintKindWithReader<modFlatPattern, modCvFlatPattern>},
    {qmsrvFeatLoftedBend, &MakePaintKindOwnReader<modLoftedBend>},
};

}  // namespace

// The span takes its length from the array, so a new row needs no count changed here. It views
// static storage and stays valid after the call.
std::span<const modPaintKind> GetPaintKinds()
{
    return kPaintKinds;
}

const modPaintKind* FindPaintKind(int id)
{
    // A linear scan that does not depend on the row order; if two rows had the same id, the
    // earlier one would win.
    for (const modPaintKind& k : kPaintKinds)
        if (k.id == id)
            return &k;
    return nullptr;
}

modFeature* MakePaintKind(int id, IFeature* hostFeature, IModelDoc* document)
{
    // Only the row is tested for null, since each row of the table names a maker.
    const modPaintKind* kind = FindPaintKind(id);
    return kind ? kind->make(hostFeature, document) : nullptr;
}
