// The small-feature search of the simplification: which fillets, chamfers, holes and extrudes of
// a part are small beside the body they lie on, and which features change the part's volume by
// little. Both measures make one qmAPSFeature per small feature; the size search also hands out
// the host features it found.
//
// The size search compares one or more size values of each feature (a radius, a chamfer
// distance, a diameter, a depth) with L = 0.1 * cbrt(V) * factor, V being the volume of the
// smallest body the feature has a face on (the part's body when it has one), measured once per
// search. The volume-change search rolls the part back before and after each feature of the
// chosen types and keeps those whose volume change lies below factor * the part's volume.
//
// Ownership: the found host features carry one reference each for their holder (release them
// with ReleaseFoundFeatures). The models of the candidate records are owned by whoever takes
// them (the feature lists move them into their found features); DeleteCandidateRecords deletes
// the records and, when asked, their models. A model the size search finds without a record
// (see FindSimplifiableFeatures) is deleted by the search itself.
#pragma once

#include "featurefind/qmAPSFeature.h"
#include "framework/QMFpArray.h"
#include "platform/mfc/CString.h"

class modFeature;
class qmrvnCvPartDoc;
class qmrvnPartDoc;
struct IFeature;

// Error codes of the searches.
inline constexpr int kRvnSimplifyNoPart = 25;
// The part's size could not be measured.
inline constexpr int kRvnSimplifyNoSize = 19;
// The margin of every comparison of the searches.
inline constexpr double kRvnSimplifyEpsilon = 1e-9;
// The host preference the searches switch off while they run.
inline constexpr long kRvnSimplifyPreference = 77;

// The types the volume-change search takes with its all-types flag (searched as a text).
extern const CString g_strRvnVolumeSearchTypes;

// The size search on the work document (the component being searched during an assembly
// simplification, else the current part). A factor <= 0 leaves its category out; the
// marked-extrudes flag runs the extrude category also with factor 0 and leaves the extrudes whose
// profile sketch carries the mark unmeasured (found, without a record). `found` is emptied and
// gets the host feature of every small feature and of every model left unmeasured (chamfers of
// other types, marked extrudes, models without a reader), category by category; `candidates`
// gets a record per measured small feature. The count of `found`, or -1 with *error 25 (no
// part) or 19 (no size); otherwise *error is the last category's collection result (0).
int FindSimplifiableFeatures(double filletFactor, double chamferFactor, double holeFactor, double extrudeFactor,
                             int markedExtrudes, int* error, QMFpArray<IFeature*>& found,
                             QMFpArray<qmAPSFeature*>& candidates);
// The same on `document` (null: the work document), without the marked-extrudes flag and
// without the end report.
int FindSimplifiableFeaturesInDocument(double filletFactor, double chamferFactor, double holeFactor,
                                       double extrudeFactor, int unused, qmrvnCvPartDoc* document, int* error,
                                       QMFpArray<IFeature*>& found, QMFpArray<qmAPSFeature*>& candidates);

// The volume-change search on `document` (null: the work document): `candidates` is emptied
// (its records are not deleted) and gets a record per wanted feature whose volume change is
// below factor * the part's volume. Wanted: with allTypes every type named in
// g_strRvnVolumeSearchTypes, else the categories `categoryText` names ("Fillet", "SketchHole",
// "Boss", "Revolution", "Chamfer"). The count of candidates, or -1: error 25 (no part), 19 (no
// mass properties), 0 (another failure of the part's mass properties, or a stop, which deletes
// the records made). The roll-back bar goes to the end and the feature tree updates again on
// every way out.
int DispatchSimplifyByType(double factor, bool allTypes, const CString& categoryText,
                           QMFpArray<qmAPSFeature*>& candidates, int* error, qmrvnCvPartDoc* document);

// The finders of the size search: collect the models of their kinds on `document` (null: the
// work document), keep the small ones in `models` with a record each in `candidates` (models
// without a reader stay, unmeasured) and delete the others. The collection's result: 0, or 25
// without a document.
int FindSmallFillets(double factor, QMFpArray<modFeature*>& models, QMFpArray<qmAPSFeature*>& candidates,
                     qmrvnCvPartDoc* document);
int FindSmallVariableFillets(double factor, QMFpArray<modFeature*>& models, QMFpArray<qmAPSFeature*>& candidates,
                             qmrvnCvPartDoc* document);
int FindSmallChamfers(double factor, QMFpArray<modFeature*>& models, QMFpArray<qmAPSFeature*>& candidates,
                      qmrvnCvPartDoc* document);
int FindSmallHoles(double factor, QMFpArray<modFeature*>& models, QMFpArray<qmAPSFeature*>& candidates,
                   qmrvnCvPartDoc* document);
int FindSmallWizardHoles(double factor, QMFpArray<modFeature*>& models, QMFpArray<qmAPSFeature*>& candidates,
                         qmrvnCvPartDoc* document);
// Bosses, thin bosses, cuts and thin cuts, in that order.
int FindSmallExtrudes(double factor, int markedExtrudes, QMFpArray<modFeature*>& models,
                      QMFpArray<qmAPSFeature*>& candidates, qmrvnCvPartDoc* document);

// 0.1 * cbrt(V) of the feature's entry in the work document's feature volume map; 0 for a null
// feature, without a map or entry, or for V <= 0.
double GetFeatureSizeScale(IFeature* feature);

// The label of a hole-wizard hole: text 3014 with the text of the hole's category; empty for a
// category without one.
CString GetWizardHoleLabel(modFeature* hole);

// The collection of one model kind: every unsuppressed feature of the kind's host type ("Fillet",
// "VarFillet", "Chamfer", "SketchHole", "HoleWzd", "Boss", "BossThin", "Cut", "CutThin") with host
// status 0 and a definition, as a new model read by the part document's list of the type.
template <class T>
class CCustomFMS {
 public:
  virtual ~CCustomFMS() = default;
  // Appends to `models`; 0, or 25 without a document (null: the work document).
  int CollectFeatures(QMFpArray<modFeature*>& models, qmrvnPartDoc* document);
};

// Deletes the records (and, with withModels, the model each points at) and empties the array.
void DeleteCandidateRecords(QMFpArray<qmAPSFeature*>& candidates, bool withModels);
// Releases every non-null feature, empties the array.
void ReleaseFoundFeatures(QMFpArray<IFeature*>& found);
