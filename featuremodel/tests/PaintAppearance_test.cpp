// Writing a reader's appearance into its host feature as the paint control does: the light
// values beside the feature's colour, and the texture in the active configuration, on the
// extrusions of the reader fixture's part.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "featuremodel/tests/FeatureReaderFixture.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ITexture.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace paint_appearance_test {

using com::ComPtr;
namespace requestlog = platform::requestlog;

// The nine values are the colour as red, green and blue from 0 to 1, followed by six light values.
// The array starts at -1.0, which none of the expected values has, so entries the host did not
// fill stand out. A failed read is reported but does not stop the test.
std::vector<double> HostValues(IFeature* f)
{
    std::vector<double> v(9, -1.0);
    EXPECT_EQ(f->GetMaterialPropertyValues(v.data()), S_OK);
    return v;
}

// Adds one for each logged name that is exactly equal to the request, so interface and method both
// have to match.
int Count(const std::string& request)
{
    int n = 0;
    for (const std::string& name : requestlog::Names())
        n += name == request;
    return n;
}

struct HostTextureSeen {
    bool present = false;
    std::string name;
    double scale = 0.0;
    double degrees = 0.0;
    short blend = 0;
};

// Returns the defaults with present false when the host hands back no texture, so callers look at
// present before the other fields.
HostTextureSeen TextureIn(IFeature* f, const char* configuration)
{
    HostTextureSeen seen;
    ComPtr<ITexture> t;
    f->GetTextureIn(Bstr(configuration), t.Put());
    if (!t)
        return seen;
    seen.present = true;
    BSTR name = nullptr;
    t->GetName(&name);
    seen.name = Take(name);
    t->GetScale(&seen.scale);
    t->GetAngle(&seen.degrees);
    t->GetBlendColour(&seen.blend);
    return seen;
}

using PaintAppearance = FeatureReaderTest;

TEST_F(PaintAppearance, LightValuesAreWrittenBesideTheColourTheHostHas)
{
    ComPtr<IFeature> host = FeatureNamed(m_rev2, "POST");
    auto post = MakeExtrude<modBossExtrude>(m_rev2, "POST");
    // Taken before the reader writes, as the reference for the unchanged round trip.
    const std::vector<double> before = HostValues(host.Get());
    {
        // Light values equal to the host's: the same nine values go back.
        requestlog::Scope log;
        EXPECT_EQ(post->reader->ApplyLightValues(), S_OK);
        // The read has to come before the write, because the host takes all nine values at once
        // and the colour to send back is known only from the read. HostValues makes a read of its
        // own, so the log is checked first.
        EXPECT_EQ(requestlog::Names(),
                  (std::vector<std::string>{"IFeature::GetMaterialPropertyValues", "IFeature::SetMaterialPropertyValues"}));
        EXPECT_EQ(HostValues(host.Get()), before);
    }
    // The owner's colour differs from the host's; new light values leave the host's colour.
    post->colour.value = 0x00FF0000ul;
    const double lights[6] = {0.25, 0.35, 0.45, 0.55, 0.65, 0.75};
    for (int i = 0; i < 6; ++i)
        post->reader->light.value.values[i] = lights[i];
    EXPECT_EQ(post->reader->ApplyLightValues(), S_OK);
    // The host's colour 1.0, 0.5, 0.0 stays in front although the owner now holds another one;
    // only the last six values are replaced.
    EXPECT_EQ(HostValues(host.Get()),
              (std::vector<double>{1.0, 0.5, 0.0, 0.25, 0.35, 0.45, 0.55, 0.65, 0.75}));
    // Only the colour write paints the owner's colour.
    post->reader->ApplyColour();
    // The owner's colour keeps red in its low byte and blue in its third, so 0x00FF0000 gives 0, 0
    // and 255/255 = 1.0. The light values written above survive the colour write.
    EXPECT_EQ(HostValues(host.Get()),
              (std::vector<double>{0.0, 0.0, 1.0, 0.25, 0.35, 0.45, 0.55, 0.65, 0.75}));
}

