// The feature model as the parameter paint control carries it: texts from the paint tool's own
// message table (190 ids), the list of the hole-wizard dimension names, and the table of the
// kinds the control models, each made with its reader on real host features.
#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "featuremodel/HoleWizardTables.h"
#include "featuremodel/PaintKinds.h"
#include "featuremodel/modCvBaseFlange.h"
#include "featuremodel/modCvChamfer.h"
#include "featuremodel/modCvCircularPattern.h"
#include "featuremodel/modCvCurveDrivenPattern.h"
#include "featuremodel/modCvDome.h"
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
#include "featuremodel/modCvRip.h"
#include "featuremodel/modCvBreakCorner.h"
#include "featuremodel/modCvScale.h"
#include "featuremodel/modCvSheetMetal.h"
#include "featuremodel/modCvShell.h"
#include "featuremodel/modCvSketchedBend.h"
#include "featuremodel/modCvSweep.h"
#include "featuremodel/modCvWzdHole.h"
#include "featuremodel/modEntityRef.h"
#include "featuremodel/qmsrvServices.h"
#include "featuremodel/tests/FeatureReaderFixture.h"
#include "featuremodel/tests/SolidReaderFixture.h"
#include "ui/qmStrtok.h"

namespace halvory::test {
namespace paint_build_test {

using com::ComPtr;

// The ids the paint tool's message table holds.
const std::set<int>& PaintTableIds()
{
    // Built once on the first call and shared afterwards, which lets callers keep the address of
    // the set, as the comparison below does.
    static const std::set<int> ids = [] {
        const std::pair<int, int> ranges[] = {
            {1, 2},       {41, 47},     {153, 186},   {197, 202},   {269, 275},   {277, 286},   {369, 412},
            {510, 550},   {589, 590},   {616, 618},   {704, 704},   {706, 707},   {721, 721},   {745, 745},
            {770, 773},   {795, 798},   {824, 826},   {831, 832},   {867, 867},   {899, 901},   {1101, 1104},
            {1109, 1111}, {1151, 1151}, {1153, 1154}, {1310, 1311},
        };
        // Both ends of a range belong to it: 41 to 47 gives seven ids, and 704 to 704 gives one.
        // The set would hide an overlap between ranges, but the test of its size would then fail.
        std::set<int> out;
        for (auto [from, to] : ranges)
            for (int id = from; id <= to; ++id)
                out.insert(id);
        return out;
    }();
    return ids;
}

// The paint tool's table with the texts the full test table gives those ids.
class PaintMessageMap : public qmMessageMap {
public:
    bool LoadMessages() override
    {
        // The full table is needed only while its texts are copied. Taking them from there gives
        // both tables the same text for a shared id, so records made under the two differ only
        // where an id is lacking.
        TestMessageMap full;
        full.LoadMessages();
        for (int id : PaintTableIds())
            SetAt(id, full.GetText(id));
        return true;
    }
};

// Publishes a table (or none) for its lifetime.
class PublishedTable {
public:
    // Keeps the table published so far and puts the given one in its place. The map is not owned,
    // so it has to outlive this object.
    explicit PublishedTable(qmMessageMap* map) : m_previous(g_pSRVMsgMap) { g_pSRVMsgMap = map; }
    // Puts back what was there before, null included, so scopes can be nested as long as they end
    // in reverse order.
    ~PublishedTable() { g_pSRVMsgMap = m_previous; }
    // A copy would restore the earlier table a second time, possibly after another one has been
    // published.
    PublishedTable(const PublishedTable&) = delete;
    PublishedTable& operator=(const PublishedTable&) = delete;

private:
    qmMessageMap* m_previous;
};

// Names the messages whose text is followed by a number. None of these ids is in the paint table,
// so under it they vanish together with their number.
bool IsFormatMessage(int id)
{
    static const int kFormats[] = {203, 260, 918, 919, 1105, 1106, 1107};
    return std::find(std::begin(kFormats), std::end(kFormats), id) != std::end(kFormats);
}

// What a text shown with the full test table ("m<id>", format messages followed by their
// number) shows with a table holding only `held` (null: no table): every message it does not
// hold is empty, together with the number a format message would have carried.
std::string ShownWith(const std::string& full, const std::set<int>* held)
{
    // Walks the text once from left to right. A message reference is dropped or copied as a whole,
    // and every other character is copied as it stands, so separators and suffixes such as " [2]"
    // remain.
    std::string out;
    const auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    size_t i = 0;
    while (i < full.size()) {
        // A reference is an m followed by a digit and not preceded by a letter or digit. The m in
        // "Boom12" follows an o, so that word stays.
        const bool starts = full[i] == 'm' && (i == 0 || !alnum(full[i - 1])) && i + 1 < full.size() && digit(full[i + 1]);
        if (!starts) {
            out += full[i++];
            continue;
        }
        size_t j = i + 1;
        while (j < full.size() && digit(full[j]))
            ++j;
        // Digits that run on into a letter, as in "m12x", make a plain word, which is copied whole
        // and not looked up.
        if (j < full.size() && alnum(full[j])) {
            out.append(full, i, j - i);
            i = j;
            continue;
        }
        const int id = std::stoi(full.substr(i + 1, j - i - 1));
        // Takes in the space and the number after a format message, with an optional minus sign:
        // "m203 -1" counts as one piece. If no digit follows, j stays put and the space and sign
        // are kept as ordinary text.
        if (IsFormatMessage(id) && j + 1 < full.size() && full[j] == ' ') {
            size_t k = j + 1;
            if (k < full.size() && full[k] == '-')
                ++k;
            if (k < full.size() && digit(full[k])) {
                while (k < full.size() && digit(full[k]))
                    ++k;
                j = k;
            }
        }
        // With no table held is null, so every reference is dropped.
        if (held && held->count(id))
            out.append(full, i, j - i);
        i = j;
    }
    return out;
}

TEST(PaintMessages, ShownWithDropsTheMessagesATableLacks)
{
    const std::set<int> held = {1, 41};
    // m39 and m203 are not held, and m203 takes its 4 along. m1133 is no format message, so its "
    // [2]" stays. Dropping m422 and m423 leaves the two spaces that stood before them at the end.
    EXPECT_EQ(ShownWith("m1|m39|m203 4|m1133 [2]|Boom12|m41, m422 m423", &held), "m1||| [2]|Boom12|m41,  ");
    EXPECT_EQ(ShownWith("m1|m203 -1|x", nullptr), "||x");
}

TEST(PaintMessages, TheTableHoldsItsIdsAndNothingIsShownBeforeItIsPublished)
{
    ASSERT_EQ(PaintTableIds().size(), 190u);
    PaintMessageMap paint;
    paint.LoadMessages();
    {
        // Even ids the paint table holds, such as 1 and 41, give an empty text while no table is
        // published.
        PublishedTable none(nullptr);
        for (int id : {1, 2, 41, 153, 186, 199, 790, 1131})
            EXPECT_TRUE(GetMessageText(id).IsEmpty()) << id;
    }
    // Declared after the table, so it is destroyed first and the global pointer never refers to a
    // dead table.
    PublishedTable published(&paint);
    // Held: the on/off words, end conditions, hole names and the first four selection types.
    for (int id : {1, 2, 41, 47, 153, 186, 197, 198, 199, 201})
        EXPECT_EQ(std::string(GetMessageText(id).GetString()), "m" + std::to_string(id)) << id;
    // Not held: what names and qualifies most records and the other type, curve and segment names.
    std::vector<int> lacking = {4, 5, 6, 39, 40, 203, 213, 244, 242, 1147, 245, 430, 790};
    // Adds four ids from 413 and from 422, six from 591 and sixteen from 1131, that is up to 1146.
    for (int from : {413, 422, 591, 1131})
        for (int id = from; id < from + (from == 591 ? 6 : from == 1131 ? 16 : 4); ++id)
            lacking.push_back(id);
    for (int id : lacking)
        EXPECT_TRUE(GetMessageText(id).IsEmpty()) << id;
    // A lacking format message gives an empty text, not the bare number 7.
    EXPECT_TRUE(FormatMessageInt(203, 7).IsEmpty());
}

// The scores and records of comparing a with b in every way the kinds compare.
struct Outcome {
    std::vector<double> scores;
    std::vector<std::string> records;
};

// Runs the six comparisons into one shared list. The values in a braced list are evaluated from
// left to right, so the records always come in the same order and two outcomes can be compared
// entry by entry. The first feature needs a reader, because the last comparison goes through it.
Outcome CompareAllWays(modFeature* a, modFeature* b)
{
    RecordList list;
    Outcome o;
    o.scores = {a->CompareParams(b, list.Get()),     a->CompareSubType(b, list.Get()),
                a->CompareReferences(b, list.Get()), a->CompareSuppression(b, list.Get()),
                a->CompareAppearance(b, list.Get()), a->reader->CompareOwnFaces(b, list.Get())};
    for (int i = 0; i < list.Size(); ++i)
        o.records.push_back(Describe(list.At(i)));
    return o;
}

// One feature pair of two revisions, made by the paint kinds table and as the compare control
// makes them.
struct PairCase {
    const char* first;
    const char* second;
    qmsrvFeatType_e kind;
};

// Compares each pair as the compare control's features under the full table, and as the paint
// control's under its table and under none: the scores are the same, and the records differ only
// in the texts of the messages a table lacks. Every record shown with the paint table goes to
// *shown.
template <class MakeCompared>
void ExpectOnlyTextsDiffer(host::HostDocument* one, host::HostDocument* two, const std::vector<PairCase>& pairs,
                           MakeCompared makeCompared, std::vector<ComPtr<IFeature>>& held,
                           std::vector<std::string>* shown)
{
    TestMessageMap full;
    full.LoadMessages();
    PaintMessageMap paint;
    paint.LoadMessages();
    for (const PairCase& p : pairs) {
        SCOPED_TRACE(p.first);
        ComPtr<IFeature> f1 = FeatureNamed(one, p.first), f2 = FeatureNamed(two, p.second);
        EXPECT_TRUE(f1 && f2);
        // The caller's list keeps both features referenced after the pointers of this pass are
        // gone.
        held.push_back(f1);
        held.push_back(f2);
        Outcome compared;
        {
            // The reference outcome is made and compared wholly under the full table. The kinds
            // are made anew for each table, so no text fetched under one can carry over into the
            // next.
            PublishedTable published(&full);
            std::unique_ptr<modFeature> a = makeCompared(p, f1.Get(), one), b = makeCompared(p, f2.Get(), two);
            // A failed assertion leaves only this function, and the calling test goes on with
            // whatever has been collected in shown.
            ASSERT_TRUE(a && b && a->reader);
            compared = CompareAllWays(a.get(), b.get());
        }
        // The casts give the list one element type, since a bare nullptr does not have the type of
        // a table pointer.
        for (qmMessageMap* map : {static_cast<qmMessageMap*>(&paint), static_cast<qmMessageMap*>(nullptr)}) {
            PublishedTable published(map);
            // MakePaintKind returns a bare pointer, which is owned here from the start so that an
            // early return frees it.
            std::unique_ptr<modFeature> a(MakePaintKind(p.kind, f1.Get(), one->AsModelDoc()));
            std::unique_ptr<modFeature> b(MakePaintKind(p.kind, f2.Get(), two->AsModelDoc()));
            ASSERT_TRUE(a && b && a->reader);
            EXPECT_EQ(a->GetFeatureType(), p.kind);
            const Outcome painted = CompareAllWays(a.get(), b.get());
            // Compared exactly, with no tolerance: the same values go through the same arithmetic,
            // and a missing text must not move a score.
            EXPECT_EQ(painted.scores, compared.scores);
            std::vector<std::string> expected;
            for (const std::string& r : compared.records)
                expected.push_back(ShownWith(r, map ? &PaintTableIds() : nullptr));
            // The number and order of the records have to match as well. A record whose texts are
            // all lacking still appears, with empty fields.
            EXPECT_EQ(painted.records, expected);
            if (map)
                shown->insert(shown->end(), painted.records.begin(), painted.records.end());
        }
    }
}

bool AnyStartsWith(const std::vector<std::string>& records, const std::string& start)
{
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test that does not scan the whole record.
    return std::any_of(records.begin(), records.end(), [&](const std::string& r) { return r.rfind(start, 0) == 0; });
}

using PaintExtrudes = FeatureReaderTest;

TEST_F(PaintExtrudes, OnlyTheTextsOfTheLackingMessagesDiffer)
{
    // Every feature of the two revisions configured as the same configuration, so that the
    // suppressed rim differs.
    host::HostDocument* one = Open(WriteStartPart(m_dir, 1));
    host::HostDocument* two = Open(WriteStartPart(m_dir, 2));
    ASSERT_TRUE(one && two);
    // The two documents were opened after the fixture's own, so the tool is told about them before
    // any reader works on their features.
    m_tool->AddOpenDocs();
    const auto makeCompared = [](const PairCase& p, IFeature* f, host::HostDocument* doc) {
        // Both branches need a common pointer type, so the first is cast to the base class. The
        // reader is attached by hand afterwards, whereas MakePaintKind does both steps.
        std::unique_ptr<modFeature> k(p.kind == qmsrvFeatCutExtrude ? static_cast<modFeature*>(new modCutExtrude(f, doc->AsModelDoc()))
                                                                    : new modBossExtrude(f, doc->AsModelDoc()));
        k->reader = new modCvExtrude(k.get());
        return k;
    };
    std::vector<std::string> shown, started;
    ExpectOnlyTextsDiffer(
        m_rev1, m_rev2,
        {{"Base", "Base", qmsrvFeatBossExtrude},
         {"Pocket", "Pocket", qmsrvFeatCutExtrude},
         {"Tapered", "Tapered", qmsrvFeatBossExtrude},
         {"Mid", "Mid", qmsrvFeatBossExtrude},
         {"Post", "POST", qmsrvFeatBossExtrude},
         {"Slot", "Slot", qmsrvFeatCutExtrude}},
        makeCompared, m_held, &shown);
    ExpectOnlyTextsDiffer(one, two, {{"Riser", "Riser", qmsrvFeatBossExtrude}, {"Lean", "Lean", qmsrvFeatBossExtrude}},
                          makeCompared, m_held, &started);
    // The end conditions keep their names (blind against through all, mid plane).
    EXPECT_TRUE(AnyStartsWith(shown, "||0|m41|m42")) << ::testing::PrintToString(shown);
    // The first two fields are empty because their messages are lacking, while 41 and 47 are the
    // ends of a range the table holds.
    EXPECT_TRUE(AnyStartsWith(shown, "||0|m41|m47")) << ::testing::PrintToString(shown);
    // Appearance records have no name, and the texture's "none" no text.
    EXPECT_TRUE(AnyStartsWith(shown, "||11|0.500000|0.700000")) << ::testing::PrintToString(shown);
    EXPECT_TRUE(AnyStartsWith(shown, "||0||wood.png")) << ::testing::PrintToString(shown);
    // Two empty lists would also compare equal, so this makes sure that the second pair of
    // documents produced differences at all.
    EXPECT_FALSE(started.empty());
}

// Three results are told apart: a text the table holds, an empty text for a type whose message is
// lacking, and a dash that does not depend on the table.
TEST(PaintMessages, OnlyTheFirstFourSelectionTypesKeepTheirNames)
{
    PaintMessageMap paint;
    paint.LoadMessages();
    PublishedTable published(&paint);
    // The message numbers do not follow the type numbers: types 1 to 4 give 199, 197, 201 and 198.
    struct Case {
        int type;
        const char* name;
    } cases[] = {
        {1, "m199"}, {2, "m197"}, {3, "m201"}, {4, "m198"}, {5, ""},  {9, ""},
        {22, ""},    {23, ""},    {26, ""},    {27, ""},    {7, "-"}, {0, "-"},
    };
    for (const Case& c : cases) {
        modEntityRef ref(nullptr);
        ref.type = c.type;
        EXPECT_EQ(std::string(ref.GetTypeName().GetString()), c.name) << c.type;
    }
    // References of two types: the record names both types, and nothing else.
    modEntityRef edge(nullptr), face(nullptr), plane(nullptr);
    edge.type = 1;
    face.type = 2;
    plane.type = 4;
    RecordList list;
    double total = 0.0, equal = 0.0;
    CompareEntityRefs(edge, face, 40, list.Get(), &total, &equal);
    CompareEntityRefs(plane, face, 40, list.Get(), &total, &equal);
    // Both sums run on across calls. Each of the two comparisons adds 1 to the total and, because
    // the types differ, nothing to the equal part.
    EXPECT_EQ(total, 2.0);
    EXPECT_EQ(equal, 0.0);
    ASSERT_EQ(list.Size(), 2);
    EXPECT_EQ(Describe(list.At(0)), "||0|m199|m197");
    EXPECT_EQ(Describe(list.At(1)), "||0|m198|m197");
}

TEST_F(PaintExtrudes, SuppressionRecordsCarryNoText)
{
    TestMessageMap full;
    full.LoadMessages();
    PaintMessageMap paint;
    paint.LoadMessages();
    std::vector<std::string> shown;
    // The full table comes first, so shown[0] is the reference and shown[1] is the record under
    // the paint table.
    for (qmMessageMap* map : {static_cast<qmMessageMap*>(&full), static_cast<qmMessageMap*>(&paint)}) {
        PublishedTable published(map);
        ComPtr<IFeature> f1 = FeatureNamed(m_rev1, "Rim"), f2 = FeatureNamed(m_rev2, "Rim");
        std::unique_ptr<modFeature> a(MakePaintKind(qmsrvFeatBossExtrude, f1.Get(), m_rev1->AsModelDoc()));
        std::unique_ptr<modFeature> b(MakePaintKind(qmsrvFeatBossExtrude, f2.Get(), m_rev2->AsModelDoc()));
        // Set on both before comparing, so that the suppression of the rim is looked up under the
        // same configuration name in each revision.
        a->configurationName = b->configurationName = "Plain";
        RecordList list;
        // A single difference brings this score down to 0, and it yields exactly one record.
        EXPECT_DOUBLE_EQ(a->CompareSuppression(b.get(), list.Get()), 0.0);
        ASSERT_EQ(list.Size(), 1);
        shown.push_back(Describe(list.At(0)));
    }
    EXPECT_EQ(shown[1], ShownWith(shown[0], &PaintTableIds()));
    EXPECT_EQ(shown[0].substr(0, 3), "m6|");
    // Message 6 is not in the paint table, so the name is gone and only the separators are left at
    // the start.
    EXPECT_EQ(shown[1].substr(0, 2), "||");
    // The record also ends in empty fields, so the two states it compares have no text either.
    EXPECT_EQ(shown[1].substr(shown[1].size() - 2), "||");
}

class PaintSolids : public SolidReaderTest {};

TEST_F(PaintSolids, HoleNamesAndPerItemSuffixesAreKept)
{
    // From here on m_rev1 and m_rev2 are the two revisions of the hole plate.
    OpenRevisions(WriteHolePlate);
    std::vector<std::string> shown;
    ExpectOnlyTextsDiffer(
        m_rev1, m_rev2,
        {{"Plain", "Plain", qmsrvFeatWzdHole},
         {"Bored", "Bored", qmsrvFeatWzdHole},
         {"Tapped", "Tapped", qmsrvFeatWzdHole},
         {"Drilled", "Drilled", qmsrvFeatWzdHole},
         {"Blind", "Blind", qmsrvFeatHole},
         {"Moved", "Moved", qmsrvFeatHole}},
        [](const PairCase& p, IFeature* f, host::HostDocument* doc) {
            // The two sorts of hole have different classes and readers. Both must match what the
            // paint table makes for the same id, otherwise the scores or records would differ.
            std::unique_ptr<modFeature> k;
            if (p.kind == qmsrvFeatWzdHole) {
                k.reset(new modWzdHole(f, doc->AsModelDoc()));
                k->reader = new modCvWzdHole(k.get());
            } else {
                k.reset(new modHole(f, doc->AsModelDoc()));
                k->reader = new modCvHole(k.get());
            }
            return k;
        },
        m_held, &shown);
    // The plain hole's diameter is named by its hole name.
    EXPECT_TRUE(AnyStartsWith(shown, "m153|")) << ::testing::PrintToString(shown);

    // Replaces both revisions with the fillet part, so features are looked up in the new documents
    // from here on.
    OpenRevisions(WriteFilletPart);
    shown.clear();
    ExpectOnlyTextsDiffer(
        m_rev1, m_rev2, {{"Round", "Round", qmsrvFeatFillet}, {"Multi", "Multi", qmsrvFeatFillet}},
        [](const PairCase&, IFeature* f, host::HostDocument* doc) {
            std::unique_ptr<modFeature> k(new modFillet(f, doc->AsModelDoc()));
            k->reader = new modCvFillet(k.get());
            return k;
        },
        m_held, &shown);
    // Radii per edge are named by their number alone.
    ComPtr<IFeature> multi = FeatureNamed(m_rev1, "Multi");
    m_held.push_back(multi);
    TestMessageMap full;
    full.LoadMessages();
    PaintMessageMap paint;
    paint.LoadMessages();
    std::vector<std::string> perItem;
    for (qmMessageMap* map : {static_cast<qmMessageMap*>(&full), static_cast<qmMessageMap*>(&paint)}) {
        PublishedTable published(map);
        // Both kinds read the same host feature and so start out equal. The radius changed below
        // is then the only difference that can be recorded.
        std::unique_ptr<modFeature> a(MakePaintKind(qmsrvFeatFillet, multi.Get(), m_rev1->AsModelDoc()));
        std::unique_ptr<modFeature> b(MakePaintKind(qmsrvFeatFillet, multi.Get(), m_rev1->AsModelDoc()));
        auto* radii = &static_cast<modCvFillet*>(b->reader)->itemRadii.value;
        // The cast relies on the fillet kind having a modCvFillet as its reader, which the test of
        // the kinds checks. The size is asserted before an element is changed.
        ASSERT_EQ(radii->GetSize(), 3);
        (*radii)[1] = 0.0025;
        RecordList list;
        a->CompareParams(b.get(), list.Get());
        for (int i = 0; i < list.Size(); ++i)
            perItem.push_back(Describe(list.At(i)));
    }
    // Index 1 is shown as [2], because the suffix counts from one. Message 54 is lacking from the
    // paint table and is not a format message, so its text goes while the suffix stays with its
    // leading space.
    EXPECT_EQ(perItem, (std::vector<std::string>{"m54 [2]||1|0.002000|0.002500", " [2]||1|0.002000|0.002500"}));
}

// ---- Hole-wizard dimension names --------------------------------------------------------------

TEST(PaintHoleNames, TheListHoldsTheThirtyFourNamesInTheirNumbersOrder)
{
    // The order matters: the position of a name plus 153 is its message id. The 34 names therefore
    // fill 153 to 186, a range the paint table holds in full.
    const char* const expected[] = {
        "Diameter",        "Depth",           "Minor Diameter",   "Major Diameter",      "C-Bore Diameter",
        "C-Bore Depth",    "C-Sink Angle",    "C-Sink Diameter",  "C-Drill Diameter",    "C-Drill Depth",
        "C-Drill Angle",   "Drill Angle",     "Hole Dia.",        "Hole Depth",          "C'Bore Dia.",
        "C'Bore Depth",    "Mid C'Sink Dia.", "Mid C'Sink Angle", "Near C'Sink Dia.",    "Near C'Sink Angle",
        "Thru Hole Dia.",  "Thru Hole Depth", "Far C'Sink Dia.",  "Far C'Sink Angle",    "C'Sink Dia.",
        "C'Sink Angle",    "Head Clearance",  "Tap Drill Dia.",   "Tap Drill Depth",     "Thread Dia.",
        "Thread Depth",    "Thru Tap Drill Dia.", "Thru Tap Drill Depth", "Thread Angle",
    };
    const std::string list = HoleParamNameList.GetString();
    ASSERT_FALSE(list.empty());
    // The list ends in a comma, yet the count below is 34, so the last comma adds no empty name.
    EXPECT_EQ(list.back(), ',');
    // A space beside a comma would become part of a name, and the exact match in
    // GetHoleParamNameId would then miss it.
    EXPECT_EQ(list.find(", "), std::string::npos);
    EXPECT_EQ(list.find(" ,"), std::string::npos);
    qmStrtok tokens(HoleParamNameList, ",");
    ASSERT_EQ(tokens.GetCount(), 34);
    std::string joined;
    for (int p = 0; p < 34; ++p) {
        const CString name = tokens.GetToken(p);
        EXPECT_EQ(std::string(name.GetString()), expected[p]) << p;
        // "Diameter" at position 0 gives 153 and "Thread Angle" at position 33 gives 186. A name
        // put in the middle of the list would shift every id after it.
        EXPECT_EQ(GetHoleParamNameId(name), 153 + p) << expected[p];
        joined += std::string(expected[p]) + ",";
    }
    // Rebuilding the whole text also catches anything between the names that splitting into tokens
    // would hide.
    EXPECT_EQ(list, joined);
    // "Head Clearance" stands after "C'Sink Angle" although hole type 10 names it earlier.
    EXPECT_EQ(GetHoleParamNameId("Head Clearance"), 179);
}

TEST(PaintHoleNames, EveryNameOfTheHoleTypesOnceAndNoOther)
{
    std::set<std::string> used;
    for (int type = 0; type < kHoleTypeCount; ++type) {
        qmStrtok entry(GetHoleTypeEntry(type), ",");
        // The first token of an entry is not a dimension name, so the loop starts at 1 and an
        // entry needs at least two tokens.
        ASSERT_GT(entry.GetCount(), 1) << type;
        for (int i = 1; i < entry.GetCount(); ++i)
            used.insert(entry.GetToken(i).GetString());
    }
    // Keeps repeated names, so a duplicate makes this larger than the set built from it in the
    // check below.
    std::multiset<std::string> listed;
    qmStrtok tokens(HoleParamNameList, ",");
    for (int p = 0; p < tokens.GetCount(); ++p)
        listed.insert(tokens.GetToken(p).GetString());
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), listed.size());
    // Equality works both ways: a name that some hole type uses but the list lacks fails, and so
    // does a listed name that no type uses.
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), used);
}

