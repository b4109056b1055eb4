// An assembly saved under a part's extension, and the event of a save under a new file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "platform/com/ConnectionPoint.h"
#include "platform/host/app/tests/HostFixture.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
using namespace halvory::host;
using com::ComPtr;

// Exports an assembly to a part file and measures the result, and records the events a document
// fires when it is saved. The expected volumes are not constants: they are measured on the
// component models that the application loaded with the assembly, so they follow the sample files.
// Each export goes through SaveAs4, and the written file is then opened as a document of its own
// or read back as bytes. The event test works on a plain part instead, with a sink connected for
// the length of the test.
class AssemblyAsPartTest : public HostTest {
 protected:
  // Both parts must lie beside the assembly before Open reads it, or its references would not
  // resolve.
  HostDocument* OpenAssembly() {
    CopySample("bracket.crvprt", m_dir);
    CopySample("pin.crvprt", m_dir);
    return Open(CopySample("bracket-pin.crvasm", m_dir));
  }
  // A refused save still returns S_OK from SaveAs4; the refusal shows only in ok and in the error
  // value.
  FileResult SaveAs(HostDocument* doc, const std::string& path) {
    long errors = 0, warnings = 0;
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(doc->SaveAs4(Bstr(path), 1, &errors, &warnings, &ok), S_OK);
    FileResult r;
    r.ok = ok != 0;
    r.error = errors;
    return r;
  }
  // Gives -1.0 when the model is not loaded, which the callers' ASSERT_GT against 0 catches.
  double ModelVolume(const std::string& name) {
    HostDocument* doc = m_app->FindDocumentByPath(m_dir.File(name));
    return doc ? PartVolume(doc) : -1.0;
  }
};

// The part holds the solids of the shown, unsuppressed components: its volume is theirs.
TEST_F(AssemblyAsPartTest, PartHoldsThePlacedSolidsOfShownComponents) {
  HostDocument* assembly = OpenAssembly();
  const double bracket = ModelVolume("bracket.crvprt");
  const double pin = ModelVolume("pin.crvprt");
  ASSERT_GT(bracket, 0.0);
  ASSERT_GT(pin, 0.0);
  const std::string title = assembly->Title();
  const std::string path = assembly->Path();
  struct Case {
    const char* configuration;
    bool hidePin;
    double expected;
    long bodies;
  };
  // The third row goes back to "Default", where the pin is not suppressed, so only hiding it can
  // drop the count from 2 bodies to 1.
  const Case cases[] = {{"Default", false, bracket + pin, 2}, {"NoPin", false, bracket, 1}, {"Default", true, bracket, 1}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.configuration) + (c.hidePin ? " hidden pin" : ""));
    VARIANT_BOOL ok = VARIANT_FALSE;
    assembly->ShowConfiguration2(Bstr(c.configuration), &ok);
    for (auto& child : Children(Root(assembly).Get())) {
      BSTR name = nullptr;
      child->GetName2(&name);
      // Set both ways on each pass, so no case depends on the visibility an earlier one left.
      if (Take(name).rfind("pin", 0) == 0) child->SetVisibility(c.hidePin ? VARIANT_FALSE : VARIANT_TRUE);
    }
    // A new name for each case, made0 to made2, keeps one case from reading another's file.
    const std::string target = m_dir.File("made" + std::to_string(n++) + ".crvprt");
    ASSERT_TRUE(SaveAs(assembly, target).ok);
    EXPECT_EQ(assembly->Title(), title);
    EXPECT_EQ(assembly->Path(), path);
    HostDocument* part = Open(target);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->Type(), kDocPart);
    long bodies = 0;
    part->GetBodyCount(kBodySolid, &bodies);
    EXPECT_EQ(bodies, c.bodies);
    EXPECT_NEAR(PartVolume(part), c.expected, c.expected * 1e-9);
  }
}

TEST_F(AssemblyAsPartTest, ReadOnlyTargetIsRefused) {
  HostDocument* assembly = OpenAssembly();
  const std::string target = m_dir.File("readonly.crvprt");
  WriteAll(target, "old");
  ::chmod(target.c_str(), 0444);
  const FileResult r = SaveAs(assembly, target);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, long(kFileWriteFailed));
  // The refusal must leave the old bytes in place, not a truncated file.
  EXPECT_EQ(ReadAll(target), "old");
}

// A save under a new file fires 3, then 31 with the new path; a picture or the assembly's
// part keeps the document's file and fires no 31.
TEST_F(AssemblyAsPartTest, SaveAsEventCarriesTheNewPath) {
  HostDocument* part = OpenSample("bracket.crvprt");
  std::vector<std::pair<long, std::string>> events;
  // The sink records the id of each event; the path stays empty except for a save under a new
  // file.
  auto sink = ComPtr<com::EventSink>::Attach(new com::EventSink(kPartEventsIID, [&](com::DispatchCall& call) {
    LONG kind = 0;
    std::string path;
    if (call.Id() == kDocEventFileSaveAs) {
      call.GetInt(0, kind);
      call.GetText(1, path);
    }
    events.emplace_back(long(call.Id()), path);
    (void)kind;
    return S_OK;
  }));
  ComPtr<IConnectionPoint> point;
  DWORD cookie = 0;
  ASSERT_EQ(com::ConnectSink(static_cast<IModelDoc*>(part), kPartEventsIID, static_cast<IDispatch*>(sink.Get()), point,
                             cookie),
            S_OK);
  const std::string target = m_dir.File("renamed.crvprt");
  ASSERT_TRUE(SaveAs(part, target).ok);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].first, long(kDocEventFileSave));
  EXPECT_EQ(events[1].first, long(kDocEventFileSaveAs));
  EXPECT_EQ(events[1].second, target);
  // Emptied so that the plain save is counted alone.
  events.clear();
  long errors = 0, warnings = 0;
  VARIANT_BOOL ok = VARIANT_FALSE;
  part->Save3(0, &errors, &warnings, &ok);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, long(kDocEventFileSave));
  // The sink writes into the local events vector, so it is disconnected while that still exists.
  point->Unadvise(cookie);
}

}  // namespace
}  // namespace halvory::test