TEST_F(PaintAppearance, AFailedReadWritesNoLightValuesOverThePaintedColour)
{
    ComPtr<IFeature> host = FeatureNamed(m_rev2, "POST");
    auto post = MakeExtrude<modBossExtrude>(m_rev2, "POST");
    post->colour.value = 0x0000FF00ul;
    post->reader->ApplyColour();
    const std::vector<double> painted = HostValues(host.Get());
    // 0x0000FF00 is full green, so the second value proves that the paint arrived before the
    // failure is tried.
    ASSERT_EQ(painted[1], 1.0);
    for (int i = 0; i < 6; ++i)
        post->reader->light.value.values[i] = 0.9;
    {
        requestlog::Scope log;
        // Makes the read inside ApplyLightValues fail. Without it there is no host colour to send
        // along, so the error is returned and nothing is written.
        requestlog::InjectFailure("IFeature::GetMaterialPropertyValues", E_ACCESSDENIED, 1);
        EXPECT_EQ(post->reader->ApplyLightValues(), E_ACCESSDENIED);
        EXPECT_EQ(Count("IFeature::SetMaterialPropertyValues"), 0);
    }
    EXPECT_EQ(HostValues(host.Get()), painted);

    // A feature without values of its own fails the read too: it is left without them.
    ComPtr<IFeature> bare = FeatureNamed(m_rev1, "Post");
    auto plain = MakeExtrude<modBossExtrude>(m_rev1, "Post");
    EXPECT_TRUE(FAILED(plain->reader->ApplyLightValues()));
    double values[9] = {};
    // Still failing after the attempt shows that ApplyLightValues gave the feature no values.
    EXPECT_TRUE(FAILED(bare->GetMaterialPropertyValues(values)));
    // And a kind without a host feature asks nothing.
    modBossExtrude detached(nullptr, nullptr);
    // The kind has neither a host feature nor a document, so the reader must notice the null
    // before it makes a request.
    detached.reader = new modCvExtrude(&detached);
    requestlog::Scope log;
    EXPECT_EQ(detached.reader->ApplyLightValues(), E_POINTER);
    EXPECT_TRUE(requestlog::Names().empty());
}

TEST_F(PaintAppearance, TexturesReachTheHostAsTheReaderHoldsThem)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One extrusion of the first revision each: none has a texture of its own.
    struct Case {
        const char* feature;
        const char* what;
        const char* name;
        double scale;
        double angle;
        bool blend;
        bool asked;    // the host is asked to make the texture
        bool applied;  // the feature has it afterwards
        // The angle in the host's degrees: pi/2 becomes 90 and -pi becomes -180, with the sign
        // kept and no wrapping to 180.
        double degrees;
    } cases[] = {
        {"Base", "a quarter turn", "stone", 1.5, M_PI / 2, true, true, true, 90.0},
        {"Pocket", "no turn, no blend", "brick", 0.25, 0.0, false, true, true, 0.0},
        {"Tapered", "backwards", "brick", 3.0, -M_PI, false, true, true, -180.0},
        {"Mid", "an empty name is the host's to refuse", "", 1.0, 0.0, false, true, false, 0.0},
        {"Wall", "a scale of no number", "stone", nan, 0.0, false, false, false, 0.0},
        {"Post", "an endless scale", "stone", inf, 0.0, false, false, false, 0.0},
        {"Rim", "an endless angle", "stone", 1.0, -inf, false, false, false, 0.0},
        {"Island", "an angle of no number", "stone", 1.0, nan, false, false, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ComPtr<IFeature> host = FeatureNamed(m_rev1, c.feature);
        auto post = MakeExtrude<modExtrude>(m_rev1, c.feature);
        // Starts from a feature without a texture, so one found later can only come from
        // ApplyTexture.
        ASSERT_FALSE(post->reader->texture.value.present);
        modFeatTextureProp& t = post->reader->texture.value;
        t.name = c.name;
        // Differs from every texture name in the table, so passing the file in place of the name
        // would fail the name check.
        t.file = "unused.png";
        t.scale = c.scale;
        t.angle = c.angle;
        t.flag = c.blend;
        // The second round catches a conversion that overwrites the reader's angle: 90 taken as
        // radians again would give about 5156.6 degrees.
        for (int round = 0; round < 2; ++round) {
            requestlog::Scope log;
            post->reader->ApplyTexture();
            // A scale or angle that is not finite stops before any texture is made. An empty name
            // does get as far as CreateTexture, but SetTexture then does not follow.
            EXPECT_EQ(Count("IModelDocExtension::CreateTexture"), c.asked ? 1 : 0);
            EXPECT_EQ(Count("IFeature::SetTexture"), c.applied ? 1 : 0);
            const HostTextureSeen seen = TextureIn(host.Get(), "");
            ASSERT_EQ(seen.present, c.applied);
            if (c.applied) {
                EXPECT_EQ(seen.name, c.name);
                EXPECT_DOUBLE_EQ(seen.scale, c.scale);
                EXPECT_DOUBLE_EQ(seen.degrees, c.degrees) << "round " << round;
                // The host's flag is a short in which true is -1, not 1.
                EXPECT_EQ(seen.blend, c.blend ? -1 : 0);
            }
            // The reader keeps its angle in radians.
            if (std::isfinite(c.angle)) {
                // Not a number is unequal even to itself, so angles that are not finite are left
                // out of this check.
                EXPECT_EQ(t.angle, c.angle);
            }
        }
    }
}

