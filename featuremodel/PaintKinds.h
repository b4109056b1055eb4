// The feature kinds the parameter paint control models: one row per kind id, each making the
// kind on a host feature together with its reader. Kinds the paint control does not paint
// (variable fillets, mirrors, sketch and table patterns, body kinds, whole-part bends, folds)
// have no row: a feature of such a type gets no kind and no reader there.
#pragma once

#include <span>

#include "featuremodel/modFeature.h"

// Makes the kind on the host feature and its document, with the kind's reader owned by it.
using modPaintKindMaker = modFeature* (*)(IFeature* hostFeature, IModelDoc* document);

struct modPaintKind {
    qmsrvFeatType_e id;
    modPaintKindMaker make;
};

// The 40 kinds, by ascending id.
std::span<const modPaintKind> GetPaintKinds();
// The row of a kind id; null for an id the paint control has no kind of.
const modPaintKind* FindPaintKind(int id);
// A new kind of that id with its reader (which reads the host feature when there is one); null
// for an id the paint control has no kind of.
modFeature* MakePaintKind(int id, IFeature* hostFeature, IModelDoc* document);
