// The generic feature and the reader base on the two revisions of the fixture part: kinds and
// their ids, display names, suppression, appearance, the faces the features made, selection,
// and the message formats filled with one integer.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "featuremodel/FeatureCompareHelpers.h"
#include "featuremodel/modCvBreakCorner.h"
#include "featuremodel/modCvRip.h"
#include "featuremodel/tests/FeatureReaderFixture.h"
#include "platform/host/ICallout.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISelectionMgr.h"
#include "platform/host/IVertex.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/FeatureTypes.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace reader_base_test {

using com::ComPtr;
namespace requestlog = platform::requestlog;

// Turns the list into plain texts in list order, so one EXPECT_EQ checks the number of records,
// their order and their fields together.
std::vector<std::string> Records(RecordList& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.Size(); ++i)
        out.push_back(Describe(list.At(i)));
    return out;
}

// Counts exact, case-sensitive matches in the request log. Each comparison adds 0 or 1. The tests
// open a requestlog::Scope before the calls they want counted.
int Count(const std::string& request)
{
    int n = 0;
    for (const std::string& name : requestlog::Names())
        n += name == request;
    return n;
}

// A plain reader that counts its destruction.
class CountingReader : public modCvUnsupportedFeat {
public:
    // The counter belongs to the caller and must outlive the reader, because the destructor writes
    // through this pointer.
    CountingReader(modFeature* owner, int* deleted) : modCvUnsupportedFeat(owner), m_deleted(deleted) {}
    ~CountingReader() override { ++*m_deleted; }

private:
    int* m_deleted;
};

// Builds the kind without a host feature, makes sure it has a reader, then checks its id, its type
// name and that deleting the feature deletes the reader exactly once.
template <class Kind>
void ExpectKind(qmsrvFeatType_e id, const char* typeName)
{
    int deleted = 0;
    // Held as modFeature*, so the id is asked and the object deleted through the base class, the
    // way code that doesn't know the kind would do it.
    modFeature* f = new Kind(nullptr, nullptr);
    // Rips, break corners, domes and lofted bends come with their own reader.
    const bool own = f->reader != nullptr;
    // A kind whose constructor starts or stops making its own reader fails here until this list of
    // ids is changed with it.
    EXPECT_EQ(own, id == qmsrvFeatRip || id == qmsrvFeatBreakCorner || id == qmsrvFeatDome || id == qmsrvFeatLoftedBend) << id;
    if (!own)
        f->reader = new CountingReader(f, &deleted);
    // The answer has to come from the kind itself: both constructor arguments are null, so there
    // is no host feature to ask.
    EXPECT_EQ(f->GetFeatureType(), id);
    // The lookup returns null for an id without a type name. The dash stands in for it, since a
    // std::string must not be built from a null pointer.
    const char* name = GetFeatureKindTypeName(id);
    EXPECT_EQ(std::string(name ? name : "-"), typeName) << id;
    delete f;
    // With the counting reader, 0 would mean a leaked reader and 2 a double delete. For a kind
    // with its own reader no counting reader was made, so the counter stays at 0.
    EXPECT_EQ(deleted, own ? 0 : 1) << id;
}