TEST_F(PaintAppearance, ATextureKeepsToItsConfigurationThroughSaveAndReopen)
{
    VARIANT_BOOL ok = VARIANT_FALSE;
    // Made active before the texture is applied, since the texture goes to the active
    // configuration.
    ASSERT_EQ(m_rev1->ShowConfiguration2(Bstr("Plain"), &ok), S_OK);
    ASSERT_TRUE(ok);
    auto post = MakeExtrude<modBossExtrude>(m_rev1, "Post");
    modFeatTextureProp& t = post->reader->texture.value;
    t.name = "granite";
    t.scale = 0.5;
    t.angle = M_PI / 6;
    t.flag = true;
    post->reader->ApplyTexture();
    post.reset();
    // The reader and the held host features are let go before their document is closed.
    m_held.clear();

    const std::string path = m_dir.File("rev1.crvprt");
    long errors = 0, warnings = 0;
    ASSERT_EQ(m_rev1->Save3(1, &errors, &warnings, &ok), S_OK);
    ASSERT_TRUE(ok) << errors;
    ASSERT_EQ(m_app->CloseDoc(Bstr(path.c_str())), S_OK);
    // Closing ends the old document, so both the document and its feature are fetched anew and the
    // texture can only come from the saved file.
    m_rev1 = Open(path);
    ASSERT_TRUE(m_rev1);
    ComPtr<IFeature> host = FeatureNamed(m_rev1, "Post");
    const HostTextureSeen plain = TextureIn(host.Get(), "Plain");
    ASSERT_TRUE(plain.present);
    EXPECT_EQ(plain.name, "granite");
    EXPECT_DOUBLE_EQ(plain.scale, 0.5);
    // pi/6 radians is 30 degrees.
    EXPECT_DOUBLE_EQ(plain.degrees, 30.0);
    EXPECT_EQ(plain.blend, -1);
    EXPECT_FALSE(TextureIn(host.Get(), "Default").present);
}

TEST_F(PaintAppearance, ADocumentTheApplicationDoesNotListIsLeftAlone)
{
    auto post = MakeExtrude<modBossExtrude>(m_rev1, "Post");
    modFeatTextureProp& t = post->reader->texture.value;
    t.name = "stone";
    t.scale = 1.0;
    t.angle = 0.0;
    CCvModelDoc* wrapper = m_tool->FindDoc(m_rev1->AsModelDoc());
    ASSERT_NE(wrapper, nullptr);
    // Takes the document off the tool's list while the host keeps it open, so its features can
    // still be asked at the end.
    m_tool->OnDocDestroyNotify(wrapper);
    ASSERT_EQ(m_tool->FindDoc(m_rev1->AsModelDoc()), nullptr);
    // Opened after the setup, so the log holds only what ApplyTexture asks.
    requestlog::Scope log;
    post->reader->ApplyTexture();
    EXPECT_TRUE(requestlog::Names().empty());
    EXPECT_FALSE(TextureIn(FeatureNamed(m_rev1, "Post").Get(), "").present);
}

}  // namespace paint_appearance_test
}  // namespace halvory::test