TEST(PaintHoleNames, NamesMatchWithTheirLetterCase)
{
    qmStrtok tokens(HoleParamNameList, ",");
    // The last entry differs from a listed name only by a space at its end, so the lookup must not
    // trim either.
    for (const char* name : {"diameter", "DEPTH", "thread angle", "Hole dia.", "c'bore depth", "Diameter "}) {
        // A name that is not found gives -1, which cannot be mistaken for an id, since those start
        // at 153.
        EXPECT_EQ(GetHoleParamNameId(name), -1) << name;
        for (int p = 0; p < tokens.GetCount(); ++p)
            EXPECT_NE(tokens.GetToken(p), CString(name)) << name;
    }
}

// ---- Kinds --------------------------------------------------------------------------------

template <class Reader>
bool ReaderIs(modCvFeature* reader)
{
    // The null check comes first because typeid throws on a dereferenced null pointer. The type
    // has to be exactly Reader; a class derived from it does not pass.
    return reader && typeid(*reader) == typeid(Reader);
}

TEST(PaintKinds, FortyKindsEachWithItsReader)
{
    // Pairs each id with the check for its reader. The order of the rows counts too, since they
    // are compared with the table by position.
    struct Row {
        qmsrvFeatType_e id;
        bool (*reader)(modCvFeature*);
    } rows[] = {
        {qmsrvFeatHole, &ReaderIs<modCvHole>},
        {qmsrvFeatFillet, &ReaderIs<modCvFillet>},
        {qmsrvFeatWzdHole, &ReaderIs<modCvWzdHole>},
        {qmsrvFeatChamfer, &ReaderIs<modCvChamfer>},
        {qmsrvFeatDraft, &ReaderIs<modCvDraft>},
        {qmsrvFeatExtrude, &ReaderIs<modCvExtrude>},
        {qmsrvFeatExtrudeThin, &ReaderIs<modCvExtrude>},
        {qmsrvFeatBossExtrude, &ReaderIs<modCvExtrude>},
        {qmsrvFeatBossThin, &ReaderIs<modCvExtrude>},
        {qmsrvFeatCutExtrude, &ReaderIs<modCvExtrude>},
        {qmsrvFeatCutThin, &ReaderIs<modCvExtrude>},
        {qmsrvFeatRevolve, &ReaderIs<modCvRevolve>},
        {qmsrvFeatCutRevolve, &ReaderIs<modCvRevolve>},
        {qmsrvFeatCutRevolveThin, &ReaderIs<modCvRevolve>},
        {qmsrvFeatBossRevolve, &ReaderIs<modCvRevolve>},
        {qmsrvFeatBossRevolveThin, &ReaderIs<modCvRevolve>},
        {qmsrvFeatRib, &ReaderIs<modCvRib>},
        {qmsrvFeatDome, &ReaderIs<modCvDome>},
        {qmsrvFeatShell, &ReaderIs<modCvShell>},
        {qmsrvFeatSweep, &ReaderIs<modCvSweep>},
        {qmsrvFeatCutSweep, &ReaderIs<modCvSweep>},
        {qmsrvFeatUnsupported, &ReaderIs<modCvUnsupportedFeat>},
        {qmsrvFeatLoft, &ReaderIs<modCvLoft>},
        {qmsrvFeatCutLoft, &ReaderIs<modCvLoft>},
        {qmsrvFeatCircularPattern, &ReaderIs<modCvCircularPattern>},
        {qmsrvFeatLinearPattern, &ReaderIs<modCvLinearPattern>},
        {qmsrvFeatScale, &ReaderIs<modCvScale>},
        {qmsrvFeatCurveDrivenPattern, &ReaderIs<modCvCurveDrivenPattern>},
        {qmsrvFeatBaseFlange, &ReaderIs<modCvBaseFlange>},
        {qmsrvFeatMiterFlange, &ReaderIs<modCvMiterFlange>},
        {qmsrvFeatEdgeFlange, &ReaderIs<modCvEdgeFlange>},
        {qmsrvFeatHem, &ReaderIs<modCvHem>},
        {qmsrvFeatJog, &ReaderIs<modCvJog>},
        {qmsrvFeatRip, &ReaderIs<modCvRip>},
        {qmsrvFeatSheetMetal, &ReaderIs<modCvSheetMetal>},
        {qmsrvFeatBreakCorner, &ReaderIs<modCvBreakCorner>},
        {qmsrvFeatClosedCorner, &ReaderIs<modCvClosedCorner>},
        {qmsrvFeatSketchedBend, &ReaderIs<modCvSketchedBend>},
        {qmsrvFeatFlatPattern, &ReaderIs<modCvFlatPattern>},
        {qmsrvFeatLoftedBend, &ReaderIs<modCvLoftedBend>},
    };
    const auto kinds = GetPaintKinds();
    // Has to hold before the loop, which uses one index for both tables.
    ASSERT_EQ(kinds.size(), std::size(rows));
    for (size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(kinds[i].id, rows[i].id) << i;
        // Comparing addresses shows that the lookup returns the table's own entry and not a copy
        // of it.
        EXPECT_EQ(FindPaintKind(rows[i].id), &kinds[i]);
        // No host feature or document is given, so a kind and its reader must be constructible
        // without asking the host for anything.
        std::unique_ptr<modFeature> kind(MakePaintKind(rows[i].id, nullptr, nullptr));
        ASSERT_NE(kind, nullptr) << rows[i].id;
        EXPECT_EQ(kind->GetFeatureType(), rows[i].id);
        EXPECT_TRUE(rows[i].reader(kind->reader)) << rows[i].id;
        // The reader points back at the kind it was made for, which it needs in order to reach the
        // owner's values.
        EXPECT_EQ(kind->reader->owner, kind.get());
    }
    // The kinds the paint control does not paint, and the ids of no kind, make nothing.
    const std::set<int> left = {3, 34, 37, 38, 39, 40, 41, 42, 43, 52, 54, 55, 59, 60, 64};
    // Goes from below zero to past the highest id left out, so gaps between the listed ids are
    // tried as well. For each id the lookup and the maker have to agree.
    for (int id = -1; id <= 70; ++id) {
        const bool listed = std::any_of(std::begin(rows), std::end(rows), [&](const Row& r) { return r.id == id; });
        EXPECT_EQ(FindPaintKind(id) != nullptr, listed) << id;
        std::unique_ptr<modFeature> made(MakePaintKind(id, nullptr, nullptr));
        EXPECT_EQ(made != nullptr, listed) << id;
        if (left.count(id)) {
            // Keeps this test's own two lists apart: an id moved into the rows also has to be
            // taken out of the set above.
            EXPECT_FALSE(listed) << id;
        }
    }
}

}  // namespace paint_build_test
}  // namespace halvory::test
