// The paint model and the paint set on parts made by the host's modeller: value texts of every
// kind, the paintable-id table, the paint rules and their passes, the appearance parameters
// painted and read back from the host, the factory, the selections that make source and
// targets, and the dome, rib and draft wrappers.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "coordination/qmcvAdminInterface.h"
#include "featuremodel/modCvRib.h"
#include "featuremodel/modFeature.h"
#include "featuremodel/qmsrvServices.h"
#include "paint/control/modCvdbrFeature.h"
#include "paint/control/moddbrParam.h"
#include "paint/control/qmdbrCvApp.h"
#include "paint/control/qmdbrCvSet.h"
#include "paint/control/qmdbrSettings.h"
#include "paint/control/tests/DabrinoFixture.h"
#include "paint/wrappers/modCvdbrDomeRibDraft.h"
#include "paint/wrappers/modCvdbrExtrude.h"
#include "paint/wrappers/modCvdbrHoleChamferFillet.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ITexture.h"
#include "platform/host/geometry/PartRebuild.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace {

using namespace paint_parts;
namespace requestlog = platform::requestlog;

constexpr double kPi = 3.14159265358979323846;

using namespace paint_values;

// A paint feature without a host: the parameters a test lists, with the values it gives, and
// a trace of the calls its rules receive.
class ScriptedWrapper : public moddbrFeature {
 public:
  // One parameter of the script. A row without hasValue makes the parameter but leaves it unset,
  // so a test can tell a flag that is unset from one that is off. related is the id of the flag
  // the rule follows, -1 where there is none.
  struct Row {
    int id;
    int kind;
    int rule;
    int related;
    bool hasValue;
    int value;  // the first byte for flags, the whole value for ints
    bool enabled = true;
  };
  // A null trace is allowed and means the calls go unrecorded. The vector isn't owned, so it must
  // live as long as rules can still be run on the wrapper.
  explicit ScriptedWrapper(std::vector<Row> rows, std::vector<std::string>* trace = nullptr)
      : m_rows(std::move(rows)), m_trace(trace) {}
  ~ScriptedWrapper() override { ClearParams(); }
  void BuildParams() override {
    for (const Row& r : m_rows) AddParam(r.id, 0, r.kind, r.rule, r.related)->enabled = r.enabled ? 1 : 0;
  }
  void ReadValues() override {
    for (const Row& r : m_rows) {
      if (!r.hasValue) continue;
      moddbrParam* p = FindParam(r.id);
      if (r.kind == moddbrKindFlag || r.kind == moddbrKindEnum8) {
        // Flags and 8-bit enums are held in one byte. SetValue takes an untyped pointer, so the
        // int is narrowed first; the address of the int itself would lead to the right byte only
        // on little-endian machines.
        const unsigned char b = static_cast<unsigned char>(r.value);
        p->SetValue(&b);
      } else {
        // The pointer must lead to data as wide as the kind. An int serves the 32-bit kind the
        // scripts use here; a length, held as a double, would need a branch of its own.
        p->SetValue(&r.value);
      }
    }
  }
  bool PaintCustomParam(moddbrParam* p, moddbrFeature*, moddbrFeature*) override {
    Trace("custom " + std::to_string(p->id));
    return true;
  }
  bool InitCustomParamState(moddbrParam* p) override {
    Trace("init custom " + std::to_string(p->id));
    // Leaves a mark to check: ids 22 and 24 of the initial-state test end at 7, the excluded
    // state, because of this line. The type rule's version below sets nothing, and its parameter
    // stays at 3, active.
    p->state = kDbrStateExcluded;
    return true;
  }
  bool PaintTypeParam(moddbrParam* p, moddbrFeature*, moddbrFeature*) override {
    Trace("type " + std::to_string(p->id));
    return true;
  }
  bool InitTypeParamState(moddbrParam* p) override {
    Trace("init type " + std::to_string(p->id));
    return true;
  }

 private:
  void Trace(const std::string& what) {
    if (m_trace) m_trace->push_back(what);
  }
  std::vector<Row> m_rows;
  std::vector<std::string>* m_trace;
};

class PaintModelTest : public DabrinoTest {
 protected:
  void SetUp() override {
    DabrinoTest::SetUp();
    ASSERT_TRUE(StartApp());
    // Initial states and value copies depend on this table of ids; with an empty one, a plain
    // parameter such as id 1 would come out excluded.
    BuildPaintableIdTable();
  }

};

// ---- Parameters ---------------------------------------------------------------------------------