TEST(FeatureKinds, EachKindAnswersItsIdAndDeletesItsReaderOnce)
{
    ExpectKind<modHole>(qmsrvFeatHole, "SketchHole");
    ExpectKind<modFillet>(qmsrvFeatFillet, "Fillet");
    ExpectKind<modVariableFillet>(qmsrvFeatVariableFillet, "VarFillet");
    ExpectKind<modWzdHole>(qmsrvFeatWzdHole, "HoleWzd");
    ExpectKind<modChamfer>(qmsrvFeatChamfer, "Chamfer");
    ExpectKind<modDraft>(qmsrvFeatDraft, "Draft");
    ExpectKind<modExtrude>(qmsrvFeatExtrude, "Extrusion");
    ExpectKind<modExtrudeThin>(qmsrvFeatExtrudeThin, "ExtruThin");
    ExpectKind<modBossExtrude>(qmsrvFeatBossExtrude, "Boss");
    ExpectKind<modBossThin>(qmsrvFeatBossThin, "BossThin");
    ExpectKind<modCutExtrude>(qmsrvFeatCutExtrude, "Cut");
    ExpectKind<modCutThin>(qmsrvFeatCutThin, "CutThin");
    // The dash means that the lookup has no type name for this id; modOneBend and modUiBend below
    // are the same.
    ExpectKind<modRevolve>(qmsrvFeatRevolve, "-");
    ExpectKind<modCutRevolve>(qmsrvFeatCutRevolve, "RevCut");
    ExpectKind<modCutRevolveThin>(qmsrvFeatCutRevolveThin, "RevCutThin");
    ExpectKind<modBossRevolve>(qmsrvFeatBossRevolve, "Revolution");
    ExpectKind<modBossRevolveThin>(qmsrvFeatBossRevolveThin, "RevolutionThin");
    ExpectKind<modRib>(qmsrvFeatRib, "Rib");
    ExpectKind<modDome>(qmsrvFeatDome, "Dome");
    ExpectKind<modShell>(qmsrvFeatShell, "Shell");
    ExpectKind<modSweep>(qmsrvFeatSweep, "Sweep");
    ExpectKind<modCutSweep>(qmsrvFeatCutSweep, "SweepCut");
    ExpectKind<modLoft>(qmsrvFeatLoft, "Blend");
    ExpectKind<modCutLoft>(qmsrvFeatCutLoft, "BlendCut");
    ExpectKind<modMirrorPattern>(qmsrvFeatMirrorPattern, "MirrorPattern");
    ExpectKind<modCircularPattern>(qmsrvFeatCircularPattern, "CirPattern");
    ExpectKind<modLinearPattern>(qmsrvFeatLinearPattern, "LPattern");
    ExpectKind<modMirrorSolid>(qmsrvFeatMirrorSolid, "MirrorSolid");
    ExpectKind<modSketchPattern>(qmsrvFeatSketchPattern, "SketchPattern");
    ExpectKind<modTablePattern>(qmsrvFeatTablePattern, "TablePattern");
    ExpectKind<modBaseBody>(qmsrvFeatBaseBody, "BaseBody");
    ExpectKind<modImported>(qmsrvFeatImported, "Imported");
    ExpectKind<modStock>(qmsrvFeatStock, "Stock");
    ExpectKind<modMirrorStock>(qmsrvFeatMirrorStock, "MirrorStock");
    ExpectKind<modScale>(qmsrvFeatScale, "Scale");
    ExpectKind<modCurveDrivenPattern>(qmsrvFeatCurveDrivenPattern, "CurvePattern");
    ExpectKind<modBaseFlange>(qmsrvFeatBaseFlange, "SMBaseFlange");
    ExpectKind<modMiterFlange>(qmsrvFeatMiterFlange, "SMMiteredFlange");
    ExpectKind<modEdgeFlange>(qmsrvFeatEdgeFlange, "EdgeFlange");
    ExpectKind<modHem>(qmsrvFeatHem, "Hem");
    ExpectKind<modJog>(qmsrvFeatJog, "Jog");
    ExpectKind<modRip>(qmsrvFeatRip, "Rip");
    ExpectKind<modOneBend>(qmsrvFeatOneBend, "-");
    ExpectKind<modProcessBend>(qmsrvFeatProcessBend, "ProcessBends");
    ExpectKind<modFlattenBend>(qmsrvFeatFlattenBend, "FlattenBends");
    ExpectKind<modSheetMetal>(qmsrvFeatSheetMetal, "SheetMetal");
    ExpectKind<modBreakCorner>(qmsrvFeatBreakCorner, "BreakCornerFeat");
    ExpectKind<modClosedCorner>(qmsrvFeatClosedCorner, "CornerFeat");
    ExpectKind<modFold>(qmsrvFeatFold, "Fold");
    ExpectKind<modUnFold>(qmsrvFeatUnFold, "UnFold");
    ExpectKind<modSketchedBend>(qmsrvFeatSketchedBend, "SM3dBend");
    ExpectKind<modFlatPattern>(qmsrvFeatFlatPattern, "FlatPattern");
    ExpectKind<modUiBend>(qmsrvFeatUiBend, "-");
    ExpectKind<modLoftedBend>(qmsrvFeatLoftedBend, "LoftedBend");
    // A feature without a reader deletes nothing and answers the neutral values.
    modCutThin bare(nullptr, nullptr);
    EXPECT_EQ(bare.GetFeatureType(), qmsrvFeatCutThin);
    EXPECT_FALSE(bare.ReadDefinition());
    // The score is -1.0 even against itself: without a reader nothing was compared, and the value
    // lies outside the 0 to 1 of a real score.
    EXPECT_DOUBLE_EQ(bare.CompareParams(&bare, nullptr), -1.0);
    EXPECT_EQ(bare.GetHostStatus(), -1);
}

