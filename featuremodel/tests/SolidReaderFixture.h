// Two revisions each of three parts made by the stand-in host (revolutions, chamfers, drafts),
// opened under a tool application that collects their face lists, with features made as the
// compare control's collectors make them: the kind on the host feature, then its reader.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "featuremodel/modFeatureKinds.h"
#include "featuremodel/tests/FeatureModelFixture.h"
#include "featuremodel/tests/FeatureReaderFixture.h"
#include "platform/host/app/tests/HostFixture.h"

namespace halvory::test {

// Revolutions on a block 80 x 60 x 20 mm (revision 2 against revision 1):
//   Turned   Revolution, a disc r 10 mm turned 360 -> 270 degrees about a sketch line
//   Groove   RevCut, a ring cut into the top about a sketch line -> about the reference axis
//            "Axis1" on the same line
//   Sleeve   RevolutionThin, thin type 3, walls 1 + 2 mm -> 1.5 + 1.5 mm
std::string WriteRevolvePart(const TempDir& dir, int revision);
// Chamfers on the block's edges and one corner:
//   Slant    type 1, 1 mm at 45 degrees -> 1 mm at 30 degrees
//   Even     type 2, 1 mm equal -> 1 mm and 2 mm
//   Corner   type 3, 2, 3, 4 mm at a top corner -> 2, 3, 5 mm
//   Single   type 18, 1.5 mm -> 2 mm
std::string WriteChamferPart(const TempDir& dir, int revision);
// Drafts on a block with a second block stacked on it and a tower on top:
//   Taper    neutral plane the tower's top, 3 degrees on one side -> 5 degrees on two sides
//   Parting  parting line between the blocks, the right edge and the front edge -> the right
//            edge and the back edge
std::string WriteDraftPart(const TempDir& dir, int revision);
// Holes in a plate 100 x 60 x 20 mm, each at the one point of its own sketch on the top:
//   Plain    wizard type 0, diameter 6 -> 6.5 mm
//   Bored    type 10, counterbore 4 -> 5 mm deep
//   Sunk     type 24 -> 29, countersink choice 0 -> 1
//   Tapped   type 33 -> 48, thread depth 8 -> 10 mm
//   Drilled  type 1 (minor 4.2, major 5 mm) -> type 5 (diameter 4.2 mm)
//   Blind    simple, blind 8 mm -> 5 mm short of the plate's bottom (end condition 0 -> 5)
//   Drafted  simple, a draft of 2 degrees in revision 2
//   Moved    simple, moved 2 mm along x
std::string WriteHolePlate(const TempDir& dir, int revision);
// Fillets on a block 80 x 60 x 20 mm with a tower 40 x 40 x 20 mm on it:
//   Round    type 0, 3 mm on an upright edge of the block -> 4 mm
//   Multi    type 0 with a radius per edge: three upright edges of the tower 1, 2, 3 mm -> two
//            of them 1, 2 mm
//   Face     type 0, 2 mm on the fourth upright edge of the tower -> type 2 between the two
//            side faces at that edge, 2 mm
//   Var      variable fillet on an upright edge of the block, 2 mm at its start and 5 mm at its
//            end -> 2 and 6 mm
std::string WriteFilletPart(const TempDir& dir, int revision);
// Domes on the tops of four posts (r 5 mm, 10 mm high) on a block 80 x 60 x 10 mm:
//   Cap      the first post, 5 mm high -> 6 mm and rising along an upright edge of the block
//   Caps     the second and third posts -> the second, third and fourth
std::string WriteDomePart(const TempDir& dir, int revision);
// A rib in the inner corner of an L bracket (floor 60 x 40 x 5 mm, wall 5 mm thick, 45 mm high),
// on both sides of its sketch plane with the second-side flag also on, drafted inward:
//   Gusset   2 degrees, 3 mm thick -> 3 degrees, 4 mm thick
std::string WriteRibPart(const TempDir& dir, int revision);

class SolidReaderTest : public HostTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Opens both revisions the writer makes into m_rev1 and m_rev2 and lets the tool follow
    // them.
    void OpenRevisions(std::string (*writer)(const TempDir&, int));
    // A feature of the kind, made as the collectors make it, with a reader of type Reader.
    template <class Kind, class Reader>
    std::unique_ptr<modFeature> Make(host::HostDocument* doc, const char* name)
    {
        com::ComPtr<IFeature> f = FeatureNamed(doc, name);
        EXPECT_TRUE(f) << name;
        m_held.push_back(f);
        auto feature = std::make_unique<Kind>(f.Get(), doc->AsModelDoc());
        feature->reader = new Reader(feature.get());
        return feature;
    }

    host::HostDocument* m_rev1 = nullptr;
    host::HostDocument* m_rev2 = nullptr;
    ReaderApp* m_tool = nullptr;
    MessageMapScope m_messages;
    std::vector<com::ComPtr<IFeature>> m_held;
};

std::vector<std::string> RecordTexts(RecordList& list);

// The builders the part writers share: values of each kind, a feature with its type's defaults
// and the given values, a feature with a profile sketch, the part written to a file of `dir`.
namespace solid_parts {
host::ParameterValue Num(double v);
host::ParameterValue Long(long v);
host::ParameterValue Bool(bool v);
host::ParameterValue Text(const std::string& v);
host::FeatureRecord& Add(host::DocumentModel& model, std::vector<host::FeatureRecord>& list, const std::string& type,
                         const std::string& name, const std::map<std::string, host::ParameterValue>& values = {});
host::FeatureRecord& WithSketch(host::DocumentModel& model, const std::string& type, const std::string& name,
                                const platform::SketchData& sketch,
                                const std::map<std::string, host::ParameterValue>& values);
platform::SketchSegmentData Line(long id, double x0, double y0, double x1, double y1, bool construction = false);
// A rectangle in the plane z (sketch x and y are the model's).
platform::SketchData Flat(double x0, double y0, double x1, double y1, double z);
std::string Write(const TempDir& dir, host::DocumentModel& model, const std::string& file);
}  // namespace solid_parts

}  // namespace halvory::test