TEST_F(PaintModelTest, ValueTextsFollowTheKindAndTheOwnersDocumentUnits) {
  host::DocumentModel mm = DomeModel({0.005});
  host::DocumentModel inch = DomeModel({0.005});
  // Unit code 3 is inches: 0.0125 m is 0.492 in, shown as 0.49in, where the untouched unit of the
  // other part gives 12.50mm.
  inch.lengthUnit = 3;
  host::HostDocument* mmDoc = OpenModel("mm.crvprt", mm);
  host::HostDocument* inchDoc = OpenModel("inch.crvprt", inch);
  ASSERT_TRUE(mmDoc && inchDoc);
  // The two owners are there for their documents: a length takes its unit from the owner's
  // document, which is why a length without an owner has no text.
  modCvdbrNoParam mmOwner(Feature(mmDoc, "Block").Get(), mmDoc->AsModelDoc2());
  modCvdbrNoParam inchOwner(Feature(inchDoc, "Block").Get(), inchDoc->AsModelDoc2());
  const moddbrTextMap& ribSide = GetEnumTextMap(qmdbrMapRibSide);
  const double length = 0.0125, angle = kPi / 6, real = 0.5;
  const int six = 6, seven = 7, eight = 8, five = 5, big = 123456, one = 1, nine = 9;
  const short shortValue = -7, shortTwo = 2;
  const unsigned char on = 1, off = 0, two = 2;
  QMFpArray<long> none, some;
  some.Add(4);
  const CString text("free text");
  const modFeatLightProp light;
  const modFeatTextureProp texture;
  // value is untyped and read by kind, so a case must point to the type its kind holds: a short
  // for moddbrKindShort, a CString for moddbrKindText.
  struct Case {
    const char* what;
    moddbrFeature* owner;
    int kind;
    const void* value;
    const moddbrTextMap* map;
    int state;
    std::string expected;
  };
  // An empty expected text is a real answer here: a 32-bit integer, a colour, a light or a texture
  // has none, nor has a number that its map lacks. Of the flag values 0, 1 and 2, just 1 reads as
  // on; 2 gives the same text as 0. The three enum widths share one map, so 2 held in a byte or in
  // a short gives message 1111.
  const Case cases[] = {
      {"length, mm", &mmOwner, moddbrKindLength, &length, nullptr, 3, "12.50mm"},
      {"length, inch", &inchOwner, moddbrKindLength, &length, nullptr, 3, "0.49in"},
      {"length without owner", nullptr, moddbrKindLength, &length, nullptr, 3, ""},
      {"angle", &inchOwner, moddbrKindAngle, &angle, nullptr, 3, "30.00°"},
      {"end condition 6", &mmOwner, moddbrKindEndCondition, &six, nullptr, 3, GetMessageText(47).str()},
      {"end condition 7", &mmOwner, moddbrKindEndCondition, &seven, nullptr, 3, GetMessageText(790).str()},
      {"end condition 8", &mmOwner, moddbrKindEndCondition, &eight, nullptr, 3, ""},
      {"int32", &mmOwner, moddbrKindInt32, &five, nullptr, 3, ""},
      {"short", &mmOwner, moddbrKindShort, &shortValue, nullptr, 3, "-7"},
      {"long", &mmOwner, moddbrKindLong, &big, nullptr, 3, "123456"},
      {"double", &mmOwner, moddbrKindDouble, &real, nullptr, 3, "0.500000"},
      {"empty array", &mmOwner, moddbrKindLongArray, &none, nullptr, 3, DabrinoString(548)},
      {"array", &mmOwner, moddbrKindLongArray, &some, nullptr, 3, ""},
      {"flag 1", &mmOwner, moddbrKindFlag, &on, nullptr, 3, GetMessageText(1).str()},
      {"flag 0", &mmOwner, moddbrKindFlag, &off, nullptr, 3, GetMessageText(2).str()},
      {"flag 2", &mmOwner, moddbrKindFlag, &two, nullptr, 3, GetMessageText(2).str()},
      {"colour", &mmOwner, moddbrKindColour, &big, nullptr, 3, ""},
      {"light", &mmOwner, moddbrKindLightProp, &light, nullptr, 3, ""},
      {"texture", &mmOwner, moddbrKindTextureProp, &texture, nullptr, 3, ""},
      {"text", &mmOwner, moddbrKindText, &text, nullptr, 3, "free text"},
      {"enum32", &mmOwner, moddbrKindEnum32, &one, &ribSide, 3, GetMessageText(1110).str()},
      {"enum32 not in the map", &mmOwner, moddbrKindEnum32, &nine, &ribSide, 3, ""},
      {"enum32 without a map", &mmOwner, moddbrKindEnum32, &one, nullptr, 3, ""},
      {"enum8", &mmOwner, moddbrKindEnum8, &two, &ribSide, 3, GetMessageText(1111).str()},
      {"enum16", &mmOwner, moddbrKindEnum16, &shortTwo, &ribSide, 3, GetMessageText(1111).str()},
      {"excluded", &mmOwner, moddbrKindText, &text, nullptr, 7, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    moddbrParam p(c.owner, 1, CString("p"), c.kind, moddbrRuleDirect, -1, c.map);
    EXPECT_TRUE(p.GetValueText().IsEmpty());
    // The state follows the value, so the last case does hold a text and stays silent because of
    // state 7 alone.
    p.SetValue(c.value);
    p.state = c.state;
    EXPECT_EQ(p.GetValueText().str(), c.expected);
  }
  // The texts named above come from the message table and the language file.
  EXPECT_FALSE(GetMessageText(47).IsEmpty());
  // The expected texts were read from the same table as the results, so if both came back empty
  // the comparisons above would still pass; these checks rule that out for messages 47 and 1110.
  EXPECT_FALSE(GetMessageText(1110).IsEmpty());
}

TEST_F(PaintModelTest, ANewParameterIsActiveListedAndEnabledAndTakesValuesByKind) {
  // Kind 20 is none of the known kinds. The constructor keeps the number and a null value changes
  // nothing; the first real value is taken as a CString and turns the kind into text.
  moddbrParam p(nullptr, 7, CString("name"), 20, moddbrRuleDirect, -1, nullptr);
  EXPECT_EQ(p.state, kDbrStateActive);
  EXPECT_EQ(p.listed, 1);
  EXPECT_EQ(p.enabled, 1);
  EXPECT_FALSE(p.HasValue());
  p.SetValue(nullptr);
  EXPECT_FALSE(p.HasValue());
  EXPECT_EQ(p.kind, 20);
  // A kind outside 0 to 16 holds text.
  const CString text("kind twenty");
  p.SetValue(&text);
  EXPECT_EQ(p.kind, moddbrKindText);
  EXPECT_EQ(p.GetValueText().str(), "kind twenty");

  moddbrParam q(nullptr, 7, CString(), moddbrKindDouble, moddbrRuleDirect, -1, nullptr);
  q.state = kDbrStateExcluded;
  // A source without a value is ignored altogether: q stays unset and excluded. Taking 2.5 from r
  // further down both fills q and makes it active again.
  q.AssignFrom(moddbrParam(nullptr, 7, CString(), moddbrKindDouble, moddbrRuleDirect, -1, nullptr));
  EXPECT_FALSE(q.HasValue());
  EXPECT_EQ(q.state, kDbrStateExcluded);
  moddbrParam r(nullptr, 7, CString(), moddbrKindDouble, moddbrRuleDirect, -1, nullptr);
  const double v = 2.5;
  r.SetValue(&v);
  q.AssignFrom(r);
  ASSERT_NE(q.ValueAs<double>(), nullptr);
  EXPECT_EQ(*q.ValueAs<double>(), 2.5);
  EXPECT_EQ(q.state, kDbrStateActive);
}

// The table as the paint tool's specification of paintable ids lists it, parsed from its text.
std::vector<int> ParseIdList(const std::string& text) {
  std::vector<int> ids;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    // "11 to 13" has the separator and gives 11, 12 and 13; a lone "51" doesn't, so first and last
    // are the same and the loop adds one id.
    const size_t to = item.find(" to ");
    // stoi skips the blank left after the comma and stops at the first character that isn't a
    // digit, so it reads 11 from " 11 to 13". The last id starts four characters after the
    // separator's beginning, past " to ".
    const int first = std::stoi(item);
    const int last = to == std::string::npos ? first : std::stoi(item.substr(to + 4));
    for (int id = first; id <= last; ++id) ids.push_back(id);
  }
  return ids;
}

TEST_F(PaintModelTest, ThePaintableIdTableHoldsBothListsAndNothingElse) {
  const std::vector<int> paintable = ParseIdList(
      "1, 7, 9, 11 to 13, 15 to 17, 21 to 40, 51, 61, 63, 71, 73, 75, 77 to 81, 83 to 85, 88, 89, 91, 95, 97, 101, "
      "200, 205 to 208, 210 to 299, 350, 352, 354, 356, 358, 361, 363, 367, 369, 371, 373, 375, 377, 379, 391 to "
      "395, 405, 409, 415, 419, 421, 423 to 426, 428 to 430, 432 to 440, 445 to 457, 459 to 463, 465 to 471, 474 to "
      "481, 485 to 491, 501 to 509, 521 to 524, 526, 527, 529 to 537, 550 to 553, 560 to 570, 600, 605, 610, 612, "
      "614, 616, 618 to 623, 631 to 635, 645 to 649, 651 to 666, 681, 683, 687, 689, 691, 693, 695, 697 to 702, 711 "
      "to 716, 720 to 725, 731 to 733, 735 to 746, 761 to 790, 801 to 814, 818 to 822");
  const std::vector<int> notPaintable = ParseIdList(
      "3, 5, 65, 87, 93, 99, 202, 365, 401, 403, 407, 411, 413, 417, 427, 431, 458, 472, 473, 483, 484, 492, 493, "
      "495 to 498, 500, 510, 511, 520, 525, 528, 571 to 574, 624 to 627, 685, 703 to 705, 717 to 719, 726 to 729, "
      "747 to 750, 791 to 794, 815 to 817, 823 to 826");
  EXPECT_EQ(paintable.size() + notPaintable.size(), 457u);
  EXPECT_EQ(GetPaintableIdCount(), 457);
  for (int id : paintable) EXPECT_EQ(GetPaintableIdValue(id), 1) << id;
  for (int id : notPaintable) EXPECT_EQ(GetPaintableIdValue(id), 0) << id;
  std::set<int> listed(paintable.begin(), paintable.end());
  listed.insert(notPaintable.begin(), notPaintable.end());
  // A set drops repeats, so the same 457 here means that no id stands twice in one list or in
  // both.
  EXPECT_EQ(listed.size(), 457u);
  // An id the table doesn't hold answers 0, the same as one held with 0; the values can't tell
  // them apart, which is why the count is checked too.
  for (int id : {2, 4, 0, -1, 827, 100000}) EXPECT_EQ(GetPaintableIdValue(id), 0) << id;
  BuildPaintableIdTable();
  EXPECT_EQ(GetPaintableIdCount(), 457);
}

