// The content of a host document as plain data: what the files hold and what the document
// objects answer from. No COM and no geometry types here; bodies are kept as BREP text.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/HostTypes.h"
#include "platform/host/geometry/PartRebuild.h"

namespace halvory::host {

// Case-insensitive ordering for names the host compares without regard to case.
struct NoCaseLess {
  bool operator()(const std::string& a, const std::string& b) const;
};
bool EqualNoCase(const std::string& a, const std::string& b);

struct ParameterValue {
  ParameterKind kind = kParamNone;
  double number = 0.0;  // double, long (whole) and bool (0/1) parameters
  std::string text;

  bool operator==(const ParameterValue&) const = default;
};

// The texture of a feature's appearance: its name, the image file it maps (empty: none of
// its own), scale, angle in degrees and whether it blends with the feature's colour.
struct TextureRecord {
  std::string name;
  std::string file;
  double scale = 1.0;
  double degrees = 0.0;
  bool blend = false;
};

struct AnnotationRecord {
  long kind = kAnnotationNoteKind;
  std::string name;
  std::string text;  // what the annotation shows; a note's plain text
  std::array<double, 3> position{0, 0, 0};
  // Notes: the formatted text ("<FONT ...>" tags, "$" codes; empty: the plain text), balloons,
  // the second name.
  std::string formatted{};
  bool balloon = false;
  std::string tagName{};
  bool hidden = false;
  // Dimensions: hole callouts and the dimension object's name.
  bool holeCallout = false;
  std::string dimensionName{};
  // The kind's numbered texts: a dimension's 1 to 4, a tolerance's five per frame and two
  // more, a surface finish's 1 to 10, a weld's 1 to 9, a datum target's, a table's row by row.
  std::vector<std::string> texts{};
  // Welds: the first side's attribute, the second side's, the symbol's two.
  std::vector<long> attributes{};
  // Tables: the size, a type code per column, the cells refused (row * columns + column).
  long rows = 0;
  long columns = 0;
  std::vector<long> columnTypes{};
  std::vector<long> refusedCells{};
  static constexpr long kAnnotationNoteKind = 6;
};

// An annotation group: member notes (each known by its name, which is also its tag name) and
// its placements, each with notes that show the placement's value under a member's tag name.
struct AnnotationGroupRecord {
  std::string name;
  std::vector<AnnotationRecord> members;
  std::vector<std::vector<AnnotationRecord>> instances;
};

struct FeatureRecord {
  long id = 0;
  std::string typeName;
  std::string name;
  // Configurations in which the feature is suppressed.
  std::vector<std::string> suppressedIn;
  // Parameters in the order of the type's table (or of the file for unknown types).
  std::vector<std::pair<std::string, ParameterValue>> parameters;
  // Tags of the faces this feature made (see the face tags of the body store).
  std::vector<std::uint64_t> faceTags;
  // Index of the body the faces lie on (-1 when none).
  long bodyIndex = -1;
  // The body after this feature, as BREP text, for rollback; empty when not kept.
  std::string bodyAfter;
  std::optional<std::array<double, 9>> display;
  // Textures by configuration name (no case); "" stands for every configuration without its own.
  std::map<std::string, TextureRecord, NoCaseLess> textures;
  long errorCode = 0;
  // Sketches (ProfileFeature): placement, segments and points. Parts whose solid features all
  // come from sketches and references are regenerated from them (HostRebuild.cpp).
  std::optional<platform::SketchData> sketch;
  // The edges and faces the feature works on (fillets, chamfers, shells, drafts), by the tags
  // of the faces of the body the earlier features made.
  std::vector<platform::EntityReference> references;
  std::vector<FeatureRecord> subFeatures;
  // The annotation the feature carries (items of the "Annotations" folder).
  std::optional<AnnotationRecord> annotation;

