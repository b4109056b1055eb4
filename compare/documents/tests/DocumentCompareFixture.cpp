/*
 * Puts the framework's process-wide state, its tool application and the message map in
 * g_pSRVMsgMap, into a known condition for a test and cleans up afterwards. The base fixture
 * supplies the host, the folder and an application; the first fixture here adds language strings,
 * texts and wrapped documents, the second the control's and compare tools' applications. Starting
 * those replaces the shared pointers, so the start methods publish the test's map again. Run takes
 * two property groups through create, read and compare.
 */
#include "compare/documents/tests/DocumentCompareFixture.h"

#include <filesystem>
#include <fstream>

#include "compare/documents/qmprxApp.h"
#include "compare/documents/qmprxComparison.h"
#include "compare/documents/qmprxDoc.h"
#include "compare/features/qmsrvApp.h"
#include "compare/geometry/CAddInApp.h"
#include "featuremodel/qmsrvServices.h"
#include "framework/CCvAssemblyDoc.h"
#include "framework/CCvDrawingDoc.h"
#include "framework/CCvPartDoc.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"

namespace halvory::test {

// Some texts are fragments that comparisons join to a group's own text: 152 and 1662 give
// "References count" and "Unmatched References". Derived fixtures add further numbers with SetAt;
// a number left out reads as an empty text.
bool TestPrxMessages::LoadMessages() {
  SetAt(152, "count");
  SetAt(1662, "Unmatched");
  SetAt(kMsgSheets, "Sheets");
  SetAt(kMsgProperties, "Custom properties");
  SetAt(kMsgUnits, "Length unit");
  SetAt(kMsgDetail, "Detail");
  SetAt(kMsgColour, "Colour scheme");
  SetAt(kMsgHidden, "Hidden lines");
  return true;
}

void DocumentCompareTest::SetUp() {
  AppServicesTest::SetUp();
  m_loader = std::make_unique<TestLoaderFolder>(m_folder / "X/crvHalvory");
  const std::string file = m_loader->Folder() + "lang/english/ParolexCvResu.json";
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  if (m_bControlLanguage) {
    const std::filesystem::path source = std::filesystem::path(HALVORY_SOURCE_DIR) / "lang/english";
    std::filesystem::copy_file(source / "ParolexCvResu.json", file, std::filesystem::copy_options::overwrite_existing);
    const std::filesystem::path images = std::filesystem::path(file).parent_path() / "images/parolex";
    std::filesystem::create_directories(images);
    std::filesystem::copy(source / "images/parolex", images,
                          std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
  } else
    std::ofstream(file) << R"({"strings": {"2896": "Parolex.chm", "77": "Document Compare"}})";
  // The language file must be on disk and the base name set before LoadResourceDll, which loads
  // the Parolex strings.
  m_app->m_strBaseName = "Parolex";
  ASSERT_TRUE(m_app->LoadResourceDll());
  m_messages.LoadMessages();
  m_previousMap = g_pSRVMsgMap;
  g_pSRVMsgMap = &m_messages;
  m_part = NewDoc(1);
  m_part2 = NewDoc(1);
  m_assembly = NewDoc(2);
  m_drawing = NewDoc(3);
}

// The wrappers go before the base fixture takes down the host their documents came from. Deleting
// them is harmless even if SetUp stopped at a failed assertion, since the four pointers start as
// null.
void DocumentCompareTest::TearDown() {
  for (CCvModelDoc* doc : {m_part, m_part2, m_assembly, m_drawing}) delete doc;
  g_pSRVMsgMap = m_previousMap;
  AppServicesTest::TearDown();
  m_loader.reset();
}

// NewDocument and QueryInterface each hand out a reference: the first is released here, the second
// passes to Wrap. If the host creates nothing, the test fails but the caller still gets a plain
// wrapper around null.
CCvModelDoc* DocumentCompareTest::NewDoc(long type) {
  IModelDoc2* doc2 = nullptr;
  EXPECT_EQ(m_host->NewDocument(type, &doc2), S_OK);
  IModelDoc* doc = nullptr;
  if (doc2) {
    doc2->QueryInterface(IID_OF(IModelDoc), reinterpret_cast<void**>(&doc));
    doc2->Release();
  }
  return Wrap(doc);
}

CCvModelDoc* DocumentCompareTest::Wrap(IModelDoc* doc) {
  long type = 0;
  if (doc) doc->GetType(&type);
  if (type == 2) return new CCvAssemblyDoc(doc, false);
  if (type == 3) return new CCvDrawingDoc(doc);
  if (type == 1) return new CCvPartDoc(doc);
  return new CCvModelDoc(doc);
}

host::HostDocument* DocumentCompareTest::OpenInHost(const std::string& path) {
  long errors = 0, warnings = 0;
  std::string reason;
  host::HostDocument* doc = m_host->Open(path, 0, host::kOpenSilent, "", errors, warnings, reason);
  EXPECT_NE(doc, nullptr) << path << ": " << reason;
  return doc;
}

CCvModelDoc* DocumentCompareTest::OpenDoc(const std::string& path) {
  host::HostDocument* doc = OpenInHost(path);
  if (!doc) return nullptr;
  // Wrap takes over one reference, so the wrapper gets its own here and the host keeps the one it
  // holds.
  doc->AsModelDoc()->AddRef();
  return Wrap(doc->AsModelDoc());
}

std::string DocumentCompareTest::CopySample(const std::string& name) {
  const std::filesystem::path to = m_folder / name;
  std::error_code ec;
  std::filesystem::copy_file(std::filesystem::path(HALVORY_SAMPLES_DIR) / name, to,
                             std::filesystem::copy_options::overwrite_existing, ec);
  EXPECT_FALSE(ec) << name << ": " << ec.message();
  return to.string();
}

DocumentCompareTest::Outcome::~Outcome() = default;

// The first comparison only scores; the second also fills the records. A score of 1 has no
// differences to record, and a negative one, such as -1 for groups with different ids, means they
// were not compared, so both leave out.diff empty. With 4/9 the second comparison runs and must
// return exactly the same number, whether or not records are wanted.
void DocumentCompareTest::Run(modProperty& a, modProperty& b, Outcome& out) {
  a.CreateItems();
  b.CreateItems();
  a.ReadItems();
  b.ReadItems();
  out.score = a.Compare(&b, nullptr);
  if (out.score >= 0 && out.score < 1) {
    EXPECT_EQ(a.Compare(&b, &out.diff), out.score);
  }
}

// The test's registry is in place before the base SetUp runs and is dropped last in TearDown. The
// copying has to follow the base SetUp, which creates the lang/english folder.
void DocumentCompareAppTest::SetUp() {
  m_registry = std::make_unique<ScopedTestRegistry>(m_folder / "registry.sqlite");
  DocumentCompareTest::SetUp();
  const std::filesystem::path languages = std::filesystem::path(m_loader->Folder()) / "lang" / "english";
  for (const char* file : {"SorvikCvResu.json", "NuvantaCvResu.json"})
    std::filesystem::copy_file(std::filesystem::path(HALVORY_SOURCE_DIR) / "lang" / "english" / file, languages / file,
                               std::filesystem::copy_options::overwrite_existing);
}

void DocumentCompareAppTest::TearDown() {
  EndApp();
  DocumentCompareTest::TearDown();
  m_registry.reset();
}

qmprxApp* DocumentCompareAppTest::StartApp() {
  m_prx = new qmprxApp;
  EXPECT_TRUE(m_prx->Init(m_host.Get()));
  g_pSRVMsgMap = &m_messages;
  return m_prx;
}

void DocumentCompareAppTest::StartCompareTools() {
  auto* sorvik = new qmsrvApp;
  ASSERT_TRUE(sorvik->Init(m_host.Get()));
  m_pTheApp = new CAddInApp(m_host.Get());
  ASSERT_TRUE(m_pTheApp->Start());
  m_toolsStarted = true;
  // The tools' starts take the framework's application and the message map for their own.
  if (m_prx) SetToolApp(m_prx);
  g_pSRVMsgMap = &m_messages;
}

// A test may call this itself before TearDown does: m_prx and m_toolsStarted are cleared as their
// parts end, so a second call only publishes the fixture's application and message map again.
void DocumentCompareAppTest::EndApp() {
  if (m_prx) {
    // The comparison goes first: it gives its result sets back to the tools, and the
    // coordination object (one for the process) forgets that the control ran.
    EndComparison(true);
  }
  if (m_toolsStarted) {
    if (m_pTheApp) m_pTheApp->OnAppExitNotify();
    if (qmsrvApp* sorvik = GetSRVApp()) sorvik->Terminate();
    m_toolsStarted = false;
  }
  if (m_prx) {
    m_prx->Terminate();
    m_prx = nullptr;
  }
  SetToolApp(m_app);
  g_pSRVMsgMap = &m_messages;
}

host::HostDocument* DocumentCompareAppTest::OpenSample(const std::string& name) { return OpenInHost(CopySample(name)); }

qmprxDoc* DocumentCompareAppTest::DocOf(IModelDoc* doc) {
  if (!m_prx || !doc) return nullptr;
  for (CCvModelDoc* wrapper : m_prx->GetDocList())
    if (wrapper->GetModelDoc() == doc) return qmprxDoc::FromWrapper(wrapper);
  return nullptr;
}

qmprxDoc* DocumentCompareAppTest::DocOf(host::HostDocument* doc) { return doc ? DocOf(doc->AsModelDoc()) : nullptr; }

}  // namespace halvory::test
