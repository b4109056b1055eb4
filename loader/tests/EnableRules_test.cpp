/*
 * Runs EvaluateEnableRule over a table of made-up host states and checks the number it returns.
 * Facts answers the rule's questions from plain fields, so no host or document is needed. A case
 * holds a rule, a function that alters a fresh Facts, and the expected answer; the parameterised
 * test applies the function first and then evaluates. Facts also counts the costly questions, and
 * a separate test uses that count to pin the order in which rules ask.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "loader/qmoslEnableRules.h"

namespace {

// The host's state as the rules see it; `wrapped` counts the questions that need a document
// wrapper (the expensive ones).
struct Facts final : qmoslDocFacts {
  std::set<long> running;
  bool anyDoc = true, locked = false, sketch = false, assemblyEmpty = false;
  // 1 is a part, 2 an assembly, 3 a drawing and -1 no document, as the helpers below set them. The
  // defaults describe an unlocked part with one solid body and no tool running, so a case states
  // only what differs from that.
  int type = 1;
  bool partEmpty = false;
  int solids = 1, sheets = 0;
  bool solidFeatures = true, unsuppressed = true, partAnnotation = false;
  bool assemblyBodies = true, assemblyUnsuppressed = true, assemblyAnnotations = false, drawingAnnotation = false;
  int wrapped = 0;

  // -1 asks whether any tool at all runs; another id asks for that one tool. With running = {3},
  // Running(-1) and Running(3) are true and Running(0) is false.
  bool Running(long id) override { return id == -1 ? !running.empty() : running.count(id) > 0; }
  bool AnyDocActive() override { return anyDoc; }
  int Type() override { return type; }
  bool Locked() override { return locked; }
  bool Sketch() override { return sketch; }
  bool ActiveAssemblyEmpty() override { return assemblyEmpty; }
  // The comma operator raises the counter and then yields the field, so the count grows whatever
  // the answer is.
  bool PartIsEmpty() override { return ++wrapped, partEmpty; }
  int PartSolidBodyCount() override { return ++wrapped, solids; }
  int PartSheetBodyCount() override { return ++wrapped, sheets; }
  bool PartHasSolidFeatures() override { return ++wrapped, solidFeatures; }
  bool PartHasUnsuppressedSolidFeatures() override { return ++wrapped, unsuppressed; }
  // Leaves the counter alone, as DrawingFirstViewHasAnnotation does, so asking it does not upset
  // the checks that wrapped is 0.
  bool PartHasAnnotation() override { return partAnnotation; }
  bool AssemblyHasSolidBodies() override { return ++wrapped, assemblyBodies; }
  bool AssemblyHasUnsuppressedSolidFeatures() override { return ++wrapped, assemblyUnsuppressed; }
  bool AssemblyHasAnnotations() override { return ++wrapped, assemblyAnnotations; }
  bool DrawingFirstViewHasAnnotation() override { return drawingAnnotation; }
};

// Sets the lock too, so compare_no_document, which expects 1, requires that the lock does not
// decide when no document is open. The part fields keep their defaults: a rule that overlooked the
// missing document would find a usable part.
void NoDocument(Facts& f) {
  f.anyDoc = false;
  f.type = -1;
  f.locked = true;
}
// Changes the type alone. solids stays 1, so dabrino_assembly has to get its 0 from the type and
// not from a missing body.
void Assembly(Facts& f) { f.type = 2; }
void Drawing(Facts& f) { f.type = 3; }

struct RuleCase {
  const char* name;
  qmoslRule rule;
  std::function<void(Facts&)> state;
  int expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RuleCase. Without it a failure would show the raw bytes of the struct instead of the case name.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class EnableRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(EnableRules, AnswerAsTheirConditionsSay) {
  Facts f;
  GetParam().state(f);
  EXPECT_EQ(EvaluateEnableRule(GetParam().rule, f), GetParam().expected);
  // Without a document no rule builds a wrapper.
  if (!f.anyDoc) {
    // The rule worked on f by reference, so f still carries the count. The answer alone would not
    // reveal a rule that built a wrapper first and then returned the right value.
    EXPECT_EQ(f.wrapped, 0);
  }
}

using R = qmoslRule;
// Where the default answer is already 0, a refusal case first makes the rule willing:
// lumetra_locked sets partAnnotation before locked, since a part without annotations gives 0
// anyway and would hide a missing lock check. For Compare without a document the tool id matters:
// 0, 1, 2 and 8 turn it off, 3 does not.
const RuleCase kCases[] = {
    // The compare rule.
    {"compare_no_document", R::Compare, NoDocument, 1},
    {"compare_no_document_document_compare_runs", R::Compare, [](Facts& f) { NoDocument(f); f.running = {0}; }, 0},
    {"compare_no_document_bom_compare_runs", R::Compare, [](Facts& f) { NoDocument(f); f.running = {8}; }, 0},
    {"compare_no_document_other_tool_runs", R::Compare, [](Facts& f) { NoDocument(f); f.running = {3}; }, 1},
    {"compare_part", R::Compare, [](Facts&) {}, 1},
    {"compare_part_other_tool_runs", R::Compare, [](Facts& f) { f.running = {6}; }, 0},
    {"compare_part_locked", R::Compare, [](Facts& f) { f.locked = true; }, 0},
    {"compare_part_sketch", R::Compare, [](Facts& f) { f.sketch = true; }, 0},
    {"compare_drawing_sketch", R::Compare, [](Facts& f) { Drawing(f); f.sketch = true; }, 1},
    {"compare_no_document_feature_compare_runs", R::Compare, [](Facts& f) { NoDocument(f); f.running = {1}; }, 0},
    {"compare_no_document_geometry_compare_runs", R::Compare, [](Facts& f) { NoDocument(f); f.running = {2}; }, 0},
    // Geometry check.
    {"tolvane_part", R::Tolvane, [](Facts&) {}, 1},
    {"tolvane_empty_part", R::Tolvane, [](Facts& f) { f.partEmpty = true; }, 0},
    {"tolvane_assembly", R::Tolvane, Assembly, 0},
    {"tolvane_no_document", R::Tolvane, NoDocument, 0},
    {"tolvane_sketch", R::Tolvane, [](Facts& f) { f.sketch = true; }, 0},
    {"tolvane_tool_runs", R::Tolvane, [](Facts& f) { f.running = {5}; }, 0},
    // Wall thickness and parameter paint.
    {"weltham_part", R::Weltham, [](Facts&) {}, 1},
    {"weltham_sheet_only", R::Weltham, [](Facts& f) { f.solids = 0; f.sheets = 1; }, 0},
    {"weltham_locked", R::Weltham, [](Facts& f) { f.locked = true; }, 0},
    {"weltham_sketch", R::Weltham, [](Facts& f) { f.sketch = true; }, 0},
    {"weltham_tool_runs", R::Weltham, [](Facts& f) { f.running = {3}; }, 0},
    {"weltham_no_document", R::Weltham, NoDocument, 0},
    {"dabrino_part", R::Dabrino, [](Facts&) {}, 1},
    {"dabrino_no_solid", R::Dabrino, [](Facts& f) { f.solids = 0; }, 0},
    {"dabrino_assembly", R::Dabrino, Assembly, 0},
    {"dabrino_locked", R::Dabrino, [](Facts& f) { f.locked = true; }, 0},
    {"dabrino_tool_runs", R::Dabrino, [](Facts& f) { f.running = {6}; }, 0},
    // Annotation find/replace.
    {"lumetra_part_without_annotation", R::Lumetra, [](Facts&) {}, 0},
    {"lumetra_part_with_annotation", R::Lumetra, [](Facts& f) { f.partAnnotation = true; }, 1},
    {"lumetra_part_sketch", R::Lumetra, [](Facts& f) { f.partAnnotation = true; f.sketch = true; }, 0},
    {"lumetra_assembly", R::Lumetra, [](Facts& f) { Assembly(f); f.assemblyAnnotations = true; }, 1},
    {"lumetra_drawing_sketch", R::Lumetra, [](Facts& f) { Drawing(f); f.sketch = true; f.drawingAnnotation = true; }, 1},
    {"lumetra_drawing_without", R::Lumetra, Drawing, 0},
    {"lumetra_no_document", R::Lumetra, NoDocument, 0},
    {"lumetra_locked", R::Lumetra, [](Facts& f) { f.partAnnotation = true; f.locked = true; }, 0},
    {"lumetra_assembly_without", R::Lumetra, Assembly, 0},
    {"lumetra_tool_runs", R::Lumetra, [](Facts& f) { f.partAnnotation = true; f.running = {1}; }, 0},
    // Symmetry.
    {"mirelle_part", R::Mirelle, [](Facts&) {}, 1},
    {"mirelle_part_without_solids", R::Mirelle, [](Facts& f) { f.solids = 0; }, 0},
    {"mirelle_assembly", R::Mirelle, Assembly, 1},
    {"mirelle_assembly_without_bodies", R::Mirelle, [](Facts& f) { Assembly(f); f.assemblyBodies = false; }, 0},
    {"mirelle_empty_assembly", R::Mirelle, [](Facts& f) { Assembly(f); f.assemblyEmpty = true; }, 0},
    {"mirelle_drawing", R::Mirelle, Drawing, 0},
    {"mirelle_locked", R::Mirelle, [](Facts& f) { f.locked = true; }, 0},
    {"mirelle_sketch", R::Mirelle, [](Facts& f) { f.sketch = true; }, 0},
    {"mirelle_tool_runs", R::Mirelle, [](Facts& f) { f.running = {9}; }, 0},
    // Bend sequence.
    {"folquin_part", R::Folquin, [](Facts&) {}, 1},
    {"folquin_assembly", R::Folquin, Assembly, 1},
    {"folquin_drawing", R::Folquin, Drawing, 0},
    {"folquin_sketch", R::Folquin, [](Facts& f) { f.sketch = true; }, 0},
    {"folquin_locked", R::Folquin, [](Facts& f) { f.locked = true; }, 0},
    {"folquin_tool_runs", R::Folquin, [](Facts& f) { f.running = {7}; }, 0},
    {"folquin_no_document", R::Folquin, NoDocument, 0},
    // Feature find/replace and part simplification.
    {"ravinta_part", R::Ravinta, [](Facts&) {}, 1},
    {"ravinta_part_without_solid_features", R::Ravinta, [](Facts& f) { f.solidFeatures = false; }, 0},
    {"ravinta_itself_runs", R::Ravinta, [](Facts& f) { f.running = {5}; }, 0},
    {"ravinta_assembly", R::Ravinta, Assembly, 0},
    {"ravinta_locked", R::Ravinta, [](Facts& f) { f.locked = true; }, 0},
    {"ravinta_sketch", R::Ravinta, [](Facts& f) { f.sketch = true; }, 0},
    {"simplify_part", R::RavintaSimplify, [](Facts&) {}, 1},
    {"simplify_part_all_suppressed", R::RavintaSimplify, [](Facts& f) { f.unsuppressed = false; }, 0},
    {"simplify_assembly", R::RavintaSimplify, Assembly, 1},
    {"simplify_assembly_all_suppressed", R::RavintaSimplify, [](Facts& f) { Assembly(f); f.assemblyUnsuppressed = false; }, 0},
    {"simplify_drawing", R::RavintaSimplify, Drawing, 0},
    {"simplify_no_document", R::RavintaSimplify, NoDocument, 0},
    {"simplify_sketch", R::RavintaSimplify, [](Facts& f) { f.sketch = true; }, 0},
    {"simplify_tool_runs", R::RavintaSimplify, [](Facts& f) { Assembly(f); f.running = {0}; }, 0},
    // Power selection.
    {"selvora_solid_part", R::Selvora, [](Facts&) {}, 1},
    {"selvora_sheet_part", R::Selvora, [](Facts& f) { f.solids = 0; f.sheets = 2; }, 1},
    {"selvora_part_without_bodies", R::Selvora, [](Facts& f) { f.solids = 0; }, 0},
    {"selvora_assembly", R::Selvora, Assembly, 0},
    {"selvora_locked", R::Selvora, [](Facts& f) { f.locked = true; }, 0},
    {"selvora_sketch", R::Selvora, [](Facts& f) { f.sketch = true; }, 0},
    {"selvora_tool_runs", R::Selvora, [](Facts& f) { f.running = {4}; }, 0},
};

// The case name becomes the end of the test name, as in
// Table/EnableRules.AnswerAsTheirConditionsSay/compare_part. GoogleTest therefore needs names that
// are unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, EnableRules, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An assembly with otherwise favourable facts: these rules must refuse on the type before they
// count bodies or look at features. A rule that asked in the other order would still answer 0 and
// pass the table, but fail here.
TEST(EnableRulesOrder, ARuleThatFailsEarlyAsksForNoWrapper) {
  Facts f;
  f.type = 2;
  // One Facts serves all five rules, so a single counted question from any of them spoils the
  // final check. Mirelle, Lumetra and RavintaSimplify are left out because their answer for an
  // assembly depends on counted questions.
  for (qmoslRule rule : {R::Tolvane, R::Weltham, R::Dabrino, R::Ravinta, R::Selvora}) {
    EXPECT_EQ(EvaluateEnableRule(rule, f), 0);
  }
  EXPECT_EQ(f.wrapped, 0);
}

}  // namespace