TEST_F(PaintModelTest, PrepareWrapperSetsTheInitialStateOfEachRule) {
  using R = ScriptedWrapper::Row;
  std::vector<std::string> trace;
  // The rules that follow a flag read its value and not its state: 100 is itself excluded, yet its
  // 1 makes 7 active and 15 excluded. An unset flag such as 102 counts as off. A related id that
  // doesn't exist, 999, doesn't hold its parameter back. 21 is active though its flag 103 is off,
  // as that rule depends on the source's flag.
  ScriptedWrapper w(
      {
          R{100, moddbrKindFlag, moddbrRuleDirect, -1, true, 1},    // flags on, off, unset (ids not in the table)
          R{103, moddbrKindFlag, moddbrRuleDirect, -1, true, 0},
          R{102, moddbrKindFlag, moddbrRuleDirect, -1, false, 0},
          R{1, moddbrKindInt32, moddbrRuleDirect, -1, true, 4},     // paintable
          R{5, moddbrKindInt32, moddbrRuleDirect, -1, true, 4},     // not paintable
          R{2, moddbrKindInt32, moddbrRuleDirect, -1, true, 4},     // not in the table
          R{7, moddbrKindInt32, moddbrRuleWhenBothOn, 100, true, 4},
          R{9, moddbrKindInt32, moddbrRuleWhenBothOn, 103, true, 4},
          R{11, moddbrKindInt32, moddbrRuleWhenBothOn, 102, true, 4},
          R{13, moddbrKindInt32, moddbrRuleWhenBothOn, 999, true, 4},  // related flag missing
          R{15, moddbrKindInt32, moddbrRuleWhenBothOff, 100, true, 4},
          R{16, moddbrKindInt32, moddbrRuleWhenBothOff, 103, true, 4},
          R{17, moddbrKindInt32, moddbrRuleWhenBothOff, 102, true, 4},
          R{21, moddbrKindInt32, moddbrRuleWhenSourceOn, 103, true, 4},
          R{22, moddbrKindInt32, moddbrRuleCustom, -1, true, 4},
          R{23, moddbrKindInt32, moddbrRuleTypeRule, -1, true, 4},
          R{24, moddbrKindInt32, moddbrRuleCustom, -1, true, 4},
      },
      &trace);
  ASSERT_TRUE(PrepareWrapper(&w));
  const std::pair<int, int> expected[] = {{100, 7}, {103, 7}, {102, 7}, {1, 3},  {5, 7},  {2, 7},
                                          {7, 3},   {9, 7},   {11, 7},  {13, 3}, {15, 7}, {16, 3},
                                          {17, 3},  {21, 3},  {22, 7},  {23, 3}, {24, 7}};
  for (auto [id, state] : expected) EXPECT_EQ(StateOf(&w, id), state) << id;
  // The custom rule is served for the whole list before the type rule: 23 stands between 22 and 24
  // in the rows and still comes last.
  EXPECT_EQ(trace, (std::vector<std::string>{"init custom 22", "init custom 24", "init type 23"}));
  EXPECT_EQ(w.GetParamCount(), 17);
  // No wrapper is no failure: null gives true, so true alone doesn't mean that there is a prepared
  // wrapper.
  EXPECT_TRUE(PrepareWrapper(nullptr));
}

TEST_F(PaintModelTest, CopyParamValueFollowsTheTableOfTheCurrentTargetsId) {
  // Whether a value is copied depends on two things: the id's entry in the table and a value in
  // the source. With id 1 the 9 replaces the 4; with id 5 the 4 stays and the state becomes 7. In
  // the last case the 4 stays too, but the parameter is active, since its id may be painted.
  struct Case {
    int id;
    bool sourceHasValue;
    double expectedValue;
    int expectedState;
  };
  const Case cases[] = {
      {1, true, 9.0, 3},   // paintable
      {5, true, 4.0, 7},   // held with 0
      {99, true, 4.0, 7},  // held with 0
      {2, true, 4.0, 7},   // not held
      {1, false, 4.0, 3},  // paintable, but the source has nothing to give
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    moddbrParam s(nullptr, c.id, CString(), moddbrKindDouble, moddbrRuleDirect, -1, nullptr);
    moddbrParam cur(nullptr, c.id, CString(), moddbrKindDouble, moddbrRuleDirect, -1, nullptr);
    moddbrParam neu(nullptr, c.id, CString(), moddbrKindDouble, moddbrRuleDirect, -1, nullptr);
    const double sv = 9.0, tv = 4.0;
    if (c.sourceHasValue) s.SetValue(&sv);
    cur.SetValue(&tv);
    neu.SetValue(&tv);
    neu.state = kDbrStateExcluded;
    // The result is true in the cases where nothing was copied as well; it doesn't tell the caller
    // that a value was taken.
    EXPECT_TRUE(CopyParamValue(&s, &cur, &neu));
    EXPECT_EQ(*neu.ValueAs<double>(), c.expectedValue);
    EXPECT_EQ(neu.state, c.expectedState);
    EXPECT_EQ(cur.state, c.expectedState == 7 ? 7 : 3);
  }
}

TEST_F(PaintModelTest, ListOperationsFindExcludeCopyAndDisable) {
  using R = ScriptedWrapper::Row;
  // The source lacks 2 and 7, the target has both: id 2 shows what a copy does without a source
  // parameter, and 7 is a neighbour that must stay as it is.
  ScriptedWrapper source({R{1, moddbrKindInt32, moddbrRuleDirect, -1, true, 10}, R{3, moddbrKindInt32, moddbrRuleDirect, -1, true, 30}});
  ScriptedWrapper target({R{1, moddbrKindInt32, moddbrRuleDirect, -1, true, 1}, R{2, moddbrKindInt32, moddbrRuleDirect, -1, true, 2},
                          R{3, moddbrKindInt32, moddbrRuleDirect, -1, true, 3}, R{7, moddbrKindInt32, moddbrRuleDirect, -1, true, 7}});
  PrepareWrapper(&source);
  PrepareWrapper(&target);
  auto ids = [&] {
    std::vector<int> out;
    for (moddbrParam* p : target.params) out.push_back(p->id);
    return out;
  };
  // The result is the position of the excluded parameter: 3 stands at index 2. For an id that
  // isn't there it is the number of parameters, 4, one past the last index, and 7, the last
  // parameter, keeps its state.
  EXPECT_EQ(target.ExcludeParam(42), 4);
  EXPECT_EQ(StateOf(&target, 7), kDbrStateActive);
  EXPECT_EQ(target.ExcludeParam(3), 2);
  EXPECT_EQ(StateOf(&target, 3), kDbrStateExcluded);
  // The copy moves to the end; without the source's parameter the own one only goes.
  target.CopyParamFrom(&source, 1);
  EXPECT_EQ(ids(), (std::vector<int>{2, 3, 7, 1}));
  EXPECT_EQ(ValueOf<int>(&target, 1), 10);
  EXPECT_EQ(ParamOf(&target, 1)->owner, &target);
  target.CopyParamFrom(&source, 2);
  EXPECT_EQ(ids(), (std::vector<int>{3, 7, 1}));
  QMFpArray<long> some;
  some.Add(3);
  some.Add(77);
  // The id list is worked through with the rule for a single copy: 3 moves to the end with the
  // value 30, and 77, which neither wrapper has, changes nothing.
  target.CopyParamsFrom(&source, some);
  EXPECT_EQ(ids(), (std::vector<int>{7, 1, 3}));
  EXPECT_EQ(ValueOf<int>(&target, 3), 30);
  // The copy brings the source parameter's state along with its value: id 3 is held in the table
  // with 0, so it is excluded there and here.
  EXPECT_EQ(StateOf(&target, 3), StateOf(&source, 3));
  target.DisableParams(some);
  target.ExcludeParams(some);
  EXPECT_EQ(ParamOf(&target, 3)->enabled, 0);
  EXPECT_EQ(StateOf(&target, 3), kDbrStateExcluded);
  EXPECT_EQ(ParamOf(&target, 7)->enabled, 1);
  EXPECT_EQ(StateOf(&target, 7), kDbrStateActive);
}