  bool IsSuppressedIn(const std::string& configuration) const;
  void SetSuppressedIn(const std::string& configuration, bool suppressed);
};

struct BodyRecord {
  std::string name;
  std::string brep;  // OCCT BREP text
  bool hidden = false;
  // Tags of the body's faces in face order (BREP text carries none); empty: all untagged.
  std::vector<std::uint64_t> faceTags;
};

struct ComponentRecord {
  std::string name;
  std::string path;           // as stored: relative to the assembly's folder when possible
  std::string configuration;  // referenced configuration of the model
  // The referenced configuration per assembly configuration; missing: `configuration`.
  std::map<std::string, std::string, NoCaseLess> configurations;
  // Suppression state per assembly configuration; missing: kComponentResolved.
  std::map<std::string, long, NoCaseLess> states;
  bool hidden = false;
  bool fixed = false;
  std::array<double, 16> transform{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  // Bodies of the referenced part hidden in this component (indices of the part's bodies).
  std::vector<long> hiddenBodies;
  // The component's own appearance; none when empty.
  std::optional<std::array<double, 9>> display;
  std::vector<ComponentRecord> children;

  long StateIn(const std::string& configuration) const;
  // The model's configuration this component references in that assembly configuration.
  const std::string& ConfigurationIn(const std::string& assemblyConfiguration) const;
};

struct DrawingViewRecord {
  std::string name;
  std::string modelPath;  // stored like component paths
  std::string configuration;
  std::string orientation = "*Front";
  double scale = 1.0;
  double x = 0.0;
  double y = 0.0;
  std::vector<AnnotationRecord> annotations;
  // How the view was made: "" a model view (by its orientation's name), "flat" the flat pattern
  // of a sheet-metal part, "projected" a projection of the view `parent` names.
  std::string kind{};
  std::string parent{};
  // The view's rotation (row-vector convention, 9 values) when it is not the named view's: the
  // flat pattern's and projected views'.
  std::optional<std::array<double, 9>> rotation{};
  // Flat-pattern views: the bend lines and notes are shown.
  bool bendNotes = false;
};

// A sheet-format file (".crvdrt"): the paper, the inner edges of the border and the title block,
// in metres from the sheet's lower left corner ({left, bottom, right, top}).
struct SheetFormatRecord {
  std::string name;  // the file's title
  double width = 0.42;
  double height = 0.297;
  std::array<double, 4> border{0, 0, 0.42, 0.297};
  std::optional<std::array<double, 4>> titleBlock;
};

struct SheetRecord {
  std::string name;
  std::string format = "A3 landscape";
  double width = 0.42;
  double height = 0.297;
  double scaleNumerator = 1.0;
  double scaleDenominator = 1.0;
  bool firstAngle = false;  // first-angle projection; third angle when off
  std::vector<AnnotationRecord> annotations;  // on the sheet itself
  std::vector<DrawingViewRecord> views;
  // Set up from a sheet-format file: its path (stored like component paths), paper size code
  // and the border and title block the format gives.
  std::string formatFile;
  long paperSize = 0;
  std::optional<std::array<double, 4>> border;
  std::optional<std::array<double, 4>> titleBlock;
};

struct ConfigurationRecord {
  std::string name;
  std::string comment;
  std::string alternateName;
  std::string description;
  std::string parent;  // empty: not derived
  std::vector<std::pair<std::string, std::string>> properties;
};

struct NamedViewRecord {
  std::string name;
  std::array<double, 16> orientation{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  double scale = 1.0;
  std::array<double, 3> translation{0, 0, 0};
};

struct AttachmentRecord {
  std::string path;     // the path the file had when attached
  std::string content;  // the file's bytes
};

// The font settings of one kind of annotation text (HostTextFormats.h).
struct TextFormatRecord {
  std::string font = "Century Gothic";
  bool italic = false, bold = false, underline = false, strikeout = false;
  bool vertical = false, backwards = false, upsideDown = false;
  double widthFactor = 1.0;
  double charSpacing = 1.0;
  double obliqueAngle = 0.0;
  double lineSpacing = 1.0;
  short sizeMode = 0;        // 0 height in model space, 1 points
  double height = 0.0035;    // metres
  double lineLength = 0.0;   // metres, 0 no limit
  long points = 10;
  bool operator==(const TextFormatRecord&) const = default;
};

struct Preferences {
  std::map<long, bool> toggles;
  std::map<long, long> integers;
  std::map<long, double> doubles;
  std::map<long, std::string> texts;
  std::map<long, TextFormatRecord> textFormats;  // by kind 0..8; a kind never set has the defaults
};

// One external reference of a document or of one of its features.
struct ExternalReferenceRecord {
  std::string source;  // empty: the document's own; else the feature's name
  std::string name;
  std::string path;
  long status = 0;
};

// What the host notes of a document's file each time it saves it (local time, "YYYY-MM-DD
// HH:MM:SS"); empty before the first save.
struct FileInfoRecord {
  std::string created;  // the first save
  std::string saved;    // the last save
  std::string savedBy;  // the user of the last save
};

struct DocumentModel {
  DocumentType type = kDocPart;
  std::vector<std::pair<std::string, std::string>> properties;  // custom properties
  FileInfoRecord fileInfo;
  // Types of the document's own custom properties by lower-case name; a property without an
  // entry is text.
  std::map<std::string, long> propertyTypes;
  std::vector<ExternalReferenceRecord> externalReferences;
  std::vector<ConfigurationRecord> configurations;
  std::string activeConfiguration;
  Preferences preferences;
  long lengthUnit = 0;  // 0 mm, 1 cm, 2 m, 3 inch, 4 foot, 5 feet and inches
  std::string material;
  double density = 7800.0;
  std::optional<std::array<double, 9>> display;
  std::vector<NamedViewRecord> namedViews;
  std::vector<AttachmentRecord> attachments;
  std::vector<FeatureRecord> features;
  // Name of the top-level feature just below the freeze bar; empty: nothing is frozen.
  std::string freezeBefore;
  // Name of the top-level feature just below the roll-back bar; empty: the bar is at the end.
  // Not written to the file: a document opens with the bar at the end.
  std::string rollbackBefore;
  // Parts regenerated from their definitions: the fingerprint of the regeneration that made
  // the bodies (HostRebuild.h); empty when unknown. A part whose file holds the fingerprint
  // of its own definitions opens with its bodies as stored.
  std::string rebuiltFrom;
  // Changes whenever the feature records may have changed (their values, suppression, order,
  // the active configuration): a value no other state of any model had, 0 for unknown. Not
  // written to the file. What a regeneration keeps of the records (HostRebuild.h) holds while
  // it stays.
  std::uint64_t recordsStamp = 0;
  void RecordsChanged();
  std::vector<BodyRecord> bodies;          // parts
  std::vector<ComponentRecord> components; // assemblies: top-level components
  std::vector<SheetRecord> sheets;         // drawings
  std::vector<std::string> layers;         // drawings: layer names, in the order added
  std::vector<AnnotationRecord> annotations;  // parts and assemblies: the model's own
  std::vector<AnnotationGroupRecord> annotationGroups;
  std::string activeSheet;

  // A new document of the type: default configuration, the default features of the type.
  static DocumentModel MakeNew(DocumentType type);
  ConfigurationRecord* FindConfiguration(const std::string& name);
  long NextFeatureId() const;
  // The index of the first top-level feature below the roll-back bar; the feature count when
  // the bar is at the end.
  size_t FirstRolledBack() const;
};

// Scene lights: the light sub-features of the "EnvFolder" of a part or an assembly, named and
// counted in the folder's order ("Ambient", then "Directional1" to "Directional3" in a new
// document).
bool IsLightType(const std::string& typeName);
FeatureRecord* FindSceneFolder(DocumentModel& model);
// The folder's sub-feature at index when it is a light; null otherwise.
FeatureRecord* SceneLightAt(DocumentModel& model, long index);
FeatureRecord* SceneLightByName(DocumentModel& model, const std::string& name);
// The number-th directional light of the folder (counted from 0); null when none.
FeatureRecord* DirectionLightAt(DocumentModel& model, long number);
// Gives a folder that holds no sub-features the host's default lights (a document made
// before it had lights).
void AddDefaultLights(DocumentModel& model);

}  // namespace halvory::host
