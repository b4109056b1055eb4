/*
 * Runs the tool inside a host application created anew for each test and supplies the parts the
 * tests open. SetUp puts the scripted user agent in place before the host exists, and TearDown
 * removes it only after the host is gone. The coordination object outlives a single test, so
 * TearDown also clears its marks. A part that fails to open is recorded as a test failure, but the
 * null still reaches the caller.
 */
#include "tools/geometrycheck/tests/GeometryCheckFixture.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <cstdlib>

#include "coordination/qmcvAdminInterface.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "tools/geometrycheck/TolvaneExports.h"
#include "tools/geometrycheck/qmtlvCvApp.h"
#include "tools/geometrycheck/qmtlvCvDoc.h"

namespace halvory::test {

namespace {

// Lengths are in metres, so the box measures 40 x 30 x 20 mm. A kind other than "box" or "disc"
// gives the two boxes.
TopoDS_Shape MakeShape(const std::string& kind) {
  if (kind == "box") return BRepPrimAPI_MakeBox(0.04, 0.03, 0.02).Shape();
  if (kind == "disc") {
    gp_Circ circle(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 0.01);
    TopoDS_Wire wire = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire();
    return BRepBuilderAPI_MakeFace(gp_Pln(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1))), wire).Face();
  }
  BRep_Builder builder;
  TopoDS_Compound both;
  builder.MakeCompound(both);
  builder.Add(both, BRepPrimAPI_MakeBox(0.01, 0.01, 0.01).Shape());
  // The first box ends at x = 0.01 and this one starts at x = 0.05, so the solids stand 40 mm
  // apart and share no face or edge.
  builder.Add(both, BRepPrimAPI_MakeBox(gp_Pnt(0.05, 0, 0), 0.02, 0.01, 0.01).Shape());
  return both;
}

}  // namespace

qmcvAdminInterface* Admin() { return GetAdmin(); }

void GeometryCheckTest::SetUp() {
  // The tool looks for its language files beside the loader library, as installed.
  ASSERT_NE(LoadLibrary(HALVORY_INSTALL_DIR "/Ostrelo.dll"), nullptr);
  m_agentScope = std::make_unique<platform::ScopedUserAgent>(m_agent);
  m_app = host::CreateHostApplication();
}

void GeometryCheckTest::TearDown() {
  // The coordination object lives for the process: what a test left marked goes with it.
  if (qmcvAdminInterface* admin = GetAdmin()) {
    // Both calls take the host as an argument, so they come before it is shut down and released.
    admin->UnSkipPlayBack(3, m_app.Get());
    admin->ModifyUnBlock(3, m_app.Get());
  }
  // The host's shut-down reaches the tool's application as it would at the end of a session.
  if (m_app) m_app->Shutdown();
  // Tested while m_app still holds the host, so it is Shutdown that must have ended the
  // application, not the release of this reference.
  EXPECT_EQ(GetTlvAppObject(), nullptr) << "the application outlived the host";
  m_app = nullptr;
  if (qmcvAdminInterface* admin = GetAdmin()) {
    for (long id = 0; id < 10; ++id) admin->ReSetToolRunning(id);
  }
  m_agentScope.reset();
}

qmtlvCvApp* GeometryCheckTest::StartTool() {
  EXPECT_EQ(InitUserDLL3(m_app.Get()), 0);
  return GetTlvApp();
}

host::HostDocument* GeometryCheckTest::OpenSample(const std::string& name) {
  long errors = 0, warnings = 0;
  std::string reason;
  host::HostDocument* doc =
      m_app->Open(std::string(HALVORY_BINARY_DIR) + "/samples/" + name, 0, host::kOpenSilent, "", errors, warnings, reason);
  EXPECT_NE(doc, nullptr) << reason;
  return doc;
}

host::HostDocument* GeometryCheckTest::OpenShape(const std::string& kind) {
  // The kind names the file, so a second call with the same kind in one test writes and opens the
  // same path again.
  const std::string path = m_folder / (kind + ".brep");
  EXPECT_TRUE(BRepTools::Write(MakeShape(kind), path.c_str()));
  long errors = 0, warnings = 0;
  std::string reason;
  host::HostDocument* doc = m_app->Open(path, 0, host::kOpenSilent, "", errors, warnings, reason);
  EXPECT_NE(doc, nullptr) << reason;
  return doc;
}

host::HostDocument* GeometryCheckTest::NewPart() {
  IModelDoc2* doc = nullptr;
  m_app->NewDocument(1, &doc);
  if (doc) doc->Release();
  return m_app->Active();
}

qmtlvCvDoc* GeometryCheckTest::ActiveWrapper() {
  qmtlvCvApp* app = GetTlvApp();
  if (!app) return nullptr;
  IModelDoc* active = nullptr;
  m_app->GetActiveDoc(&active);
  // Null when the tool is not started, the host has no active document, or the wrapper is of
  // another class.
  return active ? dynamic_cast<qmtlvCvDoc*>(app->SetCurrentDoc(active)) : nullptr;
}

std::vector<std::string> GeometryCheckTest::Messages() const {
  std::vector<std::string> texts;
  for (const auto& e : m_agent.Events())
    if (e.kind == platform::UserAgentEvent::Kind::MessageBox) texts.push_back(e.text);
  return texts;
}

}  // namespace halvory::test