// The copy used to keep the source parameter's owner: its texts then came from the source's
// document, and from a freed object once the source went.
TEST_F(PaintModelTest, ACopiedParameterBelongsToTheTargetAndOutlivesTheSource) {
  // 0.0127 m is half an inch: the source shows 0.50in, and once the millimetre part's wrapper owns
  // the parameter the same value reads 12.70mm.
  host::DocumentModel inch = DomeModel({0.0127});
  inch.lengthUnit = 3;
  host::DocumentModel mm = DomeModel({0.004});
  host::HostDocument* inchDoc = OpenModel("inch.crvprt", inch);
  host::HostDocument* mmDoc = OpenModel("mm.crvprt", mm);
  ASSERT_TRUE(inchDoc && mmDoc);
  RecordingView view;
  qmdbrCvSet* set = SetOf(view, inchDoc, "Dome1", mmDoc, {"Dome1"});
  moddbrFeature* source = set->GetWrapper(qmCvDbrSource, 0);
  moddbrFeature* target = set->GetWrapper(qmCvDbrNewTarget, 0);
  ASSERT_TRUE(source && target);
  EXPECT_EQ(ParamOf(source, kDbrDomeHeight)->GetValueText().str(), "0.50in");
  target->CopyParamFrom(source, kDbrDomeHeight);
  moddbrParam* copied = ParamOf(target, kDbrDomeHeight);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->owner, target);
  EXPECT_EQ(copied->GetValueText().str(), "12.70mm");
  // Removes the source's wrapper while copied is still in use; the text asked for afterwards must
  // come from the target alone.
  set->ClearSource();
  EXPECT_EQ(set->GetWrapper(qmCvDbrSource, 0), nullptr);
  EXPECT_EQ(copied->GetValueText().str(), "12.70mm");
}

// ---- Rule passes ------------------------------------------------------------------------------------

TEST_F(PaintModelTest, RulePassesRunTypeDirectCustomSourceOnBothOnBothOff) {
  using R = ScriptedWrapper::Row;
  // 21 (Direct) is the flag 22 (WhenSourceOn of 21) follows; 23 (WhenBothOn of 22) sees the
  // flag 22 the pass before painted; 24 (WhenBothOff of 23's flag 25, itself WhenBothOn of 21)
  // sees 25 painted by the WhenBothOn pass.
  auto rows = [](int flag21, int flag22, int flag25, int own) {
    return std::vector<R>{
        R{30, moddbrKindInt32, moddbrRuleTypeRule, -1, true, own, false},
        R{31, moddbrKindInt32, moddbrRuleTypeRule, -1, true, own},
        R{21, moddbrKindFlag, moddbrRuleDirect, -1, true, flag21},
        R{32, moddbrKindInt32, moddbrRuleCustom, -1, true, own},
        R{33, moddbrKindInt32, moddbrRuleCustom, -1, true, own, false},
        R{22, moddbrKindFlag, moddbrRuleWhenSourceOn, 21, true, flag22},
        R{23, moddbrKindInt32, moddbrRuleWhenBothOn, 22, true, own},
        R{25, moddbrKindFlag, moddbrRuleWhenBothOn, 21, true, flag25},
        R{24, moddbrKindInt32, moddbrRuleWhenBothOff, 25, true, own},
    };
  };
  RecordingView view;
  qmdbrCvSet* set = OpenSet(view);
  std::vector<std::string> trace;
  // The source has flags 1, 1, 0 and the number 8, the target flags 0, 0, 1 and the number 5. The
  // two differ in each flag, so a both-on or both-off rule that read the target's old flag would
  // give another result.
  set->TakeSource(new ScriptedWrapper(rows(1, 1, 0, 8)));
  PrepareWrapper(set->GetWrapper(qmCvDbrSource, 0));
  // The current wrapper and the new one for a target sit at the same index of the two arrays, so
  // both must be added before PrepareTarget(0) pairs them. Just the current one has a trace, so
  // the calls recorded are those made on it.
  set->currentTargets.Add(new ScriptedWrapper(rows(0, 0, 1, 5), &trace));
  set->newTargets.Add(new ScriptedWrapper(rows(0, 0, 1, 5)));
  ASSERT_TRUE(set->PrepareTarget(0));
  moddbrFeature* painted = set->GetWrapper(qmCvDbrNewTarget, 0);
  // The type rule goes to the first rule-5 parameter, enabled or not; custom to enabled ones.
  EXPECT_EQ(trace, (std::vector<std::string>{"init custom 32", "init custom 33", "init type 30", "init type 31",
                                             "type 30", "custom 32"}));
  EXPECT_EQ(ValueOf<unsigned char>(painted, 21), 1);
  EXPECT_EQ(ValueOf<unsigned char>(painted, 22), 1);
  // 23 follows flag 22, which was 0 in the target. The source-on pass has painted it to 1 by the
  // time the both-on pass looks, so both flags are on and the 8 replaces the 5.
  EXPECT_EQ(ValueOf<int>(painted, 23), 8);
  EXPECT_EQ(StateOf(painted, 23), kDbrStateActive);
  // Both 21 flags are on after the direct pass, so 25 takes the source's 0. That leaves 25 off on
  // both sides for the last pass, and 24 gets its 8.
  EXPECT_EQ(ValueOf<unsigned char>(painted, 25), 0);
  EXPECT_EQ(ValueOf<int>(painted, 24), 8);
  EXPECT_EQ(StateOf(painted, 24), kDbrStateActive);
  // Without a source nothing is prepared.
  set->ClearSource();
  EXPECT_FALSE(set->PrepareTarget(0));
}

// ---- Appearance ---------------------------------------------------------------------------------------

