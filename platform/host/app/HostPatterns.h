// Patterns and mirrors on the application side: what their rebuild steps need from the
// document (seed feature ids, the geometry of the reference features their texts name), the
// context their definition objects answer from, and the definition interfaces of
// platform/host/IPatternDefinitions.h (HostPatterns.cpp).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/ComBase.h"
#include "platform/host/IBody2.h"
#include "platform/host/IFeature.h"
#include "platform/host/app/DocumentModel.h"

namespace halvory::host {

class HostDocument;
class HostFeatureData;

// What a pattern's or mirror's definition object reports besides its parameters.
struct KindContext {
  struct Reference {
    long type = -1;  // -1: none
    com::ComPtr<IUnknown> entity;
  };
  std::vector<com::ComPtr<IFeature>> seeds;
  // Linear and circular patterns: the faces "SeedFaces" names (IFace2), and the part's body
  // when "SeedBodies" is on.
  std::vector<com::ComPtr<IUnknown>> seedFaces;
  std::vector<com::ComPtr<IBody2>> seedBodies;
  // By the parameter that names it: "Direction", "Direction2", "Axis", "MirrorPlane",
  // "CoordinateSystem", "Curve", "Curve2", "Reference".
  std::map<std::string, Reference> references;
  std::vector<com::ComPtr<IBody2>> bodies;  // mirror solids: the body mirrored
  com::ComPtr<IUnknown> sketch;             // sketch patterns: the driving sketch (ISketch)
  bool hasReferencePoint = false;
  double referencePoint[3] = {0, 0, 0};
  // Sheet metal (HostSheetMetal.cpp): values a bend takes from the flange that made it, and the
  // number of bends a base flange's profile makes.
  std::map<std::string, double> inherited;
  long bendCount = 0;
  // Folds and unfolds: the features they name; lofted bends: their profile sketches.
  std::vector<com::ComPtr<IFeature>> features;
};

bool IsPatternType(const std::string& type);

// The seed feature ids ("SeedFeatures": names separated by ","; -1 for a name that is not a
// feature), the geometry of the RefAxis, RefPlane and CoordSys features the pattern's texts
// name, and a curve pattern's curve sketch.
void AddPatternInputs(const DocumentModel& model, const FeatureRecord& feature, platform::RebuildStep& step);

namespace patterndefs {
// The feature of a name among the features and their sub-features; null when none (an empty
// name names none).
const FeatureRecord* FindByName(const std::vector<FeatureRecord>& list, const std::string& name);
// The geometry of a reference feature of the type ("RefAxis": origin and direction, "RefPlane":
// origin and normal, "CoordSys": origin, x and y axes); empty for another feature or none.
std::vector<double> GeometryOf(const FeatureRecord* f, const std::string& type);
}  // namespace patterndefs

// The context of a pattern's or mirror's definition object (nothing for other features).
void FillPatternContext(HostDocument& document, const FeatureRecord& feature,
                        std::shared_ptr<const KindContext>& context);

// Sketch and table patterns whose first reference is an edge (type 0) or a vertex (type 2) on
// the body before them: that entity as their reference and, for a sketch pattern, its point (the
// vertex, the edge's middle) as the reference point (HostPatternsSketchTable.cpp).
void AddSketchTableReference(HostDocument& document, const FeatureRecord& feature, KindContext& context);

// The pattern and mirror definition interfaces of a definition object; false for other ids
// or types.
bool QueryPatternDefinition(HostFeatureData* data, REFIID riid, void** ppv);

// The same for the sheet-metal kinds (HostSheetMetal.cpp).
void FillSheetMetalContext(HostDocument& document, const FeatureRecord& feature,
                           std::shared_ptr<const KindContext>& context);
bool QuerySheetMetalDefinition(HostFeatureData* data, REFIID riid, void** ppv);
// Rips, break and closed corners, folds, unfolds and lofted bends (HostSheetMetalFold.cpp).
bool QuerySheetCornerDefinition(HostFeatureData* data, REFIID riid, void** ppv);
void FillSheetCornerContext(HostDocument& document, const FeatureRecord& feature,
                            std::shared_ptr<const KindContext>& context);
// What a fold or unfold rebuilds from: the ids of the features "Features" names (-1 for a name
// of no feature); a lofted bend's second profile, the sketch "Sketch2" names
// (HostSheetMetalFold.cpp).
void AddFoldInputs(const DocumentModel& model, const FeatureRecord& feature, platform::RebuildStep& step);
// After a rebuild: each bend sub-feature of a flange gets the faces of the bend it stands for
// (the k-th bend of its flange), and the k-th bend sub-feature of a flat pattern ("UiBend",
// "OneBend" or "SketchBend"), of "ProcessBends" and of "FlattenBends" those of the part's k-th
// bend in feature order.
void AssignBendFaces(DocumentModel& model);
// After a rebuild: the values a part's sheet metal is made with, written where the records
// show them: a base flange's thickness is the sheet-metal feature's, and each bend sub-feature
// (of a flange, or of the flat pattern and the whole-part bend features, the part's bend in its
// place) holds the angle, radius and allowance its bend is made with.
void LinkSheetMetalValues(DocumentModel& model);
// Whether the two passes above write anything in the model: it has a base flange or a bend
// sub-feature.
bool HasSheetMetalRecords(const DocumentModel& model);
// A base flange whose definition changed passes its thickness to the sheet-metal feature: the
// part has one thickness.
void CarrySheetMetalChange(DocumentModel& model, const FeatureRecord& changed);
// Whether new parameters of a bend sub-feature keep the values its flange gives it (a bend is
// changed through its flange); true for other features.
bool BendValuesKept(const FeatureRecord& bend, const std::vector<std::pair<std::string, ParameterValue>>& parameters);

}  // namespace halvory::host
