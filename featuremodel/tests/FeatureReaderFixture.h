// Two revisions of one part made by the stand-in host, opened under a tool application whose
// part wrappers collect their face lists, with features made as the compare control's
// collectors make them: the kind on the host feature and its document, then its reader.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "featuremodel/modCvExtrude.h"
#include "featuremodel/modFeatureKinds.h"
#include "featuremodel/tests/FeatureModelFixture.h"
#include "framework/CCvApp.h"
#include "framework/CCvPartDoc.h"
#include "platform/host/app/DocumentModel.h"
#include "platform/host/app/tests/HostFixture.h"

namespace halvory::test {

// A tool application following parts only.
class ReaderApp : public CCvApp {
public:
    CCvModelDoc* CreateNewDoc(IModelDoc* doc) const override { return new CCvPartDoc(doc); }
    CCvModelDoc* CreateNewAssemblyDoc(IModelDoc*) const override { return nullptr; }
    CCvModelDoc* CreateNewDrawingDoc(IModelDoc*) const override { return nullptr; }
    CString GetModuleBaseName() override { return "ReaderTest"; }
};

// What the two revisions differ in (revision 2 against revision 1):
//   Base     Boss, depth 20 -> 25 mm (the base extrusion)
//   Pocket   Cut, blind 5 mm -> through all
//   Tapered  Boss, a draft of 0.05 rad in revision 2
//   Mid      Boss, blind -> mid plane
//   Wall     BossThin, thin type 0 -> 3 (a second wall thickness)
//   Post     Boss, named "POST" in revision 2, which also gives it the colour (1.0, 0.5, 0.0)
//   Rim      Boss, suppressed in configuration "Plain" in revision 2
//   Island   Boss apart from the block: a second body
//   Slot     Cut across both bodies, acting on one of them (scope on, one body) in revision 1
//            and on both (scope off) in revision 2
class FeatureReaderTest : public HostTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static std::string WritePart(const TempDir& dir, int revision, const std::string& file);
    // Extrusions that start off their sketch plane or run along references, on a block 80 x 60
    // x 20 mm ("Base"), revision 2 against revision 1:
    //   Riser  starts at the block's top face -> at its bottom face
    //   Lean   runs from the block's lower front left corner to its upper front right one ->
    //          along the block's vertical front right edge
    //   Post   starts at the upper back left corner and runs along the vertical front right edge
    //          -> along the back left one
    static std::string WriteStartPart(const TempDir& dir, int revision);
    // A feature of the kind, made as the collectors make it, with an extrude reader.
    template <class Kind>
    std::unique_ptr<modFeature> MakeExtrude(host::HostDocument* doc, const char* name)
    {
        com::ComPtr<IFeature> f = FeatureNamed(doc, name);
        EXPECT_TRUE(f) << name;
        m_held.push_back(f);
        auto feature = std::make_unique<Kind>(f.Get(), doc->AsModelDoc());
        feature->reader = new modCvExtrude(feature.get());
        return feature;
    }
    static modCvExtrude* Reader(const std::unique_ptr<modFeature>& f) { return static_cast<modCvExtrude*>(f->reader); }
    CCvPartDoc* Wrapper(host::HostDocument* doc);

    host::HostDocument* m_rev1 = nullptr;
    host::HostDocument* m_rev2 = nullptr;
    ReaderApp* m_tool = nullptr;
    MessageMapScope m_messages;
    std::vector<com::ComPtr<IFeature>> m_held;
};

}  // namespace halvory::test