TEST_F(PaintModelTest, TheAppearanceParametersAreListedInOrderAndPureRedShowsItsTriple) {
  host::DocumentModel model = DomeModel({0.005});
  // A variable fillet: a kind without parameters of its own.
  const long block = Named(model, "Block").id;
  Add(model, model.features, "VarFillet", "Var", {{"StartRadius", Num(0.001)}, {"EndRadius", Num(0.002)}}).references = {
      SideEdge(block, 1, 2)};
  Named(model, "Var").display = std::array<double, 9>{1, 0, 0, 0.3, 0.8, 0.5, 0.4, 0.0, 0.1};
  host::HostDocument* doc = OpenModel("red.crvprt", model);
  ASSERT_NE(doc, nullptr);
  RecordingView view;
  qmdbrCvSet* set = OpenSet(view);
  moddbrFeature* w = nullptr;
  // CreateWrapper hands the wrapper to the caller without adding it to the set, so the test
  // deletes it at the end.
  ASSERT_TRUE(set->CreateWrapper(Feature(doc, "Var").Get(), doc->AsModelDoc2(), &w));
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->noParams);
  PrepareWrapper(w);
  std::vector<int> listed, all;
  for (moddbrParam* p : w->params) {
    all.push_back(p->id);
    if (p->listed) listed.push_back(p->id);
  }
  // Fifteen parameters are made and twelve are listed: 24, 12 and 11 are there but not listed.
  // Comparing vectors checks the order too, in which 12 comes before 11.
  EXPECT_EQ(all, (std::vector<int>{22, 23, 24, 25, 26, 27, 28, 29, 30, 12, 11, 13, 15, 16, 17}));
  EXPECT_EQ(listed, (std::vector<int>{22, 23, 25, 26, 27, 28, 29, 30, 13, 15, 16, 17}));
  // A COLORREF keeps red in its lowest byte, so pure red, RGB(255, 0, 0), is the number 255.
  EXPECT_EQ(ValueOf<int>(w, kDbrParamColour), 255);
  EXPECT_EQ(ValueOf<CString>(w, kDbrParamColourText).str(), " (255,0,0)");
  // The light values follow the three colour parts in the display array: Light1 is element 3
  // (0.3), Light5 element 7 (0.0) and Light6 element 8 (0.1).
  EXPECT_EQ(ValueOf<double>(w, kDbrParamLight1), 0.3);
  EXPECT_EQ(ValueOf<double>(w, kDbrParamLight5), 0.0);
  EXPECT_EQ(ValueOf<double>(w, kDbrParamLight6), 0.1);
  EXPECT_EQ(ParamOf(w, kDbrParamColour)->name.str(), DabrinoString(550));
  delete w;
}

TEST_F(PaintModelTest, PaintedAppearanceReadsBackFromTheHost) {
  host::DocumentModel model = DomeModel({0.005, 0.004, 0.003, 0.002});
  const std::array<double, 9> withTexture{0.2, 0.4, 0.6, 0.3, 0.7, 0.5, 0.25, 0.1, 0.05};
  const std::array<double, 9> withoutTexture{1, 1, 0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
  Named(model, "Dome1").display = withTexture;
  Named(model, "Dome1").textures[""] = host::TextureRecord{"checker", "", 2.0, 30.0, true};
  Named(model, "Dome3").display = withoutTexture;
  Named(model, "Dome4").textures[""] = host::TextureRecord{"wood", "", 1.5, 45.0, false};
  host::HostDocument* doc = OpenModel("appearance.crvprt", model);
  ASSERT_NE(doc, nullptr);
  auto colourOf = [&](const char* name) {
    std::array<double, 9> v{};
    Feature(doc, name)->GetMaterialPropertyValues(v.data());
    return v;
  };
  auto textureOf = [&](const char* name) {
    com::ComPtr<ITexture> t;
    // The BSTR made for the call belongs to the test, so it is freed once the host has answered;
    // the name that GetName hands out below is freed by the test as well.
    BSTR configuration = CString().AllocSysString();
    Feature(doc, name)->GetTextureIn(configuration, t.Put());
    ::SysFreeString(configuration);
    return t;
  };
  struct Case {
    const char* source;
    const char* target;
    std::array<double, 9> colour;
    const char* texture;
    double scale, degrees;
  };
  const Case cases[] = {
      // A source with a texture gives its whole texture to a target that had none.
      {"Dome1", "Dome2", withTexture, "checker", 2.0, 30.0},
      // A source without one paints colour and light and leaves the target's texture.
      {"Dome3", "Dome4", withoutTexture, "wood", 1.5, 45.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    RecordingView view;
    qmdbrCvSet* set = SetOf(view, doc, c.source, doc, {c.target});
    moddbrFeature* painted = set->GetWrapper(qmCvDbrNewTarget, 0);
    ASSERT_NE(painted, nullptr);
    EXPECT_TRUE(painted->PaintCommonParameters());
    const std::array<double, 9> after = colourOf(c.target);
    // The colour passes through whole numbers from 0 to 255, so half a step, 0.5 / 255 or about
    // 0.002, is allowed: 0.2 is exactly 51, but a part between two steps would be rounded.
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(after[size_t(i)], c.colour[size_t(i)], 0.5 / 255) << i;
    com::ComPtr<ITexture> t = textureOf(c.target);
    ASSERT_TRUE(t);
    BSTR name = nullptr;
    t->GetName(&name);
    EXPECT_EQ(com::ToString(name), c.texture);
    ::SysFreeString(name);
    double scale = 0, degrees = 0;
    t->GetScale(&scale);
    t->GetAngle(&degrees);
    EXPECT_DOUBLE_EQ(scale, c.scale);
    EXPECT_NEAR(degrees, c.degrees, 1e-9);
    // Ends the set while the view it reports to still exists and lets the next case open a new
    // one.
    GetDabrinoApp()->DeletePaintSet();
  }
}

// ---- Factory and selections ------------------------------------------------------------------------

TEST_F(PaintModelTest, TheFactoryKnowsThirtyEightNamesExactlyAndCaseSensitively) {
  const std::vector<std::string> names = {
      "SketchHole", "Chamfer", "Dome", "Draft", "Rib", "Fillet", "Revolution", "RevolutionThin", "RevCut",
      "RevCutThin", "HoleWzd", "Extrusion", "ExtruThin", "Boss", "BossThin", "Cut", "CutThin", "CirPattern",
      "LPattern", "Shell", "Scale", "CurvePattern", "Sweep", "SweepCut", "Blend", "BlendCut", "Rip",
      "SheetMetal", "SMBaseFlange", "SMMiteredFlange", "Jog", "Hem", "EdgeFlange", "SM3dBend", "CornerFeat",
      "BreakCornerFeat", "LoftedBend", "FlatPattern"};
  std::vector<std::string> known(GetDbrFactoryTypeNames().begin(), GetDbrFactoryTypeNames().end());
  EXPECT_EQ(known, names);

  host::DocumentModel model = DomeModel({0.005});
  const long block = Named(model, "Block").id;
  auto edge = [block](int a, int b) { return SideEdge(block, a, b); };
  Add(model, model.features, "Fillet", "Round", {{"Radius", Num(0.002)}}).references = {edge(1, 2)};
  // Its type name is Fillet, which the factory knows, but with a radius per edge it gets a wrapper
  // without parameters: the name alone doesn't decide.
  Add(model, model.features, "Fillet", "Multi", {{"Radius", Num(0.001)}, {"MultipleRadius", Bool(true)}})
      .references = {edge(2, 3)};
  Add(model, model.features, "VarFillet", "Var", {{"StartRadius", Num(0.001)}, {"EndRadius", Num(0.002)}}).references = {
      edge(3, 4)};
  // A type the host keeps as the file gives it: another letter case is another name.
  Add(model, model.features, "dome", "Lower");
  host::HostDocument* doc = OpenModel("factory.crvprt", model);
  ASSERT_NE(doc, nullptr);
  RecordingView view;
  qmdbrCvSet* set = OpenSet(view);
  enum Made { kNone, kDome, kExtrude, kFillet, kNoParam };
  struct Case {
    const char* feature;
    Made made;
    int kind;
  };
  // The block is the part's first solid feature: a base extrusion.
  const Case cases[] = {{"Dome1", kDome, qmsrvFeatDome},          {"Block", kExtrude, qmsrvFeatExtrude},
                        {"Round", kFillet, qmsrvFeatFillet},      {"Multi", kNoParam, qmsrvFeatUnsupported},
                        {"Var", kNoParam, qmsrvFeatUnsupported},  {"Lower", kNoParam, qmsrvFeatUnsupported}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.feature);
    moddbrFeature* w = nullptr;
    // True is the answer for unknown type names too: they get a modCvdbrNoParam wrapper, which
    // still has the appearance parameters.
    EXPECT_TRUE(set->CreateWrapper(Feature(doc, c.feature).Get(), doc->AsModelDoc2(), &w));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetKindCode(), c.kind);
    if (c.made != kNoParam) {
      EXPECT_FALSE(w->noParams);
      if (c.made == kDome) {
        EXPECT_NE(dynamic_cast<modCvdbrDome*>(w), nullptr);
      }
      if (c.made == kExtrude) {
        EXPECT_NE(dynamic_cast<modCvdbrExtrude*>(w), nullptr);
      }
      if (c.made == kFillet) {
        EXPECT_NE(dynamic_cast<modCvdbrFillet*>(w), nullptr);
      }
    } else {
      EXPECT_NE(dynamic_cast<modCvdbrNoParam*>(w), nullptr);
      EXPECT_TRUE(w->noParams);
      EXPECT_EQ(w->GetKindCode(), qmsrvFeatUnsupported);
    }
    delete w;
  }
  requestlog::Scope log;
  // A fillet whose definition the host does not give: no wrapper, still a type name read.
  requestlog::InjectFailure("IFeature::GetDefinition", E_FAIL, 1);
  moddbrFeature* w = nullptr;
  // The one GetDefinition request fails, but the type name was read, so the call still returns
  // true. A caller must look at w as well, which is null here.
  EXPECT_TRUE(set->CreateWrapper(Feature(doc, "Round").Get(), doc->AsModelDoc2(), &w));
  EXPECT_EQ(w, nullptr);
  // Without a type name there is nothing to choose a class by: the call returns false, as it does
  // below when no feature is given.
  requestlog::InjectFailure("IFeature::GetTypeName2", E_FAIL, 1);
  EXPECT_FALSE(set->CreateWrapper(Feature(doc, "Dome1").Get(), doc->AsModelDoc2(), &w));
  EXPECT_EQ(w, nullptr);
  EXPECT_FALSE(set->CreateWrapper(nullptr, doc->AsModelDoc2(), &w));
}