// The reader made by the constructor has to cope with a null host feature: it reports
// unsuppressed, refuses to suppress and finds no linked feature, all without a request.
TEST(FeatureKinds, UnsupportedFeatureWithoutHostAsksNothing)
{
    // Opened before the feature is made, so that a request sent by the constructor would be logged
    // too.
    requestlog::Scope log;
    modUnsupportedFeat f(nullptr, nullptr);
    ASSERT_NE(f.reader, nullptr);
    // Starts as true, so the false below shows that IsSuppressed wrote its result even without a
    // host feature.
    bool suppressed = true;
    f.reader->IsSuppressed(&suppressed);
    EXPECT_FALSE(suppressed);
    EXPECT_FALSE(f.reader->Suppress());
    EXPECT_EQ(f.reader->HasFlaggedLinkedFeature(), 0);
    // Both sides count as unsuppressed, which is a match and gives 1.0. The -1.0 of a feature
    // without a reader does not apply, as this one has a reader.
    EXPECT_DOUBLE_EQ(f.CompareSuppression(&f, nullptr), 1.0);
    EXPECT_TRUE(requestlog::Names().empty());
}

// The value goes into the first integer conversion that can be filled, and a later one stays as
// text: "%d faces, %d edges" with 2 gives "2 faces, %d edges". Passing such a text straight to
// printf with one integer would be undefined, because %s, %n or a second %d would take arguments
// that are not there.
TEST(MessageFormats, OneIntegerIsFilledAndEverythingElseStaysAsWritten)
{
    // In "%n%p%x %u" the first three conversions are passed over and %u takes the 9. Width, minus
    // sign and length letter are kept, so "[%5d]" pads 42 with three spaces. A width of 99999 is
    // not honoured and its conversion stays as text. A doubled percent sign becomes a single one,
    // while one at the very end stays.
    struct Case {
        const char* text;
        long value;
        const char* out;
    } cases[] = {
        {"m203 %d", 5, "m203 5"},
        {"%d faces, %d edges", 2, "2 faces, %d edges"},
        {"%s: %d", 3, "%s: 3"},
        {"100%% of %i", 7, "100% of 7"},
        {"[%5d]", 42, "[   42]"},
        {"%-3ld|", 1, "1  |"},
        {"%n%p%x %u", 9, "%n%p%x 9"},
        {"%99999d", 1, "%99999d"},
        {"ends with %", 1, "ends with %"},
        {"", 4, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(FormatTextInt(c.text, c.value).GetString()), c.out) << c.text;
}

using ReaderBase = FeatureReaderTest;

TEST_F(ReaderBase, NamesCompareIgnoringCase)
{
    auto post1 = MakeExtrude<modBossExtrude>(m_rev1, "Post");
    auto post2 = MakeExtrude<modBossExtrude>(m_rev2, "POST");
    auto base2 = MakeExtrude<modBossExtrude>(m_rev2, "Base");
    EXPECT_EQ(post2->GetName(), "POST");
    EXPECT_DOUBLE_EQ(post1->CompareName(post2.get()), 1.0);
    EXPECT_DOUBLE_EQ(post1->CompareName(base2.get()), 0.0);
    EXPECT_DOUBLE_EQ(post1->CompareName(nullptr), 0.0);
}

// A bend's display name is its own name, an @ sign and its parent's name. The test also covers the
// search for sub-features by type name.
TEST_F(ReaderBase, BendNamesCarryTheirSheetMetalFeature)
{
    host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
    host::FeatureRecord sheet;
    sheet.id = model.NextFeatureId();
    sheet.typeName = "SheetMetal";
    sheet.name = "Sheet-Metal1";
    host::FeatureRecord bend;
    bend.id = sheet.id + 1;
    bend.typeName = "OneBend";
    bend.name = "Bend2";
    // The bend is copied into the sheet and the sheet into the model, so each record has to be
    // complete before it is pushed.
    sheet.subFeatures.push_back(bend);
    model.features.push_back(sheet);
    const std::string path = m_dir.File("sheet.crvprt");
    ASSERT_TRUE(host::WriteDocumentFile(path, model).ok);
    host::HostDocument* doc = Open(path);
    ASSERT_TRUE(doc);
    ComPtr<IFeature> hostSheet = FeatureNamed(doc, "Sheet-Metal1");
    ComPtr<IFeature> hostBend;
    hostSheet->GetFirstSubFeature(hostBend.Put());
    ASSERT_TRUE(hostBend);

    modSheetMetal owner(hostSheet.Get(), doc->AsModelDoc());
    owner.reader = new modCvUnsupportedFeat(&owner);
    modOneBend one(hostBend.Get(), doc->AsModelDoc());
    // The parent comes from this pointer, which the test sets itself; the name asked for below
    // needs it to be in place.
    one.parent = &owner;
    one.reader = new modCvUnsupportedFeat(&one);
    EXPECT_EQ(one.GetName(), "Bend2@Sheet-Metal1");
    QMFpArray<IFeature*> subs;
    EXPECT_EQ(owner.reader->GetSubFeatures(&subs, "OneBend"), 1);
    // Type names are matched with case, unlike the feature names in CompareName, so this search
    // finds nothing.
    EXPECT_EQ(owner.reader->GetSubFeatures(&subs, "onebend"), 0);
    // GetSubFeatures hands out references that the caller has to release.
    for (int i = 0; i < subs.GetSize(); ++i)
        subs[i]->Release();
    QMFpArray<BSTR> names;
    EXPECT_EQ(owner.reader->GetSubFeatureNames(&names, "OneBend"), 1);
    EXPECT_EQ(com::ToString(names[0]), "Bend2");
    // The names are BSTRs owned by the caller, so the one that was found is freed here.
    SysFreeString(names[0]);
    // An unsupported feature keeps the host name alone, whatever its parent.
    modUnsupportedFeat plain(hostBend.Get(), doc->AsModelDoc());
    EXPECT_EQ(plain.GetName(), "Bend2");
}

// Both kinds read their definition in the constructor, so the values can be checked without a call
// to ReadDefinition. The part file is written first, with a chosen value for each case.
TEST_F(ReaderBase, RipsAndBreakCornersReadTheirDefinitionsWhenMade)
{
    host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
    // Gives the new feature each parameter of its type, at the default unless the values list
    // names it. A name that the type does not have is ignored without an error, so a misspelt one
    // would leave the default in place.
    auto add = [&](const std::string& type, const std::string& name,
                   const std::vector<std::pair<std::string, double>>& values) {
        host::FeatureRecord f;
        f.id = model.NextFeatureId();
        f.typeName = type;
        f.name = name;
        for (const host::ParameterSpec& p : *host::FindFeatureType(type)->parameters) {
            double v = p.defaultNumber;
            for (const auto& [k, value] : values)
                if (k == p.name)
                    v = value;
            f.parameters.emplace_back(p.name, host::ParameterValue{p.kind, v, p.defaultText});
        }
        model.features.push_back(f);
    };
    // A negative gap is the unset case: the reader sets distanceUnset and still keeps -1.0 as the
    // distance. The gap of 0.0002 below reads as a set distance.
    add("Rip", "Rip1", {{"Gap", -1.0}});
    add("Rip", "Rip2", {{"Gap", 0.0002}});
    add("BreakCornerFeat", "Corner1", {{"BreakType", 2}, {"SizeOption", 2}, {"Size", 0.003}});
    add("BreakCornerFeat", "Corner2", {{"BreakType", 1}, {"SizeOption", 1}, {"Size", 0.002}});
    // Break type 3 has a size in the file, 0.004, but the reader keeps it in neither option value.
    // Type 1 puts its size in optionValue1 and type 2 in optionValue2.
    add("BreakCornerFeat", "Corner3", {{"BreakType", 3}, {"SizeOption", 1}, {"Size", 0.004}});
    const std::string path = m_dir.File("corners.crvprt");
    ASSERT_TRUE(host::WriteDocumentFile(path, model).ok);
    host::HostDocument* doc = Open(path);
    ASSERT_TRUE(doc);
    auto rip = [&](const char* name) {
        // The feature gets a raw pointer, so the fixture holds the reference that keeps the host
        // feature alive. Growth of m_held does no harm, since the pointer taken is the interface
        // itself and not an element's address.
        m_held.push_back(FeatureNamed(doc, name));
        return std::make_unique<modRip>(m_held.back().Get(), doc->AsModelDoc());
    };
    auto corner = [&](const char* name) {
        m_held.push_back(FeatureNamed(doc, name));
        return std::make_unique<modBreakCorner>(m_held.back().Get(), doc->AsModelDoc());
    };
    auto rip1 = rip("Rip1");
    auto rip2 = rip("Rip2");
    // The cast is unchecked and relies on modRip making a modCvRip as its reader.
    auto* r1 = static_cast<modCvRip*>(rip1->reader);
    auto* r2 = static_cast<modCvRip*>(rip2->reader);
    EXPECT_EQ(rip1->GetName(), "Rip1");
    EXPECT_TRUE(r1->distanceUnset.value);
    EXPECT_DOUBLE_EQ(r1->distance.value, -1.0);
    EXPECT_FALSE(r2->distanceUnset.value);
    EXPECT_DOUBLE_EQ(r2->distance.value, 0.0002);
    // A rip takes no values from another rip.
    rip1->CopyValues(rip2.get());
    EXPECT_DOUBLE_EQ(r1->distance.value, -1.0);
    EXPECT_TRUE(r1->distanceUnset.value);

    // cornerKind: the number of corner entities (none here); cornerOption: the break type,
    // whose size is kept by type (neither for type 3).
    struct Case {
        const char* name;
        long kind, option;
        double value1, value2;
    } cases[] = {{"Corner1", 0, 2, 0.0, 0.003}, {"Corner2", 0, 1, 0.002, 0.0}, {"Corner3", 0, 3, 0.0, 0.0}};
    for (const Case& c : cases) {
        auto f = corner(c.name);
        auto* r = static_cast<modCvBreakCorner*>(f->reader);
        EXPECT_NE(r->definition, nullptr) << c.name;
        EXPECT_EQ(r->cornerKind.value, c.kind) << c.name;
        EXPECT_EQ(r->cornerOption.value, c.option) << c.name;
        EXPECT_DOUBLE_EQ(r->optionValue1.value, c.value1) << c.name;
        EXPECT_DOUBLE_EQ(r->optionValue2.value, c.value2) << c.name;
        // Written as read: the host takes it.
        EXPECT_TRUE(f->WriteDefinition()) << c.name;
    }
    // Nor does a break corner take values from another.
    auto first = corner("Corner1");
    // The temporary corner lives until the end of this statement, so the pointer stays valid for
    // the whole call.
    first->CopyValues(corner("Corner2").get());
    auto* k = static_cast<modCvBreakCorner*>(first->reader);
    // The values are still those of Corner1. A copy would have given option 1 with sizes 0.002 and
    // 0.0.
    EXPECT_EQ(k->cornerOption.value, 2);
    EXPECT_DOUBLE_EQ(k->optionValue1.value, 0.0);
    EXPECT_DOUBLE_EQ(k->optionValue2.value, 0.003);
    // Without a host feature the defaults stay.
    modBreakCorner bare(nullptr, nullptr);
    auto* b = static_cast<modCvBreakCorner*>(bare.reader);
    EXPECT_EQ(b->definition, nullptr);
    EXPECT_EQ(b->cornerOption.value, 1);
    EXPECT_FALSE(bare.ReadDefinition());
}

// The same two features agree in one configuration and differ in another, so the answer must
// follow configurationName and not just the state on screen.
TEST_F(ReaderBase, SuppressionIsAskedInTheOwnersConfiguration)
{
    auto rim1 = MakeExtrude<modBossExtrude>(m_rev1, "Rim");
    auto rim2 = MakeExtrude<modBossExtrude>(m_rev2, "Rim");
    RecordList list;
    // The active configuration: both unsuppressed.
    EXPECT_DOUBLE_EQ(rim1->CompareSuppression(rim2.get(), list.Get()), 1.0);
    EXPECT_EQ(list.Size(), 0);
    // In "Plain" revision 2's rim is suppressed and revision 1's is not, so the score falls from
    // 1.0 to 0.0 and one record is written.
    rim1->configurationName = rim2->configurationName = "Plain";
    EXPECT_DOUBLE_EQ(rim1->CompareSuppression(rim2.get(), nullptr), 0.0);
    EXPECT_DOUBLE_EQ(rim1->CompareSuppression(rim2.get(), list.Get()), 0.0);
    EXPECT_EQ(Records(list), std::vector<std::string>{"m6||0|m5|m4"});
    EXPECT_DOUBLE_EQ(rim1->CompareSuppression(nullptr, list.Get()), 0.0);
    // The missing other feature scored 0.0 but added no record, so the list still holds the one
    // from the comparison before it.
    EXPECT_EQ(list.Size(), 1);
    // Suppressing an already suppressed feature makes no host call.
    requestlog::Scope log;
    // False means that nothing was changed. Each rim is asked for the state it already has in
    // "Plain".
    EXPECT_FALSE(rim2->reader->Suppress());
    EXPECT_FALSE(rim1->reader->Unsuppress());
    EXPECT_EQ(Count("IFeature::SetSuppression"), 0);
    // With the name emptied the rim counts as unsuppressed again, so Suppress has something to
    // change and returns true.
    rim2->configurationName = "";
    EXPECT_TRUE(rim2->reader->Suppress());
    bool now = false;
    rim2->reader->IsSuppressed(&now);
    EXPECT_TRUE(now);
    // Takes back the change just made, which again is a real change and returns true.
    EXPECT_TRUE(rim2->reader->Unsuppress());
}

// One difference is enough for a score of 0.0, while the records list the differing values one by
// one.
TEST_F(ReaderBase, AppearanceComparesColourLightAndTexture)
{
    // Revision 1's post has no values of its own: the document's colour preference and light
    // values stand in. Revision 2's has (1.0, 0.5, 0.0) and a texture.
    ComPtr<IFeature> post2Host = FeatureNamed(m_rev2, "POST");
    auto post1 = MakeExtrude<modBossExtrude>(m_rev1, "Post");
    auto post2 = MakeExtrude<modBossExtrude>(m_rev2, "POST");
    // Red is in the lowest byte, then green, then blue, so pure red is 0x0000FF.
    EXPECT_EQ(post1->colour.value, 0x0000FFul);
    EXPECT_FALSE(post1->ownAppearance.value);
    EXPECT_FALSE(post1->reader->light.value.fromFeature);
    EXPECT_DOUBLE_EQ(post1->reader->light.value.values[2], 0.3);
    // 1.0 becomes 0xFF and 0.5 becomes 127.5, cut down to 127 or 0x7F, which gives 0x007FFF.
    EXPECT_EQ(post2->colour.value, 0x00007FFFul);
    EXPECT_TRUE(post2->ownAppearance.value);
    EXPECT_TRUE(post2->reader->light.value.fromFeature);
    const modFeatTextureProp& t = post2->reader->texture.value;
    EXPECT_TRUE(t.present);
    EXPECT_EQ(t.name, "wood");
    EXPECT_EQ(t.file, "wood.png");
    EXPECT_DOUBLE_EQ(t.scale, 2.0);
    EXPECT_NEAR(t.angle, M_PI / 2, 1e-12);
    EXPECT_TRUE(t.flag);

    RecordList list;
    EXPECT_DOUBLE_EQ(post1->CompareAppearance(post2.get(), list.Get()), 0.0);
    // The order is part of the check. The colour appears twice: as a number, 255 being 0x0000FF
    // and 32767 being 0x007FFF, and then split into its red, green and blue bytes.
    const std::vector<std::string> expected = {
        "m1133||0|m741|m740",
        "m1140||7|255|32767",
        "m1131||0| (255,0,0)| (255,127,0)",
        "m1134||11|0.500000|0.700000",
        "m1135||11|0.100000|0.300000",
        "m1136||11|0.200000|0.400000",
        "m1137||11|0.300000|0.500000",
        "m1138||11|0.400000|0.600000",
        "m1139||11|0.600000|-",
        "m1145||0|m1146|wood.png",
    };
    EXPECT_EQ(Records(list), expected);
    const long lookups = m_messages.Map().GetLookupCount();
    EXPECT_DOUBLE_EQ(post1->CompareAppearance(post2.get(), nullptr), 0.0);
    EXPECT_EQ(m_messages.Map().GetLookupCount(), lookups);
    EXPECT_DOUBLE_EQ(post2->CompareAppearance(post2.get(), list.Get()), 1.0);
    // Comparing the feature with itself added nothing, so the list still has the records of the
    // first comparison.
    EXPECT_EQ(list.Size(), int(expected.size()));
}

// Each channel is limited to 0 to 1 before it becomes a byte. Without that, a value above 1 would
// spill into the next channel, and converting NaN or 1e300 to an integer is undefined in C++.
TEST_F(ReaderBase, MaterialValuesOutsideTheUnitRangeStayInTheirByte)
{
    ComPtr<IFeature> host = FeatureNamed(m_rev1, "Base");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In the second case 1.7 is held at 1 (0xFF), -0.3 at 0, and 0.5 gives 0x7F in the blue byte:
    // 0x007F00FF. In the third NaN counts as 0, while 2.0 and 1e300 both give 0xFF: 0x00FFFF00.
    const struct {
        double r, g, b;
        unsigned long colour;
    } cases[] = {
        {1.0, 0.5, 0.0, 0x00007FFF},
        {1.7, -0.3, 0.5, 0x007F00FF},
        {nan, 2.0, 1e300, 0x00FFFF00},
    };
    for (const auto& c : cases) {
        const double values[9] = {c.r, c.g, c.b, 0, 0, 0, 0, 0, 0};
        // Has to come before the reader is made, because making the reader is what fills the
        // owner's colour.
        host->SetMaterialPropertyValues(values);
        modBossExtrude f(host.Get(), m_rev1->AsModelDoc());
        f.reader = new modCvUnsupportedFeat(&f);
        EXPECT_EQ(f.colour.value, c.colour);
        // Written back, the colour keeps the light values.
        f.reader->ApplyColour();
        double back[9] = {};
        host->GetMaterialPropertyValues(back);
        // The expected value is worked out from the byte, not from the input: 0.5 was stored as
        // 127 and comes back as 127/255, about 0.498.
        EXPECT_DOUBLE_EQ(back[0], double(c.colour & 0xFF) / 255.0);
        EXPECT_DOUBLE_EQ(back[2], double((c.colour >> 16) & 0xFF) / 255.0);
    }
}

// A reader keeps positions in its document's list of companion faces, not the faces themselves.
// The test goes from no recorded positions to recorded ones and ends with a position that does not
// exist.
TEST_F(ReaderBase, FacesAreComparedThroughTheirRecordedCopies)
{
    // Run for both documents before any position is recorded, since the positions refer to the
    // faces gathered here.
    ASSERT_TRUE(Wrapper(m_rev1)->CollectBodyFaces());
    ASSERT_TRUE(Wrapper(m_rev2)->CollectBodyFaces());
    auto mid1 = MakeExtrude<modBossExtrude>(m_rev1, "Mid");
    auto tapered2 = MakeExtrude<modBossExtrude>(m_rev2, "Tapered");
    // base1 and base2 hold the feature named "Island" of each revision, not the one named "Base".
    auto base1 = MakeExtrude<modBossExtrude>(m_rev1, "Island");
    auto base2 = MakeExtrude<modBossExtrude>(m_rev2, "Island");
    // Before the positions are recorded no faces are known: nothing to tell apart.
    EXPECT_DOUBLE_EQ(mid1->reader->modCvFeature::CompareReferences(tapered2.get(), nullptr), 1.0);
    for (auto* f : {mid1.get(), tapered2.get(), base1.get(), base2.get()})
        f->reader->RecordFaceIndices();
    EXPECT_GT(mid1->reader->faceCount, 0);
    // The later comparison of these two relies on this: different counts decide it without a look
    // at the shapes.
    EXPECT_NE(mid1->reader->faceCount, tapered2->reader->faceCount);
    for (int i = 0; i < base1->reader->faceCount; ++i)
        EXPECT_GE(base1->reader->faceIndex[i], 0);

    // Without a list: no text looked up, and the faces are not asked for again.
    {
        // The scope starts after the positions were recorded, so it logs only what the comparison
        // itself asks of the host.
        requestlog::Scope log;
        const long lookups = m_messages.Map().GetLookupCount();
        // The qualified name calls the base class version directly and bypasses any override in
        // the extrude reader, so only the faces decide the score.
        EXPECT_DOUBLE_EQ(mid1->reader->modCvFeature::CompareReferences(tapered2.get(), nullptr), 0.0);
        EXPECT_EQ(m_messages.Map().GetLookupCount(), lookups);
        EXPECT_EQ(Count("IFeature::GetFaces") + Count("IFeature::GetFaceCount"), 0);
    }
    // A round boss against a square one: other numbers of faces.
    RecordList list;
    EXPECT_DOUBLE_EQ(mid1->reader->modCvFeature::CompareReferences(tapered2.get(), list.Get()), 0.0);
    EXPECT_EQ(Records(list), std::vector<std::string>{"m40|m39|0|-|-"});

    // The copies at the recorded positions are the companion faces, in the recorded order.
    IFace2** copies = nullptr;
    ASSERT_TRUE(base1->reader->GetCopyFaces(base1.get(), &copies));
    QMFpArray<IFace2*> companions;
    Wrapper(m_rev1)->GetCompanionFaces(companions);
    for (int i = 0; i < base1->reader->faceCount; ++i) {
        // The same pointer is expected, not just an equal shape: copy i is the companion at
        // faceIndex[i].
        EXPECT_EQ(copies[i], companions[base1->reader->faceIndex[i]]);
        // GetCopyFaces gives one reference per entry and an array made with new[]. The caller
        // releases the first and deletes the second.
        copies[i]->Release();
    }
    delete[] copies;

    // Equal numbers of faces: the body comparison decides on the face copies. The base is the
    // same in both revisions; against itself too.
    ASSERT_EQ(base1->reader->faceCount, base2->reader->faceCount);
    RecordList none;
    EXPECT_DOUBLE_EQ(base1->reader->modCvFeature::CompareReferences(base2.get(), none.Get()), 1.0);
    EXPECT_EQ(none.Size(), 0);
    EXPECT_DOUBLE_EQ(base1->reader->modCvFeature::CompareReferences(base1.get(), nullptr), 1.0);
    // A suppressed feature is not compared by its faces.
    {
        auto rim1 = MakeExtrude<modBossExtrude>(m_rev1, "Rim");
        auto rim2 = MakeExtrude<modBossExtrude>(m_rev2, "Rim");
        rim1->configurationName = rim2->configurationName = "Plain";
        // Positions are recorded for rim1 alone. It is unsuppressed in "Plain" and so is compared
        // and scores 0.0, while the suppressed rim2 gives 1.0.
        rim1->reader->RecordFaceIndices();
        EXPECT_DOUBLE_EQ(rim1->reader->modCvFeature::CompareReferences(tapered2.get(), nullptr), 0.0);
        EXPECT_DOUBLE_EQ(rim2->reader->modCvFeature::CompareReferences(tapered2.get(), nullptr), 1.0);
    }

    // A position outside the copy list: no copies, none left holding a reference.
    QMFpArray<IFace2*> companions2;
    Wrapper(m_rev2)->GetCompanionFaces(companions2);
    std::vector<ULONG> refs;
    // AddRef followed by Release leaves the count as it was, and the comma expression yields what
    // Release returns, which is the present count.
    for (int i = 0; i < companions2.GetSize(); ++i)
        refs.push_back((companions2[i]->AddRef(), companions2[i]->Release()));
    // Only the last position is put out of range, so the faces before it can already have been
    // taken when the call fails. Their references must then be given back.
    base2->reader->faceIndex[base2->reader->faceCount - 1] = 1 << 20;
    // The pointer starts as non-null, so the null expected below shows that the failed call
    // cleared it.
    IFace2* dummy = nullptr;
    IFace2** out = &dummy;
    EXPECT_FALSE(base2->reader->GetCopyFaces(base2.get(), &out));
    EXPECT_EQ(out, nullptr);
    for (int i = 0; i < companions2.GetSize(); ++i)
        EXPECT_EQ((companions2[i]->AddRef(), companions2[i]->Release()), refs[size_t(i)]) << i;
}

TEST_F(ReaderBase, OwnFaceComparisonPutsBothDocumentsBackInPlainMode)
{
    requestlog::Scope log;
    auto base1 = MakeExtrude<modBossExtrude>(m_rev1, "Base");
    auto post2 = MakeExtrude<modBossExtrude>(m_rev2, "POST");
    long n1 = 0, n2 = 0;
    base1->hostFeature->GetFaceCount(&n1);
    post2->hostFeature->GetFaceCount(&n2);
    ASSERT_NE(n1, n2);
    RecordList list;
    // Drops the requests made while the features were built and their faces counted, so the count
    // below covers CompareOwnFaces alone.
    requestlog::Clear();
    EXPECT_DOUBLE_EQ(base1->reader->CompareOwnFaces(post2.get(), list.Get()), 0.0);
    EXPECT_EQ(Records(list), std::vector<std::string>{"m40||0|m203 " + std::to_string(n1) + "|m203 " +
                                                      std::to_string(n2)});
    // Two documents with two switches each, one into the mode for the comparison and one back. A
    // missing return switch would leave a document in the wrong mode and make this fewer than
    // four.
    EXPECT_EQ(Count("IModelDocExtension::SetFeatureMode"), 4);

    // Two sketches have no faces: 1.0, and still both documents go back to the plain mode.
    ComPtr<IFeature> sketch1, sketch2;
    base1->hostFeature->GetFirstSubFeature(sketch1.Put());
    post2->hostFeature->GetFirstSubFeature(sketch2.Put());
    modUnsupportedFeat s1(sketch1.Get(), m_rev1->AsModelDoc());
    modUnsupportedFeat s2(sketch2.Get(), m_rev2->AsModelDoc());
    requestlog::Clear();
    EXPECT_DOUBLE_EQ(s1.reader->CompareOwnFaces(&s2, list.Get()), 1.0);
    EXPECT_EQ(Count("IModelDocExtension::SetFeatureMode"), 4);
    // The sketches added no record; the one in the list is from the face counts above.
    EXPECT_EQ(list.Size(), 1);
}

TEST_F(ReaderBase, LinkedFeaturesSelectionAndStatus)
{
    auto pocket = MakeExtrude<modCutExtrude>(m_rev1, "Pocket");
    // A status of 0 comes from the host feature. A feature without a reader answers -1 instead.
    EXPECT_EQ(pocket->GetHostStatus(), 0);
    EXPECT_EQ(pocket->reader->HasFlaggedLinkedFeature(), 0);
    {
        requestlog::Scope log;
        // The log answers for the host here: -1 is VARIANT_TRUE, so the feature reports itself as
        // frozen and the result turns from 0 to 1.
        requestlog::InjectAnswer("IFeature::IsFrozen", -1);
        EXPECT_EQ(pocket->reader->HasFlaggedLinkedFeature(), 1);
    }
    ComPtr<IModelDoc2> doc(m_rev1->AsModelDoc2());
    ComPtr<ISelectionMgr> selection;
    doc->GetSelectionManager(selection.Put());
    ComPtr<ICallout> callout;
    selection->CreateCallout(callout.Put());
    ASSERT_TRUE(callout);
    // Without a callout the selection is refused. With one, it succeeds and the callout carries
    // the feature's name as its label.
    EXPECT_FALSE(pocket->reader->SelectFeature(nullptr));
    EXPECT_TRUE(pocket->reader->SelectFeature(callout.Get()));
    BSTR label = nullptr;
    callout->GetLabel(&label);
    EXPECT_EQ(Take(label), "Pocket");
    // The pocket's edges are circles, which have no vertices; the island's corners have.
    EXPECT_EQ(pocket->reader->FindFeatureVertex(pocket->hostFeature), nullptr);
    auto island = MakeExtrude<modBossExtrude>(m_rev1, "Island");
    IVertex* vertex = island->reader->FindFeatureVertex(island->hostFeature);
    ASSERT_NE(vertex, nullptr);
    // A vertex that was found comes with a reference that the caller has to release.
    vertex->Release();
}

}  // namespace reader_base_test
}  // namespace halvory::test