TEST_F(PaintModelTest, SelectionsOfOneThreeAndRepeatedFeatures) {
  host::DocumentModel model = DomeModel({0.005, 0.004, 0.003});
  host::HostDocument* doc = OpenModel("domes.crvprt", model);
  ASSERT_NE(doc, nullptr);
  struct Case {
    const char* what;
    std::vector<std::string> picks;
    std::string source;
    std::vector<std::string> targets;
    std::vector<std::string> calls;
  };
  // The calls show what the view is told: row 0 is selected and refreshed for the source, then,
  // where there are targets, the last target's row. With Dome2 and Dome3 as targets that is row 1;
  // with Dome3, Dome1, Dome1, Dome3 picked, the repeats fall away and Dome1 is row 0.
  const Case cases[] = {
      {"one", {"Dome2"}, "Dome2", {}, {"select 0", "refresh"}},
      {"three", {"Dome1", "Dome2", "Dome3"}, "Dome1", {"Dome2", "Dome3"}, {"select 0", "refresh", "select 1", "refresh"}},
      {"repeated", {"Dome3", "Dome1", "Dome1", "Dome3"}, "Dome3", {"Dome1"}, {"select 0", "refresh", "select 0", "refresh"}},
  };
  qmcvAdminInterface* admin = GetDabrinoApp()->GetQMAdmin();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The picks are appended to what is selected, so the selection of the case before has to go
    // first.
    doc->AsModelDoc()->ClearSelection2(VARIANT_TRUE);
    QMFpArray<IFeature*> picks = Picks(doc, c.picks);
    // Selected in the host in this order, appended.
    for (IFeature* f : picks) {
      VARIANT_BOOL ok = VARIANT_FALSE;
      f->Select2(VARIANT_TRUE, 0, &ok);
      // Picks gives out references that the test owns. No set takes them over here, as
      // InitFromSelection reads the host's selection, so they are released by hand.
      f->Release();
    }
    RecordingView view;
    qmdbrCvSet* set = OpenSet(view);
    set->InitFromSelection();
    EXPECT_EQ(SourceName(set), c.source);
    EXPECT_EQ(TargetNames(set), c.targets);
    EXPECT_EQ(view.calls, c.calls);
    // A target has two wrappers, one with its present values and one to be painted, and the two
    // arrays have to stay equally long to be paired by index.
    EXPECT_EQ(set->currentTargets.GetSize(), set->newTargets.GetSize());
    EXPECT_EQ(set->GetWrapper(qmCvDbrCurrentTarget, set->GetTargetCount()), nullptr);
    EXPECT_EQ(view.targetCount, int(c.targets.size()));
    long blocking = -1;
    doc->AsModelDoc()->GetBlockingState(&blocking);
    // The set holds the host in the partial blocking state for as long as it exists; deleting it
    // must lift that state again, and likewise the running mark of tool 6.
    EXPECT_EQ(blocking, kBlockingStatePartial);
    if (admin) {
      EXPECT_TRUE(admin->GetToolRunning(6));
    }
    GetDabrinoApp()->DeletePaintSet();
    doc->AsModelDoc()->GetBlockingState(&blocking);
    EXPECT_NE(blocking, kBlockingStatePartial);
    if (admin) {
      EXPECT_FALSE(admin->GetToolRunning(6));
    }
  }
}

TEST_F(PaintModelTest, SourceAndTargetsNeverHoldOneFeatureTwice) {
  host::DocumentModel model = DomeModel({0.005, 0.004, 0.003});
  host::HostDocument* doc = OpenModel("domes.crvprt", model);
  ASSERT_NE(doc, nullptr);
  RecordingView view;
  qmdbrCvSet* set = OpenSet(view);
  QMFpArray<IFeature*> picks = Picks(doc, {"Dome1"});
  ASSERT_TRUE(set->SetSource(picks, doc->AsModelDoc2()));
  // SetSource takes over the references in picks and empties the array, so the test has nothing
  // left to release.
  EXPECT_EQ(picks.GetSize(), 0);
  // The source's own feature again: nothing changes.
  picks = Picks(doc, {"Dome1"});
  EXPECT_FALSE(set->SetSource(picks, doc->AsModelDoc2()));
  picks = Picks(doc, {"Dome1", "Dome2", "Dome3", "Dome2"});
  // Dome1 is the source and is passed over, and the second Dome2 isn't added again. The result is
  // the wrapper for the last pick, here the Dome2 already at index 0, and not the last one added,
  // Dome3 at index 1.
  moddbrFeature* last = set->AddTarget(picks, doc->AsModelDoc2());
  EXPECT_EQ(TargetNames(set), (std::vector<std::string>{"Dome2", "Dome3"}));
  EXPECT_EQ(set->FindTarget(last), 0);
  // A target made the source loses both its wrappers.
  picks = Picks(doc, {"Dome3"});
  // Dome3 was the target at index 1. Its wrappers must go from both arrays, otherwise it would be
  // source and target at once, or the arrays would no longer match.
  ASSERT_TRUE(set->SetSource(picks, doc->AsModelDoc2()));
  EXPECT_EQ(SourceName(set), "Dome3");
  EXPECT_EQ(TargetNames(set), (std::vector<std::string>{"Dome2"}));
  EXPECT_EQ(set->newTargets.GetSize(), 1);
  // A source the host reports in error is refused with string 592; the old source stays.
  requestlog::Scope log;
  requestlog::InjectAnswer("IFeature::GetErrorCode", 3, 1);
  const size_t before = m_host->Messages().size();
  picks = Picks(doc, {"Dome1"});
  EXPECT_FALSE(set->SetSource(picks, doc->AsModelDoc2()));
  EXPECT_EQ(SourceName(set), "Dome3");
  ASSERT_EQ(m_host->Messages().size(), before + 1);
  EXPECT_EQ(m_host->Messages().back().text, DabrinoString(592));
  // The view learns the names.
  set->ShowSourceName();
  set->ShowTargetNames();
  EXPECT_EQ(view.sourceText.str(), "Dome3@domes.crvprt");
  ASSERT_EQ(view.targetTexts.size(), 1u);
  EXPECT_EQ(view.targetTexts[0].str(), "Dome2@domes.crvprt");
  EXPECT_EQ(set->GetWrapper(qmCvDbrSource, 0)->GetJournalName().str(), "Dome3@" + (m_dir / "domes.crvprt"));
}

// The second wrapper of a target used to be appended only when made, so that from then on the
// two arrays paired wrappers of different features.
TEST_F(PaintModelTest, ATargetWithoutItsSecondWrapperIsNotAdded) {
  host::DocumentModel model = DomeModel({0.005, 0.004, 0.003});
  host::HostDocument* doc = OpenModel("domes.crvprt", model);
  ASSERT_NE(doc, nullptr);
  RecordingView view;
  qmdbrCvSet* set = OpenSet(view);
  QMFpArray<IFeature*> picks = Picks(doc, {"Dome1"});
  ASSERT_TRUE(set->SetSource(picks, doc->AsModelDoc2()));
  // The host fails the second type-name request of Dome2: its first wrapper is made, the
  // second is not.
  struct Counter {
    // Counts the type-name requests over the whole AddTarget call: 1 and 2 come from the two
    // wrappers of Dome2, later ones from Dome3.
    int seen = 0;
  } counter;
  requestlog::Scope log;
  requestlog::SetObserver(
      [](std::string_view name, void* data) {
        if (name != "IFeature::GetTypeName2") return;
        // The failure is set while the second request is being reported and must strike that same
        // request; if it struck the next, Dome3 would be hit instead.
        if (++static_cast<Counter*>(data)->seen == 2) requestlog::InjectFailure("IFeature::GetTypeName2", E_FAIL, 1);
      },
      &counter);
  picks = Picks(doc, {"Dome2", "Dome3"});
  moddbrFeature* last = set->AddTarget(picks, doc->AsModelDoc2());
  // counter is a local that the observer writes to, so the observer is removed as soon as the call
  // is done.
  requestlog::SetObserver(nullptr, nullptr);
  // The wrapper already made for Dome2 is dropped with the one that failed. Had it stayed, index 0
  // would pair Dome2 in one array with Dome3 in the other.
  EXPECT_EQ(TargetNames(set), (std::vector<std::string>{"Dome3"}));
  ASSERT_EQ(set->newTargets.GetSize(), 1);
  EXPECT_EQ(set->GetWrapper(qmCvDbrNewTarget, 0)->feature->GetName().str(), "Dome3");
  EXPECT_EQ(set->FindTarget(last), 0);
}

// ---- Dome, rib and draft --------------------------------------------------------------------------

TEST_F(PaintModelTest, ADomesHeightIsPaintedOntoAnyDomeAndNothingElseOfIt) {
  host::DocumentModel model = DomeModel({0.006, 0.003});
  host::DocumentModel ribs = RibModel({{0.003, false, 0.0, false, false, false, 0, 0}});
  host::HostDocument* doc = OpenModel("domes.crvprt", model);
  host::HostDocument* ribDoc = OpenModel("ribs.crvprt", ribs);
  ASSERT_TRUE(doc && ribDoc);
  RecordingView view;
  qmdbrCvSet* set = SetOf(view, doc, "Dome1", doc, {"Dome2"});
  moddbrFeature* painted = set->GetWrapper(qmCvDbrNewTarget, 0);
  EXPECT_EQ(ValueOf<double>(painted, kDbrDomeHeight), 0.006);
  EXPECT_EQ(StateOf(painted, kDbrDomeHeight), kDbrStateActive);
  EXPECT_EQ(painted->params[0]->id, kDbrDomeHeight);
  // The dome's height comes first and is followed by the fifteen appearance parameters, which
  // makes 16.
  EXPECT_EQ(painted->GetParamCount(), 16);
  EXPECT_TRUE(painted->PaintTypeParameters());
  com::ComPtr<IFeature> dome2 = Feature(doc, "Dome2");
  EXPECT_DOUBLE_EQ(HostDouble(dome2.Get(), "Height"), 0.006);
  long code = -1;
  dome2->GetErrorCode(&code);
  EXPECT_EQ(code, 0);
  GetDabrinoApp()->DeletePaintSet();

  // A rib as the source gives a dome none of its own values.
  set = SetOf(view, ribDoc, "Rib1", doc, {"Dome2"});
  // The rib has no dome height to give, so the parameter is excluded in the wrapper of present
  // values as well as in the one to be painted.
  EXPECT_EQ(StateOf(set->GetWrapper(qmCvDbrNewTarget, 0), kDbrDomeHeight), kDbrStateExcluded);
  EXPECT_EQ(StateOf(set->GetWrapper(qmCvDbrCurrentTarget, 0), kDbrDomeHeight), kDbrStateExcluded);
}

TEST_F(PaintModelTest, RibsTakeSideThicknessAndDraftDirectlyAndTheirDraftValuesWithTheSourcesFlag) {
  const double a3 = 3.0 * kPi / 180, a5 = 5.0 * kPi / 180;
  host::DocumentModel model = RibModel({
      {0.004, true, a3, true, true, false, 0, 0},    // Rib1: both sides, drafted outward 3 degrees
      {0.002, false, a5, false, false, true, 0, 0},  // Rib2: the second side, not drafted
      {0.003, false, 0.0, false, false, false, 0, 0},  // Rib3: the first side, not drafted
      {0.002, true, a5, false, false, true, 0, 0},   // Rib4: the second side, drafted 5 degrees
  });
  host::HostDocument* doc = OpenModel("ribs.crvprt", model);
  ASSERT_NE(doc, nullptr);
  struct Case {
    const char* source;
    const char* target;
    bool bothSides, secondSide, draft;
    double angle;
    bool angleActive;
  };
  const Case cases[] = {
      // Side code 2 onto 1: the first side flag clear, the second set; the draft values follow
      // the source's draft flag.
      {"Rib1", "Rib2", true, false, true, a3, true},
      // No draft in the source: the target's draft angle stays its own.
      {"Rib3", "Rib4", false, false, false, a5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " onto " + c.target);
    RecordingView view;
    qmdbrCvSet* set = SetOf(view, doc, c.source, doc, {c.target});
    moddbrFeature* painted = set->GetWrapper(qmCvDbrNewTarget, 0);
    // The source's draft flag decides. Rib2 isn't drafted itself and still gets Rib1's 3 degrees,
    // as Rib1 is. Rib3 isn't drafted, so Rib4 loses its draft, while its 5 degrees are left out of
    // the paint and stay stored.
    EXPECT_EQ(StateOf(painted, kDbrRibDraftAngle), c.angleActive ? kDbrStateActive : kDbrStateExcluded);
    EXPECT_EQ(StateOf(painted, kDbrRibDraftOutward), c.angleActive ? kDbrStateActive : kDbrStateExcluded);
    EXPECT_TRUE(painted->PaintTypeParameters());
    com::ComPtr<IFeature> target = Feature(doc, c.target);
    // One side code in the wrapper stands for two flags in the host, so both are checked: setting
    // one without clearing the other would leave Rib2 with both set.
    EXPECT_EQ(HostBool(target.Get(), "BothSides"), c.bothSides);
    EXPECT_EQ(HostBool(target.Get(), "SecondSide"), c.secondSide);
    EXPECT_EQ(HostBool(target.Get(), "Draft"), c.draft);
    EXPECT_NEAR(HostDouble(target.Get(), "DraftAngle"), c.angle, 1e-12);
    long code = -1;
    target->GetErrorCode(&code);
    EXPECT_EQ(code, 0);
    GetDabrinoApp()->DeletePaintSet();
  }
  EXPECT_DOUBLE_EQ(HostDouble(Feature(doc, "Rib2").Get(), "Thickness"), 0.004);
  EXPECT_DOUBLE_EQ(HostDouble(Feature(doc, "Rib4").Get(), "Thickness"), 0.003);
}

TEST_F(PaintModelTest, ARibsSecondaryOptionGoesThroughTheHiddenSecondaryTypeFlag) {
  // Rib1 extends normal to its sketch (a direction this host does not make: its status is in
  // error, so it is made the source directly, as the automation does).
  host::DocumentModel model = RibModel({
      {0.003, false, 0.0, false, true, false, 1, 1},
      {0.003, false, 0.0, false, true, false, 0, 0},
      {0.003, false, 0.0, false, true, false, 0, 0},
  });
  host::HostDocument* doc = OpenModel("ribs.crvprt", model);
  ASSERT_NE(doc, nullptr);
  struct Case {
    const char* source;
    int hidden;
    int optionState;
  };
  const Case cases[] = {{"Rib1", 1, kDbrStateActive}, {"Rib3", 0, kDbrStateExcluded}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    RecordingView view;
    qmdbrCvSet* set = SetOf(view, doc, c.source, doc, {"Rib2"});
    moddbrFeature* current = set->GetWrapper(qmCvDbrCurrentTarget, 0);
    moddbrFeature* painted = set->GetWrapper(qmCvDbrNewTarget, 0);
    // Not listed, yet it takes part in the painting: Rib2's current flag stays 0, and the new one
    // takes the source's 1 or 0. The option follows that flag, active with 1 and excluded with 0.
    EXPECT_EQ(ParamOf(painted, kDbrRibHasSecondOption)->listed, 0);
    EXPECT_EQ(ValueOf<unsigned char>(current, kDbrRibHasSecondOption), 0);
    EXPECT_EQ(ValueOf<unsigned char>(painted, kDbrRibHasSecondOption), c.hidden);
    EXPECT_EQ(StateOf(painted, kDbrRibSecondOption), c.optionState);
    if (c.hidden) {
      EXPECT_EQ(ValueOf<int>(painted, kDbrRibSecondOption), 1);
    }
    // Moves the painted values into the feature's reader, where they can be checked without asking
    // the host to build a direction it doesn't make.
    painted->ApplyValues();
    auto* reader = dynamic_cast<modCvRib*>(painted->feature->reader);
    ASSERT_NE(reader, nullptr);
    // The target's own secondary type is not written back.
    EXPECT_EQ(reader->choice1.value, 0);
    EXPECT_EQ(reader->choice2.value, c.hidden ? 1 : 0);
    GetDabrinoApp()->DeletePaintSet();
  }
}

TEST_F(PaintModelTest, DraftOptionCodesTwoToFourGoOnlyOntoNeutralPlaneDrafts) {
  host::DocumentModel model = DraftModel({
      {0, 0.05, 2},  // Draft1: neutral plane, propagation to all faces
      {0, 0.06, 1},  // Draft2: neutral plane, along tangent faces
      {0, 0.04, 0},  // Draft3: neutral plane
      {1, 0.05, 0},  // Draft4: parting line
  });
  host::HostDocument* doc = OpenModel("drafts.crvprt", model);
  ASSERT_NE(doc, nullptr);
  struct Case {
    const char* source;
    const char* target;
    short option;
    double angle;
  };
  const Case cases[] = {
      {"Draft1", "Draft3", 2, 0.05},  // 2 onto type 0
      {"Draft1", "Draft4", 0, 0.05},  // 2 not onto type 1: its own code stays
      {"Draft2", "Draft4", 1, 0.06},  // 1 onto any draft
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " onto " + c.target);
    RecordingView view;
    qmdbrCvSet* set = SetOf(view, doc, c.source, doc, {c.target});
    moddbrFeature* painted = set->GetWrapper(qmCvDbrNewTarget, 0);
    EXPECT_EQ(ValueOf<short>(painted, kDbrDraftOption), c.option);
    // Active in the three cases alike, also where code 2 was turned down: what stands there is
    // then the target's own 0, and the host keeps it.
    EXPECT_EQ(StateOf(painted, kDbrDraftOption), kDbrStateActive);
    // The type isn't painted from one draft to another, so Draft4 must still be of type 1 in the
    // host after taking over the other values.
    EXPECT_EQ(StateOf(painted, kDbrDraftType), kDbrStateExcluded);
    EXPECT_TRUE(painted->PaintTypeParameters());
    com::ComPtr<IFeature> target = Feature(doc, c.target);
    EXPECT_EQ(HostLong(target.Get(), "Propagation"), c.option);
    EXPECT_NEAR(HostDouble(target.Get(), "Angle"), c.angle, 1e-12);
    EXPECT_EQ(HostLong(target.Get(), "DraftType"), std::string(c.target) == "Draft4" ? 1 : 0);
    GetDabrinoApp()->DeletePaintSet();
  }
  // A source without an option code: the draft's own is excluded in both target wrappers.
  host::DocumentModel domes = DomeModel({0.005});
  host::HostDocument* domeDoc = OpenModel("domes.crvprt", domes);
  RecordingView view;
  qmdbrCvSet* set = SetOf(view, domeDoc, "Dome1", doc, {"Draft3"});
  EXPECT_EQ(StateOf(set->GetWrapper(qmCvDbrNewTarget, 0), kDbrDraftOption), kDbrStateExcluded);
  EXPECT_EQ(StateOf(set->GetWrapper(qmCvDbrCurrentTarget, 0), kDbrDraftOption), kDbrStateExcluded);
  EXPECT_EQ(StateOf(set->GetWrapper(qmCvDbrNewTarget, 0), kDbrDraftAngle), kDbrStateExcluded);
}

TEST_F(PaintModelTest, TwoNoParameterWrappersPaintOnlyTheirAppearanceAndSucceed) {
  // Two fillets with a radius per edge: neither has parameters of its own.
  host::DocumentModel model = DomeModel({0.005});
  const long block = Named(model, "Block").id;
  auto edge = [block](int a, int b) { return SideEdge(block, a, b); };
  for (int k = 1; k <= 2; ++k)
    Add(model, model.features, "Fillet", "Multi" + std::to_string(k), {{"Radius", Num(0.001)}, {"MultipleRadius", Bool(true)}})
        .references = {edge(k, k + 1)};
  host::HostDocument* doc = OpenModel("multi.crvprt", model);
  ASSERT_NE(doc, nullptr);
  RecordingView view;
  qmdbrCvSet* set = SetOf(view, doc, "Multi1", doc, {"Multi2"});
  ASSERT_TRUE(set->GetWrapper(qmCvDbrNewTarget, 0)->noParams);
  moddbrFeature* painted = set->GetWrapper(qmCvDbrNewTarget, 0);
  EXPECT_EQ(painted->GetKindCode(), set->GetWrapper(qmCvDbrSource, 0)->GetKindCode());
  // Opened after the set is ready, so the names below are those of the requests made while
  // painting.
  requestlog::Scope log;
  // Nothing to paint counts as success; what must not happen is a ModifyDefinition request, which
  // would send the host a definition for a fillet that has no values of its own to change.
  EXPECT_TRUE(painted->PaintTypeParameters());
  for (const std::string& name : requestlog::Names()) EXPECT_NE(name, "IFeature::ModifyDefinition");
}

}  // namespace
}  // namespace halvory::test
